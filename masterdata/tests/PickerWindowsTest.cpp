/*
 * Checks the picker windows for codes, manufacturers, upstream items, insurance drugs, medicines,
 * stocked medicines and batches. Some tests build a window directly and click or call it. Others
 * call a wrapper such as PickCode, which blocks in a modal dialog, so the handler that plays the
 * user is given to onNextModal first. Rights, settings and the login live in the shared data
 * module and are set before the window or step that reads them. A choice shows as an accepted
 * result with the chosen code, a refusal as a prompter text or a result that is not accepted.
 */
#include "ChoiceCodeForm.h"
#include "ChoiceSCCJForm.h"
#include "ChoiceSCPHForm.h"
#include "ChoiceSkCodeForm.h"
#include "ChoiceYbCodeForm.h"
#include "ChoiceYPForm.h"
#include "ChoiceYP_KCForm.h"
#include "MasterDataWindows.h"
#include "PickerWindows.h"

#include "session/DMForm.h"
#include "lists/Pickers.h"
#include "lists/Pinyin.h"
#include "ui/DataGrid.h"
#include "FakePickers.h"
#include "Modal.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "TreeNodes.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <memory>

using namespace masterdata;
using testnodes::node;
using testnodes::select;
using testkit::onNextModal;

namespace {

// Gives each test a database with base data, an open data module logged in as admin, and the
// picker windows registered. The insert helpers are meant to run before a window loads its rows.
class PickerWindowsTest : public testkit::BothKinds {
protected:
    PickerWindowsTest() : BothKinds(testkit::Contents::BaseData) {}
    void prepare() override
    {
        dm = folder.makeDataModule();
        dm->MainConnection.open(database().params());
        dm->LoginName = "admin";
        dm->OperatorCode = "admin";
        RegisterPickerWindows();
    }
    void TearDown() override
    {
        if (dm)
            dm->MainConnection.close();
        dm.reset();
        BothKinds::TearDown();
    }
    void code(const QString& table, const QString& bm, const QString& mc)
    {
        db::exec(conn(), "INSERT INTO " + table + " (BM, MC, JP, QY_FLAG) VALUES (:b, :m, :j, 'T')",
                 {{"b", bm}, {"m", mc}, {"j", PinyinInitials(mc)}});
    }
    void category(const QString& table, const QString& bm, const QString& fl, const QString& mc)
    {
        db::exec(conn(), "INSERT INTO " + table + " (BM, MC, FL, CC, QY_FLAG) VALUES (:b, :m, :f, 0, 'T')",
                 {{"b", bm}, {"m", mc}, {"f", fl}});
    }
    // Each medicine gets the initials YP and the name 药 plus its code, so tests tell them apart by
    // code. jj is the purchase price that a batch without a cost falls back to.
    void medicine(const QString& bm, const QString& lb, const QString& cb = "A", double jj = 0)
    {
        db::exec(conn(), "INSERT INTO BM_YP (BM, LB, MC, JP, QY_FLAG, CB_FLAG, JJ) VALUES (:b, :l, :m, 'YP', 'T', :c, :j)",
                 {{"b", bm}, {"l", lb}, {"m", QStringLiteral("药") + bm}, {"c", cb}, {"j", jj}});
    }
    int count(const QString& sql, const QList<QPair<QString, QVariant>>& params = {})
    {
        return db::scalar(conn(), sql, params).toInt();
    }
    // The shown columns' fields as the header orders them.
    static QStringList shownOrder(DataGrid& grid)
    {
        QStringList out;
        const QHeaderView* h = grid.view()->horizontalHeader();
        // v is a position on screen and l the column it shows; the two differ once columns are
        // moved, so the loop goes by position and looks up the field by l.
        for (int v = 0; v < h->count(); ++v)
            if (const int l = h->logicalIndex(v); !h->isSectionHidden(l))
                out << grid.columns()[l].field.toUpper();
        return out;
    }
    static QStringList listed(const RowSet& rows, const QString& column = "BM")
    {
        QStringList out;
        for (int r = 0; r < rows.count(); ++r)
            out << rows.value(r, column).toString();
        return out;
    }
    // Writes through the grid's model and not into the rows, so the window reacts as it does to
    // typing: it fills the initials, runs look-ups and refuses bad values.
    static void edit(TCodeTablePicker& w, int row, const QString& column, const QVariant& value)
    {
        RowSetModel* m = w.DBGridEh1->model();
        m->setData(m->index(row, w.table().rows().columnIndex(column)), value, Qt::EditRole);
    }

    testkit::ProgramFolder folder;
    std::unique_ptr<TFormDM> dm;
    testkit::ScriptedPrompter prompter;
};

}  // namespace

