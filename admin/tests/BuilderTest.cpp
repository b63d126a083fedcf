/*
 * Checks AccountSetBuilder from the text of its statements up to the filled tables. A small
 * hand-made catalogue describes the tables; the builder turns it into CREATE TABLE statements,
 * runs them, then loads base data and copies the catalogue into GG_TB_ZB and GG_TB_MX.
 * CreateSystemTables has to come before LoadBaseData, and extra columns and the data source are
 * set before the step that uses them. When a table fails the builder asks through a callback
 * whether to go on, and the tests script those answers. The last test writes the same rows to both
 * database kinds and compares what comes back.
 */
#include "AccountSetBuilder.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// KD and XSW are length and scale, so 16 and 4 on a numeric column give numeric(16,4). allowNull
// "F" does more than forbid nulls: the not-null columns of a table, in order, form its primary
// key.
CatalogueColumn col(const QString& table, int xh, const QString& mc, const QString& lx, int kd = 0, int xsw = 0,
                    const QString& allowNull = "T", const QString& mr = QString())
{
    CatalogueColumn c;
    c.TableName = table;
    c.XH = xh;
    c.MC = mc;
    c.LX = lx;
    c.KD = kd;
    c.XSW = xsw;
    c.AllowNull = allowNull;
    c.MR = mr;
    return c;
}

// isUse "F" keeps a table in the catalogue without building it. The ID matters too: tables are
// built in ID order, not in the order they were added, which the test with GG_NOKEY depends on.
CatalogueTable tab(int id, const QString& name, const QString& isUse = "T")
{
    CatalogueTable t;
    t.ID = id;
    t.TableName = name;
    t.DisplayName = name + QStringLiteral("表");
    t.IsType = "1";
    t.IsUse = isUse;
    t.IsExecute = "F";
    t.IsEnd = "F";
    return t;
}

// A small catalogue with the shapes that matter, including the catalogue copies themselves.
Catalogue testCatalogue()
{
    Catalogue c;
    c.addTable(tab(1, "GG_TB_ZB"));
    int xh = 0;
    // xh rises by 10 per column, giving 10, 20, 30 and so on. TableName is the only not-null
    // column and so becomes the key.
    for (const char* n : {"ID", "TableName", "DisplayName", "IsType", "IsExecute", "IsEnd", "UpDownFlag", "BillName"})
        c.addColumn(col("GG_TB_ZB", xh += 10, n, QString(n) == "ID" ? "int" : "varchar", QString(n) == "ID" ? 0 : 50, 0,
                        QString(n) == "TableName" ? "F" : "T"));
    c.addTable(tab(2, "GG_TB_MX"));
    xh = 0;
    // XH repeats from table to table, so the key needs TableName and XH together.
    for (const char* n : {"TableName", "XH", "MC", "LX", "KD", "XSW", "AllowNull", "MR", "SM"}) {
        const bool num = QString(n) == "XH" || QString(n) == "KD" || QString(n) == "XSW";
        c.addColumn(col("GG_TB_MX", xh += 10, n, num ? "int" : "varchar", num ? 0 : 100, 0,
                        QString(n) == "TableName" || QString(n) == "XH" ? "F" : "T"));
    }
    c.addTable(tab(10, "BM_QSJG"));
    c.addColumn(col("BM_QSJG", 10, "BM", "varchar", 10, 0, "F"));
    c.addColumn(col("BM_QSJG", 20, "MC", "varchar", 50));
    c.addColumn(col("BM_QSJG", 30, "QY_FLAG", "varchar", 1));
    c.addTable(tab(20, "GG_QX"));
    c.addColumn(col("GG_QX", 10, "ZJF", "varchar", 50, 0, "F"));
    c.addColumn(col("GG_QX", 20, "MC", "varchar", 100));
    // Two not-null columns give the composite key (ID,NB). The others cover a scale of 4, a scale
    // of 2 with a default, and the @@datetime marker that becomes the current local time.
    c.addTable(tab(30, "XSD_MX"));
    c.addColumn(col("XSD_MX", 10, "ID", "varchar", 30, 0, "F"));
    c.addColumn(col("XSD_MX", 20, "NB", "int", 0, 0, "F"));
    c.addColumn(col("XSD_MX", 30, "SL", "numeric", 16, 4));
    c.addColumn(col("XSD_MX", 40, "JE", "numeric", 16, 2, "T", "default 0"));
    c.addColumn(col("XSD_MX", 50, "RQ", "datetime", 0, 0, "T", "@@datetime"));
    c.addTable(tab(40, "GG_LOG"));
    // An identity that is the whole key, followed by a column named with a reserved word, which
    // has to be quoted in the statement.
    c.addColumn(col("GG_LOG", 10, "ID", "identity", 0, 0, "F"));
    c.addColumn(col("GG_LOG", 20, "Default", "int"));
    c.addColumn(col("GG_LOG", 30, "CONTENT", "varchar", 300));
    c.addTable(tab(50, "GG_PAIR"));
    c.addColumn(col("GG_PAIR", 10, "BM", "varchar", 10, 0, "F"));
    // Here the identity is only the second part of the key, which SQLite cannot number by itself.
    c.addColumn(col("GG_PAIR", 20, "XH", "identity", 0, 0, "F"));
    c.addColumn(col("GG_PAIR", 30, "PIC", "image"));
    c.addTable(tab(60, "BM_YP"));
    c.addColumn(col("BM_YP", 10, "BM", "varchar", 20, 0, "F"));
    // This ID is an ordinary nullable int, neither an identity nor part of the key.
    c.addColumn(col("BM_YP", 20, "ID", "int"));
    c.addColumn(col("BM_YP", 30, "JP", "varchar", 20));
    c.addColumn(col("BM_YP", 40, "TM", "varchar", 20));
    c.addTable(tab(70, "GG_OLD", "F"));  // in the catalogue only
    c.addColumn(col("GG_OLD", 10, "BM", "varchar", 10, 0, "F"));
    return c;
}

