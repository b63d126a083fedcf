#include "db/SearchIndex.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// The medicine search index over a table of the searched columns, a code and a price: every kind
// of write keeps the index equal to the table, and a search narrowed by it finds what the plain
// condition finds.
class SearchIndexTest : public testkit::BothKinds {
protected:
    const db::SearchIndex& index() { return *db::SearchIndexOn(db::Name("BM_YP")); }
    bool pg() { return conn().kind() == db::Kind::PostgreSQL; }
    void prepare() override
    {
        conn().execute("CREATE TABLE BM_YP (BM varchar(20) NOT NULL PRIMARY KEY, TM varchar(20), MC varchar(40), "
                       "JP varchar(20), GG varchar(20), JXMC varchar(20), TYMC varchar(40), SCCJ varchar(40), "
                       "PZWH varchar(40), HWBH varchar(20), YBBM varchar(30), LSJ numeric(12,2))");
        add("0001", "阿莫西林胶囊", "AMXLJN");
        add("0002", "布洛芬缓释片", "BLFHSP");
    }
    void add(const QString& bm, const QString& mc, const QString& jp)
    {
        db::exec(conn(), "INSERT INTO BM_YP (BM, MC, JP, SCCJ) VALUES (:b, :m, :j, '联邦制药')",
                 {{"b", bm}, {"m", mc}, {"j", jp}});
    }
    void build()
    {
        ASSERT_TRUE(db::SearchIndexesPossible(conn()));
        for (const QString& sql : db::CreateSearchIndexSql(index(), conn().kind()))
            conn().execute(sql);
        ASSERT_TRUE(conn().dialect().hasSearchTable("SEARCH_BM_YP"));
    }
    // The codes "全部" finds for the text, plainly or through the index.
    QStringList found(const QString& text, bool narrowed)
    {
        QStringList parts;
        QList<QPair<QString, QVariant>> params;
        int i = 0;
        for (const db::Name& c : index().columns) {
            const db::TextCondition m = db::MatchText(conn().dialect(), c, QStringLiteral("p%1").arg(i++), text);
            parts << m.sql;
            params.append({m.param, m.value});
        }
        QString sql = "SELECT BM FROM BM_YP WHERE (" + parts.join(" OR ") + ")";
        if (narrowed) {
            const db::TextCondition n = db::SearchNarrowing(conn().dialect(), db::Name("BM_YP"), index().columns, {}, "ss", text);
            EXPECT_FALSE(n.sql.isEmpty()) << text.toStdString();
            sql += " AND " + n.sql;
            params.append({n.param, n.value});
        }
        db::Query q(conn(), sql + " ORDER BY BM");
        for (const auto& [name, value] : params)
            q.bind(name, value);
        return codesOf(q);
    }
    // The statement's first column, row by row.
    static QStringList codesOf(db::Query& q)
    {
        q.exec();
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // What the table holds and its index knows agree: on PostgreSQL the side table's rows are the
    // table's, and on both kinds a search through the index finds the plain search's rows.
    void expectEqual(const char* when)
    {
        if (pg()) {
            const QString columns = "BM, TM::text, MC::text, JP::text, GG::text, JXMC::text, TYMC::text, SCCJ::text, "
                                    "PZWH::text, HWBH::text";
            EXPECT_EQ(db::scalar(conn(), "SELECT count(*) FROM ((SELECT " + columns + " FROM BM_YP EXCEPT ALL SELECT * FROM "
                                         "SEARCH_BM_YP) UNION ALL (SELECT * FROM SEARCH_BM_YP EXCEPT ALL SELECT " +
                                         columns + " FROM BM_YP)) D")
                          .toInt(),
                      0)
                << when;
        }
        for (const QString& text : {QStringLiteral("西林胶"), QStringLiteral("AMX"), QStringLiteral("联邦制"),
                                    QStringLiteral("HSP"), QStringLiteral("000"), QStringLiteral("QQQ")})
            EXPECT_EQ(found(text, true), found(text, false)) << when << ": " << text.toStdString();
    }
};

}  // namespace

