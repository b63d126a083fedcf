/*
 * Opens the three stock drill-down windows on a small seeded stock and compares what they list,
 * total and tell with values known from the seed. Each test goes through the same fixture:
 * prepare() fills the tables, asClerk() narrows the login where rights matter, and the window is
 * then built from dm and its arguments. Rights and settings are set on dm before a window is
 * built. Messages are read back from the shared prompter, so a test clears it before a step whose
 * messages it compares. The last test builds the windows by name through the registry instead.
 */
#include "Kc004Form.h"
#include "Kc006Form.h"
#include "Kc009Form.h"
#include "ReportWindows.h"

#include "session/DMForm.h"
#include "ui/WindowRegistry.h"
#include "db/Db.h"
#include "ui/DataGrid.h"
#include "DataModuleTest.h"
#include "FakePickers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

namespace {

// The stock-row editor as the inventory windows will register it: records what it was opened with.
struct FakeStockRowEditor {
    // The registered factory holds this object's address, so the registration must not outlive it;
    // the destructor takes the name out again. Returning nullptr shows that the opening was
    // recorded but made no window.
    FakeStockRowEditor()
    {
        WindowRegistry::Register("TFormKC_KCTZ", [this](QWidget*, const QStringList& args) -> QWidget* {
            opened << args;
            return nullptr;
        });
    }
    ~FakeStockRowEditor() { WindowRegistry::Unregister("TFormKC_KCTZ"); }
    QList<QStringList> opened;
};

class DrillDownWindowsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // Leaves exactly departments 01 and 02, which the test of the offered departments compares
        // as a complete list.
        db::exec(conn(), "DELETE FROM BM_BM");
        db::exec(conn(), "INSERT INTO BM_BM (BM, MC, LX, QY_FLAG) VALUES ('01', '一店', '自营', 'T'), "
                         "('02', '二店', '自营', 'T')");
        db::exec(conn(), "INSERT INTO BM_YP (BM, MC, GG, JXMC, SCCJ, JLDW, JP, LB) VALUES "
                         "('Y1', '阿莫西林', '0.25g', '胶囊', '甲厂', '盒', 'AMXL', '01')");
        // KCSL and KYSL differ only for batch P2 (2 against 1.5), so totals reveal which one is
        // summed: KCSL gives 3+2+4 = 9, KYSL gives 3+1.5+4 = 8.5.
        db::exec(conn(), "INSERT INTO KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL) VALUES "
                         "('01', '01', '库一', 'Y1', 'P1', 'R', 3, 3), ('01', '01', '库一', 'Y1', 'P2', 'R', 2, 1.5), "
                         "('02', '01', '库一', 'Y1', 'P1', 'R', 4, 4)");
    }
    // DeptRights and OtherRights are comma lists of codes, each in single quotes; rights must be
    // passed in that form. Call it before building the window under test.
    void asClerk(const QString& rights)
    {
        dm->LoginName = "clerk";
        dm->OperatorCode = "clerk";
        dm->DeptRights = "'01','02'";
        dm->OtherRights = rights;
    }
};

