/*
 * Makes, logs, restores and deletes backups of an account set, with one path for SQLite files and
 * one for PostgreSQL databases. BackupSet writes a ".part" file, renames it into place and then
 * adds the log row. RestoreSet compares the file's first bytes with the kind of set, reads the old
 * log, and lets restoreFile or restoreServer build and check a copy before the set's connection is
 * closed for the swap. After a successful swap, afterRestore merges the old log and renews login
 * rights. Inner steps report failure by throwing db::DbError, while RestoreSet and its helpers
 * turn such errors from building the copy into returned text.
 */
#include "BackupRestore.h"

#include "AccountSetMaintenance.h"
#include "UserManagerForm.h"
#include "session/AccountSetFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <sqlite3.h>

namespace BackupRestore {

namespace {

constexpr int kToolTimeoutMs = 6 * 3600 * 1000;

// SQLite's backup API from one open handle to a file; the copy is complete when this returns.
void copyWithBackupApi(sqlite3* source, const QString& target)
{
    // The handle is closed on every path, even after a failed open, because SQLite usually hands
    // one out then too. Error texts are copied into a QString before the close, as the handle owns
    // the message that sqlite3_errmsg returns.
    sqlite3* dest = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString error;
    if (rc == SQLITE_OK) {
        sqlite3_backup* b = sqlite3_backup_init(dest, "main", source, "main");
        if (!b) {
            error = QString::fromUtf8(sqlite3_errmsg(dest));
        } else {
            // A step of -1 asks for all remaining pages at once and normally ends with
            // SQLITE_DONE, which leaves the loop. Busy and locked are passing states: wait 50 ms
            // and try again. Any other code also ends the loop, and sqlite3_backup_finish then
            // reports it.
            do {
                rc = sqlite3_backup_step(b, -1);
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                    sqlite3_sleep(50);
            } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
            rc = sqlite3_backup_finish(b);
            if (rc != SQLITE_OK)
                error = QString::fromUtf8(sqlite3_errstr(rc));
        }
        // The copy stands alone: no write-ahead log beside it.
        if (error.isEmpty())
            sqlite3_exec(dest, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    } else {
        error = QString::fromUtf8(sqlite3_errstr(rc));
    }
    sqlite3_close(dest);
    if (!error.isEmpty())
        throw db::DbError(error);
}

// Escapes one field of a PostgreSQL password file line, where a colon separates fields.
// Backslashes must be doubled first; in the other order the backslash added before a colon would
// be doubled as well. For example a:b\c becomes a\:b\\c.
QString escapePass(const QString& text)
{
    QString out = text;
    out.replace(u'\\', QStringLiteral("\\\\")).replace(u':', QStringLiteral("\\:"));
    return out;
}

// Picks the largest unit that divides the time evenly, for the timeout message. 21600000 ms gives
// 6小时, 120000 gives 2分钟, and 90000 is no whole number of minutes, so it gives 90秒.
QString durationText(int ms)
{
    if (ms % (3600 * 1000) == 0)
        return QString::number(ms / (3600 * 1000)) + QStringLiteral("小时");
    if (ms % (60 * 1000) == 0)
        return QString::number(ms / (60 * 1000)) + QStringLiteral("分钟");
    return QString::number(ms / 1000.0) + QStringLiteral("秒");
}

// Runs pg_dump or pg_restore for the connection's server and user. A password the connection was
// opened with goes into a password file of the run, read only by this user. Anything but a normal
// end with exit code 0 within the time is a failure; a run out of time is killed.
void runTool(const QString& tool, const db::ConnectParams& p, QStringList args, int timeoutMs = kToolTimeoutMs)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lives until the function ends, so the tool can read it for the whole run; it is removed when
    // the object is destroyed, also when an error is thrown.
    QTemporaryFile pass;
    if (!p.password.isEmpty()) {
        pass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!pass.open())
            throw db::DbError(QStringLiteral("临时密码文件无法创建"));
        // The line has the form host:port:database:user:password. The database field is "*", so
        // the same line serves whichever database the tool connects to, such as the temporary one
        // of a restore.
        pass.write((escapePass(p.host) + u':' + QString::number(p.port) + QStringLiteral(":*:") + escapePass(p.user) + u':' +
                    escapePass(p.password) + u'\n')
                       .toUtf8());
        pass.flush();
        env.insert(QStringLiteral("PGPASSFILE"), pass.fileName());
    }
    process.setProcessEnvironment(env);
    // The connection options go in front, so a file or database name that the caller puts last
    // stays the last argument. With --no-password the tool fails when it lacks a password instead
    // of waiting for input that nobody can give.
    args = QStringList{QStringLiteral("--no-password"), QStringLiteral("-h"), p.host, QStringLiteral("-p"), QString::number(p.port),
                       QStringLiteral("-U"), p.user} +
           args;
    process.start(tool, args);
    if (!process.waitForStarted())
        throw db::DbError(tool + QStringLiteral("无法启动：") + process.errorString());
    // waitForFinished also returns false when the process has already ended, so the state is
    // checked before this counts as a timeout. After kill, the wait without limit makes sure the
    // program is gone before the caller removes the file or database it was writing to.
    if (!process.waitForFinished(timeoutMs) && process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(-1);
        throw db::DbError(QStringLiteral("程序[") + tool + QStringLiteral("]未在规定的") + durationText(timeoutMs) +
                          QStringLiteral("内完成，已被终止。"));
    }
    // Limited to 2000 characters because this text ends up in the error message. A crash is tested
    // before the exit code, since the code means nothing unless the program ended normally.
    const QString output = QString::fromLocal8Bit(process.readAllStandardError()).trimmed().left(2000);
    if (process.exitStatus() != QProcess::NormalExit)
        throw db::DbError(QStringLiteral("程序[") + tool + QStringLiteral("]异常终止。") + output);
    if (process.exitCode() != 0)
        throw db::DbError(output.isEmpty() ? QStringLiteral("程序[%1]运行失败，返回码%2。").arg(tool).arg(process.exitCode()) : output);
}

// A restored set is checked before it replaces anything.
void checkSet(db::Connection& c)
{
    // integrity_check answers with the single row "ok" for a sound file, and otherwise with rows
    // that describe problems, the first of which goes into the message. The table test below runs
    // for both kinds: a sound database that lacks either table is still refused.
    if (c.kind() == db::Kind::SQLite) {
        const QString verdict = db::scalar(c, QStringLiteral("PRAGMA integrity_check")).toString();
        if (verdict != QLatin1String("ok"))
            throw db::DbError(QStringLiteral("备份文件已损坏：") + verdict);
    }
    for (const char* table : {"GG_XTBL", "GG_TB_ZB"})
        if (!AccountSetMaintenance::TableExists(c, QString::fromLatin1(table)))
            throw db::DbError(QStringLiteral("备份文件不是账套的备份(缺少") + QString::fromLatin1(table) + u')');
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Tells whether this set's log has the SJK column. Reading, carrying over and writing the log all
// depend on it, because naming a column that is absent would make the statement fail.
bool logHasOrigin(db::Connection& c)
{
    return c.columnsOf(QStringLiteral("GG_LOG_BF")).contains(QStringLiteral("SJK"), Qt::CaseInsensitive);
}

// The set's backup log, read before a restore replaces it.
struct LogRows {
    bool withOrigin = false;
    QList<QVariantList> rows;
};

// The order is part of the contract: carryLog takes row[0] as the time and row[1] as the file. SJK
// stays last, so a row read with six values can be written with the first five when the other log
// lacks that column.
QStringList logColumns(bool withOrigin)
{
    QStringList columns{QStringLiteral("BF_TIME"), QStringLiteral("BF_FILE"), QStringLiteral("JQH"), QStringLiteral("CZY"),
                        QStringLiteral("XZ")};
    if (withOrigin)
        columns << QStringLiteral("SJK");
    return columns;
}

// Keeps the whole log in memory, as the table itself is replaced by the restore. Each row holds
// five values, or six when withOrigin is set.
LogRows readLog(db::Connection& c)
{
    LogRows log;
    log.withOrigin = logHasOrigin(c);
    const QStringList columns = logColumns(log.withOrigin);
    db::Query q(c, QStringLiteral("SELECT ") + columns.join(u',') + QStringLiteral(" FROM GG_LOG_BF"));
    q.exec();
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < columns.size(); ++i)
            row << q.value(i);
        log.rows << row;
    }
    return log;
}

