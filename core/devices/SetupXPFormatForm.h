// The editor of a receipt-ticket layout file (".mvf"): port, blank lines, paper cut, and the three
// areas of a ticket (title, lines, footer) as text. Saving writes the keys it shows and keeps the
// others of [Public] (XPPrinter …); each area's section is written anew.
#pragma once

#include "base/IniFile.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFormSetupXPFormat : public QDialog {
    Q_OBJECT
public:
    TFormSetupXPFormat(QWidget* owner, const QString& fileName);
    ~TFormSetupXPFormat() override;

    void ShowFile();
    void tbSaveClick();
    void tbExitClick();

    QPushButton* tbSave;
    QPushButton* tbExit;
    QLineEdit* LabeledEdit1;  // 表头空行
    QLineEdit* LabeledEdit2;  // 表尾空行
    QCheckBox* CheckBox1;     // 自动切纸
    QLabel* Label13;
    QComboBox* ComboBox1;     // 打印机端口
    QPlainTextEdit* Memo1;    // 表头区
    QPlainTextEdit* Memo2;    // 表体区
    QPlainTextEdit* Memo3;    // 表尾区
    QPlainTextEdit* Memo4;    // help

private:
    QString fileName_;
    std::unique_ptr<IniFile> ini_;
};

// Makes the print formats open this editor for ticket layouts.
void RegisterTicketLayoutEditor();