TEST_P(SearchIndexTest, EveryWriteKeepsTheIndexEqualToTheTable)
{
    build();
    expectEqual("as built over the rows there were");
    EXPECT_EQ(found("AMX", true), QStringList{"0001"});

    add("0003", "QQQ%_片", "QQQ");
    expectEqual("after an insert");
    db::exec(conn(), "INSERT INTO BM_YP (BM, MC, JP) SELECT '01' || BM, MC || '乙', JP FROM BM_YP");
    expectEqual("after one statement inserting many rows");
    EXPECT_EQ(found("AMX", true), (QStringList{"0001", "010001"}));

    db::exec(conn(), "UPDATE BM_YP SET JP='QQAMXQQ', PZWH='H0001' WHERE BM='0002'");
    expectEqual("after an update of searched columns");
    db::exec(conn(), "UPDATE BM_YP SET BM='0100' WHERE BM='0001'");
    expectEqual("after an update of the key");
    EXPECT_EQ(found("AMX", true), (QStringList{"0002", "0100", "010001"}));
    db::exec(conn(), "UPDATE BM_YP SET MC=MC WHERE BM='0003'");
    expectEqual("after an update to the same text");

    // The bulk match and the price pushes write other columns: the side table is not written.
    const QString versions = "SELECT string_agg(xmin::text, ',' ORDER BY BM) FROM SEARCH_BM_YP";
    const QString before = pg() ? db::scalar(conn(), versions).toString() : QString();
    db::exec(conn(), "UPDATE BM_YP SET YBBM='X' || BM, LSJ=2");
    expectEqual("after an update of other columns");
    if (pg()) {
        EXPECT_EQ(db::scalar(conn(), versions).toString(), before) << "no new row versions in the side table";
    }

    db::exec(conn(), "DELETE FROM BM_YP WHERE BM='0100'");
    expectEqual("after a delete");
    db::exec(conn(), "DELETE FROM BM_YP WHERE BM LIKE '01%'");
    expectEqual("after one statement deleting many rows");
    {
        // Rolled back: the side table too.
        db::Transaction t(conn());
        db::exec(conn(), "DELETE FROM BM_YP");
    }
    expectEqual("after a rolled-back delete");
    EXPECT_EQ(found("QQQ", true), QStringList{"0003"});
    conn().execute(pg() ? "TRUNCATE BM_YP" : "DELETE FROM BM_YP");
    expectEqual("after emptying the table");
    EXPECT_EQ(db::scalar(conn(), "SELECT count(*) FROM SEARCH_BM_YP").toInt(), 0);
    add("0004", "阿莫西林颗粒", "AMXLKL");
    expectEqual("after an insert into the emptied table");
}

TEST_P(SearchIndexTest, BuiltAgainItIsFilledFromTheRowsAndDroppedTheTableSearchesPlainly)
{
    build();
    build();
    expectEqual("built twice");
    for (const QString& sql : db::DropSearchIndexSql(index(), conn().kind()))
        conn().execute(sql);
    EXPECT_FALSE(conn().dialect().hasSearchTable("SEARCH_BM_YP"));
    EXPECT_TRUE(db::SearchNarrowing(conn().dialect(), db::Name("BM_YP"), index().columns, {}, "ss", "AMX").sql.isEmpty());
    add("0003", "阿莫西林片", "AMXLP");
    EXPECT_EQ(found("AMX", false), (QStringList{"0001", "0003"})) << "writes without the triggers' function";
}

