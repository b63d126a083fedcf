/*
 * Works the gift, amount and bundle schemes into an open sale and reads the settings for the
 * store-wide discount. ApplyGiftPromotion and AddBundle total the bought quantity over the sale's
 * lines, look for a gift or component line made earlier and create one only when there is none, so
 * repeated calls update instead of adding. Fields are written while calcEnabled is held off by
 * GuardOff. Inserting and removing shift the rows, so these routines follow the caller's line by
 * its serial and return its present row, which the caller must use from then on.
 */
#include "SalesPromotions.h"

#include "GoodsDocument.h"
#include "session/OperatorPasswords.h"
#include "SalesBatchAllocation.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "docs/DocumentHelpers.h"
#include "docs/StorewideDiscount.h"
#include "docs/LineAmounts.h"
#include "docs/Rounding.h"
#include "session/DMForm.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <utility>

namespace sales {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Besides T and Y the exact text "1" counts as set here; null and blank are false.
bool flag(const QVariant& v)
{
    const QString t = text(v);
    return t.startsWith(u'T', Qt::CaseInsensitive) || t.startsWith(u'Y', Qt::CaseInsensitive) || t == QLatin1String("1");
}

// Both null and blank values equal an empty string.
bool same(const QVariant& a, const QString& b) { return text(a).compare(b, Qt::CaseInsensitive) == 0; }

// A column the row set does not have is skipped silently, so callers need not test for optional
// columns.
void put(RowSet& rows, int row, const QString& column, const QVariant& value)
{
    if (rows.columnIndex(column) >= 0)
        rows.setValue(row, column, value);
}

// A copy with upper-case keys: later lookups must use upper-case names, and the copy stays valid
// when rows move or are removed.
QVariantMap record(const RowSet& rows, int row)
{
    QVariantMap m;
    for (int c = 0; c < rows.columns().size(); ++c)
        m.insert(rows.columns()[c].name.toUpper(), rows.value(row, c));
    return m;
}

// The guard off while a routine writes, and back as it was (on for a line's own edit, off inside
// the customer's repricing loop).
class GuardOff {
public:
    // The old value is kept rather than assumed true, so a nested guard ends with the flag still
    // off. The destructor restores it on early returns and exceptions too.
    explicit GuardOff(bool& guard) : guard_(guard), was_(guard) { guard_ = false; }
    ~GuardOff() { guard_ = was_; }
    // A copy would write the flag back a second time, at the end of its own scope.
    GuardOff(const GuardOff&) = delete;
    GuardOff& operator=(const GuardOff&) = delete;

private:
    bool& guard_;
    bool was_;
};

// Where the line of the serial stands now (lines were inserted or removed before it).
int rowOf(const RowSet& lines, quint64 serial, int fallback)
{
    for (int r = 0; r < lines.count(); ++r)
        if (lines.rowSerial(r) == serial)
            return r;
    // The line itself is gone: the old position is used, capped at the last row, which gives -1
    // when no lines are left.
    return std::min(fallback, lines.count() - 1);
}

// Whole multiples of a threshold; a quotient a hair below a whole number (3 × 0.1 / 0.1) counts
// as that number.
double multiples(double total, double threshold) { return std::floor(total / threshold + 1e-9); }

// The line price column a sale price goes to (GG_XTBL SJ_GZFS).
QString priceBasis(const TFormDM& dm)
{
    const QString basis = dm.Settings.SJ_GZFS.trimmed().toUpper();
    for (const char* column : {"YJ", "YJ_HS", "DJ", "DJ_HS"})
        if (basis == QLatin1String(column))
            return basis;
    // An empty or unknown setting falls back to DJ, so the result is one of the four columns and
    // can be used as a column name directly.
    return QStringLiteral("DJ");
}

// A copy of the sale's settings with the checked basis put in, so that the line calculation starts
// from the same column the price is written to.
LineSettings saleSettings(const PromotionContext& c, GoodsDocument& sale)
{
    LineSettings s = sale.context().lineSettings;
    s.SJ_GZFS = priceBasis(c.dm);
    return s;
}

// The list price column beside the sale price column: YJ for DJ, YJ_HS for DJ_HS, else none.
QString listColumn(const QString& basis)
{
    if (basis == QLatin1String("DJ"))
        return QStringLiteral("YJ");
    if (basis == QLatin1String("DJ_HS"))
        return QStringLiteral("YJ_HS");
    // With basis YJ or YJ_HS the sale price already occupies the list price column, so there is
    // nothing beside it to fill.
    return {};
}

// The scheme of the code among those in force, as a record; empty when it is not one of them.
QVariantMap schemeOf(const PromotionContext& c, const QString& code)
{
    if (!c.schemes || code.isEmpty())
        return {};
    for (int r = 0; r < c.schemes->count(); ++r)
        if (same(c.schemes->value(r, QStringLiteral("BM")), code))
            return record(*c.schemes, r);
    return {};
}

// A scheme the customer may not have: members excluded by HYKH "0", others by PTKH "0".
bool excluded(const PromotionContext& c, const QVariantMap& scheme)
{
    // Only the exact text "0" excludes; an empty field lets the customer have the scheme.
    return c.member ? text(scheme.value(QStringLiteral("HYKH"))) == QLatin1String("0")
                    : text(scheme.value(QStringLiteral("PTKH"))) == QLatin1String("0");
}

// A missing or null field reads as 0, which the callers take as "this part of the scheme is not
// used".
double number(const QVariantMap& m, const char* name) { return m.value(QString::fromLatin1(name)).toDouble(); }

QVariantMap medicineRow(TFormDM& dm, const QString& code)
{
    RowSet rows(dm.MainConnection);
    rows.Open(QStringLiteral("select * from BM_YP where BM=:bm"), {{QStringLiteral("bm"), code}});
    return rows.count() > 0 ? record(rows, 0) : QVariantMap();
}

// The general rate replaces only a medicine rate of 0: with a setting of 13, a medicine at 0 gets
// 13 and one at 9 keeps 9. A setting of 0 changes nothing.
double taxRate(const TFormDM& dm, const QVariantMap& medicine)
{
    const double rt = number(medicine, "RT");
    return dm.Settings.RT > 0 && rt == 0 ? dm.Settings.RT : rt;
}

// The first line whose two columns hold the two values (without regard to case); -1 when none.
int locate(const RowSet& lines, const QString& first, const QString& firstValue, const QString& second,
           const QString& secondValue)
{
    for (int r = 0; r < lines.count(); ++r)
        if (same(lines.value(r, first), firstValue) && same(lines.value(r, second), secondValue))
            return r;
    return -1;
}

// A gift or component line's medicine columns.
void copyMedicine(RowSet& lines, int row, const QVariantMap& m)
{
    // Left the line's column, right the key in the medicine record, which must be upper case as
    // record makes it.
    static const std::pair<const char*, const char*> copied[] = {
        {"YPBM", "BM"}, {"YPTM", "TM"},     {"YPMC", "MC"},     {"YPGG", "GG"},     {"JXMC", "JXMC"}, {"CDMC", "CDMC"},
        {"SCCJ", "SCCJ"}, {"YXQX", "YXQX"}, {"JXQX", "JXQX"}, {"JLDW", "JLDW"}, {"MJSL", "MJSL"},
    };
    for (const auto& [to, from] : copied)
        put(lines, row, QString::fromLatin1(to), m.value(QString::fromLatin1(from)));
}

// The batch, stock, warehouse, shelf location and cost of a gift or component line: the first free
// stock row of the medicine, without asking.
void fillStock(const PromotionContext& c, RowSet& lines, int row, const QVariantMap& m)
{
    TFormDM& dm = c.dm;
    const QString drug = text(m.value(QStringLiteral("BM")));
    RowSet stock(dm.MainConnection);
    OpenFreeStockRows(dm.MainConnection, stock, c.stockDept, drug);
    QString code, name;
    double cost = 0;
    // Without a free stock row the batch columns are left untouched and the cost stays 0, to be
    // settled further down.
    if (stock.count() > 0) {
        for (const char* column : {"SCPH", "RKPH", "SCRQ", "YXQZ", "HWBH"})
            put(lines, row, QString::fromLatin1(column), stock.value(0, QString::fromLatin1(column)));
        code = text(stock.value(0, QStringLiteral("CKBM")));
        name = text(stock.value(0, QStringLiteral("CKMC")));
        cost = stock.value(0, QStringLiteral("CBJJ")).toDouble();
    }
    // KCSL is what is free over all the medicine's stock rows, not just the batch chosen: rows of
    // 5 and 7 give 12.
    double available = 0;
    for (int r = 0; r < stock.count(); ++r)
        available += stock.value(r, QStringLiteral("KYSL")).toDouble();
    put(lines, row, QStringLiteral("KCSL"), available);
    // The warehouse comes from the stock row, else from the context's department warehouse, else
    // from the default lookup, which also gets the medicine's CCTJ.
    if (code.isEmpty()) {
        if (!c.deptWarehouse.isEmpty()) {
            code = c.deptWarehouse;
            name = c.deptWarehouseName;
        } else {
            GetDefaultWarehouse(dm, code, name, c.stockDept, text(m.value(QStringLiteral("CCTJ"))));
        }
    }
    put(lines, row, QStringLiteral("CKBM"), code);
    put(lines, row, QStringLiteral("CKMC"), name);
    // Comes after the warehouse and batch are settled, because the location lookup takes both. A
    // location brought by the stock row is kept.
    if (text(lines.value(row, QStringLiteral("HWBH"))).isEmpty())
        put(lines, row, QStringLiteral("HWBH"),
            GetStockLocation(dm, c.stockDept, code, drug, text(lines.value(row, QStringLiteral("SCPH"))),
                             text(m.value(QStringLiteral("HWBH"))), 2));
    // When ALLOW_FKC is on, a line without a stock cost takes the medicine's own JJ instead of 0.
    if (dm.Settings.ALLOW_FKC && cost == 0)
        cost = number(m, "JJ");
    put(lines, row, QStringLiteral("CBJJ"), cost);
}

// The quantity of a gift or component line: XS and SL = XS × doses, both to the quantity decimals.
void putQuantity(const PromotionContext& c, GoodsDocument& sale, int row, double quantity)
{
    // SL is computed from the rounded XS, so the two columns agree: at 2 decimals 0.333 becomes
    // 0.33, and 3 doses give 0.99, where the unrounded value would give 1.00.
    const int decimals = sale.context().lineSettings.QtyDecimals;
    const double xs = RoundChecked(c.owner, decimals, QString(), quantity);
    put(sale.lines(), row, QStringLiteral("XS"), xs);
    put(sale.lines(), row, QStringLiteral("SL"), RoundChecked(c.owner, decimals, QString(), xs * c.doses));
}

// A new gift or component line: after the last line, or before the line it belongs to.
int newLine(const PromotionContext& c, GoodsDocument& sale, int row)
{
    // An insertion before the bought line pushes that line down, which is why callers note its
    // serial first. They treat a negative result as no line made.
    return c.newLinesAtEnd ? sale.AppendLine() : sale.InsertLine(row);
}

// The trace codes of a line that goes (its UID in the sale's trace-code rows).
void removeTraceCodes(GoodsDocument& sale, const QString& uid)
{
    // An empty UID must stop here, or it would match every trace-code row that has no UID.
    if (uid.isEmpty() || sale.sideCount() == 0)
        return;
    // The trace codes are taken to be in the sale's last side set; the column test below leaves a
    // last set of another shape alone.
    RowSet& codes = sale.side(sale.sideCount() - 1);
    if (codes.columnIndex(QStringLiteral("UID")) < 0 || codes.columnIndex(QStringLiteral("CODE")) < 0)
        return;
    // Backwards, so that a removal does not shift rows still to be visited.
    for (int r = codes.count() - 1; r >= 0; --r)
        if (text(codes.value(r, QStringLiteral("UID"))) == uid)
            codes.Remove(r);
}

// Keeps a single gift line per medicine, in one of two forms: a quantity given at amount 0 (ZSSL),
// or a line with quantity 0 and a negative amount that lowers the total (ZSJE, ZSZK). n is how
// many times the threshold was met.
int sameProductGift(const PromotionContext& c, GoodsDocument& sale, int row, const QVariantMap& scheme, double n,
                    double boughtAmount)
{
    RowSet& lines = sale.lines();
    const quint64 current = lines.rowSerial(row);
    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    int gift = locate(lines, QStringLiteral("YPBM"), drug, QStringLiteral("ZP"), QStringLiteral("T"));
    if (gift < 0) {
        // Copied before the new line is made, since the insertion may move the source row. ID and
        // XH are dropped so that the new line keeps its own.
        QVariantMap saved = record(lines, row);
        saved.remove(QStringLiteral("ID"));
        saved.remove(QStringLiteral("XH"));
        gift = newLine(c, sale, row);
        if (gift < 0)
            return row;
        GuardOff off(sale.calcEnabled);
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            put(lines, gift, it.key(), it.value());
        put(lines, gift, QStringLiteral("ZP"), QStringLiteral("T"));
        // The copy must not keep the bought line's UID: removing the gift later deletes trace
        // codes by UID and would take those of the bought line with it.
        put(lines, gift, QStringLiteral("UID"), QString());
    }
    GuardOff off(sale.calcEnabled);
    const int amountDecimals = sale.context().lineSettings.AmountDecimals;
    if (number(scheme, "ZSSL") > 0) {
        // With MZSL 3 and ZSSL 1, buying 7 gives n = 2 and so 2 free pieces.
        putQuantity(c, sale, gift, n * number(scheme, "ZSSL"));
        for (const char* column : {"JE", "SE", "HJ"})
            put(lines, gift, QString::fromLatin1(column), 0.0);
    } else {
        put(lines, gift, QStringLiteral("XS"), 0.0);
        put(lines, gift, QStringLiteral("SL"), 0.0);
        // ApplyGiftPromotion comes here only with ZSSL, ZSJE or ZSZK above 0, so in this branch
        // one of the two tests below replaces the amount read. When both hold, the rate wins.
        double je = lines.value(gift, QStringLiteral("JE")).toDouble();
        if (number(scheme, "ZSJE") > 0)
            je = -RoundChecked(c.owner, amountDecimals, QString(), n * number(scheme, "ZSJE"));
        if (const double rate = number(scheme, "ZSZK"); rate > 0) {
            // With YQFB set only the full multiples earn the reduction. At a price of 10, MZSL 3
            // and 7 bought, the base is 10 × 3 × 2 = 60 instead of 70, so a ZSZK of 0.1 gives -6
            // instead of -7.
            const double base = flag(scheme.value(QStringLiteral("YQFB")))
                                    ? lines.value(gift, QStringLiteral("DJ_HS")).toDouble() * number(scheme, "MZSL") * n
                                    : boughtAmount;
            je = -RoundChecked(c.owner, amountDecimals, QString(), base * rate);
        }
        put(lines, gift, QStringLiteral("JE"), je);
        put(lines, gift, QStringLiteral("SE"), 0.0);
        put(lines, gift, QStringLiteral("HJ"), je);
    }
    return rowOf(lines, current, row);
}

// The gift is another medicine, named by the scheme's ZPBM. Its line is set up once; later calls
// change only the quantity.
int otherProductGift(const PromotionContext& c, GoodsDocument& sale, int row, const QVariantMap& scheme, double n)
{
    TFormDM& dm = c.dm;
    const QVariantMap m = medicineRow(dm, text(scheme.value(QStringLiteral("ZPBM"))));
    // A ZPBM that is not in BM_YP leaves the sale as it is.
    if (m.isEmpty())
        return row;
    RowSet& lines = sale.lines();
    const quint64 current = lines.rowSerial(row);
    const QString bought = text(lines.value(row, QStringLiteral("YPBM")));
    GuardOff off(sale.calcEnabled);
    // Found by the bought medicine in SSYP, not by the gift's own code, so two bought medicines
    // with the same gift keep separate gift lines.
    int gift = locate(lines, QStringLiteral("SSYP"), bought, QStringLiteral("ZP"), QStringLiteral("T"));
    if (gift < 0) {
        gift = newLine(c, sale, row);
        if (gift < 0)
            return rowOf(lines, current, row);
        copyMedicine(lines, gift, m);
        put(lines, gift, QStringLiteral("SSYP"), bought);
        put(lines, gift, QStringLiteral("JF"), QStringLiteral("F"));
        put(lines, gift, QStringLiteral("ZP"), QStringLiteral("T"));
        put(lines, gift, QStringLiteral("DZ"), QStringLiteral("F"));
        put(lines, gift, QStringLiteral("CB"), m.value(QStringLiteral("CB_FLAG")));
        put(lines, gift, QStringLiteral("JG"), m.value(QStringLiteral("JG_FLAG")));
        fillStock(c, lines, gift, m);
        put(lines, gift, QStringLiteral("RT"), taxRate(dm, m));
        put(lines, gift, QStringLiteral("ZK"), 100.0);
        const LineSettings settings = saleSettings(c, sale);
        const QString drug = text(m.value(QStringLiteral("BM")));
        if (const QString list = listColumn(settings.SJ_GZFS); !list.isEmpty())
            put(lines, gift, list, GetDeptPrice(dm, c.stockDept, drug, QStringLiteral("LSJ"), number(m, "LSJ")));
        // The record's keys are upper case, hence toUpper; a price column the medicine does not
        // have gives a price of 0.
        put(lines, gift, settings.SJ_GZFS, m.value(c.priceColumn.toUpper()).toDouble());
        RowSetLineFields fields(lines, gift);
        CalcPurchaseLine(c.owner, QStringLiteral("SJ"), fields, 0, 0, 0, settings);
    }
    putQuantity(c, sale, gift, n * number(scheme, "ZPSL"));
    return rowOf(lines, current, row);
}

// The price of a component line (its first source above 0) and the line computed from it.
void priceComponent(const PromotionContext& c, GoodsDocument& sale, int row, const QVariantMap& m)
{
    // Must be entered with calcEnabled off, since the last-price path switches it on briefly and
    // leaves it off. The quantity must already be on the line, as both calculations work on the
    // line as it stands.
    TFormDM& dm = c.dm;
    RowSet& lines = sale.lines();
    const LineSettings settings = saleSettings(c, sale);
    const QString drug = text(m.value(QStringLiteral("BM")));
    if (c.lastPrice) {
        QVariantMap line = record(lines, row);
        const double last = LoadLastSalePrice(dm, sale.headerRecord(), line);
        // The lookup works on a copy of the line, so its changes are carried back here, limited to
        // columns the line has and values that differ.
        for (auto it = line.cbegin(); it != line.cend(); ++it)
            if (lines.columnIndex(it.key()) >= 0 && lines.value(row, it.key()) != it.value())
                lines.setValue(row, it.key(), it.value());
        if (last > 0) {
            // CalcSaleLine is handed the flag, so it is on for this one call and off again before
            // the caller goes on writing.
            sale.calcEnabled = true;
            RowSetLineFields fields(lines, row);
            CalcSaleLine(c.owner, QStringLiteral("XS"), fields, sale.calcEnabled, c.doses, settings);
            sale.calcEnabled = false;
            return;
        }
    }
    double price = GetPromotionPrice(dm, c.stockDept, drug, c.priceColumn, c.date);
    // A promotion price switches DZ off before the discount is chosen below, so the level discount
    // is not taken on top of it.
    if (price > 0) {
        put(lines, row, QStringLiteral("DZ"), QStringLiteral("F"));
        put(lines, row, QStringLiteral("JF"), QStringLiteral("F"));
    }
    // Each next source is tried only while the price is not above 0: the bundle's KBJG, then the
    // department price, then the medicine's LSJ.
    if (price <= 0)
        price = number(m, "KBJG");
    if (price <= 0)
        price = GetDeptPrice(dm, c.stockDept, drug, c.priceColumn, 0);
    if (price <= 0)
        price = number(m, "LSJ");
    // The customer's level discount applies only to a line with DZ set; any other line has ZK 100.
    const double zk = flag(lines.value(row, QStringLiteral("DZ"))) ? c.levelDiscount : 100;
    put(lines, row, QStringLiteral("ZK"), zk);
    if (zk == 100)
        if (const QString list = listColumn(settings.SJ_GZFS); !list.isEmpty())
            put(lines, row, list, GetDeptPrice(dm, c.stockDept, drug, QStringLiteral("LSJ"), number(m, "LSJ")));
    // The ratio is a percentage added to the price: 20 at a ratio of 5 becomes 20 × 1.05 = 21, and
    // a ratio of 0 leaves it unchanged.
    put(lines, row, settings.SJ_GZFS, price * (c.prescriptionRatio / 100 + 1));
    RowSetLineFields fields(lines, row);
    CalcPurchaseLine(c.owner, QStringLiteral("SJ"), fields, 0, 0, 0, settings);
}

}  // namespace

