// The reporter's options: the company code (its name looked up from the IP service), the check
// interval, the service line, start with the computer and the nightly backup. OK writes the keys
// and the autostart entry; 退出 and Esc write nothing.
#pragma once

#include "ReporterSettings.h"

#include <QDialog>

class IniFile;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace brenlow {

class TFormOption : public QDialog {
    Q_OBJECT
public:
    // program: the reporter's executable, the command of the autostart entry.
    TFormOption(const ReporterSettings& loaded, IniFile& ini, const NetHelper& net, const QString& program,
                QWidget* parent = nullptr);

    QLineEdit* LabeledEdit_Account = nullptr;
    QLineEdit* LabeledEdit_Name = nullptr;
    QLineEdit* LabeledEdit_Interval = nullptr;
    QComboBox* ComboBox_LineNo = nullptr;
    QCheckBox* CheckBox_AutoStart = nullptr;
    QCheckBox* CheckBox_AutoBackup = nullptr;
    QLineEdit* MaskEdit_BackupTime = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    const QString& publicIp() const { return publicIp_; }

    void LabeledEdit_AccountChange();
    void LabeledEdit_AccountExit();
    void BitBtn1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IniFile& ini_;
    const NetHelper& net_;
    QString program_;
    QString publicIp_;
    bool accountChanged_ = false;
};

}  // namespace brenlow
