// A new account set to the first rows of the quality registers, each opened from the GSP menu and
// walked by keys: the loss approval, the handling, recall and retrieval records (a medicine
// entered through its windows first), the temperature and humidity collection, and the monthly
// sheet (汇总, a reading typed into the grid, 保存).
#include "PickerWindows.h"

#include "GSP_WSDJLBForm.h"
#include "GspRegisterWindows.h"
#include "RegisterForms.h"

#include "app/MainForm.h"

#include "ChildTabs.h"
#include "Modal.h"
#include "NewMedicine.h"
#include "NewSet.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <functional>
#include <tuple>
#include <memory>
#include <vector>

namespace {

using newset::focusIn;
using newset::raised;

// The tests share one main window and one list of open windows. A test calls openMenu before
// walkRegister, which dereferences main, and the test that needs a medicine enters it before the
// menu is opened.
class FirstGspQualityWalkTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        RegisterPickerWindows();
        newset::LogInAdministrator(*dm);
    }
    void TearDown() override
    {
        main.reset();
        // Holds the windows left from entering the medicine; they are destroyed here, ahead of the
        // base teardown.
        open.clear();
        // The test may stop before there is a data module, so dm is checked. main owned the window
        // and dm was only given its address, which must not stay behind.
        if (dm)
            dm->MainForm = nullptr;
        WalkTest::TearDown();
    }
    void openMenu()
    {
        RegisterGspRegisterWindows();
        main = std::make_unique<TFormMain>();
        dm->MainForm = main.get();
    }
    // Tab until the control has the focus, as a user goes through the window; false when it never does.
    static bool tabTo(QWidget* window, QWidget* control)
    {
        // A composite control, such as an editable combo box, gives the focus to a child, so a
        // focused descendant also counts as having arrived.
        const auto there = [&] { return focusIn(window) == control || control->isAncestorOf(focusIn(window)); };
        // The limit of 60 keys turns a control outside the tab order into a false result instead
        // of an endless loop. If the control already has the focus, no key is sent.
        for (int i = 0; i < 60 && !there(); ++i)
            QTest::keyClick(focusIn(window), Qt::Key_Tab);
        return there();
    }
    static void typeText(QWidget* window, const QString& text)
    {
        // Chinese characters have no key of their own, so each event has key code 0 and carries
        // the character as its text. The focus is looked up again for each character, in case the
        // one before moved it.
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(focusIn(window), &press);
        }
    }
    // The register of a menu command walked through its edit window from 新增: 'walk' types the
    // row; 保存 is to say "保存成功！", then Esc, and 汇总 lists one row, which comes back.
    RowSet* walkRegister(const char* command, const QString& caption,
                         const std::function<void(gsp::TRegisterEditForm&)>& walk)
    {
        auto* list = newset::OpenFromMenu<gsp::TRegisterListForm>(*dm, *main, command);
        EXPECT_NE(list, nullptr) << command << prompter.texts().join("|").toStdString();
        // ASSERT macros return void and cannot be used in a function with a result, so a failure
        // here is an EXPECT and a null return. Callers must check the pointer before they read the
        // row.
        if (!list)
            return nullptr;
        EXPECT_EQ(list->windowTitle(), caption);
        // Both variables are filled inside the modal window and read after it. Their starting
        // values fail the checks below, so a window that never opens cannot pass.
        QStringList said;
        bool closed = false;
        // The handler is set before Alt+A is sent, because that key press comes back only when the
        // modal window has been left.
        testkit::onNextModal([&](QWidget* m) {
            newset::LeaveModal leave{m, prompter};
            ASSERT_TRUE(raised(m));
            auto* w = qobject_cast<gsp::TRegisterEditForm*>(m);
            ASSERT_NE(w, nullptr);
            walk(*w);
            // Messages from the typing are dropped here, so that said holds just what the save
            // showed. It is copied before Esc for the same reason: a question on leaving would
            // otherwise be mixed in.
            prompter.clear();
            QTest::keyClick(focusIn(w), Qt::Key_S, Qt::AltModifier);
            said = prompter.texts();
            QTest::keyClick(focusIn(w), Qt::Key_Escape);
            closed = !w->isVisible();
        });
        EXPECT_TRUE(raised(list->window()));
        list->DBGridEh1->view()->setFocus();
        QTest::keyClick(focusIn(list->window()), Qt::Key_A, Qt::AltModifier);
        EXPECT_EQ(said, QStringList{QStringLiteral("保存成功！")}) << command << prompter.texts().join("|").toStdString();
        EXPECT_TRUE(closed) << command;
        EXPECT_TRUE(raised(list->window()));
        list->DBGridEh1->view()->setFocus();
        QTest::keyClick(focusIn(list->window()), Qt::Key_H, Qt::AltModifier);
        EXPECT_EQ(list->rows().count(), 1) << command;
        // The pointer leads into the list window's own rows, so it is good only while that window
        // lives. Any count other than one gives null, which keeps callers from reading row 0 of an
        // empty list.
        return list->rows().count() == 1 ? &list->rows() : nullptr;
    }
    std::vector<std::unique_ptr<QWidget>> open;
    std::unique_ptr<TFormMain> main;
};

}  // namespace