// Brings the gift of the line's medicine in step with what is bought now. The row comes back
// unchanged when the line is itself a gift or has no gift scheme (LX "0") in force for this
// customer.
int ApplyGiftPromotion(const PromotionContext& c, GoodsDocument& sale, int row)
{
    RowSet& lines = sale.lines();
    if (!sale.isOpen() || row < 0 || row >= lines.count())
        return row;
    if (flag(lines.value(row, QStringLiteral("ZP"))))
        return row;
    const QVariantMap scheme = schemeOf(c, text(lines.value(row, QStringLiteral("ZPCX"))));
    if (scheme.isEmpty() || text(scheme.value(QStringLiteral("LX"))) != QLatin1String("0") || excluded(c, scheme))
        return row;
    const double mzsl = number(scheme, "MZSL"), mzje = number(scheme, "MZJE");
    // A scheme with neither threshold would otherwise go on to the threshold tests and end in the
    // removal of gift lines.
    if (mzsl + mzje == 0)
        return row;

    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    // The medicine may stand on several lines, for example from different batches, and they count
    // together; gift lines are left out so that a gift cannot earn another.
    double quantity = 0, amount = 0;
    for (int r = 0; r < lines.count(); ++r)
        if (text(lines.value(r, QStringLiteral("YPBM"))) == drug && !flag(lines.value(r, QStringLiteral("ZP")))) {
            quantity += lines.value(r, QStringLiteral("SL")).toDouble();
            amount += lines.value(r, QStringLiteral("HJ")).toDouble();
        }
    // Rounded before the comparison, so that the small errors of adding doubles cannot keep a
    // total just under MZJE.
    amount = RoundChecked(nullptr, 2, QString(), amount);
    const bool byQuantity = mzsl > 0 && quantity >= mzsl;
    const bool byAmount = mzje > 0 && amount >= mzje;
    if (!byQuantity && !byAmount)
        return RemoveGiftLines(c, sale, row);
    // The quantity threshold goes first when both are met: 7 pieces at MZSL 3 count as 2, whatever
    // the amount would give.
    const double n = byQuantity ? multiples(quantity, mzsl) : multiples(amount, mzje);

    // A gift of the same medicine takes precedence; ZPBM is looked at only when ZSSL, ZSJE and
    // ZSZK are all without a value above 0.
    if (number(scheme, "ZSSL") > 0 || number(scheme, "ZSJE") > 0 || number(scheme, "ZSZK") > 0)
        return sameProductGift(c, sale, row, scheme, n, amount);
    if (!text(scheme.value(QStringLiteral("ZPBM"))).isEmpty())
        return otherProductGift(c, sale, row, scheme, n);
    return row;
}

