#include "catalogue/AccountSetBuilder.h"
#include "db/SqlText.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

namespace {

using namespace std::literals;

// The rule the literal constructor applies when compiling: a bad literal does not build.
static_assert(db::Name::IsPlain("BM_YP"sv));
static_assert(db::Name::IsPlain("Z.BMBM"sv, true));
static_assert(!db::Name::IsPlain("Z.BMBM"sv));
static_assert(!db::Name::IsPlain("a;b"sv, true));
static_assert(!db::Name::IsPlain("BM_YP; DROP TABLE BM_YP"sv));
static_assert(!db::Name::IsPlain(""sv));
static_assert(!db::Name::IsPlain("1BM"sv));
static_assert(!db::Name::IsPlain("a.b.c"sv, true));
static_assert(!db::Name::IsPlain(".BM"sv, true));

class SqlTextTest : public testkit::BothKinds {
protected:
    void prepare() override
    {
        conn().execute("CREATE TABLE T_TEXT (ID int NOT NULL PRIMARY KEY, MC varchar(40))");
    }
    QList<int> rows(db::TextMatch how, const QString& text)
    {
        const db::TextCondition m = db::MatchText(conn().dialect(), "MC", "p", text, how);
        db::Query q(conn(), "SELECT ID FROM T_TEXT WHERE " + m.sql + " ORDER BY ID");
        q.bind(m.param, m.value).exec();
        QList<int> out;
        while (q.next())
            out << q.value(0).toInt();
        return out;
    }
};

}  // namespace

TEST_P(SqlTextTest, SearchesGiveTheSameRowsOnBothKinds)
{
    const QStringList values = {"Amoxil 50%",  "amoxicillin", "a_b",         "axb",   "a\\b",
                                QString::fromUtf8("ＡＭＸ"), QString::fromUtf8("Éclair"), QString::fromUtf8("阿莫西林"), ""};
    for (int i = 0; i < values.size(); ++i)
        db::exec(conn(), "INSERT INTO T_TEXT (ID, MC) VALUES (:id, :mc)", {{"id", i + 1}, {"mc", values[i]}});
    db::exec(conn(), "INSERT INTO T_TEXT (ID, MC) VALUES (99, NULL)");
    using M = db::TextMatch;
    struct Case {
        M how;
        QString text;
        QList<int> ids;
    };
    const Case cases[] = {
        {M::Contains, "AMOX", {1, 2}},                       // A-Z in either case
        {M::Contains, "50%", {1}},                           // typed wildcards match themselves
        {M::Contains, "%", {1}},
        {M::Contains, "_", {3}},
        {M::Contains, "\\", {5}},
        {M::StartsWith, "a", {1, 2, 3, 4, 5}},
        {M::StartsWith, "a_", {3}},
        {M::EndsWith, "B", {3, 4, 5}},
        {M::Contains, QString::fromUtf8("ａｍｘ"), {}},      // other letters only as they are (SQLite folds ASCII)
        {M::Contains, QString::fromUtf8("ＡＭＸ"), {6}},
        {M::StartsWith, QString::fromUtf8("é"), {}},
        {M::Contains, QString::fromUtf8("莫西"), {8}},
        {M::Contains, "", {1, 2, 3, 4, 5, 6, 7, 8, 9}},     // everything but null
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rows(c.how, c.text), c.ids) << c.text.toStdString() << " " << int(c.how);
        // The same rule in memory.
        QList<int> held;
        for (int i = 0; i < values.size(); ++i)
            if (db::TextMatches(values[i], c.text, c.how))
                held << i + 1;
        EXPECT_EQ(held, c.ids) << "in memory: " << c.text.toStdString();
    }
}

