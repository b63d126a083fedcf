/*
 * Writes tables to files, one per table, in the Dat, Xls and Dbf formats, and reads them back,
 * both through the inout functions and through the window over them. The tests fill tables, export
 * into a temporary folder, change the database, import and compare text snapshots of the rows from
 * before and after. What the rules forbid is thrown as Refused, while a failed import throws a
 * DbError that names the table. The last test repeats export and import on a PostgreSQL login with
 * few rights and drops its role after the database.
 */
#include "TableInOut.h"
#include "TableTickList.h"
#include "ZT_InOutForm.h"
#include "session/DMForm.h"
#include "ui/XlsxReader.h"

#include "DataModuleTest.h"

#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using inout::Format;

class TableInOutTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorCode = "0000";
        // Kept as a string because the first test deletes the folder and creates it again at the
        // same path.
        folder_ = dir.path();
    }
    void lines()
    {
        // Covers what a format could lose: leading zeros in '0001', a fraction, seconds, an
        // apostrophe, full-width brackets, a row with nothing but its key, and zeros that must not
        // turn into NULL.
        db::exec(conn(), "insert into XSD_MX (ID, NB, YPBM, YPMC, SCRQ, SL, YXQX) values "
                         "('D1', 1, '0001', '阿莫西林胶囊（甲）', :d, 12.5, 24), ('D1', 2, '0002', NULL, NULL, NULL, NULL), "
                         "('D2', 1, '0010', 'O''Brien 片', :d2, 0, 0)",
                 {{"d", QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))}, {"d2", QDateTime(QDate(2025, 12, 31), QTime(0, 0))}});
    }
    QStringList rows(const QString& sql)
    {
        QStringList out;
        db::Query q(conn(), sql);
        q.exec();
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                // NULL gets a mark of its own; as plain text it would look the same as an empty
                // string. Date values get a fixed pattern so that snapshots compare exactly.
                cells << (v.isNull() ? QString("<null>")
                                     : v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().toString("yyyy-MM-dd hh:mm:ss")
                                                                                 : v.toString());
            }
            out << cells.join("|");
        }
        return out;
    }
    QStringList xsd()
    {
        // SQLite has no to_char, so its column is read as stored. The two forms may differ, since
        // a snapshot is only compared with another from the same database.
        return rows("select ID, NB, YPBM, YPMC, " + QString(conn().kind() == db::Kind::SQLite ? "SCRQ" : "to_char(SCRQ, 'YYYY-MM-DD HH24:MI:SS')") +
                    ", SL, YXQX from XSD_MX order by ID, NB");
    }
    // Makes every insert into the table fail until the caller drops the trigger, while deletes
    // still work. An import that replaces rows therefore fails halfway, after its delete.
    void failInsertsOf(const QString& table)
    {
        if (conn().kind() == db::Kind::SQLite) {
            conn().execute("create trigger no_insert before insert on " + table + " begin select raise(abort, 'rows held'); end");
        } else {
            conn().execute("create function no_insert() returns trigger language plpgsql as "
                           "$$ begin raise exception 'rows held'; end $$");
            conn().execute("create trigger no_insert before insert on " + table.toLower() +
                           " for each row execute function no_insert()");
        }
    }
    QTemporaryDir dir;
    QString folder_;
};

