/*
 * Builds the SQL conditions and statements behind the medicine, stock and batch pickers and
 * applies their rules to rows already read. Conditions grow by appending: each piece starts with "
 * AND " and brings its own named values, so text and values have to travel together in one
 * SqlFilter. OpenStockPage sits on top of StockListStatement, which it calls with different
 * selects and extra conditions to fetch a page and its counts. The batch functions work on the
 * rows that OpenBatches loads, and compare dates by calendar day. No state is kept between calls;
 * ticked codes and page numbers belong to the caller.
 */
#include "MedicinePicking.h"

#include "lists/ListPaging.h"

#include "db/StockMark.h"

namespace masterdata {

namespace {

// Appends text and values as they are. The caller supplies the leading " AND " and placeholder
// names that are not yet used in the same statement.
void add(SqlFilter& f, const QString& sql, const QList<QPair<QString, QVariant>>& params = {})
{
    f.sql += sql;
    f.params += params;
}

}  // namespace

const QStringList& MedicinePickerColumns()
{
    static const QStringList columns{"BM",      "TM",      "gtin",    "MC",      "TYMC",    "GG",     "JXBM",   "JXMC",
                                     "CDMC",    "SCCJ",    "PZWH",    "YXQX",    "JXQX",    "JLDW",   "MJSL",   "MIN_KC",
                                     "MAX_KC",  "RT",      "JJ",      "PFJ",     "LSJ",     "HYJ",    "P1",     "P2",
                                     "P3",      "P4",      "P5",      "ZDJ",     "YXFL",    "YWLX",   "SKBM",   "JG_FLAG",
                                     "YB_FLAG", "SY_FLAG", "ZP_FLAG", "DZ_FLAG", "JF_FLAG", "CB_FLAG", "HWBH",   "JP",
                                     "LB",      "QY_FLAG", "GZJ"};
    return columns;
}

SqlFilter MedicineListCondition(const db::Dialect& d, const MedicineListOptions& o)
{
    SqlFilter f;
    // The root's "%" is a tree marker, not a code, so it is replaced by an empty search text. A
    // real code is a prefix: "01" also takes in "0101".
    const db::TextCondition lb =
        db::MatchText(d, db::Name("LB"), QStringLiteral("lb"), o.category == QLatin1String("%") ? QString() : o.category,
                      db::TextMatch::StartsWith);
    add(f, lb.sql + QStringLiteral(" AND QY_FLAG='T'"), {{lb.param, lb.value}});
    // kAddMedicineMode arrives in the supplier field but is a mode marker; comparing GHSBM with it
    // would look for a supplier of that name.
    if (o.limitSupplier && !o.supplier.isEmpty() && o.supplier != kAddMedicineMode)
        add(f, QStringLiteral(" AND GHSBM=:ghsbm"), {{QStringLiteral("ghsbm"), o.supplier}});
    // The null test is needed because BJ<>'*' is not true for a null BJ, which would drop those
    // medicines from the list.
    if (o.lacksSeeAll)
        add(f, QStringLiteral(" AND (BJ IS NULL OR BJ<>'*')"));
    if (!o.marketingClass.isEmpty())
        add(f, QStringLiteral(" AND YXFL=:yxfl"), {{QStringLiteral("yxfl"), o.marketingClass}});
    // The subquery refers to BM_YP by its table name, so this condition fits only a statement that
    // reads BM_YP without an alias.
    if (o.stoppedOnly)
        add(f, QStringLiteral(" AND EXISTS (SELECT 1 FROM KC_KCDTB WHERE ZT=1 AND YPBM=BM_YP.BM)"));
    // The brackets keep an OR within the search from bypassing the conditions before it.
    const SqlFilter search = BuildDrugFilter(d, o.searchCaption, o.searchText);
    if (!search.isEmpty())
        add(f, QStringLiteral(" AND (") + search.sql + u')', search.params);
    return f;
}

SqlFilter HighestMedicineCondition(const db::Dialect& d, const MedicineListOptions& o)
{
    // The condition stands inside the MAX subquery and not beside it, so the highest code is taken
    // among matching medicines. When none matches, MAX is null and the list comes back empty.
    const SqlFilter inner = MedicineListCondition(d, o);
    return {QStringLiteral("BM=(SELECT MAX(BM) FROM BM_YP WHERE ") + inner.sql + u')', inner.params};
}

// Codes stay in the order they were ticked; unticking one and ticking it again moves it to the
// end. An empty code, as from a list without a current row, changes nothing.
void ToggleCode(QStringList& codes, const QString& code)
{
    if (code.isEmpty())
        return;
    if (codes.contains(code))
        codes.removeAll(code);
    else
        codes << code;
}

bool ChooseCodes(QStringList& codes, const QString& currentCode)
{
    // The current row counts only when nothing is ticked, and its code is then left in the
    // caller's list like a tick.
    if (codes.isEmpty() && !currentCode.isEmpty())
        codes << currentCode;
    return !codes.isEmpty();
}

QString StockPriceColumn(const QString& priceField)
{
    return priceField.compare(QLatin1String("CBJJ"), Qt::CaseInsensitive) == 0 ? QStringLiteral("LSJ") : priceField;
}

namespace {

// The stock rows of one medicine Y.BM that count: the department's (and warehouse's), and with
// negative stock not allowed only those with stock available. Placeholders end in suffix.
SqlFilter stockRowsOf(const StockListOptions& o, const QString& suffix)
{
    SqlFilter f{QStringLiteral("K.YPBM=Y.BM AND K.BMBM=:bmbm") + suffix, {{QStringLiteral("bmbm") + suffix, o.dept}}};
    if (!o.warehouse.isEmpty())
        add(f, QStringLiteral(" AND K.CKBM=:ckbm") + suffix, {{QStringLiteral("ckbm") + suffix, o.warehouse}});
    // This also shapes the sum SL: for stock rows of 5 and -3, SL is 5 when negative stock is not
    // allowed and 2 when it is.
    if (!o.allowNegative)
        add(f, QStringLiteral(" AND K.KYSL>0"));
    return f;
}

}  // namespace

SqlFilter StockListStatement(const db::Dialect& d, const StockListOptions& o, StockSelect what, const SqlFilter& extra,
                             bool ordered)
{
    SqlFilter f;
    // Per medicine through INDEX_KC_KCDTB_YPBM: only the medicines the other conditions leave are
    // looked up, instead of summing every stock row of the department first.
    if (what == StockSelect::Rows) {
        // The suffix gives the sum its own placeholder names, because the EXISTS test further down
        // may put the same conditions into the same statement without a suffix.
        const SqlFilter sum = stockRowsOf(o, QStringLiteral("_sl"));
        add(f, QStringLiteral("SELECT Y.*, (SELECT SUM(K.KYSL) FROM KC_KCDTB K WHERE ") + sum.sql + QStringLiteral(") AS SL"),
            sum.params);
    } else {
        add(f, what == StockSelect::Codes ? QStringLiteral("SELECT Y.BM") : QStringLiteral("SELECT COUNT(*)"));
    }
    const db::TextCondition lb = db::MatchText(d, db::Name("Y.LB"), QStringLiteral("lb"),
                                               o.category == QLatin1String("%") ? QString() : o.category,
                                               db::TextMatch::StartsWith);
    add(f, QStringLiteral(" FROM BM_YP Y WHERE ") + lb.sql, {{lb.param, lb.value}});
    if (o.lacksSeeAll)
        add(f, QStringLiteral(" AND (Y.BJ IS NULL OR Y.BJ<>'*')"));
    if (!o.marketingClass.isEmpty())
        add(f, QStringLiteral(" AND Y.YXFL=:yxfl"), {{QStringLiteral("yxfl"), o.marketingClass}});
    const SqlFilter search = BuildDrugFilter(d, o.searchCaption, o.searchText, db::Name("Y"));
    if (!search.isEmpty())
        add(f, QStringLiteral(" AND (") + search.sql + u')', search.params);
    // The extra text goes in unchanged, so it has to begin with " AND " and use names other than
    // lb, yxfl, kcbj and the stock placeholders.
    add(f, extra.sql, extra.params);
    add(f, QStringLiteral(" AND Y.QY_FLAG='T'"));
    // Negative stock allowed, sales orders and replenishment requests list every enabled medicine.
    const bool all = o.allowNegative || o.docKind == QLatin1String("XDD") || o.docKind == QLatin1String("BHD");
    if (!all) {
        // The mark replaces the lookup in KC_KCDTB. An empty condition, either because the set has
        // no mark or because none was built, falls back to the EXISTS test.
        const db::TextCondition mark = o.stockMark ? db::StockMarkCondition(d, QStringLiteral("Y"), QStringLiteral("kcbj"),
                                                                           o.dept, o.warehouse)
                                                   : db::TextCondition{};
        if (!mark.sql.isEmpty()) {
            add(f, QStringLiteral(" AND ") + mark.sql, {{mark.param, mark.value}});
        } else {
            const SqlFilter exists = stockRowsOf(o, QString());
            add(f, QStringLiteral(" AND EXISTS (SELECT 1 FROM KC_KCDTB K WHERE ") + exists.sql + u')', exists.params);
        }
    }
    // Count is requested without ordering, since PostgreSQL rejects ORDER BY Y.BM beside a bare
    // COUNT(*).
    if (ordered)
        add(f, QStringLiteral(" ORDER BY Y.BM"));
    return f;
}

// Takes one of two routes. With keysAtOnce above 0 a single query yields the page's codes and the
// total; otherwise the page is read first and counted afterwards. The caller's stockMark is
// overwritten from the connection in both.
void OpenStockPage(RowSet& rows, const StockListOptions& options, int pageSize, int pageNo, int& pageCount,
                   int& recordCount, int keysAtOnce)
{
    db::Connection& c = rows.connection();
    const db::Dialect& d = c.dialect();
    StockListOptions o = options;
    o.stockMark = db::HasStockMark(c);
    SqlFilter statement;
    if (pageSize > 0 && keysAtOnce > 0) {
        // The matches are found once (the search, then each candidate's stock test), and only the
        // page's codes come back, each with the number of matches.
        // Serial on PostgreSQL, as KeysUpToStatement keeps its read (current_schema()).
        const SqlFilter codes = StockListStatement(d, o, StockSelect::Codes, {}, false);
        const QString serial =
            d.kind() == db::Kind::PostgreSQL ? QStringLiteral(" WHERE current_schema() IS NOT NULL") : QString();
        // Page numbers below 1 count as 1; page 3 of 50 skips (3 - 1) * 50 = 100 codes. M is read
        // twice, for the page and for the total, yet is evaluated once.
        db::Query q(c, QStringLiteral("WITH M AS MATERIALIZED (") + codes.sql +
                           QStringLiteral(") SELECT BM, (SELECT COUNT(*) FROM M) FROM M") + serial +
                           QStringLiteral(" ORDER BY 1") + d.limit(pageSize) +
                           QStringLiteral(" OFFSET %1").arg((std::max(pageNo, 1) - 1) * pageSize));
        codes.bindTo(q);
        q.exec();
        QVariantList keys;
        int matches = 0;
        while (q.next()) {
            keys.append(q.value(0));
            // Each row carries the same total, so overwriting it is harmless. A page past the end
            // returns no row and leaves it 0.
            matches = q.value(1).toInt();
        }
        // The page's medicines matched every condition already; their rows need only the sums.
        StockListOptions rest = o;
        // Only the search is dropped; category, marketing class and stock conditions are built
        // into the row statement again.
        rest.searchText.clear();
        SqlFilter page = KeysIn(QStringLiteral("Y.BM"), keys, 0, pageSize);
        page.sql = QStringLiteral(" AND ") + page.sql;
        statement = StockListStatement(d, rest, StockSelect::Rows, page, true);
        rows.Open(statement.sql, statement.params);
        recordCount = rows.count() == 0 ? 0 : matches;
        // Rounds up: 101 medicines at 50 a page give (101 + 49) / 50 = 3 pages, and none give 0.
        pageCount = (recordCount + pageSize - 1) / pageSize;
        return;
    }
    if (pageSize <= 0) {
        statement = StockListStatement(d, o, StockSelect::Rows, {}, true);
    } else if (pageNo <= 1) {
        statement = StockListStatement(d, o, StockSelect::Rows, {}, true);
        statement.sql += d.limit(pageSize);
    } else {
        // For page 3 of 50 this takes the lowest 100 codes and their maximum, and the page starts
        // above it. The order matters, as the limit would otherwise cut off arbitrary codes. With
        // just 70 matches the maximum is the last code, so the page is empty.
        SqlFilter before = StockListStatement(d, o, StockSelect::Codes, {}, true);
        const QVariant last = db::scalar(c, QStringLiteral("SELECT MAX(BM) FROM (") + before.sql +
                                                d.limit((pageNo - 1) * pageSize) + QStringLiteral(") T"),
                                         before.params);
        statement = StockListStatement(d, o, StockSelect::Rows,
                                       {QStringLiteral(" AND Y.BM>:last"), {{QStringLiteral("last"), last.toString()}}}, true);
        statement.sql += d.limit(pageSize);
    }
    rows.Open(statement.sql, statement.params);
    // An empty page reports 0 for both counts, even if earlier pages have rows. Without paging, a
    // list with rows leaves the caller's two counts untouched.
    if (rows.count() == 0) {
        recordCount = 0;
        pageCount = 0;
    } else if (pageSize > 0) {
        const SqlFilter count = StockListStatement(d, o, StockSelect::Count, {}, false);
        recordCount = db::scalar(c, count.sql, count.params).toInt();
        pageCount = (recordCount + pageSize - 1) / pageSize;
    }
}

void OpenBatches(RowSet& rows, const QString& dept, const QString& warehouse, const QString& drug)
{
    QString sql = QStringLiteral("SELECT * FROM KC_KCDTB WHERE BMBM=:bmbm");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bmbm"), dept}, {QStringLiteral("ypbm"), drug}};
    if (!warehouse.isEmpty()) {
        sql += QStringLiteral(" AND CKBM=:ckbm");
        params.append({QStringLiteral("ckbm"), warehouse});
    }
    // PostgreSQL sorts nulls last, SQLite first: batches without an expiry lead on both.
    sql += QStringLiteral(" AND YPBM=:ypbm AND KYSL>0 ORDER BY CASE WHEN YXQZ IS NULL THEN 0 ELSE 1 END, YXQZ, SCPH");
    rows.Open(sql, params, db::Name("KC_KCDTB"));
}

namespace {
// A date may arrive as a date value or as text. Text that does not convert is cut to its first 10
// characters, so a time after the date does not spoil the ISO parse. Null or unreadable values
// give an invalid date, which the callers test for.
QDate expiryOf(const RowSet& rows, int row)
{
    const QVariant v = rows.value(row, QStringLiteral("YXQZ"));
    if (v.isNull())
        return {};
    if (v.canConvert<QDateTime>() && v.toDateTime().isValid())
        return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}
}  // namespace

ExpiryWarning BatchWarning(const RowSet& rows, int row, const QDate& docDate)
{
    if (rows.value(row, QStringLiteral("YXQX")).toInt() <= 0)
        return ExpiryWarning::None;
    const QDate expiry = expiryOf(rows, row);
    if (!expiry.isValid())
        return ExpiryWarning::None;
    // The limits are tested from nearest to farthest, each one exclusive: -1 day is Expired, 0 to
    // 59 Days60, 60 to 89 Days90, 90 to 179 Days180, and 180 gives None.
    const qint64 days = docDate.daysTo(expiry);
    if (days < 0)
        return ExpiryWarning::Expired;
    if (days < 60)
        return ExpiryWarning::Days60;
    if (days < 90)
        return ExpiryWarning::Days90;
    if (days < 180)
        return ExpiryWarning::Days180;
    return ExpiryWarning::None;
}

QString BatchRefusal(const RowSet& rows, int row, const QString& docKind, const QDate& docDate)
{
    if (!docKind.contains(QLatin1String("XSD")))
        return {};
    // The stop is tested before the expiry and regardless of shelf life, so a batch that is both
    // stopped and expired shows the stop message.
    if (rows.value(row, QStringLiteral("ZT")).toInt() == 1)
        return QStringLiteral("当前行的药品已禁售！");
    const QDate expiry = expiryOf(rows, row);
    if (rows.value(row, QStringLiteral("YXQX")).toInt() > 0 && expiry.isValid() && expiry < docDate)
        return QStringLiteral("当前行的药品已过期！");
    return {};
}

QString TraceCodeToStore(const QString& text)
{
    // "1234567890" is stored as "1234567", while "123,4567890" stays whole; shorter texts are
    // unchanged.
    return text.contains(u',') ? text : text.left(7);
}


}  // namespace masterdata