// Returns the column names in upper case so that both kinds compare equal, and an empty list if
// the table does not exist.
QStringList tableColumns(db::Connection& conn, const QString& table)
{
    QStringList names;
    // PostgreSQL folds unquoted names to lower case, so the table has to be looked up under that
    // form.
    const QSqlRecord r = conn.database().record(conn.kind() == db::Kind::PostgreSQL ? table.toLower() : table);
    for (int i = 0; i < r.count(); ++i)
        names << r.fieldName(i).toUpper();
    return names;
}

bool tableExists(db::Connection& conn, const QString& table)
{
    return !tableColumns(conn, table).isEmpty();
}

// The table name goes into the statement as it stands, so pass a plain identifier.
int rows(db::Connection& conn, const QString& table)
{
    return db::scalar(conn, "SELECT COUNT(*) FROM " + table).toInt();
}

}  // namespace

TEST(CreateTableSql, StatementsOnEachKind)
{
    const Catalogue c = testCatalogue();
    struct Case { QString table; db::Kind kind; QString sql; };
    // The expected text is compared in full, including spacing. A column with a default carries no
    // "null" word, and a not-null column carries "not null". On SQLite numeric becomes REAL, with
    // the scale left out of the type. GG_LOG needs no trigger there: a single INTEGER key column
    // is an alias of the rowid and is numbered by SQLite itself.
    const std::vector<Case> cases = {
        {"BM_QSJG", db::Kind::SQLite,
         "create table BM_QSJG(BM varchar(10) not null,MC varchar(50) null,QY_FLAG varchar(1) null,"
         "constraint BM_QSJG_INDEX PRIMARY KEY(BM))"},
        {"BM_QSJG", db::Kind::PostgreSQL,
         "create table BM_QSJG(BM varchar(10) not null,MC varchar(50) null,QY_FLAG varchar(1) null,"
         "constraint BM_QSJG_INDEX PRIMARY KEY(BM))"},
        {"XSD_MX", db::Kind::PostgreSQL,
         "create table XSD_MX(ID varchar(30) not null,NB integer not null,SL numeric(16,4) null,JE numeric(16,2) default 0,"
         "RQ timestamp(0) default LOCALTIMESTAMP(0),constraint XSD_MX_INDEX PRIMARY KEY(ID,NB))"},
        {"XSD_MX", db::Kind::SQLite,
         "create table XSD_MX(ID varchar(30) not null,NB INTEGER not null,SL REAL null,JE REAL default 0,"
         "RQ TEXT default (strftime('%Y-%m-%d %H:%M:%S','now','localtime')),constraint XSD_MX_INDEX PRIMARY KEY(ID,NB))"},
        {"GG_LOG", db::Kind::PostgreSQL,
         "create table GG_LOG(ID integer GENERATED BY DEFAULT AS IDENTITY not null,\"default\" integer null,"
         "CONTENT varchar(300) null,constraint GG_LOG_INDEX PRIMARY KEY(ID))"},
        {"GG_LOG", db::Kind::SQLite,
         "create table GG_LOG(ID INTEGER not null,\"Default\" INTEGER null,CONTENT varchar(300) null,"
         "constraint GG_LOG_INDEX PRIMARY KEY(ID))"},
        {"GG_PAIR", db::Kind::SQLite,  // an identity inside a composite key is numbered by a trigger
         "create table GG_PAIR(BM varchar(10) not null,XH INTEGER,PIC BLOB null,constraint GG_PAIR_INDEX PRIMARY KEY(BM,XH))"},
        {"GG_PAIR", db::Kind::PostgreSQL,
         "create table GG_PAIR(BM varchar(10) not null,XH integer GENERATED BY DEFAULT AS IDENTITY not null,PIC bytea null,"
         "constraint GG_PAIR_INDEX PRIMARY KEY(BM,XH))"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(AccountSetBuilder::BuildCreateTableSql(c, k.table, k.kind), k.sql)
            << k.table.toStdString() << (k.kind == db::Kind::SQLite ? " SQLite" : " PostgreSQL");

    // A not-null column never takes its default; a table without a not-null column has no key.
    Catalogue odd;
    odd.addTable(tab(1, "T1"));
    // The expected statement has "not null" for BM and no trace of default 'x'.
    odd.addColumn(col("T1", 10, "BM", "varchar", 300, 0, "F", "default 'x'"));
    odd.addColumn(col("T1", 20, "N", "numeric", 16, 4, "y"));  // "y…" reads as nullable
    EXPECT_EQ(AccountSetBuilder::BuildCreateTableSql(odd, "T1", db::Kind::SQLite),
              "create table T1(BM varchar(300) not null,N REAL null,constraint T1_INDEX PRIMARY KEY(BM))");
    odd.addTable(tab(2, "T2"));
    odd.addColumn(col("T2", 10, "MC", "varchar", 10));
    EXPECT_TRUE(AccountSetBuilder::BuildCreateTableSql(odd, "T2", db::Kind::PostgreSQL).endsWith("PRIMARY KEY())"));
}

// Records each question the builder asks and replies from a prepared list. Since an empty list
// means Yes, a test that expects no failure must check that questions is empty; a true result
// alone would not show it.
class BuilderTest : public testkit::BothKinds {
protected:
    QStringList questions;
    QList<bool> answers;  // answered in order; Yes when none left
    AccountSetBuilder builder(const Catalogue& c)
    {
        // The callback captures the fixture, so a builder must not outlive the test that made it.
        return AccountSetBuilder(conn(), c, [this](const QString& q) {
            questions << q;
            return answers.isEmpty() ? true : answers.takeFirst();
        });
    }
};

TEST_P(BuilderTest, BuildsTablesIndexesAndExtraColumns)
{
    const Catalogue c = testCatalogue();
    conn().execute("CREATE TABLE BM_YP (BM varchar(20))");  // a leftover is dropped and rebuilt
    AccountSetBuilder b = builder(c);
    b.setExtraColumns(2);
    ASSERT_TRUE(b.CreateSystemTables());
    // A failed table would have been answered with Yes and passed over, so this is the check that
    // nothing failed.
    EXPECT_TRUE(questions.isEmpty()) << questions.join("\n").toStdString();
    for (const char* t : {"GG_TB_ZB", "GG_TB_MX", "BM_QSJG", "GG_QX", "XSD_MX", "GG_LOG", "GG_PAIR", "BM_YP"})
        EXPECT_TRUE(tableExists(conn(), t)) << t;
    EXPECT_FALSE(tableExists(conn(), "GG_OLD"));
    EXPECT_EQ(tableColumns(conn(), "BM_YP"), (QStringList{"BM", "ID", "JP", "TM"}));
    // Two extra columns mean C1 and C2, preceded by CMFB. BM_YP above gets none of them, so the
    // extension does not apply to every table.
    EXPECT_EQ(tableColumns(conn(), "XSD_MX"), (QStringList{"ID", "NB", "SL", "JE", "RQ", "CMFB", "C1", "C2"}));

    // Identity columns number themselves, also inside a composite key; defaults apply.
    db::exec(conn(), "INSERT INTO GG_LOG (CONTENT) VALUES ('a')");
    db::exec(conn(), "INSERT INTO GG_LOG (CONTENT) VALUES ('b')");
    EXPECT_EQ(db::scalar(conn(), "SELECT max(ID) FROM GG_LOG").toInt(), 2);
    db::exec(conn(), "INSERT INTO GG_PAIR (BM) VALUES ('x')");
    db::exec(conn(), "INSERT INTO GG_PAIR (BM) VALUES ('x')");
    // Both rows share BM 'x', so only different XH values keep the composite key unique. The
    // numbers themselves are not fixed here.
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(DISTINCT XH) FROM GG_PAIR").toInt(), 2);
    db::exec(conn(), "INSERT INTO XSD_MX (ID, NB) VALUES ('d1', 1)");
    EXPECT_EQ(db::scalar(conn(), "SELECT JE FROM XSD_MX").toDouble(), 0.0);
    const QDateTime rq = db::toDateTime(db::scalar(conn(), "SELECT RQ FROM XSD_MX"));
    // The default is local time, hence the comparison with the local clock; five seconds allow for
    // a slow run.
    EXPECT_LT(std::abs(rq.secsTo(QDateTime::currentDateTime())), 5);

    // The fixed index on GG_QX exists: a second create of it fails.
    EXPECT_THROW(conn().execute("Create index INDEX_GG_QX_ZJF on GG_QX(ZJF)"), db::DbError);
}

TEST_P(BuilderTest, AFailedTableAsksAndNoStopsEverything)
{
    Catalogue c = testCatalogue();
    // ID 15 puts this table between BM_QSJG (10) and GG_QX (20), although it is added last. It has
    // no not-null column, so its statement ends in PRIMARY KEY(), which the database rejects.
    c.addTable(tab(15, "GG_NOKEY"));
    c.addColumn(col("GG_NOKEY", 10, "MC", "varchar", 10));
    answers = {false};
    AccountSetBuilder b = builder(c);
    b.setExtraColumns(1);
    EXPECT_FALSE(b.CreateSystemTables());
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("创建系统表GG_NOKEY失败！原因："))) << questions[0].toStdString();
    EXPECT_TRUE(questions[0].endsWith(QStringLiteral("继续吗？")));
    EXPECT_TRUE(tableExists(conn(), "BM_QSJG"));   // built before the failure
    EXPECT_FALSE(tableExists(conn(), "GG_QX"));    // nothing after it
    EXPECT_FALSE(tableColumns(conn(), "XSD_MX").contains("CMFB"));

    questions.clear();
    answers = {true};
    // The second run starts over on a database that still holds the tables of the first. Only
    // GG_NOKEY raises a question, so leftovers such as BM_QSJG do not count as failures.
    AccountSetBuilder again = builder(c);
    EXPECT_TRUE(again.CreateSystemTables());
    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(tableExists(conn(), "XSD_MX"));
}

