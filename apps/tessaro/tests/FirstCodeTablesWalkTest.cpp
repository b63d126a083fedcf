// A new account set through three small windows of the back office's menu, by keys alone: its
// first top-up type typed in and saved, its first marketing class saved and pushed onto the
// medicines, and the product staging browser loaded, filtered and kept open against Esc.
#include "MarketingClasses.h"
#include "MasterDataWindows.h"
#include "MemberLevels.h"
#include "StagingForms.h"

#include "app/MainForm.h"
#include "ui/WindowRegistry.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "KeysIntoFocus.h"
#include "Modal.h"
#include "NewSet.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

class FirstCodeTablesWalkTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        newset::LogInAdministrator(*dm);
        RegisterMasterDataWindows();
        main = std::make_unique<TFormMain>();
        dm->MainForm = main.get();
    }
    void TearDown() override
    {
        if (dm)
            dm->MainForm = nullptr;
        main.reset();
        for (const char* name : {"TFormZL_CZLX", "TFormZL_YXFL", "TFormTemp_Product"})
            WindowRegistry::Unregister(name);
        DataModuleTest::TearDown();
    }

    // The text typed key by key into whatever has the focus (a grid cell opens its editor on
    // the first key), then Return.
    static void typeIntoCell(QWidget* window, const QString& text)
    {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, newset::Focused(window), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::keyClick(newset::Focused(window), Qt::Key_Return);
    }

    // From the grid's current cell one to the right.
    static void right(QWidget* window) { QTest::keyClick(newset::Focused(window), Qt::Key_Right); }

    std::unique_ptr<TFormMain> main;
};

}  // namespace

// The new set has no top-up type: "+" gives the first one code "01", whose name and both
// amounts are typed cell by cell; Alt+S saves it and Esc leaves the dialog.
TEST_P(FirstCodeTablesWalkTest, ANewSetKeepsItsFirstTopUpType)
{
    ASSERT_TRUE(main->Item("ZL_CZLX")->isEnabled());
    ASSERT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_CZLX").toInt(), 0);
    prompter.clear();
    bool walked = false;
    bool closed = false;
    testkit::onNextModal([&](QWidget* d) {
        newset::LeaveModal leave{d, prompter};
        auto* w = qobject_cast<TFormZL_CZLX*>(d);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(testkit::ActivateModal(w));
        RowSet& rows = w->form->table().rows();
        QTableView* grid = w->form->DBGridEh1->view();
        w->form->nvInsert->setFocus();
        QTest::keyClick(w->form->nvInsert, Qt::Key_Space);
        ASSERT_EQ(rows.count(), 1) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(rows.value(0, "BM").toString(), "01");
        ASSERT_EQ(QApplication::focusWidget(), grid) << "the new row is typed into at once";
        // Right from the code to the name; each Return takes the cell and goes on to the next.
        right(w);
        typeIntoCell(w, QStringLiteral("充五百"));
        typeIntoCell(w, QStringLiteral("500"));
        typeIntoCell(w, QStringLiteral("50"));
        EXPECT_EQ(rows.value(0, "MC").toString(), QStringLiteral("充五百"));
        QTest::keyClick(newset::Focused(w), Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
        prompter.clear();
        QTest::keyClick(newset::Focused(w), Qt::Key_Escape);
        closed = !w->isVisible();
        walked = true;
    });
    main->RunCommand("ZL_CZLX");
    EXPECT_TRUE(walked);
    EXPECT_TRUE(closed) << "Esc after the save closes without a question";
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    db::Query q(conn(), "SELECT BM, MC, CZJE, ZSJE, QY_FLAG FROM BM_CZLX");
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "01");
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("充五百"));
    EXPECT_EQ(q.value(2).toDouble(), 500);
    EXPECT_EQ(q.value(3).toDouble(), 50);
    EXPECT_EQ(q.value(4).toString(), "T");
    EXPECT_FALSE(q.next());
}

