// A new account set's first reconciliation from the back office's menu (医保对账), by keys: the
// day's settled sale of the administrator's department (as the till stored it) listed with its
// totals row, then Esc leaves and
// the window keeps its cash box for the next time.
#include "YB_CheckLedgerForm.h"

#include "app/MainForm.h"
#include "ui/WindowRegistry.h"

#include "DataModuleTest.h"
#include "KeysIntoFocus.h"
#include "Modal.h"
#include "NewSet.h"
#include "base/IniFile.h"
#include "db/Db.h"


#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

// Runs the ledger window inside a real main form, on a data module with the administrator logged
// in. The form is created after the login and the window's registration, and the data module holds
// only a plain pointer to it.
class CheckLedgerWalkTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        newset::LogInAdministrator(*dm);
        RegisterCheckLedgerWindow();
        main = std::make_unique<TFormMain>();
        dm->MainForm = main.get();
    }
    void TearDown() override
    {
        // The pointer is cleared before the form is destroyed, so the data module never refers to
        // a dead window. The check on dm covers a set-up that ended before creating it.
        if (dm)
            dm->MainForm = nullptr;
        main.reset();
        WindowRegistry::Unregister("TYB_Nation.ShowCheckLedger");
        DataModuleTest::TearDown();
    }
    std::unique_ptr<TFormMain> main;
};

}  // namespace

TEST_P(CheckLedgerWalkTest, ANewSetListsItsFirstSettlementFromTheMenu)
{
    // The settlement lies on the session date, and its amounts add up: 40 + 18.5 = 58.5.
    db::exec(conn(),
             "insert into YB_JSXX (DJLX, DJID, OS, BMBM, Status, SettlementDate, PersonName, HJ, TCZF, GRZF) values "
             "('XSD', 'XSD0001', 1, :dept, '1', :at, :name, 58.5, 40, 18.5)",
             {{"dept", QStringLiteral("01")}, {"at", QDateTime(dm->SessionDate, QTime(9, 30))}, {"name", QStringLiteral("王小明")}});
    ASSERT_TRUE(main->Item("YB_CheckLedger")->isEnabled());
    prompter.clear();
    // The starting values are ones the checks at the end reject. If the window never opens, or an
    // ASSERT leaves the callback early, -1 and true make the test fail instead of passing
    // unnoticed.
    int listed = -1;
    double fee = 0;
    QString last;
    bool cashShownOnFirstPage = true;
    // Has to be set before RunCommand, which shows the window modally and comes back only after it
    // closes.
    testkit::onNextModal([&](QWidget* d) {
        newset::LeaveModal leave{d, prompter};
        auto* w = qobject_cast<TFormYB_CheckLedger*>(d);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(testkit::ActivateModal(w));
        EXPECT_EQ(w->PageControl1->currentWidget(), w->TabSheet1);
        cashShownOnFirstPage = w->CheckBox1->isVisible();
        w->BtnJsmxCx->setFocus();
        QTest::keyClick(w->BtnJsmxCx, Qt::Key_Space);
        listed = w->CdsJsmx().count();
        fee = w->CdsJsmx().value(0, "medfee_sumamt").toDouble();
        last = w->CdsJsmx().value(listed - 1, "SettlementType").toString();
        QTest::keyClick(newset::Focused(w), Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
    });
    main->RunCommand("YB_CheckLedger");
    EXPECT_FALSE(cashShownOnFirstPage);
    // One settlement plus the totals row, which is why the last row is read at listed - 1.
    EXPECT_EQ(listed, 2);
    EXPECT_DOUBLE_EQ(fee, 58.5);
    EXPECT_EQ(last, QStringLiteral("【合计】"));
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    // The fallback is false, so this holds only if a true value was really stored.
    EXPECT_TRUE(dm->IniDefault->ReadBool("FormYB_CheckLedger", "IncludeCash", false));
}

INSTANTIATE_BOTH_KINDS(CheckLedgerWalkTest);
