/*
 * Checks the life of an exchange file from creation to acceptance or refusal. A writer creates it,
 * declares tables from the account set's catalogue, takes rows through CopyRows and seals it with
 * a head and a key; a reader then opens it and verifies kind, key and, where asked, department.
 * The sealedFile helper runs those writer calls in the order they need, verify runs the reader's,
 * and tamper edits the result between the two. Expected problems are compared as text and reason
 * in one string, and the files lie in a temporary directory owned by the fixture.
 */
#include "exchange/ExchangeFile.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace exchange;

namespace {

const QString kKey = QStringLiteral("chain key");

// Joins both parts with '|' so one comparison covers them and section('|', 0, 0) can pick the text
// alone. No problem gives a null string, which QString compares equal to "", so a success is
// written as "" in the expectations.
QString problemText(const std::optional<Problem>& p) { return p ? p->text + u'|' + p->reason : QString(); }

class ExchangeFileTest : public testkit::BothKinds {
protected:
    ExchangeFileTest() : BothKinds(testkit::Contents::BaseData) {}

    // A catalogue table of the set's own GG_TB_MX (the exchange reads that, not the built-in one).
    void catalogueTable(const QString& table, const QList<std::tuple<QString, QString, int, int, QString>>& columns)
    {
        // Earlier rows go first, so the table has exactly the listed columns and an empty list
        // leaves it with no catalogue rows at all. XH then rises in steps of ten from 20 in list
        // order, which is the order the declared columns are compared in.
        db::exec(conn(), "delete from GG_TB_MX where TableName=:t", {{"t", table}});
        int xh = 10;
        for (const auto& [mc, lx, kd, xsw, allowNull] : columns)
            db::exec(conn(),
                     "insert into GG_TB_MX (TableName, XH, MC, LX, KD, XSW, AllowNull) values (:t, :xh, :mc, :lx, :kd, :xsw, :an)",
                     {{"t", table}, {"xh", xh += 10}, {"mc", mc}, {"lx", lx}, {"kd", kd}, {"xsw", xsw}, {"an", allowNull}});
    }

    QString path(const QString& name) const { return dir_.filePath(name); }

    // A sealed base-data file of three units and two departments, as the head office "0001" sends it.
    QString sealedFile(FileKind kind = FileKind::BaseData, const QString& key = kKey, const QString& dept = "0001")
    {
        // The table is emptied so the three rows below are its whole content; the count check
        // after CopyRows and the damage cases that name codes 01 to 03 depend on it.
        db::exec(conn(), "delete from BM_JX");
        for (const char* code : {"01", "02", "03"})
            db::exec(conn(), "insert into BM_JX (BM, MC) values (:b, :m)", {{"b", code}, {"m", QString("单位") + code}});
        const QString file = path("BaseData.db");
        // The target name is given here, but until Seal the content lies beside it as a .part
        // file. A table must be created in the file before rows are copied into it, and Seal comes
        // last because it covers what was written.
        ExchangeWriter w(file);
        EXPECT_FALSE(w.Create());
        EXPECT_FALSE(w.CreateTable(conn(), "BM_JX"));
        db::Query q(conn(), "select * from BM_JX order by BM");
        q.exec();
        // CopyRows returns the number of rows it wrote. The query must already be executed when it
        // is handed over.
        EXPECT_EQ(CopyRows(q, w.file(), db::Name("BM_JX")), 3);
        EXPECT_FALSE(w.CreateTable(conn(), "BM_BM"));
        db::Query d(conn(), "select * from BM_BM");
        d.exec();
        CopyRows(d, w.file(), db::Name("BM_BM"));
        // Kind, department and time of creation travel in the head. The two empty fields are left
        // unset, since the checks here don't look at them.
        EXPECT_FALSE(w.Seal(FileHead{kind, dept, {}, {}, QDateTime::currentDateTime()}, key));
        return file;
    }

