// "科目试算平衡表": every level-1 account with its opening balance (YE of the opening document and
// the vouchers before the range), the range's movement and its closing balance, each balance on
// the account's own side, and the "合 计" row last (books/Ledgers.h).
#pragma once

#include "BookReportForm.h"

class TFormZW_KMSSPHB : public TBookReportForm {
    Q_OBJECT
public:
    TFormZW_KMSSPHB(QWidget* owner, TFormDM& dm, bool asTab = true);

    void tbHZClick();

protected:
    void Run() override { tbHZClick(); }
};
