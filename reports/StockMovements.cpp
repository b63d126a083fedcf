/*
 * ReportStockMovements runs accumulate over one Rows map for the days before the period, folds
 * their net into QC and empties the movement columns, then runs it again for the period itself.
 * The map is keyed by medicine code, so the sums of separate statements meet in one row. The
 * medicine's texts are filled in once the rows exist, and rounding comes last, after QM is taken
 * from unrounded figures. One index over the fourteen movement columns ties kSources,
 * MovementFieldNames and the column titles together, so all three must keep the same order.
 * StockMovementColumns and MovementRowValues then describe the result by field name.
 */
#include "StockMovements.h"

#include "StockAnalysis.h"  // StockReportDrugCondition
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

// Gives the first or the last second of a day, so 2024-03-01 as an end becomes "2024-03-01
// 23:59:59".
QString dayText(const QDate& d, bool end)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + (end ? QStringLiteral(" 23:59:59") : QStringLiteral(" 00:00:00"));
}

// Where each movement column comes from: the ledger's kind and the side of it.
struct FieldSource {
    // The number handed to report::LedgerKind; the same number may serve two columns.
    int sort;
    // True takes the kind's inQty or inAmount, false its outQty or outAmount.
    bool in;
};
// In the order of MovementFieldNames: RK XT DR BY PY CR ZR, XS TH DC BS PK CC ZC. Stock-taking
// gives both PY and PK by the sign of its lines; a split and an assembly each give both sides.
constexpr FieldSource kSources[kMovementFields] = {{2, true},   {5, true},  {6, true},   {7, true},  {10, true},
                                                   {3, true},   {4, true},  {8, false},  {9, false}, {14, false},
                                                   {11, false}, {10, false}, {12, false}, {13, false}};

// An empty field counts as 0 in sums, while the field itself stays empty.
double of(const std::optional<double>& v) { return v.value_or(0); }

// The change in stock a row's movements make: the first kIncreaseFields columns add, the others
// subtract. RK 10, PY 1 and XS 3 give 8.
double net(const MovementRow& row)
{
    double v = 0;
    for (int i = 0; i < kMovementFields; ++i)
        v += i < kIncreaseFields ? of(row.moves[i]) : -of(row.moves[i]);
    return v;
}

// The rows by code (letter case ignored); the medicine's own columns are filled once at the end.
class Rows {
public:
    // Finds the medicine's row or makes an empty one, so merely calling this puts the medicine
    // into the report. The upper-case key joins codes that differ in case, and YPBM keeps the
    // spelling met first.
    MovementRow& at(const report::ItemSums& s)
    {
        const QString key = s.item.toUpper();
        auto it = rows_.find(key);
        if (it == rows_.end()) {
            MovementRow r;
            r.YPBM = s.item;
            it = rows_.insert(key, r);
        }
        return *it;
    }
    QMap<QString, MovementRow>& all() { return rows_; }

    // The medicine's columns of every row, read in one statement under the report's condition.
    void describe(db::Connection& c, const SqlFilter& drugs)
    {
        // The condition is the one the sums were read under, not a list of the rows' codes, so
        // medicines without a row come back too and are skipped. A row whose code is not returned
        // keeps its texts empty.
        db::Query q(c, QStringLiteral("SELECT Y.BM, Y.TM, Y.MC, Y.GG, Y.JXMC, Y.SCCJ, Y.PZWH, Y.JLDW, Y.LSJ FROM BM_YP Y WHERE ") +
                           drugs.sql);
        drugs.bindTo(q);
        q.exec();
        while (q.next()) {
            const auto it = rows_.find(q.value(0).toString().toUpper());
            if (it == rows_.end())
                continue;
            MovementRow& r = *it;
            r.YPTM = q.value(1).toString();
            r.YPMC = q.value(2).toString();
            r.YPGG = q.value(3).toString();
            r.JXMC = q.value(4).toString();
            r.SCCJ = q.value(5).toString();
            r.PZWH = q.value(6).toString();
            r.JLDW = q.value(7).toString();
            // A null price leaves LSJ empty instead of turning into 0.
            if (!q.value(8).isNull())
                r.LSJ = q.value(8).toDouble();
        }
    }

private:
    QMap<QString, MovementRow> rows_;
};

