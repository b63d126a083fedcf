/*
 * Fills, splits, reprices and checks the lines of a document that sends stock out, and sets the
 * purchase return's save checks. Stock rows from KC_KCDTB are read in outgoing order and turned
 * into OutgoingBatch values; then one batch is written to a line, or a quantity is spread over
 * several. Lines are filled with calcEnabled off and calculated once the columns are in place, so
 * a half-filled line starts no calculation. A return can also take its lines from an earlier
 * stock-in, which skips the batch choice and keeps the stored amounts.
 */
#include "PurchaseReturnLines.h"

#include "BatchSplit.h"
#include "RefCopy.h"
#include "StockInTotals.h"

#include "db/DateTimeUtils.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "docs/LineAmounts.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "print/BillPrintValues.h"
#include "session/DMForm.h"

namespace purchasing {

namespace {

const QString kHint = QStringLiteral("提示：");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Writes only if the column exists and its value differs. Fillers can therefore name columns that
// a given line table lacks, and an unchanged cell is not set again.
void put(RowSet& lines, int row, const QString& column, const QVariant& value)
{
    if (lines.columnIndex(column) >= 0 && lines.value(row, column) != value)
        lines.setValue(row, column, value);
}

// The setting is trimmed and upper-cased, so " dj_hs " gives DJ_HS. An empty setting, or one
// naming a column the lines do not have, falls back to DJ.
QString basisOf(const RowSet& lines, const QString& priceBasis)
{
    const QString basis = priceBasis.trimmed().toUpper();
    return basis.isEmpty() || lines.columnIndex(basis) < 0 ? QStringLiteral("DJ") : basis;
}

QString outgoingOrder(db::Connection& c) { return documents::OutgoingStockOrder(c.dialect()); }

// Only the first ten characters are parsed, so a time after the date is ignored and the result is
// midnight of that day. Text that is no date gives a null value, which empties the field.
QVariant dateOf(const QString& shown)
{
    const QDate d = QDate::fromString(shown.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

// The batch's stock row onto the line: batch, dates, warehouse; its location, or the warehouse's.
void putStockRow(const OutgoingLines& ctx, RowSet& lines, int row, const OutgoingBatch& b)
{
    put(lines, row, QStringLiteral("SCPH"), b.SCPH);
    put(lines, row, QStringLiteral("RKPH"), b.RKPH);
    put(lines, row, QStringLiteral("SCRQ"), b.SCRQ);
    put(lines, row, QStringLiteral("YXQZ"), b.YXQZ);
    put(lines, row, QStringLiteral("CKBM"), b.CKBM);
    put(lines, row, QStringLiteral("CKMC"), b.CKMC);
    const QString location = b.HWBH.isEmpty() ? GetStockLocation(ctx.dm, ctx.stockDept, b.CKBM,
                                                                  text(lines.value(row, QStringLiteral("YPBM"))), b.SCPH,
                                                                  QString(), 3)
                                              : b.HWBH;
    put(lines, row, QStringLiteral("HWBH"), location);
}

}  // namespace

// Tries three sources in order, each only while code is still empty: the department's own
// warehouse, the default for the stock department and storage condition, and the warehouse used
// last. Code and name come from the same source. Both can end up empty.
void OutgoingWarehouse(const OutgoingLines& ctx, const QString& storageCondition, QString& code, QString& name)
{
    code = ctx.deptWarehouse;
    name = ctx.deptWarehouseName;
    if (code.isEmpty() && !ctx.stockDept.isEmpty())
        GetDefaultWarehouse(ctx.dm, code, name, ctx.stockDept, storageCondition);
    if (code.isEmpty()) {
        code = ctx.lastWarehouse;
        name = ctx.lastWarehouseName;
    }
}

// A medicine that is not found gives the struct's defaults and no error. SplitOutgoingQuantity
// uses JJ, CCTJ and HWBH for the part of a quantity that no batch covers.
OutgoingMedicine ReadOutgoingMedicine(db::Connection& c, const QString& drug)
{
    OutgoingMedicine m;
    db::Query q(c, QStringLiteral("select JJ, CCTJ, HWBH from BM_YP where BM=:bm"));
    q.bind(QStringLiteral("bm"), drug).exec();
    if (q.next()) {
        m.JJ = q.value(0).toDouble();
        m.CCTJ = text(q.value(1));
        m.HWBH = text(q.value(2));
    }
    return m;
}

void OpenOutgoingBatches(db::Connection& c, RowSet& rows, const QString& dept, const QString& drug, const QString& batch)
{
    QString sql = QStringLiteral("select * from KC_KCDTB where BMBM=:bm and YPBM=:yp and KYSL>0");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), dept}, {QStringLiteral("yp"), drug}};
    // An empty batch means all batches of the medicine. The condition and its parameter are added
    // together, so the SQL never names a parameter that is not bound.
    if (!batch.isEmpty()) {
        sql += QStringLiteral(" and SCPH=:ph");
        params.append({QStringLiteral("ph"), batch});
    }
    // The ordering has to follow the optional condition. It also decides the default batch,
    // because ChooseOutgoingBatch takes row 0 when it does not ask.
    rows.Open(sql + outgoingOrder(c), params);
}

