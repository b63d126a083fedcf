/*
 * Handles documents that take goods out of stock, on top of the shared other-document window.
 * Look-up and batch filling go to the base's stock helpers, while a typed quantity is caught in
 * lineTextEntered, checked, and passed to SplitQuantity. There a batch-costed line (CB "A") is
 * spread over the rows openBatches returns, each share getting its own batch, price and amount;
 * other lines keep the quantity as typed. Totals and footers are brought up to date after the
 * split.
 */
#include "KC_OCDForm.h"
#include "FormHelpers.h"

#include "BatchSplit.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "docs/DocumentHelpers.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"

namespace inventory {

namespace {

using namespace helpers;

// A null or unparsable date becomes a null QVariant, so the line gets an empty date cell and not
// an invalid QDateTime.
QVariant dateOf(const QVariant& v)
{
    const QDateTime t = db::toDateTime(v);
    return v.isNull() || !t.isValid() ? QVariant() : QVariant(t);
}

}  // namespace

TFormKC_OCD::TFormKC_OCD(QWidget* owner, TFormDM& dm, bool asTab)
    : TOtherDocumentForm(owner, dm, QStringLiteral("FormKC_OCD"), false, asTab)
{
    // Called from this constructor's body because virtual calls reach this class's overrides only
    // once the base constructor has finished.
    start();
    // A batch not in stock may be given its dates only where negative stock is allowed.
    if (dm.Settings.ALLOW_FKC)
        SetColumnsReadOnly(*grid_, QStringLiteral("SCRQ,YXQZ"), false, QColor(0, 0, 255));
}

bool TFormKC_OCD::purchasePriceForZeroCost() const { return rules_.allowNegative; }

void TFormKC_OCD::openDrugs(RowSet& drugs, const QString& code, int mode) { openStockDrugs(drugs, code, mode); }

void TFormKC_OCD::fillBatchAndPrice(int row, const RowSet& drugs, int d) { fillStockBatch(row, drugs, d); }

// True only when the picker succeeds and at least one code comes back, so an empty pick counts as
// none.
bool TFormKC_OCD::pickMedicines(QStringList& codes)
{
    StockDrugOptions o;
    o.dept = StockDept;
    o.warehouse = warehouse();
    o.priceColumn = QStringLiteral("JJ");
    o.docKind = doc_->kind().K;
    return PickStockDrug(o, codes) && !codes.isEmpty();
}

bool TFormKC_OCD::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    if (field != QLatin1String("SL"))
        return TOtherDocumentForm::lineTextEntered(row, field, value);
    RowSet& lines = doc_->lines();
    const QString typed = value.toString().trimmed();
    const int c = lines.columnIndex(field);
    const int g = grid_->columnOf(field);
    // The message names the column by its grid title, or by the field name when the grid does not
    // show it; decimals fall back to 2 when the lines lack the column.
    const NumericFieldInfo info{g >= 0 ? grid_->columns()[g].title : field, c >= 0 ? lines.columns()[c].XSW : 2};
    // A true result means the text was refused, and the line keeps its old quantity.
    if (ValidateDecimalText(this, info, typed, QString()))
        return false;
    if (WarnIfEmpty(this, text(lines.value(row, QStringLiteral("YPBM"))), QStringLiteral("药品编码"))) {
        setCurrentLine(row, QStringLiteral("YPBM"));
        return false;
    }
    bool ok = false;
    const double quantity = typed.toDouble(&ok);
    // Text that does not parse counts as 0, which an ordinary line stores and a batch line
    // ignores. The result is false because SplitQuantity has already written what belongs on the
    // line.
    SplitQuantity(row, ok ? quantity : 0);
    return false;
}

void TFormKC_OCD::SplitQuantity(int row, double quantity)
{
    RowSet& lines = doc_->lines();
    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    if (text(lines.value(row, QStringLiteral("CB"))) != QLatin1String("A")) {
        lines.setValue(row, QStringLiteral("SL"), quantity);
        lineFieldChanged(row, QStringLiteral("SL"));
        lineUpdated(row);
        return;
    }
    // A batch line keeps its quantity against nothing or less.
    if (quantity <= 0)
        return;
    RowSet rows(dm_.MainConnection);
    openBatches(rows, drug);
    QList<documents::SplitBatch> candidates;
    // No row is skipped, so an index into candidates is also a row number in rows; fill relies on
    // this when it reads s.batch.
    for (int r = 0; r < rows.count(); ++r)
        candidates.append({text(rows.value(r, QStringLiteral("SCPH"))), rows.value(r, QStringLiteral("KYSL")).toDouble()});
    const double purchase = purchasePrice(drug);
    const bool negative = rules_.allowNegative;
    // Writes one share to its line. A share of 3 from a batch with CBJJ 2.5 gives SL 3, DJ 2.5 and
    // JE 7.5. A negative s.batch marks a quantity no batch covers, which is priced at the purchase
    // price.
    const auto fill = [&](const documents::BatchShare& s) {
        const int line = s.line;
        double price = purchase;
        if (s.batch >= 0) {
            const auto of = [&](const char* column) { return rows.value(s.batch, QString::fromLatin1(column)); };
            lines.setValue(line, QStringLiteral("SCPH"), text(of("SCPH")));
            lines.setValue(line, QStringLiteral("RKPH"), text(of("RKPH")));
            lines.setValue(line, QStringLiteral("SCRQ"), dateOf(of("SCRQ")));
            lines.setValue(line, QStringLiteral("YXQZ"), dateOf(of("YXQZ")));
            price = of("CBJJ").toDouble();
        } else if (!negative) {
            // No batch covers the rest: without negative stock the save asks for its batch (and
            // the copied receipt batch would name a row of another batch).
            lines.setValue(line, QStringLiteral("SCPH"), QString());
            lines.setValue(line, QStringLiteral("RKPH"), QString());
        }
        lines.setValue(line, QStringLiteral("SL"), s.quantity);
        lines.setValue(line, QStringLiteral("DJ"), price);
        lines.setValue(line, QStringLiteral("JE"), RoundAmountChecked(this, QStringLiteral("金额"), s.quantity * price));
        return s.quantity;
    };
    documents::BatchSplitRules splitRules;
    splitRules.qtyDecimals = dm_.Settings.QtyDecimals;
    documents::SplitOverBatches(*doc_, row, quantity, candidates, text(lines.value(row, QStringLiteral("SCPH"))),
                                splitRules, fill);
    // The split may have changed the number of lines, so the grid is reset before totals and
    // footers are worked out.
    linesReset();
    recalcTotals();
    refreshFooters();
}

}  // namespace inventory
