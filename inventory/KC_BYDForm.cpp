/*
 * Shapes the shared inventory document frame for goods found in excess: medicines are looked up in
 * the catalogue instead of in stock, and a picked one becomes a line with empty batch fields,
 * quantity 1 and the purchase price. Entry, saving and posting otherwise run through the frame.
 */
#include "KC_BYDForm.h"
#include "FormHelpers.h"

#include "MedicineSearch.h"

#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "session/InsuranceModules.h"

namespace inventory {

namespace {

using namespace helpers;

}  // namespace

TFormKC_BYD::TFormKC_BYD(QWidget* owner, TFormDM& dm, bool asTab)
    : TInventoryDocumentForm(owner, dm, QStringLiteral("FormKC_BYD"), OverflowKind(), OverflowPosting(),
                             [](InsuranceModule& m, QWidget* w, const RowSet& h, const RowSet& l) {
                                 // SyncOverflow is reached only after Require has returned true; a
                                 // false from either stops the silent save.
                                 return insurance::Require(w, kRegionalVendor, m.OffersOverflowSync(),
                                                           QStringLiteral("同步报溢单")) &&
                                        m.SyncOverflow(w, h, l);
                             },
                             asTab)
{
    start();
}

void TFormKC_BYD::openDrugs(RowSet& drugs, const QString& code, int mode)
{
    // The whole catalogue: found goods need no stock.
    MedicineSearch search;
    // A picked or scanned code names one medicine and is matched exactly, while typed text is
    // searched for.
    search.lookup = mode == PickedCode || mode == ScannedCode ? MedicineLookup::Exact : MedicineLookup::Search;
    search.code = code;
    OpenMedicineSearch(dm_.MainConnection, drugs, search);
}

void TFormKC_BYD::fillBatchAndPrice(int row, const RowSet& drugs, int d)
{
    RowSet& lines = doc_->lines();
    // Clears batch and dates, so that nothing from a medicine entered earlier on this line stays
    // behind.
    for (const char* column : {"SCPH", "RKPH"})
        lines.setValue(row, QString::fromLatin1(column), QString());
    for (const char* column : {"SCRQ", "YXQZ"})
        lines.setValue(row, QString::fromLatin1(column), QVariant());
    lines.setValue(row, QStringLiteral("HWBH"),
                   GetStockLocation(dm_, StockDept, warehouse(), text(drugs.value(d, QStringLiteral("BM"))), QString(),
                                    text(drugs.value(d, QStringLiteral("HWBH"))), 1));
    lines.setValue(row, QStringLiteral("SL"), 1);
    setPrice(row, drugs.value(d, QStringLiteral("JJ")).toDouble());
}

bool TFormKC_BYD::pickMedicines(QStringList& codes) { return PickDrug(codes) && !codes.isEmpty(); }

}  // namespace inventory
