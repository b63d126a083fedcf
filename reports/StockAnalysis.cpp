/*
 * Rebuilds each medicine's stock over a period from document sums and sets it beside the stock
 * rows. AnalyseStock builds one scope and one medicine condition, then runs up to three document
 * queries (opening, movements before the range, movements in the range) that differ in dates and
 * movement kinds. Their results meet in Rows, a map by code, so a medicine keeps a single row
 * whichever query finds it first. Closing, average price and difference are derived only after
 * every source has been added, in the same loop that sums the total row. An empty optional stands
 * for a zero that is not shown, and the helpers read it back as 0.
 */
#include "StockAnalysis.h"

#include "StockLedger.h"  // OpeningStockInYear
#include "db/Db.h"
#include "report/MovementKind.h"
#include "report/MovementQuery.h"
#include "report/ReportScope.h"

#include <QMap>

namespace reports {

namespace {
const QString kAll = QStringLiteral("%");
// Sums of doubles keep the result table's four places; below that is the noise of adding.
constexpr int kPlaces = 4;

std::optional<double> unlessZero(double v)
{
    const double r = RoundShown(v, kPlaces);
    return r == 0 ? std::nullopt : std::optional<double>(r);
}
double of(const std::optional<double>& v) { return v.value_or(0); }

// Year first and fixed width, so two of these texts compare as strings in time order. AnalyseStock
// relies on that when it compares the period start with the year start.
QString dayText(const QDate& d, bool end)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + (end ? QStringLiteral(" 23:59:59") : QStringLiteral(" 00:00:00"));
}

// The rows by code; a medicine is met first by the step that first counts it.
class Rows {
public:
    // Codes that differ only in letter case share one row, which keeps the spelling met first. The
    // names are used only when the row is created, so later calls for the same code leave them
    // alone. They are read by position in the order of nameColumns, and with fewer than five the
    // name fields stay empty.
    AnalysisRow& at(const QString& code, const QVariantList& names = {})
    {
        const QString key = code.toUpper();
        auto it = rows_.find(key);
        if (it == rows_.end()) {
            AnalysisRow r;
            r.YPBM = code;
            if (names.size() >= 5) {
                r.YPMC = names[0].toString();
                r.YPGG = names[1].toString();
                r.JXMC = names[2].toString();
                r.SCCJ = names[3].toString();
                r.JLDW = names[4].toString();
            }
            it = rows_.insert(key, r);
        }
        return *it;
    }
    bool contains(const QString& code) const { return rows_.contains(code.toUpper()); }
    // QMap iterates by key, so the rows come out sorted by upper-case code without a separate
    // sort.
    QMap<QString, AnalysisRow>& all() { return rows_; }

private:
    QMap<QString, AnalysisRow> rows_;
};

// Rows::at reads these values by index, so a change of order or number here has to be made there
// as well.
const QStringList& nameColumns()
{
    static const QStringList c{QStringLiteral("MC"), QStringLiteral("GG"), QStringLiteral("JXMC"), QStringLiteral("SCCJ"),
                               QStringLiteral("JLDW")};
    return c;
}

// Sort 1 is left out because AnalyseStock reads it on its own as the opening. If it stayed in the
// list, opening documents dated within the movement queries would be counted twice.
QList<const report::MovementKind*> movementKinds()
{
    // The ledger's kinds after the opening stock: the analysis's fifteen counts (stock-taking by sign).
    QList<const report::MovementKind*> kinds;
    for (const report::MovementKind& k : report::LedgerKinds())
        if (k.sort != 1)
            kinds << &k;
    return kinds;
}

// A zero leaves an empty column empty: a medicine that only had receipts keeps CKSL and CKJE
// empty. Once a column holds a value, further amounts are simply added.
void add(std::optional<double>& column, double v)
{
    if (v != 0 || column)
        column = of(column) + v;
}
}  // namespace

