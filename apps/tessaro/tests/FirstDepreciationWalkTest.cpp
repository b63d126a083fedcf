// A new account set to its first month of depreciation: an asset added on the card, then
// "固定资产折旧" opened from the back office's menu, the month generated, audited and its voucher
// made and closed unapproved, all by keys; and "月工作量输入" opened from the menu for a
// work-load asset, the month's work typed into its cell, saved by Alt+S and left by Alt+E.
#include "BookkeepingWindows.h"
#include "assets/AssetCard.h"
#include "assets/FA_DepreciationForm.h"
#include "assets/FA_InputWorkForm.h"
#include "ZW_JzpzShowForm.h"

#include "app/MainForm.h"

#include "CellEditor.h"
#include "DataModuleTest.h"
#include "Modal.h"
#include "NewSet.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

using namespace assets;

namespace {

class FirstDepreciationWalkTest : public newset::WalkTest {
protected:
    // The asset as the accountant enters it on the card, in May.
    void addAsset(const QString& code, const QString& method, double org, double life)
    {
        AssetCard card(conn(), CardMode::Add);
        ASSERT_EQ(card.load(code, QDate(2026, 5, 10)), "");
        card.setValue("Name", QStringLiteral("货车"));
        card.setValue("TypeCode", "01");
        card.setValue("UseDept", department());
        for (const AccountRole& role : AccountRoles())
            card.setAccount(role, role.accountClass + "01", role.searchText);
        card.setValue("DepMode", method);
        card.setValue("OrgValue", org);
        card.setValue("LifeSpan", life);
        ASSERT_FALSE(card.prepareSave({QDate(2026, 5, 10), QDate(2026, 5, 10), {}}, QStringLiteral("车辆")));
        card.write();
    }
    QString department()
    {
        return db::scalar(conn(), "SELECT MC FROM BM_BM WHERE CC=0 AND QY_FLAG='T' ORDER BY BM").toString();
    }
    static void press(QPushButton* button)
    {
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    }
};

}  // namespace

TEST_P(FirstDepreciationWalkTest, ANewSetDepreciatesItsFirstMonth)
{
    newset::LogInAdministrator(*dm);
    RegisterBookkeepingWindows();
    TFormMain main;
    dm->MainForm = &main;
    addAsset("GD001", kStraightLine, 12000, 60);
    ASSERT_TRUE(main.Item("FA_Depreciation")->isEnabled());
    auto* w = newset::OpenFromMenu<TFormFA_Depreciation>(*dm, main, "FA_Depreciation");
    ASSERT_NE(w, nullptr);
    // June, the session's month: the asset of May is in it.
    EXPECT_EQ(w->shownPeriod(), "202606");
    press(w->tbGenerate);
    ASSERT_EQ(w->rows().count(), 1) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->rows().value(0, "CurDepValue").toDouble(), 200);

    prompter.clear();
    prompter.answerYes();
    press(w->tbAudit);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信要审核通过本期的固定资产折旧记录吗?")});
    EXPECT_EQ(db::scalar(conn(), "SELECT AccDepValue FROM FA_Info WHERE Code='GD001'").toDouble(), 200);

    // The voucher, looked at and closed by Esc without approving: nothing stays.
    bool shown = false;
    testkit::onNextModal([&](QWidget* d) {
        newset::LeaveModal leave{d, prompter};
        auto* v = qobject_cast<TFormZW_JzpzShow*>(d);
        ASSERT_NE(v, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(v));
        shown = db::scalar(conn(), "SELECT COUNT(*) FROM JZPZ_MX").toInt() == 2;
        QTest::keyClick(newset::Focused(v), Qt::Key_Escape);
    });
    press(w->btCreate);
    EXPECT_TRUE(shown);
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM JZPZ_ZB").toInt(), 0);

    // A later month by the month box's up key, left by Enter: shown, not generated yet.
    w->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w->window()));
    w->bar->Edit_Month->setFocus();
    QTest::keyClick(w->bar->Edit_Month, Qt::Key_Up);
    QTest::keyClick(w->bar->Edit_Month, Qt::Key_Return);
    EXPECT_EQ(w->shownPeriod(), "202607");
    EXPECT_EQ(w->rows().count(), 0);

    QTest::keyClick(newset::Focused(w), Qt::Key_E, Qt::AltModifier);
    QCoreApplication::processEvents();
    bool open = false;
    for (QWidget* child : dm->ChildWindows())
        open = open || qobject_cast<TFormFA_Depreciation*>(child);
    EXPECT_FALSE(open);
    dm->MainForm = nullptr;
}

TEST_P(FirstDepreciationWalkTest, ANewSetTakesTheWorkOfItsFirstMonth)
{
    newset::LogInAdministrator(*dm);
    RegisterBookkeepingWindows();
    TFormMain main;
    dm->MainForm = &main;
    addAsset("GD002", kWorkLoad, 60000, 150000);
    const double perUnit = db::scalar(conn(), "SELECT PerValue FROM FA_Info WHERE Code='GD002'").toDouble();
    ASSERT_GT(perUnit, 0);
    bool walked = false;
    testkit::onNextModal([&](QWidget* d) {
        newset::LeaveModal leave{d, prompter};
        auto* w = qobject_cast<TFormFA_InputWork*>(d);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        ASSERT_EQ(w->rows().count(), 1) << "the month generated on opening";
        QTableView* view = w->DBGridEh1->view();
        QWidget* editor = testkit::OpenCellEditor(view, view->model()->index(0, w->rows().columnIndex("CurWork")));
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, "1000");
        QTest::keyClick(editor, Qt::Key_Return);
        prompter.clear();
        QTest::keyClick(newset::Focused(w), Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
        QTest::keyClick(newset::Focused(w), Qt::Key_E, Qt::AltModifier);
        walked = !w->isVisible();
    });
    main.RunCommand("FA_InputWork");
    EXPECT_TRUE(walked);
    db::Query q(conn(), "SELECT CurWork, AccDepPerid, CurDepValue, AccDepValue FROM FA_Depreciation WHERE FaCode='GD002' "
                        "AND Period='202606'");
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toDouble(), 1000);
    EXPECT_EQ(q.value(1).toDouble(), 1000);
    EXPECT_NEAR(q.value(2).toDouble(), 1000 * perUnit, 0.005);
    EXPECT_NEAR(q.value(3).toDouble(), 1000 * perUnit, 0.005);
    dm->MainForm = nullptr;
}

INSTANTIATE_BOTH_KINDS(FirstDepreciationWalkTest);
