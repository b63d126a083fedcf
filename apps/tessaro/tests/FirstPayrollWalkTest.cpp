// A new account set's first payroll month, by keys from the menu: 工资管理 opened, its first
// item added in 工资项目 (Alt+X) and saved, the staff taken (a new set lists none), a line typed,
// computed (Alt+J) and saved (Alt+S), approved (Alt+T), and its year summed in 工资汇总表 opened by
// 报表 (Alt+B) and summed by Alt+H.
#include "BookkeepingWindows.h"
#include "payroll/GZ_HZBForm.h"
#include "payroll/GZ_MainForm.h"
#include "payroll/GZ_XMForm.h"

#include "app/MainForm.h"
#include "ui/WindowRegistry.h"

#include "ChildTabs.h"
#include "KeysIntoFocus.h"
#include "Modal.h"
#include "NewSet.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

class FirstPayrollWalkTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        newset::LogInAdministrator(*dm);
        RegisterBookkeepingWindows();
        main = std::make_unique<TFormMain>();
        dm->MainForm = main.get();
    }
    void TearDown() override
    {
        if (dm) {
            for (QWidget* w : dm->ChildWindows())
                delete w;
            dm->MainForm = nullptr;
        }
        main.reset();
        DataModuleTest::TearDown();
    }
    // Typed key by key into whatever has the focus (a cell opens its editor on the first key),
    // then Return, which takes it and moves to the next cell.
    static void typeIntoCell(QWidget* window, const QString& text)
    {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, newset::Focused(window), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::keyClick(newset::Focused(window), Qt::Key_Return);
    }
    std::unique_ptr<TFormMain> main;
};

}  // namespace

TEST_P(FirstPayrollWalkTest, ANewSetPaysItsFirstMonth)
{
    ASSERT_TRUE(main->Item("FZ_GZ")->isEnabled());
    auto* w = newset::OpenFromMenu<TFormGZ_Main>(*dm, *main, "FZ_GZ");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->yearText(), "2026");
    EXPECT_EQ(w->monthText(), "6");
    prompter.clear();

    bool walked = false;
    testkit::onNextModal([&](QWidget* d) {
        newset::LeaveModal leave{d, prompter};
        auto* items = qobject_cast<TFormGZ_XM*>(d);
        ASSERT_NE(items, nullptr);
        ASSERT_TRUE(testkit::ActivateModal(items));
        auto* add = items->findChild<QPushButton*>("DBNavigator1_增加");
        ASSERT_NE(add, nullptr);
        add->setFocus();
        QTest::keyClick(add, Qt::Key_Space);
        ASSERT_EQ(items->rows().count(), 1);
        items->DBGridEh1->view()->setFocus();
        typeIntoCell(items, QStringLiteral("1"));
        typeIntoCell(items, QStringLiteral("基本工资"));
        EXPECT_EQ(items->rows().value(0, "XM").toString(), QStringLiteral("基本工资"));
        QTest::keyClick(newset::Focused(items), Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
        prompter.clear();
        QTest::keyClick(newset::Focused(items), Qt::Key_Escape);
        walked = !items->isVisible();
    });
    w->DBGridEh1->view()->setFocus();
    QTest::keyClick(newset::Focused(w), Qt::Key_X, Qt::AltModifier);
    ASSERT_TRUE(walked) << "the item window closes by Esc after its save";
    const int f1 = w->DBGridEh1->columnOf("F1");
    ASSERT_GE(f1, 0) << "the sheet has the new item's column";
    EXPECT_EQ(w->DBGridEh1->columns()[f1].title, QStringLiteral("应发项目|基本工资"));

    // The pop-up menu by its key: taking the staff finds nobody on a new set.
    QTableView* grid = w->DBGridEh1->view();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Menu);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, Qt::Key_T);
    EXPECT_EQ(w->lines().count(), 0);

    // Insert gives a line typed from its code: name, then the pay. (Offscreen, the closed menu
    // leaves no window active.)
    ASSERT_TRUE(testkit::ShowActive(*w->window()));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    ASSERT_EQ(w->lines().count(), 1);
    typeIntoCell(w, QStringLiteral("001"));
    typeIntoCell(w, QStringLiteral("张三"));
    typeIntoCell(w, QStringLiteral("5000"));
    EXPECT_EQ(w->lines().value(0, "F1").toDouble(), 5000);
    QTest::keyClick(newset::Focused(w), Qt::Key_J, Qt::AltModifier);
    EXPECT_EQ(w->lines().value(0, "SFGZ").toDouble(), 5000);
    QTest::keyClick(newset::Focused(w), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});

    db::Query q(conn(), "select BM, MC, F1, YFXMHJ, SFGZ, FYLX from GZ_MX where ND='2026' and YF='6'");
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "001");
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("张三"));
    EXPECT_EQ(q.value(2).toDouble(), 5000);
    EXPECT_EQ(q.value(3).toDouble(), 5000);
    EXPECT_EQ(q.value(4).toDouble(), 5000);
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("管理费用"));
    EXPECT_FALSE(q.next());
    EXPECT_EQ(db::scalar(conn(), "select ZJE from GZ_ZB where ND='2026' and YF='6'").toDouble(), 5000);
    EXPECT_EQ(db::scalar(conn(), "select ZBR from GZ_ZB where ND='2026' and YF='6'").toString(), QStringLiteral("管理员"));

    // The approval's buttons shown by their box, the month approved by Alt+T.
    w->CheckBox1->setFocus();
    QTest::keyClick(w->CheckBox1, Qt::Key_Space);
    ASSERT_TRUE(w->btOK->isVisible());
    prompter.clear();
    QTest::keyClick(newset::Focused(w), Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("审核通过成功！")});
    EXPECT_EQ(db::scalar(conn(), "select SH from GZ_ZB where ND='2026' and YF='6'").toString(), "T");

    // 报表 by Alt+B: the summary's tab; Alt+H sums the year per employee.
    w->DBGridEh1->view()->setFocus();
    QTest::keyClick(newset::Focused(w), Qt::Key_B, Qt::AltModifier);
    TFormGZ_HZB* summary = nullptr;
    for (QWidget* c : dm->ChildWindows())
        if (auto* s = qobject_cast<TFormGZ_HZB*>(c))
            summary = s;
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->Edit_ND->text(), "2026");
    summary->Edit_ND->setFocus();
    QTest::keyClick(summary->Edit_ND, Qt::Key_H, Qt::AltModifier);
    ResultTable& t = summary->frame->table();
    ASSERT_EQ(t.count(), 2) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(t.value(0, "BM").toString(), "001");
    EXPECT_EQ(t.value(0, "MC").toString(), QStringLiteral("张三"));
    EXPECT_EQ(t.value(0, "L6").toDouble(), 5000);
    EXPECT_TRUE(t.value(0, "L5").isNull());
    EXPECT_EQ(t.value(0, "HJ").toDouble(), 5000);
    EXPECT_EQ(t.value(1, "MC").toString(), QStringLiteral("合计"));
    EXPECT_EQ(t.value(1, "L6").toDouble(), 5000);
}

INSTANTIATE_BOTH_KINDS(FirstPayrollWalkTest);
