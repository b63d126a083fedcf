/*
 * Builds and runs the query behind the consultation desk's two lists and decides which action a
 * row allows. OpenDeskList starts from the date range, adds a condition with its bound value for
 * each filter that is set, and then fills two state name columns from the flags in the loaded
 * rows. CanPrescribe and CanDispense read the same flags by row, so they work on the rows
 * OpenDeskList has loaded.
 */
#include "ClinicDesk.h"

#include "ReviewQueue.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "session/DMForm.h"

namespace clinic {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Only "T" counts as set; null, blank and a row outside the list all read as false.
bool flag(const RowSet& rows, int row, const char* column)
{
    return row >= 0 && row < rows.count() && text(rows.value(row, QLatin1String(column))) == QLatin1String("T");
}

}  // namespace

void OpenDeskList(TFormDM& dm, RowSet& rows, DeskList list, const DeskFilter& f)
{
    const bool registrations = list == DeskList::Registrations;
    db::Connection& c = dm.MainConnection;
    const db::Dialect& d = c.dialect();
    const db::Name table = registrations ? db::Name("GHD_ZB") : db::Name("CFD_ZB");
    // KF and YY play the same part in their tables, so one variable serves the state condition and
    // the state name below.
    const QString stateColumn = registrations ? QStringLiteral("KF") : QStringLiteral("YY");
    // The range is half-open: from and to both on 3 May select from 3 May 00:00 up to but not
    // including 4 May 00:00, so times late in the day are kept.
    QString sql = QStringLiteral("select * from ") + table.sql(d) + QStringLiteral(" where RQ>=:rq1 and RQ<:rq2");
    // Whole days: the last one ends where the next begins.
    QList<QPair<QString, QVariant>> params{{QStringLiteral("rq1"), f.from.startOfDay()},
                                           {QStringLiteral("rq2"), f.to.addDays(1).startOfDay()}};
    AddDepartmentCondition(dm, db::Name("BMBM"), f.dept, sql, params);
    if (!f.section.trimmed().isEmpty() && f.section.trimmed() != QLatin1String("%")) {
        sql += QStringLiteral(" and KSBM=:ks");
        params.append({QStringLiteral("ks"), f.section.trimmed()});
    }
    // Values other than 1 and 2 add no condition, so 0 lists both kinds; the state filter below
    // works the same way.
    if (f.approval == 1 || f.approval == 2) {
        sql += QStringLiteral(" and SH=:sh");
        params.append({QStringLiteral("sh"), f.approval == 2 ? QStringLiteral("T") : QStringLiteral("F")});
    }
    if (f.state == 1 || f.state == 2) {
        // A flag never written reads as "F".
        sql += f.state == 2 ? QStringLiteral(" and ") + stateColumn + QStringLiteral("=:st")
                            : QStringLiteral(" and (") + stateColumn + QStringLiteral(" is null or ") + stateColumn +
                                  QStringLiteral("<>:st)");
        // Both forms of the condition compare with "T", so one bound value serves either.
        params.append({QStringLiteral("st"), QStringLiteral("T")});
    }
    if (!f.number.trimmed().isEmpty()) {
        sql += QStringLiteral(" and ID=:id");
        params.append({QStringLiteral("id"), f.number.trimmed()});
    }
    // Holds pointers into the filter rather than copies; f outlives the loop. Each entry has its
    // own parameter name, so all three conditions can stand in one statement.
    const struct {
        db::Name column;
        const char* param;
        const QString* value;
    } typed[] = {{db::Name("XM"), "xm", &f.name}, {db::Name("DZ"), "dz", &f.address}, {db::Name("DH"), "dh", &f.phone}};
    for (const auto& [column, param, value] : typed) {
        if (value->trimmed().isEmpty())
            continue;
        const db::TextCondition m = db::MatchText(d, column, QString::fromLatin1(param), value->trimmed());
        sql += QStringLiteral(" and ") + m.sql;
        params.append({m.param, m.value});
    }
    sql += QStringLiteral(" order by RQ, ID");
    rows.ClearFilter();
    rows.Open(sql, params, table);
    const QString stateName = registrations ? QStringLiteral("KFMC") : QStringLiteral("YYMC");
    // The name columns are not in the table, so they are added after Open and filled row by row.
    rows.AddColumn({QStringLiteral("SHMC"), QStringLiteral("varchar")});
    rows.AddColumn({stateName, QStringLiteral("varchar")});
    for (int r = 0; r < rows.count(); ++r) {
        rows.SetStoredValue(r, QStringLiteral("SHMC"), flag(rows, r, "SH") ? QStringLiteral("已审核") : QStringLiteral("未审核"));
        const bool done = text(rows.value(r, stateColumn)) == QLatin1String("T");
        rows.SetStoredValue(r, stateName,
                            registrations ? (done ? QStringLiteral("已开方") : QStringLiteral("未开方"))
                                          : (done ? QStringLiteral("已发药") : QStringLiteral("未发药")));
    }
}

bool CanPrescribe(const RowSet& registrations, int row)
{
    // The range is tested here because flag is false for a row outside the list, and its negation
    // alone would allow prescribing with no row selected.
    return row >= 0 && row < registrations.count() && !flag(registrations, row, "KF");
}

bool CanDispense(const RowSet& prescriptions, int row)
{
    // No range test is needed: outside the list the SH flag is already false.
    return flag(prescriptions, row, "SH") && !flag(prescriptions, row, "YY");
}

}  // namespace clinic
