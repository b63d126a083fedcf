/*
 * Keeps the rows of GG_ZT in memory as rows_ and mirrors every edit to the table. Load fills the
 * list and has to run before the edits, which work from the loaded rows and their count. Append,
 * Update and Remove write to the database first and change rows_ only afterwards, so an exception
 * from a statement leaves the list in memory as it was. Callers address rows by list index, while
 * the SQL finds them by XH.
 */
#include "app/AccountSetList.h"

#include "base/DateTimeUtils.h"

namespace {

// DEFAULT is a reserved word in SQL, so that column name goes through the identifier() of the
// connection's own dialect wherever a statement is built.
QString col(const db::Connection& zt, const char* name)
{
    return zt.dialect().identifier(QString::fromLatin1(name));
}

}  // namespace

void AccountSetList::Load()
{
    // Emptied first, so that a second Load replaces the rows instead of adding them again.
    rows_.clear();
    // Remove relies on this ascending order when it renumbers.
    db::Query q(zt_, QStringLiteral("SELECT * FROM GG_ZT ORDER BY XH"));
    q.exec();
    while (q.next()) {
        AccountSetRow r;
        r.XH = q.value(QStringLiteral("XH")).toInt();
        r.MC = q.value(QStringLiteral("MC")).toString();
        r.RQ = db::toDateTime(q.value(QStringLiteral("RQ")));
        r.DBType = q.value(QStringLiteral("DBType")).toInt();
        r.DBName1 = q.value(QStringLiteral("DBName1")).toString();
        r.DBName2 = q.value(QStringLiteral("DBName2")).toString();
        r.ServerName = q.value(QStringLiteral("ServerName")).toString();
        r.UserID = q.value(QStringLiteral("UserID")).toString();
        // A NULL column reads as 0, not as the struct's default of 15; connectTimeout() then turns
        // that 0 into 15.
        r.TimeOut = q.value(QStringLiteral("TimeOut")).toInt();
        r.LineNo = q.value(QStringLiteral("LineNo")).toInt();
        r.Default = q.value(QStringLiteral("Default")).toInt();
        r.ZTType = q.value(QStringLiteral("ZTType")).toInt();
        r.Detail = q.value(QStringLiteral("Detail")).toString();
        rows_ << r;
    }
}

AccountSetRow AccountSetList::NewRow(int xh, const QDate& sessionDate)
{
    AccountSetRow r;
    r.XH = xh;
    r.RQ = sessionDate.startOfDay();
    r.TimeOut = 15;
    r.LineNo = 1;
    r.Default = 0;
    r.DBType = 0;
    r.ZTType = 0;
    r.ServerName = QStringLiteral("127.0.0.1");
    r.UserID = QStringLiteral("postgres");
    const QString day = sessionDate.toString(QStringLiteral("yyyyMMdd"));
    // Both names carry the same eight-digit day and only DBName1 has an extension. Two rows made
    // for the same day therefore start with the same names.
    r.DBName1 = QStringLiteral("MyDB") + day + QStringLiteral(".db");
    r.DBName2 = QStringLiteral("MyDB") + day;
    return r;
}

int AccountSetList::Append(const QDate& sessionDate)
{
    // The number comes from the count: with rows 1, 2 and 3 loaded, the new row gets 4.
    const AccountSetRow r = NewRow(count() + 1, sessionDate);
    db::exec(zt_,
             QStringLiteral("INSERT INTO GG_ZT (XH, MC, RQ, DBType, DBName1, DBName2, ServerName, UserID, TimeOut, LineNo, ") +
                 col(zt_, "Default") +
                 QStringLiteral(", ZTType, Detail) VALUES (:xh, :mc, :rq, :dbt, :n1, :n2, :srv, :uid, :to, :line, :def, :zt, :det)"),
             {{QStringLiteral("xh"), r.XH}, {QStringLiteral("mc"), r.MC}, {QStringLiteral("rq"), r.RQ.toString(fmt::LongDate)},
              {QStringLiteral("dbt"), r.DBType}, {QStringLiteral("n1"), r.DBName1}, {QStringLiteral("n2"), r.DBName2},
              {QStringLiteral("srv"), r.ServerName}, {QStringLiteral("uid"), r.UserID}, {QStringLiteral("to"), r.TimeOut},
              {QStringLiteral("line"), r.LineNo}, {QStringLiteral("def"), r.Default}, {QStringLiteral("zt"), r.ZTType},
              {QStringLiteral("det"), r.Detail}});
    rows_ << r;
    return count() - 1;
}

