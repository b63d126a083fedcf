/*
 * Tests the upgrade of an account set on both database kinds by putting a set into an older state,
 * running DatabaseUpgrade on it and reading the result back with plain SQL. Upgrade builds its set
 * from a frozen, cut-down catalogue together with a list file, while UpgradeGates starts from a
 * set filled with today's base data and spoils the part under test. The order inside a test
 * matters: the version stamp and the old shape must be in place before the run, since the stamp
 * picks the steps. Many tests run the upgrade twice, because a repeated run must leave rows, keys
 * and the set's own choices as they are. The last tests cover script parsing and version
 * comparison without a database.
 */
#include "catalogue/AccountSetBuilder.h"
#include "AccountSetMaintenance.h"
#include "DatabaseUpgrade.h"
#include "UserManagerForm.h"
#include "TestDatabase.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "ZT_UpdateDBForm.h"
#include "session/DMForm.h"
#include "db/SearchIndex.h"
#include "db/StockMark.h"
#include "lists/ListPaging.h"
#include "ui/HotKeys.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace DatabaseUpgrade;

namespace {

// The catalogue of the first account sets, frozen (admin/tests/firstwave). Its own sets lacked
// none of today's columns, so the fixture takes a few away to stand for older ones: a numeric
// column, the width of a name, a key column.
Catalogue firstWave()
{
    // The frozen catalogue comes as one folder per part in the program's resources, so the folder
    // list is read at run time instead of being spelled out here.
    QStringList folders;
    for (const QString& f : QDir(QStringLiteral(":/firstwave")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        folders << QStringLiteral(":/firstwave/") + f;
    // The frozen catalogue stays untouched; tables, columns and base rows are carried over one by
    // one into a second catalogue so that single columns can be left out or altered on the way.
    const Catalogue frozen = Catalogue::fromFolders(folders);
    Catalogue older;
    for (const CatalogueTable& t : frozen.tables())
        older.addTable(t);
    // The loop variable is a copy on purpose: the width change below must reach the column added
    // to the older catalogue, not the frozen one.
    for (CatalogueColumn c : frozen.allColumns()) {
        // Without CSJE the upgrade has to add a numeric column to a table that already holds a
        // row. The first test then stores 1.2345 in it and expects 1.23.
        if (c.TableName == QLatin1String("BM_YG") && c.MC == QLatin1String("CSJE"))
            continue;
        // NB belongs to the key in today's catalogue, so its absence makes the upgrade add a
        // column and rebuild the key over an existing row, which must end up with NB 0.
        if (c.TableName == QLatin1String("JG_JGDTB") && c.MC == QLatin1String("NB"))
            continue;
        // Narrowed to 8 so that a later write of ten characters tells whether the upgrade widened
        // the column. PostgreSQL enforces the length; SQLite does not enforce declared lengths, so
        // there the write alone proves less.
        if (c.TableName == QLatin1String("BM_YG") && c.MC == QLatin1String("MC"))
            c.KD = 8;
        older.addColumn(c);
    }
    // Base rows go across unchanged, so the older catalogue can also serve as the source for
    // filling the set.
    for (const QString& t : frozen.baseDataTables())
        older.setBaseData(t, *frozen.baseData(t));
    return older;
}

// What the schema and the rows of a set are, to see that a run changed nothing.
QString fingerprint(db::Connection& c, const Catalogue& cat)
{
    // The result has one line per used table, shaped like NAME(COL:type,COL:type)count. A table
    // that does not exist gives NAME()- instead of an error, so a table that appears or vanishes
    // shows up as a difference.
    QStringList out;
    for (const CatalogueTable& t : cat.tables()) {
        if (!t.used())
            continue;
        // Each column with its declared type (lengths and scales included).
        db::Query q(c, c.kind() == db::Kind::PostgreSQL
                           ? QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_attribute a "
                                            "JOIN pg_class k ON k.oid=a.attrelid WHERE k.relname=:t AND k.relkind='r' "
                                            "AND pg_table_is_visible(k.oid) AND a.attnum>0 AND NOT a.attisdropped")
                           : QStringLiteral("SELECT name, type FROM pragma_table_info(:t)"));
        // PostgreSQL stores unquoted names in lower case, so the lookup needs the lowered name.
        // The column names are raised to upper case afterwards to look alike on both kinds.
        // Dropped columns linger in pg_attribute, which is why the query filters them out.
        q.bind("t", c.kind() == db::Kind::PostgreSQL ? t.TableName.toLower() : t.TableName).exec();
        QStringList cols;
        while (q.next())
            cols << q.value(0).toString().toUpper() + u':' + q.value(1).toString();
        // Sorted because neither query asks for an order; without this, two equal schemas could
        // give different texts.
        cols.sort();
        // Counting rows of a missing table would throw, so an empty column list answers with a
        // dash and the count is not run.
        const QString rows = cols.isEmpty() ? QStringLiteral("-")
                                         : db::scalar(c, QStringLiteral("SELECT count(*) FROM ") + cat.nameOf(t.TableName).sql(c.dialect()))
                                               .toString();
        out << t.TableName + u'(' + cols.join(u',') + u')' + rows;
    }
    return out.join(u'\n');
}

// Upper case makes the names comparable with the catalogue's whatever case the server keeps. Tests
// also use an empty result as the sign that the table does not exist.
QStringList columnNames(db::Connection& c, const QString& table)
{
    QStringList names;
    for (const QString& name : c.columnsOf(table))
        names << name.toUpper();
    return names;
}

// Fixture for sets that begin in the frozen older form. A test calls buildFirstWaveSet() first,
// then run(). The set database comes from the base class, while the list file lives in a temporary
// folder owned here.
class Upgrade : public testkit::BothKinds {
protected:
    // A set built from the frozen catalogue with rows of its own, and a list file carrying that catalogue.
    void buildFirstWaveSet()
    {
        // One older catalogue feeds the set's schema, its base rows and the list file, so all
        // three agree on the state before the upgrade.
        const Catalogue old = firstWave();
        // The builder's question callback throws, so a question raised while building ends the
        // test with an error instead of being answered silently.
        AccountSetBuilder b(conn(), old, [](const QString& q) -> bool { throw db::DbError(q); });
        b.setBaseDataSource(old);
        // ASSERT macros return from the enclosing function, which is why this helper has to return
        // void. Tables come before base data because the rows need somewhere to go.
        ASSERT_TRUE(b.CreateSystemTables());
        ASSERT_TRUE(b.LoadBaseData(false));
        // The doubled quotes store the quotes themselves: QX_CD holds 'XT_QX' with its two
        // apostrophes, and the upgrade must bring that text through unchanged.
        db::exec(conn(), "INSERT INTO BM_YG (BM, MC, QX_CD) VALUES ('0001', 'Zhang', '''XT_QX''')");
        // No NB here, because the older table lacks that column. This row later shows which value
        // an existing row receives when the key grows.
        db::exec(conn(), "INSERT INTO JG_JGDTB (DJLX, DJID, UID, CODE, YPBM) VALUES ('XSD', 'X1', 'U1', 'C1', 'Y1')");
        // Takes away one base row so that the upgrade has something to restore by key; the first
        // test looks for its text afterwards.
        db::exec(conn(), "DELETE FROM GG_QX WHERE ZJF='YPBMTZ'");
        // The list file receives the older catalogue's copy too. The upgrade is expected to
        // rewrite that copy along with the one inside the set.
        ztFile_ = ztDir_.filePath("zt.db");
        zt_.open(AccountSetFiles::FileParams(ztFile_));
        AccountSetMaintenance::CreateZtDatabase(zt_, old);
    }

    // Scripts and hook are optional. The hook is called with a step number during the run and may
    // throw to force a failure.
    Result run(const QStringList& scripts = {}, std::function<void(int)> hook = {})
    {
        // The list connection is handed over only when a test opened it; otherwise the run gets a
        // null pointer and works on the set alone. The context refers to the live connections, so
        // it is built anew for each run.
        Context ctx{conn(), zt_.isOpen() ? &zt_ : nullptr, Catalogue::builtIn(), "0000", "admin", "PC1", std::move(hook), {}};
        return DatabaseUpgrade::Run(ctx, scripts);
    }

    // Declared before zt_ on purpose: members are destroyed in reverse order, so the connection
    // goes before the folder that holds its file is removed. Some systems refuse to delete a file
    // that is still open.
    QTemporaryDir ztDir_;
    QString ztFile_;
    db::Connection zt_;
};

// Follows one older set through a whole upgrade: columns and widths, kept rows, the extended key,
// base rows, catalogue copies, indexes and log, and then a repeated run that must change nothing.
TEST_P(Upgrade, FirstWaveSetReachesTheCatalogueKeepingItsRows)
{
    buildFirstWaveSet();
    const Catalogue& now = Catalogue::builtIn();
    const Result r = run(BuiltInScripts());
    ASSERT_TRUE(r.ok) << r.message().toStdString();
    EXPECT_EQ(r.stepsRun, QStringList{"数据表目录"});  // born "Ver26.0813": only the catalogue step
    EXPECT_EQ(r.versionAfter, TargetVersion());

    // The check goes one way: columns the catalogue wants must exist, while extra ones in the set
    // would pass.
    for (const CatalogueTable& t : now.tables()) {
        if (!t.used())
            continue;
        QStringList want;
        for (const CatalogueColumn& c : now.columns(t.TableName))
            want << c.MC.toUpper();
        QStringList have = columnNames(conn(), t.TableName);
        for (const QString& w : want)
            EXPECT_TRUE(have.contains(w)) << t.TableName.toStdString() << "." << w.toStdString();
    }
    // The rows stayed; the added numeric rounds to its scale; the widened name takes its width.
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM BM_YG WHERE BM='0001'").toString(), "Zhang");
    EXPECT_EQ(db::scalar(conn(), "SELECT QX_CD FROM BM_YG WHERE BM='0001'").toString(), "'XT_QX'");
    // Both halves need the upgrade: CSJE did not exist before, and ten characters exceed the
    // earlier width of 8. The value 1.2345 must come back as 1.23 on both kinds, so two decimals
    // are kept.
    db::exec(conn(), "UPDATE BM_YG SET CSJE=1.2345, MC='一二三四五六七八九十' WHERE BM='0001'");
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "SELECT CSJE FROM BM_YG WHERE BM='0001'").toDouble(), 1.23);
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM BM_YG WHERE BM='0001'").toString(), "一二三四五六七八九十");
    // The trace code got its number as a key column: a second code line of the same code may follow.
    EXPECT_EQ(db::scalar(conn(), "SELECT NB FROM JG_JGDTB WHERE CODE='C1'").toInt(), 0);
    // The old row now counts as NB 0, so the same document, line and code with NB 1 is a new key.
    // Repeating NB 1 must then fail, which shows that NB joined the key and that the key still
    // refuses duplicates.
    db::exec(conn(), "INSERT INTO JG_JGDTB (DJLX, DJID, UID, CODE, NB) VALUES ('XSD', 'X1', 'U1', 'C1', 1)");
    EXPECT_THROW(db::exec(conn(), "INSERT INTO JG_JGDTB (DJLX, DJID, UID, CODE, NB) VALUES ('XSD', 'X1', 'U1', 'C1', 1)"), db::DbError);
    // Base rows by key, new tables with theirs, the catalogue copies of the set and of the list.
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM GG_QX WHERE ZJF='YPBMTZ'").toString(), "编辑药品编码权");
    // The copies hold one row per catalogue column, so their counts must equal the number of
    // columns in today's catalogue, in the set and in the list file alike.
    EXPECT_EQ(db::scalar(conn(), "SELECT count(*) FROM GG_TB_MX").toInt(), now.allColumns().size());
    EXPECT_EQ(db::scalar(zt_, "SELECT count(*) FROM TB_MX").toInt(), now.allColumns().size());
    EXPECT_TRUE(columnNames(conn(), "GG_LOG_BF").contains("BF_FILE"));
    // Fixed indexes of several columns are made too (a second create of one fails).
    EXPECT_THROW(conn().execute("Create index INDEX_BM_YP_LIST on BM_YP(BM, QY_FLAG, BJ, LB)"), db::DbError);
    EXPECT_GE(db::scalar(conn(), "SELECT count(*) FROM GG_LOG WHERE CONTENT LIKE '账套升级成功%'").toInt(), 1);