TEST_P(TableInOutTest, EachFormatCarriesValuesNullsAndDatesBothWays)
{
    // Dbf is left out because XSD_MX cannot be held in that format, as the next test shows.
    for (Format format : {Format::Dat, Format::Xls}) {
        SCOPED_TRACE(int(format));
        // The second pass inserts the same keys again, so the table has to be empty first.
        db::exec(conn(), "delete from XSD_MX");
        lines();
        const QStringList before = xsd();
        ASSERT_EQ(before.size(), 3);
        // The last flag of Export and Import says whether the administrator is asking. The flag
        // before it in Import chooses between replacing (true) and adding (false).
        inout::Export(conn(), {"XSD_MX"}, folder_, format, false);
        EXPECT_EQ(QDir(folder_).entryList(QDir::Files), QStringList{"XSD_MX" + inout::Extension(format)});

        // Makes the table differ from the file, so that equality afterwards proves the import
        // wrote the rows.
        db::exec(conn(), "update XSD_MX set YPMC='changed'");
        inout::Import(conn(), {"XSD_MX"}, folder_, format, true, false);
        EXPECT_EQ(xsd(), before);

        // 添加 of rows already there fails on their keys and writes nothing.
        EXPECT_THROW(inout::Import(conn(), {"XSD_MX"}, folder_, format, false, false), db::DbError);
        EXPECT_EQ(xsd(), before);
        db::exec(conn(), "delete from XSD_MX where ID='D2'");
        // D2 is gone and the two D1 rows become D9, which frees all three keys of the file: 2 rows
        // stay and 3 are added, 5 in all.
        db::exec(conn(), "update XSD_MX set ID='D9'");
        inout::Import(conn(), {"XSD_MX"}, folder_, format, false, false);
        EXPECT_EQ(db::scalar(conn(), "select count(*) from XSD_MX").toInt(), 5);

        // A file without rows: 替换 empties, 添加 leaves the table.
        db::exec(conn(), "delete from XSD_MX");
        // An empty table still produces a file, and that is what lets a replacing import empty the
        // table.
        inout::Export(conn(), {"XSD_MX"}, folder_, format, false);
        lines();
        inout::Import(conn(), {"XSD_MX"}, folder_, format, false, false);
        EXPECT_EQ(db::scalar(conn(), "select count(*) from XSD_MX").toInt(), 3);
        inout::Import(conn(), {"XSD_MX"}, folder_, format, true, false);
        EXPECT_EQ(db::scalar(conn(), "select count(*) from XSD_MX").toInt(), 0);
        // The next format expects to find its own file alone in the folder.
        QDir(folder_).removeRecursively();
        QDir().mkpath(folder_);
    }
}

TEST_P(TableInOutTest, DbaseFilesKeepGbkTextNullsAndTimesAndRefuseWhatTheyCannotHold)
{
    const auto smzf = [&] {
        return rows("select ID, DJID, FS, JE, ZT, " +
                    QString(conn().kind() == db::Kind::SQLite ? "SJ" : "to_char(SJ, 'YYYY-MM-DD HH24:MI:SS')") +
                    ", XX from JS_SMZF order by ID");
    };
    // The second row has nothing but its key, so each field type of the format has to carry a
    // NULL.
    db::exec(conn(), "insert into JS_SMZF (ID, DJID, FS, JE, ZT, SJ, XX) values "
                     "('1', 'XSD01', '微信支付', 12.34, 1, :t, '张三''s 备注'), ('2', NULL, NULL, NULL, NULL, NULL, NULL)",
             {{"t", QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))}});
    const QStringList before = smzf();
    inout::Export(conn(), {"JS_SMZF"}, folder_, Format::Dbf, false);
    EXPECT_EQ(QDir(folder_).entryList(QDir::Files), QStringList{"JS_SMZF.dbf"});
    QFile f(inout::FileFor(folder_, "JS_SMZF", Format::Dbf));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Looks at the raw bytes because a round trip alone cannot show the encoding: a writer and a
    // reader that share a wrong one would still agree.
    EXPECT_TRUE(f.readAll().contains(QByteArray("\xce\xa2\xd0\xc5", 4))) << "微信 in GBK";
    f.close();
    db::exec(conn(), "update JS_SMZF set FS='x'");
    inout::Import(conn(), {"JS_SMZF"}, folder_, Format::Dbf, true, false);
    EXPECT_EQ(smzf(), before);

    // A table with a long column name is refused before any file, even one for a table before it.
    QFile::remove(inout::FileFor(folder_, "JS_SMZF", Format::Dbf));
    try {
        // JS_SMZF fits the format and comes first, so the empty folder below shows that every
        // table is checked before the first file is written. A dBASE field name holds at most ten
        // characters.
        inout::Export(conn(), {"JS_SMZF", "XSD_MX"}, folder_, Format::Dbf, false);
        ADD_FAILURE() << "not refused";
    } catch (const inout::Refused& e) {
        // The exception is caught by hand because its text matters: it has to name the table that
        // cannot be exported, not the first in the list.
        EXPECT_TRUE(e.text().startsWith("[表]XSD_MX不能导出为DBF文件：")) << e.text().toStdString();
    }
    EXPECT_TRUE(QDir(folder_).entryList(QDir::Files).isEmpty());

    // A value longer than its field fails the export rather than being cut; the folder stays empty.
    db::exec(conn(), "update JS_SMZF set XX=:x where ID='1'", {{"x", QString(200, QChar(0x836F))}});
    // The 200 characters take two bytes each in GBK, 400 in all, while a dBASE character field
    // holds at most 254.
    EXPECT_THROW(inout::Export(conn(), {"JS_SMZF"}, folder_, Format::Dbf, false), db::DbError);
    EXPECT_TRUE(QDir(folder_).entryList(QDir::Files).isEmpty());
}

