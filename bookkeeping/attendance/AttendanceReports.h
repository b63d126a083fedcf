// The attendance events of a period (record list) and their count per employee and status
// (summary), without window. Department "%" is every department the operator is permitted (all
// for "admin", none without department rights); a chosen one takes its sub-departments too.
#pragma once

#include "report/ResultTable.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class TFormDM;

namespace attendance {

// "全部" first, then the statuses a sign-in is given.
const QStringList& SignStatusChoices();

struct ReportFilter {
    QDate from, to;                             // both days whole
    QString department = QStringLiteral("%");   // "%": the permitted ones
    QString employee = QStringLiteral("%");     // record list only
    QString status = QStringLiteral("全部");    // record list only
};

QList<ResultColumn> RecordColumns();
QList<ResultColumn> SummaryColumns();

// The events by RQ, BMBM, YGBM into the table (its rows replaced).
void ReadRecords(TFormDM& dm, const ReportFilter& filter, ResultTable& into);
// One row per department code and name, employee code and name, ordered so; each status counted
// (1.00 a row), a status without rows empty.
void ReadSummary(TFormDM& dm, const ReportFilter& filter, ResultTable& into);

}  // namespace attendance