    // A second run changes nothing.
    const QString before = fingerprint(conn(), now);
    // The fingerprint was taken after the first run, so this run starts from an already upgraded
    // set and has to find nothing left to do.
    const Result again = run(BuiltInScripts());
    ASSERT_TRUE(again.ok) << again.message().toStdString();
    db::exec(conn(), "DELETE FROM GG_LOG");
    // The log's own line (its row count) aside.
    const QRegularExpression logLine("(^|\n)GG_LOG\\([^\n]*");
    // The pattern wants the bracket right after GG_LOG, so the line of GG_LOG_BF stays in the
    // comparison. QString::replace changes the string it is called on, hence the copy of the
    // constant before.
    EXPECT_EQ(fingerprint(conn(), now).replace(logLine, ""), QString(before).replace(logLine, ""));
}

// Fixture for sets that already have today's schema and base rows. Each test undoes just what it
// is about, so a failure points at one rule of the upgrade. Its run() passes neither a list file
// nor scripts.
class UpgradeGates : public testkit::BothKinds {
protected:
    UpgradeGates() : BothKinds(testkit::Contents::BaseData) {}
    Result run(std::function<void(int)> hook = {})
    {
        Context ctx{conn(), nullptr, Catalogue::builtIn(), "0000", "admin", "PC1", std::move(hook), {}};
        return DatabaseUpgrade::Run(ctx, {});
    }
};

TEST_P(UpgradeGates, VersionDecidesTheSteps)
{
    // A version step runs when the stamp lies before its tag. Ver25.0501 therefore skips the step
    // of that name and takes Ver25.0915, and an empty stamp takes all six. The catalogue step
    // follows even when the stamp is current.
    const struct {
        QVariant stamped;
        QStringList steps;
        bool ok;
        QString after;
    } cases[] = {
        {QVariant(), {"Ver18.0517", "Ver19.1029", "Ver20.0423", "Ver21.1023", "Ver25.0501", "Ver25.0915", "数据表目录"}, true, "Ver26.0813"},
        {"Ver25.0501", {"Ver25.0915", "数据表目录"}, true, "Ver26.0813"},
        {"Ver26.0813", {"数据表目录"}, true, "Ver26.0813"},
        {"Ver27.0101", {}, false, "Ver27.0101"},  // newer: refused, not stamped back
    };
    // The cases share one set and run in order, so each starts from what the former left; only the
    // stamp is put back. EXPECT is used so that a failing case does not hide the later ones.
    for (const auto& c : cases) {
        // An invalid QVariant is bound as NULL, which stands for a set that was never stamped.
        db::exec(conn(), "UPDATE GG_XTBL SET SoftVersion=:v", {{"v", c.stamped}});
        const Result r = run();
        SCOPED_TRACE(c.stamped.toString().toStdString());
        EXPECT_EQ(r.ok, c.ok) << r.message().toStdString();
        EXPECT_EQ(r.stepsRun, c.steps);
        EXPECT_EQ(ReadVersion(conn()), c.after);
    }
}

