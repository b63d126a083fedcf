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
    // Columns of the same read taken with the other sign (a return's cost and margin, which
    // reduce the sales' columns).
    QMap<QString, QString> less = {};
};

// One choice of the ranking box: its caption and the column ranked.
struct LineRanking {
    QString choice;
    QString field;
};

// The filters of a run beyond the scope; "%" (or empty) does not filter.
struct LineReportFilters {
    QString category = QStringLiteral("%");       // Y.LB and the codes below it
    QString memberLevel = QStringLiteral("%");    // W.HYJB and the codes below it
    QString marketingClass;                       // Y.YXFL, equal
    QString manufacturer;                         // Y.SCCJ, equal to the chosen manufacturer's name
    QString ranking;                              // a LineRanking's field; empty: by the key
    // Further equalities a report's own boxes give, column to value, bound.
    QList<QPair<db::Name, QVariant>> equals = {};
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
    QString departmentLabel = QStringLiteral("部门：");
    QString monthPreset = QStringLiteral("上旬");  // the period preset the month grouping picks
    // Every read joins the document's partner (BM_WLDW W, inner).
    bool partner = false;
    // Every read joins the sale's prescription (CFD_ZB C, inner).
    bool prescription = false;
    // The print variable 部门 as the box shows it, indented (else trimmed).
    bool departmentAsShown = false;
    // The margin rate: rateField := rateNumerator / rateDenominator × 100 where the latter is
    // above 0. Empty: none.
    QString rateField, rateNumerator, rateDenominator;
    // The ranking box's choices before "不使用排行榜功能"; with any, each run ends ranked or
    // ordered by the key, the totals row first.
    QList<LineRanking> rankings;
    // The boxes of a detail beyond the category (which a detail shows unless categoryBox is off).
    bool categoryBox = true;
    bool memberLevelBox = false, classBox = false, manufacturerBox = false;
    // A detail's medicine columns after YPBM … JLDW (the medicine's last supplier, say).
    QList<GroupColumn> medicineExtras;
    // The totals row after the rows (else where its empty code sorts: first).
    bool totalsLast = false;
    // A detail's reads in one statement by the medicine (ReadMedicineSumRows): the medicine's
    // columns joined once instead of with every read's lines, each period read apart from the
    // cumulative one of its family. Its medicine extras are over Y only.
    bool oneStatement = false;
    // The column that takes the available stock (KYSL) of the listed medicines: the chosen
    // department's stock department alone, or the permitted departments under "%". Empty: none.
    QString stockField;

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
void RunLineReport(TFormDM& dm, const LineReportDeclaration& decl, const LineGrouping* grouping,
                   const ReportScope& scope, const LineReportFilters& filters, ResultTable& out);
// Declaring a report's table: a text column, a number column (a cost column hidden without the
// cost right), the per-medicine detail's leading columns (YPBM, YPMC, YPGG, JXMC, SCCJ, JLDW),
// a grouping by a code and a name expression, and one by the header's date.
ResultColumn TextColumn(const char* field, const QString& title, int width);
ResultColumn NumberColumn(const char* field, const QString& title, bool cost = false, int width = 90);
QList<ResultColumn> MedicineResultColumns();
LineGrouping ColumnsGrouping(const QString& choice, const QString& code, const QString& name,
                             CodeTable join = CodeTable::None);
LineGrouping DatedGrouping(const QString& choice, LineGrouping::Key key);
// The key a report orders by without ranking: BM for a summary, YPBM for a detail.
QString RankKey(const LineReportDeclaration& decl);
// The ranking (a field of decl.rankings) or, empty, the order by the key; the totals row first.
void ApplyRanking(const LineReportDeclaration& decl, const QString& field, ResultTable& out);

}  // namespace report