TEST_P(DrillDownWindowsTest, BatchDetailsDoubleClickOpensTheStockRowEditorWithTheRight)
{
    struct Case {
        const char* name;
        bool admin;
        QString rights;
        bool hideCost;
        bool opens;
        bool told;
    };
    // The last case has the right and still opens nothing, and without a message: HideCost alone
    // blocks the editor silently, while a missing right is told.
    const QList<Case> cases = {
        {"administrator", true, {}, false, true, false},
        {"with KCTZ", false, "'KCTZ'", false, true, false},
        {"without KCTZ", false, "'SEE_CB'", false, false, true},
        {"HideCost", false, "'KCTZ'", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.admin)
            dm->LoginName = "admin";
        else
            asClerk(c.rights);
        dm->Settings.HideCost = c.hideCost;
        prompter.clear();
        // Built anew for each case, so opened starts empty; declared before the window, it is also
        // destroyed after it.
        FakeStockRowEditor editor;
        TFormKc004 w(nullptr, *dm, "01", "%", "Y1", "阿莫西林");
        EXPECT_EQ(w.windowTitle(), "批号明细(品名:阿莫西林)");
        ASSERT_EQ(w.frame->table().count(), 2);
        w.show();
        QTableView* view = w.DBGridEh1->view();
        // Row 1 is batch P2. Using the second row proves that the clicked row supplies the
        // arguments, not simply the first one.
        const QModelIndex second = view->model()->index(1, w.DBGridEh1->columnOf("SCPH"));
        view->scrollTo(second);
        const QPoint at = view->visualRect(second).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        if (c.opens) {
            ASSERT_EQ(editor.opened.size(), 1);
            EXPECT_EQ(editor.opened[0], (QStringList{"01", "一店", "01", "库一", "Y1", "阿莫西林", "P2"}));
        } else {
            EXPECT_TRUE(editor.opened.isEmpty());
        }
        EXPECT_EQ(prompter.texts().size(), c.told ? 1 : 0);
        if (c.told) {
            EXPECT_TRUE(prompter.last().text.contains("库存调整权")) << prompter.last().text.toStdString();
        }
        // The cost column is looked up in both states: HideCost makes it invisible but leaves it
        // among the columns.
        EXPECT_EQ(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("CBJJ")].visible, !c.hideCost);
    }
}

TEST_P(DrillDownWindowsTest, TheDistributionFillsAtOnceAndTellsOnlyATypedTextWithoutMatch)
{
    TFormKc006 w(nullptr, *dm, "%", "Y1");
    EXPECT_EQ(w.Edit_YPMC->text(), "阿莫西林");
    EXPECT_EQ(w.Edit_SCCJ->text(), "甲厂");
    // Three stock rows become two lines, one per department, because the two batches of department
    // 01 are merged.
    EXPECT_EQ(w.frame->table().count(), 2);
    DataGrid& grid = *w.DBGridEh1;
    EXPECT_EQ(grid.footerText(grid.columnOf("BMMC")), "合 计");
    // The column named KCSL totals the KYSL amounts: 3+1.5+4 = 8.50, not the 9 that the stored
    // KCSL would give.
    EXPECT_EQ(grid.footerText(grid.columnOf("KCSL")), "8.50");

    w.DBLookupComboboxEh_BM->setCurrentIndex(w.DBLookupComboboxEh_BM->findData("02"));
    EXPECT_EQ(w.frame->table().count(), 1) << "a department change reads again";
    EXPECT_EQ(grid.footerText(grid.columnOf("KCSL")), "4.00");
    EXPECT_TRUE(prompter.texts().isEmpty());

    w.show();
    w.Edit_YPBM->setFocus();
    // With the old code selected, the first key replaces Y1 instead of extending it.
    w.Edit_YPBM->selectAll();
    QTest::keyClicks(w.Edit_YPBM, "zzz");
    EXPECT_TRUE(w.Edit_YPMC->text().isEmpty()) << "typing clears the displays";
    EXPECT_EQ(w.frame->table().count(), 0) << "and closes the list";
    // Nothing is told while typing; the search, and with it the message, comes with Return.
    QTest::keyClick(w.Edit_YPBM, Qt::Key_Return);
    EXPECT_EQ(prompter.texts(), QStringList{"无符合条件的药品！"});
    EXPECT_EQ(prompter.last().caption, "提示：");
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible()) << "Esc closes";

    // Given by a caller, a code that names no medicine tells nothing.
    prompter.clear();
    TFormKc006 quiet(nullptr, *dm, "%", "NONE");
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_EQ(quiet.frame->table().count(), 0);
}

