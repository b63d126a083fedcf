// The money that approved documents moved through their settlement lines (JSJE), read without a
// window: twelve kinds, each a header (Z) joined to its settlement lines (J), money in for six of
// them and out for the other six. Summed by a group (department, day, month, handler, maker or
// approver), by settlement method, or listed one row per document. Every sum is taken in whole
// cents by the database, so the totals are exact on both kinds. Rows are sorted here and the
// totals row always comes last.
#pragma once

#include "report/ReportScope.h"
#include "report/ResultTable.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class TFormDM;

namespace settlement {

// A kind whose settlement lines move money, in the order its query runs.
struct MoneyMovementKind {
    QString code;      // tables code + "_ZB" and code + "_JS"; the summary's column SK_/FK_ + code
    QString name;      // the row's LX, and what OpenBillForm opens it by
    int sort;          // order within one date in the document list
    bool receipt;      // money in (收款) or out (付款)
    bool partner;      // the header has DWMC
    bool dateOnly;     // listed and ordered by its day only
};
const QList<MoneyMovementKind>& MoneyMovementKinds();

// The document-kind list of the document list: "全部" then the kinds in the user's order.
const QStringList& MoneyMovementKindChoices();

// Filters beyond the period and the department; an empty value does not filter. Maker and
// approver are names, as the documents store them.
struct MovementFilters {
    QString method;    // J.BM
    QString handler;   // Z.JBRBM
    QString maker;     // Z.ZDR
    QString approver;  // Z.SHR
};

// The strip's staff boxes as filters, no method.
inline MovementFilters StaffMovementFilters(const report::StaffFilters& staff)
{
    return {QString(), staff.handler, staff.maker, staff.approver};
}

// The summary's groupings, in the box's order: 部门, 日期, 年月, 经办人, 制单人, 审核人.
const QStringList& SummaryModes();

// The summary's columns: BM hidden, MC titled by the mode, the twelve kinds, the two family
// totals and the balance SFKJE.
QList<ResultColumn> SummaryColumns(const QString& mode);
// The same money columns by settlement method (BM, MC shown under "结算方式").
QList<ResultColumn> MethodColumns();
// The document list's columns.
QList<ResultColumn> AnalysisColumns();

// One row per group in byte order of its key, then "合  计". A group's cells of kinds that did not
// touch it, and zero sums, stay empty. Throws std::invalid_argument for a mode not listed.
void ReadMovementSummary(TFormDM& dm, ResultTable& out, const QString& mode, const report::ReportScope& scope);
// One row per settlement method (J.BM, J.MC) with the summary's money columns.
void ReadMovementsByMethod(TFormDM& dm, ResultTable& out, const report::ReportScope& scope,
                           const MovementFilters& filters);
// One row per document of the kind chosen ("全部": every kind) whose admitted lines sum to other
// than zero: money in under ZJ, out under JS, as summed; ordered by date, sort key and number;
// then the totals row "合 计" dated 'today'.
void ReadMovementAnalysis(TFormDM& dm, ResultTable& out, const report::ReportScope& scope, const QString& kind,
                          const MovementFilters& filters, const QDate& today);

}  // namespace settlement
