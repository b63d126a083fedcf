// A new account set to its navigator: the page set laid as the upgrade lays it, the administrator
// logged in, the sales page shown, the purchase area chosen and its purchase-order picture opened
// by the keyboard; then the announcement typed and saved with Alt+S, and the till showing it.
#include "CG_DHDForm.h"
#include "PosWindows.h"
#include "PurchasingWindows.h"
#include "SettlementWindows.h"
#include "XS_XSD_POSForm.h"

#include "DatabaseUpgrade.h"
#include "NewSet.h"
#include "app/HelpForms.h"
#include "app/MainForm.h"
#include "app/NavigatorForm.h"
#include "Modal.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"
#include "db/Db.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

namespace {

class FirstNavigatorWalkTest : public newset::WalkTest {};

// Chinese text arrives as the input method sends it: key events carrying the text.
void typeText(QWidget* into, const QString& text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(into, &press);
    }
}

// The link the pane's keyboard focus is on (empty: none).
QString focusedLink(QTextBrowser& pane)
{
    const QTextCursor c = pane.textCursor();
    if (!c.hasSelection())
        return {};
    QTextCursor probe(pane.document());
    probe.setPosition(c.selectionStart() + 1);
    return probe.charFormat().anchorHref();
}

// Tab through the pane's links to the one named, then Enter on it, as a user walks it.
bool pressLink(QTextBrowser& pane, const QString& href)
{
    pane.setFocus();
    for (int i = 0; i < 200; ++i) {
        QTest::keyClick(&pane, Qt::Key_Tab);
        if (focusedLink(pane) == href) {
            QTest::keyClick(&pane, Qt::Key_Return);
            return true;
        }
    }
    return false;
}

TEST_P(FirstNavigatorWalkTest, TheNavigatorOpensThePurchaseOrderAndTheTillShowsTheAnnouncement)
{
    ASSERT_TRUE(DatabaseUpgrade::UnpackNavigator(folder.path()));
    RegisterPurchasingWindows();
    RegisterSettlementWindows();
    RegisterPosWindows();
    RegisterHelpWindows();
    newset::LogInAdministrator(*dm);
    TFormNavigator::IsOnline = [] { return false; };
    TFormMain main;
    main.show();
    dm->MainForm = &main;
    main.CreateNavigator();
    TFormNavigator* n = main.Navigator();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->mainFrame->pageName(), "xsgl.htm");
    EXPECT_EQ(n->CurrentEntry(), 2);

    ASSERT_TRUE(pressLink(*n->leftFrame, "cggl.htm"));
    EXPECT_EQ(n->CurrentEntry(), 1);
    ASSERT_EQ(n->mainFrame->pageName(), "cggl.htm");
    ASSERT_TRUE(pressLink(*n->mainFrame, "ShowForm1101"));
    QWidget* order = main.OpenWindow("CG_DHD");
    ASSERT_TRUE(order) << prompter.texts().join("|").toStdString();
    EXPECT_TRUE(qobject_cast<purchasing::TFormCG_DHD*>(order));
    EXPECT_EQ(main.Pc->currentIndex(), main.Pc->count() - 1);
    EXPECT_EQ(n->mainFrame->pageName(), "cggl.htm") << "the pane stays";

    // 公告信息: typed and saved by keys.
    prompter.clear();
    testkit::onNextModal([&](QWidget* w) {
        auto* msg = qobject_cast<TFormMsg*>(w);
        ASSERT_TRUE(msg);
        newset::LeaveModal leave{msg, prompter};
        ASSERT_TRUE(newset::raised(msg));
        msg->DBMemo1->setFocus();
        typeText(newset::focusIn(msg), QStringLiteral("本周六会员日"));
        QTest::keyClick(newset::focusIn(msg), Qt::Key_S, Qt::AltModifier);
        QTest::keyClick(newset::focusIn(msg), Qt::Key_Escape);
    });
    main.RunCommand("FZ_MSG");
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});

    QString notice;
    testkit::onNextModal([&](QWidget* w) {
        auto* till = qobject_cast<TFormXS_XSD_POS*>(w);
        ASSERT_TRUE(till);
        notice = till->sale().Memo_Info->toPlainText();
        QTest::keyClick(till->sale().Edit_Codebar, Qt::Key_Escape);
    });
    main.RunCommand("FZ_XS");
    EXPECT_EQ(notice, QStringLiteral("本周六会员日"));
    dm->MainForm = nullptr;
    TFormNavigator::IsOnline = {};
    for (const char* c : {"TFormXS_XSD_POS"})
        WindowRegistry::Unregister(c);
}