// Adds every kind's sums of the scope into the movement columns, one statement per kind.
void accumulate(db::Connection& c, const TFormDM& rights, const report::ReportScope& scope, const SqlFilter& drugs,
                MovementSumMode mode, Rows& rows, const std::function<void()>& step)
{
    // The sums already read, by kind. Kind 10 feeds both PY and PK, so thirteen reads serve
    // fourteen columns.
    QMap<int, QList<report::ItemSums>> bySort;
    for (int f = 0; f < kMovementFields; ++f) {
        const FieldSource& src = kSources[f];
        if (!bySort.contains(src.sort))
            bySort.insert(src.sort, report::MovementQuery(c, rights, {report::LedgerKind(src.sort)},
                                                          report::Valuation::Cost, scope)
                                        .sumsByItem(drugs));
        for (const report::ItemSums& s : bySort.value(src.sort)) {
            const double qty = src.in ? s.sums.inQty : s.sums.outQty;
            const double amount = src.in ? s.sums.inAmount : s.sums.outAmount;
            // Stock-taking lines fall on one side by their sign; a line of 0 on neither.
            const report::MovementKind* k = report::LedgerKind(src.sort);
            // Must come before rows.at, which would make a row, and before the assignment, which
            // would turn an empty field into 0. A medicine with a surplus of 5 and no shortage
            // gets PY 5 and an empty PK.
            if (k->direction == report::Direction::BySign && qty == 0 && amount == 0)
                continue;
            std::optional<double>& field = rows.at(s).moves[f];
            field = of(field) + (mode == MovementSumMode::Quantity ? qty : amount);
        }
        // Counted per column, not per read, so one pass is kMovementFields steps although kind 10
        // is read once.
        if (step)
            step();
    }
}

// Keeps empty apart from 0: a movement that sums to 0 still shows as 0.
std::optional<double> rounded(const std::optional<double>& v)
{
    return v ? std::optional<double>(RoundShown(*v, kPlaces)) : std::nullopt;
}
// For the total row, where a sum that rounds to 0 is left empty.
std::optional<double> unlessZero(double v)
{
    const double r = RoundShown(v, kPlaces);
    return r == 0 ? std::nullopt : std::optional<double>(r);
}
}  // namespace

const std::array<const char*, kMovementFields>& MovementFieldNames()
{
    static const std::array<const char*, kMovementFields> names = {"RK", "XT", "DR", "BY", "PY", "CR", "ZR",
                                                                    "XS", "TH", "DC", "BS", "PK", "CC", "ZC"};
    return names;
}

StockMovementResult ReportStockMovements(db::Connection& c, const TFormDM& rights, const StockMovementRequest& r,
                                         const std::function<void(int)>& progress)
{
    int done = 0;
    const auto step = [&] {
        if (progress)
            progress(++done);
    };
    StockMovementResult out;
    out.periodStartText = dayText(r.from, false);
    out.periodEndText = dayText(r.to, true);
    out.openingToText = dayText(r.from.addDays(-1), true);

    report::ReportScope scope;
    scope.department = r.department;
    scope.departmentMatch = report::DepartmentMatch::Prefix;
    // A warehouse given together with department "%" is ignored.
    scope.warehouse = r.department == kAll ? kAll : r.warehouse;
    const SqlFilter drugs = StockReportDrugCondition(c.dialect(), r.hideMarked, r.category);

    // The opening stock documents: in the account set's opening year all of that year's, wherever
    // in the year they are dated; later, every one up to the end of the year before the end date,
    // so one dated inside a period across a year end still counts into the opening.
    QDate openingFrom(r.to.year(), 1, 1);
    report::ReportScope opening = scope;
    // The test is on the end date's year. Only in the opening year must both dates fall in one
    // year, since the opening then starts on 1 January of that year.
    if (OpeningStockInYear(c, r.to.year())) {
        if (r.from.year() != r.to.year()) {
            // Leaves before any sums are read: rows and openingFromText stay empty, the other
            // three texts are already set.
            out.message = QStringLiteral("日期范围不能跨年度！");
            return out;
        }
        opening.from = openingFrom;
        opening.to = QDate(r.to.year(), 12, 31);
    } else {
        openingFrom = QDate(1899, 1, 1);
        opening.from = openingFrom;
        opening.to = QDate(r.to.year() - 1, 12, 31);
    }
    out.openingFromText = dayText(openingFrom, false);

    Rows rows;
    // Kind 1 goes into QC by its in side alone, which creates the first rows.
    for (const report::ItemSums& s : report::MovementQuery(c, rights, {report::LedgerKind(1)}, report::Valuation::Cost,
                                                           opening)
                                         .sumsByItem(drugs)) {
        MovementRow& row = rows.at(s);
        row.QC = of(row.QC) + (r.mode == MovementSumMode::Quantity ? s.sums.inQty : s.sums.inAmount);
    }

    // The movements before the period fold into the opening.
    if (r.from > openingFrom) {
        report::ReportScope before = scope;
        before.from = openingFrom;
        before.to = r.from.addDays(-1);
        accumulate(c, rights, before, drugs, r.mode, rows, step);
    } else {
        // Nothing lies before the period, but the steps are still reported, so progress reaches
        // kMovementSteps either way.
        for (int i = 0; i < kMovementFields; ++i)
            step();
    }
    // Every row met so far gets a value in QC, 0 included; a row first made by the period pass
    // keeps it empty. Without the reset the earlier movements would count again in the period.
    // Opening 10, earlier RK 5 and XS 3 give QC 12.
    for (MovementRow& row : rows.all()) {
        row.QC = of(row.QC) + net(row);
        row.moves = {};
    }

    report::ReportScope period = scope;
    period.from = r.from;
    period.to = r.to;
    accumulate(c, rights, period, drugs, r.mode, rows, step);

    rows.describe(c, drugs);

    MovementRow total;
    total.YPMC = QStringLiteral("合  计");
    total.total = true;
    double qc = 0, qm = 0;
    std::array<double, kMovementFields> sums{};
    for (MovementRow& row : rows.all()) {
        // QM has to be taken before QC and the movements are rounded below. QC 0.00004 and RK
        // 0.00004 both show as 0, yet QM becomes 0.0001.
        row.QM = RoundShown(of(row.QC) + net(row), kPlaces);
        row.QC = rounded(row.QC);
        // The totals add the rounded figures, so they agree with the rows as shown.
        qc += of(row.QC);
        qm += of(row.QM);
        for (int i = 0; i < kMovementFields; ++i) {
            row.moves[i] = rounded(row.moves[i]);
            sums[i] += of(row.moves[i]);
        }
    }
    total.QC = unlessZero(qc);
    total.QM = unlessZero(qm);
    for (int i = 0; i < kMovementFields; ++i)
        total.moves[i] = unlessZero(sums[i]);
    out.rows << total;
    for (const MovementRow& row : rows.all())
        out.rows << row;
    return out;
}

