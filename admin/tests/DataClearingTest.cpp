/*
 * Tests the clearing of an account set's tables and the deletion of unused medicines, first
 * through the functions of clearing and then through the window TFormZT_Clear. The fixture opens a
 * database with base data, grants the right to dm and offers helpers that insert and count rows. A
 * trigger that refuses deletes provokes failures part-way, after which the row counts must be what
 * they were. The window tests drive the click handlers directly and read the messages from
 * prompter, so the order and number of messages are part of what is checked. The suite is
 * instantiated for both database kinds, which is why the trigger code has two forms.
 */
#include "DataClearing.h"
#include "TableTickList.h"
#include "ZT_ClearForm.h"
#include "session/DMForm.h"

#include "DataModuleTest.h"

#include <QCheckBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using Params = QList<QPair<QString, QVariant>>;

class DataClearing : public testkit::DataModuleTest {
protected:
    DataClearing() : DataModuleTest(testkit::Contents::BaseData, QStringLiteral("clerk"), QStringLiteral("0001")) {}
    void prepare() override
    {
        DataModuleTest::prepare();
        // Set after the base class has prepared dm. The right is stored with its single quotes,
        // and a test takes it away by clearing the string.
        dm->OtherRights = "'SJQL'";
    }
    int count(const QString& table, const QString& where = {}, const Params& p = {})
    {
        // The table and the condition go into the statement as text. Only values travel as
        // parameters, so callers must pass fixed text for the other two.
        return db::scalar(conn(), "select count(*) from " + table + (where.isEmpty() ? QString() : " where " + where), p)
            .toInt();
    }
    void medicine(const QString& bm, const QString& enabled)
    {
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG) values (:bm, :mc, :f)", {{"bm", bm}, {"mc", "药" + bm}, {"f", enabled}});
    }
    // Adds one row for the medicine to each of five tables, the same five that sideCount() adds
    // up. An untouched medicine therefore counts 5 and a deleted one 0. The two lists must be
    // changed together.
    void sideRows(const QString& bm)
    {
        const Params p{{"bm", bm}};
        db::exec(conn(), "insert into YP_PRICE (BMBM, YPBM) values ('01', :bm)", p);
        db::exec(conn(), "insert into YP_TMDY (ID, XH, YPBM) values (:bm, 1, :bm)", p);
        db::exec(conn(), "insert into YP_JQDY (ID, XH, YPBM) values (:bm, 1, :bm)", p);
        db::exec(conn(), "insert into YP_HWBH (BMBM, CKBM, YPBM) values ('01', '01', :bm)", p);
        db::exec(conn(), "insert into YP_PIC (YPBM, XH) values (:bm, 1)", p);
    }
    int sideCount(const QString& bm)
    {
        int n = 0;
        for (const QString& t : QStringList{"YP_PRICE", "YP_TMDY", "YP_JQDY", "YP_HWBH", "YP_PIC"})
            n += count(t, "YPBM=:bm", {{"bm", bm}});
        return n;
    }
    // A statement on the table that fails when its rows are deleted.
    void failDeletesOf(const QString& table)
    {
        // The trigger fires for each row, so the table needs at least one row for the delete to
        // fail. Its name is fixed: a second call in the same test would clash unless the trigger,
        // and on PostgreSQL the function too, was dropped before.
        if (conn().kind() == db::Kind::SQLite) {
            conn().execute("create trigger no_delete before delete on " + table +
                           " begin select raise(abort, 'rows held'); end");
        } else {
            conn().execute("create function no_delete() returns trigger language plpgsql as "
                           "$$ begin raise exception 'rows held'; end $$");
            conn().execute("create trigger no_delete before delete on " + table.toLower() +
                           " for each row execute function no_delete()");
        }
    }
};

TEST_P(DataClearing, TheListLeavesOutTheSystemTables)
{
    const auto tables = clearing::ClearableTables(conn());
    ASSERT_FALSE(tables.isEmpty());
    QStringList names;
    QString lastType;
    for (const auto& t : tables) {
        EXPECT_NE(t.type, "5");
        EXPECT_NE(t.type, "9");
        // The list has to come sorted by type. lastType starts empty, so the first entry passes
        // with any type.
        EXPECT_GE(t.type, lastType);
        lastType = t.type;
        names << t.table.toUpper();
    }
    EXPECT_TRUE(names.contains("BM_YP"));
    EXPECT_TRUE(names.contains("XSD_MX"));
    for (const QString& system : QStringList{"GG_TB_ZB", "GG_TB_MX", "GG_XTBL", "GG_QX", "GG_LOG"})
        EXPECT_FALSE(names.contains(system)) << system.toStdString();
}

