/*
 * Handles documents that bring goods in, on top of the shared other-document window, without
 * reading the stock. Medicines come from the catalogue, and a filled line starts with no batch or
 * dates, a quantity of 1 and the catalogue's JJ as its price. A batch can then be typed on lines
 * with CB "A"; other fields and commands, except the batch command, go on to the base.
 */
#include "KC_ORDForm.h"
#include "FormHelpers.h"

#include "MedicineSearch.h"

#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"

namespace inventory {

namespace {

using namespace helpers;

}  // namespace

TFormKC_ORD::TFormKC_ORD(QWidget* owner, TFormDM& dm, bool asTab)
    : TOtherDocumentForm(owner, dm, QStringLiteral("FormKC_ORD"), true, asTab)
{
    // Started here and not in the base constructor, so that virtual calls reach the overrides
    // below.
    start();
}

void TFormKC_ORD::openDrugs(RowSet& drugs, const QString& code, int mode)
{
    // Borrowed goods need no stock of their own: the whole enabled catalogue.
    MedicineSearch search;
    // A picked or scanned code already names one medicine and must match exactly; other modes
    // search.
    search.lookup = mode == PickedCode || mode == ScannedCode ? MedicineLookup::Exact : MedicineLookup::Search;
    search.code = code;
    OpenMedicineSearch(dm_.MainConnection, drugs, search);
}

void TFormKC_ORD::fillBatchAndPrice(int row, const RowSet& drugs, int d)
{
    RowSet& lines = doc_->lines();
    // Batch numbers are cleared to empty text but dates to null, so nothing of a medicine entered
    // earlier on this line remains.
    for (const char* column : {"SCPH", "RKPH"})
        lines.setValue(row, QString::fromLatin1(column), QString());
    for (const char* column : {"SCRQ", "YXQZ"})
        lines.setValue(row, QString::fromLatin1(column), QVariant());
    lines.setValue(row, QStringLiteral("SL"), 1);
    setPrice(row, drugs.value(d, QStringLiteral("JJ")).toDouble());
}

bool TFormKC_ORD::pickMedicines(QStringList& codes) { return PickDrug(codes) && !codes.isEmpty(); }

bool TFormKC_ORD::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    if (field == QLatin1String("SCPH")) {
        // Only a batch-costed line has a batch; a scanned link leaves its code part.
        RowSet& lines = doc_->lines();
        // On other lines the typed batch is dropped and the line stays as it was.
        if (text(lines.value(row, QStringLiteral("CB"))) != QLatin1String("A"))
            return false;
        lines.setValue(row, QStringLiteral("SCPH"), ExtractCodeFromUrl(value.toString().trimmed()));
        lineUpdated(row);
        return false;
    }
    return TOtherDocumentForm::lineTextEntered(row, field, value);
}

bool TFormKC_ORD::RunCommand(int command)
{
    // No batch is taken from stock here.
    if (command == 403)
        return false;
    return TOtherDocumentForm::RunCommand(command);
}

}  // namespace inventory
