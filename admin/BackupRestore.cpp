#include "BackupRestore.h"

#include "AccountSetMaintenance.h"
#include "UserManagerForm.h"
#include "session/AccountSetFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDriver>
#include <QTemporaryFile>
#include <sqlite3.h>

namespace BackupRestore {

namespace {

constexpr int kToolTimeoutMs = 6 * 3600 * 1000;

// SQLite's backup API from one open handle to a file; the copy is complete when this returns.
void copyWithBackupApi(sqlite3* source, const QString& target)
{
    sqlite3* dest = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString error;
    if (rc == SQLITE_OK) {
        sqlite3_backup* b = sqlite3_backup_init(dest, "main", source, "main");
        if (!b) {
            error = QString::fromUtf8(sqlite3_errmsg(dest));
        } else {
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

sqlite3* handleOf(db::Connection& c)
{
    const QVariant v = c.database().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw db::DbError(QStringLiteral("no SQLite handle"));
    sqlite3* h = *static_cast<sqlite3* const*>(v.constData());
    if (!h)
        throw db::DbError(QStringLiteral("no SQLite handle"));
    return h;
}

QString escapePass(const QString& text)
{
    QString out = text;
    out.replace(u'\\', QStringLiteral("\\\\")).replace(u':', QStringLiteral("\\:"));
    return out;
}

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
    QTemporaryFile pass;
    if (!p.password.isEmpty()) {
        pass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!pass.open())
            throw db::DbError(QStringLiteral("临时密码文件无法创建"));
        pass.write((escapePass(p.host) + u':' + QString::number(p.port) + QStringLiteral(":*:") + escapePass(p.user) + u':' +
                    escapePass(p.password) + u'\n')
                       .toUtf8());
        pass.flush();
        env.insert(QStringLiteral("PGPASSFILE"), pass.fileName());
    }
    process.setProcessEnvironment(env);
    args = QStringList{QStringLiteral("--no-password"), QStringLiteral("-h"), p.host, QStringLiteral("-p"), QString::number(p.port),
                       QStringLiteral("-U"), p.user} +
           args;
    process.start(tool, args);
    if (!process.waitForStarted())
        throw db::DbError(tool + QStringLiteral("无法启动：") + process.errorString());
    if (!process.waitForFinished(timeoutMs) && process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(-1);
        throw db::DbError(QStringLiteral("程序[") + tool + QStringLiteral("]未在规定的") + durationText(timeoutMs) +
                          QStringLiteral("内完成，已被终止。"));
    }
    const QString output = QString::fromLocal8Bit(process.readAllStandardError()).trimmed().left(2000);
    if (process.exitStatus() != QProcess::NormalExit)
        throw db::DbError(QStringLiteral("程序[") + tool + QStringLiteral("]异常终止。") + output);
    if (process.exitCode() != 0)
        throw db::DbError(output.isEmpty() ? QStringLiteral("程序[%1]运行失败，返回码%2。").arg(tool).arg(process.exitCode()) : output);
}

// A restored set is checked before it replaces anything.
void checkSet(db::Connection& c)
{
    if (c.kind() == db::Kind::SQLite) {
        const QString verdict = db::scalar(c, QStringLiteral("PRAGMA integrity_check")).toString();
        if (verdict != QLatin1String("ok"))
            throw db::DbError(QStringLiteral("备份文件已损坏：") + verdict);
    }
    for (const char* table : {"GG_XTBL", "GG_TB_ZB"})
        if (!AccountSetMaintenance::TableExists(c, QString::fromLatin1(table)))
            throw db::DbError(QStringLiteral("备份文件不是账套的备份(缺少") + QString::fromLatin1(table) + u')');
}

QString restoreFile(db::Connection& set, const QString& backupFile, const RestoreSteps& steps)
{
    const QString target = set.params().file;
    const QString copy = target + QStringLiteral(".restore");
    AccountSetMaintenance::RemoveSetFile(copy);
    try {
        sqlite3* source = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(backupFile).constData(), &source, SQLITE_OPEN_READONLY, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_close(source);
            throw db::DbError(QString::fromUtf8(sqlite3_errstr(rc)));
        }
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
        check.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
        check.close();
        AccountSetFiles::ProtectFile(copy);
    } catch (const db::DbError& e) {
        AccountSetMaintenance::RemoveSetFile(copy);
        return e.message();
    }
    const db::ConnectParams params = set.params();
    set.close();
    const QString error = steps.replaceFile ? steps.replaceFile(copy, target) : AccountSetMaintenance::ReplaceSetFile(copy, target);
    AccountSetMaintenance::RemoveSetFile(copy);  // gone already after a replacement
    set.open(params);
    return error;
}

QString restoreServer(db::Connection& set, const QString& backupFile, const RestoreSteps& steps)
{
    const db::ConnectParams params = set.params();
    const QString target = params.database;
    db::ConnectParams serverParams = params;
    serverParams.database = QStringLiteral("postgres");
    db::Connection server;
    QString build;
    try {
        server.open(serverParams);
        build = AccountSetMaintenance::FreeDatabaseName(server, target, QStringLiteral("_r"));
        AccountSetMaintenance::CreateDatabase(server, build);
        // A set with an owner group stays the group's, so its logins keep making tables in it.
        const QString group = DatabaseLogins::OwnerGroup(target);
        if (DatabaseLogins::IsValidRoleName(group) &&
            db::scalar(server, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname=:g"), {{QStringLiteral("g"), group}}).isValid())
            server.execute(QStringLiteral("ALTER DATABASE \"") + build + QStringLiteral("\" OWNER TO \"") + group + u'"');
        runTool(QStringLiteral("pg_restore"), params,
                {QStringLiteral("--exit-on-error"), QStringLiteral("-d"), build, backupFile});
        db::ConnectParams buildParams = params;
        buildParams.database = build;
        db::Connection check;
        check.open(buildParams);
        checkSet(check);
    } catch (const db::DbError& e) {
        if (!build.isEmpty())
            AccountSetMaintenance::DropDatabase(server, build);
        return e.message();
    }
    set.close();
    QString error;
    try {
        if (AccountSetMaintenance::OtherSessions(server, target) > 0)
            error = QStringLiteral("其他用户正在使用账套[") + target + QStringLiteral("]，请等他们退出后再恢复。");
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
    const QByteArray head = f.read(16);
    if (head == QByteArray("SQLite format 3\0", 16))
        return FileKind::SQLite;
    if (head.startsWith("PGDMP"))
        return FileKind::PostgreSQL;
    return FileKind::Unknown;
}

void BackupSet(db::Connection& set, const QString& target, const DumpProgram& dump)
{
    if (db::OpenTransactions() > 0)
        throw db::DbError(QStringLiteral("事务未结束，不能备份"));
    const QString temp = target + QStringLiteral(".part");
    QFile::remove(temp);
    try {
        if (set.kind() == db::Kind::SQLite) {
            copyWithBackupApi(handleOf(set), temp);
        } else {
            const db::ConnectParams& p = set.params();
            runTool(dump.program, p, {QStringLiteral("-Fc"), QStringLiteral("-f"), temp, p.database}, dump.timeoutMs);
        }
        QString error;
        if (!AccountSetFiles::AtomicReplace(temp, target, error))
            throw db::DbError(error);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
}

void LogBackup(db::Connection& set, const QString& file, const QString& machine, const QString& operatorCode)
{
    db::exec(set, QStringLiteral("INSERT INTO GG_LOG_BF (BF_TIME, BF_FILE, JQH, CZY, XZ) VALUES (:t, :f, :m, :o, 'F')"),
             {{QStringLiteral("t"), QDateTime::currentDateTime()},
              {QStringLiteral("f"), file},
              {QStringLiteral("m"), machine},
              {QStringLiteral("o"), operatorCode}});
}

QString RestoreSet(db::Connection& set, const QString& backupFile, const RestoreSteps& steps)
{
    const FileKind kind = KindOfFile(backupFile);
    const FileKind wanted = set.kind() == db::Kind::SQLite ? FileKind::SQLite : FileKind::PostgreSQL;
    if (kind != wanted)
        return QStringLiteral("文件[") + backupFile + QStringLiteral("]不是本账套类型的备份文件。");
    if (db::OpenTransactions() > 0)
        return QStringLiteral("事务未结束，不能恢复");
    return set.kind() == db::Kind::SQLite ? restoreFile(set, backupFile, steps) : restoreServer(set, backupFile, steps);
}

QStringList DeleteLoggedBackups(db::Connection& set, const QList<LoggedBackup>& backups, const QStringList& folders)
{
    QStringList kept;
    QStringList roots;
    for (const QString& f : folders)
        if (!f.isEmpty())
            roots << QFileInfo(f).absoluteFilePath();
    for (const LoggedBackup& b : backups) {
        db::exec(set, QStringLiteral("DELETE FROM GG_LOG_BF WHERE BF_TIME=:t AND BF_FILE=:f"),
                 {{QStringLiteral("t"), b.time}, {QStringLiteral("f"), b.file}});
        const QFileInfo info(b.file);
        if (!info.exists())
            continue;  // already gone: nothing to tell
        const QString folder = info.absoluteDir().canonicalPath();
        bool inside = false;
        for (const QString& r : roots) {
            const QString root = QDir(r).canonicalPath();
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