// The result has no leading "and", and the caller's statement must give BM_YP the alias Y. The
// placeholders start with an_ to stay apart from those of other conditions in the same statement.
SqlFilter StockReportDrugCondition(const db::Dialect& d, bool hideMarked, const QString& category,
                                   const QString& marketingClass)
{
    SqlFilter f;
    QStringList parts{QStringLiteral("Y.CB_FLAG in (:an_a, :an_m)")};
    f.params = {{QStringLiteral("an_a"), QStringLiteral("A")}, {QStringLiteral("an_m"), QStringLiteral("M")}};
    if (hideMarked) {
        // In SQL, NULL <> '*' is unknown rather than true, so without the null test the unmarked
        // medicines would vanish together with the marked ones.
        parts << QStringLiteral("(Y.BJ is null or Y.BJ <> :an_bj)");
        f.params.append({QStringLiteral("an_bj"), QStringLiteral("*")});
    }
    if (!category.isEmpty() && category != kAll) {
        const db::TextCondition c = db::MatchCodePrefix(d, "Y.LB", QStringLiteral("an_lb"), category);
        parts << c.sql;
        f.params.append({c.param, c.value});
    }
    if (!marketingClass.isEmpty() && marketingClass != kAllMarketingClasses) {
        parts << QStringLiteral("Y.YXFL = :an_yxfl");
        f.params.append({QStringLiteral("an_yxfl"), marketingClass});
    }
    f.sql = parts.join(QStringLiteral(" and "));
    return f;
}


