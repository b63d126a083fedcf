// The price adjustment window (调价单, kind TJD): the pricing frame with the target of the new
// prices, the catalogue (RB1, LX "0") or the department's price list (RB2, LX "1"); a new window
// starts with the target last closed with ([TJD] LX), a stored document shows its own. Approval
// writes the lines' new prices into the target, unapproval their old ones (PricingDocuments.h).
#pragma once

#include "PricingDocumentForm.h"

class QRadioButton;

namespace inventory {

class TFormKC_TJD : public TPricingDocumentForm {
    Q_OBJECT
public:
    TFormKC_TJD(QWidget* owner, TFormDM& dm, bool asTab = true);

    QRadioButton* RB1;
    QRadioButton* RB2;

protected:
    QList<QVariant> startingPrices(const QString& drug, const QList<QVariant>& catalogue) override;
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void writeHeader() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QString target() const;
};

}  // namespace inventory
