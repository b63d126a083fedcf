/*
 * Checks how the program steps from one bill to its neighbour, and how a bill's window is opened
 * from a kind and a number. The fixture logs in an operator with rights to two departments and
 * stores four bills, so that a step can be seen to skip what the operator may not see. Where no
 * stored neighbour exists, the step falls back on numbers built from the session's date, operator
 * and machine. The last test drives the window registry from the right check through opening and
 * reuse to an approval.
 */
#include "CG_DHDForm.h"
#include "PurchasingWindows.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "ui/WindowRegistry.h"
#include "db/Db.h"
#include "docs/AdjacentBills.h"

#include <QLineEdit>

namespace {

class AdjacentBillsTest : public testkit::DataModuleTest {
protected:
    AdjacentBillsTest() : DataModuleTest(testkit::Contents::BaseData, "zs", "0107") {}
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorId = "7";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 5, 6);
        // The value carries its own quotes, as a list of SQL string literals. PD3 is left out,
        // which hides A3 although the operator made it.
        dm->DeptRights = "'PD1','PD2'";
        db::exec(conn(), "insert into DHD_ZB (ID, ZDR, BMBM, SH) values ('A1', '张三', 'PD1', 'F'), ('A2', '李四', 'PD1', 'F'), "
                         "('A3', '张三', 'PD3', 'F'), ('A4', '张三', 'PD2', 'F')");
    }
    QString step(const QString& from, const char* direction) { return FindAdjacentBill(*dm, "DHD", from, direction); }
};

}  // namespace

TEST_P(AdjacentBillsTest, StepsWithinWhatTheOperatorMaySee)
{
    EXPECT_EQ(step("A1", "next"), "A4") << "another maker's and another department's are skipped";
    EXPECT_EQ(step("A4", "prior"), "A1");
    EXPECT_EQ(step("", "next"), "");
    // This right lifts only the limit on the maker: A2 now appears in both directions, while A3 in
    // PD3 is still skipped.
    dm->OtherRights = "'SEE_ALL_DJ'";
    EXPECT_EQ(step("A1", "next"), "A2");
    EXPECT_EQ(step("A4", "prior"), "A2");
    EXPECT_EQ(prompter.count(), 0);
}

TEST_P(AdjacentBillsTest, WithoutStoredNeighboursTheOwnNumberingOfTodayIsStepped)
{
    db::exec(conn(), "delete from DHD_ZB");
    struct Case {
        const char* from;
        const char* direction;
        const char* to;
    };
    // An own number is the date 240506, operator id 7, machine 01 and a four-digit counter. The
    // counter wraps between 9999 and 0001, and a tail that is not numeric starts again at 0001.
    const Case cases[] = {
        {"2405067010007", "next", "2405067010008"}, {"2405067019999", "next", "2405067010001"},
        {"2405067010001", "prior", "2405067019999"}, {"2405067010005", "prior", "2405067010004"},
        {"240506701abcd", "next", "2405067010001"},  {"XYZ", "next", "2405067010001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(step(c.from, c.direction), c.to) << c.from << " " << c.direction;
    EXPECT_EQ(prompter.count(), 0);
    // Going back from a foreign number has nothing to compute, so the same number comes back with
    // a message.
    EXPECT_EQ(step("XYZ", "prior"), "XYZ");
    EXPECT_EQ(prompter.texts(), QStringList({"不好意思，前面已经没有单据了！"}));
}

TEST_P(AdjacentBillsTest, OpenBillFormOpensOneWindowPerKindUnderTheMenuRight)
{
    testkit::ChildTabs tabs(*dm);
    ASSERT_EQ(FormDM, dm.get());
    RegisterPurchasingWindows();
    db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, QX_CD) values ('0107', '张三', 'T', '''XS_XSD''')");

    WindowRegistry::OpenBillForm("DHD", "A1", 0);
    EXPECT_TRUE(dm->ChildWindows().isEmpty());
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, "对不起，您没有[采购订货单]操作权限！\r\r请在[系统维护->权限设置->菜单]中设置！");
    EXPECT_EQ(prompter.last().flags, 0x30u);

    // The stored rights count at the moment of the call.
    db::exec(conn(), "update BM_YG set QX_CD='''XS_XSD'',''CG_DHD''' where BM='0107'");
    dm->LoginName = "admin";  // the window's own document rights are not at issue here
    WindowRegistry::OpenBillForm("采购订货单", "A1", 0);
    ASSERT_EQ(dm->ChildWindows().size(), 1);
    auto* w = qobject_cast<purchasing::TFormCG_DHD*>(dm->ChildWindows().first());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->document().currentId(), "A1");

    // Open again at another number: the same window; action 1 presses its approve button.
    db::exec(conn(), "update DHD_ZB set DWBM='G1', BMBM='PD1', JBRBM='E1', JSFSBM='01' where ID='A2'");
    db::exec(conn(), "insert into DHD_MX (ID, XH, NB, YPBM, SL) values ('A2', 1, 1, 'Y1', 1)");
    prompter.clear();
    WindowRegistry::OpenBillForm("DHD_ZB", "A2", 1);
    EXPECT_EQ(dm->ChildWindows().size(), 1);
    EXPECT_EQ(w->document().currentId(), "A2");
    EXPECT_EQ(prompter.texts(), QStringList({"审核通过成功！"}));
    EXPECT_EQ(db::scalar(conn(), "select SH from DHD_ZB where ID='A2'").toString(), "T");

    // A kind whose window this program never registers (a sales one), and empty keys, open nothing.
    WindowRegistry::OpenBillForm("XDD", "A1", 0);
    WindowRegistry::OpenBillForm("", "A1", 0);
    WindowRegistry::OpenBillForm("DHD", "", 0);
    EXPECT_EQ(dm->ChildWindows().size(), 1);
    EXPECT_EQ(w->document().currentId(), "A2");

    // The window goes while its data module and tabs still exist. The registry is reached through
    // static calls, so its entries would otherwise outlast this test.
    delete w;
    WindowRegistry::Unregister("TFormCG_DHD");
    WindowRegistry::UnregisterBillOpener("TFormCG_DHD");
}

INSTANTIATE_BOTH_KINDS(AdjacentBillsTest);