// Steps commit one by one. A failure undoes the step it happens in, while the steps before it and
// their stamps stay, so the next run can go on from there.
TEST_P(UpgradeGates, FailingStepRollsBackAndKeepsTheLastStamp)
{
    // An empty stamp makes the version steps run before the forced failure, which gives the test
    // finished work that must outlast the rollback.
    db::exec(conn(), "UPDATE GG_XTBL SET SoftVersion=NULL");
    // The catalogue step would make this table again, so its absence after the run shows that the
    // step's changes were undone.
    conn().execute("DROP TABLE GG_LOG_BF");
    // The hook throws at step 0, and the failed step reported below is the catalogue step, so that
    // is where the exception strikes.
    const Result r = run([](int step) {
        if (step == 0)
            throw db::DbError("forced");
    });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failedStep, "数据表目录");
    EXPECT_TRUE(r.message().startsWith("账套升级失败！")) << r.message().toStdString();
    EXPECT_TRUE(r.message().contains("forced"));
    EXPECT_EQ(ReadVersion(conn()), "Ver25.0915");  // the version steps stayed done
    EXPECT_TRUE(columnNames(conn(), "GG_LOG_BF").isEmpty());  // the catalogue step's table is gone with it
    // The failure entry is still there although the step was rolled back, so it cannot have been
    // written as part of the undone work.
    EXPECT_GE(db::scalar(conn(), "SELECT count(*) FROM GG_LOG WHERE CONTENT LIKE '账套升级失败%'").toInt(), 1);
}

// A set from before the has-stock mark, with stock rows: the upgrade adds the mark, counts it from
// the rows and keeps it from then on (its triggers made again after the tables).
TEST_P(UpgradeGates, ASetWithStockRowsGetsItsHasStockMarkCountedAndKept)
{
    // The triggers that keep the mark go before the column does: SQLite refuses to drop a column
    // that a trigger still names.
    db::DropStockMarkTriggers(conn());
    conn().execute("ALTER TABLE BM_YP DROP COLUMN KCBJ");
    ASSERT_FALSE(db::HasStockMark(conn()));
    db::exec(conn(), "INSERT INTO BM_YP (BM, MC, QY_FLAG) VALUES ('Y1', '甲', 'T'), ('Y2', '乙', 'T'), ('Y3', '丙', 'T')");
    // Y1 has stock in 01/K1 (5) and 01/K2 (1) but 0 in 02/K1, Y2 has 2 in 02/K1, and Y3 has -1.
    // Only amounts above zero may count, so Y3 must end without a mark.
    db::exec(conn(), "INSERT INTO KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KYSL) VALUES "
                     "('01', 'K1', 'Y1', 'P1', 'R1', 5), ('01', 'K2', 'Y1', 'P2', 'R2', 1), ('02', 'K1', 'Y1', 'P1', 'R1', 0), "
                     "('02', 'K1', 'Y2', 'P1', 'R1', 2), ('01', 'K1', 'Y3', 'P1', 'R1', -1)");
    const Result r = run();
    ASSERT_TRUE(r.ok) << r.message().toStdString();
    ASSERT_TRUE(db::HasStockMark(conn()));
    // Turns the stored mark into readable text. The character 0x1e separates places and 0x1f the
    // two codes inside one, so they become a comma and a slash, as in 01/K1,01/K2. Empty parts
    // from separators at the ends are dropped.
    const auto marks = [this] {
        QStringList out;
        db::Query q(conn(), "SELECT BM, KCBJ FROM BM_YP WHERE KCBJ IS NOT NULL ORDER BY BM");
        q.exec();
        while (q.next())
            out << q.value(0).toString() + ':' +
                       q.value(1).toString().replace(QChar(0x1f), '/').split(QChar(0x1e), Qt::SkipEmptyParts).join(',');
        return out.join(' ');
    };
    EXPECT_EQ(marks(), "Y1:01/K1,01/K2 Y2:02/K1");
    // Raises the amount from 0 to 3 with a plain update. The new place 02/K1 can enter the mark
    // only through the triggers, because no upgrade runs in between.
    db::exec(conn(), "UPDATE KC_KCDTB SET KYSL=3 WHERE BMBM='02' AND YPBM='Y1'");
    EXPECT_EQ(marks(), "Y1:01/K1,01/K2,02/K1 Y2:02/K1") << "kept after the upgrade";
    EXPECT_TRUE(run().ok) << "and made again by the next";
    EXPECT_EQ(marks(), "Y1:01/K1,01/K2,02/K1 Y2:02/K1");
    // With its last stock row gone Y2 must return to NULL. The query leaves out NULL marks, so an
    // empty text left behind would still show as "Y2:" and fail.
    db::exec(conn(), "DELETE FROM KC_KCDTB WHERE YPBM='Y2'");
    EXPECT_EQ(marks(), "Y1:01/K1,01/K2,02/K1");
}

// Rows with an empty RKPH get one made from YPBM and SCPH, here Y1 and P1 giving Y1-P1. This has
// to happen before RKPH becomes part of the key.
TEST_P(UpgradeGates, StockTableGetsItsBatchesFilledThenItsKey)
{
    // Stamped back so that the Ver25.0915 step runs; with the current stamp only the catalogue
    // step would.
    db::exec(conn(), "UPDATE GG_XTBL SET SoftVersion='Ver25.0501'");
    db::exec(conn(), "INSERT INTO KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL) VALUES ('01', '01', 'Y1', 'P1', '', 5)");
    const Result r = run();
    ASSERT_TRUE(r.ok) << r.message().toStdString();
    EXPECT_EQ(db::scalar(conn(), "SELECT RKPH FROM KC_KCDTB").toString(), "Y1-P1");
    // A second run leaves the filled batch alone.
    db::exec(conn(), "UPDATE GG_XTBL SET SoftVersion='Ver25.0501'");
    // The step meets a batch that is already filled. It must not build the text again or add to
    // it.
    ASSERT_TRUE(run().ok);
    EXPECT_EQ(db::scalar(conn(), "SELECT RKPH FROM KC_KCDTB").toString(), "Y1-P1");
    // The same five values as the filled row, so a refusal shows that the key exists and includes
    // the batch made by the upgrade.
    EXPECT_THROW(db::exec(conn(), "INSERT INTO KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH) VALUES ('01', '01', 'Y1', 'P1', 'Y1-P1')"),
                 db::DbError);
}