TEST_P(FirstGspQualityWalkTest, TheLossApprovalAndTheCollectionFromTheMenuByKeys)
{
    openMenu();
    testkit::ChildTabs tabs(*dm);
    // All six menu items are checked here, although this test opens only two of them.
    for (const char* item : {"GSP_BHGYPBSSPB", "GSP_BHGYPCLJL", "GSP_YPZHJL", "GSP_YPZHJL2", "GSP_WSDCJB", "GSP_WSDJLB"})
        EXPECT_TRUE(main->Item(item)->isEnabled()) << item;

    // The department is passed over with Tab and the operator is not asked for, so 本店 and 管理员 in
    // the saved row must come from the program. Return leads from BSZS to BSZE and on to the
    // reason; that last step is proved by BSYY holding 破损.
    RowSet* rows = walkRegister("GSP_BHGYPBSSPB", QStringLiteral("不合格药品报损审批表"), [](gsp::TRegisterEditForm& w) {
        ASSERT_EQ(focusIn(&w), w.DBLookupComboboxEh_BM);
        QTest::keyClick(focusIn(&w), Qt::Key_Tab);
        ASSERT_EQ(focusIn(&w), w.control("BSZS"));
        QTest::keyClicks(focusIn(&w), "2");
        QTest::keyClick(focusIn(&w), Qt::Key_Return);
        ASSERT_EQ(focusIn(&w), w.control("BSZE"));
        QTest::keyClicks(focusIn(&w), "12.5");
        QTest::keyClick(focusIn(&w), Qt::Key_Return);
        typeText(&w, QStringLiteral("破损"));
    });
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->value(0, "BMMC").toString(), QStringLiteral("本店"));
    EXPECT_DOUBLE_EQ(rows->value(0, "BSZE").toDouble(), 12.5);
    EXPECT_EQ(rows->value(0, "BSYY").toString(), QStringLiteral("破损"));
    EXPECT_EQ(rows->value(0, "CZY").toString(), QStringLiteral("管理员"));

    // A reading is taken at the server's moment: the list's period is today's.
    dm->SessionDate = dm->GetServerNow().date();
    rows = walkRegister("GSP_WSDCJB", QStringLiteral("温湿度采集表"), [](gsp::TRegisterEditForm& w) {
        ASSERT_EQ(focusIn(&w), w.DBLookupComboboxEh_BM);
        ASSERT_TRUE(tabTo(&w, w.control("DeviceName")));
        QTest::keyClicks(focusIn(&w), "A1");
        ASSERT_TRUE(tabTo(&w, w.control("Temperature")));
        // A reading of 0 is a value and not an empty field: walkRegister expects the save to
        // accept it.
        QTest::keyClicks(focusIn(&w), "0");
        QTest::keyClick(focusIn(&w), Qt::Key_Return);
        ASSERT_EQ(focusIn(&w), w.control("Humid"));
        QTest::keyClicks(focusIn(&w), "65");
        QTest::keyClick(focusIn(&w), Qt::Key_Tab);
        QTest::keyClick(focusIn(&w), Qt::Key_Down);  // 处理措施: the offer after the first
        QTest::keyClick(focusIn(&w), Qt::Key_Tab);
        QTest::keyClicks(focusIn(&w), "ZS");
    });
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->value(0, "HouseName").toString(), QStringLiteral("本店"));
    EXPECT_EQ(rows->value(0, "DeviceName").toString(), "A1");
    EXPECT_DOUBLE_EQ(rows->value(0, "Humid").toDouble(), 65);
    // One Down from the first offer selects the second, which is 通风.
    EXPECT_EQ(rows->value(0, "Measure").toString(), QStringLiteral("通风"));
    EXPECT_EQ(rows->value(0, "Recorder").toString(), "ZS");
    EXPECT_EQ(rows->value(0, "Operator").toString(), QStringLiteral("管理员"));
    // The time of the reading is not typed, so this asks the table itself whether the save stored
    // one.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_WSDCJB where AddTime is not null").toInt(), 1);
}

