/*
 * Builds and runs the SQL behind the ledger windows: the records of one piece, the pieces of a
 * department, the delete of a piece, and the filtered list of records joined to their pieces.
 * Table and column names are rendered for the connection's dialect, while values travel as bound
 * parameters. The reads fill a RowSet that the caller owns. Optional conditions travel as
 * SqlFilter, where an empty one means no restriction, and ReadRecordList appends them to its join.
 */
#include "Ledger.h"

#include "db/Db.h"
#include "report/ReportScope.h"
#include "session/DMForm.h"

#include <QStringList>

namespace gsp {

void ReadLedgerRecords(db::Connection& c, const LedgerRecords& r, qint64 pieceId, RowSet& rows)
{
    const db::Dialect& d = c.dialect();
    QStringList select;
    for (const RegisterColumn& column : r.columns)
        select << column.field.sql(d);
    rows.Open(QStringLiteral("select ") + select.join(u',') + QStringLiteral(",ID from ") + r.records->table.sql(d) + QStringLiteral(" where ") + r.link.sql(d) +
                  QStringLiteral("=:piece order by ID"),
              {{QStringLiteral("piece"), pieceId}});
}

void ReadDepartmentPieces(db::Connection& c, const PieceChoice& p, const QString& department, RowSet& rows)
{
    const db::Dialect& d = c.dialect();
    // No department: no piece.
    rows.Open(QStringLiteral("select * from ") + p.table.sql(d) + QStringLiteral(" where BMBM=:dept") +
                  (department.isEmpty() ? QStringLiteral(" and 1=0") : QString()) + QStringLiteral(" order by ") +
                  p.code.sql(d) + QStringLiteral(",ID"),
              {{QStringLiteral("dept"), department}});
}

// The two kinds of nothing differ: no row gives nullopt, while a piece whose BMBM is null gives an
// empty string.
std::optional<QString> PieceDepartment(db::Connection& c, const PieceChoice& p, qint64 pieceId)
{
    db::Query q(c, QStringLiteral("select BMBM from ") + p.table.sql(c.dialect()) + QStringLiteral(" where ID=:id"));
    q.bind(QStringLiteral("id"), pieceId).exec();
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

void DeletePiece(db::Connection& c, const LedgerDescription& l, qint64 id)
{
    const db::Dialect& d = c.dialect();
    // One statement checks and deletes, so a record added meanwhile keeps its piece.
    QString sql = QStringLiteral("delete from ") + l.pieces->table.sql(d) + QStringLiteral(" where ID=:id");
    // Adds one "not exists" for each kind of record, so a ledger with two kinds is deleted only
    // when both tables are free of the ID. The single named parameter :id serves all of them.
    for (const LedgerRecords& r : l.records)
        sql += QStringLiteral(" and not exists (select 1 from ") + r.records->table.sql(d) + QStringLiteral(" where ") +
               r.link.sql(d) + QStringLiteral("=:id)");
    const QList<QPair<QString, QVariant>> key{{QStringLiteral("id"), id}};
    const int deleted = db::exec(c, sql, key);
    // Zero deleted rows has two causes, which the count tells apart: the piece is still there and
    // its records held it (refused), or it was already gone, which passes quietly.
    if (deleted == 0 &&
        db::scalar(c, QStringLiteral("select count(*) from ") + l.pieces->table.sql(d) + QStringLiteral(" where ID=:id"),
                   key)
                .toInt() > 0)
        throw DeleteRefused(l.inUseMessage);
}

SqlFilter ContainsFilter(const db::Dialect& d, const db::Name& column, const QString& param, const QString& text)
{
    SqlFilter f;
    if (text.isEmpty())
        return f;
    const db::TextCondition m = db::MatchText(d, column, param, text);
    f.sql = m.sql;
    f.params = {{m.param, m.value}};
    return f;
}

// An empty side is dropped, so no dangling " and " arises. Both parameter lists end up in one
// statement, so their names must differ; neither side is put in parentheses, so a filter with a
// top-level "or" must bring its own.
SqlFilter BothFilters(const SqlFilter& a, const SqlFilter& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return {a.sql + QStringLiteral(" and ") + b.sql, a.params + b.params};
}

void ReadRecordList(TFormDM& dm, const RecordListQuery& q, const RegisterListScope& scope, RowSet& rows)
{
    const db::Dialect& d = dm.MainConnection.dialect();
    report::ReportScope rs;
    rs.from = scope.from;
    rs.to = scope.to;
    rs.department = scope.department.isEmpty() ? QStringLiteral("%") : scope.department;
    report::ScopeColumns columns;
    columns.date = q.date;
    columns.department = q.department;
    const SqlFilter where = BothFilters(rs.condition(dm, d, columns), scope.extra);
    QStringList select;
    for (const db::Name& c : q.select)
        select << c.sql(d);
    // The records whose piece is still there; ID is the record's own.
    QString sql = QStringLiteral("select ") + select.join(u',') + QStringLiteral(",S.ID from ") + q.pieceTable.sql(d) +
                  QStringLiteral(" T,") + q.recordTable.sql(d) + QStringLiteral(" S where T.ID=S.") + q.link.sql(d);
    // The join condition already opened the where clause, hence " and " here.
    if (!where.isEmpty())
        sql += QStringLiteral(" and ") + where.sql;
    rows.Open(sql + QStringLiteral(" order by S.ID"), where.params);
}

}  // namespace gsp