TEST_P(TableInOutTest, AnImportIsOneTransactionAndAMissingFileIsSkipped)
{
    lines();
    db::exec(conn(), "insert into BM_WLDW (BM, MC) values ('W1', '甲')");
    inout::Export(conn(), {"BM_WLDW", "XSD_MX"}, folder_, Format::Dat, false);
    // From here the database says 乙 and the file 甲, so the value tells which of the two won.
    db::exec(conn(), "update BM_WLDW set MC='乙'");
    db::exec(conn(), "insert into BM_BM (BM, MC) values ('Z9', 'kept')");
    const QStringList before = xsd();

    // The second table fails: the first keeps its rows as they were before the import.
    failInsertsOf("XSD_MX");
    try {
        inout::Import(conn(), {"BM_WLDW", "XSD_MX"}, folder_, Format::Dat, true, false);
        ADD_FAILURE() << "no failure";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().startsWith("[XSD_MX]")) << e.message().toStdString();
    }
    // BM_WLDW had already been replaced when XSD_MX failed; 乙 is back only because both tables
    // share one transaction.
    EXPECT_EQ(db::scalar(conn(), "select MC from BM_WLDW where BM='W1'").toString(), "乙");
    EXPECT_EQ(xsd(), before);
    conn().execute(conn().kind() == db::Kind::SQLite ? "drop trigger no_insert" : "drop trigger no_insert on xsd_mx");

    // BM_BM has no file: neither emptied nor named.
    EXPECT_EQ(inout::Import(conn(), {"BM_WLDW", "BM_BM"}, folder_, Format::Dat, true, false), QStringList{"BM_WLDW"});
    EXPECT_EQ(db::scalar(conn(), "select MC from BM_WLDW where BM='W1'").toString(), "甲");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_BM where BM='Z9'").toInt(), 1);

    // Each value is checked against its column: a text longer than the column is refused by name
    // (SQLite itself would keep it).
    {
        // A Dat file is itself an SQLite database and can be changed directly. The block closes
        // this connection before the import opens the file.
        db::Connection f;
        db::ConnectParams p;
        p.file = inout::FileFor(folder_, "BM_WLDW", Format::Dat);
        f.open(p);
        db::exec(f, "update BM_WLDW set MC=:mc", {{"mc", QString(300, QChar(0x7532))}});
    }
    try {
        inout::Import(conn(), {"BM_WLDW"}, folder_, Format::Dat, true, false);
        ADD_FAILURE() << "not refused";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().startsWith("[BM_WLDW]字段[MC]")) << e.message().toStdString();
    }
    // The value is 甲 from the last good import: the refused row did not cost the table its old
    // content.
    EXPECT_EQ(db::scalar(conn(), "select MC from BM_WLDW where BM='W1'").toString(), "甲");
}