// A NUL typed into a search: SQLite's LIKE would end the pattern there and PostgreSQL would get
// it cut off, both matching every row. It matches nothing, in SQL and in memory, even a text
// holding one that SQLite kept from before; another control character is searched as it is.
TEST_P(SqlTextTest, ANulInTheSearchTextMatchesNothingInSqlAndInMemory)
{
    const QString nul(QChar(0));
    QStringList values = {"A", "AB", QStringLiteral("A\u0001B"), ""};
    for (int i = 0; i < values.size(); ++i)
        db::exec(conn(), "INSERT INTO T_TEXT (ID, MC) VALUES (:id, :mc)", {{"id", i + 1}, {"mc", values[i]}});
    if (conn().kind() == db::Kind::SQLite) {
        db::exec(conn(), "INSERT INTO T_TEXT (ID, MC) VALUES (5, 'A' || char(0) || 'B')");
        values << QStringLiteral("A") + nul + QStringLiteral("B");
    }
    using M = db::TextMatch;
    const struct {
        M how;
        QString text;
        QList<int> ids;
    } cases[] = {
        {M::Contains, nul, {}},
        {M::StartsWith, nul, {}},
        {M::EndsWith, nul, {}},
        {M::Contains, "A" + nul + "B", {}},
        {M::StartsWith, "A" + nul, {}},
        {M::Contains, nul + "xyz", {}},  // long enough for a trigram search
        {M::Contains, QStringLiteral("\u0001"), {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toUtf8().toHex().toStdString() + " " + std::to_string(int(c.how)));
        EXPECT_EQ(rows(c.how, c.text), c.ids);
        QList<int> held;
        for (int i = 0; i < values.size(); ++i)
            if (db::TextMatches(values[i], c.text, c.how))
                held << i + 1;
        EXPECT_EQ(held, c.ids) << "in memory";
        if (c.text.contains(nul)) {
            const db::TextCondition code = db::MatchCodePrefix(conn().dialect(), "MC", "p", c.text);
            db::Query q(conn(), "SELECT COUNT(*) FROM T_TEXT WHERE " + code.sql);
            q.bind(code.param, code.value).exec();
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toInt(), 0) << "as a code";
        }
    }
    // Written, a NUL is refused on both kinds, never stored cut.
    EXPECT_THROW(db::exec(conn(), "INSERT INTO T_TEXT (ID, MC) VALUES (6, :mc)", {{"mc", "A" + nul + "B"}}), db::DbError);
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM T_TEXT WHERE ID=6").toInt(), 0);
}

TEST_P(SqlTextTest, NamesComeFromTheCatalogueAndAreQuotedWhenReserved)
{
    AccountSetBuilder b(conn(), Catalogue::builtIn(), [](const QString&) { return false; });
    ASSERT_TRUE(b.CreateTables({"GG_TB_ZB", "GG_TB_MX", "BM_YG"}));
    b.CopyCatalogue();
    const db::Dialect& d = conn().dialect();

    const db::Name yg = db::Name::table(conn(), "bm_yg");
    EXPECT_EQ(yg.text(), "BM_YG") << "spelled as the catalogue spells it";
    const db::Name limit = db::Name::column(conn(), yg, "limit");
    EXPECT_EQ(limit.text(), "LIMIT");
    EXPECT_EQ(limit.sql(d), d.kind() == db::Kind::SQLite ? "\"LIMIT\"" : "\"limit\"");
    EXPECT_EQ(db::Name("MC").sql(d), "MC");
    EXPECT_EQ(db::Name("Z.ORDER").sql(d), d.kind() == db::Kind::SQLite ? "Z.\"ORDER\"" : "Z.\"order\"");
    EXPECT_EQ(limit.qualified("Y").sql(d), d.kind() == db::Kind::SQLite ? "Y.\"LIMIT\"" : "Y.\"limit\"");
    EXPECT_EQ(limit.qualified({}), limit);
    EXPECT_EQ(db::Name::anyColumn(conn(), "Z.bmbm").text(), "Z.BMBM");

    // The quoted name runs.
    db::exec(conn(), "INSERT INTO BM_YG (BM, " + limit.sql(d) + ") VALUES ('Y1', '5')");
    EXPECT_EQ(db::scalar(conn(), "SELECT " + limit.sql(d) + " FROM " + yg.sql(d)).toString(), "5");

    for (const char* bad : {"BM_YG; DROP TABLE BM_YG", "NO_SUCH", "", "BM_YG x"})
        EXPECT_THROW(db::Name::table(conn(), bad), db::DbError) << bad;
    EXPECT_THROW(db::Name::column(conn(), yg, "BM=BM or 1"), db::DbError);
    EXPECT_THROW(db::Name::column(conn(), yg, "PZWH"), db::DbError) << "a column of another table";
    EXPECT_THROW(db::Name::anyColumn(conn(), "Z.NOPE"), db::DbError);
    EXPECT_THROW(db::Name::anyColumn(conn(), "MC) or (1=1"), db::DbError);
}

