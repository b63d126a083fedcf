// What a report is asked about: a period, a department (all permitted ones for "%"), a warehouse of
// that department, a medicine, a batch and the query conditions of the conditions dialog, turned
// into one condition with every value bound, over the columns a report's query names. The boxes'
// "%" stands for "全部" everywhere.
#pragma once

#include "session/Rights.h"  // SqlFilter
#include "db/SqlText.h"

#include <QDate>
#include <QString>

class TFormDM;

namespace report {

// The columns of one query that the scope tests; an empty name is not tested.
struct ScopeColumns {
    db::Name date;          // the header's date-time
    db::Name department;
    db::Name warehouse;
    db::Name medicine;
    db::Name receiptBatch;  // RKPH
    db::Name batch;         // SCPH
};

// How a chosen department matches: it and every department whose code begins with it, or it alone.
enum class DepartmentMatch { Prefix, Exact };

// The staff boxes of a report's strip; an empty value does not filter. Maker and approver are
// names, as the documents store them.
struct StaffFilters {
    QString handler;   // Z.JBRBM
    QString maker;     // Z.ZDR
    QString approver;  // Z.SHR
};

struct ReportScope {
    // Whole days: from 00:00:00 of the first to 23:59:59 of the last, inclusive. Invalid dates:
    // no period.
    QDate from, to;
    QString department = QStringLiteral("%");
    DepartmentMatch departmentMatch = DepartmentMatch::Prefix;
    // Tested only under a chosen department.
    QString warehouse = QStringLiteral("%");
    QString medicine;  // empty: every medicine
    // Compared by equality (an empty text matches an empty or missing batch); "%": any.
    QString receiptBatch = QStringLiteral("%");
    QString batch = QStringLiteral("%");
    // Further conditions (the conditions dialog's), appended as they are; their placeholders are
    // renamed with the prefix.
    SqlFilter extra;

    // The conditions joined by " and " (no leading connector; empty when there is none), its
    // placeholders named prefix + "_…" so that several scopes can share one statement. Department
    // "%" is the operator's permitted departments (GetDepartmentFilterSql), nothing for the
    // administrator.
    SqlFilter condition(const TFormDM& rights, const db::Dialect& dialect, const ScopeColumns& columns,
                        const QString& prefix = QStringLiteral("scope")) const;
};

}  // namespace report