// A set from before the acceptance pictures had their table still keeps them on its lines: the
// upgrade copies them, line by line, and a second run copies nothing twice.
// A set whose hot keys answered the purchase windows only: each stored row gains the kinds its
// shipped row has, keeps the rest of what the set holds (an operator's key, a kind of its own), and
// a second run changes nothing.
TEST_P(UpgradeGates, StoredHotKeysGainTheKindsTheyShipWith)
{
    // RANGE is also an SQL keyword, so the statements here take the name in the form the dialect
    // gives it.
    const QString range = conn().dialect().identifier("RANGE");
    const QStringList sales = {"XSD", "XTD", "XDD", "BHD"};
    {
        // All rows are read into the map first and written afterwards, so the table is not changed
        // while the query is still walking over it.
        QMap<int, QString> older;
        db::Query q(conn(), "SELECT XH, " + range + " FROM GG_KEY_HOT");
        q.exec();
        while (q.next()) {
            QStringList kinds = q.value(1).toString().split(',', Qt::SkipEmptyParts);
            // Compares whole names, so XSD goes while XSD_POS stays. "XSD,XTD,RKD," becomes
            // "RKD,", and a row left with no kinds is deleted below, which makes the upgrade add
            // it again.
            kinds.removeIf([&](const QString& k) { return sales.contains(k); });
            older.insert(q.value(0).toInt(), kinds.isEmpty() ? QString() : kinds.join(',') + ',');
        }
        for (auto it = older.begin(); it != older.end(); ++it) {
            if (it->isEmpty())
                db::exec(conn(), "DELETE FROM GG_KEY_HOT WHERE XH=:xh", {{"xh", it.key()}});
            else
                db::exec(conn(), "UPDATE GG_KEY_HOT SET " + range + "=:r WHERE XH=:xh", {{"r", *it}, {"xh", it.key()}});
        }
    }
    // Confirms the starting point: with the sales kinds removed no key answers XSD, so the keys
    // found later come from the upgrade.
    ASSERT_TRUE(HotKeys::LoadHotKeys(conn(), "XSD").isEmpty());
    // Three rows differ from the shipped ones in ways a merge could spoil: a key changed by the
    // operator, a list without its closing comma, and a list with a kind of its own.
    db::exec(conn(), "UPDATE GG_KEY_HOT SET SHIFT='T', MOD_VALUE=6, KEY_LIST='Ctrl+Shift+J' WHERE XH=161");
    db::exec(conn(), "UPDATE GG_KEY_HOT SET " + range + "='RKD,QCKCD' WHERE XH=352");  // no last comma
    db::exec(conn(), "UPDATE GG_KEY_HOT SET " + range + "='DHD,SHD,YSD,RKD,QCKCD,CLD_POS,' WHERE XH=101");

    const Result r = run();
    ASSERT_TRUE(r.ok) << r.message().toStdString();
    // The expected keys are worked out from the shipped rows, not written down, so the test
    // follows the catalogue when kinds are added there.
    const TsvTable shipped = *Catalogue::builtIn().baseData("GG_KEY_HOT");
    for (const QString& kind : sales) {
        SCOPED_TRACE(kind.toStdString());
        QList<int> want, have;
        for (int i = 0; i < shipped.rows.size(); ++i)
            if (HotKeys::RangeContains(shipped.text(i, "RANGE"), kind))
                want << shipped.text(i, "XH").toInt();
        for (const HotKey& k : HotKeys::LoadHotKeys(conn(), kind))
            have << k.XH;
        // Sorted on both sides, since the question is which keys answer a kind and not in which
        // order they are loaded.
        std::sort(want.begin(), want.end());
        std::sort(have.begin(), have.end());
        EXPECT_EQ(have, want);
    }
    const QList<HotKey> xsd = HotKeys::LoadHotKeys(conn(), "XSD");
    EXPECT_EQ(HotKeys::FindHotKey(xsd, Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier), 161) << "the operator's key stays";
    // FindHotKey gives the XH of the matching row and 0 when none matches. Ctrl+J without Shift
    // must not reach the changed row.
    EXPECT_EQ(HotKeys::FindHotKey(xsd, Qt::Key_J, Qt::ControlModifier), 0);
    EXPECT_EQ(db::scalar(conn(), "SELECT KEY_LIST FROM GG_KEY_HOT WHERE XH=161").toString(), "Ctrl+Shift+J");
    // Missing kinds are added behind the stored ones, whose order stays. "RKD,QCKCD" first needs a
    // comma, or the next name would run into QCKCD.
    EXPECT_EQ(db::scalar(conn(), "SELECT " + range + " FROM GG_KEY_HOT WHERE XH=352").toString(), "RKD,QCKCD,XSD,XTD,XDD,BHD,XSD_POS,BSD,BYD,QCWLD,QCKMD,SRD,SKD,FKD,ZCD,XTD_POS,ASS,CLD,TJD,CXD,CZD,ZZD,HXD,PDD,DBD,FSD,TXD,THD,DFD,CJD,GHD,");
    // CLD_POS remains although it is the set's own, and CLD is still added next to it, so the
    // merge must compare whole names and not parts of the text.
    EXPECT_EQ(db::scalar(conn(), "SELECT " + range + " FROM GG_KEY_HOT WHERE XH=101").toString(),
              "DHD,SHD,YSD,RKD,QCKCD,CLD_POS,XSD,XTD,XDD,BHD,XSD_POS,BSD,BYD,QCWLD,QCKMD,SRD,SKD,FKD,ZCD,XTD_POS,ASS,JZPZ,CLD,TJD,CXD,CZD,ZZD,HXD,PDD,DBD,FSD,TXD,THD,DFD,CJD,GHD,");

    // Takes every column the test looks at, in XH order, so that the second run can be compared as
    // a list of texts.
    const auto rows = [&] {
        QStringList out;
        db::Query q(conn(), "SELECT XH, ITEM, CTRL, ALT, SHIFT, MOD_VALUE, KEY_VALUE, KEY_LIST, " + range +
                                " FROM GG_KEY_HOT ORDER BY XH");
        q.exec();
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < 9; ++i)
                row << q.value(i).toString();
            out << row.join('|');
        }
        return out;
    };
    const QStringList once = rows();
    ASSERT_TRUE(run().ok);
    EXPECT_EQ(rows(), once) << "a second run changes nothing";
}

TEST_P(UpgradeGates, AcceptanceLinePicturesMoveIntoTheirTable)
{
    // The type for raw bytes has a different name on each kind. The ten PIC columns are added to
    // the lines to give the table its older form.
    const QString blob = GetParam() == db::Kind::PostgreSQL ? "bytea" : "BLOB";
    for (int i = 0; i < 10; ++i)
        conn().execute("ALTER TABLE YSD_MX ADD PIC" + QString::number(i) + " " + blob);
    // The bytes are not valid UTF-8, so a copy that passed through text would come back altered
    // and fail the comparison below.
    const QByteArray front("\x89PNG front"), back("\xff\xd8 back");
    db::exec(conn(), "INSERT INTO YSD_MX (ID, XH, PIC0, PIC9) VALUES ('Y1', 3, :a, :b)", {{"a", front}, {"b", back}});
    // A line without pictures takes part as well: it must get its own row with empty pictures,
    // which brings the expected count to 2.
    db::exec(conn(), "INSERT INTO YSD_MX (ID, XH) VALUES ('Y1', 4)");
    // Both passes are stamped back to Ver19.1029 so that the copying step Ver20.0423 really runs
    // again. The count must stay at 2, with XH 3 found as SN 3.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        db::exec(conn(), "UPDATE GG_XTBL SET SoftVersion='Ver19.1029'");
        const Result r = run();
        ASSERT_TRUE(r.ok) << r.message().toStdString();
        ASSERT_TRUE(r.stepsRun.contains("Ver20.0423"));
        EXPECT_EQ(db::scalar(conn(), "SELECT count(*) FROM YSD_TP").toInt(), 2);
        EXPECT_EQ(db::scalar(conn(), "SELECT PIC0 FROM YSD_TP WHERE ID='Y1' AND SN=3").toByteArray(), front);
        EXPECT_EQ(db::scalar(conn(), "SELECT PIC9 FROM YSD_TP WHERE ID='Y1' AND SN=3").toByteArray(), back);
        EXPECT_TRUE(db::scalar(conn(), "SELECT PIC1 FROM YSD_TP WHERE ID='Y1' AND SN=3").isNull());
        EXPECT_TRUE(db::scalar(conn(), "SELECT PIC0 FROM YSD_TP WHERE ID='Y1' AND SN=4").isNull());
    }
}

