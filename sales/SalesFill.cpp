/*
 * Builds document lines from orders, notes, purchase orders and prescriptions. The fills share one
 * path: read the source rows, clear calcEnabled through GuardOff, get a target line, copy the
 * columns both sides have, then settle quantity, batch, warehouse and price as the source
 * requires. Where a fill takes 'row', it goes by reference through lineToFill, so an empty line of
 * the caller is used first and the following source lines are appended. Copied amounts stay as
 * they are, while looked-up prices are written first and the line is then recalculated from them.
 */
#include "SalesFill.h"

#include "GoodsDocument.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "docs/LineAmounts.h"
#include "docs/Rounding.h"
#include "session/DMForm.h"

namespace sales {

namespace {

// Null and blank both come out as an empty string, so one isEmpty() test covers them, and a code
// padded with spaces compares equal to its trimmed form.
QString text(const QVariant& value) { return value.isNull() ? QString() : value.toString().trimmed(); }

// Taken from the source line as they stand.
const char* const kCopied[] = {"YPBM", "YPTM", "YPMC", "YPGG", "JXMC", "CDMC", "SCCJ", "PZWH",  "YXQX",   "JLDW",
                               "JFGZ", "CB",   "ZP",   "DZ",   "JF",   "YJ",   "YJ_HS", "ZK", "RT", "DJ", "DJ_HS",
                               "DJ_LSJ", "DJ_ZDJ"};

// A column missing on either side is skipped silently, which lets one list of names serve tables
// with different columns. A null in the source is still passed on and replaces what the target
// line held.
void copyColumn(const RowSet& from, int s, RowSet& to, int row, const QString& column)
{
    if (from.columnIndex(column) >= 0 && to.columnIndex(column) >= 0)
        to.setValue(row, column, from.value(s, column));
}

// The line a fill writes next: 'row' when it has no medicine, else a new line.
int lineToFill(GoodsDocument& doc, int& row)
{
    // The range tests stand before the read of YPBM, so no value is asked of a row that does not
    // exist. The result of AppendLine goes into the caller's own 'row'; a negative one is the sign
    // for the fills to stop.
    RowSet& lines = doc.lines();
    if (row < 0 || row >= lines.count() || !text(lines.value(row, QStringLiteral("YPBM"))).isEmpty())
        row = doc.AppendLine();
    return row;
}

// A fill's recalculation guard: off while the lines are written, on again however it ends.
class GuardOff {
public:
    // The destructor sets true, not the value found here, so two guards must not be nested on one
    // document: the inner one would switch recalculation on while the outer fill is still writing.
    explicit GuardOff(GoodsDocument& doc) : doc_(doc) { doc_.calcEnabled = false; }
    ~GuardOff() { doc_.calcEnabled = true; }
    // A copy would run the destructor twice and raise the guard before the fill has ended.
    GuardOff(const GuardOff&) = delete;
    GuardOff& operator=(const GuardOff&) = delete;

private:
    GoodsDocument& doc_;
};

// A prescription line's price, from the first source that gives one, and its packages.
void priceFilledLine(TFormDM& dm, GoodsDocument& doc, int row, const QVariantMap& m, const QString& basis,
                     const PrescriptionFillContext& context)
{
    RowSet& lines = doc.lines();
    const LineSettings& settings = doc.context().lineSettings;
    const QString drug = text(m.value(QStringLiteral("BM")));
    // Writes just the columns the line set has, so a price column that a lookup returns and this
    // document lacks is dropped.
    const auto put = [&lines, row](const QString& column, const QVariant& value) {
        if (lines.columnIndex(column) >= 0)
            lines.setValue(row, column, value);
    };
    RowSetLineFields fields(lines, row);
    bool priced = false;
    // The last price counts when the lookup returns more than 0. Otherwise 'priced' stays false
    // and the line goes through promotion, department price and LSJ as if the box were off.
    if (context.lastPrice) {
        const QVariantMap header{{QStringLiteral("DWBM"), context.customer}};
        QVariantMap last{{QStringLiteral("YPBM"), drug}};
        if (LoadLastSalePrice(dm, header, last) > 0) {
            // YPBM went in as the search key and is skipped on the way out, so the line keeps the
            // code already copied to it.
            for (auto it = last.cbegin(); it != last.cend(); ++it)
                if (it.key() != QLatin1String("YPBM"))
                    put(it.key(), it.value());
            // The guard is raised for this one calculation, which also receives it as an argument,
            // and lowered again before the package step and the next line write their columns.
            doc.calcEnabled = true;
            CalcSaleLine(context.owner, QStringLiteral("XS"), fields, doc.calcEnabled, context.doses, settings);
            doc.calcEnabled = false;
            priced = true;
        }
    }
    if (!priced) {
        const double lsj = m.value(QStringLiteral("LSJ")).toDouble();
        // The sources are tried in turn until one gives a price above 0: with no promotion, a
        // department price of 0 and LSJ 12.5, the line gets 12.5.
        double price = GetPromotionPrice(dm, context.stockDept, drug, context.priceColumn, context.date);
        if (price > 0) {
            // A promotion price takes no further discount and earns no points.
            put(QStringLiteral("DZ"), QStringLiteral("F"));
            put(QStringLiteral("JF"), QStringLiteral("F"));
        } else {
            price = GetDeptPrice(dm, context.stockDept, drug, context.priceColumn, 0);
            if (price <= 0)
                price = lsj;
        }
        // DZ is read back from the line because the promotion branch may just have set it to "F".
        // With a document discount of 90, a line with DZ "T" gets ZK 90, while the same medicine
        // on promotion gets 100.
        const double discount = text(lines.value(row, QStringLiteral("DZ"))) == QLatin1String("T") ? context.documentDiscount : 100;
        put(QStringLiteral("ZK"), discount);
        // A list price is written for an undiscounted line alone: into YJ for the basis "DJ", into
        // YJ_HS for "DJ_HS", and nowhere for another basis.
        if (discount == 100 && (basis == QLatin1String("DJ") || basis == QLatin1String("DJ_HS")))
            put(basis == QLatin1String("DJ") ? QStringLiteral("YJ") : QStringLiteral("YJ_HS"),
                GetDeptPrice(dm, context.stockDept, drug, QStringLiteral("LSJ"), lsj));
        put(basis, price);
        // Runs after ZK, the list price and the basis price are in the line, since it works on the
        // line's own fields.
        CalcPurchaseLine(context.owner, QStringLiteral("SJ"), fields, 0, 0, 0, settings);
    }
    bool busy = false;
    SyncPackageQuantityByDoses(QStringLiteral("XS"), fields, context.doses, settings.QtyDecimals, busy);
}

}  // namespace

QList<RefColumn> SalesSourceColumns()
{
    return {{"ID", QStringLiteral("单据编号"), 16},     {"RQ", QStringLiteral("单据日期"), 18},
            {"BMMC", QStringLiteral("部门"), 12},       {"DWMC", QStringLiteral("客户"), 20},
            {"ZSL", QStringLiteral("总数量"), 10, 2},   {"ZJE", QStringLiteral("总金额"), 10, 2},
            {"ZSE", QStringLiteral("总税额"), 10, 2},   {"ZHJ", QStringLiteral("总合计"), 10, 2},
            {"JBRMC", QStringLiteral("业务员"), 8},     {"ZDR", QStringLiteral("制单人"), 8},
            {"SHR", QStringLiteral("审核人"), 8},       {"BZ", QStringLiteral("备注"), 20}};
}

void ReadSalesSourceLines(db::Connection& c, RefSource source, const QString& id, RowSet& lines)
{
    // A table name cannot be bound as a parameter, so it is one of two fixed names, while the id
    // is bound. Any source other than XDD reads XSD_MX.
    const db::Name table = source == RefSource::XDD ? db::Name("XDD_MX") : db::Name("XSD_MX");
    lines.Open(QStringLiteral("select * from ") + table.sql(c.dialect()) + QStringLiteral(" where ID=:id order by NB"),
               {{QStringLiteral("id"), id}}, table);
}

int FillFromOrder(TFormDM& dm, GoodsDocument& doc, const RowSet& from, const QString& quantityColumn, int& row,
                  const SalesAllocationContext& context)
{
    RowSet& lines = doc.lines();
    db::Connection& c = doc.context().connection;
    RowSet stock(c);
    RowSet drug(c);
    int written = 0;
    const GuardOff off(doc);
    for (int s = 0; s < from.count(); ++s) {
        // When no line can be added the fill ends early and returns the count reached so far.
        if (lineToFill(doc, row) < 0)
            break;
        const QString code = text(from.value(s, QStringLiteral("YPBM")));
        for (const char* column : kCopied)
            copyColumn(from, s, lines, row, QLatin1String(column));
        drug.Open(QStringLiteral("select * from BM_YP where BM=:bm"), {{QStringLiteral("bm"), code}});
        SalesMedicine medicine;
        // A code that BM_YP does not hold leaves 'medicine' at its defaults; the line is written
        // all the same from the source's columns.
        if (drug.count() > 0) {
            medicine = SalesMedicine::FromRow(drug, 0);
            for (const char* column : {"MJSL", "JXQX"})
                copyColumn(drug, 0, lines, row, QLatin1String(column));
        }
        OpenFreeStockRows(c, stock, context.stockDept, code);
        const QList<StockBatch> batches = StockBatches(stock);
        const double quantity = from.value(s, quantityColumn).toDouble();
        // CB is tested on the filled line, after the copy above. A quantity of 10 with CB "A" at
        // one dose is spread; the same 10 at three doses, or a quantity of -2, goes whole onto one
        // line.
        const bool spread = text(lines.value(row, QStringLiteral("CB"))) == QLatin1String("A") && context.doses <= 1 &&
                            quantity > 0;
        if (spread) {
            const QList<int> shares = SpreadSaleQuantity(dm, doc, row, quantity, batches, medicine, context);
            // Cleared again after the call, so that the remaining source lines are written with
            // the guard off whatever the spreading left it at.
            doc.calcEnabled = false;
            written += int(shares.size());
            // Moves on to the last share, so the next turn starts behind it: lineToFill finds a
            // medicine there and appends instead of overwriting a share.
            if (!shares.isEmpty())
                row = shares.last();
        } else {
            // The whole quantity on the earliest free batch, whatever it holds.
            WriteSaleShare(dm, doc, row, batches.isEmpty() ? nullptr : &batches.first(), quantity, medicine, context);
            ++written;
        }
    }
    return written;
}

int FillReturnFromNote(TFormDM& dm, GoodsDocument& doc, const QString& noteId, int& row,
                       const ReturnFillContext& context)
{
    static const char* const kReturned[] = {
        "YPBM", "YPTM", "YPMC", "YPGG", "JXMC", "CDMC", "SCCJ", "PZWH", "SCPH", "RKPH", "SCRQ", "YXQX", "YXQZ",
        "JLDW", "MJSL", "JFGZ", "XS",   "SL",   "JS",   "SS",   "YJ",   "YJ_HS", "ZK", "DJ",   "DJ_HS", "JE",
        "RT",   "SE",   "HJ",   "CBJJ", "ZP",   "DZ",   "JF",   "CB",   "JG"};
    db::Connection& c = doc.context().connection;
    RowSet& lines = doc.lines();
    QString sourceDept = text(db::scalar(c, QStringLiteral("select BMBM from XSD_ZB where ID=:id"),
                                         {{QStringLiteral("id"), noteId}}));
    // The note's department is resolved to the one whose stock it uses, so the comparison with
    // context.stockDept below sets stock department against stock department.
    if (!sourceDept.isEmpty())
        ResolveStockDepartment(dm, sourceDept);
    RowSet from(c);
    // A.* may bring a column HWBH of its own, so the medicine's HWBH is selected under another
    // name and cannot be confused with it in the location lookup below.
    from.Open(QStringLiteral("select A.*, B.CCTJ, B.HWBH as PositionNumbers from XSD_MX A inner join BM_YP B on "
                             "B.BM=A.YPBM where A.ID=:id order by A.XH"),
              {{QStringLiteral("id"), noteId}});
    int copied = 0;
    const GuardOff off(doc);
    for (int s = 0; s < from.count(); ++s) {
        if (lineToFill(doc, row) < 0)
            break;
        // The return line keeps its own key XH: a note returned twice into one return would
        // repeat the note's.
        for (const char* column : kReturned)
            copyColumn(from, s, lines, row, QLatin1String(column));
        QString code = context.deptWarehouse, name = context.deptWarehouseName;
        if (code.isEmpty()) {
            if (sourceDept == context.stockDept) {
                code = text(from.value(s, QStringLiteral("CKBM")));
                name = text(from.value(s, QStringLiteral("CKMC")));
            } else {
                GetDefaultWarehouse(dm, code, name, context.stockDept, text(from.value(s, QStringLiteral("CCTJ"))));
            }
        }
        lines.setValue(row, QStringLiteral("CKBM"), code);
        lines.setValue(row, QStringLiteral("CKMC"), name);
        lines.setValue(row, QStringLiteral("HWBH"),
                       GetStockLocation(dm, context.stockDept, code, text(from.value(s, QStringLiteral("YPBM"))),
                                        text(from.value(s, QStringLiteral("SCPH"))),
                                        text(from.value(s, QStringLiteral("PositionNumbers"))), 1));
        ++copied;
    }
    return copied;
}

int FillReplenishmentFromOrder(GoodsDocument& doc, const QString& orderId, const QString& orderDept)
{
    db::Connection& c = doc.context().connection;
    const LineSettings& settings = doc.context().lineSettings;
    RowSet& lines = doc.lines();
    RowSet from(c);
    ReadSalesSourceLines(c, RefSource::XDD, orderId, from);
    int written = 0;
    const GuardOff off(doc);
    for (int s = 0; s < from.count(); ++s) {
        const int row = doc.AppendLine();
        if (row < 0)
            break;
        for (const char* column : {"YPBM", "YPTM", "YPMC", "YPGG", "JXMC", "CDMC", "SCCJ", "PZWH", "JLDW", "MJSL"})
            copyColumn(from, s, lines, row, QLatin1String(column));
        const double price = from.value(s, QStringLiteral("DJ_LSJ")).toDouble();
        lines.setValue(row, QStringLiteral("DJ"), price);
        const double ordered = from.value(s, QStringLiteral("SL")).toDouble();
        // With SL 10, a KYSL sum of -4 gives 6 covered and a request of 4; a sum of -12 gives -2
        // and a request of the full 10; a sum of 0 gives 10 and no request. The coalesce turns a
        // medicine without stock rows into a sum of 0.
        const double covered =
            db::scalar(c, QStringLiteral("select coalesce(sum(KYSL),0) from KC_KCDTB where BMBM=:bmbm and YPBM=:ypbm"),
                       {{QStringLiteral("bmbm"), orderDept}, {QStringLiteral("ypbm"), from.value(s, QStringLiteral("YPBM"))}})
                .toDouble() +
            ordered;
        QVariant quantity;
        if (covered <= 0)
            quantity = ordered;
        else if (covered < ordered)
            quantity = RoundChecked(nullptr, settings.QtyDecimals, QString(), ordered - covered);
        lines.setValue(row, QStringLiteral("SL"), quantity);
        RowSetLineFields fields(lines, row);
        bool busy = false;
        SyncPackageQuantity(QStringLiteral("SL"), fields, settings.QtyDecimals, busy);
        lines.setValue(row, QStringLiteral("JE"),
                       RoundChecked(nullptr, settings.AmountDecimals, QString(), quantity.toDouble() * price));
        ++written;
    }
    return written;
}

int FillOrderFromPurchaseOrder(TFormDM& dm, GoodsDocument& doc, const QString& id, int& row,
                               const OrderFillContext& context)
{
    db::Connection& c = doc.context().connection;
    const LineSettings& settings = doc.context().lineSettings;
    RowSet& lines = doc.lines();
    RowSet from(c);
    from.Open(QStringLiteral("select * from DHD_MX where ID=:id order by NB"), {{QStringLiteral("id"), id}},
              db::Name("DHD_MX"));
    RowSet drug(c);
    const QString basis = settings.SJ_GZFS.isEmpty() ? QStringLiteral("DJ") : settings.SJ_GZFS;
    int written = 0;
    const GuardOff off(doc);
    for (int s = 0; s < from.count(); ++s) {
        if (lineToFill(doc, row) < 0)
            break;
        for (const char* column : {"YPBM", "YPTM", "YPMC", "YPGG", "JXMC", "CDMC", "SCCJ", "PZWH", "YXQX", "JLDW",
                                   "SL", "JS", "SS"})
            copyColumn(from, s, lines, row, QLatin1String(column));
        lines.setValue(row, QStringLiteral("WFSL"), from.value(s, QStringLiteral("SL")));
        const QString code = text(from.value(s, QStringLiteral("YPBM")));
        drug.Open(QStringLiteral("select * from BM_YP where BM=:bm"), {{QStringLiteral("bm"), code}});
        // These defaults hold for a medicine that BM_YP does not have: its own price is 0 and it
        // takes no discount, so ZK becomes 100.
        double own = 0;
        bool takesDiscount = false;
        if (drug.count() > 0) {
            for (const char* column : {"MJSL", "JFGZ"})
                copyColumn(drug, 0, lines, row, QLatin1String(column));
            // Each pair is the line's column, then the medicine's. Unlike copyColumn this does not
            // test for the columns, so the order's lines have to carry them.
            for (const auto& [line, medicine] : {std::pair{"JF", "JF_FLAG"}, std::pair{"ZP", "ZP_FLAG"},
                                                 std::pair{"DZ", "DZ_FLAG"}, std::pair{"CB", "CB_FLAG"},
                                                 std::pair{"DJ_LSJ", "LSJ"}, std::pair{"DJ_ZDJ", "ZDJ"}})
                lines.setValue(row, QLatin1String(line), drug.value(0, QLatin1String(medicine)));
            double rate = drug.value(0, QStringLiteral("RT")).toDouble();
            // A null rate reads as 0 too, so both a missing rate and a stored 0 take the default,
            // provided the default is above 0.
            if (rate == 0 && dm.Settings.RT > 0)
                rate = dm.Settings.RT;
            lines.setValue(row, QStringLiteral("RT"), rate);
            takesDiscount = text(drug.value(0, QStringLiteral("DZ_FLAG"))) == QLatin1String("T");
            if (drug.columnIndex(context.priceField) >= 0)
                own = drug.value(0, context.priceField).toDouble();
        }
        lines.setValue(row, QStringLiteral("ZK"), takesDiscount ? context.docDiscount : 100.0);
        // 'own', the medicine's price in the customer's column, is handed to the department lookup
        // as its fallback. ZK and the price must both be in the line before CalcPurchaseLine works
        // on it.
        double price = GetPromotionPrice(dm, context.stockDept, code, context.priceField, context.date);
        if (price == 0)
            price = GetDeptPrice(dm, context.stockDept, code, context.priceField, own);
        lines.setValue(row, basis, price);
        RowSetLineFields fields(lines, row);
        CalcPurchaseLine(nullptr, QStringLiteral("SJ"), fields, 0, 0, 0, settings);
        ++written;
    }
    return written;
}

int FillOrderFromOrder(GoodsDocument& doc, const QString& id, int& row)
{
    RowSet& lines = doc.lines();
    RowSet from(doc.context().connection);
    ReadSalesSourceLines(doc.context().connection, RefSource::XDD, id, from);
    int written = 0;
    const GuardOff off(doc);
    for (int s = 0; s < from.count(); ++s) {
        if (lineToFill(doc, row) < 0)
            break;
        for (const char* column : {"YPBM", "YPTM",  "YPMC", "YPGG", "JXMC",  "CDMC",   "SCCJ",   "PZWH", "YXQX",
                                   "JLDW", "MJSL",  "JFGZ", "SL",   "JS",    "SS",     "YJ",     "YJ_HS", "ZK",
                                   "DJ",   "DJ_HS", "DJ_LSJ", "DJ_ZDJ", "JE", "RT", "SE", "HJ", "JF", "ZP", "DZ", "CB"})
            copyColumn(from, s, lines, row, QLatin1String(column));
        lines.setValue(row, QStringLiteral("WFSL"), from.value(s, QStringLiteral("SL")));
        ++written;
    }
    return written;
}

QList<int> FillFromPrescription(TFormDM& dm, GoodsDocument& doc, const QList<PrescriptionLine>& items, int& row,
                                const PrescriptionFillContext& context)
{
    // Each pair is the line's column, then the medicine's. 'put' skips a column the lines lack, so
    // the list may name more than a document carries.
    static const std::pair<const char*, const char*> kFromMedicine[] = {
        {"YPBM", "BM"},     {"YPTM", "TM"},     {"YPMC", "MC"},   {"YPGG", "GG"},     {"JXMC", "JXMC"},
        {"CDMC", "CDMC"},   {"SCCJ", "SCCJ"},   {"PZWH", "PZWH"}, {"YXQX", "YXQX"},   {"JXQX", "JXQX"},
        {"JLDW", "JLDW"},   {"MJSL", "MJSL"},   {"JFGZ", "JFGZ"}, {"YXFL", "YXFL"},   {"TSFL", "TSFL"},
        {"YPLX", "YPLX"},   {"JF", "JF_FLAG"},  {"ZP", "ZP_FLAG"}, {"DZ", "DZ_FLAG"}, {"CB", "CB_FLAG"},
        {"JG", "JG_FLAG"},  {"DJ_LSJ", "LSJ"},  {"DJ_ZDJ", "ZDJ"}, {"DJ_ZGJ", "ZGJ"}};
    db::Connection& c = doc.context().connection;
    const LineSettings& settings = doc.context().lineSettings;
    // Trimmed and put in upper case because priceFilledLine compares it exactly: " dj_hs " has to
    // become "DJ_HS" to find its list price column.
    const QString basis = settings.SJ_GZFS.trimmed().isEmpty() ? QStringLiteral("DJ") : settings.SJ_GZFS.trimmed().toUpper();
    RowSet& lines = doc.lines();
    const auto put = [&lines](int r, const QString& column, const QVariant& value) {
        if (lines.columnIndex(column) >= 0)
            lines.setValue(r, column, value);
    };
    QList<int> written;
    RowSet stock(c);
    const GuardOff off(doc);
    for (const PrescriptionLine& item : items) {
        const QVariantMap& m = item.medicine;
        const auto medicine = [&m](const char* column) { return m.value(QString::fromLatin1(column)); };
        const QString drug = text(medicine("BM"));
        OpenFreeStockRows(c, stock, context.stockDept, drug);
        const QList<StockBatch> batches = StockBatches(stock);
        const bool batchHeld = text(medicine("CB_FLAG")) == QLatin1String("A");
        double wanted = item.line.value(QStringLiteral("ZL")).toDouble();
        // The test for the end stands at the bottom, so a medicine gets at least one line. With 10
        // wanted, CB "A", one dose and rows of 4 and 3, the turns write 4, 3 and a last 3 without
        // batch.
        for (qsizetype next = 0;;) {
            if (lineToFill(doc, row) < 0)
                return written;
            written.append(row);
            for (const auto& [to, from] : kFromMedicine)
                put(row, QLatin1String(to), medicine(from));
            // Starts as the whole remainder, so the branch without a stock row brings 'wanted' to
            // 0 and ends the loop.
            double taken = wanted;
            if (next < batches.size()) {
                const StockBatch& b = batches[next++];
                taken = ShareQuantity(b.KYSL, wanted, batchHeld, context.doses);
                put(row, QStringLiteral("SCPH"), b.SCPH);
                put(row, QStringLiteral("RKPH"), b.RKPH);
                put(row, QStringLiteral("SCRQ"), b.SCRQ);
                put(row, QStringLiteral("YXQZ"), b.YXQZ);
                put(row, QStringLiteral("CKBM"), b.CKBM);
                put(row, QStringLiteral("CKMC"), b.CKMC);
                put(row, QStringLiteral("HWBH"), b.HWBH);
                put(row, QStringLiteral("CBJJ"), b.CBJJ);
            } else {
                // No (further) free row: the rest without batch, at the purchase price.
                QString code = context.deptWarehouse, name = context.deptWarehouseName;
                if (code.isEmpty())
                    GetDefaultWarehouse(dm, code, name, context.stockDept, text(medicine("CCTJ")));
                // Emptied explicitly, because a line that was already there and is filled now
                // could still hold an older batch.
                for (const char* column : {"SCPH", "RKPH", "SCRQ", "YXQZ"})
                    put(row, QLatin1String(column), QVariant());
                put(row, QStringLiteral("CKBM"), code);
                put(row, QStringLiteral("CKMC"), name);
                put(row, QStringLiteral("HWBH"),
                    GetStockLocation(dm, context.stockDept, code, drug, QString(), text(medicine("HWBH")), 1));
                put(row, QStringLiteral("CBJJ"), medicine("JJ").toDouble());
            }
            put(row, QStringLiteral("XS"), taken);
            put(row, QStringLiteral("SL"),
                RoundChecked(context.owner, settings.QtyDecimals, QString(), taken * context.doses));
            priceFilledLine(dm, doc, row, m, basis, context);
            // The exact comparison with 0 below relies on this rounding. In doubles 0.3 - 0.1 -
            // 0.2 leaves a tiny remainder, which would otherwise start one more line for
            // practically nothing.
            wanted = RoundChecked(nullptr, settings.QtyDecimals, QString(), wanted - taken);
            if (wanted == 0)
                break;
        }
    }
    // 'written' holds line indexes, which stay valid up to here because the fill only appends. The
    // uplift works on finished prices, so it has to follow the whole loop.
    if (context.uplift != 0)
        RaiseLinesByRatio(doc, written, context.uplift, context.documentDiscount, dm.Settings.RT, context.owner);
    return written;
}

}  // namespace sales