// The staff's vendor columns are named in Chinese: such a name comes from the catalogue like any
// other, is always quoted and keeps its spelling on both kinds.
TEST_P(SqlTextTest, ANameBeyondAsciiIsCataloguedAndAlwaysQuoted)
{
    for (const char* good : {"医护人员编码", "_医1", "YB医保"})
        EXPECT_TRUE(db::Name::IsPlain(QString::fromUtf8(good))) << good;
    for (const char* bad : {"医护;编码", "编码，", "1医", "医 护", "医\"护", "二十二个汉字二十二个汉字二十二个汉字二十二个汉字二十"})
        EXPECT_FALSE(db::Name::IsPlain(QString::fromUtf8(bad))) << bad;

    AccountSetBuilder b(conn(), Catalogue::builtIn(), [](const QString&) { return false; });
    ASSERT_TRUE(b.CreateTables({"GG_TB_ZB", "GG_TB_MX", "BM_YG"}));
    b.CopyCatalogue();
    const db::Dialect& d = conn().dialect();
    const db::Name code = db::Name::column(conn(), db::Name("BM_YG"), QString::fromUtf8("医护人员编码"));
    EXPECT_EQ(code.text(), QString::fromUtf8("医护人员编码"));
    EXPECT_EQ(code.sql(d), QString::fromUtf8("\"医护人员编码\""));
    db::exec(conn(), "INSERT INTO BM_YG (BM, MC, " + code.sql(d) + ") VALUES ('Y1', 'A', 'YS-1')");
    EXPECT_EQ(db::scalar(conn(), "SELECT " + code.sql(d) + " FROM BM_YG WHERE MC=:mc", {{"mc", "A"}}).toString(), "YS-1");
    EXPECT_THROW(db::Name::column(conn(), db::Name("BM_YG"), QString::fromUtf8("医护人员")), db::DbError);
}

// Texts of any character become array elements the server reads back as they were, alone or
// after others in one literal (the literal grows by steps as elements are appended).
TEST_P(SqlTextTest, ArrayElementsComeBackAsTheyWent)
{
    const QStringList texts = {"",   "plain",  "a\"b",  "\\",    "x\\\"y\\", "{,}",
                               "NULL", " lead", QString::fromUtf8("中文\"🙂"), QString(300, u'\\'),
                               QString(1000, u'k')};
    QString literal = QStringLiteral("{");
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i)
            literal += u',';
        db::AppendArrayElement(literal, texts[i]);
    }
    literal += u'}';
    // The single element's form, as a reader of the literal sees it.
    QString one;
    db::AppendArrayElement(one, "a\"b\\c");
    EXPECT_EQ(one, "\"a\\\"b\\\\c\"");
    if (GetParam() != db::Kind::PostgreSQL)
        return;
    db::Query q(conn(), "SELECT t FROM unnest(CAST(:a AS text[])) WITH ORDINALITY AS u(t, n) ORDER BY n");
    q.bind("a", literal).exec();
    QStringList back;
    while (q.next())
        back << q.value(0).toString();
    EXPECT_EQ(back, texts);
}

INSTANTIATE_BOTH_KINDS(SqlTextTest);