TEST_P(BuilderTest, BaseDataAndCatalogueCopy)
{
    const Catalogue c = testCatalogue();
    // Holds only base data; the table structure still comes from c.
    Catalogue shipped;
    // NOSUCH is not a column of GG_QX, yet both rows are expected to arrive: unknown columns in
    // the data are left out instead of failing the table.
    shipped.setBaseData("GG_QX", ParseTsv("ZJF\tMC\tNOSUCH\nSEE_CB\t查看成本\tdropped\nYPTZ\t药品调整\t\\N\n", "GG_QX"));
    shipped.setBaseData("BM_YP", ParseTsv("BM\tJP\n0001\tamxl\n", "BM_YP"));
    // The second row has "x" for the integer NB. SQLite would accept such text in an INTEGER
    // column, so the same refusal on both kinds cannot rest on the column type alone.
    shipped.setBaseData("XSD_MX", ParseTsv("ID\tNB\tSL\tRQ\nd1\t1\t1.234567\t2024-05-06\nd1\tx\t1\t\n", "XSD_MX"));
    AccountSetBuilder b = builder(c);
    b.setBaseDataSource(shipped);
    ASSERT_TRUE(b.CreateSystemTables());
    answers = {true};
    // The argument false stands for a production set, which is why BM_YP stays empty below
    // although data was supplied for it.
    ASSERT_TRUE(b.LoadBaseData(false));

    EXPECT_EQ(rows(conn(), "GG_QX"), 2);
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM GG_QX WHERE ZJF='SEE_CB'").toString(), QStringLiteral("查看成本"));
    EXPECT_EQ(rows(conn(), "BM_YP"), 0) << "a production set gets no shipped medicines";
    // The bad row of XSD_MX fails its table as a whole; the user went on.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("导入XSD_MX失败！原因：")));
    EXPECT_TRUE(questions[0].endsWith(QStringLiteral("。继续吗？")));
    // The valid first row is gone as well, so a table is loaded completely or not at all.
    EXPECT_EQ(rows(conn(), "XSD_MX"), 0);

    // Every catalogue row is copied, also those of tables that are not built.
    EXPECT_EQ(rows(conn(), "GG_TB_ZB"), c.tables().size());
    EXPECT_EQ(rows(conn(), "GG_TB_MX"), c.allColumns().size());
    EXPECT_EQ(db::scalar(conn(), "SELECT DisplayName FROM GG_TB_ZB WHERE TableName='GG_OLD'").toString(), QStringLiteral("GG_OLD表"));
    EXPECT_EQ(db::scalar(conn(), "SELECT LX FROM GG_TB_MX WHERE TableName='XSD_MX' AND MC='SL'").toString(), "numeric");
}