// On a server the upgrade first looks for other sessions on the set and refuses before the first
// step. A file set goes ahead. Once the other session is gone, the server set upgrades as usual.
TEST_P(UpgradeGates, AServerSetIsNotUpgradedWhileAnotherSessionIsConnected)
{
    const bool pg = GetParam() == db::Kind::PostgreSQL;
    db::exec(conn(), "UPDATE GG_XTBL SET SoftVersion='Ver25.0501'");
    conn().execute("DROP TABLE GG_LOG_BF");
    // Counted before the run, to show that a refused upgrade leaves no entry in the log either.
    const int logs = db::scalar(conn(), "SELECT count(*) FROM GG_LOG").toInt();
    auto other = database().connect();
    // A query on the second connection makes sure it is a working session before the upgrade looks
    // for others.
    db::scalar(*other, "SELECT count(*) FROM GG_XTBL");
    const Result first = run();
    const QStringList steps{"Ver25.0915", "数据表目录"};
    if (pg) {
        EXPECT_FALSE(first.ok);
        // The message counts one connection although two are open, so the upgrade's own session is
        // left out of the number.
        EXPECT_TRUE(first.message().contains(QStringLiteral("其他工作站正连接着账套[") + conn().params().database + "](1个连接)"))
            << first.message().toStdString();
        EXPECT_TRUE(first.stepsRun.isEmpty());
        EXPECT_EQ(ReadVersion(conn()), "Ver25.0501");
        EXPECT_TRUE(columnNames(conn(), "GG_LOG_BF").isEmpty());
        EXPECT_EQ(db::scalar(conn(), "SELECT count(*) FROM GG_LOG").toInt(), logs);
    } else {
        // A file set is upgraded as before, other connections or not.
        EXPECT_TRUE(first.ok) << first.message().toStdString();
        EXPECT_EQ(first.stepsRun, steps);
    }
    // Giving up the pointer ends the other session, and with it the reason for the refusal.
    other.reset();
    const Result alone = run();
    ASSERT_TRUE(alone.ok) << alone.message().toStdString();
    // The server set still has both steps to do, since nothing ran before. The file set was
    // upgraded by the first run, so only the catalogue step is left for it.
    EXPECT_EQ(alone.stepsRun, pg ? steps : QStringList{"数据表目录"});
    EXPECT_EQ(ReadVersion(conn()), TargetVersion());
    EXPECT_FALSE(columnNames(conn(), "GG_LOG_BF").isEmpty());
}

// A set whose document kinds never had the voucher flags: the shipped ones fill them, a flag the
// set has set stays.
TEST_P(UpgradeGates, StoredKindsGainTheirVoucherFlags)
{
    // NULL means the flag was never set and may be filled. XTD then gets an F of its own, so one
    // row holds both cases: its NULL becomes T and its F stays, giving TF.
    db::exec(conn(), "UPDATE GG_PZ SET IsVoucher=NULL, IsMake=NULL");
    db::exec(conn(), "UPDATE GG_PZ SET IsMake='F' WHERE ShortName='XTD'");
    const Result r = run();
    ASSERT_TRUE(r.ok) << r.message().toStdString();
    // Joins both flags into one text. A NULL flag adds nothing, so TT can come only from two
    // filled flags, and a missing row gives an empty text.
    const auto flags = [&](const char* kind) {
        db::Query q(conn(), "SELECT IsVoucher, IsMake FROM GG_PZ WHERE ShortName=:k");
        q.bind("k", kind).exec();
        return q.next() ? q.value(0).toString() + q.value(1).toString() : QString();
    };
    EXPECT_EQ(flags("XSD"), "TT");
    EXPECT_EQ(flags("XTD"), "TF");
    EXPECT_EQ(flags("DHD"), "TT");
    EXPECT_EQ(flags("CLD"), "FF");
}

// A set from before the document kinds' vouchers holds them unlisted ("F"), and lacks XDD and TZD:
// once, they are listed and ticked, a row of the set's own choice untouched; a later choice survives
// the next upgrade.
TEST_P(UpgradeGates, DescribedVoucherKindsAreListedOnce)
{
    // Sets up three cases: two kinds whose rows are missing, the kinds with both flags F, and XTD,
    // listed but not ticked, which is a choice of the set. Only the first two may be changed.
    db::exec(conn(), "DELETE FROM GG_PZ WHERE ShortName IN ('XDD', 'TZD')");
    db::exec(conn(), "UPDATE GG_PZ SET IsVoucher='F', IsMake='F' WHERE ShortName NOT IN ('XSD', 'XTD')");
    db::exec(conn(), "UPDATE GG_PZ SET IsMake='F' WHERE ShortName='XTD'");
    const auto flags = [&](const char* kind) {
        db::Query q(conn(), "SELECT IsVoucher, IsMake FROM GG_PZ WHERE ShortName=:k");
        q.bind("k", kind).exec();
        return q.next() ? q.value(0).toString() + q.value(1).toString() : QString();
    };
    ASSERT_TRUE(run().ok);
    for (const char* kind : {"DHD", "RKD", "THD", "DBD", "BSD", "BYD", "CZD", "ZZD", "FSD", "TXD", "ASS", "PDD", "SRD",
                             "SKD", "FKD", "ZCD", "HXD", "XDD", "TZD"})
        EXPECT_EQ(flags(kind), "TT") << kind;
    EXPECT_EQ(flags("XTD"), "TF");
    EXPECT_EQ(flags("CLD"), "FF") << "a kind without vouchers stays unlisted";

    // Unticks a kind that the run before has just ticked. If the listing were done on every run,
    // this row would come back as TT.
    db::exec(conn(), "UPDATE GG_PZ SET IsMake='F' WHERE ShortName='RKD'");
    ASSERT_TRUE(run().ok);
    EXPECT_EQ(flags("RKD"), "TF");
}

// The catalogue rows are written again from the program's catalogue (a set from before the
// exchange flags gets them) while each table keeps the user's tick of the exchange lists.
TEST_P(UpgradeGates, ExchangeTicksSurviveAndTheFlagsArrive)
{
    // Spoils two sorts of columns: IsExecute belongs to the user and must stay, whether T or
    // empty, while IsType and UpDownFlag belong to the program and must be written again.
    db::exec(conn(), "UPDATE GG_TB_ZB SET IsExecute='T' WHERE TableName IN ('BM_YP', 'XSD_ZB')");
    db::exec(conn(), "UPDATE GG_TB_ZB SET IsExecute=NULL WHERE TableName='BM_WLDW'");
    db::exec(conn(), "UPDATE GG_TB_ZB SET UpDownFlag=NULL, IsType='4' WHERE TableName IN ('XSD_ZB', 'RKD_ZB')");
    ASSERT_TRUE(run().ok);
    const auto row = [&](const char* table) {
        db::Query q(conn(), "SELECT IsExecute, IsType, UpDownFlag FROM GG_TB_ZB WHERE TableName=:t");
        q.bind("t", table).exec();
        return q.next() ? q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + q.value(2).toString() : QString();
    };
    EXPECT_EQ(row("BM_YP"), "T|1|");
    // XSD_ZB shows both rules in one row: the tick T stays, while IsType goes from 4 back to 2 and
    // the empty flag becomes 111.
    EXPECT_EQ(row("XSD_ZB"), "T|2|111");
    EXPECT_EQ(row("RKD_ZB"), "F|2|11");
    EXPECT_EQ(row("CJD_ZB"), "F|2|11");
    EXPECT_EQ(row("BM_WLDW"), "|1|") << "an empty tick stays empty; the window reads it as unticked";
}

// A set made before the money documents lacks their print-format kinds: the upgrade adds them as
// shipped, and a row the set already has keeps the set's own choices.
TEST_P(UpgradeGates, MissingMoneyDocumentKindsAreAdded)
{
    // Deleted by ID and then checked by ShortName, so no row of these kinds is left under another
    // number.
    db::exec(conn(), "DELETE FROM GG_PZ WHERE ID IN (70, 71, 72, 73)");
    // A row that exists but differs from the shipped one: adding the missing kinds must not reset
    // it.
    db::exec(conn(), "UPDATE GG_PZ SET Preview='F' WHERE ShortName='DHD'");
    ASSERT_EQ(db::scalar(conn(), "SELECT count(*) FROM GG_PZ WHERE ShortName IN ('SRD', 'SKD', 'FKD', 'ZCD')").toInt(), 0);
    const Result r = run();
    ASSERT_TRUE(r.ok) << r.message().toStdString();
    const struct {
        int id;
        const char* kind;
        const char* name;
    } kinds[] = {{70, "SRD", "收入单"}, {71, "SKD", "收款单"}, {72, "FKD", "付款单"}, {73, "ZCD", "支出单"}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        db::Query q(conn(), "SELECT ShortName, FullName, FileName, Preview, IsPrint FROM GG_PZ WHERE ID=:id");
        q.bind("id", k.id).exec();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), k.kind);
        EXPECT_EQ(q.value(1).toString(), QString::fromUtf8(k.name));
        // The file name is built from the document's full name, as in 收入单打印格式1.frf, so a row with
        // the right kind but another kind's file would be noticed.
        EXPECT_EQ(q.value(2).toString(), QString::fromUtf8(k.name) + "打印格式1.frf");
        EXPECT_EQ(q.value(3).toString() + q.value(4).toString(), "TT");
    }
    EXPECT_EQ(db::scalar(conn(), "SELECT Preview FROM GG_PZ WHERE ShortName='DHD'").toString(), "F") << "the set's own row stays";
    const int rows = db::scalar(conn(), "SELECT count(*) FROM GG_PZ").toInt();
    ASSERT_TRUE(run().ok);
    EXPECT_EQ(db::scalar(conn(), "SELECT count(*) FROM GG_PZ").toInt(), rows) << "a second run adds nothing";
}

