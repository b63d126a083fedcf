// A menu report over document lines as a declaration: its result columns, groupings (or the
// per-medicine detail), the reads of document families merged by key with a sign, the derived
// nets, the totals label, the print key, conditions set, chart and drill-down. RunLineReport
// fills a ResultTable from it without a window; TLineReportForm (LineReportForm.h) is its window.
#pragma once

#include "report/LineSums.h"

#include <QMap>

class TFormDM;

namespace report {

// One grouping of a summary, as its drop-down lists it.
struct LineGrouping {
    QString choice;
    enum class Key { Columns, Day, Month };
    Key key = Key::Columns;
    QString code, name;  // Key::Columns: the expressions read into BM and MC
    CodeTable join = CodeTable::None;
    // The day and month groupings show no name column; the code column takes the choice's title.
    bool dated() const { return key != Key::Columns; }
    QList<GroupColumn> columns(const db::Dialect& d) const;
};

// One family read into the result: line column → result field, added with sign.
struct LineReportRead {
    QString kind;
    QMap<QString, QString> sums;
    int sign = 1;
    bool cumulative = false;  // up to the period's end, whatever its first day
};

struct LineReportDeclaration {
    QString objectName;    // FormCG001
    QString caption;       // 采购订单汇总表
    QString printKey;      // CG001, the GG_BB short name
    QString conditionSet;  // CG_001, the conditions dialog's set
    QList<ResultColumn> columns;
    QList<LineSum> numeric;  // the numeric result fields with their scales, in column order
    // Summaries: the groupings in the box's order and the default. Empty: a detail by medicine
    // (YPBM … JLDW) with the category box.
    QList<LineGrouping> groupings;
    QString defaultGrouping;
    QString noGroupingMessage;         // 请选择汇总方式！
    QString departmentNeededFor;       // a grouping that refuses 全部 ("仓库")
    QList<LineReportRead> reads;
    QList<QPair<QString, QList<QPair<QString, int>>>> derived;  // in order, after the reads
    QString chartTitle, chartField;    // summaries
    QString pageHeaderLabel = QStringLiteral("日期范围:");
    bool pageHeaderDays = false;       // the page header's period as days, without the times
    bool titleWithGrouping = false;    // the plain print's and export's title + "-" + grouping

    bool summary() const { return !groupings.isEmpty(); }
    const LineGrouping* grouping(const QString& choice) const;
    // The columns with BM/MC titled and shown by the grouping (summaries).
    QList<ResultColumn> columnsFor(const LineGrouping* grouping) const;
};

// The report's rows into out (its columns made from the declaration): each read's grouped sums
// merged by the first field, the derived nets, zeros empty, then the totals row ("合计" in MC,
// or in BM for a dated grouping; "合  计" in YPMC for a detail). category: the detail's box.
void RunLineReport(TFormDM& dm, const LineReportDeclaration& decl, const LineGrouping* grouping,
                   const ReportScope& scope, const QString& category, ResultTable& out);

}  // namespace report