TEST_P(TableInOutTest, HashesNeverReachAFileAndSystemTablesAreTheAdministratorsOnly)
{
    db::exec(conn(), "delete from BM_YG");
    db::exec(conn(), "insert into BM_YG (BM, MC, MM) values ('0001', '张三', 'secret-hash')");
    // Not "admin": refused before any file.
    for (const QString& table : QStringList{"BM_YG", "GG_XTBL", "GG_LOG"}) {
        // XSD_MX is open to everyone, yet one forbidden table refuses the whole list, and no file
        // is left for XSD_MX either.
        EXPECT_THROW(inout::Export(conn(), {"XSD_MX", table}, folder_, Format::Dat, false), inout::Refused);
        EXPECT_THROW(inout::Import(conn(), {table}, folder_, Format::Dat, true, false), inout::Refused);
    }
    // Even the administrator gets an error for an unknown table, and no file.
    EXPECT_THROW(inout::Export(conn(), {"NO_SUCH"}, folder_, Format::Dat, true), db::DbError);
    EXPECT_TRUE(QDir(folder_).entryList(QDir::Files).isEmpty());

    for (Format format : {Format::Dat, Format::Xls}) {
        inout::Export(conn(), {"BM_YG", "GG_XTBL"}, folder_, format, true);
        for (const QString& table : QStringList{"BM_YG", "GG_XTBL"}) {
            QFile f(inout::FileFor(folder_, table, format));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_FALSE(f.readAll().contains("secret-hash"));
        }
    }
    // An xlsx file is a compressed archive in which a byte search can miss a text, so the workbook
    // is also opened and its columns checked.
    XlsxWorkbook book;
    QString error;
    ASSERT_TRUE(book.Open(inout::FileFor(folder_, "BM_YG", Format::Xls), error)) << error.toStdString();
    EXPECT_EQ(book.SheetNames(), QStringList{"sheet1"});
    XlsxTable sheet;
    ASSERT_TRUE(book.ReadSheet("sheet1", sheet, error));
    // The titles follow the database's column names, which are lower case on PostgreSQL.
    EXPECT_TRUE(sheet.Titles.contains("BM", Qt::CaseInsensitive));
    EXPECT_FALSE(sheet.Titles.contains("MM", Qt::CaseInsensitive));

    // A file that brings a hash in has it ignored.
    {
        db::Connection f;
        db::ConnectParams p;
        p.file = inout::FileFor(folder_, "BM_YG", Format::Dat);
        f.open(p);
        // The Dat file does have the column MM, as this update needs it; the export just leaves
        // the hash out.
        db::exec(f, "update BM_YG set MM='planted'");
    }
    inout::Import(conn(), {"BM_YG"}, folder_, Format::Dat, true, true);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_YG where BM='0001'").toInt(), 1);
    // Replacing deletes the old row together with its hash, and the new one comes without. After
    // such an import the staff have no stored hash.
    EXPECT_TRUE(db::scalar(conn(), "select MM from BM_YG where BM='0001'").isNull());
}

TEST_P(TableInOutTest, TheWindowChecksTheFolderTheRightAndTheKind)
{
    EXPECT_EQ(inout::FileFor("/x/y/", "BM_YP", Format::Dat), inout::FileFor("/x/y", "BM_YP", Format::Dat));
    EXPECT_EQ(inout::FileFor("/x/y", "BM_YP", Format::Dat), "/x/y/BM_YP.dat");

    dm->LoginName = "clerk";
    // A list of quoted codes. SJOUT alone allows the export but not the import, as the end of this
    // test shows.
    dm->OtherRights = "'SJOUT','SJIN'";
    // Has to agree with the kind of connection, 0 for SQLite and 1 for the server.
    dm->DBType = conn().kind() == db::Kind::SQLite ? 0 : 1;
    TFormZT_InOut w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), "数据导入导出");
    EXPECT_TRUE(w.Operations[2]->isChecked());
    EXPECT_TRUE(w.FileTypes[2]->isChecked());
    EXPECT_EQ(QDir::fromNativeSeparators(w.Edit1->text()), QDir(folder.path()).filePath("Backup"));
    EXPECT_TRUE(w.List->ticked().isEmpty());

    // No table is ticked yet, and still the message is about the folder: that check comes first.
    w.Edit1->setText(folder_ + "/none");
    w.tbStartClick();
    EXPECT_EQ(prompter.texts(), QStringList{"文件存放位置[" + folder_ + "/none]不存在。请重新设置！"});

    w.Edit1->setText(folder_);
    // Sets every row, so exactly one table is ticked whatever the list started with.
    for (int r = 0; r < w.List->count(); ++r)
        w.List->setTicked(r, w.List->table(r) == "BM_WLDW");
    w.FileTypes[1]->setChecked(true);
    prompter.clear();
    w.tbStartClick();
    // On the server the XLS choice is turned down before the question is asked, so the test moves
    // on to the other file type.
    if (conn().kind() == db::Kind::PostgreSQL) {
        EXPECT_EQ(prompter.texts(), QStringList{"使用SQLServer数据库时，不能导出XLS格式的文件！"});
        w.FileTypes[2]->setChecked(true);
        prompter.clear();
        w.tbStartClick();
    }
    EXPECT_EQ(prompter.texts(), QStringList{"您确信要导出吗?"});
    EXPECT_EQ(prompter.last().caption, "提示");
    // The question was left without a scripted answer, which counts as No, and nothing was
    // written.
    EXPECT_TRUE(QDir(folder_).entryList(QDir::Files).isEmpty());
    prompter.clear();
    prompter.answerYes();
    w.tbStartClick();
    EXPECT_EQ(prompter.texts().last(), "导出成功！");
    EXPECT_EQ(QDir(folder_).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GG_LOG where CONTENT=:c", {{"c", "数据导出：BM_WLDW"}}).toInt(), 1);

    // Changed while the window is open: the rights are read on each start, not once at creation.
    dm->OtherRights = "'SJOUT'";
    w.Operations[1]->setChecked(true);
    prompter.clear();
    w.tbStartClick();
    // One message only, so the missing right is reported before any question.
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("对不起，您没有["));
    // Accepting the window is what stores the folder for the next time.
    w.accept();
    EXPECT_EQ(dm->IniDefault->ReadString("Public", "InOutPath", ""), folder_);
}

