// A new account set's first look at a GSP record: the drug purchase record opened from the GSP
// menu and walked by keys: 条件 offers the records' shipped items, 汇总 of an empty period lists
// nothing, 导出 and 打印 then do nothing, 表栏 opens the column dialog, 退出 closes the tab.
#include "GspRegisterWindows.h"
#include "RecordView.h"

#include "app/MainForm.h"
#include "lists/QueryConditionsForm.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"

#include "ChildTabs.h"
#include "Modal.h"
#include "NewSet.h"
#include "db/Db.h"

#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using newset::focusIn;
using newset::raised;

class FirstRecordViewWalkTest : public newset::WalkTest {};

}  // namespace

TEST_P(FirstRecordViewWalkTest, ANewSetListsItsEmptyPurchaseRecordFromTheMenuByKeys)
{
    newset::LogInAdministrator(*dm);
    // The records' condition items come with every new set.
    EXPECT_GT(db::scalar(conn(), "select count(*) from GG_CXXM where BB=:bb", {{"bb", "GSP_YP"}}).toInt(), 0);

    RegisterGspRegisterWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    for (const char* item : {"GSP_YPCGJL", "GSP_ZYCCGJL", "GSP_ZYYPCGJL", "GSP_GJYPTCJL", "GSP_LLYPDHJL", "GSP_GJYPYSJL",
                             "GSP_GJBJPYSJL", "GSP_GJZYCYSJL", "GSP_GJZYYPYSJL", "GSP_GJQXYSJL", "GSP_LLYSZLYSJL"})
        EXPECT_TRUE(main.Item(item)->isEnabled()) << item;
    prompter.clear();
    auto* list = newset::OpenFromMenu<gsp::TRecordViewForm>(*dm, main, "GSP_YPCGJL");
    ASSERT_NE(list, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("药品采购记录"));
    EXPECT_FALSE(list->queried());

    ASSERT_TRUE(raised(list->window()));
    list->DBGridEh1->view()->setFocus();
    // 条件: the dialog over the records' items, cancelled.
    bool conditions = false;
    testkit::onNextModal([&](QWidget* m) {
        conditions = qobject_cast<TFormCX_TJ*>(m) != nullptr;
        static_cast<QDialog*>(m)->reject();
    });
    QTest::keyClick(focusIn(list->window()), Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(conditions);
    EXPECT_TRUE(list->Conditions.isEmpty());

    ASSERT_TRUE(raised(list->window()));
    list->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(list->window()), Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(list->queried());
    EXPECT_EQ(list->rows().count(), 0);
    // Nothing to export or print: no dialog, no message.
    prompter.clear();
    QTest::keyClick(focusIn(list->window()), Qt::Key_O, Qt::AltModifier);
    QTest::keyClick(focusIn(list->window()), Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();

    bool columns = false;
    testkit::onNextModal([&](QWidget* m) {
        columns = qobject_cast<TFormSetDisplayStyle*>(m) != nullptr;
        static_cast<QDialog*>(m)->reject();
    });
    QTest::keyClick(focusIn(list->window()), Qt::Key_B, Qt::AltModifier);
    EXPECT_TRUE(columns);

    // No key adds, edits or deletes here: the three buttons are neither shown nor enabled.
    for (QPushButton* b : {list->tbAdd, list->tbEdit, list->tbDelete}) {
        EXPECT_TRUE(b->isHidden()) << b->text().toStdString();
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    }
    ASSERT_TRUE(raised(list->window()));
    list->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(list->window()), Qt::Key_A, Qt::AltModifier);
    QTest::keyClick(focusIn(list->window()), Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();

    QPointer<QWidget> open(list);
    ASSERT_TRUE(raised(list->window()));
    list->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(list->window()), Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(open.isNull() || !open->isVisible());
}

INSTANTIATE_BOTH_KINDS(FirstRecordViewWalkTest);
