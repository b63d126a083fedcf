// A customer's histories, read without a window: the overdue unpaid receivables a sale warns of
// (opening receivables and approved delivery notes past their due date) and the consumption
// history (top-ups, sales, returns, points redemptions) with the summaries that add the carried-
// over opening values. Both start on the partner-history start of the session day
// (OpenItemsStart); every value is bound.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class ResultTable;
struct ResultColumn;
namespace db {
class Connection;
}

// SORT, RQ, LX, ID, ZY, YJS, EJS, WJS, JSQZ, BMMC, JBRMC, BZ.
QList<ResultColumn> OverdueColumns();
// Appends the overdue items in the order SORT, RQ, ID: the approved opening receivables
// ("应收账款") of the customer dated from the start, due before the end of 'today' and still open
// (SORT 0, "期初往来余额单"); then its approved delivery notes dated from the start (inclusive),
// payment due before the end of 'today', still open (SORT 1, "销售出库单", SKQZ as JSQZ). The count.
int ReadOverdueItems(db::Connection& c, ResultTable& out, const QString& customer, const QDate& today);

// SORT, RQ, LX, ID, ZSL, YJS, EJS, WJS, BCJF, DXJF, CZJE, CZXF, BMMC, JBRMC, BZ.
QList<ResultColumn> ConsumptionColumns();
// The three summaries: lbLJXF's text, Memo1's and Memo2's three lines.
struct ConsumptionSummary {
    QString consumption;
    QStringList points;
    QStringList card;
};
// Appends the totals row "合  计" (sums of all but ZSL) and then the approved top-ups (SORT 1),
// delivery notes (2), returns (3, signs reversed) and points redemptions (4) of the customer
// dated from the start, by RQ, SORT, ID; returns the summaries over the carried-over opening
// values (the earliest approved opening line of each kind dated from the start).
ConsumptionSummary ReadConsumptionHistory(db::Connection& c, ResultTable& out, const QString& customer,
                                          const QDate& today);
// One summary line: label, total, "  (上年结转", carried, " + 本年发生", period, ")", numbers "%10.2f".
QString SummaryLine(const QString& label, double carried, double period);

// NB, YPBM, YPMC, YPGG, JXMC, SCCJ, SCPH, YXQZ, JLDW, SL, YJ, ZK, DJ, JE, SE, HJ.
QList<ResultColumn> ConsumptionLineColumns();
// Replaces the rows by the lines of the sale ("销售出库单") or return ("销售退货单") of that number,
// by NB; any other kind leaves the table empty.
void ReadConsumptionLines(db::Connection& c, ResultTable& out, const QString& kind, const QString& id);
