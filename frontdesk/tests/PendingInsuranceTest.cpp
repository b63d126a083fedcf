// The till's start lists the insurance settlements left pending, once, only while the running
// module settles at the insurer; a stored and approved sale is not among them.
#include "PendingInsurance.h"

#include "DataModuleTest.h"
#include "FakeInsurance.h"
#include "db/Db.h"

#include <gtest/gtest.h>

namespace {

class PendingInsurance : public testkit::DataModuleTest {
protected:
    PendingInsurance() : DataModuleTest(testkit::Contents::BaseData) {}
};

TEST_P(PendingInsurance, ThePendingSettlementsAreListedWhileTheModuleSettlesAtTheInsurer)
{
    testkit::FakeInsurance fake(QStringLiteral("测试医保"));
    dm->Settings.InsuranceVendor = QStringLiteral("测试医保");
    dm->StartInsuranceModule();
    db::exec(dm->MainConnection, "insert into XSD_ZB (ID, SH) values ('S1', 'F'), ('S2', 'T')");
    db::exec(dm->MainConnection, "insert into YB_JSXX (DJLX, DJID, OS, Status, SettlementNumber) values "
                                 "('XSD', 'S1', 1, '0', 'DJ9'), ('XSD', 'S2', 1, '0', 'DJ8'), ('XSD', 'S3', 1, '2', '')");
    EXPECT_FALSE(TellPendingInsurance(nullptr, *dm)) << "a module that moves no money at checkout";
    EXPECT_TRUE(prompter.texts().isEmpty());

    fake.script.settlesAtCheckout = true;
    ASSERT_TRUE(TellPendingInsurance(nullptr, *dm));
    EXPECT_EQ(prompter.texts(), QStringList{"以下医保结算没有完成，请与医保中心核对：\r销售单[S1] 结算号[DJ9]"});
    EXPECT_EQ(prompter.last().caption, "提示：");

    db::exec(dm->MainConnection, "update XSD_ZB set SH='T' where ID='S1'");
    prompter.clear();
    EXPECT_FALSE(TellPendingInsurance(nullptr, *dm)) << "nothing pending: no box";
    EXPECT_TRUE(prompter.texts().isEmpty());
}

INSTANTIATE_BOTH_KINDS(PendingInsurance);

}  // namespace