TEST_P(DataClearing, TablesAreEmptiedTogetherOrNotAtAll)
{
    medicine("M1", "T");
    db::exec(conn(), "insert into XSD_MX (ID, NB, YPBM) values ('D1', 1, 'M1')");

    // Nothing ticked: nothing changes.
    clearing::ClearTables(conn(), {});
    EXPECT_EQ(count("BM_YP", "BM='M1'"), 1);

    // A system table or a name outside the catalogue is refused before anything.
    for (const QString& refused : QStringList{"GG_XTBL", "GG_TB_ZB", "NO_SUCH", "BM_YP;drop table XSD_MX"}) {
        // The valid table stands first on purpose. If names were checked only as their turn came,
        // XSD_MX would already be empty when the second one was refused.
        EXPECT_THROW(clearing::ClearTables(conn(), {"XSD_MX", refused}), clearing::Refused) << refused.toStdString();
        EXPECT_EQ(count("XSD_MX"), 1) << refused.toStdString();
    }

    // A table failing after another was emptied leaves both as they were.
    failDeletesOf("BM_YP");
    // XSD_MX comes first again, but now both names are valid and the failure comes from the
    // database, so its row must survive by rollback.
    EXPECT_THROW(clearing::ClearTables(conn(), {"XSD_MX", "BM_YP"}), db::DbError);
    EXPECT_EQ(count("XSD_MX"), 1);
    EXPECT_EQ(count("BM_YP", "BM='M1'"), 1);

    // Table names are accepted in either case.
    clearing::ClearTables(conn(), {"xsd_mx"});
    EXPECT_EQ(count("XSD_MX"), 0);
}

TEST_P(DataClearing, AnEnabledSetIsNeverCleared)
{
    db::exec(conn(), "insert into XSD_MX (ID, NB, YPBM) values ('D1', 1, 'M1')");
    db::exec(conn(), "update GG_XTBL set QYBJ='T'");
    EXPECT_THROW(clearing::ClearTables(conn(), {"XSD_MX"}), clearing::Refused);
    EXPECT_EQ(count("XSD_MX"), 1);

    // The window reads the flag as stored now, before the right, whoever asks.
    for (const QString& login : QStringList{"clerk", "admin"}) {
        dm->LoginName = login;
        // The copy in memory says the set is not enabled while GG_XTBL says T. A window that
        // relied on the copy would go on to clear the table.
        dm->Settings.QYBJ = false;
        prompter.clear();
        TFormZT_Clear w(nullptr, *dm);
        for (int r = 0; r < w.List->count(); ++r)
            w.List->setTicked(r, w.List->table(r) == "XSD_MX");
        w.tbStartClick();
        // The list must hold exactly this message, so neither a complaint about the right nor the
        // confirmation question may appear.
        EXPECT_EQ(prompter.texts(), QStringList{clearing::kBooksEnabled}) << login.toStdString();
        EXPECT_EQ(count("XSD_MX"), 1);
    }
}

TEST_P(DataClearing, OnlyDisabledMedicinesThatNothingNamesAreDeleted)
{
    struct Use {
        QString code, statement;
    };
    // Each statement names its medicine in one table outside the five side tables. All four are
    // disabled, so being named there is the only thing that keeps them.
    const Use kept[] = {
        {"S1", "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH) values ('01', '01', 'S1', 'P', 'R')"},
        {"S2", "insert into XSD_MX (ID, NB, YPBM) values ('D1', 1, 'S2')"},
        {"S3", "insert into CLD_ZB (ID, YPBM) values ('C1', 'S3')"},
        {"S4", "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, YPBM) values ('XSD', 'D1', 'u', 'c', 1, 'S4')"},
    };
    for (const Use& u : kept) {
        medicine(u.code, "F");
        sideRows(u.code);
        db::exec(conn(), u.statement);
    }
    medicine("GONE", "F");
    sideRows("GONE");
    medicine("ON", "T");
    sideRows("ON");

    // Only GONE qualifies. It has rows in all five side tables, which shows that those do not
    // count as use, while ON stays because it is enabled.
    EXPECT_EQ(clearing::DeleteUnusedMedicines(conn()), 1);
    for (const Use& u : kept) {
        EXPECT_EQ(count("BM_YP", "BM=:bm", {{"bm", u.code}}), 1) << u.code.toStdString();
        EXPECT_EQ(sideCount(u.code), 5) << u.code.toStdString();
    }
    EXPECT_EQ(count("BM_YP", "BM='GONE'"), 0);
    EXPECT_EQ(sideCount("GONE"), 0);
    EXPECT_EQ(count("BM_YP", "BM='ON'"), 1);
    EXPECT_EQ(sideCount("ON"), 5);

    // A failure part-way deletes nothing.
    medicine("GONE2", "F");
    sideRows("GONE2");
    // The medicine itself cannot be deleted now, so its five side rows must still be there
    // whatever order the deletes run in.
    failDeletesOf("BM_YP");
    EXPECT_THROW(clearing::DeleteUnusedMedicines(conn()), db::DbError);
    EXPECT_EQ(sideCount("GONE2"), 5);
}