TEST_P(PickerWindowsTest, TheCodePickerProposesCodesAndHandsBackOnlyStoredOnes)
{
    QString bm, mc;
    // An empty table starts at "01"; the chosen new row is saved before it is handed back.
    onNextModal([](QWidget* w) {
        auto* f = qobject_cast<TFormChoiceCode*>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("<<计量单位>>选择"));
        f->nvInsert->click();
        EXPECT_EQ(f->table().rows().value(0, "BM").toString(), "01");
        edit(*f, 0, "MC", QStringLiteral("盒"));
        // The key plays the user's choice. The row is still unsaved at this point, so it is stored
        // first, and 01 with 盒 is what comes back to PickCode's caller.
        QTest::keyClick(f->DBGridEh1->view(), Qt::Key_Plus);
    });
    ASSERT_TRUE(PickCode(bm, mc, QStringLiteral("计量单位"), "BM_JLDW", ""));
    EXPECT_EQ(bm, "01");
    EXPECT_EQ(mc, QStringLiteral("盒"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_JLDW WHERE BM='01' AND JP='H'"), 1) << "stored, with its initials";
    EXPECT_FALSE(prompter.texts().contains(QStringLiteral("保存成功！"))) << "the save before choosing is silent";

    // Codes 02 to 12 are padded to two digits. Adding 20 leaves a gap, which shows that the next
    // code comes from the highest one, 20 plus 1, and not from the first free number, 13.
    for (int i = 2; i <= 12; ++i)
        code("BM_JLDW", QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("单位%1").arg(i));
    code("BM_JLDW", "20", QStringLiteral("克"));
    // A code matches from its beginning and a name anywhere: 10, 11 and 12 fit, while 01 does not,
    // since its name 盒 holds no 1 either.
    TFormChoiceCode w(nullptr, *dm, QStringLiteral("计量单位"), "BM_JLDW", " 1 ");
    // The trimmed initial text filters under "全部" at once.
    EXPECT_EQ(listed(w.table().rows()), (QStringList{"10", "11", "12"}));
    w.Edit_FilterContent->clear();
    w.nvInsert->click();
    const int row = w.table().rows().count() - 1;
    EXPECT_EQ(w.table().rows().value(row, "BM").toString(), "21") << "the highest code plus one";
    // A typed code that exists is refused.
    edit(w, row, "BM", "05");
    EXPECT_EQ(prompter.last().text, QStringLiteral("该编码已存在!"));
    EXPECT_EQ(w.table().rows().value(row, "BM").toString(), "21");

    // Choosing the unsaved row without a name: the save's check refuses, the window stays.
    w.show();
    w.setCurrentRow(row);
    // Plus chooses from the filter box too. Without a name the save before the choice fails, so
    // the window has nothing to hand back. The result alone would not prove that, because a dialog
    // that was never finished also reports Rejected; hence the check that it is still visible.
    QTest::keyClick(w.Edit_FilterContent, Qt::Key_Plus);
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行的[名称]还没有填呢！"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
    // Closing asks; No keeps it open with the edits.
    prompter.answerNo();
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(prompter.last().text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.table().hasPendingUpdates());
    prompter.answerYes();
    w.tbExit->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_JLDW WHERE BM='21'"), 0);

    // A table outside the catalogue is refused before any window.
    EXPECT_FALSE(PickCode(bm, mc, "x", "NO_SUCH_TABLE", ""));
}

TEST_P(PickerWindowsTest, PlusChoosesAsTheHintSaysAndNoButtonIsCaptionedPlus)
{
    code("BM_JX", "01", QStringLiteral("片剂"));
    TFormChoiceCode w(nullptr, *dm, QStringLiteral("剂型"), "BM_JX", "");
    w.show();
    QStringList hints;
    for (const QLabel* l : w.findChildren<QLabel*>())
        if (l->text().contains(QStringLiteral("+ => 选中")))
            hints << l->text();
    EXPECT_EQ(hints.size(), 1);
    for (const QAbstractButton* b : w.findChildren<QAbstractButton*>())
        EXPECT_NE(b->text().trimmed(), "+") << "a button captioned + that does not choose";
    EXPECT_EQ(w.nvInsert->text(), QStringLiteral("增加"));
    w.nvInsert->click();
    EXPECT_EQ(w.table().rows().count(), 2) << "the button adds a row";
    w.nvDelete->click();
    ASSERT_EQ(w.table().rows().count(), 1);
    w.setCurrentRow(0);
    QTest::keyClick(w.DBGridEh1->view(), Qt::Key_Plus);
    EXPECT_EQ(w.result(), QDialog::Accepted) << "the key chooses";
    EXPECT_EQ(w.ChosenCode, "01");
}

// A picker destroyed while shown with a cell being edited ends without reading the rows it has
// let go of (its grid asks them once more while the dialog hides).
TEST_P(PickerWindowsTest, APickerDestroyedWhileShownWithAnOpenEditorEndsCleanly)
{
    code("BM_JX", "01", QStringLiteral("片剂"));
    auto w = std::make_unique<TFormChoiceCode>(nullptr, *dm, QStringLiteral("剂型"), "BM_JX", "");
    w->show();
    w->setCurrentRow(0);
    QTableView* view = w->DBGridEh1->view();
    const QModelIndex cell = view->model()->index(0, 1);
    view->setCurrentIndex(cell);
    view->edit(cell);
    ASSERT_NE(view->indexWidget(cell), nullptr) << "an editor is open";
    EXPECT_NO_FATAL_FAILURE(w.reset());
}

TEST_P(PickerWindowsTest, TheCodePickerFiltersByKindAndChoosesOnEnter)
{
    code("BM_JX", "01", QStringLiteral("片剂01"));
    code("BM_JX", "02", QStringLiteral("胶囊"));
    code("BM_JX", "10", QStringLiteral("注射液"));
    TFormChoiceCode w(nullptr, *dm, QStringLiteral("剂型"), "BM_JX", "");
    w.show();
    // Kind 0 searches everything, 1 the code, 2 the name and 3 the initials. Text 1 finds 01
    // through its name 片剂01 and 10 through its code; text 0 by code finds 01 and 02 but not 10,
    // because a code has to begin with it. The z finds 注射液 by its initials, although it is typed
    // in lower case.
    const struct {
        int kind;
        const char* text;
        QStringList rows;
    } cases[] = {{0, "01", {"01"}}, {0, "1", {"01", "10"}}, {1, "0", {"01", "02"}}, {2, "胶", {"02"}}, {3, "z", {"10"}}};
    for (const auto& c : cases) {
        w.ComboBox_FilterItems->setCurrentIndex(c.kind);
        w.Edit_FilterContent->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(listed(w.table().rows()), c.rows) << c.kind << " " << c.text;
    }
    // Enter in a non-empty filter box chooses the current row.
    w.ComboBox_FilterItems->setCurrentIndex(2);
    w.Edit_FilterContent->setText(QStringLiteral("注射"));
    QTest::keyClick(w.Edit_FilterContent, Qt::Key_Return);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.ChosenCode, "10");
}