OutgoingBatch OutgoingBatchOf(const RowSet& rows, int r)
{
    // A column the rows lack reads as null, which ends up as empty text, an empty date or 0, so a
    // narrower select works too.
    const auto value = [&](const char* column) {
        const int c = rows.columnIndex(QString::fromLatin1(column));
        return c < 0 ? QVariant() : rows.value(r, c);
    };
    OutgoingBatch b;
    b.SCPH = text(value("SCPH"));
    b.RKPH = text(value("RKPH"));
    b.CKBM = text(value("CKBM"));
    b.CKMC = text(value("CKMC"));
    b.HWBH = text(value("HWBH"));
    b.SCRQ = value("SCRQ");
    b.YXQZ = value("YXQZ");
    b.KYSL = value("KYSL").toDouble();
    b.KCSL = value("KCSL").toDouble();
    b.CBJJ = value("CBJJ").toDouble();
    return b;
}

QList<OutgoingBatch> OutgoingBatches(const RowSet& rows)
{
    QList<OutgoingBatch> out;
    for (int r = 0; r < rows.count(); ++r)
        out.append(OutgoingBatchOf(rows, r));
    return out;
}

// The choice carries its dates as text, so they go through dateOf. KCSL is not filled on this path
// and keeps its default.
OutgoingBatch OutgoingBatchOf(const BatchChoice& choice)
{
    OutgoingBatch b;
    b.SCPH = choice.SCPH.trimmed();
    b.RKPH = choice.RKPH.trimmed();
    b.CKBM = choice.CKBM.trimmed();
    b.CKMC = choice.CKMC.trimmed();
    b.HWBH = choice.HWBH.trimmed();
    b.SCRQ = dateOf(choice.SCRQ);
    b.YXQZ = dateOf(choice.YXQZ);
    b.KYSL = choice.KYSL;
    b.CBJJ = choice.CBJJ;
    return b;
}

// There are three outcomes: no rows leaves the pick as constructed, a closed dialog sets
// cancelled, and otherwise batch is set. The chooser is asked only if choose is set and there are
// at least two rows; a single row is taken without asking.
BatchPick ChooseOutgoingBatch(RowSet& rows, bool choose, const std::function<int(RowSet& rows)>& chooser)
{
    BatchPick pick;
    if (rows.count() == 0)
        return pick;
    int taken = 0;
    if (choose && rows.count() >= 2 && chooser) {
        taken = chooser(rows);
        // A closed dialog takes nothing: the line stays as it was.
        if (taken < 0 || taken >= rows.count()) {
            pick.cancelled = true;
            return pick;
        }
    }
    pick.batch = OutgoingBatchOf(rows, taken);
    return pick;
}

