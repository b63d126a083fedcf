// The 万达 shop's reporting window "数据上报对账" (modal): over whole days it uploads the approved
// stock-in lines ("JX002") and the approved sales by day and medicine ("JX003"), and reconciles
// the first day's insurance settlements with the centre ("DZ001"), through the running module.
#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QPushButton;
class TFormDM;
class TFormYB_Wonders;

class TFormYB_Wonders_Jxc : public QDialog {
    Q_OBJECT
public:
    TFormYB_Wonders_Jxc(QWidget* owner, TFormDM& dm);
    ~TFormYB_Wonders_Jxc() override;

    void ComboBox_sdChange();
    void BtPurchaseUploadClick();
    void BtSalesUploadClick();
    void Button1Click();

    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QComboBox* ComboBox_sd;
    QPushButton *BtPurchaseUpload, *BtSalesUpload, *Button1;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The running 万达 module; none after telling the user it is not running.
    TFormYB_Wonders* module();

    TFormDM& dm_;
};

// Under its menu class.
void RegisterWondersJxcWindow();
