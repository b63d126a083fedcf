/*
 * Turns a quantity on a sales line into shares of stock batches. Stock rows are read in sale order
 * and copied into StockBatch values; SpreadSaleQuantity hands them to the splitter, which calls
 * WriteSaleShare for each share, and AllocateSaleQuantity adds the closing totals. The document's
 * calcEnabled flag is shared state: a single share restores it, while the full allocation leaves
 * it on. A typed batch is looked up separately, with the note's refusals.
 */
#include "SalesBatchAllocation.h"

#include "BatchSplit.h"
#include "GoodsDocument.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "docs/LineAmounts.h"
#include "docs/Rounding.h"
#include "session/DMForm.h"

#include <algorithm>

namespace sales {

namespace {

QString text(const QVariant& value) { return value.isNull() ? QString() : value.toString().trimmed(); }

// Writes only columns the line set has, so the same code serves documents whose lines lack some of
// the batch fields.
void put(RowSet& lines, int row, const QString& column, const QVariant& value)
{
    if (lines.columnIndex(column) >= 0)
        lines.setValue(row, column, value);
}

QString saleOrder(db::Connection& c) { return documents::OutgoingStockOrder(c.dialect()); }

// A column missing from the result reads as null and ends up as empty text or 0, so a narrower
// select does not fail here.
StockBatch batchOf(const RowSet& rows, int r)
{
    const auto value = [&](const char* column) {
        const int c = rows.columnIndex(QString::fromLatin1(column));
        return c < 0 ? QVariant() : rows.value(r, c);
    };
    StockBatch b;
    b.SCPH = text(value("SCPH"));
    b.RKPH = text(value("RKPH"));
    b.CKBM = text(value("CKBM"));
    b.CKMC = text(value("CKMC"));
    b.HWBH = text(value("HWBH"));
    b.SCRQ = value("SCRQ");
    b.YXQZ = value("YXQZ");
    b.KYSL = value("KYSL").toDouble();
    b.CBJJ = value("CBJJ").toDouble();
    return b;
}

}  // namespace

void OpenFreeStockRows(db::Connection& c, RowSet& rows, const QString& dept, const QString& drug, const QString& batch,
                       const QString& receiptBatch)
{
    QString sql = QStringLiteral("SELECT * FROM KC_KCDTB WHERE BMBM=:bmbm AND YPBM=:ypbm AND KYSL>0 "
                                 "AND (YDSL=0 OR YDSL IS NULL)");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bmbm"), dept}, {QStringLiteral("ypbm"), drug}};
    if (!batch.isEmpty()) {
        sql += QStringLiteral(" AND SCPH=:scph");
        params.append({QStringLiteral("scph"), batch});
    }
    // Each condition is appended together with its parameter, and the sort order comes last
    // because it has to follow the whole where clause.
    if (!receiptBatch.isEmpty()) {
        sql += QStringLiteral(" AND RKPH=:rkph");
        params.append({QStringLiteral("rkph"), receiptBatch});
    }
    rows.Open(sql + saleOrder(c), params);
}

QList<StockBatch> StockBatches(const RowSet& rows)
{
    QList<StockBatch> out;
    for (int r = 0; r < rows.count(); ++r)
        out.append(batchOf(rows, r));
    return out;
}

// Unlike OpenFreeStockRows this does not filter on KYSL or YDSL, so a batch that is used up or
// reserved is still found. The code is filled in even when no row matches, and a refusal is judged
// on the first row in sale order alone.
TypedBatch LookUpTypedBatch(db::Connection& c, const QString& kind, const QString& dept, const QString& drug,
                            const QString& typed, const QDate& today)
{
    TypedBatch t;
    t.code = ExtractCodeFromUrl(typed.trimmed());
    RowSet rows(c);
    rows.Open(QStringLiteral("SELECT * FROM KC_KCDTB WHERE BMBM=:bmbm AND YPBM=:ypbm AND SCPH=:scph") + saleOrder(c),
              {{QStringLiteral("bmbm"), dept}, {QStringLiteral("ypbm"), drug}, {QStringLiteral("scph"), t.code}});
    if (rows.count() == 0)
        return t;
    t.found = true;
    t.row = batchOf(rows, 0);
    if (kind != QLatin1String("XSD"))
        return t;
    if (rows.value(0, QStringLiteral("ZT")).toInt() == 1) {
        t.refusal = QStringLiteral("该批次的药品已禁售！");
    } else {
        const QDate expires = t.row.YXQZ.toDate();
        // The expiry day itself is still accepted: with YXQZ 10 May the batch is taken on 10 May
        // and refused from 11 May. A row with YXQX 0 or without a valid date is not tested.
        if (rows.value(0, QStringLiteral("YXQX")).toInt() > 0 && expires.isValid() && expires < today)
            t.refusal = QStringLiteral("该批次的药品已过期！");
    }
    return t;
}

double WriteSaleShare(TFormDM& dm, GoodsDocument& doc, int line, const StockBatch* batch, double quantity,
                      const SalesMedicine& medicine, const SalesAllocationContext& context)
{
    RowSet& lines = doc.lines();
    const LineSettings& settings = doc.context().lineSettings;
    const bool negativeStock = dm.Settings.ALLOW_FKC;
    const QString drug = text(lines.value(line, QStringLiteral("YPBM")));
    double cost = 0;
    if (batch) {
        const StockBatch& b = *batch;
        put(lines, line, QStringLiteral("SCPH"), b.SCPH);
        put(lines, line, QStringLiteral("RKPH"), b.RKPH);
        put(lines, line, QStringLiteral("SCRQ"), b.SCRQ);
        put(lines, line, QStringLiteral("YXQZ"), b.YXQZ);
        put(lines, line, QStringLiteral("CKBM"), b.CKBM);
        put(lines, line, QStringLiteral("CKMC"), b.CKMC);
        put(lines, line, QStringLiteral("HWBH"),
            b.HWBH.isEmpty() ? GetStockLocation(dm, context.stockDept, b.CKBM, drug, b.SCPH, QString(), 3) : b.HWBH);
        cost = b.CBJJ;
    } else {
        // The rest no batch covers: without negative stock the line has no batch at all, so the
        // save refuses it rather than post it on another batch's receipt.
        if (!negativeStock) {
            put(lines, line, QStringLiteral("SCPH"), QString());
            put(lines, line, QStringLiteral("RKPH"), QString());
            put(lines, line, QStringLiteral("SCRQ"), QVariant());
            put(lines, line, QStringLiteral("YXQZ"), QVariant());
        }
        QString code = context.deptWarehouse, name = context.deptWarehouseName;
        if (code.isEmpty() && !context.stockDept.isEmpty())
            GetDefaultWarehouse(dm, code, name, context.stockDept, medicine.CCTJ);
        put(lines, line, QStringLiteral("CKBM"), code);
        put(lines, line, QStringLiteral("CKMC"), name);
        // SCPH is read back from the line because the block above may just have emptied it; the
        // location is then looked up without a batch.
        put(lines, line, QStringLiteral("HWBH"),
            GetStockLocation(dm, context.stockDept, code, drug, text(lines.value(line, QStringLiteral("SCPH"))),
                             medicine.HWBH, 1));
    }
    // This also covers a real batch whose CBJJ is 0, not only the uncovered rest: with negative
    // stock allowed both are costed at JJ.
    if (negativeStock && cost == 0)
        cost = medicine.JJ;
    put(lines, line, QStringLiteral("CBJJ"), cost);
    put(lines, line, QStringLiteral("XS"), quantity);
    put(lines, line, QStringLiteral("SL"), quantity);
    RowSetLineFields fields(lines, line);
    // The calculator receives calcEnabled as its own guard, so it is switched on for this line
    // even when a caller filling many lines has it off, and put back afterwards so that caller's
    // setting survives.
    const bool guard = doc.calcEnabled;
    doc.calcEnabled = true;
    CalcSaleLine(context.owner, QStringLiteral("XS"), fields, doc.calcEnabled, context.doses, settings);
    doc.calcEnabled = guard;
    bool busy = false;
    SyncPackageQuantityByDoses(QStringLiteral("XS"), fields, context.doses, settings.QtyDecimals, busy);
    // Read back after the calculation, so the splitter learns the quantity the line really holds
    // and not just the one requested.
    return fields.get(QStringLiteral("XS"));
}

QList<int> SpreadSaleQuantity(TFormDM& dm, GoodsDocument& doc, int row, double quantity,
                              const QList<StockBatch>& candidates, const SalesMedicine& medicine,
                              const SalesAllocationContext& context)
{
    RowSet& lines = doc.lines();
    if (row < 0 || row >= lines.count() || quantity <= 0)
        return {};
    // Built one to one with candidates, because the share's batch index is used on both lists.
    // Leaving a row out here would write another batch's cost and dates.
    QList<documents::SplitBatch> batches;
    for (const StockBatch& b : candidates)
        batches.append({b.SCPH, b.KYSL});
    documents::BatchSplitRules rules;
    rules.qtyDecimals = doc.context().lineSettings.QtyDecimals;
    rules.clearedOnCopies = {QStringLiteral("UID")};
    const auto fill = [&](const documents::BatchShare& s) {
        // A negative index marks the part no batch covers. For 10 over batches of 4 and 5, the
        // shares are 4, 5 and a rest of 1 that arrives here with a null batch.
        return WriteSaleShare(dm, doc, s.line, s.batch >= 0 ? &candidates[s.batch] : nullptr, s.quantity, medicine,
                              context);
    };
    return documents::SplitOverBatches(doc, row, quantity, batches, text(lines.value(row, QStringLiteral("SCPH"))),
                                       rules, fill);
}

QList<int> AllocateSaleQuantity(TFormDM& dm, GoodsDocument& doc, int row, double quantity,
                                const QList<StockBatch>& candidates, const SalesMedicine& medicine,
                                const SalesAllocationContext& context)
{
    // Tested here as well as in SpreadSaleQuantity, so that an invalid row or quantity returns
    // before the guard is switched on and the totals run.
    if (row < 0 || row >= doc.lines().count() || quantity <= 0)
        return {};
    const QList<int> written = SpreadSaleQuantity(dm, doc, row, quantity, candidates, medicine, context);
    doc.calcEnabled = true;
    if (context.totals)
        context.totals();
    else
        doc.Totals(context.owner);
    return written;
}

}  // namespace sales
