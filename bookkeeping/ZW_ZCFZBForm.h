// "资产负债表": the two-sided layout GG_ZCFZB, read afresh at every summary, with the year's
// opening and the closing figures at the cut-off date (books/Statements.h). "资产负债表定义"
// (TFormZW_ZCFZB_DY) edits the rows' account lists, captions, line numbers and formulas.
#pragma once

#include "ZW_LRBForm.h"

class QDateEdit;

class TFormZW_ZCFZB : public TReportForm {
    Q_OBJECT
public:
    TFormZW_ZCFZB(QWidget* owner, TFormDM& dm, bool asTab = true);

    void PrepareDY();
    void tbHZClick();
    void tbPrintClick();
    void tbPrintFormatClick();
    void tbDefineClick();
    void tbSZBLClick();

    QDateEdit* DateTimePicker1;
    QPushButton* tbPrintFormat;
    QPushButton* tbDefine;
    QPushButton* tbSZBL;

protected:
    void Run() override { tbHZClick(); }
};

class TFormZW_ZCFZB_DY : public TLayoutDefinition {
    Q_OBJECT
public:
    TFormZW_ZCFZB_DY(QWidget* owner, TFormDM& dm);
    void DBGridEh1Columns0EditButtonClick() { PickAccountFor(QStringLiteral("KMBM1")); }
    void DBGridEh1Columns4EditButtonClick() { PickAccountFor(QStringLiteral("KMBM2")); }
};
