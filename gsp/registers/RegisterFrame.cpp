/*
 * Builds and runs the SQL behind a register's list and its one-row record, with the description
 * choosing the tables, columns and hooks. A list read turns a RegisterListScope into a statement
 * and opens it into the caller's RowSet, unless the description brings its own read. A record runs
 * from Load through setValue, TakeDrug or AddYP to Save, and its setters change nothing until Load
 * has put a row in. The lookups only fill a set of matches; the row changes when a match or a code
 * is then taken.
 */
#include "RegisterFrame.h"

#include "docs/DocumentHelpers.h"  // SqlDateRange
#include "lists/ListPaging.h"      // ContainsTextFilter
#include "report/ReportScope.h"
#include "session/DMForm.h"

#include <QStringList>

namespace gsp {

RegisterDescription PeriodListDescription()
{
    RegisterDescription d;
    d.conditionCode = QStringLiteral("GSP_BM_YP");
    return d;
}

// The pointer leads into the description's own controls list, so it holds only while that list is
// unchanged. Null means no control writes the column.
const EditControl* RegisterDescription::control(const QString& column) const
{
    for (const EditControl& c : controls)
        if (c.column.text().compare(column, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

db::Name RegisterDescription::medicineColumn() const
{
    for (const EditControl& c : controls)
        if (c.kind == ControlKind::MedicineCode)
            return c.column;
    return {};
}

// DateTime controls are left out: their values reach the row at each change, while the plain dates
// are handed to Save together.
QList<db::Name> RegisterDescription::dateColumns() const
{
    QList<db::Name> out;
    for (const EditControl& c : controls)
        if (c.kind == ControlKind::Date)
            out << c.column;
    return out;
}

QList<QPair<db::Name, db::Name>> MedicineRowCopy()
{
    using N = db::Name;
    return {{N("YPBM"), N("BM")},   {N("YPMC"), N("MC")},     {N("YPGG"), N("GG")}, {N("JXMC"), N("JXMC")},
            {N("SCCJ"), N("SCCJ")}, {N("TYMC"), N("TYMC")}, {N("JLDW"), N("JLDW")}};
}

QList<RequiredCheck> MedicineRowChecks()
{
    return {{"BMBM", QStringLiteral("部门"), CheckKind::NotChosen},
            {"YPBM", QStringLiteral("药品编码"), CheckKind::Empty},
            {"YPMC", QStringLiteral("药品名称"), CheckKind::Empty},
            {"SL", QStringLiteral("数量"), CheckKind::Zero}};
}

// ---- The list ---------------------------------------------------------------------------------

RegisterStatement RegisterListStatement(TFormDM& dm, const RegisterDescription& d, const RegisterListScope& scope)
{
    db::Connection& c = dm.MainConnection;
    const db::Dialect& dialect = c.dialect();
    QStringList select;
    bool withKey = false;
    for (const RegisterColumn& col : d.columns) {
        select << col.field.sql(dialect);
        // Compared without case, so a description that lists "id" itself does not get the key
        // selected twice.
        withKey = withKey || col.field.text().compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0;
    }
    if (!withKey)
        select << QStringLiteral("ID");

    report::ReportScope rs;
    rs.department = scope.department.isEmpty() ? QStringLiteral("%") : scope.department;
    report::ScopeColumns columns;
    columns.department = d.departmentColumn;
    QStringList where;
    RegisterStatement out;
    if (!d.dateColumn.isEmpty()) {
        if (d.dayBounds) {
            // Only this branch gives the scope a date column; in the other one the period stands
            // in the where list alone.
            rs.from = scope.from;
            rs.to = scope.to;
            columns.date = d.dateColumn;
        } else {
            // A date-only column holds midnight: the bare dates are the days' first moments.
            const QString midnight = QStringLiteral(" 00:00:00");
            where << d.dateColumn.sql(dialect) + QStringLiteral(" between :rq1 and :rq2");
            // A period from the 1st to the 3rd binds both days at 00:00:00, and between includes
            // both ends, so a row stored at midnight on the 3rd is still listed.
            out.params << qMakePair(QStringLiteral("rq1"), QVariant(scope.from.toString(QStringLiteral("yyyy-MM-dd")) + midnight))
                       << qMakePair(QStringLiteral("rq2"), QVariant(scope.to.toString(QStringLiteral("yyyy-MM-dd")) + midnight));
        }
    }
    if (!scope.conditions.isEmpty())
        rs.extra = BuildConditionFilter(c, LoadConditionItems(c, d.conditionCode), scope.conditions);
    const SqlFilter f = rs.condition(dm, dialect, columns);
    // The text and the parameters of a part are added together, or neither. The parts are joined
    // with " and " and get no brackets here, so a filter with an "or" at its top level must bring
    // its own.
    for (const SqlFilter* part : {&f, &scope.extra})
        if (!part->isEmpty()) {
            where << part->sql;
            out.params += part->params;
        }
    out.sql = QStringLiteral("select ") + select.join(u',') + QStringLiteral(" from ") + d.table.sql(dialect);
    if (!where.isEmpty())
        out.sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    // Added in every case, so orderBy must name at least one column.
    out.sql += QStringLiteral(" order by ") + d.orderBy;
    return out;
}

void ReadRegisterList(TFormDM& dm, const RegisterDescription& d, const RegisterListScope& scope, RowSet& rows)
{
    // With a readList the period, department, conditions and extra filter are that function's to
    // apply; nothing of them is added here.
    if (d.readList) {
        d.readList(dm, scope, rows);
        return;
    }
    const RegisterStatement s = RegisterListStatement(dm, d, scope);
    rows.Open(s.sql, s.params);
}

void DeleteRegisterRow(db::Connection& c, const RegisterDescription& d, qint64 id, const QString& operatorName)
{
    db::Transaction t(c);
    // The hook works on the same connection inside t. If it throws, commit is not reached and its
    // statements are undone together.
    if (d.deleteRow)
        d.deleteRow(c, id, operatorName);
    else
        db::exec(c, QStringLiteral("delete from ") + d.table.sql(c.dialect()) + QStringLiteral(" where ID=:id"),
                 {{QStringLiteral("id"), id}});
    t.commit();
}

void DeleteRegisterDocument(db::Connection& c, const RegisterDescription& d, const QString& number)
{
    const QList<QPair<QString, QVariant>> id{{QStringLiteral("id"), number}};
    db::Transaction t(c);
    if (!d.linesTable.isEmpty())
        db::exec(c, QStringLiteral("delete from ") + d.linesTable.sql(c.dialect()) + QStringLiteral(" where ID=:id"), id);
    db::exec(c, QStringLiteral("delete from ") + d.table.sql(c.dialect()) + QStringLiteral(" where ID=:id"), id);
    t.commit();
}

// ---- The record -------------------------------------------------------------------------------

RegisterRecord::RegisterRecord(TFormDM& dm, const RegisterDescription& d) : dm_(dm), d_(d), row_(dm.MainConnection) {}

void RegisterRecord::Load(qint64 id)
{
    db::Connection& c = dm_.MainConnection;
    // Opened with the table and its key, unlike the lists, because Save writes back through this
    // same row set.
    row_.Open(QStringLiteral("select * from ") + d_.table.sql(c.dialect()) + QStringLiteral(" where ID=:id"),
              {{QStringLiteral("id"), id}}, d_.table, {QStringLiteral("ID")});
    if (row_.count() > 0)
        return;
    // An ID that no longer has a row ends here too, so isNew() and not the ID asked for tells
    // whether Save will insert.
    const int r = row_.Append();
    if (!d_.departmentColumn.isEmpty())
        row_.setValue(r, d_.departmentColumn.text(), dm_.OperatorDept);
    // Set after the department, so a default for the department column replaces the operator's
    // own.
    for (const auto& [column, value] : d_.defaults)
        row_.setValue(r, column.text(), value);
}

bool RegisterRecord::isNew() const { return row_.count() > 0 && row_.state(0) == RowSet::State::Inserted; }

// 0 stands for no row and equally for a new row whose ID is still null.
qint64 RegisterRecord::id() const { return row_.count() > 0 ? row_.value(0, QStringLiteral("ID")).toLongLong() : 0; }

QVariant RegisterRecord::value(const db::Name& column) const
{
    return row_.count() > 0 ? row_.value(0, column.text()) : QVariant();
}

void RegisterRecord::setValue(const db::Name& column, const QVariant& value)
{
    if (row_.count() > 0)
        row_.setValue(0, column.text(), value);
}

bool RegisterRecord::trySetValue(const db::Name& column, const QVariant& value)
{
    const int col = row_.columnIndex(column.text());
    return row_.count() > 0 && col >= 0 && row_.TrySetValue(0, col, value);
}

void RegisterRecord::FindDrugs(const QString& text, bool typed, RowSet& matches) const
{
    db::Connection& c = dm_.MainConnection;
    QString sql = QStringLiteral("select * from BM_YP where BM=:bm");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), text}};
    if (typed) {
        const SqlFilter f = ContainsTextFilter(c.dialect(), d_.medicineContains, text);
        // These alternatives stand unbracketed because nothing else is in the where clause; a
        // further "and" condition would need brackets around them all.
        sql += QStringLiteral(" or TM=:tm or ") + f.sql;
        params.append({QStringLiteral("tm"), text});
        params += f.params;
    }
    matches.Open(sql + QStringLiteral(" order by LB,BM"), params);
}

void FindDepartmentStockDrugs(db::Connection& c, const QString& department, const QString& text, bool seeAll,
                              RowSet& matches)
{
    const SqlFilter contains = ContainsTextFilter(c.dialect(), {db::Name("JP"), db::Name("PZWH")}, text, "Y");
    // The left join keeps medicines the department does not stock, with SL null; batches of 10 and
    // 5 give one row with SL 15. The brackets around the alternatives make the QY_FLAG test apply
    // to each of them.
    QString sql = QStringLiteral(
                      "select Y.*, K.SL from BM_YP Y left join (select YPBM, sum(KYSL) as SL from KC_KCDTB "
                      "where BMBM=:bm group by YPBM) K on Y.BM=K.YPBM where (Y.TM=:t or Y.BM=:t or ") +
                  contains.sql + QStringLiteral(") and Y.QY_FLAG=:qy");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), department},
                                           {QStringLiteral("t"), text},
                                           {QStringLiteral("qy"), QStringLiteral("T")}};
    params += contains.params;
    if (!seeAll) {
        // A null BJ compared with <> is neither true nor false in SQL, so without the null test
        // unmarked medicines would vanish from the matches.
        sql += QStringLiteral(" and (Y.BJ is null or Y.BJ<>:hidden)");
        params.append({QStringLiteral("hidden"), QStringLiteral("*")});
    }
    matches.Open(sql + QStringLiteral(" order by Y.LB, Y.BM"), params);
}

