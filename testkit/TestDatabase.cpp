#include "TestDatabase.h"

#include <QDir>
#include <QUuid>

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

TestDatabase::TestDatabase(db::Kind kind) : folderPath_(folder_.path())
{
    if (kind == db::Kind::SQLite) {
        params_.kind = db::Kind::SQLite;
        params_.file = QDir(folderPath_).filePath(QStringLiteral("test.db"));
    } else {
        const QString name = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
        db::Connection admin;
        admin.open(postgresParams(QStringLiteral("postgres")));
        admin.execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(name));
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
    database_ = std::make_unique<TestDatabase>(GetParam());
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
