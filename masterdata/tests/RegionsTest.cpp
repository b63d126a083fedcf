/*
 * Runs the region window TFormZL_DQ and the manufacturer window TFormZL_SCCJ over rows seeded in
 * BM_DQ and BM_SCCJ. A test seeds by SQL, builds the window, selects a tree node and edits through
 * the window's table, then checks the texts the prompter collected and, after Save, the database.
 * Rows seeded while a window is open need a reopen of its table. Edits stay pending until Save;
 * regenerating the initials is the exception and writes at once.
 */
#include "Regions.h"

#include "CellEditor.h"
#include "ImportDataForm.h"
#include "WindowTest.h"

#include "LogFolder.h"
#include "Workbooks.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

using namespace masterdata;

namespace {

class RegionsTest : public testkit::WindowTest {
protected:
    // Here fl is the parent's code, with * for a top-level region; a flag of F makes a stopped
    // region.
    void region(const QString& bm, const QString& fl, const QString& flag = "T")
    {
        db::exec(conn(), "INSERT INTO BM_DQ (BM, MC, FL, QY_FLAG) VALUES (:b, :m, :f, :q)",
                 {{"b", bm}, {"m", QStringLiteral("区") + bm}, {"f", fl}, {"q", flag}});
    }
    // Code and region are independent here, so a test can file a manufacturer under a region that
    // its code does not begin with.
    void maker(const QString& bm, const QString& dq, const QString& mc = {}, const QString& dh = {})
    {
        db::exec(conn(), "INSERT INTO BM_SCCJ (BM, MC, DH, DQ, QY_FLAG) VALUES (:b, :m, :h, :d, 'T')",
                 {{"b", bm}, {"m", mc.isEmpty() ? QStringLiteral("厂") + bm : mc}, {"h", dh}, {"d", dq}});
    }
    // A new row's proposed code (the row stays pending).
    static QString proposed(TCodeTableForm& w)
    {
        // AddRow may refuse, so the row count tells whether a row came; the new one is then the
        // last, at the old count. An empty string means that it was refused.
        const int before = w.table().rows().count();
        w.AddRow();
        return w.table().rows().count() > before ? w.table().rows().value(before, "BM").toString() : QString();
    }
    static bool inTree(QTreeWidget* tree, const QString& code) { return node(tree, code) != nullptr; }
};

}  // namespace

TEST_P(RegionsTest, RegionCodesRunFromTheNodeAndTheStrongestCodeMessageWins)
{
    TFormZL_DQ w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("地区资料"));
    EXPECT_EQ(proposed(w), "001") << "the first region of an empty table";
    w.table().setValue(0, "MC", QStringLiteral("华北"));
    ASSERT_TRUE(w.Save());
    EXPECT_TRUE(db::scalar(conn(), "SELECT CC FROM BM_DQ WHERE BM='001'").isNull()) << "regions have no level";
    EXPECT_EQ(db::scalar(conn(), "SELECT FL FROM BM_DQ WHERE BM='001'").toString(), "*");
    for (int i = 2; i <= 9; ++i)
        region(QStringLiteral("00%1").arg(i), "*");
    // Loads the eight rows added by SQL; 009 is then the highest code, and the next one keeps its
    // three digits: 010.
    w.table().reopen();
    EXPECT_EQ(proposed(w), "010");
    // Drops the proposed 010, so that no pending row stands in the way of changing the node below.
    w.table().rows().CancelUpdates();
    w.BuildTree();
    select(w, "002");
    // A sub-region's code is the node's code followed by a three-digit number, which starts at 001
    // below 002.
    EXPECT_EQ(proposed(w), "002001");

    // Per row the strongest failure: "*" over empty over the prefix rule.
    struct Case {
        const char* code;
        const char* message;
    } cases[] = {{"*", "当前行[编码]不能为[*]！"},
                 {"", "当前行[编码]还没有填呢！"},
                 {"003001", "当前行[编码]的前3位必须是[002]！"}};
    // Each case overwrites the code of the same pending row at index 0, which a refused save
    // leaves in place; clearing the prompter ties the message to this save.
    for (const Case& c : cases) {
        w.table().rows().setValue(0, "BM", QString::fromUtf8(c.code));
        prompter.clear();
        EXPECT_FALSE(w.Save()) << c.code;
        EXPECT_EQ(prompter.last().text, QString::fromUtf8(c.message)) << c.code;
    }
    w.table().rows().CancelUpdates();
    w.BuildTree();
    w.AddRow();
    w.table().rows().setValue(w.table().rows().count() - 1, "BM", "*");
    prompter.clear();
    EXPECT_FALSE(w.Save()) << "a top-level region coded * is refused too";
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行[编码]不能为[*]！"));
    w.table().rows().CancelUpdates();

    // No deletion while sub-regions exist; manufacturers naming it do not stop it.
    region("002001", "002");
    maker("003001", "003");
    w.table().reopen();
    const QStringList listed = codes(w);
    w.setCurrentRow(int(listed.indexOf("002")));
    prompter.clear();
    w.DeleteRow();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先删除该地区所属的子类！"));
    // 003 has a manufacturer but no sub-region, so it may go. The deletion reaches the database
    // with Save, and manufacturer 003001 keeps its DQ of 003.
    w.setCurrentRow(int(codes(w).indexOf("003")));
    w.DeleteRow();
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_DQ WHERE BM='003'").toInt(), 0);
    EXPECT_EQ(db::scalar(conn(), "SELECT DQ FROM BM_SCCJ WHERE BM='003001'").toString(), "003");
    w.close();
}

