// Payment methods (BM_JSFS): how documents are settled, each with its kind and the default
// account whose chain of codes the settlement lines copy.
#pragma once

#include "CodeTableForm.h"

namespace masterdata {

CodeTableDescription PaymentMethodDescription();
// The method's default account: KMBM the chosen account (the chain's last code), KMQC its full
// name, KM1BM…KM3BM the chain from the first level, levels the account lacks cleared.
void SetPaymentAccount(RowSet& rows, int row, const QStringList& chain, const QString& fullName);

}  // namespace masterdata

class TFormZL_JSFS : public masterdata::TCodeTableForm {
    Q_OBJECT
public:
    TFormZL_JSFS(QWidget* owner, TFormDM& dm);

    // The account picker on the asset class: the chosen account becomes the default one.
    void PickDefaultAccount();
    // The accounts below the classes, names indented two spaces a level (never written back).
    RowSet& accounts() { return accounts_; }
    // A code chosen from the account list: its full name and chain.
    void accountCodeChosen(int row);

protected:
    void layoutChanged() override;

private:
    void applyAccount(int row, const QStringList& chain, const QString& fullName);
    RowSet accounts_;
    bool picking_ = false;
};
