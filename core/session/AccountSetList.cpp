/*
 * Keeps the account-set list in memory and mirrors it to GG_ZT through the connection it was
 * given. Load fills rows_ from the table, Append adds a row in memory only, and Update writes it
 * on the first call that brings a name. Stored tells Update and Remove whether a row exists in the
 * table. Both finish their database work in a transaction before they touch rows_, so a statement
 * that throws leaves the list in memory as it was.
 */
#include "session/AccountSetList.h"

#include "session/AccountSetFiles.h"

#include "db/DateTimeUtils.h"
#include "db/SqlText.h"

#include <QFileInfo>

namespace {

// A reserved word on both kinds.
constexpr db::Name kDefault = "Default";

}  // namespace

void AccountSetList::Load()
{
    rows_.clear();
    db::Query q(zt_, QStringLiteral("SELECT * FROM GG_ZT ORDER BY XH"));
    q.exec();
    while (q.next()) {
        // Stored keeps its default of true here, so a later Update of a loaded row runs UPDATE and
        // not INSERT.
        AccountSetRow r;
        r.XH = q.value(QStringLiteral("XH")).toInt();
        r.MC = q.value(QStringLiteral("MC")).toString();
        r.RQ = db::toDateTime(q.value(QStringLiteral("RQ")));
        r.DBType = q.value(QStringLiteral("DBType")).toInt();
        r.DBName1 = q.value(QStringLiteral("DBName1")).toString();
        r.DBName2 = q.value(QStringLiteral("DBName2")).toString();
        r.ServerName = q.value(QStringLiteral("ServerName")).toString();
        r.UserID = q.value(QStringLiteral("UserID")).toString();
        r.TimeOut = q.value(QStringLiteral("TimeOut")).toInt();
        r.LineNo = q.value(QStringLiteral("LineNo")).toInt();
        r.Default = q.value(QStringLiteral("Default")).toInt();
        r.ZTType = q.value(QStringLiteral("ZTType")).toInt();
        r.Detail = q.value(QStringLiteral("Detail")).toString();
        rows_ << r;
    }
}

AccountSetRow AccountSetList::NewRow(int xh, const QDate& sessionDate,
                                     const std::function<bool(const QString&, const QString&)>& taken)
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
    const QString day = QStringLiteral("MyDB") + sessionDate.toString(QStringLiteral("yyyyMMdd"));
    // A second set of the day gets "_2", then "_3" …, so it never proposes another set's file.
    for (int n = 1;; ++n) {
        // File and database name move on together: for 5 March 2024 the first pair is
        // MyDB20240305.db and MyDB20240305, the next MyDB20240305_2.db and MyDB20240305_2. Without
        // a taken callback the first pair is returned.
        const QString base = n == 1 ? day : day + u'_' + QString::number(n);
        r.DBName1 = base + QStringLiteral(".db");
        r.DBName2 = base;
        if (!taken || !taken(r.DBName1, r.DBName2))
            return r;
    }
}

