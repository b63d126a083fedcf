// The approval centre's list without a window: for each kind that a reviewer approves from the
// centre (purchase orders, purchase returns, sales orders, delivery notes, transfers, sales
// returns), its header table, the department column it is filtered by, and the columns it shows
// with their titles, in order; and the one statement that lists the kind's unapproved documents of
// a period and department.
//
// Promises: table and column names come only from the fixed table below; the dates, the
// department code and the operator's departments are bound; a chosen code lists itself and every
// code that begins with it, its "%" and "_" matching themselves.
#pragma once

#include "db/SqlText.h"

#include <QDate>
#include <QList>
#include <QString>

class RowSet;
class TFormDM;

struct ApprovalListColumn {
    const char* field;
    const char* title;
    bool cost = false;  // hidden from an operator who may not see costs
};

struct ApprovalListKind {
    QString kind;  // "DHD", "THD", "XDD", "XSD", "DBD", "XTD"
    db::Name table;
    db::Name departmentColumn;
    QList<ApprovalListColumn> columns;
    bool dateWithTime = false;  // RQ shown with its time of day
};

// The kinds, in the approval menu's order; null for any other code.
const QList<ApprovalListKind>& ApprovalListKinds();
const ApprovalListKind* ApprovalListKindOf(const QString& kind);

// Opens rows on the kind's unapproved documents dated from the first day 00:00:00 to the last day
// 23:59:59, of the department (and those below it), or for "%" of the departments the operator may
// see; by date and number. Throws db::DbError.
void LoadApprovalList(TFormDM& dm, RowSet& rows, const ApprovalListKind& kind, const QDate& from, const QDate& to,
                      const QString& department);