// The backups logged before the restore stay listed: their files are still there.
void carryLog(db::Connection& c, const LogRows& log)
{
    // SJK is carried only when both logs have it. If the old log has it and the restored one does
    // not, the columns shrink to five, the placeholders run from :0 to :4, and the sixth value of
    // each row is left out.
    const bool withOrigin = log.withOrigin && logHasOrigin(c);
    const QStringList columns = logColumns(withOrigin);
    QStringList values;
    for (int i = 0; i < columns.size(); ++i)
        values << u':' + QString::number(i);
    db::Transaction t(c);
    for (const QVariantList& row : log.rows) {
        // Rows already in the restored log are skipped by time and file. This includes the row a
        // file backup holds about itself, because BackupSet writes the same time and target into
        // the copy and into the set.
        if (db::scalar(c, QStringLiteral("SELECT 1 FROM GG_LOG_BF WHERE BF_TIME=:t AND BF_FILE=:f"),
                       {{QStringLiteral("t"), row[0]}, {QStringLiteral("f"), row[1]}})
                .isValid())
            continue;
        QList<QPair<QString, QVariant>> params;
        for (int i = 0; i < columns.size(); ++i)
            params.append({QString::number(i), row[i]});
        db::exec(c, QStringLiteral("INSERT INTO GG_LOG_BF (") + columns.join(u',') + QStringLiteral(") VALUES (") +
                        values.join(u',') + u')',
                 params);
    }
    t.commit();
}

