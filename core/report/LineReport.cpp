#include "report/LineReport.h"

#include "session/DMForm.h"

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
    const db::Dialect& d = dm.MainConnection.dialect();
    const QList<GroupColumn> group = grouping ? grouping->columns(d) : medicineColumns();
    QStringList texts;
    for (const GroupColumn& g : group)
        texts << g.field;
    GroupedResult result(decl.numeric);
    for (const LineReportRead& read : decl.reads) {
        LineSumsRequest r;
        r.kind = read.kind;
        r.group = group;
        for (auto it = read.sums.cbegin(); it != read.sums.cend(); ++it) {
            int scale = 4;
            for (const LineSum& n : decl.numeric)
                if (n.field == it.value())
                    scale = n.scale;
            r.sums << LineSum{it.value(), it.key(), scale};
        }
        r.join = grouping ? grouping->join : CodeTable::None;
        r.cumulative = read.cumulative;
        r.scope = scope;
        r.category = grouping ? QStringLiteral("%") : category;
        QMap<QString, QString> same;
        for (auto it = read.sums.cbegin(); it != read.sums.cend(); ++it)
            same[it.value()] = it.value();
        result.merge(ReadLineSumRows(dm, r), texts.first(), texts, same, read.sign);
    }
    for (const auto& [target, terms] : decl.derived)
        result.derive(target, terms);
    if (grouping)
        result.writeTo(out, texts.first(), grouping->dated() ? QStringLiteral("BM") : QStringLiteral("MC"),
                       QStringLiteral("合计"));
    else
        result.writeTo(out, texts.first(), QStringLiteral("YPMC"), QStringLiteral("合  计"));
}

}  // namespace report
