// A new account set to its first fixed asset: the card "固定资产增加" opened from the back
// office's menu, a code typed, the first category added through "＋", the account kept before in
// the chart of accounts chosen in the account picker, the department and the method chosen by
// keys, saved by Alt+S and left by Esc; then "固定资产变动情况" from the menu, summed by Alt+H,
// lists the addition, and "固定资产清单" summed the same way lists the asset in the register.
#include "BookkeepingWindows.h"
#include "ChoiceKMForm.h"
#include "MasterDataWindows.h"
#include "AssetCategories.h"
#include "Accounts.h"
#include "assets/FA_ChangeForm.h"
#include "assets/FA_ListsForm.h"

#include "app/MainForm.h"
#include "ui/WindowRegistry.h"

#include "DataModuleTest.h"
#include "CellEditor.h"
#include "Modal.h"
#include "NewSet.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

namespace {

class FirstAssetWalkTest : public newset::WalkTest {};

using newset::focusIn;
using newset::raised;

// Into the list's cell of the column on the current row, the text typed and taken by Return.
// Into the list's cell of the column on the current row, opened as a user opens it, the text
// typed and taken by Return.
void typeCell(DataGrid& grid, const RowSet& rows, const char* column, const QString& text)
{
    QTableView* view = grid.view();
    QWidget* editor =
        testkit::OpenCellEditor(view, view->model()->index(view->currentIndex().row(), rows.columnIndex(column)));
    ASSERT_NE(editor, nullptr);
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QTest::keyClick(editor, Qt::Key_Return);
}

}  // namespace