TEST_P(RegionsTest, TheSaveTakesANameStillBeingTyped)
{
    region("001", "*");
    TFormZL_DQ w(nullptr, *dm);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The new name is still in the cell's editor when the save comes (a click that leaves the
    // focus where it is, as the button's Alt+S does).
    QTableView* view = w.DBGridEh1->view();
    const QModelIndex cell = view->model()->index(0, w.table().rows().columnIndex("MC"));
    QWidget* editor = testkit::OpenCellEditor(view, cell);
    ASSERT_TRUE(qobject_cast<QLineEdit*>(editor));
    // Typed over the selection (key clicks carry no Chinese).
    qobject_cast<QLineEdit*>(editor)->insert(QStringLiteral("华东"));
    prompter.clear();
    // click() raises the button's signal without moving the focus, so the editor is not closed by
    // losing it; the save itself has to take over the text.
    w.tbSave->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM BM_DQ WHERE BM='001'").toString(), QStringLiteral("华东"));
    EXPECT_FALSE(w.table().hasPendingUpdates());
    w.close();
}

TEST_P(RegionsTest, ManufacturersFollowTheEnabledRegionsAndAreNumberedPerRegion)
{
    region("001", "*");
    region("001001", "001");
    region("001002", "001", "F");
    region("002", "*");
    maker("001001003", "001001");
    maker("001002001", "001002");
    maker("002007", "002");
    maker("002900", "001001");  // begins like region 002 but is filed elsewhere
    TFormZL_SCCJ w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("生产厂家"));
    EXPECT_TRUE(w.tbImport->isEnabled());
    EXPECT_EQ(codes(w).size(), 4) << "the root lists every manufacturer, a stopped region's too";

    w.AddRow();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先在左侧窗口中选择具体的[地区资料]！"));
    select(w, "001");
    EXPECT_FALSE(inTree(w.tv, "001002")) << "stopped regions are not in the tree";
    // The list goes by DQ and not by the code: 002900 is in it through region 001001, and
    // 001002001 through the stopped 001002, although that node is missing from the tree.
    EXPECT_EQ(codes(w), (QStringList{"001001003", "001002001", "002900"})) << "the region and those below it";
    // 001 has a sub-region, so it is not at the lowest level and takes no new manufacturer.
    w.AddRow();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先在左侧窗口中选择[001.区001]的最下一级类别！"));

    select(w, "002");
    // Goes on from 002007. Counting by prefix would also take in 002900, which is filed under
    // 001001, and give 002901.
    EXPECT_EQ(proposed(w), "002008") << "only the region's own manufacturers count";
    RowSet& rows = w.table().rows();
    const int row = rows.count() - 1;
    EXPECT_EQ(rows.value(row, "DQ").toString(), "002");
    EXPECT_EQ(rows.value(row, "QY_FLAG").toString(), "T");
    w.table().setValue(row, "MC", QStringLiteral("北京制药"));
    // Setting MC through the table fills JP with the pinyin initials of the name: Bei Jing Zhi Yao
    // gives BJZY.
    EXPECT_EQ(rows.value(row, "JP").toString(), "BJZY");

    // The code wins over the region on a row lacking both.
    rows.setValue(row, "DQ", QString());
    rows.setValue(row, "BM", QString());
    prompter.clear();
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行的[编码]还没有填呢！"));
    rows.setValue(row, "BM", "002008");
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行的[地区]还没有填呢！"));

    // A failed save on a region switch keeps the edits and the region.
    prompter.clear();
    // Answers the question asked on leaving a region with pending edits. The row still lacks its
    // DQ, so that save fails and the switch does not take place.
    prompter.answerYes();
    select(w, "001");
    EXPECT_EQ(w.table().node(), "002");
    EXPECT_TRUE(w.table().hasPendingUpdates());
    EXPECT_EQ(codes(w), (QStringList{"002007", "002008"}));
    rows.setValue(row, "DQ", "002");
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM BM_SCCJ WHERE BM='002008'").toString(), QStringLiteral("北京制药"));
    w.close();
}