// A script line that fails is listed with its number while the rest of the script still runs and
// the upgrade counts as successful.
TEST_P(UpgradeGates, ScriptLinesFailAloneAndAreListed)
{
    const QString script =
        "[DB]\n"
        "insert into GG_QX (BM,MC,ZJF) values ('X1','a','K1')\n"
        "insert into no_such_table values (1)\n"
        "-- insert into GG_QX (BM,MC,ZJF) values ('X2','b','K2')\n"
        "insert into dbo.GG_QX (BM,MC,ZJF) values ('X3','c','K3')\n";
    // The fixture's run() passes no scripts, so the context is put together here.
    Context ctx{conn(), nullptr, Catalogue::builtIn(), "0000", "admin", "PC1", {}, {}};
    const Result s = DatabaseUpgrade::Run(ctx, {script});
    EXPECT_TRUE(s.ok);
    ASSERT_EQ(s.failedLines.size(), 1);
    EXPECT_TRUE(s.failedLines[0].contains("第3行")) << s.failedLines[0].toStdString();
    // K1 and K3 arrive, and K2 stands in a comment line. K3 comes after the failing line and has a
    // dbo. prefix. On PostgreSQL an error blocks the rest of an open transaction, so its arrival
    // shows that the failure was contained.
    EXPECT_EQ(db::scalar(conn(), "SELECT count(*) FROM GG_QX WHERE ZJF IN ('K1','K2','K3')").toInt(), 2);
}

// What the upgrade makes stays the administrator's, and the set's logins may use it.
TEST_P(UpgradeGates, ServerSetTablesTheUpgradeMakesServeItsLogins)
{
    if (GetParam() != db::Kind::PostgreSQL)
        GTEST_SKIP() << "logins are roles of a server";
    // Roles belong to the whole server and not to one database, so the name is taken from the test
    // database's own. Cutting it to 40 characters keeps it below PostgreSQL's limit of 63 bytes
    // for a name.
    const QString login = conn().params().database.left(40) + "_upg";
    DatabaseLogins::CreateLogin(conn(), login, "Pw-0123456789");
    // Removed so that the upgrade has to create it after the login exists; rights given to the
    // login earlier on single tables would not cover it.
    conn().execute("DROP TABLE GG_LOG_BF");
    const Result r = run();
    ASSERT_TRUE(r.ok) << r.message().toStdString();
    EXPECT_EQ(db::scalar(conn(), "SELECT tableowner FROM pg_tables WHERE tablename='gg_log_bf'").toString(),
              db::scalar(conn(), "SELECT current_user").toString());
    db::ConnectParams p = conn().params();
    p.user = login;
    db::Connection c;
    c.open(p);
    EXPECT_NO_THROW(db::exec(c, "INSERT INTO GG_LOG_BF (BF_TIME, BF_FILE) VALUES (:t, 'x.bak')", {{"t", QDateTime::currentDateTime()}}));
    // In PostgreSQL dropping a table needs its ownership, not just rights on it, so the refusal
    // follows from the administrator staying the owner.
    EXPECT_THROW(c.execute("DROP TABLE GG_LOG_BF"), db::DbError);
}

// An administrator's own plain dump (pg_dump, then psql) gives the set back with its logins' rights,
// and the upgrade goes on making tables they may use.
TEST_P(UpgradeGates, APlainDumpOfAServerSetKeepsItsLoginsRights)
{
    if (GetParam() != db::Kind::PostgreSQL)
        GTEST_SKIP() << "logins are roles of a server";
    // Copied, since the connection is closed and opened again further down while these values are
    // still needed.
    const db::ConnectParams params = conn().params();
    const QString login = params.database.left(40) + "_pln";
    DatabaseLogins::CreateLogin(conn(), login, "Pw-0123456789");
    QTemporaryDir dir;
    const QString dump = dir.filePath("plain.sql");
    const QStringList at{"-h", params.host, "-p", QString::number(params.port), "-U", params.user};
    // Gives an empty text on success and otherwise the program's name with its error output. A
    // program that cannot start, crashes, ends with an error code or takes over two minutes all
    // count as failures.
    auto tool = [](const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        const bool done = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        return done ? QString() : program + ": " + QString::fromLocal8Bit(p.readAllStandardError());
    };
    ASSERT_EQ(tool("pg_dump", at + QStringList{"-Fp", "-f", dump, params.database}), "");
    db::Connection server;
    // Connects to the postgres database, because PostgreSQL cannot rename or drop the database a
    // session is connected to.
    server.open(testkit::postgresParams("postgres"));
    const QString build = AccountSetMaintenance::FreeDatabaseName(server, params.database, "_p");
    AccountSetMaintenance::CreateDatabase(server, build);
    // ON_ERROR_STOP makes psql end with an error code at the first failing statement; by default
    // it would carry on and report success. -X keeps a personal start-up file from changing the
    // run.
    ASSERT_EQ(tool("psql", at + QStringList{"-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", build, "-f", dump}), "");
    // A database with open sessions cannot be renamed or dropped, so the fixture's connection must
    // be closed before the exchange. It is opened again on the same name, which then belongs to
    // the restored copy.
    conn().close();
    ASSERT_EQ(AccountSetMaintenance::ReplaceServerDatabase(server, build, params.database), "");
    conn().open(params);

    conn().execute("DROP TABLE GG_LOG_BF");
    const Result r = run();
    ASSERT_TRUE(r.ok) << r.message().toStdString();
    db::ConnectParams p = params;
    p.user = login;
    db::Connection c;
    c.open(p);
    // Reading this table rests on rights that came through the dump. The insert that follows needs
    // rights on a table made after the restore, so the two lines cover different ways of getting
    // them.
    EXPECT_EQ(db::scalar(c, "SELECT count(*) FROM GG_XTBL").toInt(), 1);
    EXPECT_NO_THROW(db::exec(c, "INSERT INTO GG_LOG_BF (BF_TIME, BF_FILE) VALUES (:t, 'x.bak')", {{"t", QDateTime::currentDateTime()}}));
    EXPECT_THROW(c.execute("DROP TABLE BM_YG"), db::DbError);
}

