// The documents still open on a date, read without a window: for one of the four balances, the
// approved opening lines and documents of its family (WriteOff.h) whose open amount WJS is not 0,
// from OpenItemsStart(as-of date) to the end of that date, optionally only those whose due date
// lies before today (income and expense, which have none, then not read), for one partner or all,
// in a department and those below it that the operator may read (or the operator's). One row each
// by date, source rank and number, after the total row "合  计" of the open amounts. Every value
// is bound.
#pragma once

#include "OpenItemAnalysis.h"  // PartnerBalance

#include "report/ResultTable.h"

#include <QDate>
#include <QString>

class TFormDM;

namespace settlement {

struct UnsettledRequest {
    PartnerBalance balance = PartnerBalance::Receivable;
    QDate asOf;
    bool overdueOnly = false;  // only for receivables and payables
    QDate today;               // what "overdue" is measured against
    QString partner;           // empty: every partner
    QString department = QStringLiteral("%");
};

// SORT (hidden), RQ, LX, ID, ZY, YJS, EJS, WJS, DWMC, JBRMC, BZ.
QList<ResultColumn> UnsettledColumns();

// Appends to the emptied table once every source was read: a database error leaves it empty.
void ReadUnsettledDocuments(TFormDM& dm, ResultTable& out, const UnsettledRequest& request);

}  // namespace settlement