TEST_P(DataClearing, TheWindowAsksTicksByClassAndLogs)
{
    db::exec(conn(), "insert into XSD_MX (ID, NB, YPBM) values ('D1', 1, 'M1')");
    medicine("M1", "T");
    TFormZT_Clear w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), "账套数据清理");
    EXPECT_TRUE(w.List->ticked().isEmpty());
    QCheckBox* base = w.ClassBoxes[0];
    QCheckBox* business = w.ClassBoxes[1];
    EXPECT_EQ(base->text(), "基础数据");
    // The base-data box warns each time it is checked, never when unchecked.
    const QString warning = "建议非特殊情况不要选择[基础数据]项,否则会大大增加您建账的工作量！";
    // Two clicks check and uncheck the box and give one warning. The third click checks it again
    // and gives the second.
    base->click();
    base->click();
    EXPECT_EQ(prompter.texts(), QStringList{warning});
    EXPECT_EQ(prompter.last().flags, mb::IconWarning);
    base->click();
    EXPECT_EQ(prompter.texts(), (QStringList{warning, warning}));
    EXPECT_TRUE(w.List->ticked().contains("BM_YP"));
    // With both classes checked, unchecking the base data must take back only its own tables. The
    // message count stays at 2.
    business->click();
    base->click();
    EXPECT_FALSE(w.List->ticked().contains("BM_YP"));
    EXPECT_TRUE(w.List->ticked().contains("XSD_MX"));
    EXPECT_EQ(prompter.count(), 2);

    // No: nothing.
    prompter.clear();
    // No answer has been prepared, and the result must be that of a No.
    w.tbStartClick();
    EXPECT_EQ(prompter.texts(), QStringList{"您确信要清理吗?"});
    EXPECT_EQ(prompter.last().flags, mb::YesNo | mb::IconQuestion | mb::DefaultButton2);
    EXPECT_EQ(count("XSD_MX"), 1);

    // Without the right: refused before the question.
    dm->OtherRights.clear();
    prompter.clear();
    w.tbStartClick();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("对不起，您没有["));
    // The other button needs the same right, so it adds one more message and asks nothing.
    w.BitBtn1Click();
    EXPECT_EQ(prompter.count(), 2);
    dm->OtherRights = "'SJQL'";

    // A failure names its reason and empties nothing.
    failDeletesOf("XSD_MX");
    prompter.clear();
    prompter.answerYes();
    w.tbStartClick();
    EXPECT_TRUE(prompter.last().text.startsWith("账套数据清理失败！原因：")) << prompter.last().text.toStdString();
    EXPECT_EQ(count("XSD_MX"), 1);
    // PostgreSQL needs the table in this statement, SQLite does not. The trigger has to go before
    // the next run, which is expected to succeed.
    conn().execute(conn().kind() == db::Kind::SQLite ? "drop trigger no_delete" : "drop trigger no_delete on xsd_mx");

    prompter.clear();
    prompter.answerYes();
    w.tbStartClick();
    EXPECT_EQ(prompter.texts().last(), "账套数据清理成功！");
    EXPECT_EQ(count("XSD_MX"), 0);
    // M1 survives because the class of BM_YP was unchecked above.
    EXPECT_EQ(count("BM_YP"), 1);
    EXPECT_EQ(count("GG_LOG", "CONTENT like :c", {{"c", "账套数据清理：%XSD_MX%"}}), 1);
    // The ticks never reach the catalogue.
    EXPECT_EQ(count("GG_TB_ZB", "IsExecute='T' and TableName='XSD_MX'"), 0);

    prompter.clear();
    prompter.answerYes();
    w.BitBtn1Click();
    EXPECT_EQ(prompter.texts(), (QStringList{"您确信要删除吗?", "删除成功！"}));
}

INSTANTIATE_BOTH_KINDS(DataClearing);

}  // namespace