// Writes batch, warehouse and location first, then quantity 1, then the price. Without a batch the
// same columns are written from an empty one, which clears what an earlier medicine left on the
// line.
void FillOutgoingLine(const OutgoingLines& ctx, GoodsDocument& doc, int row, const RowSet& drug, int d,
                      const std::optional<OutgoingBatch>& batch, const OutgoingPricing& pricing)
{
    RowSet& lines = doc.lines();
    doc.calcEnabled = false;
    const OutgoingBatch none;
    const OutgoingBatch& b = batch ? *batch : none;
    put(lines, row, QStringLiteral("SCPH"), b.SCPH);
    put(lines, row, QStringLiteral("RKPH"), b.RKPH);
    put(lines, row, QStringLiteral("SCRQ"), b.SCRQ);
    put(lines, row, QStringLiteral("YXQZ"), b.YXQZ);
    put(lines, row, QStringLiteral("HWBH"), b.HWBH);
    QString code = b.CKBM, name = b.CKMC;
    // The batch's own warehouse wins, since the goods lie there; the fallback chain is used only
    // without one.
    if (code.isEmpty())
        OutgoingWarehouse(ctx, text(drug.value(d, QStringLiteral("CCTJ"))), code, name);
    put(lines, row, QStringLiteral("CKBM"), code);
    put(lines, row, QStringLiteral("CKMC"), name);
    if (b.HWBH.isEmpty())
        put(lines, row, QStringLiteral("HWBH"),
            GetStockLocation(ctx.dm, ctx.stockDept, code, text(drug.value(d, QStringLiteral("BM"))), b.SCPH,
                             text(drug.value(d, QStringLiteral("HWBH"))), 2));
    put(lines, row, QStringLiteral("SL"), 1);
    put(lines, row, QStringLiteral("SS"), 1);

    const LineSettings& settings = doc.context().lineSettings;
    // The returned price is only compared with 0. The line is then calculated from the prices it
    // already holds, and its ZK is not replaced by the whole discount.
    if (pricing.lastSupplierPrice && pricing.lastPrice && pricing.lastPrice(row) > 0) {
        doc.calcEnabled = true;
        RowSetLineFields line(lines, row);
        CalcOrderLine(ctx.owner, QStringLiteral("SL"), line, doc.calcEnabled, settings);
        return;
    }
    // GZJ goes before JJ: with GZJ 0 and JJ 12.5 the price is 12.5. If both are 0, the batch's
    // CBJJ is written to DJ, whatever the price basis.
    const double gzj = drug.value(d, QStringLiteral("GZJ")).toDouble();
    const double price = gzj != 0 ? gzj : drug.value(d, QStringLiteral("JJ")).toDouble();
    put(lines, row, QStringLiteral("ZK"), pricing.wholeDiscount);
    // Turned on before the price is written, so that the LineFieldChanged call below finds
    // calculation enabled.
    doc.calcEnabled = true;
    // Only when the medicine has no purchase price does the batch's cost price the line.
    const QString field = price > 0 ? basisOf(lines, ctx.priceBasis) : QStringLiteral("DJ");
    lines.setValue(row, field, price > 0 ? price : b.CBJJ);
    doc.LineFieldChanged(row, field, ctx.owner);
}

// withRow tells whether the batch comes from a stock row. If not, only SCPH is taken over, and
// RKPH and both dates are emptied because they belonged to the previous batch; warehouse and
// location stay. The cost goes to DJ in both cases, regardless of the price basis.
void PutChosenBatch(const OutgoingLines& ctx, GoodsDocument& doc, int row, const OutgoingBatch& batch, bool withRow,
                    double cost)
{
    RowSet& lines = doc.lines();
    doc.calcEnabled = false;
    if (withRow) {
        putStockRow(ctx, lines, row, batch);
    } else {
        put(lines, row, QStringLiteral("SCPH"), batch.SCPH);
        put(lines, row, QStringLiteral("RKPH"), QString());
        put(lines, row, QStringLiteral("SCRQ"), QVariant());
        put(lines, row, QStringLiteral("YXQZ"), QVariant());
    }
    doc.calcEnabled = true;
    lines.setValue(row, QStringLiteral("DJ"), cost);
    doc.LineFieldChanged(row, QStringLiteral("DJ"), ctx.owner);
}

// Unlike OpenOutgoingBatches, this does not require KYSL above 0, so a batch with nothing
// available is still found. If there is no such row, t.row is left unset, while t.code still holds
// the cleaned input for the caller.
TypedOutgoingBatch LookUpTypedBatch(db::Connection& c, const QString& dept, const QString& drug, const QString& typed)
{
    TypedOutgoingBatch t;
    t.code = ExtractCodeFromUrl(typed.trimmed());
    RowSet rows(c);
    rows.Open(QStringLiteral("select * from KC_KCDTB where BMBM=:bm and YPBM=:yp and SCPH=:ph") + outgoingOrder(c),
              {{QStringLiteral("bm"), dept}, {QStringLiteral("yp"), drug}, {QStringLiteral("ph"), t.code}});
    if (rows.count() > 0)
        t.row = OutgoingBatchOf(rows, 0);
    return t;
}

