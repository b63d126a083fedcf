// "凭证查询": the voucher headers of a range, of one word and one approval state, by RQ and ID;
// the ID's button opens the voucher, a double click its source document; 打印 prints the
// vouchers from the current row on with the vouchers' document format, asking before each next
// one. Only an operator with the vouchers' See right lists them, and without SEE_ALL_DJ only
// the own ones, as the voucher window would open them.
#pragma once

#include "report/ReportForm.h"

#include <functional>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QRadioButton;

class TFormZW_JzpzQuery : public TReportForm {
    Q_OBJECT
public:
    TFormZW_JzpzQuery(QWidget* owner, TFormDM& dm, bool asTab = true);

    void tbHZClick();
    void tbPrintClick();
    void tbPrintFormatClick();
    void DBGridEh1Columns0EditButtonClick();
    void DBGridEh1DblClick();
    int currentRow() const;
    void setCurrentRow(int row);

    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QComboBox* ComboBox1;
    QGroupBox* RadioGroup1;
    QRadioButton* rbAll;
    QRadioButton* rbApproved;
    QRadioButton* rbOpen;
    QPushButton* tbPrintFormat;
    // Opens a document by the opener's key and number (OpenBillForm with action 0; tests replace it).
    std::function<void(const QString& key, const QString& id)> OpenBill;
    // Prints one voucher by its ID (tests replace it); false when nothing was printed.
    std::function<bool(const QString& id)> PrintVoucher;

protected:
    void Run() override { tbHZClick(); }

private:
    bool printOne(const QString& id);
    void setControlsEnabled(bool on);
    bool listed_ = false;
};