int RemoveGiftLines(const PromotionContext&, GoodsDocument& sale, int row)
{
    if (!sale.isOpen() || row < 0 || row >= sale.lines().count())
        return row;
    return RemoveGiftLinesOf(sale, record(sale.lines(), row), row);
}

// Takes the bought line as a record, so it does not need that line to be in the sale any more.
// 'current' is only the row to follow, and may be any line.
int RemoveGiftLinesOf(GoodsDocument& sale, const QVariantMap& line, int current)
{
    RowSet& lines = sale.lines();
    const QString drug = text(line.value(QStringLiteral("YPBM")));
    // A locked sale, a gift line or a line without a scheme code changes nothing.
    if (!sale.isOpen() || sale.locked() || drug.isEmpty() || flag(line.value(QStringLiteral("ZP"))) ||
        text(line.value(QStringLiteral("ZPCX"))).isEmpty())
        return current;
    const bool valid = current >= 0 && current < lines.count();
    // A serial can be read only from an existing row; for any other 'current' the result is just
    // capped at the last row.
    const quint64 serial = valid ? lines.rowSerial(current) : 0;
    GuardOff off(sale.calcEnabled);
    for (int r = lines.count() - 1; r >= 0; --r)
        if (same(lines.value(r, QStringLiteral("YPBM")), drug) && flag(lines.value(r, QStringLiteral("ZP")))) {
            // The trace codes go first, because their UID can be read only while the line still
            // exists.
            removeTraceCodes(sale, text(lines.value(r, QStringLiteral("UID"))));
            lines.Remove(r);
        }
    return valid ? rowOf(lines, serial, current) : std::min(current, lines.count() - 1);
}