TEST_P(RegionsTest, RegeneratedInitialsOfALongNameAreCutToTheColumn)
{
    region("001", "*");
    maker("001001", "001", QStringLiteral("Pfizer Pharmaceuticals Ltd"));
    maker("001002", "001", QStringLiteral("北京制药"));
    TFormZL_SCCJ w(nullptr, *dm);
    prompter.clear();
    prompter.answerYes();
    w.tbJP->click();
    EXPECT_EQ(prompter.texts(), QStringList({QStringLiteral("您确信要重新生成简拼吗？"), QStringLiteral("生成简拼成功！")}));
    // Letters that are not Chinese are kept as they are, and the result is cut to 20 characters:
    // of the 26 in the name, those up to Pharmaceutica remain.
    EXPECT_EQ(db::scalar(conn(), "SELECT JP FROM BM_SCCJ WHERE BM='001001'").toString(), "Pfizer Pharmaceutica");
    EXPECT_EQ(db::scalar(conn(), "SELECT JP FROM BM_SCCJ WHERE BM='001002'").toString(), "BJZY");
    EXPECT_FALSE(w.table().hasPendingUpdates());
    w.close();
}

TEST_P(RegionsTest, ManufacturerFilterIsLiveByTheChosenColumn)
{
    region("001", "*");
    maker("12001", "001", QStringLiteral("甲厂"));
    maker("001001", "001", QStringLiteral("乙厂12号"));
    maker("001002", "001", QStringLiteral("丙厂"), "0712");
    maker("001003", "001", QStringLiteral("丁厂"), "8888");
    TFormZL_SCCJ w(nullptr, *dm);
    ASSERT_NE(w.ComboBox_FilterItems, nullptr);
    // The code is matched from its start, name and phone anywhere: 001 under 编码 leaves out 12001,
    // which merely ends in it, while 12 under 电话 finds 0712.
    struct Case {
        const char* field;
        const char* text;
        QStringList listed;
    } cases[] = {{"全部", "12", {"001001", "001002", "12001"}},
                 {"编码", "12", {"12001"}},
                 {"编码", "001", {"001001", "001002", "001003"}},
                 {"名称", "12", {"001001"}},
                 {"电话", "12", {"001002"}}};
    for (const Case& c : cases) {
        // The column is set before the text, since a change of column empties the text.
        w.ComboBox_FilterItems->setCurrentText(QString::fromUtf8(c.field));
        w.Edit_FilterContent->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(codes(w), c.listed) << c.field << " " << c.text;
    }
    w.ComboBox_FilterItems->setCurrentText(QStringLiteral("全部"));
    EXPECT_TRUE(w.Edit_FilterContent->text().isEmpty()) << "a new column empties the text";
    EXPECT_EQ(codes(w).size(), 4);
    w.close();
}

