/*
 * Checks how the permission-group window TFormZL_QXZ numbers new groups, refuses codes, deletes
 * and saves. The fixture gives each test a data module with an open connection, logged in as
 * admin, and a prompter that records the messages. Groups go into BM_QXZ with SQL before a window
 * is built, and results are read back the same way, so a test sees what was stored and not just
 * what the window shows.
 */
#include "PermissionGroups.h"

#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "db/RowSet.h"
#include "ui/BLL_2.h"
#include "CellEditor.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

class PermissionGroupsTest : public testkit::BothKinds {
protected:
    PermissionGroupsTest() : BothKinds(testkit::Contents::BaseData) {}
    void prepare() override
    {
        dm = folder.makeDataModule();
        dm->MainConnection.open(database().params());
        dm->LoginName = "admin";
    }
    // The connection is closed and the data module released before the base class does its own
    // clearing up. The null check covers a prepare that failed before the module was made.
    void TearDown() override
    {
        if (dm)
            dm->MainConnection.close();
        dm.reset();
        BothKinds::TearDown();
    }
    // The doubled quotes in the SQL store QX_CD with its quotes, as 'XT_QX'.
    void group(const QString& bm, const QString& flag = "T")
    {
        db::exec(conn(), "INSERT INTO BM_QXZ (BM, MC, QY_FLAG, QX_CD) VALUES (:b, :m, :f, '''XT_QX''')",
                 {{"b", bm}, {"m", QStringLiteral("组") + bm}, {"f", flag}});
    }

    testkit::ProgramFolder folder;
    std::unique_ptr<TFormDM> dm;
    testkit::ScriptedPrompter prompter;
};

TEST_P(PermissionGroupsTest, NewGroupsAreNumberedAndEnabled)
{
    // No groups give 01, and 01 with 02 gives 03. AB has no number to raise, so the code is left
    // empty and the save refuses the row.
    const struct {
        QStringList existing;
        QString next;
    } cases[] = {{{}, "01"}, {{"01", "02"}, "03"}, {{"AB"}, ""}};
    for (const auto& c : cases) {
        // The cases share one database, so each clears the groups of the case before, and does so
        // before the window loads them.
        db::exec(conn(), "DELETE FROM BM_QXZ");
        for (const QString& g : c.existing)
            group(g);
        TFormZL_QXZ w(nullptr, *dm);
        SCOPED_TRACE(c.next.toStdString());
        w.nvInsert->click();
        const RowSet& rows = w.table().rows();
        const int row = rows.count() - 1;
        EXPECT_EQ(rows.value(row, "BM").toString(), c.next);
        EXPECT_EQ(rows.value(row, "QY_FLAG").toString(), "T");
        if (c.next.isEmpty()) {
            // A row without a code stops the save there, and nothing is written.
            prompter.clear();
            EXPECT_FALSE(w.Save());
            ASSERT_GE(prompter.count(), 1);
            EXPECT_EQ(prompter.texts().last(), "当前行[编码]还没有填呢！");
            EXPECT_EQ(db::scalar(conn(), "SELECT count(*) FROM BM_QXZ").toInt(), 1);
        } else {
            w.table().setValue(row, "MC", QStringLiteral("新组"));
            EXPECT_TRUE(w.Save());
            EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM BM_QXZ WHERE BM=:b", {{"b", c.next}}).toString(), QStringLiteral("新组"));
        }
        w.table().rows().CancelUpdates();
        prompter.clear();
    }
}

TEST_P(PermissionGroupsTest, TypedCodeOfASavedGroupIsRefusedAndDeletingLeavesMembers)
{
    group("01");
    group("02");
    // This employee belongs to group 02. Deleting the group must neither be refused because of it
    // nor change its QXZ, which still reads 02 at the end.
    db::exec(conn(), "INSERT INTO BM_YG (BM, MC, QXZ) VALUES ('0001', 'A', '02')");
    TFormZL_QXZ w(nullptr, *dm);
    PendingMessage refusal;
    EXPECT_FALSE(w.table().setCode(1, "01", refusal));
    EXPECT_EQ(refusal.text, "该编码已存在!");
    EXPECT_EQ(w.table().rows().value(1, "BM").toString(), "02");
    ASSERT_TRUE(w.table().removeRow(1, refusal));
    EXPECT_TRUE(w.Save());
    EXPECT_EQ(db::scalar(conn(), "SELECT count(*) FROM BM_QXZ").toInt(), 1);
    EXPECT_EQ(db::scalar(conn(), "SELECT QXZ FROM BM_YG WHERE BM='0001'").toString(), "02");
}

// Alt+S with a name still in its cell's editor posts that row first and saves what was typed.
TEST_P(PermissionGroupsTest, ANameStillBeingTypedIsSavedByAltS)
{
    group("01");
    TFormZL_QXZ w(nullptr, *dm);
    w.show();
    // Shortcuts need an active window, so the test waits for it before typing.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTableView* view = w.DBGridEh1->view();
    const QModelIndex cell = view->model()->index(0, w.table().rows().columnIndex("MC"));
    QWidget* editor = testkit::OpenCellEditor(view, cell);
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, "cashiers");
    QTest::keyClick(editor, Qt::Key_S, Qt::AltModifier);
    // the button's click is animated
    EXPECT_TRUE(QTest::qWaitFor([&] { return prompter.texts().contains(QStringLiteral("保存成功！")); }, 3000));
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM BM_QXZ WHERE BM='01'").toString(), "cashiers");
    EXPECT_FALSE(w.table().hasPendingUpdates());
    w.close();
}

INSTANTIATE_BOTH_KINDS(PermissionGroupsTest);

}  // namespace
