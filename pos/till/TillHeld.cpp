// Held sales at the till: a held sale is the sale saved unapproved by the till's save (every check
// first), and taken up again from the list "提单" at this till or another, by whoever finishes it
// and dated when it is finished. Two tills on one held sale: the save's re-read and its
// row-by-row comparison let only the first that writes or posts it through.
#include "XS_XSD_POSForm.h"
#include "XS_TDForm.h"

#include "session/DMForm.h"

#include <QDateEdit>

#include <memory>

namespace till {

void TTillSaleFrame::HoldSale()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    if (!SaveSale(false))
        return;
    StartNewSale();
}

void TTillSaleFrame::RetrieveSale()
{
    if (!doc_->isOpen())
        return;
    {
        auto list = std::make_unique<TFormXS_TD>(window(), dm_);
        // The number shown already is loaded again from the database all the same.
        if (list->exec() == QDialog::Accepted && !list->ChosenID.trimmed().isEmpty())
            OpenNumber(list->ChosenID.trimmed());
    }
    TakeUpRetrievedSale();
}

void TTillSaleFrame::TakeUpRetrievedSale()
{
    // Also without a choice: the sale on the screen is finished by this operator, now.
    if (Edit_ID->text().trimmed().isEmpty() || !doc_->isOpen() || doc_->approved())
        return;
    doc_->setHeaderValue(QStringLiteral("ZDR"), dm_.OperatorName);
    const QDateTime now = dm_.GetServerNow();
    if (now.isValid())
        DateRQ->setDateTime(now);
}

}  // namespace till