// SplitOverBatches divides the quantity and calls fill for each share, which completes that
// share's line. A row out of range or a quantity of 0 or less changes nothing and returns an empty
// list. With 5 and 8 available and 15 asked for, 2 are left for the share without a batch.
QList<int> SplitOutgoingQuantity(const OutgoingLines& ctx, GoodsDocument& doc, int row, double quantity,
                                 const QList<OutgoingBatch>& candidates, const OutgoingMedicine& medicine)
{
    RowSet& lines = doc.lines();
    if (row < 0 || row >= lines.count() || quantity <= 0)
        return {};
    const LineSettings& settings = doc.context().lineSettings;
    const QString basis = basisOf(lines, ctx.priceBasis);
    // Must keep the order and length of candidates: fill uses s.batch as an index into candidates,
    // so a skipped entry here would give a line another batch's cost and warehouse.
    QList<documents::SplitBatch> batches;
    for (const OutgoingBatch& b : candidates)
        batches.append({b.SCPH, b.KYSL});
    documents::BatchSplitRules rules;
    rules.qtyDecimals = settings.QtyDecimals;
    // A copy carrying the typed line's UID would tie one set of codes to lines of other batches.
    rules.clearedOnCopies = {QStringLiteral("UID")};
    const auto fill = [&](const documents::BatchShare& s) {
        const int line = s.line;
        double cost = 0;
        put(lines, line, QStringLiteral("SL"), s.quantity);
        if (s.batch >= 0) {
            const OutgoingBatch& b = candidates[s.batch];
            putStockRow(ctx, lines, line, b);
            cost = b.CBJJ;
        } else {
            // More than the stock holds: without negative stock the line has no batch, so the
            // save refuses it and no more than the stock goes back.
            if (!ctx.negativeStock)
                put(lines, line, QStringLiteral("SCPH"), QString());
            cost = medicine.JJ;
            // Department warehouse or default only; the warehouse used last is not a fallback
            // here, unlike in OutgoingWarehouse.
            QString code = ctx.deptWarehouse, name = ctx.deptWarehouseName;
            if (code.isEmpty() && !ctx.stockDept.isEmpty())
                GetDefaultWarehouse(ctx.dm, code, name, ctx.stockDept, medicine.CCTJ);
            put(lines, line, QStringLiteral("CKBM"), code);
            put(lines, line, QStringLiteral("CKMC"), name);
            put(lines, line, QStringLiteral("HWBH"),
                GetStockLocation(ctx.dm, ctx.stockDept, code, text(lines.value(line, QStringLiteral("YPBM"))),
                                 text(lines.value(line, QStringLiteral("SCPH"))), medicine.HWBH, 1));
        }
        // The cost replaces the price in the basis column before the calculation, so lines split
        // from one entry can carry different prices.
        put(lines, line, basis, cost);
        RowSetLineFields fields(lines, line);
        CalcPurchaseLine(ctx.owner, QStringLiteral("JJ"), fields, 1, fields.get(QStringLiteral("ZK")),
                         fields.get(QStringLiteral("RT")), settings);
        bool busy = false;
        SyncPackageQuantity(QStringLiteral("SL"), fields, settings.QtyDecimals, busy);
        // Read back from the line after the calculation and the package sync, so the splitter gets
        // the quantity that the line really holds.
        return fields.get(QStringLiteral("SL"));
    };
    const QList<int> written = documents::SplitOverBatches(doc, row, quantity, batches,
                                                           text(lines.value(row, QStringLiteral("SCPH"))), rules, fill);
    // Calculation is on when the split ends, whatever state the splitter left it in.
    doc.calcEnabled = true;
    return written;
}