StockAnalysisResult AnalyseStock(db::Connection& c, const TFormDM& rights, const StockAnalysisRequest& r,
                                 const std::function<void(int)>& progress)
{
    const auto step = [&](int n) {
        if (progress)
            progress(n);
    };
    StockAnalysisResult out;
    QDate yearStart(r.from.year(), 1, 1);
    out.periodStartText = dayText(r.from, false);
    out.periodEndText = dayText(r.to, true);
    out.dayBeforeText = dayText(r.from.addDays(-1), true);
    step(0);

    report::ReportScope scope;
    scope.department = r.department;
    scope.departmentMatch = report::DepartmentMatch::Prefix;
    scope.warehouse = r.department == kAll ? kAll : r.warehouse;
    const SqlFilter drugs = StockReportDrugCondition(c.dialect(), r.hideMarked, r.category, r.marketingClass);

    // The opening stock: the end date's year's opening documents, or every earlier year's.
    report::ReportScope opening = scope;
    // With opening documents in the end date's year, accumulation starts on 1 January of the start
    // date's year. A range from 2023-12-15 to 2024-01-31 would begin before the 2024 opening it is
    // built on, so it is refused before any movement is read, with no rows and yearStartText still
    // empty.
    if (OpeningStockInYear(c, r.to.year())) {
        if (r.from.year() != r.to.year()) {
            out.message = QStringLiteral("日期范围不能跨年度！");
            return out;
        }
        opening.from = QDate(r.to.year(), 1, 1);
        opening.to = QDate(r.to.year(), 12, 31);
    } else {
        // Without a yearly opening everything earlier is accumulated. For an end date in 2024 the
        // opening documents run from 1899-01-01 to 2023-12-31, and the movements before the range
        // also start in 1899.
        yearStart = QDate(1899, 1, 1);
        opening.from = QDate(1899, 1, 1);
        opening.to = QDate(r.to.year() - 1, 12, 31);
    }
    out.yearStartText = dayText(yearStart, false);
    Rows rows;
    const report::MovementKind* openingKind = report::LedgerKind(1);
    for (const report::ItemSums& s :
         report::MovementQuery(c, rights, {openingKind}, report::Valuation::Cost, opening).sumsByItem(drugs, nameColumns())) {
        AnalysisRow& row = rows.at(s.item, s.columns);
        add(row.QCSL, s.sums.inQty);
        add(row.QCJE, s.sums.inAmount);
    }
    step(1);

    const QList<const report::MovementKind*> kinds = movementKinds();
    // Counted movements from the start of the accumulation to the day before the range.
    if (out.periodStartText > out.yearStartText) {
        // Reached only when the range starts after the accumulation does. For a start on 1 January
        // in the yearly case the two texts are equal, and a query here would end the day before it
        // begins.
        report::ReportScope before = scope;
        before.from = yearStart;
        before.to = r.from.addDays(-1);
        for (const report::ItemSums& s :
             report::MovementQuery(c, rights, kinds, report::Valuation::Cost, before).sumsByItem(drugs, nameColumns())) {
            AnalysisRow& row = rows.at(s.item, s.columns);
            // Only the net effect goes into the opening: 100 from the opening documents, then 30
            // in and 50 out before the range, gives QCSL 80.
            add(row.QCSL, s.sums.inQty - s.sums.outQty);
            add(row.QCJE, s.sums.inAmount - s.sums.outAmount);
        }
    }
    step(15);
    // The range's movements.
    {
        report::ReportScope range = scope;
        range.from = r.from;
        range.to = r.to;
        for (const report::ItemSums& s :
             report::MovementQuery(c, rights, kinds, report::Valuation::Cost, range).sumsByItem(drugs, nameColumns())) {
            AnalysisRow& row = rows.at(s.item, s.columns);
            add(row.RKSL, s.sums.inQty);
            add(row.RKJE, s.sums.inAmount);
            add(row.CKSL, s.sums.outQty);
            add(row.CKJE, s.sums.outAmount);
        }
    }
    step(29);

    // What the stock rows hold now, when the range ends today.
    const bool today = r.to == r.today;
    if (today) {
        const db::Dialect& d = c.dialect();
        // Uses the same scope as the document queries, mapped to the stock row's columns, so both
        // sides of the comparison cover the same departments and warehouse.
        const SqlFilter dept = scope.condition(rights, d, {{}, "K.BMBM", "K.CKBM", {}, {}, {}}, QStringLiteral("kc"));
        QString sql = QStringLiteral("select K.YPBM, SUM(K.KCSL) from KC_KCDTB K join BM_YP Y on Y.BM = K.YPBM where ") +
                      drugs.sql;
        SqlFilter params = drugs;
        if (!dept.isEmpty()) {
            sql += QStringLiteral(" and ") + dept.sql;
            params.params += dept.params;
        }
        sql += QStringLiteral(" group by K.YPBM");
        db::Query q(c, sql);
        params.bindTo(q);
        q.exec();
        while (q.next()) {
            // Stock that rounds to zero is skipped, so a medicine without documents and without
            // stock gets no row.
            const double owned = q.value(1).toDouble();
            if (RoundShown(owned, kPlaces) == 0)
                continue;
            const QString code = q.value(0).toString();
            // Must be asked before at(), which inserts the code and would make every medicine look
            // known.
            const bool known = rows.contains(code);
            // No names are passed, so a row created here has only its code, quantity and remark.
            // Its closing is empty, so the whole stock becomes the difference: KCSL 12 gives KCCY
            // 12.
            AnalysisRow& row = rows.at(code);
            row.KCSL = RoundShown(owned, kPlaces);
            if (!known)
                row.BZ = kNotInDocuments;
        }
    }

    // The closing, and the sums of all rows.
    AnalysisRow total;
    total.YPMC = QStringLiteral("合  计");
    total.total = true;
    double sums[11] = {};
    for (AnalysisRow& row : rows.all()) {
        // With opening 80, 20 in and 30 out the closing is 70; a closing amount of 700 then gives
        // an average price of 10. The price is left empty unless the closing quantity is positive,
        // which also avoids dividing by zero.
        row.JCSL = unlessZero(of(row.QCSL) + of(row.RKSL) - of(row.CKSL));
        row.JCJE = unlessZero(of(row.QCJE) + of(row.RKJE) - of(row.CKJE));
        if (of(row.JCSL) > 0)
            row.CBJJ = RoundShown(of(row.JCJE) / of(row.JCSL), r.priceDecimals);
        // Stock less documents: 68 held against a closing of 70 gives -2. Rounding to the quantity
        // decimals first keeps a difference too small to show from marking the row. For a range
        // not ending today the column stays empty.
        if (today)
            row.KCCY = unlessZero(RoundShown(of(row.KCSL) - of(row.JCSL), r.qtyDecimals));
        // This array and totals below must list the columns in the same order, since sums[i] is
        // filled from one and written through the other.
        const std::optional<double>* columns[11] = {&row.QCSL, &row.QCJE, &row.RKSL, &row.RKJE, &row.CKSL, &row.CKJE,
                                                    &row.JCSL, &row.CBJJ, &row.JCJE, &row.KCSL, &row.KCCY};
        for (int i = 0; i < 11; ++i)
            sums[i] += of(*columns[i]);
        out.rows << row;
    }
    std::optional<double>* totals[11] = {&total.QCSL, &total.QCJE, &total.RKSL, &total.RKJE, &total.CKSL, &total.CKJE,
                                         &total.JCSL, &total.CBJJ, &total.JCJE, &total.KCSL, &total.KCCY};
    for (int i = 0; i < 11; ++i)
        *totals[i] = unlessZero(sums[i]);
    // Adding up average prices gives no meaningful figure, so the total row shows none.
    total.CBJJ.reset();
    out.rows << total;
    return out;
}