TEST_P(PickerWindowsTest, TheNavigatorWalksTheRowsAndEnterMovesToTheNextControl)
{
    for (const char* bm : {"01", "02", "03"})
        code("BM_JX", bm, QStringLiteral("剂型") + bm);
    TFormChoiceCode w(nullptr, *dm, QStringLiteral("剂型"), "BM_JX", "");
    w.show();
    // Each step starts from the row the last one left, so the order matters: to 2, back to 1, to
    // 0, on to 1. Reordering the steps changes the expected rows.
    const struct {
        QPushButton* button;
        const char* hint;
        int row;
    } steps[] = {{w.nvLast, "尾行", 2}, {w.nvPrior, "上行", 1}, {w.nvFirst, "首行", 0}, {w.nvNext, "下行", 1}};
    for (const auto& s : steps) {
        EXPECT_EQ(s.button->toolTip(), QString::fromUtf8(s.hint));
        s.button->click();
        EXPECT_EQ(w.currentRow(), s.row) << s.hint;
    }

    w.ComboBox_FilterItems->setFocus();
    QTest::keyClick(w.ComboBox_FilterItems, Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), w.Edit_FilterContent);
    w.cbDoubleClick->setFocus();
    QTest::keyClick(w.cbDoubleClick, Qt::Key_Return);
    EXPECT_NE(w.focusWidget(), w.cbDoubleClick);
    EXPECT_TRUE(w.cbDoubleClick->isChecked()) << "Enter only moves on";
    EXPECT_NE(w.result(), QDialog::Accepted);
}

TEST_P(PickerWindowsTest, LongNamesInitialsAreCutToTheirColumnSoTheSaveFits)
{
    // BM_JX.JP holds 10 characters; twelve hanzi give twelve initials.
    TFormChoiceCode w(nullptr, *dm, QStringLiteral("剂型"), "BM_JX", "");
    // Twelve initials would not fit the column and the database could refuse the row, so JP is cut
    // when the name is entered. The first ten of 一二三四五六七八九十百千 give YESSWLQBJS, and the two for 百
    // and 千 are dropped.
    w.nvInsert->click();
    edit(w, 0, "MC", QStringLiteral("一二三四五六七八九十百千"));
    EXPECT_EQ(w.table().rows().value(0, "JP").toString().size(), 10);
    w.tbSave->click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_JX WHERE JP='YESSWLQBJS'"), 1);
}

TEST_P(PickerWindowsTest, ManufacturersByRegionAddInALeafAndChooseStoredRows)
{
    category("BM_DQ", "01", "*", QStringLiteral("华北"));
    category("BM_DQ", "0101", "01", QStringLiteral("北京"));
    // 甲厂 is disabled but has a region. 乙厂 is filed under 02, which this test does not create, and
    // 无地区 has no region at all. Only the last is left out of the list.
    db::exec(conn(), "INSERT INTO BM_SCCJ (BM, MC, DZ, JP, DQ, QY_FLAG) VALUES ('0101001', '甲厂', '', 'JC', '0101', 'F')");
    db::exec(conn(), "INSERT INTO BM_SCCJ (BM, MC, DZ, JP, DQ, QY_FLAG) VALUES ('0201001', '乙厂', '三环01号', 'YC', '02', 'T')");
    db::exec(conn(), "INSERT INTO BM_SCCJ (BM, MC, JP, QY_FLAG) VALUES ('9', '无地区', 'WDQ', 'T')");

    TFormChoiceSCCJ w(nullptr, *dm, "");
    w.show();
    EXPECT_EQ(listed(w.table().rows()), (QStringList{"0101001", "0201001"})) << "disabled listed, no region never";
    // By code, 01 fits 0101001 and not 0201001, which has 01 only further in.
    w.ComboBox_FilterItems->setCurrentIndex(1);  // 编码
    w.Edit_FilterContent->setText("01");
    EXPECT_EQ(listed(w.table().rows()), QStringList{"0101001"});
    w.ComboBox_FilterItems->setCurrentIndex(0);  // 全部: the address holds "01" too
    w.Edit_FilterContent->setText("01");
    EXPECT_EQ(listed(w.table().rows()), (QStringList{"0101001", "0201001"}));
    w.Edit_FilterContent->clear();

    // A new manufacturer takes its region from the tree, so adding is refused at the root and at
    // 01, which has a region below it. In the leaf 0101 the new code is the region plus three
    // digits, one above the stored 0101001: 0101002.
    w.nvInsert->click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先在左侧窗口中选择具体的[地区资料]！"));
    select(w.tv, "01");
    w.nvInsert->click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先在左侧窗口中选择[01.华北]的最下一级类别！"));
    select(w.tv, "0101");
    w.nvInsert->click();
    RowSet& rows = w.table().rows();
    const int row = rows.count() - 1;
    EXPECT_EQ(rows.value(row, "BM").toString(), "0101002");
    EXPECT_EQ(rows.value(row, "DQ").toString(), "0101");
    edit(w, row, "MC", QStringLiteral("丙厂"));
    w.setCurrentRow(row);
    // The choice button saves the new row before it accepts, so the chosen code is stored with its
    // region and the initials BC made from 丙厂.
    w.tbChoice->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.ChosenCode, "0101002");
    EXPECT_EQ(w.ChosenName, QStringLiteral("丙厂"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_SCCJ WHERE BM='0101002' AND DQ='0101' AND JP='BC'"), 1);

    // The wrapper hands the choice back; the initial text filters at once.
    QString bm, mc;
    onNextModal([](QWidget* d) {
        auto* f = qobject_cast<TFormChoiceSCCJ*>(d);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->table().rows().count(), 1);
        f->tbChoice->click();
    });
    ASSERT_TRUE(PickManufacturer(bm, mc, QStringLiteral("乙")));
    EXPECT_EQ(bm, "0201001");
}

