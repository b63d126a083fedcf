// The reads of the three shift lists, without window: the stored handovers of a period and
// department, the logged-in cashier's shift documents of one kind, and the shift's medicines with
// sales and returns netted, margin rate and stock. A shift is the cashier's approved documents not
// yet stamped by a handover, or those dated on the session day. Every value is bound.
#pragma once

#include "report/ResultTable.h"

#include <QDate>
#include <QList>
#include <QString>

class TFormDM;

namespace shift {

// 未交班单据 (not yet handed over) or 今日单据 (dated on the session day).
enum class Period { Open, Today };

QList<ResultColumn> HandoverRecordColumns();
// JBD_ZB rows dated from..to (whole days), of the department and those below it, or for "%" of the
// operator's permitted departments (all for the administrator); by date and number.
void ReadHandoverRecords(TFormDM& dm, ResultTable& out, const QDate& from, const QDate& to, const QString& dept);

// The document kinds: 0 sales, 1 returns, 2 top-ups (as shift::Kind). One set of columns serves the
// three kinds; ShiftDocumentShows tells which of them a kind shows, ShiftDocumentTitle their titles.
QList<ResultColumn> ShiftDocumentColumns();
bool ShiftDocumentShows(int kind, const QString& field);
QString ShiftDocumentTitle(int kind, const QString& field, const QString& title);
// The kind's approved documents whose approver is the operator; debtsOnly (sales and returns only):
// WJS > 0. By date and number.
void ReadShiftDocuments(TFormDM& dm, ResultTable& out, int kind, Period period, bool debtsOnly);

QList<ResultColumn> ShiftMedicineColumns(bool seeStock);
// XSMLL: margin ÷ net amount × 100, half a unit of the second place added and cut toward zero;
// empty unless the net amount is above 0.
QVariant MarginRate(double margin, double netAmount);
// Per medicine (code order, the totals row "合  计" first): sold, returned, net, cost, margin, rate
// and the stock of the operator's stock department (its parent for a clinic section; every
// department for the administrator). category "%": every category.
void ReadShiftMedicines(TFormDM& dm, ResultTable& out, Period period, const QString& category);

}  // namespace shift