// The order matters to AddYP, which takes row 0: among batches with stock, the one with the lowest
// YXQZ comes first.
void DepartmentStockRows(db::Connection& c, const QString& department, const QString& drugCode, RowSet& rows)
{
    rows.Open(QStringLiteral("select K.*, Y.MC, Y.TYMC, Y.GG, Y.JXMC, Y.CDMC, Y.SCCJ, Y.PZWH, Y.JLDW, Y.LB "
                             "from KC_KCDTB K, BM_YP Y where K.YPBM=Y.BM and K.BMBM=:bm and K.YPBM=:code "
                             "and K.KYSL>0 order by K.YXQZ, K.SCPH, K.RKPH"),
              {{QStringLiteral("bm"), department}, {QStringLiteral("code"), drugCode}});
}

// The department is read from the record, not from the window, so it must be in the row before the
// lookup.
void RegisterRecord::FindStockDrugs(const QString& text, bool seeAll, RowSet& matches) const
{
    FindDepartmentStockDrugs(dm_.MainConnection, value(d_.departmentColumn).toString(), text, seeAll, matches);
}

int RegisterRecord::AddYP(const QString& drugCode)
{
    RowSet stock(dm_.MainConnection);
    DepartmentStockRows(dm_.MainConnection, value(d_.departmentColumn).toString(), drugCode, stock);
    if (stock.count() == 0)
        return 0;
    // With three batches in stock only the first is copied, yet 3 is returned, so the caller can
    // tell that there was a choice.
    for (const auto& [target, source] : d_.stockCopy)
        setValue(target, stock.value(0, source.text()));
    for (const auto& [column, value] : d_.medicineSets)
        setValue(column, value);
    return stock.count();
}

void RegisterRecord::TakeDrug(const RowSet& matches, int row)
{
    for (const auto& [target, source] : d_.medicineCopy)
        setValue(target, matches.value(row, source.text()));
    // Fixed values come last and win over a copied one for the same column.
    for (const auto& [column, value] : d_.medicineSets)
        setValue(column, value);
}

void RegisterRecord::Save(const QString& operatorName, const QList<QPair<db::Name, QDate>>& dates)
{
    for (const db::Name& column : d_.operatorColumns)
        setValue(column, operatorName);
    // A valid date is stored at midnight, which is what the bare-date period of the list compares
    // with; an invalid one clears the column to null.
    for (const auto& [column, date] : dates)
        setValue(column, date.isValid() ? QVariant(QDateTime(date, QTime(0, 0))) : QVariant());
    // Runs after the operator and dates are set, so the hook can read or replace them. It runs
    // before the transaction opens, so a rollback does not cover what it does.
    if (d_.beforeSave)
        d_.beforeSave(*this);
    db::Transaction t(dm_.MainConnection);
    // If this throws, commit is skipped and t rolls back as it goes out of scope.
    row_.ApplyUpdates();
    t.commit();
}

}  // namespace gsp
