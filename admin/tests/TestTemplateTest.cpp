#include "catalogue/AccountSetBuilder.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <mutex>
#include <thread>

namespace {

using testkit::Contents;

// Test databases copied from the run's templates: the same as a set built in place, and each on its own.
class TestTemplate : public testkit::BothKinds {
protected:
    int rows(db::Connection& c, const QString& table)
    {
        return db::scalar(c, "SELECT COUNT(*) FROM " + c.dialect().identifier(table)).toInt();
    }
    // Tables, columns, indexes and (SQLite) triggers, one line each.
    QStringList schema(db::Connection& c)
    {
        const QString sql =
            c.kind() == db::Kind::SQLite
                ? "SELECT type || ' ' || name || ' ' || COALESCE(sql, '') FROM sqlite_master ORDER BY 1"
                : "SELECT table_name || '.' || column_name || ' ' || data_type || COALESCE(column_default, '') "
                  "FROM information_schema.columns WHERE table_schema = 'public' "
                  "UNION ALL SELECT indexdef FROM pg_indexes WHERE schemaname = 'public' ORDER BY 1";
        QStringList out;
        db::Query q(c, sql);
        q.exec();
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
};

}  // namespace

TEST_P(TestTemplate, CopiesHoldWhatTheBuilderMakes)
{
    AccountSetBuilder b(conn(), Catalogue::builtIn(), [](const QString&) { return false; });
    ASSERT_TRUE(b.CreateSystemTables());
    testkit::TestDatabase tables(GetParam(), Contents::SystemTables);
    // The templates leave the starting code-table rows out: the tests fill their own.
    b.setStartingRows(false);
    ASSERT_TRUE(b.LoadBaseData(false));
    testkit::TestDatabase base(GetParam(), Contents::BaseData);
    EXPECT_EQ(schema(tables.conn()), schema(conn()));
    EXPECT_EQ(schema(base.conn()), schema(conn()));
    for (const CatalogueTable& t : Catalogue::builtIn().tables()) {
        if (!t.used())
            continue;
        EXPECT_EQ(rows(tables.conn(), t.TableName), 0) << t.TableName.toStdString();
        EXPECT_EQ(rows(base.conn(), t.TableName), rows(conn(), t.TableName)) << t.TableName.toStdString();
    }
}

// A new set gets its starting rows; each is there once (a set made from them takes no code twice).
TEST_P(TestTemplate, ANewSetGetsItsStartingRows)
{
    AccountSetBuilder b(conn(), Catalogue::builtIn(), [](const QString&) { return false; });
    ASSERT_TRUE(b.CreateSystemTables());
    ASSERT_TRUE(b.LoadBaseData(false));
    for (const QString& table : AccountSetBuilder::StartingTables()) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_GT(rows(conn(), table), 0);
        EXPECT_EQ(rows(conn(), table), Catalogue::builtIn().baseData(table)->rows.size());
    }
}

TEST_P(TestTemplate, EveryCopyIsItsOwn)
{
    testkit::TestDatabase first(GetParam(), Contents::BaseData);
    const int shipped = rows(first.conn(), "GG_XTBL");
    db::exec(first.conn(), "INSERT INTO BM_YP (BM, MC) VALUES ('Y1', 'a')");
    db::exec(first.conn(), "DELETE FROM GG_XTBL");
    testkit::TestDatabase second(GetParam(), Contents::BaseData);
    EXPECT_EQ(rows(second.conn(), "BM_YP"), 0);
    EXPECT_EQ(rows(second.conn(), "GG_XTBL"), shipped);
    EXPECT_NE(first.params().file + first.params().database, second.params().file + second.params().database);
}

// Test processes start together: one builds, the others wait and use its template; nothing half
// built is ever used, and no builder's leftovers remain.
TEST_P(TestTemplate, BuiltOnceWhenManyAskAtOnce)
{
    const QString name = "tpl_race_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    std::mutex m;
    QStringList got, errors;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            try {
                const QString t = testkit::accountSetTemplate(GetParam(), Contents::SystemTables, name);
                std::lock_guard lock(m);
                got << t;
            } catch (const std::exception& e) {
                std::lock_guard lock(m);
                errors << QString::fromStdString(e.what());
            }
        });
    for (std::thread& t : threads)
        t.join();
    ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(got.count(got[0]), 4);
    const QList<CatalogueTable> all = Catalogue::builtIn().tables();
    const int tables = int(std::count_if(all.cbegin(), all.cend(), [](const CatalogueTable& t) { return t.used(); }));
    if (GetParam() == db::Kind::SQLite) {
        const QFileInfo file(got[0]);
        EXPECT_EQ(QDir(file.path()).entryList({name + "*"}, QDir::Files), QStringList{name + ".db"});
        db::ConnectParams p;
        p.file = got[0];
        db::Connection c;
        c.open(p);
        // Besides the catalogue's tables only the search index's trigram table and its own tables.
        EXPECT_EQ(db::scalar(c, "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name NOT LIKE 'SEARCH\\_%' ESCAPE '\\'")
                      .toInt(),
                  tables);
    } else {
        EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM pg_database WHERE datname LIKE :n", {{"n", name + "%"}}).toInt(), 1);
        EXPECT_EQ(got[0], name);
        auto admin = std::make_unique<db::Connection>();
        admin->open(testkit::postgresParams("postgres"));
        admin->execute("CREATE DATABASE " + name + "_copy TEMPLATE " + name);
        {
            db::Connection c;
            c.open(testkit::postgresParams(name + "_copy"));
            // Besides the catalogue's tables only the search indexes' side tables.
            EXPECT_EQ(db::scalar(c, "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='public' "
                                    "AND table_name NOT LIKE 'search\\_%'")
                          .toInt(),
                      tables);
        }
        admin->execute("DROP DATABASE " + name + "_copy WITH (FORCE)");
        admin->execute("DROP DATABASE " + name);
    }
}

INSTANTIATE_BOTH_KINDS(TestTemplate);
