// Databases for tests: a fresh SQLite file in a temporary folder, or a fresh PostgreSQL database
// on the cluster that scripts/test started (PHARMA_TEST_PGHOST/PGPORT/PGUSER). Both are removed
// when the object goes. Every test database is its own: a database that starts with an account set
// is a copy of a template built once per run, never shared with another test.
#pragma once

#include "QtPrinters.h"

#include "db/Db.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace testkit {

// True when the environment names a PostgreSQL server for the tests.
bool postgresConfigured();
// Connection parameters of the test server, on the given database.
db::ConnectParams postgresParams(const QString& database);

// What a test database holds when it is handed over.
enum class Contents {
    Empty,
    SystemTables,  // every catalogue table in use, empty, as AccountSetBuilder::CreateSystemTables leaves it
    BaseData,      // the tables with the base data of a production set and the catalogue copy, and
                   // the administrator's password kAdministratorPassword
};
// The password of "admin" on the tests' sets with base data (a set of the program has none until
// its first login sets one).
inline const QString kAdministratorPassword = QStringLiteral("649");

// The template of an account set on the kind, built from the built-in catalogue when this run has
// none yet: a SQLite file or a PostgreSQL database name. Safe when many test processes ask at once.
// SQLite templates live in PHARMA_TEST_CACHE (a folder of the run), else in a folder of the process.
QString accountSetTemplate(db::Kind kind, Contents contents);
// The same under a given name (the template's own tests).
QString accountSetTemplate(db::Kind kind, Contents contents, const QString& name);

class TestDatabase {
public:
    explicit TestDatabase(db::Kind kind, Contents contents = Contents::Empty);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    db::Kind kind() const { return params_.kind; }
    const db::ConnectParams& params() const { return params_; }
    db::Connection& conn() { return *conn_; }
    // A further connection to the same database (for concurrency tests; one per thread).
    std::unique_ptr<db::Connection> connect() const;
    const QString& folder() const { return folderPath_; }

private:
    QTemporaryDir folder_;
    QString folderPath_;
    db::ConnectParams params_;
    std::unique_ptr<db::Connection> conn_;
};

// Base of tests that run on both kinds. A PostgreSQL case without a configured server is skipped,
// except under CI, where it fails.
class BothKinds : public ::testing::TestWithParam<db::Kind> {
protected:
    explicit BothKinds(Contents contents = Contents::Empty) : contents_(contents) {}
    void SetUp() override;
    // A fixture's own preparation, run once its database exists (not for a skipped case).
    virtual void prepare() {}
    void TearDown() override;
    db::Connection& conn() { return database_->conn(); }
    TestDatabase& database() { return *database_; }

    std::unique_ptr<TestDatabase> database_;

private:
    Contents contents_;
};

std::string kindName(const ::testing::TestParamInfo<db::Kind>& info);

}  // namespace testkit

#define REQUIRE_POSTGRES()                        \
    do {                                          \
        if (!testkit::postgresConfigured()) {     \
            if (qEnvironmentVariable("CI") == "true") \
                FAIL() << "CI: no PostgreSQL server for the tests (PHARMA_TEST_PGPORT is not set)"; \
            GTEST_SKIP() << "no PostgreSQL server configured (run the tests through scripts/test)"; \
        }                                         \
    } while (0)

#define INSTANTIATE_BOTH_KINDS(Suite) \
    INSTANTIATE_TEST_SUITE_P(Kinds, Suite, ::testing::Values(db::Kind::SQLite, db::Kind::PostgreSQL), testkit::kindName)