int AccountSetList::Append(const QDate& sessionDate, const QString& programFolder)
{
    AccountSetRow r = NewRow(count() + 1, sessionDate, [&](const QString& file, const QString& database) {
        // Both sides are compared as normalized paths, so a row that holds "MyDB20240305" still
        // blocks the proposal "MyDB20240305.db".
        const QString path = AccountSetFiles::NormalizeFileName(programFolder, file);
        if (!programFolder.isEmpty() && QFileInfo::exists(path))
            return true;
        // Unnamed rows in memory count too, so two new rows in a row get different proposals.
        for (const AccountSetRow& other : rows_)
            if (AccountSetFiles::NormalizeFileName(programFolder, other.DBName1) == path ||
                other.DBName2.compare(database, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    });
    // Must be set by hand, since a row is taken as stored by default.
    r.Stored = false;
    rows_ << r;
    return count() - 1;
}

namespace {

QList<QPair<QString, QVariant>> values(const AccountSetRow& r)
{
    // One parameter list serves both the UPDATE and the INSERT, so a column added to either
    // statement needs its entry here.
    return {{QStringLiteral("xh"), r.XH}, {QStringLiteral("mc"), r.MC}, {QStringLiteral("rq"), r.RQ.toString(fmt::LongDate)},
            {QStringLiteral("dbt"), r.DBType}, {QStringLiteral("n1"), r.DBName1}, {QStringLiteral("n2"), r.DBName2},
            {QStringLiteral("srv"), r.ServerName}, {QStringLiteral("uid"), r.UserID}, {QStringLiteral("to"), r.TimeOut},
            {QStringLiteral("line"), r.LineNo}, {QStringLiteral("def"), r.Default}, {QStringLiteral("zt"), r.ZTType},
            {QStringLiteral("det"), r.Detail}};
}

}  // namespace

void AccountSetList::Update(int i, const AccountSetRow& changed)
{
    AccountSetRow r = changed;
    r.XH = rows_[i].XH;  // the position is not edited
    r.Stored = rows_[i].Stored;
    // A name of blanks counts as missing. Only a row not yet in the table may stay without one.
    if (!r.hasName()) {
        if (r.Stored)
            throw db::DbError(MissingNameText());
        rows_[i] = r;  // kept until it is named
        return;
    }
    db::Transaction t(zt_);
    if (r.Stored)
        db::exec(zt_,
                 QStringLiteral("UPDATE GG_ZT SET MC=:mc, RQ=:rq, DBType=:dbt, DBName1=:n1, DBName2=:n2, ServerName=:srv, "
                                "UserID=:uid, TimeOut=:to, LineNo=:line, ") +
                     kDefault.sql(zt_.dialect()) + QStringLiteral("=:def, ZTType=:zt, Detail=:det WHERE XH=:xh"),
                 values(r));
    else
        db::exec(zt_,
                 QStringLiteral("INSERT INTO GG_ZT (XH, MC, RQ, DBType, DBName1, DBName2, ServerName, UserID, TimeOut, LineNo, ") +
                     kDefault.sql(zt_.dialect()) +
                     QStringLiteral(", ZTType, Detail) VALUES (:xh, :mc, :rq, :dbt, :n1, :n2, :srv, :uid, :to, :line, :def, :zt, :det)"),
                 values(r));
    // Runs in the same transaction as the row itself, so the new default and the clearing of the
    // others take effect together. The coalesce matters for rows whose MC is NULL: a plain
    // comparison would yield NULL and skip them.
    if (r.Default != 0)
        db::exec(zt_, QStringLiteral("UPDATE GG_ZT SET ") + kDefault.sql(zt_.dialect()) +
                          QStringLiteral("=0 WHERE XH<>:xh AND coalesce(MC,'')<>:mc"),
                 {{QStringLiteral("xh"), r.XH}, {QStringLiteral("mc"), r.MC}});
    t.commit();
    r.Stored = true;
    rows_[i] = r;
    // Repeats the rule of the SQL above on the rows in memory, including those not stored yet.
    if (r.Default != 0)
        for (AccountSetRow& other : rows_)
            if (other.XH != r.XH && other.MC != r.MC)
                other.Default = 0;
}

void AccountSetList::Remove(int i)
{
    db::Transaction t(zt_);
    if (rows_[i].Stored)
        db::exec(zt_, QStringLiteral("DELETE FROM GG_ZT WHERE XH=:xh"), {{QStringLiteral("xh"), rows_[i].XH}});
    // Renumbering works on a copy, so rows_ still matches the table if a statement throws before
    // the commit.
    QList<AccountSetRow> left = rows_;
    left.removeAt(i);
    // Positions in ascending order never collide: a row's number is at least its position.
    for (int k = 0; k < left.size(); ++k) {
        // Removing the second of four rows leaves the numbers 1, 3, 4: 3 becomes 2, then 4 becomes
        // 3, each taking a number just freed.
        if (left[k].XH == k + 1)
            continue;
        if (left[k].Stored)
            db::exec(zt_, QStringLiteral("UPDATE GG_ZT SET XH=:n WHERE XH=:o"),
                     {{QStringLiteral("n"), k + 1}, {QStringLiteral("o"), left[k].XH}});
        left[k].XH = k + 1;
    }
    t.commit();
    rows_ = left;
}

void AccountSetList::DiscardUnnamed()
{
    // Runs from the end because Remove shifts the rows behind i; going forward would skip the row
    // after each removed one.
    for (int i = count() - 1; i >= 0; --i)
        if (!rows_[i].Stored)
            Remove(i);
}