void AccountSetList::Update(int i, const AccountSetRow& changed)
{
    AccountSetRow r = changed;
    r.XH = rows_[i].XH;  // the position is not edited
    // One transaction covers both statements, so setting this Default and clearing the others take
    // effect together.
    db::Transaction t(zt_);
    db::exec(zt_,
             QStringLiteral("UPDATE GG_ZT SET MC=:mc, RQ=:rq, DBType=:dbt, DBName1=:n1, DBName2=:n2, ServerName=:srv, "
                            "UserID=:uid, TimeOut=:to, LineNo=:line, ") +
                 col(zt_, "Default") + QStringLiteral("=:def, ZTType=:zt, Detail=:det WHERE XH=:xh"),
             {{QStringLiteral("xh"), r.XH}, {QStringLiteral("mc"), r.MC}, {QStringLiteral("rq"), r.RQ.toString(fmt::LongDate)},
              {QStringLiteral("dbt"), r.DBType}, {QStringLiteral("n1"), r.DBName1}, {QStringLiteral("n2"), r.DBName2},
              {QStringLiteral("srv"), r.ServerName}, {QStringLiteral("uid"), r.UserID}, {QStringLiteral("to"), r.TimeOut},
              {QStringLiteral("line"), r.LineNo}, {QStringLiteral("def"), r.Default}, {QStringLiteral("zt"), r.ZTType},
              {QStringLiteral("det"), r.Detail}});
    // Rows sharing the name keep their Default. With rows A, A and B, setting it on the first A
    // clears only B. Names are compared as empty text instead of NULL, because a comparison with
    // NULL matches no row. Saving a Default of 0 leaves the other rows alone.
    if (r.Default != 0)
        db::exec(zt_, QStringLiteral("UPDATE GG_ZT SET ") + col(zt_, "Default") +
                          QStringLiteral("=0 WHERE XH<>:xh AND coalesce(MC,'')<>:mc"),
                 {{QStringLiteral("xh"), r.XH}, {QStringLiteral("mc"), r.MC.isNull() ? QStringLiteral("") : r.MC}});
    t.commit();
    rows_[i] = r;
    // Repeats the SQL rule in memory; QString also treats a null and an empty name as equal.
    if (r.Default != 0)
        for (AccountSetRow& other : rows_)
            if (other.XH != r.XH && other.MC != r.MC)
                other.Default = 0;
}

void AccountSetList::Remove(int i)
{
    db::Transaction t(zt_);
    db::exec(zt_, QStringLiteral("DELETE FROM GG_ZT WHERE XH=:xh"), {{QStringLiteral("xh"), rows_[i].XH}});
    // The renumbering works on a copy, which replaces rows_ only after the commit.
    QList<AccountSetRow> left = rows_;
    left.removeAt(i);
    // Positions in ascending order never collide: a row's number is at least its position.
    for (int k = 0; k < left.size(); ++k) {
        // Removing index 1 from 1, 2, 3, 4 leaves 1, 3, 4: the first row is skipped, then 3
        // becomes 2 and 4 becomes 3.
        if (left[k].XH == k + 1)
            continue;
        db::exec(zt_, QStringLiteral("UPDATE GG_ZT SET XH=:n WHERE XH=:o"), {{QStringLiteral("n"), k + 1}, {QStringLiteral("o"), left[k].XH}});
        left[k].XH = k + 1;
    }
    t.commit();
    rows_ = left;
}