QString OpeningTitle(MovementSumMode mode)
{
    return mode == MovementSumMode::Quantity ? QStringLiteral("期初数量") : QStringLiteral("期初金额");
}

QString ClosingTitle(MovementSumMode mode)
{
    return mode == MovementSumMode::Quantity ? QStringLiteral("期末数量") : QStringLiteral("期末余额");
}

QList<ResultColumn> StockMovementColumns()
{
    // Widths are given in characters and taken as 8 each, so 15 becomes 120.
    const auto text = [](const char* field, const char16_t* title, int width) {
        return MakeResultColumn(QString::fromLatin1(field), QStringLiteral("varchar"), QString::fromUtf16(title), -1,
                                width * 8);
    };
    const auto number = [](const char* field, const QString& title) {
        return MakeResultColumn(QString::fromLatin1(field), QStringLiteral("numeric"), title, 4, 80);
    };
    QList<ResultColumn> columns{text("YPBM", u"药品编码", 15), text("YPTM", u"药品条码", 15),
                                text("YPMC", u"药品名称", 30), text("YPGG", u"规格", 10),
                                text("JXMC", u"剂型", 8),      text("SCCJ", u"生产厂家", 20),
                                text("PZWH", u"批准文号", 20), text("JLDW", u"单位", 4),
                                number("QC", OpeningTitle(MovementSumMode::Quantity))};
    const char16_t* titles[kMovementFields] = {u"入库", u"销退", u"调入", u"报溢", u"盘盈", u"拆零", u"组装",
                                               u"销售", u"退货", u"调出", u"报损", u"盘亏", u"拆零", u"组装"};
    // The prefix also tells apart the titles 拆零 and 组装, which occur on both sides.
    for (int i = 0; i < kMovementFields; ++i)
        columns << number(MovementFieldNames()[i], (i < kIncreaseFields ? QStringLiteral("本期增加|")
                                                                        : QStringLiteral("本期减少|")) +
                                                       QString::fromUtf16(titles[i]));
    columns << number("QM", ClosingTitle(MovementSumMode::Quantity)) << number("LSJ", QStringLiteral("零售价"));
    return columns;
}

// Keys are the field names of StockMovementColumns. An empty figure is entered as a null value, so
// every key is present in each row.
QVariantMap MovementRowValues(const MovementRow& row)
{
    const auto value = [](const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); };
    QVariantMap v{{QStringLiteral("YPBM"), row.YPBM}, {QStringLiteral("YPTM"), row.YPTM},
                  {QStringLiteral("YPMC"), row.YPMC}, {QStringLiteral("YPGG"), row.YPGG},
                  {QStringLiteral("JXMC"), row.JXMC}, {QStringLiteral("SCCJ"), row.SCCJ},
                  {QStringLiteral("PZWH"), row.PZWH}, {QStringLiteral("JLDW"), row.JLDW},
                  {QStringLiteral("QC"), value(row.QC)}, {QStringLiteral("QM"), value(row.QM)},
                  {QStringLiteral("LSJ"), value(row.LSJ)}};
    for (int i = 0; i < kMovementFields; ++i)
        v.insert(QString::fromLatin1(MovementFieldNames()[i]), value(row.moves[i]));
    return v;
}

}  // namespace reports