// Both sides are trimmed and compared without regard to case, so "ab12" finds " AB12 ".
bool HoldsTraceCode(const RowSet& codes, const QString& code)
{
    const QString c = code.trimmed();
    for (int r = 0; r < codes.count(); ++r)
        if (text(codes.value(r, QStringLiteral("CODE"))).compare(c, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Each rule overwrites item, so the last failing rule is the one named. A line with CB "A" that
// lacks both quantity and SCPH reports 生产批号, and a missing review field outranks the rest. An
// empty result means nothing is missing.
QString MissingReturnLineItem(const RowSet& lines, int row, bool traceCodesRequired, bool reviewFields)
{
    const auto field = [&](const char* column) { return text(lines.value(row, QString::fromLatin1(column))); };
    const QString cb = field("CB");
    QString item;
    if (cb != QLatin1String("N") && field("CKBM").isEmpty())
        item = QStringLiteral("仓库");
    // Only a quantity of exactly 0 counts as missing; a negative one passes. CB "N" frees the line
    // from this rule and the warehouse rule.
    if (cb != QLatin1String("N") && lines.value(row, QStringLiteral("SL")).toDouble() == 0)
        item = QStringLiteral("数量");
    if (cb == QLatin1String("A") && field("SCPH").isEmpty())
        item = QStringLiteral("生产批号");
    if (field("JG") == QLatin1String("T") && field("UID").isEmpty() && traceCodesRequired)
        item = QStringLiteral("追溯码");
    if (lines.value(row, QStringLiteral("YXQX")).toInt() > 0 && field("YXQZ").isEmpty())
        item = QStringLiteral("有效期至");
    if (reviewFields) {
        if (field("FHJL").isEmpty())
            item = QStringLiteral("复核结论");
        if (field("ZLZK").isEmpty())
            item = QStringLiteral("质量状况");
        if (field("BZQK").isEmpty())
            item = QStringLiteral("包装情况");
    }
    return item;
}

// Sets three hooks on the kind. checks is captured by value, so the hooks outlive this call, but
// whatever its reviewMode callback refers to has to live as long as the kind is used with them.
void UsePurchaseReturnChecks(DocKind& kind, ReturnChecks checks)
{
    kind.prepareHeader = [](GoodsDocument& doc) {
        // The collection is due the term's days after the document's day.
        const QDateTime rq = db::toDateTime(doc.headerValue(QStringLiteral("RQ")));
        if (!rq.isValid())
            return;
        // An SKQX of 0, or one that is no number, makes the document's own day the due day; 30
        // puts it thirty days later. The time is set to midnight so that the comparison below
        // depends on the day, and an SKQZ that already fits is not written again.
        const QDateTime due(rq.date().addDays(doc.headerValue(QStringLiteral("SKQX")).toInt()), QTime(0, 0));
        if (db::toDateTime(doc.headerValue(QStringLiteral("SKQZ"))) != due)
            doc.setHeaderValue(QStringLiteral("SKQZ"), due);
    };
    kind.headerCheck = [](GoodsDocument& doc, QString& focus) -> PendingMessage {
        if (!text(doc.headerValue(QStringLiteral("JSFSBM"))).isEmpty())
            return {};
        focus = QStringLiteral("JSFSBM");
        return PendingMessage{QStringLiteral("请先填写[结算方式]！"), kHint, mb::IconWarning};
    };
    kind.lineCheck = [checks](GoodsDocument& doc, int row) -> PendingMessage {
        // reviewMode is asked anew for each line, not when the hooks are set, so a change in the
        // window takes effect at once. Outside an approval the review fields may stay empty.
        const bool review = doc.saveMode() == DocSaveMode::Approve && checks.reviewMode && checks.reviewMode();
        const QString item = MissingReturnLineItem(doc.lines(), row, checks.traceCodesRequired, review);
        if (!item.isEmpty())
            return PendingMessage{QStringLiteral("当前行的[") + item + QStringLiteral("]还没有填写呢！"), kHint,
                                  mb::IconWarning};
        // The summary is built once per pass, and only after the first line has met the rules
        // above.
        if (row == 0)
            FillBillSummary(doc.context().connection, doc.kind().K, doc.header(), 0,
                            text(doc.lines().value(0, QStringLiteral("YPMC"))));
        return {};
    };
}

// Replaces price and ZK on each line that has a medicine, with calculation off until all lines are
// done. Lines without a YPBM are left alone.
void RepriceOutgoingLines(GoodsDocument& doc, double wholeDiscount, const QString& priceBasis,
                          const SupplierPrices& prices, QWidget* owner)
{
    RowSet& lines = doc.lines();
    const QString basis = basisOf(lines, priceBasis);
    const LineSettings& settings = doc.context().lineSettings;
    doc.calcEnabled = false;
    for (int r = 0; r < lines.count(); ++r) {
        const QString drug = text(lines.value(r, QStringLiteral("YPBM")));
        if (drug.isEmpty())
            continue;
        // The supplier's last price goes first, and the purchase price steps in when that is 0 or
        // less: 0 and 8 give 8. If neither callback is set, the price becomes 0.
        double price = prices.lastPrice ? prices.lastPrice(r) : 0;
        if (price <= 0 && prices.purchasePrice)
            price = prices.purchasePrice(drug);
        lines.setValue(r, QStringLiteral("ZK"), wholeDiscount);
        lines.setValue(r, basis, price);
        RowSetLineFields line(lines, r);
        // Price and discount have to be on the line by now, because the amounts are worked out
        // from the line's fields.
        CalcPurchaseLine(owner, QStringLiteral("JJ"), line, 0, 0, 0, settings);
    }
    doc.calcEnabled = true;
}

// Fills the three fields that MissingReturnLineItem demands during a review, so the line then
// passes those rules, and stamps the review day at midnight.
void PassReturnLineReview(RowSet& lines, int row, const QDate& day)
{
    for (const char* column : {"BZQK", "ZLZK", "FHJL"})
        put(lines, row, QLatin1String(column), QStringLiteral("合格"));
    put(lines, row, QStringLiteral("FHRQ"), QDateTime(day, QTime(0, 0)));
}

// row is passed by reference and moves on with the filled lines. The result counts the lines
// really copied; it is lower than the stock-in's line count if LineToFill finds no further line.
int CopyStockInIntoReturn(const OutgoingLines& ctx, GoodsDocument& doc, const QString& stockInId, int& row)
{
    db::Connection& c = doc.context().connection;
    QString fromDept = text(db::scalar(c, QStringLiteral("select BMBM from RKD_ZB where ID=:id"), {{QStringLiteral("id"), stockInId}}));
    // The document's department is turned into its stock department, so that it can be compared
    // with ctx.stockDept below.
    if (!fromDept.isEmpty())
        ResolveStockDepartment(ctx.dm, fromDept);
    RowSet from(c);
    // The join leaves out lines whose medicine is not in BM_YP. Y.HWBH gets its own name so that
    // it cannot be confused with an HWBH coming from M.*.
    from.Open(QStringLiteral("select M.*, Y.CCTJ, Y.HWBH as PositionNumbers from RKD_MX M, BM_YP Y "
                             "where M.ID=:id and M.YPBM=Y.BM order by M.NB"),
              {{QStringLiteral("id"), stockInId}});
    // Warehouse and location are not in this list because they are worked out below for the
    // returning department. UID is not carried over either.
    static const char* const kCopied[] = {"YPBM", "YPTM", "YPMC", "YPGG", "JXMC", "CDMC", "SCCJ", "PZWH", "SCPH", "RKPH",
                                          "SCRQ", "YXQX", "YXQZ", "JLDW", "MJSL", "SL", "JS", "SS", "YJ", "YJ_HS",
                                          "DJ_HS", "ZK", "DJ", "JE", "RT", "SE", "HJ", "CB", "JG"};
    RowSet& lines = doc.lines();
    // Off for the whole copy: prices, tax and amounts are taken as the stock-in stored them, and
    // no line calculation is called here.
    const CalcOffWhileFilling off(doc);
    int copied = 0;
    for (int s = 0; s < from.count(); ++s) {
        if (LineToFill(doc, row) < 0)
            break;
        for (const char* column : kCopied) {
            const QString name = QLatin1String(column);
            if (from.columnIndex(name) >= 0)
                put(lines, row, name, from.value(s, name));
        }
        QString warehouse = ctx.deptWarehouse, warehouseName = ctx.deptWarehouseName;
        // The stock-in line's own warehouse is used only if the goods were received by the same
        // stock department. For another department that warehouse would not fit, so the default
        // for the medicine's storage condition is looked up.
        if (warehouse.isEmpty() && fromDept == ctx.stockDept) {
            warehouse = text(from.value(s, QStringLiteral("CKBM")));
            warehouseName = text(from.value(s, QStringLiteral("CKMC")));
        } else if (warehouse.isEmpty()) {
            GetDefaultWarehouse(ctx.dm, warehouse, warehouseName, ctx.stockDept, text(from.value(s, QStringLiteral("CCTJ"))));
        }
        put(lines, row, QStringLiteral("CKBM"), warehouse);
        put(lines, row, QStringLiteral("CKMC"), warehouseName);
        put(lines, row, QStringLiteral("HWBH"),
            GetStockLocation(ctx.dm, ctx.stockDept, warehouse, text(from.value(s, QStringLiteral("YPBM"))),
                             text(from.value(s, QStringLiteral("SCPH"))), text(from.value(s, QStringLiteral("PositionNumbers"))),
                             1));
        ++copied;
    }
    return copied;
}

}  // namespace purchasing
