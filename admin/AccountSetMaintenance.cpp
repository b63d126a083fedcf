#include "AccountSetMaintenance.h"

#include "catalogue/AccountSetBuilder.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

namespace AccountSetMaintenance {

using namespace AccountSetFiles;

const QStringList& ZtTables()
{
    static const QStringList list = {QStringLiteral("GG_ZT"), QStringLiteral("GG_DL"), QStringLiteral("TB_ZB"),
                                     QStringLiteral("TB_MX")};
    return list;
}

void CreateZtDatabase(db::Connection& zt, const Catalogue& catalogue)
{
    QString failure;
    AccountSetBuilder builder(zt, catalogue, [&](const QString& question) {
        failure = question;
        return false;
    });
    if (!builder.CreateTables(ZtTables()))
        throw db::DbError(failure);
    WriteCatalogue(zt, catalogue);
}

const QString& InUseText()
{
    static const QString text = QStringLiteral("数据库正被其他程序使用");
    return text;
}

ExclusiveFile::ExclusiveFile(const QString& fileName)
{
    db::ConnectParams p = FileParams(fileName);
    p.busyTimeoutMs = 3000;
    connection_.open(p);
    // Sole use fails only while another connection has the file: busy, locked or kept in WAL.
    try {
        connection_.execute(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
        const QString mode = db::scalar(connection_, QStringLiteral("PRAGMA journal_mode=DELETE")).toString();
        if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
            throw db::DbError(InUseText());
        // The first write transaction takes the exclusive lock, which this mode then keeps.
        connection_.execute(QStringLiteral("BEGIN EXCLUSIVE"));
        connection_.execute(QStringLiteral("COMMIT"));
    } catch (const db::DbError&) {
        throw db::DbError(InUseText());
    }
}

bool TableExists(db::Connection& set, const QString& table)
{
    const QString sql = set.kind() == db::Kind::PostgreSQL
                            ? QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema=current_schema() "
                                             "AND lower(table_name)=lower(:t)")
                            : QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND lower(name)=lower(:t)");
    return db::scalar(set, sql, {{QStringLiteral("t"), table}}).isValid();
}

void RemoveSetFile(const QString& file)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + QString::fromLatin1(suffix));
}

namespace {

// Does `step` while `target` is held exclusively; when anything fails, `newFile` goes.
QString whileHeld(const QString& target, const QString& newFile, const std::function<bool(ExclusiveFile&, QString&)>& step)
{
    QString error;
    try {
        ExclusiveFile held(target);
        if (!step(held, error) && error.isEmpty())
            error = QStringLiteral("the new file could not replace the old one");
    } catch (const db::DbError& e) {
        error = e.message();
    }
    if (!error.isEmpty())
        RemoveSetFile(newFile);
    return error;
}

}  // namespace

QString ReplaceSetFile(const QString& newFile, const QString& target)
{
    return whileHeld(target, newFile, [&](ExclusiveFile&, QString& error) { return AtomicReplace(newFile, target, error); });
}

namespace {

QString quoted(const QString& databaseName)
{
    return u'"' + databaseName + u'"';  // names are validated: letters, digits and "_"
}

void renameDatabase(db::Connection& server, const QString& from, const QString& to)
{
    server.execute(QStringLiteral("ALTER DATABASE ") + quoted(from) + QStringLiteral(" RENAME TO ") + quoted(to));
}

}  // namespace

bool DatabaseExists(db::Connection& server, const QString& name)
{
    return db::scalar(server, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = :n"), {{QStringLiteral("n"), name}})
        .isValid();
}

QString FreeDatabaseName(db::Connection& server, const QString& name, const QString& tag)
{
    for (;;) {
        const QString candidate = name.left(40) + tag +
                                  QString::number(QRandomGenerator::global()->bounded(0x1000000), 16).rightJustified(6, u'0');
        if (!DatabaseExists(server, candidate))
            return candidate;
    }
}

void CreateDatabase(db::Connection& server, const QString& name)
{
    server.execute(QStringLiteral("CREATE DATABASE ") + quoted(name) + QStringLiteral(" TEMPLATE template0 ENCODING 'UTF8'"));
    // Open to its administrator only until its logins' group is granted it.
    server.execute(QStringLiteral("REVOKE CONNECT, TEMPORARY ON DATABASE ") + quoted(name) + QStringLiteral(" FROM PUBLIC"));
}

QString DropDatabase(db::Connection& server, const QString& name)
{
    try {
        server.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + quoted(name) + QStringLiteral(" WITH (FORCE)"));
    } catch (const db::DbError& e) {
        return e.message();
    }
    return {};
}

int OtherSessions(db::Connection& server, const QString& name)
{
    // A session just closed may still be listed while its server process ends: give it a moment
    // before taking it for another user.
    int others = 0;
    for (int wait = 0; wait < 20; ++wait) {
        others = db::scalar(server, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname=:n AND pid<>pg_backend_pid()"),
                            {{QStringLiteral("n"), name}})
                     .toInt();
        if (others == 0)
            break;
        QThread::msleep(100);
    }
    return others;
}

QString ReplaceServerDatabase(db::Connection& server, const QString& build, const QString& target)
{
    QString error;
    try {
        const QString old = FreeDatabaseName(server, target, QStringLiteral("_o"));
        db::scalar(server, QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = :n"),
                   {{QStringLiteral("n"), target}});
        renameDatabase(server, target, old);
        try {
            renameDatabase(server, build, target);
        } catch (const db::DbError&) {
            renameDatabase(server, old, target);
            throw;
        }
        DropDatabase(server, old);  // when it cannot go, the new set is in place all the same
        return {};
    } catch (const db::DbError& e) {
        error = e.message();
    }
    DropDatabase(server, build);  // the rename's failure is the one worth reporting
    return error;
}

QString CompactFile(const QString& fileName, const ReplaceStep& replace)
{
    const QString temp = fileName + QStringLiteral(".compact");
    RemoveSetFile(temp);
    return whileHeld(fileName, temp, [&](ExclusiveFile& held, QString& error) {
        db::exec(held.connection(), QStringLiteral("VACUUM INTO :file"), {{QStringLiteral("file"), temp}});
        {
            db::Connection check;
            check.open(FileParams(temp));
            const QString verdict = db::scalar(check, QStringLiteral("PRAGMA integrity_check")).toString();
            check.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
            if (verdict != QLatin1String("ok"))
                throw db::DbError(verdict);
        }
        ProtectFile(temp);
        // The copy replaces the file while it is still held, so nothing is written in between.
        return replace ? replace(temp, fileName, error) : AtomicReplace(temp, fileName, error);
    });
}

}  // namespace AccountSetMaintenance