// Differences of 2 and -2 cancel in the total, so WithDifference then hides the total row while
// both medicines stay visible.
bool Shown(const AnalysisRow& row, AnalysisDisplay display)
{
    switch (display) {
    case AnalysisDisplay::All:
        return true;
    case AnalysisDisplay::WithClosing:
        return of(row.JCSL) != 0;
    case AnalysisDisplay::WithDifference:
        return of(row.KCCY) != 0;
    }
    return true;
}

QList<ResultColumn> StockAnalysisColumns()
{
    const auto text = [](const char* field, const char16_t* title, int width) {
        return MakeResultColumn(QString::fromLatin1(field), QStringLiteral("varchar"), QString::fromUtf16(title), -1,
                                width * 8);
    };
    // Four decimals match kPlaces, the precision to which the closing and the totals are rounded.
    const auto number = [](const char* field, const char16_t* title, bool cost = false) {
        ResultColumn c = MakeResultColumn(QString::fromLatin1(field), QStringLiteral("numeric"),
                                          QString::fromUtf16(title), 4, 80);
        c.cost = cost;
        return c;
    };
    // Every value column is a cost figure: none reaches an operator without the cost right.
    return {text("YPBM", u"药品编码", 10),      text("YPMC", u"药品名称", 20),
            text("YPGG", u"规格", 10),          text("JXMC", u"剂型", 8),
            text("SCCJ", u"生产厂家", 20),      text("JLDW", u"单位", 4),
            number("QCSL", u"期初|数量"),       number("QCJE", u"期初|金额", true),
            number("RKSL", u"本期增加|数量"),   number("RKJE", u"本期增加|金额", true),
            number("CKSL", u"本期减少|数量"),   number("CKJE", u"本期减少|金额", true),
            number("JCSL", u"结存|数量"),       number("CBJJ", u"结存|均价", true),
            number("JCJE", u"结存|金额", true), number("KCSL", u"当前库存|数量"),
            number("KCCY", u"当前库存|差异"),   text("BZ", u"备注", 30)};
}

// Keys must equal the field names in StockAnalysisColumns. An empty number is still inserted, as
// an invalid QVariant, so each column finds its key and shows blank rather than 0.
QVariantMap AnalysisRowValues(const AnalysisRow& row)
{
    QVariantMap v{{QStringLiteral("YPBM"), row.YPBM}, {QStringLiteral("YPMC"), row.YPMC}, {QStringLiteral("YPGG"), row.YPGG},
                  {QStringLiteral("JXMC"), row.JXMC}, {QStringLiteral("SCCJ"), row.SCCJ}, {QStringLiteral("JLDW"), row.JLDW},
                  {QStringLiteral("BZ"), row.BZ}};
    const std::pair<const char*, const std::optional<double>*> numbers[] = {
        {"QCSL", &row.QCSL}, {"QCJE", &row.QCJE}, {"RKSL", &row.RKSL}, {"RKJE", &row.RKJE},
        {"CKSL", &row.CKSL}, {"CKJE", &row.CKJE}, {"JCSL", &row.JCSL}, {"CBJJ", &row.CBJJ},
        {"JCJE", &row.JCJE}, {"KCSL", &row.KCSL}, {"KCCY", &row.KCCY}};
    for (const auto& [field, value] : numbers)
        v.insert(QString::fromLatin1(field), *value ? QVariant(**value) : QVariant());
    return v;
}

}  // namespace reports
