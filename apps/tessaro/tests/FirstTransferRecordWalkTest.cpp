// A new account set's first look at the transfer records and the split-sale record: each opened
// from the GSP menu and walked by keys. 汇总 of the empty period lists nothing, a double click
// then shows nothing and says nothing, 退出 closes the tab.
#include "GSP_YPCLXSJLForm.h"
#include "GspRegisterWindows.h"
#include "RecordView.h"

#include "app/MainForm.h"
#include "ui/DataGrid.h"

#include "ChildTabs.h"
#include "NewSet.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QTest>

namespace {

using newset::focusIn;
using newset::raised;

// Adds nothing to the walk fixture but a suite name of its own. The test body leans on dm and
// prompter, which come from the base, and INSTANTIATE_BOTH_KINDS below supplies the parameters
// TEST_P needs to run.
class FirstTransferRecordWalkTest : public newset::WalkTest {};

}  // namespace

TEST_P(FirstTransferRecordWalkTest, ANewSetListsItsEmptyTransferAndSplitRecordsFromTheMenuByKeys)
{
    newset::LogInAdministrator(*dm);
    RegisterGspRegisterWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    // EXPECT, not ASSERT, so a disabled item is reported by its name and the other two are still
    // looked at.
    for (const char* item : {"GSP_DBYPYSJL", "GSP_DBYPPSJL", "GSP_YPCLXSJL"})
        EXPECT_TRUE(main.Item(item)->isEnabled()) << item;

    for (const char* item : {"GSP_DBYPYSJL", "GSP_DBYPPSJL"}) {
        SCOPED_TRACE(item);
        // Emptied on every round, so the texts printed on a failed opening, and the silence
        // checked after the double click, belong to this item alone.
        prompter.clear();
        auto* list = newset::OpenFromMenu<gsp::TRecordViewForm>(*dm, main, item);
        ASSERT_NE(list, nullptr) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(list->lbDepartment->text(), QStringLiteral("调入部门："));
        EXPECT_EQ(list->DBLookupComboboxEh_BM->currentData().toString(), QStringLiteral("%"));
        // The window has to be raised before a key is sent, since keys go to whatever widget holds
        // the focus in it.
        ASSERT_TRUE(raised(list->window()));
        list->DBGridEh1->view()->setFocus();
        QTest::keyClick(focusIn(list->window()), Qt::Key_H, Qt::AltModifier);
        // An empty row set alone would not show that Alt+H did anything; queried() tells a summary
        // that found nothing from one that never ran.
        EXPECT_TRUE(list->queried());
        EXPECT_EQ(list->rows().count(), 0);
        // A scroll area takes its mouse events on the viewport, so the click is sent there and not
        // to the view. With no rows the point lies on empty ground.
        QTest::mouseDClick(list->DBGridEh1->view()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
        // Turns null by itself if closing deletes the window, so the check below accepts a window
        // that is deleted as well as one merely hidden. The plain pointer must not be used after
        // Alt+E.
        QPointer<QWidget> open(list);
        ASSERT_TRUE(raised(list->window()));
        list->DBGridEh1->view()->setFocus();
        QTest::keyClick(focusIn(list->window()), Qt::Key_E, Qt::AltModifier);
        EXPECT_TRUE(open.isNull() || !open->isVisible());
    }

    prompter.clear();
    auto* split = newset::OpenFromMenu<gsp::TFormGSP_YPCLXSJL_List>(*dm, main, "GSP_YPCLXSJL");
    ASSERT_NE(split, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(split->windowTitle(), QStringLiteral("药品拆零销售记录"));
    ASSERT_TRUE(raised(split->window()));
    split->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(split->window()), Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(split->queried());
    EXPECT_EQ(split->splits().count(), 0);
    QTest::mouseDClick(split->DBGridEh1->view()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    // The double click had no row to take, so no record may be loaded behind the list.
    EXPECT_EQ(split->record().count(), 0);
    // Esc closes nothing; 退出 does.
    QPointer<QWidget> open(split);
    ASSERT_TRUE(raised(split->window()));
    split->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(split->window()), Qt::Key_Escape);
    // Non-null proves that Esc did not delete the window; raising it again on the next line needs
    // it to be still there.
    EXPECT_FALSE(open.isNull());
    ASSERT_TRUE(raised(split->window()));
    split->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(split->window()), Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(open.isNull() || !open->isVisible());
    // The prompter was last emptied before the opening, so this covers the whole walk of the split
    // record: opening, summing, double click, Esc and closing.
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
}

INSTANTIATE_BOTH_KINDS(FirstTransferRecordWalkTest);