TEST_P(BuilderTest, DemonstrationSetGetsMedicinesAndNoStopsBeforeTheCopy)
{
    Catalogue c = testCatalogue();
    c.addTable(tab(80, "GG_LATE"));
    c.addColumn(col("GG_LATE", 10, "BM", "varchar", 10, 0, "F"));
    Catalogue shipped;
    shipped.setBaseData("BM_YP", ParseTsv("BM\tJP\n0001\tamxl\n0002\tbl\n", "BM_YP"));
    shipped.setBaseData("GG_LOG", ParseTsv("ID\tCONTENT\n5\tfirst\n", "GG_LOG"));
    // The second "A" violates the primary key and makes this table fail.
    shipped.setBaseData("GG_LATE", ParseTsv("BM\nA\nA\n", "GG_LATE"));
    AccountSetBuilder b = builder(c);
    b.setBaseDataSource(shipped);
    ASSERT_TRUE(b.CreateSystemTables());
    answers = {false};
    EXPECT_FALSE(b.LoadBaseData(true));
    // Tables loaded before the stop keep their rows; only the failing table is undone.
    EXPECT_EQ(rows(conn(), "BM_YP"), 2);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("导入GG_LATE失败！原因：")));
    EXPECT_EQ(rows(conn(), "GG_LATE"), 0) << "a failed table keeps none of its rows";
    EXPECT_EQ(rows(conn(), "GG_TB_ZB"), 0) << "stopping leaves out the catalogue copy";
    // Shipped identity values are kept and the numbering goes on after them.
    db::exec(conn(), "INSERT INTO GG_LOG (CONTENT) VALUES ('next')");
    // The shipped row has ID 5, so the next number must be 6. Numbering that started again at 1
    // would collide with shipped rows sooner or later.
    EXPECT_EQ(db::scalar(conn(), "SELECT ID FROM GG_LOG WHERE CONTENT='next'").toInt(), 6);
}