// The first marketing class with its commission rate on the margin, saved by Alt+S; Alt+U asks
// and, answered Yes, tells the push done although the new set files no medicine under it yet.
TEST_P(FirstCodeTablesWalkTest, ANewSetKeepsItsFirstMarketingClassAndPushesIt)
{
    ASSERT_TRUE(main->Item("ZL_YXFL")->isEnabled());
    const int before = db::scalar(conn(), "SELECT COUNT(*) FROM BM_YXFL").toInt();
    prompter.clear();
    bool walked = false;
    testkit::onNextModal([&](QWidget* d) {
        newset::LeaveModal leave{d, prompter};
        auto* w = qobject_cast<TFormZL_YXFL*>(d);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(testkit::ActivateModal(w));
        RowSet& rows = w->form->table().rows();
        w->form->nvInsert->setFocus();
        QTest::keyClick(w->form->nvInsert, Qt::Key_Space);
        ASSERT_EQ(rows.count(), before + 1) << prompter.texts().join("|").toStdString();
        const int r = rows.count() - 1;
        EXPECT_EQ(rows.value(r, "BM").toString(), QStringLiteral("%1").arg(before + 1, 2, 10, QChar(u'0')));
        // The name, then the rate on the margin in the cell after it.
        right(w);
        typeIntoCell(w, QStringLiteral("处方药"));
        typeIntoCell(w, QStringLiteral("5"));
        EXPECT_EQ(rows.value(r, "MC").toString(), QStringLiteral("处方药"));
        EXPECT_EQ(rows.value(r, "TCL_LR").toDouble(), 5);
        QTest::keyClick(newset::Focused(w), Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
        prompter.clear();
        prompter.answerYes();
        QTest::keyClick(newset::Focused(w), Qt::Key_U, Qt::AltModifier);
        EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("您确信要更新药品资料中的[提成率]及[积分规则]吗?"),
                                                 QStringLiteral("更新成功！")}));
        prompter.clear();
        QTest::keyClick(newset::Focused(w), Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
        walked = true;
    });
    main->RunCommand("ZL_YXFL");
    EXPECT_TRUE(walked);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    db::Query q(conn(), "SELECT MC, TCL_LR, TCL_JE, QY_FLAG FROM BM_YXFL WHERE BM=:bm");
    q.bind("bm", QStringLiteral("%1").arg(before + 1, 2, 10, QChar(u'0'))).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("处方药"));
    EXPECT_EQ(q.value(1).toDouble(), 5);
    EXPECT_TRUE(q.value(2).isNull());
    EXPECT_EQ(q.value(3).toString(), "T");
}

// The product staging browser on a new set's empty table: Alt+H loads no row and says nothing,
// F1 goes to the filter, typing there filters the empty list, and Esc leaves the window open.
TEST_P(FirstCodeTablesWalkTest, ANewSetsProductStagingLoadsEmptyAndStaysOpen)
{
    testkit::ChildTabs tabs(*dm);
    ASSERT_TRUE(main->Item("GSP_Product")->isEnabled());
    prompter.clear();
    auto* w = newset::OpenFromMenu<TFormTemp_Product>(*dm, *main, "GSP_Product");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_FALSE(w->loaded());
    QTest::keyClick(newset::Focused(w), Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(w->loaded());
    EXPECT_EQ(w->rows().count(), 0);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    QTest::keyClick(newset::Focused(w), Qt::Key_F1);
    ASSERT_EQ(QApplication::focusWidget(), w->Edit_FilterContent);
    QTest::keyClicks(newset::Focused(w), "P1");
    EXPECT_EQ(w->Edit_FilterContent->text(), "P1");
    EXPECT_EQ(w->rows().count(), 0);
    QTest::keyClick(newset::Focused(w), Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(dm->ChildWindows().contains(w));
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    w->close();
}

INSTANTIATE_BOTH_KINDS(FirstCodeTablesWalkTest);