// Listed by code alone, whatever region a manufacturer is filed under.
TEST_P(PickerWindowsTest, TheManufacturerPickerListsByCode)
{
    category("BM_DQ", "01", "*", QStringLiteral("华北"));
    category("BM_DQ", "0101", "01", QStringLiteral("北京"));
    category("BM_DQ", "0102", "01", QStringLiteral("天津"));
    // The regions do not follow the codes: sorted by region first, the list would be B01, A01,
    // C01.
    for (const auto& [bm, dq] : {std::pair{"A01", "0102"}, std::pair{"B01", "0101"}, std::pair{"C01", "0102"}})
        db::exec(conn(), "INSERT INTO BM_SCCJ (BM, MC, DQ, QY_FLAG) VALUES (:b, :b, :d, 'T')", {{"b", bm}, {"d", dq}});
    TFormChoiceSCCJ w(nullptr, *dm, "");
    EXPECT_EQ(listed(w.table().rows()), (QStringList{"A01", "B01", "C01"})) << "the root";
    select(w.tv, "01");
    EXPECT_EQ(listed(w.table().rows()), (QStringList{"A01", "B01", "C01"})) << "a region with sub-regions";
    select(w.tv, "0102");
    EXPECT_EQ(listed(w.table().rows()), (QStringList{"A01", "C01"}));
}

// Without any region the manufacturer picker says which window adds one.
TEST_P(PickerWindowsTest, TheManufacturerPickerWithoutRegionsNamesTheirWindow)
{
    db::exec(conn(), "DELETE FROM BM_DQ");
    TFormChoiceSCCJ w(nullptr, *dm, "");
    w.nvInsert->click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("还没有[地区资料]，请先在[基础资料->地区资料]中添加！"));
    EXPECT_EQ(w.table().rows().count(), 0);
}

// The manufacturers are added, changed and deleted with the manufacturer window's right: without
// it the picker only chooses, and a save is refused with the reason.
TEST_P(PickerWindowsTest, WithoutTheManufacturerWindowsRightThePickerOnlyChooses)
{
    category("BM_DQ", "01", "*", QStringLiteral("华北"));
    db::exec(conn(), "INSERT INTO BM_SCCJ (BM, MC, JP, DQ, QY_FLAG) VALUES ('01001', '甲厂', 'JC', '01', 'T')");
    dm->LoginName = "zs";
    dm->OperatorCode = "zs";
    // MenuRights is a list of quoted names, and the two passes differ in 'ZL_SCCJ' alone. The pass
    // without it comes first, so 甲厂 still has its stored name when the second pass edits it.
    for (const bool granted : {false, true}) {
        SCOPED_TRACE(granted);
        dm->MenuRights = granted ? "'ZL_YP','ZL_SCCJ'" : "'ZL_YP'";
        prompter.clear();
        TFormChoiceSCCJ w(nullptr, *dm, "");
        EXPECT_EQ(prompter.count(), 0) << "the buttons are set silently";
        for (QPushButton* b : {w.nvInsert, w.nvDelete, w.tbSave})
            EXPECT_EQ(b->isEnabled(), granted) << b->text().toStdString();
        edit(w, 0, "MC", QStringLiteral("改名"));
        EXPECT_EQ(w.Save(), granted);
        EXPECT_EQ(count("SELECT COUNT(*) FROM BM_SCCJ WHERE MC='改名'"), granted ? 1 : 0);
        if (!granted) {
            EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("对不起，您没有[生产厂家]操作权限！")))
                << prompter.last().text.toStdString();
            w.table().rows().CancelUpdates();
            w.setCurrentRow(0);
            w.tbChoice->click();
            EXPECT_EQ(w.ChosenCode, "01001") << "choosing a stored one still works";
        }
    }
}

