// The till's own workstation settings (参数配置), without the back office's option dialog: the
// sale's switches, the cash drawer, the customer display, the card reader, the default settlement
// method and the insurance interface, all in Default.ini. Nothing is written before 保存; closing
// always reloads the saved settings, so a drawer test's unsaved values end with the window.
#pragma once

#include "db/RowSet.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TFormDM;

class TFormSetupPosCS : public QDialog {
    Q_OBJECT
public:
    TFormSetupPosCS(QWidget* owner, TFormDM& dm);
    ~TFormSetupPosCS() override;

    // Writes [Public], [YB], then [POS]; the window stays open.
    void BitBtn1Click();
    // Opens the drawer with the three drawer boxes as typed (not saved).
    void BitBtn_TestClick();

    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4, *CheckBox5;
    QComboBox *ComboBox_QX_FS, *ComboBox_QX_BTL, *ComboBox_QX_KZF;
    QComboBox *ComboBox_GX_XH, *ComboBox_GX_DK;
    QComboBox *ComboBox_Card_XH, *ComboBox_Card_DK;
    QComboBox* ComboBox_srf;
    QComboBox* DBLookupComboboxEh_JSFS;
    QLabel* st_jsfsmc;
    QComboBox* ComboBox_YB;
    QPushButton *BitBtn_Test, *BitBtn1, *BitBtn2;

    RowSet SQL_BM_JSFS;

public Q_SLOTS:
    // Every way of closing: the saved settings become the logged-in ones again.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMethodName();

    TFormDM& dm_;
    bool closed_ = false;
};