TEST_P(RegionsTest, EnterMovesToTheNextControlAndFromTheGridsLastColumnToTheNextRow)
{
    region("001", "*");
    maker("001001", "001", QStringLiteral("甲厂"));
    maker("001002", "001", QStringLiteral("乙厂"));
    TFormZL_SCCJ w(nullptr, *dm);
    w.show();
    ASSERT_NE(w.ComboBox_FilterItems, nullptr);
    w.ComboBox_FilterItems->setFocus();
    QTest::keyClick(w.ComboBox_FilterItems, Qt::Key_Return);
    // The window's focusWidget names the child that holds or would get the focus, so this check
    // does not need the window to be active.
    EXPECT_EQ(w.focusWidget(), w.Edit_FilterContent) << "Enter moves on as Tab does";

    QTableView* view = w.DBGridEh1->view();
    const int columns = view->model()->columnCount();
    // Hidden columns at either end are passed over, as Enter has to move between visible ones.
    int first = 0, last = columns - 1;
    while (first < columns && view->isColumnHidden(first))
        ++first;
    while (last > 0 && view->isColumnHidden(last))
        --last;
    // Two visible columns are needed at least, or the jump back to the first could not be told
    // from staying in the same column.
    ASSERT_LT(first, last);
    view->setCurrentIndex(view->model()->index(0, last));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(view->currentIndex().row(), 1) << "the last column goes on to the next row";
    EXPECT_EQ(view->currentIndex().column(), first);
    w.close();
}

TEST_P(RegionsTest, ImportedManufacturersGetTheRulesOfNewOnes)
{
    region("001", "*");
    region("001001", "001");
    region("002", "*");
    maker("002007", "002");
    QTemporaryDir dir;
    const QString book = dir.filePath("makers.xlsx");
    // The first row has no code and the second brings 002050 but no phone, so one import covers
    // both a proposed and a given code.
    ASSERT_TRUE(testkit::WriteSimpleWorkbook(book, "Sheet1",
                                             {{"名称", "电话", "编码"},
                                              {QStringLiteral("北京制药"), "123", QVariant()},
                                              {QStringLiteral("上海厂"), QVariant(), "002050"}}));
    TFormZL_SCCJ w(nullptr, *dm);
    // Where no new row may go, no import goes either.
    for (const char* at : {"", "001"}) {
        // The empty string leaves the window at its root; 001 is refused because 001001 lies below
        // it.
        if (*at)
            select(w, at);
        prompter.clear();
        w.Import();
        ASSERT_EQ(prompter.count(), 1) << at;
        EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("请先在左侧窗口中选择"))) << at;
        EXPECT_FALSE(w.table().hasPendingUpdates());
    }

    select(w, "002");
    EXPECT_EQ(importSheet(book, {{"MC", "名称"}, {"DH", "电话"}, {"BM", "编码"}}, [&] { w.Import(); }), 1);
    // The row without a code follows the stored 002007; the 002050 further down the sheet does not
    // raise its number.
    EXPECT_EQ(codes(w), (QStringList{"002007", "002008", "002050"})) << "a code where the sheet gives none";
    RowSet& rows = w.table().rows();
    EXPECT_EQ(rows.value(1, "MC").toString(), QStringLiteral("北京制药"));
    EXPECT_EQ(rows.value(1, "DH").toString(), "123");
    for (int r : {1, 2}) {
        EXPECT_EQ(rows.value(r, "DQ").toString(), "002") << r;
        EXPECT_EQ(rows.value(r, "QY_FLAG").toString(), "T") << r;
        EXPECT_EQ(rows.state(r), RowSet::State::Inserted) << r;
    }
    EXPECT_EQ(rows.value(1, "JP").toString(), "BJZY");
    EXPECT_EQ(rows.value(2, "JP").toString(), "SHC");
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_SCCJ").toInt(), 1) << "pending until the save";
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_SCCJ WHERE DQ='002'").toInt(), 3);
    w.close();
}

// A list that the database fails to open is told, and the hourglass of its reading goes.
TEST_P(RegionsTest, AListThatFailsToOpenLeavesNoHourglass)
{
    testkit::LogFolder log;
    region("001", "*");
    TFormZL_SCCJ w(nullptr, *dm);
    w.show();
    QTreeWidgetItem* item = node(w.tv, "001");
    ASSERT_NE(item, nullptr);
    // Renamed only after the window and its tree are built, so the read that the click starts is
    // the one that fails.
    conn().execute("ALTER TABLE BM_SCCJ RENAME TO BM_SCCJ_GONE");
    prompter.clear();
    QTest::mouseClick(w.tv->viewport(), Qt::LeftButton, {}, w.tv->visualItemRect(item).center());
    EXPECT_EQ(w.tv->currentItem(), item);
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    conn().execute("ALTER TABLE BM_SCCJ_GONE RENAME TO BM_SCCJ");
    // Override cursors are a stack of the whole application; one left over here would carry on
    // into the tests that follow.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

INSTANTIATE_BOTH_KINDS(RegionsTest);