TEST_P(PickerWindowsTest, UpstreamItemsFilterInMemoryAndNeedAnId)
{
    // 123 and 120 match by the beginning of spbh, 912 has 12 in its name, and 500 matches nowhere.
    // The rows come sorted by spbh, so row 0 is 120, which has an empty spid and cannot be handed
    // back.
    for (const auto& [spid, spbh, name] : {std::tuple{"S1", "123", "甲"}, {"S2", "912", "含12名"}, {"", "120", "无内码"},
                                           {"S4", "500", "其他"}})
        db::exec(conn(), "INSERT INTO SK_YPXX (spid, spbh, spmch) VALUES (:i, :b, :m)",
                 {{"i", spid}, {"b", spbh}, {"m", QString::fromUtf8(name)}});
    TFormChoiceSkCode w(nullptr, *dm, "  12 ");
    EXPECT_EQ(w.Edit_Filter->text(), "12");
    EXPECT_EQ(listed(w.rows(), "spbh"), (QStringList{"120", "123", "912"}));
    w.DBGridEh1->view()->setCurrentIndex(w.DBGridEh1->model()->index(0, 0));
    w.Choose();
    EXPECT_EQ(w.result(), QDialog::Rejected) << "an empty spid is not chosen";
    w.DBGridEh1->view()->setCurrentIndex(w.DBGridEh1->model()->index(1, 0));
    w.Choose();
    EXPECT_EQ(w.ChosenCode, "S1");
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST_P(PickerWindowsTest, InsuranceDrugsFilterByCodePrefixNameOrMakerAndNeedACode)
{
    // The rows cover different paths of the filter: 阿莫 is in the name of 1 and 3 and in the maker
    // of 2, and AX9 has an X that is not at the start of the code. Row 3 has no code at all, so it
    // can be listed but not chosen.
    for (const auto& [id, code, name, maker] :
         {std::tuple{"1", "X01", "阿莫西林胶囊", "甲厂"}, {"2", "X02", "头孢", "阿莫制药"}, {"3", "", "阿莫无码", "乙厂"},
          {"4", "AX9", "维C", "丙厂"}})
        db::exec(conn(), "INSERT INTO YB_YPXX (ID, YbCode, YbName, YbFactory, YbPrice) VALUES (:i, :c, :n, :f, 12.5)",
                 {{"i", id}, {"c", code}, {"n", QString::fromUtf8(name)}, {"f", QString::fromUtf8(maker)}});
    TFormChoiceYbCode w(nullptr, *dm, QStringLiteral("  阿莫 "));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("<<医保药品信息>>选择窗口"));
    EXPECT_EQ(w.Edit_FilterContent->text(), QStringLiteral("阿莫"));
    const struct {
        const char* text;
        QStringList codes;
    } filters[] = {{"阿莫", {"", "X01", "X02"}},  // name or maker contain it
                   {"X", {"X01", "X02"}},         // the code from its beginning only
                   {"丙", {"AX9"}},
                   {"", {"", "AX9", "X01", "X02"}}};
    for (const auto& f : filters) {
        // The rows are ordered by YbCode, which puts the empty code first. The key steps further
        // down count on that.
        w.Edit_FilterContent->setText(QString::fromUtf8(f.text));
        EXPECT_EQ(listed(w.rows(), "YbCode"), f.codes) << f.text;
    }
    // The ten columns, titled, in order; the price with two places.
    QStringList titles;
    QHeaderView* header = w.DBGridEh1->view()->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical))
            titles << w.DBGridEh1->columns()[logical].title;
    }
    EXPECT_EQ(titles, (QStringList{"药品编码", "药品名称", "规格", "剂型", "含量", "生产厂家", "单位", "国标价", "药品分类", "助记码"}));
    EXPECT_EQ(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("YbPrice")].decimals, 2);

    // Down from the filter box moves the grid; an empty code is not chosen.
    w.Edit_FilterContent->setText(QStringLiteral("阿莫"));
    // Down and then Up ends on row 0, whose code is empty, so the button chooses nothing. One more
    // Down reaches X01 and the same button accepts.
    QTest::keyClick(w.Edit_FilterContent, Qt::Key_Down);
    QTest::keyClick(w.Edit_FilterContent, Qt::Key_Up);
    EXPECT_EQ(w.DBGridEh1->view()->currentIndex().row(), 0);
    w.findChild<QPushButton*>("tbChoice")->click();
    EXPECT_EQ(w.result(), QDialog::Rejected) << "an empty code is not chosen";
    QTest::keyClick(w.Edit_FilterContent, Qt::Key_Down);
    w.findChild<QPushButton*>("tbChoice")->click();
    EXPECT_EQ(w.ChosenCode, "X01");
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST_P(PickerWindowsTest, TheMedicinePickerTicksAcrossPagesAndChoosesByKeys)
{
    category("BM_YPLB", "01", "*", QStringLiteral("西药"));
    for (int i = 1; i <= 5; ++i)
        medicine(QStringLiteral("0100%1").arg(i), "01");
    // With a page size of 2 the five medicines fall into pages 01001 and 01002, 01003 and 01004,
    // and 01005 alone. The size is set before the picker opens, since the picker takes it from the
    // ini file.
    dm->IniDefault->WriteInteger("FormChoiceYP", "PageSize", 2);
    QStringList params;  // no options: multi-select, no supplier limit
    onNextModal([](QWidget* d) {
        auto* f = qobject_cast<TFormChoiceYP*>(d);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->table().pageSize(), 2);
        RowSetModel* m = f->DBGridEh1->model();
        const int bm = f->table().rows().columnIndex("BM");
        // Row 1 on this page is 01002, and row 0 after the page turn is 01003. Ticks must be kept
        // by medicine and not by row number, or the picker would hand back the wrong ones.
        m->setData(m->index(1, bm), Qt::Checked, Qt::CheckStateRole);
        f->btNextPage->click();
        m->setData(m->index(0, bm), Qt::Checked, Qt::CheckStateRole);
        f->btPriorPage->click();
        EXPECT_EQ(m->data(m->index(1, bm), Qt::CheckStateRole).toInt(), Qt::Checked) << "ticks survive paging";
        // With paging the search waits for Enter, which reloads instead of choosing.
        f->Edit_FilterContent->setText("01005");
        // Still the two rows of the old page: typing alone has not searched. After Enter the list
        // shows 01005, which is unticked, and yet the ticked pair is what the plus key hands back.
        EXPECT_EQ(f->table().rows().count(), 2);
        QTest::keyClick(f->Edit_FilterContent, Qt::Key_Return);
        EXPECT_EQ(listed(f->table().rows()), QStringList{"01005"});
        EXPECT_TRUE(f->isVisible());
        QTest::keyClick(f->DBGridEh1->view(), Qt::Key_Plus);
    });
    ASSERT_TRUE(PickDrug(params));
    EXPECT_EQ(params, (QStringList{"01002", "01003"})) << "the ticks, not the current row";
    EXPECT_EQ(dm->IniDefault->ReadInteger("FormChoiceYP", "PageSize", 0), 2);

    // Without paging every keystroke searches and Enter chooses; nothing ticked takes the current row.
    dm->IniDefault->WriteInteger("FormChoiceYP", "PageSize", 0);
    // Filled again because the last call left the chosen codes in it. With these options a single
    // medicine is chosen and the select-all button is off.
    params = QStringList{"", "0"};
    onNextModal([](QWidget* d) {
        auto* f = qobject_cast<TFormChoiceYP*>(d);
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->tbSelectAll->isEnabled()) << "single select";
        f->Edit_FilterContent->setText("01004");
        EXPECT_EQ(listed(f->table().rows()), QStringList{"01004"});
        QTest::keyClick(f->Edit_FilterContent, Qt::Key_Return);
    });
    ASSERT_TRUE(PickDrug(params));
    EXPECT_EQ(params, QStringList{"01004"});

    // The page-size cap.
    dm->Settings.ForcePage = true;
    // The ini file says 0 at this point, no paging, and the forced size of 3 still applies.
    // recordCount gives the whole result, 5, and not the rows of one page.
    dm->Settings.PageSize2 = 3;
    QStringList none;
    TFormChoiceYP w(nullptr, *dm, "", false, false, none);
    EXPECT_EQ(w.table().pageSize(), 3);
    EXPECT_EQ(w.table().recordCount(), 5);
}