TEST_P(FirstAssetWalkTest, ANewSetKeepsItsFirstAssetWithItsFirstCategory)
{
    newset::LogInAdministrator(*dm);
    RegisterMasterDataWindows();
    RegisterBookkeepingWindows();
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("FA_Add")->isEnabled());
    const QString department = db::scalar(conn(), "SELECT MC FROM BM_BM WHERE CC=0 AND QY_FLAG='T' ORDER BY BM").toString();
    ASSERT_FALSE(department.isEmpty());
    // The first account, kept in the chart of accounts opened from the menu: added by Insert,
    // named, saved by Alt+S.
    TFormZL_KM* chart = newset::OpenFromMenu<TFormZL_KM>(*dm, main, "ZL_KM");
    ASSERT_NE(chart, nullptr);
    chart->nvInsert->setFocus();
    QTest::keyClick(chart->nvInsert, Qt::Key_Space);
    ASSERT_EQ(chart->table().rows().count(), 1);
    EXPECT_EQ(chart->table().rows().value(0, "BM").toString(), "1001");
    typeCell(*chart->DBGridEh1, chart->table().rows(), "MC", QStringLiteral("固定资产"));
    QTest::keyClick(focusIn(chart->window()), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(prompter.last().text, QStringLiteral("保存成功！"));
    chart->close();
    prompter.clear();
    bool walked = false;
    testkit::onNextModal([&](QWidget* d) {
        newset::LeaveModal leave{d, prompter};
        auto* w = qobject_cast<TFormFA_Change*>(d);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("固定资产增加"));
        ASSERT_EQ(QApplication::focusWidget(), w->Edit_Code);
        QTest::keyClicks(w->Edit_Code, "GD001");
        QTest::keyClick(w->Edit_Code, Qt::Key_Return);
        ASSERT_TRUE(w->card().loaded()) << prompter.texts().join("|").toStdString();
        EXPECT_NE(QApplication::focusWidget(), w->Edit_Code) << "Enter moves on";

        // "＋": the first category, added by Insert, named, saved by Alt+S, left by Esc.
        bool categories = false;
        testkit::onNextModal([&](QWidget* t) {
            newset::LeaveModal leaveTypes{t, prompter};
            auto* types = qobject_cast<TFormFA_Type*>(t);
            ASSERT_NE(types, nullptr);
            ASSERT_TRUE(raised(types));
            types->form->nvInsert->setFocus();
            QTest::keyClick(types->form->nvInsert, Qt::Key_Space);
            RowSet& rows = types->form->table().rows();
            ASSERT_EQ(rows.count(), 1);
            EXPECT_EQ(rows.value(0, "BM").toString(), "01");
            typeCell(*types->form->DBGridEh1, rows, "MC", QStringLiteral("房屋"));
            EXPECT_EQ(rows.value(0, "MC").toString(), QStringLiteral("房屋"));
            QTest::keyClick(focusIn(types), Qt::Key_S, Qt::AltModifier);
            EXPECT_EQ(prompter.last().text, QStringLiteral("保存成功！"));
            QTest::keyClick(focusIn(types), Qt::Key_Escape);
            categories = true;
        });
        w->btEditType->setFocus();
        QTest::keyClick(w->btEditType, Qt::Key_Space);
        ASSERT_TRUE(categories);
        ASSERT_TRUE(raised(w));
        ASSERT_EQ(w->cbType->count(), 1);
        w->cbType->setFocus();
        QTest::keyClick(w->cbType, Qt::Key_Down);
        EXPECT_EQ(w->card().value("TypeCode").toString(), "01");

        // The fixed-asset account, chosen in the account picker.
        bool picked = false;
        testkit::onNextModal([&](QWidget* p) {
            newset::LeaveModal leavePicker{p, prompter};
            auto* picker = qobject_cast<TFormChoiceKM*>(p);
            ASSERT_NE(picker, nullptr);
            ASSERT_TRUE(raised(picker));
            // It opens on the node of the button's account name: F3 into the tree, "+" chooses it.
            ASSERT_TRUE(raised(picker));
            QTest::keyClick(focusIn(picker), Qt::Key_F3);
            ASSERT_TRUE(picker->tv->hasFocus());
            QTest::keyClick(focusIn(picker), Qt::Key_Plus);
            picked = true;
        });
        w->btAccounts[0]->setFocus();
        QTest::keyClick(w->btAccounts[0], Qt::Key_Space);
        ASSERT_TRUE(picked);
        ASSERT_TRUE(raised(w));
        EXPECT_EQ(w->card().value("FaSubCode").toString(), "1001") << prompter.texts().join("|").toStdString();

        // On the depreciation page: the department and no depreciation, by keys.
        w->PageControl1->setCurrentIndex(1);
        w->choice("UseDept")->setFocus();
        QTest::keyClick(w->choice("UseDept"), Qt::Key_Down);
        w->choice("DepMode")->setFocus();
        QTest::keyClick(w->choice("DepMode"), Qt::Key_Up);
        EXPECT_EQ(w->card().value("DepMode").toString(), QStringLiteral("不计提折旧"));
        prompter.clear();
        QTest::keyClick(focusIn(w), Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
        QTest::keyClick(focusIn(w), Qt::Key_Escape);
        walked = true;
    });
    main.RunCommand("FA_Add");
    EXPECT_TRUE(walked);
    db::Query q(conn(), "SELECT TypeCode, TypeName, FaSubCode, FaSubName, UseDept, DepMode, InState FROM FA_Info WHERE Code='GD001'");
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "01");
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("房屋"));
    EXPECT_EQ(q.value(2).toString(), "1001");
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("固定资产"));
    EXPECT_EQ(q.value(4).toString(), department);
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("不计提折旧"));
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("在册"));
    EXPECT_EQ(db::scalar(conn(), "SELECT ChangeType FROM FA_Change WHERE FaCode='GD001'").toString(), QStringLiteral("增加:购入"));

    // The change list from the menu: empty until Alt+H, then the addition of today.
    auto* changes = newset::OpenFromMenu<TFormFA_Changes>(*dm, main, "FA_Changes");
    ASSERT_NE(changes, nullptr);
    const QAbstractItemModel* rows = changes->frame->grid->view()->model();
    EXPECT_EQ(rows->rowCount(), 0);
    QTest::keyClick(focusIn(changes->window()), Qt::Key_H, Qt::AltModifier);
    ASSERT_EQ(rows->rowCount(), 1) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(rows->index(0, changes->frame->grid->columnOf("FaCode")).data(Qt::EditRole).toString(), "GD001");
    EXPECT_EQ(rows->index(0, changes->frame->grid->columnOf("ChangeType")).data(Qt::EditRole).toString(),
              QStringLiteral("增加:购入"));
    EXPECT_EQ(newset::OpenFromMenu<TFormFA_Changes>(*dm, main, "FA_Changes"), changes) << "one instance";
    delete changes;

    auto* list = newset::OpenFromMenu<TFormFA_List>(*dm, main, "FA_List");
    ASSERT_NE(list, nullptr);
    const QAbstractItemModel* assets = list->frame->grid->view()->model();
    EXPECT_EQ(assets->rowCount(), 0);
    QTest::keyClick(focusIn(list->window()), Qt::Key_H, Qt::AltModifier);
    ASSERT_EQ(assets->rowCount(), 1) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(assets->index(0, list->frame->grid->columnOf("Code")).data(Qt::EditRole).toString(), "GD001");
    EXPECT_EQ(assets->index(0, list->frame->grid->columnOf("InState")).data(Qt::EditRole).toString(),
              QStringLiteral("在册"));
    delete list;
    dm->MainForm = nullptr;
}

INSTANTIATE_BOTH_KINDS(FirstAssetWalkTest);