// The Help windows from their menu commands: the guide walked to step 8 and its box unticked by
// keys, a tip typed into the tips tab, About closed with Enter.
TEST_P(FirstNavigatorWalkTest, TheHelpWindowsFromTheMenu)
{
    RegisterHelpWindows();
    newset::LogInAdministrator(*dm);
    dm->VendorName = QStringLiteral("澜衡软件");
    TFormMain main;
    main.show();
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("Help_About")->isVisible());

    QStringList tabs;
    testkit::onNextModal([&](QWidget* w) {
        auto* g = qobject_cast<TFormOperationGuide*>(w);
        ASSERT_TRUE(g);
        newset::LeaveModal leave{g, prompter};
        ASSERT_TRUE(newset::raised(g));
        g->Buttons[0]->setFocus();
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(newset::focusIn(g), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), g->Buttons[7]);
        QTest::keyClick(g->Buttons[7], Qt::Key_Space);
        for (int i = 0; i < g->Pc->count(); ++i)
            if (g->Pc->isTabVisible(i))
                tabs << g->Pc->tabText(i);
        g->CheckBox1->setFocus();
        QTest::keyClick(g->CheckBox1, Qt::Key_Space);
        g->btClose->setFocus();
        QTest::keyClick(g->btClose, Qt::Key_Space);
    });
    main.RunCommand("Help_OperationGuide");
    EXPECT_EQ(tabs, QStringList{QStringLiteral("【8.编制记帐凭证】操作说明")});
    EXPECT_EQ(dm->IniDefault->ReadString("Public", "ShowOperationGuide", ""), "0");

    // A tip: inserted, its number and question typed into the grid, its answer into the memo.
    TFormRjyl* tips = newset::OpenFromMenu<TFormRjyl>(*dm, main, "Help_Rjyl");
    ASSERT_TRUE(tips);
    const int before = db::scalar(conn(), "select count(*) from GG_RJYL").toInt();
    tips->DBNavigator1[4]->click();  // 插入
    QTableView* grid = tips->DBGridEh1->view();
    QTest::keyClicks(grid, "9");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    typeText(QApplication::focusWidget(), QStringLiteral("怎样查库存？"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    tips->DBMemo1->setFocus();
    typeText(tips->DBMemo1, QStringLiteral("打开库存明细。"));
    tips->DBNavigator1[7]->click();  // 保存
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GG_RJYL").toInt(), before + 1);
    EXPECT_EQ(db::scalar(conn(), "select QUESTION from GG_RJYL where ID = '9'").toString(), QStringLiteral("怎样查库存？"));
    EXPECT_EQ(db::scalar(conn(), "select ANSWER from GG_RJYL where ID = '9'").toString(), QStringLiteral("打开库存明细。"));
    QTest::keyClick(tips->BitBtn1, Qt::Key_E, Qt::AltModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* c : dm->ChildWindows())
        EXPECT_FALSE(qobject_cast<TFormRjyl*>(c)) << "退出(&E) closes the tab";

    QString corp;
    testkit::onNextModal([&](QWidget* w) {
        auto* a = qobject_cast<TFormAbout*>(w);
        ASSERT_TRUE(a);
        newset::LeaveModal leave{a, prompter};
        ASSERT_TRUE(newset::raised(a));
        corp = a->lbCorp->text();
        QTest::keyClick(newset::focusIn(a), Qt::Key_Return);
    });
    main.RunCommand("Help_About");
    EXPECT_EQ(corp, QStringLiteral("    研发单位：澜衡软件"));
    dm->MainForm = nullptr;
}

INSTANTIATE_BOTH_KINDS(FirstNavigatorWalkTest);

}  // namespace
