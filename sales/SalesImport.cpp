/*
 * Completes imported sales lines in one pass over the rows. A line with a code or barcode is
 * matched to a BM_YP row, whose fields are copied first; quantities are settled next, and amounts
 * after them because they depend on the quantity. An order line ends there, while a delivery note
 * line goes on to the stock rows for batch, cost, warehouse and shelf location. The line itself
 * carries data between the steps: a later step reads what an earlier one wrote, so their order
 * matters.
 */
#include "SalesImport.h"

#include "GoodsDocument.h"
#include "SalesBatchAllocation.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "docs/LineAmounts.h"
#include "docs/Rounding.h"
#include "session/DMForm.h"

namespace sales {

namespace {

// A null value becomes an empty string, so null, empty and blank cells all count as missing in the
// tests below.
QString text(const QVariant& value) { return value.toString().trimmed(); }

// The order's lines lack some of the note's columns: those are left out.
void put(RowSet& lines, int row, const QString& column, const QVariant& value)
{
    if (lines.columnIndex(column) >= 0)
        lines.setValue(row, column, value);
}

// Pairs a line column with the BM_YP column that fills it; noteOnly holds the copy back from a
// sales order.
struct Copied {
    const char* line;
    const char* drug;
    bool noteOnly = false;
};
// The YPBM entry also serves lines matched by barcode: it gives them the code that the stock
// search reads later.
const Copied kCatalogue[] = {
    {"YPBM", "BM"},     {"YPTM", "TM"},         {"YPMC", "MC"},         {"YPGG", "GG"},     {"JXMC", "JXMC"},
    {"CDMC", "CDMC"},   {"SCCJ", "SCCJ"},       {"PZWH", "PZWH"},       {"YXQX", "YXQX"},   {"JLDW", "JLDW"},
    {"MJSL", "MJSL"},   {"JFGZ", "JFGZ"},       {"CB", "CB_FLAG"},      {"JG", "JG_FLAG", true},
    {"ZP", "ZP_FLAG"},  {"DZ", "DZ_FLAG"},      {"JF", "JF_FLAG"},
};

}  // namespace

void CompleteImportedLines(TFormDM& dm, GoodsDocument& doc, ImportedInto into, const ImportCompletion& context)
{
    const bool note = into == ImportedInto::DeliveryNote;
    RowSet& lines = doc.lines();
    db::Connection& c = doc.context().connection;
    const LineSettings& settings = doc.context().lineSettings;
    const int qtyDecimals = settings.QtyDecimals;
    // A count of zero or less is taken as 1, otherwise the multiplication below would wipe out the
    // quantity.
    const double doses = context.doses > 0 ? context.doses : 1;
    QWidget* owner = context.owner;
    const bool guard = doc.calcEnabled;
    doc.calcEnabled = false;
    // Puts the caller's calcEnabled back on every way out, including a database exception in the
    // middle of the loop.
    struct Restore {
        GoodsDocument& doc;
        bool guard;
        ~Restore() { doc.calcEnabled = guard; }
    } restore{doc, guard};

    RowSet drug(c);
    RowSet stock(c);
    for (int r = 0; r < lines.count(); ++r) {
        const QString code = text(lines.value(r, QStringLiteral("YPBM")));
        const QString barcode = text(lines.value(r, QStringLiteral("YPTM")));
        if (code.isEmpty() && barcode.isEmpty())
            continue;
        // Enabled medicines only: a disabled code stays as imported, and the save names it.
        if (!code.isEmpty())
            drug.Open(QStringLiteral("select * from BM_YP where BM=:c and QY_FLAG=:on"),
                      {{QStringLiteral("c"), code}, {QStringLiteral("on"), QStringLiteral("T")}});
        else
            drug.Open(QStringLiteral("select * from BM_YP where TM=:c and QY_FLAG=:on"),
                      {{QStringLiteral("c"), barcode}, {QStringLiteral("on"), QStringLiteral("T")}});
        // If several enabled medicines share a barcode, the first row returned is used.
        const bool found = drug.count() > 0;
        double cost = 0;
        if (found) {
            cost = drug.value(0, QStringLiteral("JJ")).toDouble();
            for (const Copied& f : kCatalogue)
                if (note || !f.noteOnly)
                    put(lines, r, QString::fromLatin1(f.line), drug.value(0, QString::fromLatin1(f.drug)));
        }

        RowSetLineFields line(lines, r);
        // Whole packages plus loose units: a sum of 0 means that the import gave no package
        // figures.
        const double packages = line.get(QStringLiteral("JS")) + line.get(QStringLiteral("SS"));
        bool busy = false;
        if (note) {
            // The side that is present fills the missing one. When the import gave both, neither
            // is recalculated.
            if (line.get(QStringLiteral("XS")) > 0 && packages == 0)
                SyncPackageQuantityByDoses(QStringLiteral("XS"), line, doses, qtyDecimals, busy);
            else if (line.get(QStringLiteral("XS")) == 0 && packages > 0)
                SyncPackageQuantityByDoses(QStringLiteral("SS"), line, doses, qtyDecimals, busy);
            // Follows the package step because XS may just have been derived there. With XS 3 and
            // 7 doses SL becomes 21, replacing an imported SL.
            lines.setValue(r, QStringLiteral("SL"),
                           RoundChecked(owner, qtyDecimals, QStringLiteral("实际数量(数量×付数)"),
                                        line.get(QStringLiteral("XS")) * doses));
        } else {
            if (line.get(QStringLiteral("SL")) > 0 && packages == 0)
                SyncPackageQuantity(QStringLiteral("SL"), line, qtyDecimals, busy);
            else if (line.get(QStringLiteral("SL")) == 0 && packages > 0)
                SyncPackageQuantity(QStringLiteral("SS"), line, qtyDecimals, busy);
            // The whole quantity of an imported order line starts as undelivered.
            put(lines, r, QStringLiteral("WFSL"), line.get(QStringLiteral("SL")));
        }
        // With JE 100, SE 13 and no HJ, HJ becomes 113; an HJ that was imported is kept.
        if (line.get(QStringLiteral("JE")) == 0)
            CalcPurchaseLine(owner, QStringLiteral("SJ"), line, 1, context.documentDiscount, dm.Settings.RT, settings);
        else if (line.get(QStringLiteral("HJ")) == 0)
            lines.setValue(r, QStringLiteral("HJ"),
                           RoundAmountChecked(owner, QStringLiteral("价税合计"),
                                              line.get(QStringLiteral("JE")) + line.get(QStringLiteral("SE"))));
        if (!note)
            continue;

        // The first free stock row of the medicine, within the line's batch when it has one.
        const QString medicine = text(lines.value(r, QStringLiteral("YPBM")));
        OpenFreeStockRows(c, stock, context.stockDept, medicine, text(lines.value(r, QStringLiteral("SCPH"))));
        const bool batch = stock.count() > 0;
        // Without a free stock row the imported batch and dates stay, and the cost remains the
        // catalogue's JJ, or 0 for an unknown medicine.
        if (batch) {
            cost = stock.value(0, QStringLiteral("CBJJ")).toDouble();
            for (const char* column : {"SCPH", "RKPH", "SCRQ", "YXQZ", "HWBH"})
                lines.setValue(r, QString::fromLatin1(column), stock.value(0, QString::fromLatin1(column)));
        }
        lines.setValue(r, QStringLiteral("CBJJ"), cost);
        QString warehouse = context.deptWarehouse, warehouseName = context.deptWarehouseName;
        if (warehouse.isEmpty())
            GetDefaultWarehouse(dm, warehouse, warehouseName, context.stockDept,
                                found ? text(drug.value(0, QStringLiteral("CCTJ"))) : QString());
        // The stock row's own warehouse comes last here, whereas ChooseSalesBatch takes it first.
        // The batch test keeps row 0 from being read out of an empty set.
        if (warehouse.isEmpty() && batch) {
            warehouse = text(stock.value(0, QStringLiteral("CKBM")));
            warehouseName = text(stock.value(0, QStringLiteral("CKMC")));
        }
        lines.setValue(r, QStringLiteral("CKBM"), warehouse);
        lines.setValue(r, QStringLiteral("CKMC"), warehouseName);
        // A location copied from the stock row is kept. The search needs the final warehouse and
        // batch, so it comes after both.
        if (text(lines.value(r, QStringLiteral("HWBH"))).isEmpty())
            lines.setValue(r, QStringLiteral("HWBH"),
                           GetStockLocation(dm, context.stockDept, warehouse, medicine,
                                            text(lines.value(r, QStringLiteral("SCPH"))),
                                            found ? text(drug.value(0, QStringLiteral("HWBH"))) : QString(), 2));
    }
}

}  // namespace sales