TEST_P(FirstGspQualityWalkTest, TheHandlingRecallAndRetrievalRecordsOfANewMedicineByKeys)
{
    const QString medicine = newset::EnterFirstMedicine(*dm, prompter, open);
    ASSERT_FALSE(medicine.isEmpty());
    openMenu();
    testkit::ChildTabs tabs(*dm);
    // Shared by the three medicine registers. Return on the code must fetch the name and set the
    // quantity to 1. A failed ASSERT leaves only this lambda, and the walk that called it carries
    // on.
    const auto code = [&](gsp::TRegisterEditForm& w) {
        ASSERT_EQ(focusIn(&w), w.DBLookupComboboxEh_BM);
        QTest::keyClick(focusIn(&w), Qt::Key_Tab);
        ASSERT_EQ(focusIn(&w), w.control("YPBM"));
        QTest::keyClicks(focusIn(&w), medicine);
        QTest::keyClick(focusIn(&w), Qt::Key_Return);
        EXPECT_EQ(w.edit("YPMC")->text(), QStringLiteral("阿莫西林胶囊"));
        EXPECT_EQ(w.edit("SL")->text(), "1");
    };
    // This register is saved with the medicine's code alone, so the shared lambda is the whole
    // walk.
    RowSet* rows = walkRegister("GSP_BHGYPCLJL", QStringLiteral("不合格药品处理记录"), code);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->value(0, "YPBM").toString(), medicine);
    EXPECT_EQ(rows->value(0, "SCCJ").toString(), QStringLiteral("甲制药厂"));

    for (const auto& [command, caption, required] :
         {std::tuple{"GSP_YPZHJL", QStringLiteral("药品召回记录"), true},
          std::tuple{"GSP_YPZHJL2", QStringLiteral("药品追回记录"), false}}) {
        // A structured binding cannot be captured by a lambda in C++17, so the flag is copied to
        // an ordinary variable.
        const bool enterprise = required;
        rows = walkRegister(command, caption, [&](gsp::TRegisterEditForm& w) {
            code(w);
            // What the catalogue lacks is typed where the window asks for it.
            ASSERT_EQ(focusIn(&w), w.control("TYMC"));
            QTest::keyClicks(focusIn(&w), "AMX");
            ASSERT_TRUE(tabTo(&w, w.control("BZGG")));
            QTest::keyClicks(focusIn(&w), "24");
            QTest::keyClick(focusIn(&w), Qt::Key_Return);
            QTest::keyClicks(focusIn(&w), "H1");
            // The recall has ZHQY typed in. The retrieval stops at DWMC instead and leaves it
            // empty, and Return must lead to ZHYY from either one.
            ASSERT_TRUE(tabTo(&w, w.control(enterprise ? "ZHQY" : "DWMC")));
            if (enterprise)
                QTest::keyClicks(focusIn(&w), "QY");
            QTest::keyClick(focusIn(&w), Qt::Key_Return);
            ASSERT_EQ(focusIn(&w), w.control("ZHYY"));
            QTest::keyClicks(focusIn(&w), "ZL");
        });
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(rows->value(0, "YPBM").toString(), medicine) << command;
        EXPECT_EQ(rows->value(0, "PZWH").toString(), "H1") << command;
        // The walk never touches this field, so 否 is the value the window gives a new row.
        EXPECT_EQ(rows->value(0, "SFZCYLSG").toString(), QStringLiteral("否")) << command;
        EXPECT_EQ(rows->value(0, "ZHYY").toString(), "ZL") << command;
    }
}

TEST_P(FirstGspQualityWalkTest, TheMonthlySheetFromTheMenuByKeys)
{
    openMenu();
    testkit::ChildTabs tabs(*dm);
    auto* sheet = newset::OpenFromMenu<gsp::TFormGSP_WSDJLB_List>(*dm, *main, "GSP_WSDJLB");
    ASSERT_NE(sheet, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("温湿度记录表"));
    sheet->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(sheet->window()), Qt::Key_H, Qt::AltModifier);
    RowSet& rows = sheet->sheet().rows();
    ASSERT_EQ(rows.count(), 30);  // June
    // The cursor on day 1: Enter goes on cell by cell; a reading typed into the morning block.
    QTableView* view = sheet->DBGridEh1->view();
    view->setFocus();
    // At most three Returns are sent. If the morning temperature column is not reached by then,
    // the loop ends and the ASSERT below reports it.
    for (int i = 0; i < 3 && view->currentIndex().column() != rows.columnIndex("SW_KN_WD"); ++i)
        QTest::keyClick(focusIn(sheet->window()), Qt::Key_Return);
    ASSERT_EQ(view->currentIndex().column(), rows.columnIndex("SW_KN_WD"));
    // The first key opens the cell's editor, which takes the next.
    for (const char key : {'1', '8'})
        QTest::keyClick(focusIn(sheet->window()), key);
    QTest::keyClick(focusIn(sheet->window()), Qt::Key_Return);
    EXPECT_EQ(rows.value(0, "SW_KN_WD").toString(), "18");
    // Only the reading was typed; the recorder must be filled in by the sheet once the cell is
    // left.
    EXPECT_EQ(rows.value(0, "SW_JLR").toString(), QStringLiteral("管理员"));
    prompter.clear();
    QTest::keyClick(focusIn(sheet->window()), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    // The save stores all 30 days of the month, not just day 1, which has the reading.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_WSDJLB where N=2026 and Y=6").toInt(), 30);
    prompter.clear();
    // Closing straight after the save must bring no message, which shows that the sheet no longer
    // counts itself as changed.
    sheet->close();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
}

// TEST_P bodies are only patterns and run once the suite is instantiated, so this line has to
// stay.
INSTANTIATE_BOTH_KINDS(FirstGspQualityWalkTest);