// Sets the header's TJE to the sum of what the amount schemes (LX "1") give. It is worked out
// afresh at each call, so lines that fall below a tier lower it again, down to 0.
void ApplyAmountPromotion(const PromotionContext& c, GoodsDocument& sale)
{
    RowSet& lines = sale.lines();
    if (!sale.isOpen() || lines.count() == 0)
        return;
    double reduction = 0;
    for (int s = 0; c.schemes && s < c.schemes->count(); ++s) {
        const QVariantMap scheme = record(*c.schemes, s);
        if (text(scheme.value(QStringLiteral("LX"))) != QLatin1String("1") || excluded(c, scheme))
            continue;
        const QString code = text(scheme.value(QStringLiteral("BM")));
        double total = 0;
        for (int r = 0; r < lines.count(); ++r)
            if (same(lines.value(r, QStringLiteral("ZPCX")), code))
                total += lines.value(r, QStringLiteral("JE")).toDouble();
        // Summed in cents: a tier of 100 is reached by lines of 33.33, 33.33 and 33.34.
        total = RoundChecked(nullptr, 2, QString(), total);
        if (total <= 0)
            continue;
        // A tier of 0 is unused and must not count as reached, although 0 is below any total.
        const auto reached = [&](const char* tier) {
            const double t = number(scheme, tier);
            return t > 0 && t <= total;
        };
        // Highest tier first, and only that one counts: with 100 giving 10 and 200 giving 25, a
        // total of 250 gives 25, not 35. Reductions of different schemes do add up.
        reduction += reached("JE3") ? number(scheme, "ZS3")
                     : reached("JE2") ? number(scheme, "ZS2")
                     : reached("JE1") ? number(scheme, "ZS1")
                                      : 0;
    }
    // Rounded to cents so that the comparison with the stored TJE is between like values. A null
    // TJE reads as 0 and is therefore tested separately, so that a reduction of 0 still gets
    // written over it.
    reduction = RoundChecked(nullptr, 2, QString(), reduction);
    GuardOff off(sale.calcEnabled);
    // The same value is not written again, so a stored sale read afresh stays unedited.
    if (sale.headerValue(QStringLiteral("TJE")).toDouble() != reduction || sale.headerValue(QStringLiteral("TJE")).isNull())
        sale.setHeaderValue(QStringLiteral("TJE"), reduction);
}