// What follows a restore that put the backup in place: the log, then the logins' rights.
QString afterRestore(db::Connection& set, const LogRows& log)
{
    // The two steps have separate handlers, so a log that cannot be carried over does not keep the
    // logins from getting their rights. Failures are collected as text and not thrown, as the
    // backup is already in place by now.
    QStringList failed;
    try {
        carryLog(set, log);
    } catch (const db::DbError& e) {
        failed << QStringLiteral("备份日志未能保留！原因：") + e.message();
    }
    try {
        if (set.kind() == db::Kind::PostgreSQL && DatabaseLogins::HasLoginGroup(set))
            DatabaseLogins::GrantLoginRights(set);
    } catch (const db::DbError& e) {
        failed << QStringLiteral("数据库登录用户的权限未能重新授予！原因：") + e.message();
    }
    return failed.join(u'\r');
}

QString restoreFile(db::Connection& set, const QString& backupFile, const RestoreSteps& steps)
{
    const QString target = set.params().file;
    // The copy lies in the target's own folder, which lets the final step be a rename within one
    // file system. A leftover from an earlier run is removed first, so the copy starts from
    // nothing.
    const QString copy = target + QStringLiteral(".restore");
    AccountSetMaintenance::RemoveSetFile(copy);
    try {
        sqlite3* source = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(backupFile).constData(), &source, SQLITE_OPEN_READONLY, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_close(source);
            throw db::DbError(QString::fromUtf8(sqlite3_errstr(rc)));
        }
        // The source is a raw SQLite handle that nothing closes by itself, so it is closed here
        // before the error travels on to the outer handler, which removes the copy.
        try {
            copyWithBackupApi(source, copy);
        } catch (...) {
            sqlite3_close(source);
            throw;
        }
        sqlite3_close(source);
        db::Connection check;
        check.open(AccountSetFiles::FileParams(copy));
        checkSet(check);
        // Leaving write-ahead mode puts all content into the one file. The copy is renamed
        // afterwards, and a log under the old name would not go with it.
        check.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
        check.close();
        AccountSetFiles::ProtectFile(copy);
    } catch (const db::DbError& e) {
        AccountSetMaintenance::RemoveSetFile(copy);
        return e.message();
    }
    // The parameters are copied before the close because they are needed to open the set again.
    // The set's own connection must be closed for the replacement, which needs the file to itself;
    // it is reopened after success and failure alike.
    const db::ConnectParams params = set.params();
    set.close();
    QString error = steps.replaceFile ? steps.replaceFile(copy, target) : AccountSetMaintenance::ReplaceSetFile(copy, target);
    AccountSetMaintenance::RemoveSetFile(copy);  // gone already after a replacement
    set.open(params);
    // Swaps the general in-use text for the one that names this set. The other errors pass through
    // unchanged.
    if (error == AccountSetMaintenance::InUseText())
        error = InUseText(set);
    return error;
}