INSTANTIATE_BOTH_KINDS(TableInOutTest);

}  // namespace

#include "UserManagerForm.h"

#include <QUuid>

// On a server set a login of the set's group may read no hash: the export reads only the columns it
// writes, so the staff table still goes out; what the login may not write fails by name.
TEST(TableInOutLogin, ALoginOfTheGroupExportsWithoutTheHashesAndIsRefusedWhatItMayNotWrite)
{
    REQUIRE_POSTGRES();
    auto owned = std::make_unique<testkit::TestDatabase>(db::Kind::PostgreSQL, testkit::Contents::BaseData);
    const QString role = "inout" + QUuid::createUuid().toString(QUuid::Id128).left(8).toLower();
    DatabaseLogins::CreateLogin(owned->conn(), role, "pw");
    // Leaves one known staff row, so the value checked at the end can only be this one.
    db::exec(owned->conn(), "delete from BM_YG");
    db::exec(owned->conn(), "insert into BM_YG (BM, MC, MM) values ('0001', '张三', 'secret-hash')");
    {
        db::ConnectParams p = owned->params();
        p.user = role;
        p.password = "pw";
        db::Connection login;
        login.open(p);
        QTemporaryDir dir;
        for (Format format : {Format::Dat, Format::Xls, Format::Dbf}) {
            if (format == Format::Dbf)
                continue;  // BM_YG has texts wider than a dBASE field
            // The administrator flag lifts the program's own check on system tables, so what
            // limits this login is the database alone.
            inout::Export(login, {"BM_YG", "GG_XTBL"}, dir.path(), format, true);
            for (const QString& table : QStringList{"BM_YG", "GG_XTBL"}) {
                QFile f(inout::FileFor(dir.path(), table, format));
                ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << table.toStdString();
                EXPECT_FALSE(f.readAll().contains("secret-hash"));
            }
        }
        // The staff table takes no delete from a login: the import fails naming it, nothing changes.
        try {
            // BM_YG comes first and fails on its delete, so the error names it and not GG_XTBL.
            inout::Import(login, {"BM_YG", "GG_XTBL"}, dir.path(), Format::Dat, true, true);
            ADD_FAILURE() << "not refused";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().startsWith("[BM_YG]")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("permission denied")) << e.message().toStdString();
        }
        // Read through the owner's connection because the login itself may not see this column.
        EXPECT_EQ(db::scalar(owned->conn(), "select MM from BM_YG where BM='0001'").toString(), "secret-hash");
        // PostgreSQL does not drop a database that still has connections, so the login has to
        // leave first.
        login.close();
    }
    const QString database = owned->params().database;
    // The rights given to the role live in this database and would block the drops below while it
    // exists.
    owned.reset();
    db::Connection server;
    // Connects to another database of the same server, since the test's own is gone by now.
    server.open(testkit::postgresParams("postgres"));
    server.execute("DROP ROLE IF EXISTS \"" + role + "\"");
    server.execute("DROP ROLE IF EXISTS \"" + DatabaseLogins::LoginGroup(database) + "\"");
}