// Expands a line marked KB into the component lines listed in YP_KB, or updates those already
// there. A bundle without components leaves the sale unchanged.
int AddBundle(const PromotionContext& c, GoodsDocument& sale, int row)
{
    RowSet& lines = sale.lines();
    if (!sale.isOpen() || row < 0 || row >= lines.count() || !flag(lines.value(row, QStringLiteral("KB"))))
        return row;
    TFormDM& dm = c.dm;
    const QString bundle = text(lines.value(row, QStringLiteral("YPBM")));
    RowSet components(dm.MainConnection);
    components.Open(QStringLiteral("select Y.*, K.KBSL, K.KBJG from BM_YP Y, YP_KB K where Y.BM=K.KBBM and K.YPBM=:yp "
                                   "order by K.XH"),
                    {{QStringLiteral("yp"), bundle}});
    if (components.count() == 0)
        return row;
    // All lines of the bundle's code count together, because they share one set of component
    // lines.
    double bundles = 0;
    for (int r = 0; r < lines.count(); ++r)
        if (text(lines.value(r, QStringLiteral("YPBM"))) == bundle)
            bundles += lines.value(r, QStringLiteral("SL")).toDouble();

    const quint64 current = lines.rowSerial(row);
    GuardOff off(sale.calcEnabled);
    for (int k = 0; k < components.count(); ++k) {
        const QVariantMap m = record(components, k);
        const QString component = text(m.value(QStringLiteral("BM")));
        // SSYP ties a component to its bundle, so the same medicine sold on its own or in another
        // bundle is not touched.
        int line = locate(lines, QStringLiteral("SSYP"), bundle, QStringLiteral("YPBM"), component);
        if (line < 0) {
            // The bundle line is looked up again each time, as the previous insertion pushed it
            // down. Inserting just before it also keeps the components in the order of XH.
            line = newLine(c, sale, rowOf(lines, current, row));
            if (line < 0)
                break;
            copyMedicine(lines, line, m);
            put(lines, line, QStringLiteral("JFGZ"), m.value(QStringLiteral("JFGZ")));
            put(lines, line, QStringLiteral("SSYP"), bundle);
            // Starting values from the medicine, set on a new line only; a promotion price may
            // still switch JF and DZ off below.
            for (const auto& [to, from] : {std::pair{"JF", "JF_FLAG"}, std::pair{"ZP", "ZP_FLAG"}, std::pair{"DZ", "DZ_FLAG"},
                                           std::pair{"CB", "CB_FLAG"}, std::pair{"JG", "JG_FLAG"}})
                put(lines, line, QString::fromLatin1(to), m.value(QString::fromLatin1(from)));
            fillStock(c, lines, line, m);
        }
        put(lines, line, QStringLiteral("RT"), taxRate(dm, m));
        // Cleared because priceComponent writes a list price only in some cases; a value from an
        // earlier call would otherwise remain beside the new price.
        put(lines, line, QStringLiteral("YJ"), QVariant());
        put(lines, line, QStringLiteral("YJ_HS"), QVariant());
        // Set before the pricing, whose calculation reads the line. With KBSL 2 and 3 bundles the
        // component gets 6.
        putQuantity(c, sale, line, number(m, "KBSL") * bundles);
        put(lines, line, QStringLiteral("DJ_LSJ"), m.value(QStringLiteral("LSJ")));
        put(lines, line, QStringLiteral("DJ_ZDJ"), m.value(QStringLiteral("ZDJ")));
        put(lines, line, QStringLiteral("DJ_ZGJ"), m.value(QStringLiteral("ZGJ")));
        priceComponent(c, sale, line, m);
    }
    return rowOf(lines, current, row);
}

