// "登记记帐凭证(单)": one voucher in a modal dialog, for the callers that write a voucher and hand
// it to the user (asset changes, depreciation, payroll). The dialog holds the entry window in
// mode Single: everything of the entry window but its template tree. Its use:
//
//   std::unique_ptr<TFormZW_JzpzShow> d(TFormZW_JzpzShow::CreateFor(owner, id));
//   d->exec();
//   // then read the voucher again (JZPZ_ZB.SH): the dialog reports nothing itself
//
// Whatever the user saved, approved, unapproved or deleted in it is committed when exec returns.
// An ID that names no voucher opens a new one under that ID (with the right Add). Other
// libraries reach it through the window registry: RunModal("TFormZW_JzpzShow", owner, {id}).
#pragma once

#include "GoodsDocumentForm.h"

class TFormZW_Jzpz;

class TFormZW_JzpzShow : public TGoodsDocumentDialog {
    Q_OBJECT
public:
    // The dialog on the voucher of that ID, loaded as the number box's exit loads it.
    static TFormZW_JzpzShow* CreateFor(QWidget* owner, const QString& id);
    ~TFormZW_JzpzShow() override;
    TFormZW_Jzpz& form() { return *form_; }

private:
    TFormZW_JzpzShow(QWidget* owner, TFormZW_Jzpz* form);
    TFormZW_Jzpz* form_;
};
