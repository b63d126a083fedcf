// The sales return window "销售退货单" (kind XTD over XTD_ZB, XTD_MX, the settlement lines XTD_JS
// and trace codes; its insurance rows are shown, not written) on the sales frame, and its review
// window for the approval centre (CreateForCheck: read-only, saved silently when it closes).
#pragma once

#include "SalesFrame.h"

class QCheckBox;

namespace sales {

class TFormXS_THD : public TSalesDocumentForm {
    Q_OBJECT
public:
    TFormXS_THD(QWidget* owner, TFormDM& dm, bool asTab = true);
    ~TFormXS_THD() override;
    static TFormXS_THD* CreateForCheck(QWidget* owner, TFormDM& dm, const QString& id);

    QCheckBox* CheckBox_DJ;  // the customer's last price
    // The allocation of the amount refunded, with the return's insurance rows (several methods).
    void btAssignJEClick() override;

    // 参考[&K]: an approved delivery note's customer, department, handler and every line; the
    // return keeps the note in ID_XSD (emptied when nothing was chosen).
    void tbCKClick();

    // The rules are taken afresh at every approval (the session day, the settings).
    void btOKClick() override;
    void btNotOKClick() override;

protected:
    bool lastPriceChosen() const override;
    void readOptions() override;
    void writeOptions() override;
    // The settlement fields.
    void settlementMethodChosen(bool chosen) override;
    void documentDiscountChanged() override;
    void amountEntered(const QString& column, const QString& typed) override;
    void totalChanged() override;

private:
    TFormXS_THD(QWidget* owner, TFormDM& dm, const QString& reviewId);
    void build();
    // The posting with the window's state, the card check before it and what follows it.
    void useReturnRules();
};

}  // namespace sales
