/*
 * Reads, filters and empties the table GG_LOG. The list in filters() ties each offered name to its
 * column, and FilterNames, FilterColumn and Matches all draw on it, so a new entry there reaches
 * all three. Read fills a RowSet from the database; Matches then judges single rows of it in
 * memory, so a changed filter needs no new query.
 */
#include "SystemLog.h"

#include "db/SqlText.h"

namespace systemlog {

namespace {

const QString kAll = QStringLiteral("全部");

struct Filter {
    QString name, column;
};
const QList<Filter>& filters()
{
    static const QList<Filter> list{{QStringLiteral("员工编码"), QStringLiteral("BM")},
                                    {QStringLiteral("员工名称"), QStringLiteral("MC")},
                                    {QStringLiteral("操作内容"), QStringLiteral("CONTENT")},
                                    {QStringLiteral("计算机名称"), QStringLiteral("COMPUTER_NAME")},
                                    {QStringLiteral("计算机IP"), QStringLiteral("COMPUTER_IP")}};
    return list;
}

bool columnMatches(const RowSet& rows, int row, const QString& column, const QString& text)
{
    const db::TextMatch how = column == QLatin1String("BM") ? db::TextMatch::StartsWith : db::TextMatch::Contains;
    return db::TextMatches(rows.value(row, column).toString(), text, how);
}

}  // namespace

const QStringList& FilterNames()
{
    static const QStringList names = [] {
        QStringList out{kAll};
        for (const Filter& f : filters())
            out << f.name;
        return out;
    }();
    return names;
}

QString FilterColumn(const QString& filterName)
{
    for (const Filter& f : filters())
        if (f.name == filterName)
            return f.column;
    // An unknown name gives an empty column, and so does "全部", which stands for no single column.
    return {};
}

void Read(db::Connection& c, const QDate& from, const QDate& to, RowSet& rows)
{
    rows.Open(QStringLiteral("select * from GG_LOG where LOGIN_TIME between :rq1 and :rq2 order by ID"),
              {{QStringLiteral("rq1"), QDateTime(from, QTime(0, 0, 0))},
               {QStringLiteral("rq2"), QDateTime(to, QTime(23, 59, 59))}});
}

bool Matches(const RowSet& rows, int row, const QString& filterName, const QString& text)
{
    if (text.isEmpty())
        return true;
    if (filterName == kAll) {
        for (const Filter& f : filters())
            if (columnMatches(rows, row, f.column, text))
                return true;
        return false;
    }
    const QString column = FilterColumn(filterName);
    // With a text given, a filter name that has no column passes no row.
    return !column.isEmpty() && columnMatches(rows, row, column, text);
}

int Empty(db::Connection& c, const Writer& who, const QString& id)
{
    db::Transaction t(c);
    // The table is held from the count to the delete (SQLite: the write transaction does that).
    if (c.kind() == db::Kind::PostgreSQL)
        c.execute(QStringLiteral("lock table GG_LOG in exclusive mode"));
    // On PostgreSQL the lock lets others read but not write until the commit, so the number
    // counted is the number deleted.
    const int deleted = db::scalar(c, QStringLiteral("select count(*) from GG_LOG")).toInt();
    db::exec(c, QStringLiteral("delete from GG_LOG"));
    // Written after the delete, which would otherwise remove it too: a log of 120 entries ends up
    // with 1, whose text names 120. The time is an SQL expression of the dialect, evaluated by the
    // database, not a bound value.
    db::exec(c,
             QStringLiteral("insert into GG_LOG (ID, LOGIN_TIME, BM, MC, CONTENT, COMPUTER_NAME, COMPUTER_IP) "
                            "values (:id, ") +
                 c.dialect().now() + QStringLiteral(", :bm, :mc, :content, :cn, :ip)"),
             {{QStringLiteral("id"), id},
              {QStringLiteral("bm"), who.code},
              {QStringLiteral("mc"), who.name},
              {QStringLiteral("content"), QStringLiteral("清空系统日志：共删除%1条").arg(deleted)},
              {QStringLiteral("cn"), who.computer},
              {QStringLiteral("ip"), who.ip}});
    t.commit();
    return deleted;
}

}  // namespace systemlog