TEST_P(UpgradeGates, WindowRunsOnTheLoggedInSetAndOnlyAdminEditsScripts)
{
    testkit::ProgramFolder folder;
    auto dm = folder.makeDataModule();
    dm->MainConnection.open(database().params());
    testkit::ScriptedPrompter prompter;
    // Editing needs mode 2 and the administrator's login together, so either one alone leaves the
    // controls locked. The upper-case ADMIN shows that the case of the login does not matter.
    const struct {
        int mode;
        const char* login;
        bool editable;
    } cases[] = {{1, "admin", false}, {2, "zhang", false}, {2, "ADMIN", true}};
    // The window is made after the login is set in each round, so its controls take their state
    // from the login of that round.
    for (const auto& c : cases) {
        dm->LoginName = c.login;
        TFormZT_UpdateDB w(nullptr, c.mode, *dm);
        SCOPED_TRACE(c.login);
        EXPECT_EQ(w.btOpen->isEnabled(), c.editable);
        EXPECT_EQ(w.cbShowScript->isEnabled(), c.editable);
        EXPECT_EQ(!w.Memo[0]->isReadOnly(), c.editable);
    }
    dm->LoginName = "admin";
    TFormZT_UpdateDB w(nullptr, 2, *dm);
    if (GetParam() == db::Kind::PostgreSQL) {
        // The fixture's own connection is another session on the set.
        w.btStart->click();
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_TRUE(prompter.texts()[0].startsWith(QStringLiteral("账套升级失败！原因：其他工作站正连接着账套[")))
            << prompter.texts()[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder.file("Navigator/index.htm")));
        // Leaves the window's connection as the only session on the set, which lets the next click
        // succeed. The prompter is emptied so that the count below covers that click alone.
        conn().close();
        prompter.clear();
    }
    w.btStart->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.texts()[0], "账套升级成功！");
    EXPECT_TRUE(w.lastResult().ok);
    // The navigator pages were unpacked and the archive removed.
    for (const char* page : {"index.htm", "left.htm", "cggl.htm", "xtwh.htm", "navigator.css", "images/kefu.gif"}) {
        EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("Navigator/") + page))) << page;
        EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("WholeSale/") + page))) << page;
    }
    EXPECT_FALSE(QFileInfo::exists(folder.file("temp.zip")));
    dm->MainConnection.close();
}

// Also a PostgreSQL set of the older form, whose index was a GIN index on the medicine table
// itself: the upgrade turns it into the side table.
TEST_P(Upgrade, ASetWithoutTheSearchIndexGetsItAndFindsItsOldRows)
{
    // Brings the set to the time before the side table: today's search objects are dropped, and on
    // PostgreSQL the older index takes the name. Tables and indexes share one namespace there, so
    // the upgrade has to remove that index before a table can use the name.
    buildFirstWaveSet();
    for (const QString& sql : db::DropSearchIndexSql(*db::SearchIndexOn(db::Name("BM_YP")), conn().kind()))
        conn().execute(sql);
    const bool pg = conn().kind() == db::Kind::PostgreSQL;
    if (pg)
        conn().execute("CREATE INDEX SEARCH_BM_YP ON BM_YP USING gin (BM COLLATE \"C\" gin_trgm_ops, MC COLLATE \"C\" "
                       "gin_trgm_ops, JP COLLATE \"C\" gin_trgm_ops)");
    // Inserted while no side table exists, so this row can be found later only if the upgrade
    // fills the table from existing rows.
    db::exec(conn(), "INSERT INTO BM_YP (BM, MC, JP, QY_FLAG) VALUES ('0001', '阿莫西林', 'AMXL', 'T')");
    EXPECT_FALSE(conn().dialect().hasSearchTable("SEARCH_BM_YP"));
    const Result r = run(BuiltInScripts());
    ASSERT_TRUE(r.ok) << r.message().toStdString();
    EXPECT_TRUE(conn().dialect().hasSearchTable("SEARCH_BM_YP"));
    if (pg) {
        EXPECT_EQ(db::scalar(conn(), "SELECT count(*) FROM pg_indexes WHERE tablename='bm_yp' AND indexname='search_bm_yp'").toInt(), 0)
            << "the table's own index is gone";
    }
    // The second row enters through the triggers, with its JP in lower case. The search for AMX
    // must find both AMXL and amxl.
    db::exec(conn(), "INSERT INTO BM_YP (BM, MC, JP, QY_FLAG) VALUES ('0002', '阿莫西林', 'amxl', 'T')");
    const SqlFilter f = BuildDrugFilter(conn().dialect(), QStringLiteral("简拼"), "AMX");
    EXPECT_TRUE(f.sql.contains("SEARCH_BM_YP", Qt::CaseInsensitive)) << f.sql.toStdString();
    EXPECT_EQ(db::scalar(conn(), "SELECT count(*) FROM BM_YP WHERE " + f.sql, f.params).toInt(), 2)
        << "a row from before the upgrade and one after";
}

// The search side table's triggers name the searched columns, which PostgreSQL would not let the
// upgrade widen under them.
TEST_P(Upgrade, ASearchedColumnIsWidenedUnderTheSearchIndex)
{
    buildFirstWaveSet();
    const db::SearchIndex& index = *db::SearchIndexOn(db::Name("BM_YP"));
    // PostgreSQL has to drop the side table's objects before MC can be narrowed, and they are made
    // again so that the upgrade meets the narrow column with its triggers in place. SQLite needs
    // no such preparation.
    if (conn().kind() == db::Kind::PostgreSQL) {
        for (const QString& sql : db::DropSearchIndexSql(index, conn().kind()))
            conn().execute(sql);
        conn().execute("ALTER TABLE BM_YP ALTER COLUMN MC TYPE varchar(20)");
        for (const QString& sql : db::CreateSearchIndexSql(index, conn().kind()))
            conn().execute(sql);
    }
    db::exec(conn(), "INSERT INTO BM_YP (BM, MC, JP, QY_FLAG) VALUES ('0001', '阿莫西林', 'AMXL', 'T')");
    ASSERT_TRUE(conn().dialect().hasSearchTable("SEARCH_BM_YP"));
    const Result r = run(BuiltInScripts());
    ASSERT_TRUE(r.ok) << r.message().toStdString();
    // 30 characters plus 6 make 36, well above the 20 set before, so on PostgreSQL the insert
    // fails unless the column was widened. The searched word sits at the end, so the index must
    // take in the whole text.
    const QString wide = QString(30, QChar(u'药')) + QStringLiteral("阿莫西林胶囊");
    db::exec(conn(), "INSERT INTO BM_YP (BM, MC, JP, QY_FLAG) VALUES ('0002', :mc, 'X', 'T')", {{"mc", wide}});
    const SqlFilter f = BuildDrugFilter(conn().dialect(), QStringLiteral("名称"), QStringLiteral("阿莫西林"));
    EXPECT_TRUE(f.sql.contains("SEARCH_BM_YP", Qt::CaseInsensitive)) << f.sql.toStdString();
    EXPECT_EQ(db::scalar(conn(), "SELECT count(*) FROM BM_YP WHERE " + f.sql, f.params).toInt(), 2);
}

TEST_P(Upgrade, ASetWithoutTheListCountIndexGetsItOnTheServerOnly)
{
    buildFirstWaveSet();
    const bool pg = conn().kind() == db::Kind::PostgreSQL;
    // PostgreSQL keeps the unquoted name in lower case and SQLite as it was written, hence two
    // spellings. An index that does not exist gives an empty text.
    const auto definition = [this, pg] {
        return pg ? db::scalar(conn(), "SELECT indexdef FROM pg_indexes WHERE indexname='index_bm_yp_flags'").toString()
                  : db::scalar(conn(), "SELECT sql FROM sqlite_master WHERE name='INDEX_BM_YP_FLAGS'").toString();
    };
    // IF EXISTS lets the test start from the same state whether or not the frozen catalogue
    // already had the index.
    conn().execute("DROP INDEX IF EXISTS INDEX_BM_YP_FLAGS");
    ASSERT_TRUE(definition().isEmpty());
    const Result r = run(BuiltInScripts());
    ASSERT_TRUE(r.ok) << r.message().toStdString();
    // Checking the end of the definition fixes the columns and their order, and leaves no room for
    // a further one.
    if (pg)
        EXPECT_TRUE(definition().endsWith("(qy_flag, bj)")) << definition().toStdString();
    else
        EXPECT_TRUE(definition().isEmpty()) << "SQLite would take it for a category's count";
}