    // Open and Verify fail with different texts, so the first problem is returned as it is. A file
    // that is not there therefore shows the connection's message and never reaches Verify. An
    // unset department means the sender is not compared.
    std::optional<Problem> verify(const QString& file, FileKind kind = FileKind::BaseData,
                                  const std::optional<QString>& dept = {}, const QString& key = kKey)
    {
        ExchangeReader r;
        if (auto p = r.Open(file))
            return p;
        return r.Verify(kind, key, dept);
    }

    // Changes the file as an outsider would, with SQL on it.
    static void tamper(const QString& file, const std::function<void(db::Connection&)>& change)
    {
        // A separate connection stands in for a foreign program: it goes through neither writer
        // nor reader, so the seal is not renewed after the change.
        db::Connection c;
        db::ConnectParams p;
        p.file = file;
        c.open(p);
        change(c);
        // Leaving write-ahead logging, if it was on, folds the log into the main file, so the
        // change is in the file itself and no side file is needed by the next reader.
        c.execute("PRAGMA journal_mode=DELETE");
        c.close();
    }

    // Removes itself with all files when the fixture goes. Each test has its own fixture object,
    // so equal file names in different tests don't meet.
    QTemporaryDir dir_;
};

// Shows how catalogue rows turn into column declarations: a width above 255 is cut (300 becomes
// 255), numeric keeps "(18,4)", and in these cases the columns with AllowNull "F" are both not
// null and part of the primary key.
TEST_P(ExchangeFileTest, TablesFollowTheSetsCatalogue)
{
    using Cols = QList<std::tuple<QString, QString, int, int, QString>>;
    const struct {
        const char* name;
        Cols columns;
        QString declared;  // the file's columns as "name type notnull pk;…", empty when refused
        QString reason;
    } cases[] = {
        {"wide text is capped at 255", Cols{{"BM", "varchar", 20, 0, "F"}, {"SM", "varchar", 300, 0, "T"}},
         "BM varchar(20) 1 1;SM varchar(255) 0 0;", {}},
        {"numeric keeps precision and scale", Cols{{"ID", "varchar", 30, 0, "F"}, {"XH", "int", 0, 0, "F"}, {"JE", "numeric", 18, 4, "T"}},
         "ID varchar(30) 1 1;XH int 1 2;JE numeric(18,4) 0 0;", {}},
        {"other types pass unchanged", Cols{{"ID", "identity", 0, 0, "F"}, {"RQ", "datetime", 0, 0, "T"}, {"TP", "image", 0, 0, "T"}},
         "ID identity 1 1;RQ datetime 0 0;TP image 0 0;", {}},
        {"no key column is refused", Cols{{"BM", "varchar", 20, 0, "T"}}, {}, "表[JK_TEST]没有主键字段"},
        {"no catalogue rows is refused", Cols{}, {}, "数据表目录中没有表[JK_TEST]的字段"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        catalogueTable("JK_TEST", c.columns);
        // The same name serves all cases because none is sealed: the writer drops its part file
        // when it goes out of scope at the end of the pass.
        ExchangeWriter w(path("t.db"));
        ASSERT_FALSE(w.Create());
        const std::optional<Problem> p = w.CreateTable(conn(), "JK_TEST");
        if (c.declared.isEmpty()) {
            // A refused table gives the fixed text first and the cause after the bar; there is
            // nothing in the file to inspect, so the pass ends here.
            EXPECT_EQ(problemText(p), "创建JK_TEST失败！|" + c.reason);
            continue;
        }
        ASSERT_FALSE(p) << problemText(p).toStdString();
        // SQLite's pk is the one-based place of a column in the key and 0 outside it. With ID and
        // XH as key columns the result is therefore "1 1" and "1 2" after their types.
        db::Query q(w.file(), "select name, type, \"notnull\", pk from pragma_table_info('JK_TEST')");
        q.exec();
        QString got;
        while (q.next())
            got += q.value(0).toString() + ' ' + q.value(1).toString().toLower() + ' ' + q.value(2).toString() + ' ' + q.value(3).toString() + ';';
        EXPECT_EQ(got, c.declared);
        // Only the text is compared, because the reason for a duplicate table comes from the
        // database and is not fixed here.
        EXPECT_EQ(problemText(w.CreateTable(conn(), "JK_TEST")).section('|', 0, 0), "创建JK_TEST失败！")
            << "a table already in the file";
    }
}

TEST_P(ExchangeFileTest, RowsAreCopiedByColumnName)
{
    // Source and target overlap in BM and MC only: JE, RQ and ONLY_FILE have no source column and
    // must stay null, while the source's JP has no place in the target and must be left out.
    catalogueTable("JK_TEST", {{"BM", "varchar", 20, 0, "F"}, {"MC", "varchar", 40, 0, "T"}, {"JE", "numeric", 18, 2, "T"},
                               {"RQ", "datetime", 0, 0, "T"}, {"ONLY_FILE", "varchar", 5, 0, "T"}});
    ExchangeWriter w(path("t.db"));
    ASSERT_FALSE(w.Create());
    ASSERT_FALSE(w.CreateTable(conn(), "JK_TEST"));
    // A source of more rows than one statement takes, with a column the target lacks, a quote and a null.
    db::exec(conn(), "delete from BM_JX");
    // Codes are padded to four digits so that text order equals number order. Row 5 holds the
    // quote and row 6 the null, which must survive as a null and not as empty text.
    for (int i = 0; i < 700; ++i)
        db::exec(conn(), "insert into BM_JX (BM, MC) values (:b, :m)",
                 {{"b", QString::asprintf("%04d", i)}, {"m", i == 5 ? QVariant(QString("O'Neil")) : i == 6 ? QVariant() : QVariant("n")}});
    db::Query q(conn(), "select BM, MC, 'x' as JP from BM_JX order by BM");
    q.exec();
    EXPECT_EQ(CopyRows(q, w.file(), db::Name("JK_TEST")), 700);
    EXPECT_EQ(db::scalar(w.file(), "select count(*) from JK_TEST").toInt(), 700);
    EXPECT_EQ(db::scalar(w.file(), "select MC from JK_TEST where BM='0005'").toString(), "O'Neil");
    EXPECT_TRUE(db::scalar(w.file(), "select MC from JK_TEST where BM='0006'").isNull());
    EXPECT_TRUE(db::scalar(w.file(), "select ONLY_FILE from JK_TEST where BM='0007'").isNull());
}

TEST_P(ExchangeFileTest, ASealedFileIsAcceptedAndUnsealedOnesNeverLieUnderTheName)
{
    const QString file = sealedFile();
    EXPECT_EQ(problemText(verify(file)), "");
    // The finished file must not be readable by group or others, as it holds business data.
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_FALSE(QFileInfo::exists(file + ".part"));
    ExchangeReader r;
    ASSERT_FALSE(r.Open(file));
    // Verify comes before head() is read, so the department compared below is from a file whose
    // seal has been checked.
    ASSERT_FALSE(r.Verify(FileKind::BaseData, kKey));
    EXPECT_EQ(r.head().department, "0001");
    EXPECT_TRUE(r.hasTable("BM_JX"));
    EXPECT_FALSE(r.hasTable("BM_YP"));

    // A run that stops before its seal leaves the earlier file as it was, and no part file.
    const QByteArray before = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    {
        // The inner block matters: the writer's destructor runs at its end, unsealed, and must
        // remove the part file without touching the sealed one.
        ExchangeWriter w(file);
        ASSERT_FALSE(w.Create());
        ASSERT_FALSE(w.CreateTable(conn(), "BM_JX"));
        EXPECT_TRUE(QFileInfo::exists(file + ".part"));
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_FALSE(QFileInfo::exists(file + ".part"));
}

TEST_P(ExchangeFileTest, DamagedFilesAreRefusedWithTheirReason)
{
    // Turns a statement into a change that tamper can run. Only the pointer is captured, which is
    // enough because the statements are literals.
    const auto sql = [](const char* statement) { return [statement](db::Connection& c) { c.execute(statement); }; };
    const struct {
        const char* name;
        std::function<void(const QString&)> damage;
        FileKind kind;
        std::optional<QString> dept;
        QString key;
        QString reason;
    } cases[] = {
        {"cut in half", [](const QString& f) { QFile(f).resize(QFileInfo(f).size() / 2); }, FileKind::BaseData, {}, kKey, DamagedReason()},
        {"a row dropped", [&](const QString& f) { tamper(f, sql("delete from BM_JX where BM='02'")); }, FileKind::BaseData, {}, kKey, DamagedReason()},
        {"a row appended twice",
         [&](const QString& f) { tamper(f, sql("insert into BM_JX (BM, MC) select '04', MC from BM_JX where BM='03'")); },
         FileKind::BaseData, {}, kKey, DamagedReason()},
        {"rows in another order",
         [&](const QString& f) {
             // Same rows, same count, other order: the counts still match, so the refusal has to
             // come from the seal, with the changed reason and not the damaged one.
             tamper(f, [](db::Connection& c) {
                 c.execute("create table K as select * from BM_JX order by BM desc");
                 c.execute("delete from BM_JX");
                 c.execute("insert into BM_JX select * from K");
                 c.execute("drop table K");
             });
         },
         FileKind::BaseData, {}, kKey, ChangedReason()},
        {"a value changed", [&](const QString& f) { tamper(f, sql("update BM_JX set MC='盒' where BM='01'")); }, FileKind::BaseData, {}, kKey, ChangedReason()},
        {"the counts rewritten to match",
         [&](const QString& f) {
             // The manifest is lowered along with the rows, 3 to 2, so the count check passes and
             // only the keyed seal can notice. The plain deletion above stops earlier, at the
             // counts.
             tamper(f, [](db::Connection& c) {
                 c.execute("delete from BM_JX where BM='02'");
                 c.execute("update JK_MANIFEST set SL=SL-1 where MC='BM_JX'");
             });
         },
         FileKind::BaseData, {}, kKey, ChangedReason()},
        {"a table slipped in", [&](const QString& f) { tamper(f, sql("create table BM_YG (BM text primary key)")); }, FileKind::BaseData, {}, kKey, ChangedReason()},
        {"the manifest gone", [&](const QString& f) { tamper(f, sql("drop table JK_MANIFEST")); }, FileKind::BaseData, {}, kKey, DamagedReason()},
        {"the wrong key", [](const QString&) {}, FileKind::BaseData, {}, "another key", ChangedReason()},
        {"the wrong kind", [](const QString&) {}, FileKind::BusinessData, {}, kKey, WrongKindReason()},
        {"another store's file", [](const QString&) {}, FileKind::BaseData, QString("0002"), kKey, OtherStoreReason()},
        {"not a database",
         [](const QString& f) {
             QFile x(f);
             x.open(QIODevice::WriteOnly | QIODevice::Truncate);
             x.write(QByteArray(8192, 'x'));
         },
         FileKind::BaseData, {}, kKey, DamagedReason()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sealed afresh in each pass, so damage from one case can't reach the next.
        const QString file = sealedFile();
        c.damage(file);
        EXPECT_EQ(problemText(verify(file, c.kind, c.dept, c.key)), VerifyFailedText() + u'|' + c.reason);
    }
    // A missing file fails in Open, hence the other text.
    EXPECT_EQ(problemText(verify(path("none.db"))).section('|', 0, 0), "数据库链接失败！");
    // The file is still called BaseData.db here; kind and department are taken from its head, not
    // from its name.
    EXPECT_EQ(problemText(verify(sealedFile(FileKind::BusinessData, kKey, "0002"), FileKind::BusinessData, QString("0002"))), "")
        << "the store's own file";
}

INSTANTIATE_BOTH_KINDS(ExchangeFileTest);

}  // namespace