TEST_P(DrillDownWindowsTest, TheDistributionsPickerTakesTheChosenCode)
{
    testkit::PickerScript picker("TFormChoiceYP");
    // Plays the user's choice by putting a code in the request's list, from which the window takes
    // it.
    picker.act = [](Pickers::Request& r) { r.codes->append("Y1"); };
    TFormKc006 w(nullptr, *dm, "01", "");
    EXPECT_EQ(w.frame->table().count(), 0);
    w.btTSClick();
    EXPECT_EQ(picker.runs, 1);
    EXPECT_EQ(picker.args.value("Single").toBool(), true);
    EXPECT_EQ(w.Edit_YPBM->text(), "Y1");
    EXPECT_EQ(w.frame->table().count(), 1);
}

TEST_P(DrillDownWindowsTest, WithoutSeeAllStockTheBoxOffersOnlyPermittedDepartments)
{
    asClerk({});
    // Must follow asClerk(), which grants both departments.
    dm->DeptRights = "'02'";
    TFormKc006 w(nullptr, *dm, "%", "Y1");
    EXPECT_TRUE(w.AllStockDenied);
    QStringList offered;
    for (int i = 0; i < w.DBLookupComboboxEh_BM->count(); ++i)
        offered << w.DBLookupComboboxEh_BM->itemData(i).toString();
    // The entry for all departments stays in the box, yet it lists only the permitted ones: one
    // line here, where an unrestricted login gets two.
    EXPECT_EQ(offered, (QStringList{"%", "02"}));
    EXPECT_EQ(w.frame->table().count(), 1);
}

TEST_P(DrillDownWindowsTest, TheTraceCodeWindowListsTheCodesAndTheirCount)
{
    db::exec(conn(), "INSERT INTO JG_JGDTB (DJLX, DJID, UID, CODE, NB, BMBM, YPBM, ZT) VALUES "
                     "('RKD', 'D1', 'U', 'C1', 1, '01', 'Y1', 1)");
    TFormKc009 w(nullptr, *dm, "01", "01", "Y1", "阿莫西林");
    EXPECT_EQ(w.windowTitle(), "库存追溯码(品名:阿莫西林)");
    // Each code is followed by a tab and a line break, and the count closes the text.
    EXPECT_EQ(w.Memo1->toPlainText(), "C1\t\n共 1 个");
}

TEST_P(DrillDownWindowsTest, TheWindowsAreRegisteredWithTheirArgumentsInOrder)
{
    RegisterReportWindows();
    for (const char* name : {"TFormKc004", "TFormKc006", "TFormKc009"})
        EXPECT_TRUE(WindowRegistry::Has(name)) << name;
    std::unique_ptr<QWidget> kc006(WindowRegistry::Create("TFormKc006", nullptr, {"02", "Y1"}));
    // The cast gives null if the name was registered for another class, so it checks the type as
    // well as the creation.
    auto* distribution = qobject_cast<TFormKc006*>(kc006.get());
    ASSERT_NE(distribution, nullptr);
    EXPECT_EQ(distribution->department(), "02");
    EXPECT_EQ(distribution->Edit_YPBM->text(), "Y1");
    std::unique_ptr<QWidget> kc004(WindowRegistry::Create("TFormKc004", nullptr, {"01", "01", "Y1", "阿莫西林"}));
    auto* batches = qobject_cast<TFormKc004*>(kc004.get());
    ASSERT_NE(batches, nullptr);
    EXPECT_EQ(batches->frame->table().count(), 2);
    std::unique_ptr<QWidget> kc009(WindowRegistry::Create("TFormKc009", nullptr, {"01", "01", "Y1", "阿莫西林"}));
    ASSERT_NE(qobject_cast<TFormKc009*>(kc009.get()), nullptr);
    // The registry outlives the test, so the names are removed before another test registers its
    // own.
    for (const char* name : {"TFormKc004", "TFormKc006", "TFormKc009"})
        WindowRegistry::Unregister(name);
}

// The TEST_P bodies run only through this instantiation.
INSTANTIATE_BOTH_KINDS(DrillDownWindowsTest);

}  // namespace