// An older PostgreSQL set has the index as a GIN index of the same name on the table itself: the
// build turns it into the side table.
TEST_P(SearchIndexTest, TheTablesOwnIndexOfAnOlderSetBecomesTheSideTable)
{
    if (!pg())
        GTEST_SKIP() << "the older form was PostgreSQL's";
    conn().execute("CREATE EXTENSION IF NOT EXISTS pg_trgm");
    conn().execute("CREATE INDEX SEARCH_BM_YP ON BM_YP USING gin (MC COLLATE \"C\" gin_trgm_ops, JP COLLATE \"C\" gin_trgm_ops)");
    EXPECT_FALSE(conn().dialect().hasSearchTable("SEARCH_BM_YP")) << "an index is no side table";
    EXPECT_TRUE(db::SearchNarrowing(conn().dialect(), db::Name("BM_YP"), index().columns, {}, "ss", "AMX").sql.isEmpty());
    build();
    EXPECT_EQ(db::scalar(conn(), "SELECT count(*) FROM pg_indexes WHERE tablename='bm_yp' AND indexname LIKE 'search%'").toInt(), 0);
    expectEqual("after the upgrade");
}

// A line-entry look-up's whole condition (the exact codes or the contains): the same rows with the
// index as without, and the side table joins only where it can narrow.
TEST_P(SearchIndexTest, ALookUpsContainsConditionFindsTheSameRowsWithAndWithoutTheIndex)
{
    add("0003", "QQQ%_片", "QQQ");
    add("0004", "QQQ12片", "QQQ");
    db::exec(conn(), "UPDATE BM_YP SET TM='6901', YBBM='XAMX' WHERE BM='0002'");
    struct Case {
        const char* text;
        QList<db::Name> columns;
        QStringList codes;
        bool narrowed;  // on a set with the index
    };
    const QList<db::Name> jpPz{db::Name("JP"), db::Name("PZWH")};
    const QList<Case> cases{
        {"AMX", jpPz, {"0001"}, true},
        {"amx", jpPz, {"0001"}, true},
        {"AM", jpPz, {"0001"}, false},                // too short for trigrams
        {"西林胶", {db::Name("MC"), db::Name("JP")}, {"0001"}, true},
        {"Q%_", {db::Name("MC")}, {"0003"}, true},      // "%" and "_" only themselves
        {"%_", {db::Name("MC")}, {"0003"}, false},
        {"AMX", {db::Name("JP"), db::Name("YBBM")}, {"0001", "0002"}, false},  // YBBM is not indexed
        {"0002", jpPz, {"0002"}, true},               // the exact code alone
        {"6901", jpPz, {"0002"}, true},               // the bar code alone
        {"QQQ", jpPz, {"0003", "0004"}, true},
        {"ZZZ", jpPz, {}, true},
    };
    const auto lookUp = [&](const Case& c, bool expectNarrowed) {
        const db::SearchCondition m = db::CodeOrColumnsContain(conn().dialect(), db::Name("BM_YP"), {db::Name("BM"), db::Name("TM")},
                                                               "code", c.columns, db::Name("Y"), "jp", QString::fromUtf8(c.text));
        EXPECT_EQ(m.sql.contains("SEARCH_BM_YP"), expectNarrowed) << c.text << ": " << m.sql.toStdString();
        db::Query q(conn(), "SELECT Y.BM FROM BM_YP Y WHERE " + m.sql + " ORDER BY Y.BM");
        q.bind("code", QString::fromUtf8(c.text));
        for (const auto& [name, value] : m.params)
            q.bind(name, value);
        return codesOf(q);
    };
    for (const Case& c : cases)
        EXPECT_EQ(lookUp(c, false), c.codes) << "without the index: " << c.text;
    build();
    for (const Case& c : cases)
        EXPECT_EQ(lookUp(c, c.narrowed), c.codes) << "with the index: " << c.text;
    // A table without a search index searches plainly.
    EXPECT_FALSE(db::CodeOrColumnsContain(conn().dialect(), db::Name("BM_WLDW"), {db::Name("BM")}, "code", {db::Name("JP")}, {}, "jp", "AMX")
                     .sql.contains("SEARCH"));
}

INSTANTIATE_BOTH_KINDS(SearchIndexTest);