INSTANTIATE_BOTH_KINDS(BuilderTest);

// The same rows written to a set of each kind read back the same, rounded to each column's scale
// and with date-times always carrying their time.
TEST(BuilderBothKinds, SameValuesOnBothKinds)
{
    // Both databases are needed within one test, so this is a plain TEST and not one run per kind.
    REQUIRE_POSTGRES();
    const Catalogue c = testCatalogue();
    testkit::TestDatabase lite(db::Kind::SQLite), pg(db::Kind::PostgreSQL);
    QList<QStringList> seen;
    for (testkit::TestDatabase* d : {&lite, &pg}) {
        // The callback answers No, so any failed table ends the build and the assert reports it.
        AccountSetBuilder b(d->conn(), c, [](const QString&) { return false; });
        ASSERT_TRUE(b.CreateSystemTables());
        db::Connection& k = d->conn();
        const QString ins = "INSERT INTO XSD_MX (ID, NB, SL, JE, RQ) VALUES (:id, :nb, :sl, :je, :rq)";
        // SL has scale 4 and JE scale 2, so 1.234567 is stored as 1.2346 and 2.005 as 2.01. The
        // double nearest to 2.005 lies slightly below it, so rounding the raw binary value would
        // give 2.00 instead. The date without a time must come back as midnight.
        db::exec(k, ins, {{"id", "a"}, {"nb", 1}, {"sl", 1.234567}, {"je", 2.005}, {"rq", "2024-05-06"}});
        // Rounding goes away from zero for negatives too: -0.00006 becomes -0.0001. One third
        // becomes 0.33.
        db::exec(k, ins, {{"id", "a"}, {"nb", 2}, {"sl", -0.00006}, {"je", 1.0 / 3}, {"rq", QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))}});
        db::exec(k, ins, {{"id", "a"}, {"nb", 3}, {"sl", 12345.67891}, {"je", QVariant()}, {"rq", "2024-12-31 23:59:59"}});
        // Shows that updates are rounded as well, and that the insert was already rounded. The
        // stored 12345.6789 times 3 plus 0.000049 is 37037.036749, which rounds to 37037.0367. Had
        // the insert kept 12345.67891, the result would be 37037.0368.
        db::exec(k, "UPDATE XSD_MX SET SL = SL * 3 + 0.000049 WHERE NB = 3");
        QStringList out;
        db::Query q(k, "SELECT NB, SL, JE, RQ FROM XSD_MX ORDER BY NB");
        q.exec();
        // Six decimals are printed, more than either scale, so digits that escaped rounding would
        // be visible. Null is written as a word to keep it apart from zero.
        while (q.next())
            out << QString("%1|%2|%3|%4")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).isNull() ? QString("null") : QString::number(q.value(1).toDouble(), 'f', 6))
                       .arg(q.value(2).isNull() ? QString("null") : QString::number(q.value(2).toDouble(), 'f', 6))
                       .arg(db::toDateTime(q.value(3)).toString("yyyy-MM-dd hh:mm:ss"));
        seen << out;
        if (d == &lite) {
            // Reads the raw text that SQLite stored. The loop above goes through toDateTime, which
            // could hide a missing time part.
            EXPECT_EQ(db::scalar(k, "SELECT RQ FROM XSD_MX WHERE NB = 1").toString(), "2024-05-06 00:00:00");
        }
    }
    // The first check shows that the kinds agree, the second that the shared result is the right
    // one.
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], (QStringList{"1|1.234600|2.010000|2024-05-06 00:00:00", "2|-0.000100|0.330000|2024-01-02 03:04:05",
                                    "3|37037.036700|null|2024-12-31 23:59:59"}));
}