TEST_P(PickerWindowsTest, TheMedicinePickerEditsTheCatalogueUnderItsRules)
{
    category("BM_YPLB", "01", "*", QStringLiteral("西药"));
    category("BM_YPLB", "0101", "01", QStringLiteral("片剂"));
    category("BM_YPLB", "0102", "01", QStringLiteral("胶囊"));
    // The M in this row matters further on: a medicine added to the same category starts with
    // CB_FLAG M and without the shelf-life default.
    medicine("01010001", "0101", "M");
    code("BM_JX", "01", QStringLiteral("片剂"));
    code("BM_JX", "02", QStringLiteral("胶囊剂"));
    code("BM_JX", "03", QStringLiteral("胶丸"));
    db::exec(conn(), "INSERT INTO SK_YPXX (spid, spbh) VALUES ('SP1', '1')");
    QStringList codes;
    TFormChoiceYP w(nullptr, *dm, "", false, false, codes);
    RowSet& rows = w.table().rows();

    w.nvInsert->click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先在左侧窗口中选择具体的[药品类别]！"));
    select(w.tv, "01");
    w.nvInsert->click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先在左侧窗口中选择[01.西药]的最下一级类别！"));
    // 0102 has no medicines, so numbering starts at the category code plus 0001 and the shelf life
    // gets its default, 360.
    select(w.tv, "0102");
    w.nvInsert->click();
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.value(0, "BM").toString(), "01020001") << "an empty category";
    EXPECT_EQ(rows.value(0, "YXQX").toInt(), 360);
    // Clears the unsaved row before the next node is selected, because leaving a node with pending
    // edits asks whether to save.
    rows.CancelUpdates();
    select(w.tv, "0101");
    w.nvInsert->click();
    ASSERT_EQ(rows.count(), 2);
    EXPECT_EQ(rows.value(1, "BM").toString(), "01010002");
    EXPECT_EQ(rows.value(1, "CB_FLAG").toString(), "M");
    EXPECT_TRUE(rows.value(1, "YXQX").isNull()) << "no shelf-life defaults after an M row";

    // Trace codes, purchase price, look-ups.
    edit(w, 1, "MC", QStringLiteral("新药"));
    EXPECT_EQ(rows.value(1, "JP").toString(), "XY");
    edit(w, 1, "gtin", "8123456,8123457");
    EXPECT_EQ(rows.value(1, "gtin").toString(), "8123456,8123457");
    // Emptying the trace codes also sets JG_FLAG to F, and a purchase price is copied to GZJ. Both
    // happen as the cell is written, before a save.
    edit(w, 1, "gtin", "");
    EXPECT_EQ(rows.value(1, "JG_FLAG").toString(), "F");
    edit(w, 1, "JJ", 3.5);
    EXPECT_DOUBLE_EQ(rows.value(1, "GZJ").toDouble(), 3.5);
    // From here on a scripted picker stands in for TFormChoiceCode. It returns 胶丸 whatever the
    // search text and counts its runs, which shows when the look-up decided by itself: 片 fits 片剂
    // alone, 胶 fits 胶囊剂 and 胶丸, and 颗粒 fits nothing.
    testkit::PickerScript codePicker("TFormChoiceCode");
    codePicker.result = {{"BM", "03"}, {"MC", QStringLiteral("胶丸")}};
    edit(w, 1, "JXMC", QStringLiteral("片"));
    EXPECT_EQ(rows.value(1, "JXBM").toString(), "01") << "one row: taken at once";
    EXPECT_EQ(codePicker.runs, 0);
    edit(w, 1, "JXMC", QStringLiteral("胶"));
    EXPECT_EQ(codePicker.runs, 1) << "two rows: the picker, filtered";
    EXPECT_EQ(codePicker.args.value("SearchText").toString(), QStringLiteral("胶"));
    EXPECT_EQ(rows.value(1, "JXMC").toString(), QStringLiteral("胶丸"));
    edit(w, 1, "JXMC", QStringLiteral("颗粒"));
    EXPECT_EQ(codePicker.runs, 2) << "none: the picker too";
    edit(w, 1, "SKBM", "SP1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM SK_YPXX WHERE ypbm IS NOT NULL"), 0) << "the link waits for the save";

    // A save that fails rolls back the link with the rows; the edits stay.
    db::exec(conn(), "UPDATE BM_YP SET MC='改' WHERE BM='01010001'");
    // Row 0 was renamed in the table behind the window's back. Editing it forces an update that no
    // longer finds the row as it was read, so the save fails, and the new row 01010002 is not
    // stored either: the count stays 1.
    edit(w, 0, "GG", "10mg");
    w.tbSave->click();
    EXPECT_EQ(prompter.last().text.left(5), QStringLiteral("保存失败！"));
    EXPECT_TRUE(w.table().hasPendingUpdates());
    EXPECT_EQ(count("SELECT COUNT(*) FROM SK_YPXX WHERE ypbm IS NOT NULL"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_YP"), 1);
    // Without the right nothing is saved.
    db::exec(conn(), "UPDATE BM_YP SET MC='药01010001' WHERE BM='01010001'");
    // The old name was just put back, so the waiting update fits its row again and the missing
    // right is the reason left for a refusal.
    dm->LoginName = "clerk";
    dm->OtherRights = "";
    prompter.clear();
    w.tbSave->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_YP"), 1);
    EXPECT_FALSE(prompter.texts().contains(QStringLiteral("保存成功！")));
    prompter.answerYes();
    w.tbJP->click();
    EXPECT_FALSE(prompter.texts().contains(QStringLiteral("生成简拼成功！"))) << "the initials need YPTZ too";
    // The right is looked up on each attempt: the same window, with the same waiting edits, saves
    // once YPTZ is in the list.
    dm->OtherRights = "'YPTZ'";
    w.tbSave->click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SK_YPXX WHERE ypbm='01010002'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_YP WHERE BM='01010002' AND JXBM='03'"), 1);

    // Copy and paste keep widths; a medicine in use is not deleted.
    w.setCurrentRow(0);
    db::exec(conn(), "INSERT INTO KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KYSL) VALUES ('D', 'C', '01010001', 'P', 'R', 1)");
    w.nvDelete->click();
    EXPECT_EQ(rows.count(), 2) << "in use";
    // Takes back the link that the save wrote for 01010002. With neither stock nor a link the row
    // can go, first from the rows and then, with the save, from the table.
    db::exec(conn(), "UPDATE SK_YPXX SET ypbm=NULL");
    w.setCurrentRow(1);
    w.nvDelete->click();
    EXPECT_EQ(rows.count(), 1);
    w.tbSave->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_YP"), 1);
}

TEST_P(PickerWindowsTest, TheMedicinePickersShelfLifeTakesOnlyWholeNumbers)
{
    category("BM_YPLB", "01", "*", QStringLiteral("西药"));
    medicine("01000001", "01");
    db::exec(conn(), "UPDATE BM_YP SET YXQX=720");
    QStringList codes;
    TFormChoiceYP w(nullptr, *dm, "", false, false, codes);
    RowSet& rows = w.table().rows();
    ASSERT_EQ(rows.count(), 1);
    // The text goes in as a string, as an editor would pass it. abc is refused with one message
    // and 720 stays; 365 turns into a number, and the count still at 1 shows that no second
    // message came.
    edit(w, 0, "YXQX", QString("abc"));
    ASSERT_EQ(prompter.count(), 1) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(prompter.last().text, QStringLiteral("[有效期(天)]的值[abc]不是合法的整数！"));
    EXPECT_EQ(rows.value(0, "YXQX").toInt(), 720);
    edit(w, 0, "YXQX", QString("365"));
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_EQ(rows.value(0, "YXQX").toInt(), 365);
    w.tbSave->click();
    EXPECT_EQ(count("SELECT YXQX FROM BM_YP"), 365);
}

TEST_P(PickerWindowsTest, AFailedSaveBeforeASwitchStaysWithItsEdits)
{
    category("BM_YPLB", "01", "*", QStringLiteral("西药"));
    category("BM_YPLB", "02", "*", QStringLiteral("中药"));
    medicine("01001", "01");
    QStringList codes;
    TFormChoiceYP w(nullptr, *dm, "", false, false, codes);
    select(w.tv, "01");
    edit(w, 0, "GG", "5ml");
    db::exec(conn(), "UPDATE BM_YP SET GG='x' WHERE BM='01001'");  // changed elsewhere: the save fails
    // Yes is the answer to the question whether to save before leaving 01. Since that save fails,
    // the switch to 02 is called off; going on would replace the rows and lose the 5ml.
    prompter.answerYes();
    select(w.tv, "02");
    EXPECT_EQ(prompter.texts().first(), QStringLiteral("数据没有保存，现在保存吗？"));
    EXPECT_EQ(prompter.last().text.left(5), QStringLiteral("保存失败！"));
    EXPECT_EQ(w.table().node(), "01") << "stays on the node";
    EXPECT_EQ(w.table().rows().value(0, "GG").toString(), "5ml") << "edits kept";
    EXPECT_TRUE(w.table().hasPendingUpdates());
}

TEST_P(PickerWindowsTest, TheStockAwarePickerIsReadOnlyAndFollowsTheDocument)
{
    category("BM_YPLB", "01", "*", QStringLiteral("西药"));
    medicine("01001", "01");
    medicine("01002", "01");
    // Stock for 01001 alone. In the sale, XSD, the list stops at that medicine even though
    // SEE_ALL_YP is given; the XDD window further down lists 01002 as well.
    db::exec(conn(), "INSERT INTO KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KYSL) VALUES ('D1', 'C1', '01001', 'P', 'R', 4)");
    dm->LoginName = "clerk";
    dm->OtherRights = "'SEE_ALL_YP'";
    QStringList codes;
    onNextModal([](QWidget* d) {
        auto* f = qobject_cast<TFormChoiceYP_KC*>(d);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(listed(f->table().rows()), QStringList{"01001"});
        const int sl = f->DBGridEh1->columnOf("SL");
        ASSERT_GE(sl, 0);
        EXPECT_FALSE(f->DBGridEh1->columns()[sl].visible) << "a sale without POS_SEE_KCSL";
        EXPECT_FALSE(f->tbSave->isVisible());
        EXPECT_FALSE(f->tbSelectAll->isEnabled());
        Q_EMIT f->DBGridEh1->view()->doubleClicked(f->DBGridEh1->model()->index(0, 0));
    });
    ASSERT_TRUE(PickStockDrug({"D1", "", "CBJJ", "XSD", "1"}, codes));
    EXPECT_EQ(codes, QStringList{"01001"});

    // The rights are changed before the window is built, since the columns it shows are already
    // settled when its constructor returns.
    dm->OtherRights = "'SEE_ALL_YP','POS_SEE_KCSL'";
    codes.clear();
    TFormChoiceYP_KC w(nullptr, *dm, "D1", "", "CBJJ", "XDD", "", codes);
    EXPECT_EQ(listed(w.table().rows()), (QStringList{"01001", "01002"}));
    EXPECT_TRUE(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("SL")].visible);
    EXPECT_TRUE(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("LSJ")].visible) << "CBJJ shows the retail price";
    EXPECT_FALSE(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("PFJ")].visible);
}