TEST_P(Upgrade, AnIndexThatTookMoreColumnsIsMadeAgainAndTheOthersAreKept)
{
    buildFirstWaveSet();
    // First brings the set up to date, so that the two indexes replaced below are the only ones
    // differing from the catalogue.
    ASSERT_TRUE(run(BuiltInScripts()).ok);
    const bool pg = conn().kind() == db::Kind::PostgreSQL;
    const auto definition = [this, pg](const QString& name) {
        return pg ? db::scalar(conn(), "SELECT indexdef FROM pg_indexes WHERE indexname=lower(:n)", {{"n", name}}).toString()
                  : db::scalar(conn(), "SELECT sql FROM sqlite_master WHERE name=:n", {{"n", name}}).toString();
    };
    // What identifies an index as built: its object on the server, its root page on SQLite.
    const auto identity = [this, pg](const QString& name) {
        // An index that is dropped and created again gets a new oid on PostgreSQL, so an unchanged
        // value means that the index was left alone.
        return pg ? db::scalar(conn(), "SELECT CAST(oid AS bigint) FROM pg_class WHERE relname=lower(:n)", {{"n", name}})
                  : db::scalar(conn(), "SELECT rootpage FROM sqlite_master WHERE name=:n", {{"n", name}});
    };
    // Indexes as an older set has them, under today's names.
    conn().execute("DROP INDEX INDEX_KC_KCDTB_YPBM");
    // The names are today's but the columns are fewer, so a check by name alone would take both
    // indexes as present.
    conn().execute("Create index INDEX_KC_KCDTB_YPBM on KC_KCDTB(YPBM, BMBM, CKBM, KYSL)");
    conn().execute("DROP INDEX INDEX_XSD_MX_YPBM");
    conn().execute("Create index INDEX_XSD_MX_YPBM on XSD_MX(YPBM)");
    const QStringList kept{"INDEX_BM_YP_LBBM", "INDEX_BM_YP_JP", "INDEX_XSD_ZB_DWBM", "INDEX_RKD_MX_YPBM"};
    QList<QVariant> before;
    for (const QString& name : kept) {
        before << identity(name);
        ASSERT_TRUE(before.last().isValid()) << name.toStdString();
    }

    // Applies the catalogue directly, without version steps or scripts, so what changes here comes
    // from the comparison with the catalogue.
    DatabaseUpgrade::ApplyCatalogue(conn(), Catalogue::builtIn());
    EXPECT_TRUE(definition("INDEX_KC_KCDTB_YPBM").toUpper().contains("KCJE")) << definition("INDEX_KC_KCDTB_YPBM").toStdString();
    // The extra columns sit in an INCLUDE clause on PostgreSQL. SQLite has no such clause, so
    // there they follow as ordinary index columns.
    EXPECT_TRUE(definition("INDEX_XSD_MX_YPBM").toUpper().contains(pg ? "INCLUDE" : "YPBM, ID"))
        << definition("INDEX_XSD_MX_YPBM").toStdString();
    for (int i = 0; i < kept.size(); ++i)
        EXPECT_EQ(identity(kept[i]), before[i]) << kept[i].toStdString() << " unchanged, so not made again";
}

// An older set gets the index the sales' trace-code scan reads a code's latest booking by.
TEST_P(Upgrade, AnOlderSetGetsTheTraceCodeBookingIndex)
{
    buildFirstWaveSet();
    const bool pg = conn().kind() == db::Kind::PostgreSQL;
    const auto definition = [this, pg] {
        return pg ? db::scalar(conn(), "SELECT indexdef FROM pg_indexes WHERE indexname='index_jg_jgdtb_code'").toString()
                  : db::scalar(conn(), "SELECT sql FROM sqlite_master WHERE name='INDEX_JG_JGDTB_CODE'").toString();
    };
    conn().execute("DROP INDEX IF EXISTS INDEX_JG_JGDTB_CODE");
    ASSERT_TRUE(definition().isEmpty());
    DatabaseUpgrade::ApplyCatalogue(conn(), Catalogue::builtIn());
    // The order counts as much as the columns: an index serves a lookup by its leading columns, so
    // CODE has to come first.
    EXPECT_TRUE(definition().toUpper().contains("(CODE, BMBM, SH, SJ)")) << definition().toStdString();
}

// A set made before the label and tag formats gets their rows; one whose label row the shop
// edited keeps it as it was edited, once, through any number of upgrades.
TEST_P(Upgrade, AnOlderSetGetsTheLabelAndTagFormatsAndKeepsItsEdits)
{
    buildFirstWaveSet();
    // One text per row, ordered by ShortName, so YPJQ with ID 76 stands before YPTM with ID 75 in
    // the expected lists.
    const auto formats = [this] {
        QStringList out;
        db::Query q(conn(), "SELECT ID, ShortName, FullName, FileName, Preview, IsPrint FROM GG_PZ "
                            "WHERE ShortName IN ('YPTM', 'YPJQ') ORDER BY ShortName");
        q.exec();
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < 6; ++i)
                row << q.value(i).toString();
            out << row.join(u'|');
        }
        return out;
    };
    ASSERT_EQ(formats(), QStringList());
    ASSERT_TRUE(run(BuiltInScripts()).ok);
    const QStringList shipped{QStringLiteral("76|YPJQ|药品价签|药品价签打印格式1.frf|T|T"),
                              QStringLiteral("75|YPTM|药品条码|药品条码打印格式1.frf|T|T")};
    EXPECT_EQ(formats(), shipped);

    // One row is edited and the other deleted, so a single pass must restore what is missing and
    // leave what was changed.
    db::exec(conn(), "UPDATE GG_PZ SET FullName='本店条码', FileName='条码.frf', Preview='F' WHERE ShortName='YPTM'");
    db::exec(conn(), "DELETE FROM GG_PZ WHERE ShortName='YPJQ'");
    DatabaseUpgrade::ApplyCatalogue(conn(), Catalogue::builtIn());
    // The second pass would bring out a row added again beside the edited one, which the list
    // below would show as a third entry.
    DatabaseUpgrade::ApplyCatalogue(conn(), Catalogue::builtIn());
    // The outer brackets keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(formats(), (QStringList{shipped[0], QStringLiteral("75|YPTM|本店条码|条码.frf|F|T")}));
}

INSTANTIATE_BOTH_KINDS(Upgrade);
INSTANTIATE_BOTH_KINDS(UpgradeGates);

TEST(UpgradeScript, LinesSectionsAndPrefixes)
{
    Section section = Section::ZT;
    const QList<ScriptLine> first = ParseScript("update TB_ZB set IsEnd='T'\n\n// note\n[DB]\nCREATE TABLE DBO.T(a int) -- dbo.x\n", section);
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].section, Section::ZT);  // before any section line: the list file
    EXPECT_EQ(first[0].line, 1);
    EXPECT_EQ(first[1].section, Section::DB);
    EXPECT_EQ(first[1].sql, "CREATE TABLE T(a int) -- dbo.x");  // the first "dbo." only, any case
    EXPECT_EQ(first[1].line, 5);
    // The section carries into the next script.
    const QList<ScriptLine> second = ParseScript("select 1\n[zt]\nselect 2", section);
    // The first statement has no section line before it and takes DB from the script before. The
    // lower-case [zt] is recognised as well.
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(second[0].section, Section::DB);
    EXPECT_EQ(second[1].section, Section::ZT);
}

TEST(UpgradeScript, TagsCompareAsTexts)
{
    // An empty stamp comes before any tag, and an equal tag is not before itself, so a finished
    // step is not taken again. Comparing as text works because the tags have the same length; a
    // shorter Ver9.0101 would sort after Ver18.0517.
    EXPECT_TRUE(VersionBefore("", "Ver18.0517"));
    EXPECT_TRUE(VersionBefore("Ver25.0501", "Ver25.0915"));
    EXPECT_FALSE(VersionBefore("Ver25.0915", "Ver25.0915"));
    EXPECT_FALSE(VersionBefore("Ver27.0101", "Ver26.0813"));
}

}  // namespace
