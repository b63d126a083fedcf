#include "TestDatabase.h"

#include "catalogue/AccountSetBuilder.h"
#include "base/Passwords.h"

#include "db/SearchIndex.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>
#include <QUuid>
#include <filesystem>

namespace testkit {

bool postgresConfigured()
{
    return !qEnvironmentVariableIsEmpty("PHARMA_TEST_PGPORT");
}

db::ConnectParams postgresParams(const QString& database)
{
    db::ConnectParams p;
    p.kind = db::Kind::PostgreSQL;
    p.host = qEnvironmentVariable("PHARMA_TEST_PGHOST", QStringLiteral("127.0.0.1"));
    p.port = qEnvironmentVariableIntValue("PHARMA_TEST_PGPORT");
    p.user = qEnvironmentVariable("PHARMA_TEST_PGUSER", QStringLiteral("postgres"));
    p.database = database;
    p.connectTimeoutSeconds = 10;
    return p;
}

namespace {

db::ConnectParams sqliteParams(const QString& file)
{
    db::ConnectParams p;
    p.kind = db::Kind::SQLite;
    p.file = file;
    return p;
}

QString uniqueSuffix()
{
    return QUuid::createUuid().toString(QUuid::Id128).left(20);
}

// A digest of every row and base-data file of the built-in catalogue and of the builder's fixed
// indexes: a changed catalogue or index list gets templates of its own, even where an older run's
// (or another checkout's, on the shared server) are still around.
QString catalogueHash()
{
    static const QString hash = [] {
        (void)Catalogue::builtIn();  // registers the resource
        QStringList files;
        QDirIterator it(QStringLiteral(":/schema"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        QCryptographicHash h(QCryptographicHash::Sha256);
        for (const QString& name : files) {
            QFile f(name);
            if (!f.open(QIODevice::ReadOnly))
                throw std::runtime_error("cannot read the catalogue file " + name.toStdString());
            h.addData(name.toUtf8());
            h.addData(QByteArrayView("\0", 1));
            h.addData(f.readAll());
            h.addData(QByteArrayView("\0", 1));
        }
        h.addData(QByteArrayView("administrator's password set"));
        for (const db::Kind kind : {db::Kind::SQLite, db::Kind::PostgreSQL})
            for (const QString& index : AccountSetBuilder::FixedIndexes(kind)) {
                h.addData(index.toUtf8());
                h.addData(QByteArrayView("\0", 1));
            }
        // The search indexes are made with the set too: a new or changed one gets new templates.
        for (const db::Kind kind : {db::Kind::SQLite, db::Kind::PostgreSQL})
            for (const db::SearchIndex& index : db::SearchIndexes())
                for (const QString& sql : db::CreateSearchIndexSql(index, kind)) {
                    h.addData(sql.toUtf8());
                    h.addData(QByteArrayView("\0", 1));
                }
        return QString::fromLatin1(h.result().toHex().left(16));
    }();
    return hash;
}

void fill(db::Connection& target, Contents contents)
{
    QString failure;
    AccountSetBuilder b(target, Catalogue::builtIn(), [&](const QString& question) {
        failure = question;
        return false;
    });
    // The tests fill their own departments, settlement methods, units and regions.
    b.setStartingRows(false);
    if (!b.CreateSystemTables() || (contents == Contents::BaseData && !b.LoadBaseData(false)))
        throw std::runtime_error("the template account set was not built: " + failure.toStdString());
    // A set of the program has no administrator's password until its first login; the tests'
    // sets come with one (kAdministratorPassword).
    if (contents == Contents::BaseData)
        db::exec(target, QStringLiteral("UPDATE GG_XTBL SET AdminPassword=:h"),
                 {{QStringLiteral("h"), Passwords::Hash(kAdministratorPassword)}});
}

bool inUse(const db::DbError& e)
{
    return e.message().contains(QLatin1String("is being accessed by other users"));
}

// For statements that need a database to themselves: a connection that has just closed may stay
// on the server a moment longer.
void executeAlone(db::Connection& admin, const QString& sql)
{
    for (int attempt = 0;; ++attempt) {
        try {
            admin.execute(sql);
            return;
        } catch (const db::DbError& e) {
            if (!inUse(e) || attempt >= 100)
                throw;
            QThread::msleep(50);
        }
    }
}

bool databaseExists(db::Connection& admin, const QString& name)
{
    return db::scalar(admin, QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = :n"), {{QStringLiteral("n"), name}})
               .toInt() > 0;
}

// A copy of the source database. From PostgreSQL 15 on, the files are copied rather than written
// through the log block by block, which is quicker for databases of this size.
QString createDatabaseSql(db::Connection& admin, const QString& name, const QString& source)
{
    const bool fileCopy = db::scalar(admin, QStringLiteral("SELECT current_setting('server_version_num')::int")).toInt() >= 150000;
    return QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 ENCODING 'UTF8'%3")
        .arg(name, source, fileCopy ? QStringLiteral(" STRATEGY FILE_COPY") : QString());
}

// Built under a name of its own and renamed when whole, so a template under its name is always
// complete; builders of the same template wait for each other on an advisory lock.
QString postgresTemplate(db::Connection& admin, Contents contents, const QString& name)
{
    if (databaseExists(admin, name))
        return name;
    const QList<QPair<QString, QVariant>> key{{QStringLiteral("n"), name}};
    db::scalar(admin, QStringLiteral("SELECT pg_advisory_lock(hashtext(:n))"), key);
    if (!databaseExists(admin, name)) {
        const QString building = name.left(30) + QStringLiteral("_b") + uniqueSuffix();
        admin.execute(createDatabaseSql(admin, building, QStringLiteral("template0")));
        try {
            {
                db::Connection builder;
                builder.open(postgresParams(building));
                fill(builder, contents);
            }
            // Nobody connects to a template: a copy cannot be made while someone is on it.
            admin.execute(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(building));
            executeAlone(admin, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, name));
        } catch (...) {
            try {
                admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(building));
            } catch (const db::DbError&) {
            }
            throw;
        }
    }
    db::scalar(admin, QStringLiteral("SELECT pg_advisory_unlock(hashtext(:n))"), key);
    return name;
}

QString cacheFolder()
{
    const QString run = qEnvironmentVariable("PHARMA_TEST_CACHE");
    if (!run.isEmpty()) {
        QDir().mkpath(run);
        return run;
    }
    // Without a folder of the run, templates last as long as the process.
    static const QTemporaryDir own;
    return own.path();
}

QString sqliteTemplate(Contents contents, const QString& name)
{
    const QString file = QDir(cacheFolder()).filePath(name + QStringLiteral(".db"));
    if (QFileInfo::exists(file))
        return file;
    QLockFile lock(file + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);  // a slow builder keeps its lock; only a dead one's is stale
    // Polled here: QLockFile::lock() waits ever longer between tries, while a template takes only
    // a moment to build.
    while (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError)
            throw std::runtime_error("cannot lock the template " + file.toStdString());
        if (QFileInfo::exists(file))
            return file;
        QThread::msleep(5);
    }
    if (QFileInfo::exists(file))
        return file;
    const QString building = file + QStringLiteral(".") + uniqueSuffix();
    try {
        db::Connection builder;
        builder.open(sqliteParams(building));
        fill(builder, contents);
        // One self-contained file, no log beside it; every copy opens in WAL again.
        builder.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
        builder.close();
        std::filesystem::rename(building.toStdString(), file.toStdString());
    } catch (...) {
        for (const char* tail : {"", "-wal", "-shm", "-journal"})
            QFile::remove(building + QLatin1String(tail));
        throw;
    }
    return file;
}

}  // namespace

QString accountSetTemplate(db::Kind kind, Contents contents, const QString& name)
{
    if (contents == Contents::Empty)
        throw std::invalid_argument("an empty database has no template");
    if (kind == db::Kind::SQLite)
        return sqliteTemplate(contents, name);
    db::Connection admin;
    admin.open(postgresParams(QStringLiteral("postgres")));
    return postgresTemplate(admin, contents, name);
}

namespace {

QString defaultTemplateName(Contents contents)
{
    const QString what = contents == Contents::BaseData ? QStringLiteral("tpl_base_") : QStringLiteral("tpl_tables_");
    return what + catalogueHash();
}

}  // namespace

QString accountSetTemplate(db::Kind kind, Contents contents)
{
    return accountSetTemplate(kind, contents, defaultTemplateName(contents));
}

TestDatabase::TestDatabase(db::Kind kind, Contents contents) : folderPath_(folder_.path())
{
    if (kind == db::Kind::SQLite) {
        params_ = sqliteParams(QDir(folderPath_).filePath(QStringLiteral("test.db")));
        if (contents != Contents::Empty && !QFile::copy(accountSetTemplate(kind, contents), params_.file))
            throw std::runtime_error("cannot copy the template account set to " + params_.file.toStdString());
    } else {
        db::Connection admin;
        admin.open(postgresParams(QStringLiteral("postgres")));
        const QString source = contents == Contents::Empty ? QStringLiteral("template0")
                                                           : postgresTemplate(admin, contents, defaultTemplateName(contents));
        const QString name = QStringLiteral("t_") + uniqueSuffix();
        executeAlone(admin, createDatabaseSql(admin, name, source));
        params_ = postgresParams(name);
    }
    conn_ = std::make_unique<db::Connection>();
    conn_->open(params_);
}

TestDatabase::~TestDatabase()
{
    conn_.reset();
    if (params_.kind == db::Kind::PostgreSQL) {
        try {
            db::Connection admin;
            admin.open(postgresParams(QStringLiteral("postgres")));
            admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(params_.database));
        } catch (const db::DbError&) {
            // The throwaway cluster goes at the end of the run anyway.
        }
    }
}

std::unique_ptr<db::Connection> TestDatabase::connect() const
{
    auto c = std::make_unique<db::Connection>();
    c->open(params_);
    return c;
}

void BothKinds::SetUp()
{
    if (GetParam() == db::Kind::PostgreSQL)
        REQUIRE_POSTGRES();
    database_ = std::make_unique<TestDatabase>(GetParam(), contents_);
    prepare();
}

void BothKinds::TearDown()
{
    database_.reset();
}

std::string kindName(const ::testing::TestParamInfo<db::Kind>& info)
{
    return info.param == db::Kind::SQLite ? "SQLite" : "PostgreSQL";
}

}  // namespace testkit