// The available quantity sits beside the unit, not after every other column.
TEST_P(PickerWindowsTest, TheStockAwarePickerShowsTheQuantityBesideTheUnit)
{
    category("BM_YPLB", "01", "*", QStringLiteral("西药"));
    medicine("01001", "01");
    dm->OtherRights = "'SEE_ALL_YP','POS_SEE_KCSL'";
    QStringList codes;
    TFormChoiceYP_KC w(nullptr, *dm, "D1", "", "PFJ", "XDD", "", codes);
    const QStringList order = shownOrder(*w.DBGridEh1);
    EXPECT_EQ(order.mid(0, 12), (QStringList{"BM", "TM", "MC", "TYMC", "GG", "JXMC", "CDMC", "SCCJ", "PZWH", "JLDW", "SL",
                                             "PFJ"}))
        << order.join(',').toStdString();
    EXPECT_EQ(order.last(), "JP");
}

// Warehouse, receipt batch, production batch, dates, then the quantity, its sum beneath it.
TEST_P(PickerWindowsTest, TheBatchPickerListsItsColumnsInOrder)
{
    medicine("M1", "01");
    db::exec(conn(), "INSERT INTO KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KYSL) VALUES ('D1', 'C1', '库', 'M1', 'S', 'R', 2)");
    TFormChoiceSCPH w(nullptr, *dm, "D1", "", "M1", "XSD", QDateTime::currentDateTime(), true);
    EXPECT_EQ(shownOrder(*w.DBGridEh1), (QStringList{"CKMC", "RKPH", "SCPH", "SCRQ", "YXQZ", "KYSL"}));
    const int quantity = w.DBGridEh1->columnOf("KYSL");
    // The footer is a view of its own with its own header, so moving a column in the grid has to
    // be repeated there. Comparing positions shows that the sum has moved along.
    EXPECT_EQ(w.DBGridEh1->footerView()->horizontalHeader()->visualIndex(quantity),
              w.DBGridEh1->view()->horizontalHeader()->visualIndex(quantity))
        << "the sum under the quantity";
    EXPECT_EQ(w.DBGridEh1->footerText(quantity), "2.00");
}

