#include "report/LineReport.h"

#include "report/Ranking.h"

#include "db/FixedPoint.h"

#include "db/Db.h"
#include "db/ReadAside.h"
#include "docs/DocumentHelpers.h"
#include "session/DMForm.h"

#include <QHash>

#include <memory>
#include <vector>
#include <optional>

namespace report {

namespace {

const QList<GroupColumn>& medicineColumns()
{
    static const QList<GroupColumn> columns{
        {QStringLiteral("YPBM"), QStringLiteral("Y.BM")},     {QStringLiteral("YPMC"), QStringLiteral("Y.MC")},
        {QStringLiteral("YPGG"), QStringLiteral("Y.GG")},     {QStringLiteral("JXMC"), QStringLiteral("Y.JXMC")},
        {QStringLiteral("SCCJ"), QStringLiteral("Y.SCCJ")},   {QStringLiteral("JLDW"), QStringLiteral("Y.JLDW")},
    };
    return columns;
}

}  // namespace

ResultColumn TextColumn(const char* field, const QString& title, int width)
{
    return MakeResultColumn(QLatin1String(field), QStringLiteral("varchar"), title, -1, width);
}

ResultColumn NumberColumn(const char* field, const QString& title, bool cost, int width)
{
    ResultColumn c = MakeResultColumn(QLatin1String(field), QStringLiteral("numeric"), title, -1, width);
    c.cost = cost;
    return c;
}

QList<ResultColumn> MedicineResultColumns()
{
    return {TextColumn("YPBM", QStringLiteral("药品编码"), 100), TextColumn("YPMC", QStringLiteral("药品名称"), 160),
            TextColumn("YPGG", QStringLiteral("规格"), 100),     TextColumn("JXMC", QStringLiteral("剂型"), 80),
            TextColumn("SCCJ", QStringLiteral("生产厂家"), 160), TextColumn("JLDW", QStringLiteral("单位"), 40)};
}

LineGrouping ColumnsGrouping(const QString& choice, const QString& code, const QString& name, CodeTable join)
{
    LineGrouping g;
    g.choice = choice;
    g.code = code;
    g.name = name;
    g.join = join;
    return g;
}

LineGrouping DatedGrouping(const QString& choice, LineGrouping::Key key)
{
    LineGrouping g;
    g.choice = choice;
    g.key = key;
    return g;
}

QList<GroupColumn> LineGrouping::columns(const db::Dialect& d) const
{
    switch (key) {
    case Key::Day:
        return {{QStringLiteral("BM"), DayKey(d, QStringLiteral("Z.RQ"))}, {QStringLiteral("MC"), DayKey(d, QStringLiteral("Z.RQ"))}};
    case Key::Month:
        return {{QStringLiteral("BM"), MonthKey(d, QStringLiteral("Z.RQ"))},
                {QStringLiteral("MC"), MonthKey(d, QStringLiteral("Z.RQ"))}};
    case Key::Columns:
        break;
    }
    return {{QStringLiteral("BM"), code}, {QStringLiteral("MC"), name}};
}

const LineGrouping* LineReportDeclaration::grouping(const QString& choice) const
{
    for (const LineGrouping& g : groupings)
        if (g.choice == choice)
            return &g;
    return nullptr;
}

QList<ResultColumn> LineReportDeclaration::columnsFor(const LineGrouping* g) const
{
    QList<ResultColumn> out = columns;
    if (!g)
        return out;
    for (ResultColumn& c : out) {
        if (c.field == QStringLiteral("BM"))
            c.title = g->dated() ? g->choice : g->choice + QStringLiteral("编码");
        else if (c.field == QStringLiteral("MC")) {
            c.title = g->choice + QStringLiteral("名称");
            c.shown = !g->dated();
        }
    }
    return out;
}

void RunLineReport(TFormDM& dm, const LineReportDeclaration& decl, const LineGrouping* grouping,
                   const ReportScope& scope, const QString& category, ResultTable& out)
{
    LineReportFilters f;
    f.category = category;
    RunLineReport(dm, decl, grouping, scope, f, out);
}

QString RankKey(const LineReportDeclaration& decl)
{
    return decl.summary() ? QStringLiteral("BM") : QStringLiteral("YPBM");
}

void ApplyRanking(const LineReportDeclaration& decl, const QString& field, ResultTable& out)
{
    if (field.isEmpty())
        OrderBy(out, RankKey(decl));
    else
        RankBy(out, field);
}

namespace {

// The available stock by medicine (the stock department of a chosen department alone, a
// section's store; the permitted departments under "%"), read beside the sales statements (on a
// connection of its own where it can): the server sums the stock meanwhile instead of after them.
class StockRead {
public:
    StockRead(TFormDM& dm, const ReportScope& scope)
    {
        ReportScope where;
        where.department = scope.department;
        if (where.department != QStringLiteral("%")) {
            ResolveStockDepartment(dm, where.department);
            where.departmentMatch = DepartmentMatch::Exact;
            if (where.department.isEmpty())
                return;
        }
        ScopeColumns columns;
        columns.department = db::Name("BMBM");
        db::Connection& c = dm.MainConnection;
        const SqlFilter f = where.condition(dm, c.dialect(), columns, QStringLiteral("st"));
        QString sql = QStringLiteral("select YPBM, sum(KYSL) from KC_KCDTB");
        if (!f.isEmpty())
            sql += QStringLiteral(" where ") + f.sql;
        sql += QStringLiteral(" group by YPBM having sum(KYSL)<>0");
        read_.emplace(c, [sql, f](db::Connection& on) {
            QHash<QString, double> stock;
            db::Query q(on, sql);
            f.bindTo(q);
            q.exec();
            while (q.next())
                stock.insert(q.value(0).toString(), RoundToScale(4, q.value(1).toDouble()));
            return stock;
        });
    }
    QHash<QString, double> rest() { return read_ ? read_->take() : QHash<QString, double>(); }

private:
    std::optional<db::ReadAside<QHash<QString, double>>> read_;
};

// Each written row's stock by its key, the medicine's code (0 empty; the totals row none).
void putStock(ResultTable& out, const QString& field, const QString& keyField, const QHash<QString, double>& stock)
{
    RowSet& rows = out.rows();
    const int column = rows.columnIndex(field);
    const int key = rows.columnIndex(keyField);
    if (column < 0 || key < 0)
        return;
    for (int r = 0; r < rows.count(); ++r) {
        if (out.isTotalsRow(r))
            continue;
        const auto it = stock.constFind(rows.value(r, key).toString());
        rows.setValue(r, column, it != stock.constEnd() && *it != 0 ? QVariant(*it) : QVariant());
    }
}

}  // namespace

void RunLineReport(TFormDM& dm, const LineReportDeclaration& decl, const LineGrouping* grouping,
                   const ReportScope& scope, const LineReportFilters& filters, ResultTable& out)
{
    const db::Dialect& d = dm.MainConnection.dialect();
    const QList<GroupColumn> group = grouping ? grouping->columns(d) : medicineColumns() + decl.medicineExtras;
    QStringList texts;
    for (const GroupColumn& g : group)
        texts << g.field;
    GroupedResult result(decl.numeric);
    // The stock is read from the start, beside the sales statements; each row then takes its
    // medicine's stock after the rows are written.
    std::optional<StockRead> stock;
    if (!decl.stockField.isEmpty() && !grouping)
        stock.emplace(dm, scope);
    // A period read and a cumulative read of the same family and sign (the borrowing reports)
    // become one statement over the lines up to the last day, which sums the period's apart.
    QList<LineReportRead> reads = decl.reads;
    QList<QMap<QString, QString>> periodSums;  // per read kept: line column → period field
    for (int i = 0; i < reads.size(); ++i)
        periodSums << QMap<QString, QString>();
    // A detail read in one statement keeps the period's reads apart: a month's lines come through
    // the date index, and the cumulative sums hold one figure less per medicine.
    const bool together = decl.oneStatement && !grouping;
    if (scope.from.isValid() && scope.to.isValid() && !together)
        for (int i = 0; i < reads.size(); ++i) {
            if (!reads[i].cumulative || !reads[i].less.isEmpty() || !periodSums[i].isEmpty())
                continue;
            for (int j = 0; j < reads.size(); ++j) {
                const LineReportRead& p = reads[j];
                if (j == i || p.cumulative || p.kind != reads[i].kind || p.sign != reads[i].sign || !p.less.isEmpty())
                    continue;
                bool apart = true;
                for (const QString& field : p.sums)
                    apart = apart && !reads[i].sums.values().contains(field);
                if (!apart)
                    continue;
                periodSums[i] = p.sums;
                reads.removeAt(j);
                periodSums.removeAt(j);
                if (j < i)
                    --i;
                break;
            }
        }
    QList<LineSumsRequest> requests;
    struct Merge {
        QMap<QString, QString> plus, minus;
        int sign;
    };
    QList<Merge> merges;
    // Reads apart: the first, up to kAside beside it, the rest after them.
    struct Aside {
        Merge merge;
        db::ReadAside<LineSumRows> read;
    };
    static constexpr size_t kAside = 3;
    std::optional<Merge> first;
    LineSumsRequest firstRequest;
    std::vector<std::unique_ptr<Aside>> aside;
    QList<QPair<LineSumsRequest, Merge>> later;
    for (int at = 0; at < reads.size(); ++at) {
        const LineReportRead& read = reads[at];
        LineSumsRequest r;
        r.kind = read.kind;
        r.group = group;
        const auto scaleOf = [&decl](const QString& field) {
            for (const LineSum& n : decl.numeric)
                if (n.field == field)
                    return n.scale;
            return 4;
        };
        // Each line column read once, under the result field it goes to (a subtracted one under
        // its own name, so that the same column may feed both).
        QMap<QString, QString> plus, minus;
        for (auto it = read.sums.cbegin(); it != read.sums.cend(); ++it) {
            r.sums << LineSum{it.value(), it.key(), scaleOf(it.value())};
            plus[it.value()] = it.value();
        }
        for (auto it = periodSums[at].cbegin(); it != periodSums[at].cend(); ++it) {
            r.sums << LineSum{it.value(), it.key(), scaleOf(it.value())};
            r.periodFields << it.value();
            plus[it.value()] = it.value();
        }
        for (auto it = read.less.cbegin(); it != read.less.cend(); ++it) {
            const QString as = QStringLiteral("less_") + it.value();
            r.sums << LineSum{as, it.key(), scaleOf(it.value())};
            minus[as] = it.value();
        }
        r.join = grouping ? grouping->join : CodeTable::None;
        r.cumulative = read.cumulative;
        r.partner = decl.partner;
        r.scope = scope;
        r.category = grouping ? QStringLiteral("%") : filters.category;
        if (!filters.memberLevel.isEmpty() && filters.memberLevel != QStringLiteral("%")) {
            r.partner = true;
            r.prefixes.append({db::Name("W.HYJB"), filters.memberLevel});
        }
        if (!filters.marketingClass.isEmpty())
            r.equals.append({db::Name("Y.YXFL"), filters.marketingClass});
        if (!filters.manufacturer.isEmpty())
            r.equals.append({db::Name("Y.SCCJ"), filters.manufacturer});
        r.equals += filters.equals;
        r.prescription = decl.prescription;
        if (together) {
            requests << r;
            merges.append({plus, minus, read.sign});
            continue;
        }
        if (!first) {
            first.emplace(Merge{plus, minus, read.sign});
            firstRequest = r;
        } else if (aside.size() < kAside) {
            aside.emplace_back(new Aside{{plus, minus, read.sign}, {dm.MainConnection, LineSumRowsReader(dm, r)}});
        } else {
            later.append({r, {plus, minus, read.sign}});
        }
    }
    // The first read is merged as it arrives while the next ones run beside it (each on a
    // connection of its own where it can), then merged in turn.
    if (first)
        result.mergeRead(dm, firstRequest, texts.first(), texts, first->plus, first->minus, first->sign);
    for (const std::unique_ptr<Aside>& a : aside) {
        const LineSumRows rows = a->read.take();
        result.merge(rows, texts.first(), texts, a->merge.plus, a->merge.sign);
        result.merge(rows, texts.first(), texts, a->merge.minus, -a->merge.sign);
    }
    for (const auto& [r, m] : later)
        result.mergeRead(dm, r, texts.first(), texts, m.plus, m.minus, m.sign);
    if (together) {
        const LineSumRows rows = ReadMedicineSumRows(dm, group, requests);
        // Each read's fields come under its own place in the statement; those of one sign go in
        // one pass over the rows.
        QMap<int, QMap<QString, QString>> bySign;
        const auto place = [&bySign](int i, const QMap<QString, QString>& sums, int sign) {
            for (auto it = sums.cbegin(); it != sums.cend(); ++it)
                bySign[sign].insert(QStringLiteral("r%1_").arg(i) + it.key(), it.value());
        };
        for (int i = 0; i < merges.size(); ++i) {
            place(i, merges[i].plus, merges[i].sign);
            place(i, merges[i].minus, -merges[i].sign);
        }
        if (bySign.isEmpty())
            result.merge(rows, texts.first(), texts, {});
        for (auto it = bySign.cbegin(); it != bySign.cend(); ++it)
            result.merge(rows, texts.first(), texts, it.value(), it.key());
    }
    for (const auto& [target, terms] : decl.derived)
        result.derive(target, terms);
    if (!decl.rateField.isEmpty())
        result.rate(decl.rateField, decl.rateNumerator, decl.rateDenominator);
    if (stock)
        result.constant(decl.stockField, 0.0, QVariant());
    // The totals row sorts first by its Sort of 0 (a table without the column takes none).
    result.constant(QStringLiteral("Sort"), 1, 0);
    try {
        if (grouping)
            result.writeTo(out, texts.first(), grouping->dated() ? QStringLiteral("BM") : QStringLiteral("MC"),
                           QStringLiteral("合计"));
        else
            result.writeTo(out, texts.first(), QStringLiteral("YPMC"), QStringLiteral("合  计"));
        if (stock)
            putStock(out, decl.stockField, texts.first(), stock->rest());
    } catch (...) {
        out.Clear();  // a stock read failing part-way leaves no rows without their stock
        throw;
    }
    if (decl.totalsLast)
        MoveTotalsLast(out);
    if (!decl.rankings.isEmpty())
        ApplyRanking(decl, filters.ranking, out);
}

}  // namespace report