QString restoreServer(db::Connection& set, const QString& backupFile, const RestoreSteps& steps)
{
    const db::ConnectParams params = set.params();
    const QString target = params.database;
    db::ConnectParams serverParams = params;
    // The swap is driven from the "postgres" database, since PostgreSQL does not rename or drop a
    // database from a session connected to it.
    serverParams.database = QStringLiteral("postgres");
    db::Connection server;
    QString build;
    try {
        server.open(serverParams);
        build = AccountSetMaintenance::FreeDatabaseName(server, target, QStringLiteral("_r"));
        AccountSetMaintenance::CreateDatabase(server, build);
        // The rights of the dump's logins are not taken over (it may be another set's): this set's
        // logins get theirs once it is in place.
        runTool(QStringLiteral("pg_restore"), params,
                {QStringLiteral("--exit-on-error"), QStringLiteral("--no-privileges"), QStringLiteral("-d"), build, backupFile});
        db::ConnectParams buildParams = params;
        buildParams.database = build;
        // This connection is local to the try block, so it is gone before the swap. A session left
        // on the new database would stand in the way of renaming it.
        db::Connection check;
        check.open(buildParams);
        checkSet(check);
    } catch (const db::DbError& e) {
        // The name is still empty when the server could not be opened or no free name was found,
        // and then there is nothing to drop.
        if (!build.isEmpty())
            AccountSetMaintenance::DropDatabase(server, build);
        return e.message();
    }
    // Closing comes before counting: OtherSessions leaves out only the session of the connection
    // it is given, here `server`, so the set's own session would otherwise count as another user
    // and block the restore.
    set.close();
    QString error;
    try {
        if (AccountSetMaintenance::OtherSessions(server, target) > 0)
            error = InUseText(set);
    } catch (const db::DbError& e) {
        error = e.message();
    }
    if (error.isEmpty()) {
        error = steps.replaceDatabase ? steps.replaceDatabase(server, build, target)
                                      : AccountSetMaintenance::ReplaceServerDatabase(server, build, target);
    }
    if (!error.isEmpty())
        AccountSetMaintenance::DropDatabase(server, build);  // nothing when the swap dropped it already
    server.close();
    set.open(params);
    return error;
}

}  // namespace

QString BackupFileName(const QString& setName, const QDateTime& serverNow)
{
    // The name is exact to the minute: MM is the month, mm the minutes, and 14:07 ends in 1407.
    // Two backups of one set within the same minute share a name, so in the same folder the later
    // one replaces the earlier.
    return setName + u'(' + serverNow.toString(QStringLiteral("yyyyMMddhhmm")) + QStringLiteral(").bak");
}

QString DefaultFolder(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("backup"));
}

FileKind KindOfFile(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return FileKind::Unknown;
    // The SQLite signature is 16 bytes including its closing zero, hence the explicit length. A
    // shorter file yields fewer bytes and cannot match it. An unreadable or empty file is Unknown.
    // Only the start is looked at, so a file cut off later still gets its kind here and is caught
    // by the restore's own steps.
    const QByteArray head = f.read(16);
    if (head == QByteArray("SQLite format 3\0", 16))
        return FileKind::SQLite;
    if (head.startsWith("PGDMP"))
        return FileKind::PostgreSQL;
    return FileKind::Unknown;
}