TEST_P(PickerWindowsTest, TheBatchPickerRefusesAndReturnsItsBatch)
{
    medicine("M1", "01", "A", 7.5);
    const QDateTime day(QDate(2026, 6, 1), QTime(9, 0));
    // Each batch has a quantity of 2 and differs in what the picker looks at: the batch numbers,
    // the expiry date, ZT and the cost. Against the day 2026-06-01 the first is expired, the
    // second has ZT 1, and the third can be sold but costs 0.
    const auto batch = [&](const QString& scph, const QString& rkph, const QVariant& yxqz, int zt, double cbjj) {
        db::exec(conn(),
                 "INSERT INTO KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KYSL, YXQX, YXQZ, ZT, CBJJ) "
                 "VALUES ('D1', 'C1', '库', 'M1', :s, :r, 2, 365, :q, :z, :c)",
                 {{"s", scph}, {"r", rkph}, {"q", yxqz}, {"z", zt}, {"c", cbjj}});
    };
    batch("", "", QDateTime(QDate(2026, 5, 1), QTime()), 0, 1);  // both batches empty, expired
    batch("S", "R2", QDateTime(QDate(2027, 1, 1), QTime()), 1, 2);
    batch("OK", "R3", QDateTime(QDate(2027, 6, 1), QTime()), 0, 0);

    TFormChoiceSCPH w(nullptr, *dm, "D1", "C1", "M1", "XSD", day, false);
    EXPECT_FALSE(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("KYSL")].visible);
    EXPECT_FALSE(w.DBGridEh1->footerView()->isVisible());
    w.setCurrentRow(0);
    w.Choose();
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行的药品已过期！"));
    w.setCurrentRow(1);
    w.Choose();
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行的药品已禁售！"));
    EXPECT_EQ(w.result(), QDialog::Rejected);

    // For a SYD document the expired row is tried again; what stops it is that it has neither SCPH
    // nor RKPH to hand back.
    TFormChoiceSCPH other(nullptr, *dm, "D1", "C1", "M1", "SYD", day, true);
    other.setCurrentRow(0);
    other.Choose();
    EXPECT_EQ(other.result(), QDialog::Rejected) << "both batches empty: stays open";

    // With negative stock allowed a cost of 0 becomes the purchase price.
    dm->Settings.ALLOW_FKC = true;
    // CKBM goes in as the warehouse to look in, and the fields checked below come back from the
    // row: the date as plain text without a time, and the cost as 7.5, the medicine's price, in
    // place of 0.
    BatchChoice b;
    b.CKBM = "C1";
    onNextModal([](QWidget* d) {
        auto* f = qobject_cast<TFormChoiceSCPH*>(d);
        ASSERT_NE(f, nullptr);
        f->setCurrentRow(2);
        QTest::keyClick(f->DBGridEh1->view(), Qt::Key_Return);
    });
    ASSERT_TRUE(PickBatch(b, "D1", "M1", "XSD", day, true));
    EXPECT_EQ(b.SCPH, "OK");
    EXPECT_EQ(b.YXQZ, "2027-06-01");
    EXPECT_DOUBLE_EQ(b.CBJJ, 7.5);

    // Over the caller's rows the chosen row comes back.
    RowSet mine(conn());
    // Sorted by SCPH, the caller's rows are the one with no batch, OK and S, so row 2 is S. It was
    // refused for XSD above because of its ZT, but a THD takes it. The answer is in row; the
    // return value is false although a row was chosen.
    mine.Open("SELECT * FROM KC_KCDTB ORDER BY SCPH");
    int row = 0;
    onNextModal([](QWidget* d) {
        auto* f = qobject_cast<TFormChoiceSCPH*>(d);
        ASSERT_NE(f, nullptr);
        f->setCurrentRow(2);
        f->Choose();
    });
    EXPECT_FALSE(AssignLineBatches(nullptr, mine, "THD", true, day, row));
    EXPECT_EQ(row, 2);
}

INSTANTIATE_BOTH_KINDS(PickerWindowsTest);