StoreWideOptions StoreWideOptions::Read(db::Connection& c)
{
    StoreWideOptions o;
    RowSet r(c);
    r.Open(OperatorPasswords::SelectReadable(c, QStringLiteral("GG_XTBL")) + c.dialect().limit(1));
    if (r.count() == 0)
        return o;
    // An account set without one of these columns reads null there, which leaves the option off,
    // empty or 0.
    auto v = [&r](const char* column) {
        const QString name = QString::fromLatin1(column);
        return r.columnIndex(name) >= 0 ? r.value(0, name) : QVariant();
    };
    o.enabled = text(v("QCDZ_QY")) == QLatin1String("T");
    o.departments = text(v("SYBM"));
    o.weekDays = text(v("SYRQ1"));
    o.monthDays = text(v("SYRQ2"));
    o.rate = v("QCDZ_BL").toDouble();
    o.membersOnly = text(v("QCDZ_VIP")) == QLatin1String("T");
    // Only a null factor becomes 1; a stored 0 stays 0.
    o.pointsFactor = v("QCDZ_JFBS").isNull() ? 1 : v("QCDZ_JFBS").toDouble();
    return o;
}

StoreWideDiscount StoreWideFor(const StoreWideOptions& o, const QString& stockDepartment, const QDate& day)
{
    StoreWideDiscount d;
    Storewide::Settings s;
    s.enabled = o.enabled;
    s.departments = o.departments;
    s.weekDays = o.weekDays;
    s.monthDays = o.monthDays;
    // Returning the default-constructed discount means that no store-wide discount holds for this
    // department on this day.
    if (!Storewide::AppliesOn(s, stockDepartment, day))
        return d;
    // A rate of 0 or less is taken as not set and becomes 100, so an empty setting cannot pass on
    // a rate of 0.
    d.rate = o.rate <= 0 ? 100 : o.rate;
    d.membersOnly = o.membersOnly;
    d.pointsFactor = o.pointsFactor;
    return d;
}

// Loads the schemes in force for the department or for "ALL". With JZSJ at midnight of the 10th
// and now at 15:00 that day, the lower limit is 15:00 on the 9th, so the scheme still holds; at
// 15:00 on the 11th it no longer does.
void LoadDepartmentPromotions(db::Connection& c, RowSet& into, const QString& stockDepartment, const QDateTime& now)
{
    try {
        // Called only for the exception it throws when the set has no such table; 'into' is then
        // left as the caller passed it.
        db::Name::table(c, QStringLiteral("BM_ZPCX"));
    } catch (const db::DbError&) {
        return;
    }
    // Its last day counts whole: now lies before JZSJ + 1 exactly when JZSJ is not before now - 1 day.
    into.Open(QStringLiteral("select * from BM_ZPCX where (BMBM=:all or BMBM=:dept) and QSSJ<=:now and JZSJ>=:since "
                             "and QY_FLAG=:qy"),
              {{QStringLiteral("all"), QStringLiteral("ALL")},
               {QStringLiteral("dept"), stockDepartment},
               {QStringLiteral("now"), now},
               {QStringLiteral("since"), now.addDays(-1)},
               {QStringLiteral("qy"), QStringLiteral("T")}});
}

}  // namespace sales