void BackupSet(db::Connection& set, const QString& target, const Maker& maker, const DumpProgram& dump)
{
    if (db::OpenTransactions() > 0)
        throw db::DbError(QStringLiteral("事务未结束，不能备份"));
    const QString temp = target + QStringLiteral(".part");
    QFile::remove(temp);
    // Taken once and used for both log rows, in the copy and in the set. Two separate readings
    // would differ, and carryLog would then list the same backup twice after a restore.
    const QDateTime time = QDateTime::currentDateTime();
    try {
        // Made owner-only before anything is written into it: a backup holds the whole set.
        {
            QFile part(temp);
            if (!part.open(QIODevice::WriteOnly) || !part.setPermissions(kOwnerOnly))
                throw db::DbError(part.errorString());
        }
        if (set.kind() == db::Kind::SQLite) {
            // The empty file made above counts as an empty database for SQLite, so the copy fills
            // it and does not create a new one.
            copyWithBackupApi(set.sqliteHandle(), temp);
            db::Connection copy;
            copy.open(AccountSetFiles::FileParams(temp));
            // The row names the final target, not the ".part" file. The origin is passed
            // explicitly, because LogBackup would otherwise take it from the copy's connection and
            // record the temporary file as the set.
            LogBackup(copy, target, maker.machine, maker.operatorCode, time, SetOf(set));
            copy.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
            copy.close();
        } else {
            const db::ConnectParams& p = set.params();
            runTool(dump.program, p, {QStringLiteral("-Fc"), QStringLiteral("-f"), temp, p.database}, dump.timeoutMs);
        }
        QFile::setPermissions(temp, kOwnerOnly);
        QString error;
        // Until this rename an older backup under the target name is untouched. On any failure up
        // to here the handler below removes the temporary file and passes the error on.
        if (!AccountSetFiles::AtomicReplace(temp, target, error))
            throw db::DbError(error);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    // Comes after the rename, so a failed backup leaves no row. A server dump is taken before this
    // row exists and does not contain it; on a restore into this set, carryLog brings it back.
    LogBackup(set, target, maker.machine, maker.operatorCode, time);
}

void LogBackup(db::Connection& set, const QString& file, const QString& machine, const QString& operatorCode,
               const QDateTime& time, const QString& origin)
{
    // A set not upgraded yet has no column for the set a backup is of.
    const QString sql = logHasOrigin(set) ? QStringLiteral("INSERT INTO GG_LOG_BF (BF_TIME, BF_FILE, JQH, CZY, XZ, SJK) "
                                                           "VALUES (:t, :f, :m, :o, 'F', :s)")
                                          : QStringLiteral("INSERT INTO GG_LOG_BF (BF_TIME, BF_FILE, JQH, CZY, XZ) "
                                                           "VALUES (:t, :f, :m, :o, 'F')");
    db::exec(set, sql,
             {{QStringLiteral("t"), time.isValid() ? time : QDateTime::currentDateTime()},
              {QStringLiteral("f"), file},
              {QStringLiteral("m"), machine},
              {QStringLiteral("o"), operatorCode},
              {QStringLiteral("s"), origin.isEmpty() ? SetOf(set) : origin}});
}

// A file is given as an absolute path, so the same set gets the same name whatever folder the
// program was started in.
QString SetOf(db::Connection& set)
{
    return set.kind() == db::Kind::SQLite ? QFileInfo(set.params().file).absoluteFilePath() : set.params().database;
}

QString OriginOf(const QString& backupFile)
{
    switch (KindOfFile(backupFile)) {
    case FileKind::SQLite: {
        // Read-only, straight from the file: opening it as a set would change its journal. The
        // copy's own log row is the last one written into it; times tie within a second.
        sqlite3* file = nullptr;
        QString origin;
        if (sqlite3_open_v2(QFile::encodeName(backupFile).constData(), &file, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* q = nullptr;
            // A log without the SJK column makes the prepare fail, and the origin stays empty.
            // Rows with an empty or null SJK do not pass the condition.
            if (sqlite3_prepare_v2(file, "SELECT SJK FROM GG_LOG_BF WHERE SJK<>'' ORDER BY rowid DESC LIMIT 1", -1, &q, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(q) == SQLITE_ROW)
                origin = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
            sqlite3_finalize(q);
        }
        sqlite3_close(file);
        return origin;
    }
    case FileKind::PostgreSQL: {
        // The archive's table of contents names the database it was dumped from.
        QProcess list;
        list.start(QStringLiteral("pg_restore"), {QStringLiteral("-l"), backupFile});
        if (!list.waitForFinished(60 * 1000) || list.exitStatus() != QProcess::NormalExit || list.exitCode() != 0)
            return {};
        // Matches a header line of the listing such as "; dbname: shop" and captures "shop".
        // Without a match captured(1) is empty, the same answer as for a file that does not say.
        static const QRegularExpression line(QStringLiteral("^;\\s+dbname:\\s*(\\S+)\\s*$"), QRegularExpression::MultilineOption);
        return line.match(QString::fromUtf8(list.readAllStandardOutput())).captured(1);
    }
    case FileKind::Unknown: break;
    }
    return {};
}

QString RestoreSet(db::Connection& set, const QString& backupFile, const RestoreSteps& steps, QString* afterwards)
{
    const FileKind kind = KindOfFile(backupFile);
    const FileKind wanted = set.kind() == db::Kind::SQLite ? FileKind::SQLite : FileKind::PostgreSQL;
    if (kind != wanted)
        return QStringLiteral("文件[") + backupFile + QStringLiteral("]不是本账套类型的备份文件。");
    if (db::OpenTransactions() > 0)
        return QStringLiteral("事务未结束，不能恢复");
    LogRows log;
    try {
        // Must happen before the restore, which replaces the table. If it throws, `log` stays
        // empty and carryLog later has nothing to insert.
        log = readLog(set);
    } catch (const db::DbError&) {
        // a set without its log restores all the same
    }
    const QString error = set.kind() == db::Kind::SQLite ? restoreFile(set, backupFile, steps) : restoreServer(set, backupFile, steps);
    // `afterwards` is written only on this path, so after a failed restore the caller's text is
    // unchanged. After a success it is empty when both follow-up steps went well.
    if (error.isEmpty() && set.isOpen()) {
        const QString later = afterRestore(set, log);
        if (afterwards)
            *afterwards = later;
    }
    return error;
}

QString InUseText(db::Connection& set)
{
    return QStringLiteral("其他用户正在使用账套[") + SetOf(set) + QStringLiteral("]，请等他们退出后再恢复。");
}

QStringList DeleteLoggedBackups(db::Connection& set, const QList<LoggedBackup>& backups, const QStringList& folders)
{
    QStringList kept;
    QStringList roots;
    for (const QString& f : folders)
        if (!f.isEmpty())
            roots << QFileInfo(f).absoluteFilePath();
    for (const LoggedBackup& b : backups) {
        // The row goes whatever becomes of the file. A file outside the folders therefore stays on
        // disk without a log entry, and the returned list is how the caller learns of it.
        db::exec(set, QStringLiteral("DELETE FROM GG_LOG_BF WHERE BF_TIME=:t AND BF_FILE=:f"),
                 {{QStringLiteral("t"), b.time}, {QStringLiteral("f"), b.file}});
        const QFileInfo info(b.file);
        if (!info.exists())
            continue;  // already gone: nothing to tell
        // Canonical paths resolve links and "..", so a path that merely looks as if it were inside
        // a folder is judged by where it really leads.
        const QString folder = info.absoluteDir().canonicalPath();
        bool inside = false;
        for (const QString& r : roots) {
            const QString root = QDir(r).canonicalPath();
            // The added slash keeps neighbours apart: with root /data/backup, the folder
            // /data/backup/old is inside and /data/backup2 is not. A root that does not exist has
            // an empty canonical path and is skipped, since an empty text plus "/" would match any
            // absolute Unix path. With no folders given, no file is deleted.
            inside = inside || (!root.isEmpty() && (folder == root || folder.startsWith(root + u'/')));
        }
        if (inside)
            QFile::remove(b.file);
        else
            kept << b.file;
    }
    return kept;
}

}  // namespace BackupRestore
