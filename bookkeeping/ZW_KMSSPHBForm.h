// "科目试算平衡表": every level-1 account with its opening balance (YE of the opening document and
// the vouchers before the range), the range's movement and its closing balance, each balance on
// the account's own side, and the "合 计" row last (books/Ledgers.h).
#pragma once

#include "report/ReportForm.h"

class QComboBox;
class QDateEdit;

class TFormZW_KMSSPHB : public TReportForm {
    Q_OBJECT
public:
    TFormZW_KMSSPHB(QWidget* owner, TFormDM& dm, bool asTab = true);

    void tbHZClick();
    void tbPrintClick();
    void tbPrintFormatClick();

    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QPushButton* tbPrintFormat;

protected:
    void Run() override { tbHZClick(); }
};
