// The till's start shows the insurance settlements left pending, one by one, only while the running
// module settles at the insurer; a stored and approved sale is not among them. A sale's is undone at
// the insurer on Yes (reversed) or kept on No; a refused undoing keeps it pending; a return's is
// only told.
#include "PendingInsurance.h"

#include "DataModuleTest.h"
#include "FakeInsurance.h"
#include "db/Db.h"

#include <gtest/gtest.h>

namespace {

class PendingInsurance : public testkit::DataModuleTest {
protected:
    PendingInsurance() : DataModuleTest(testkit::Contents::BaseData) {}
    QString status(const char* kind, const char* id)
    {
        return db::scalar(dm->MainConnection, "select Status from YB_JSXX where DJLX=:k and DJID=:id",
                          {{"k", QString::fromLatin1(kind)}, {"id", QString::fromLatin1(id)}})
            .toString()
            .trimmed();
    }
};

TEST_P(PendingInsurance, ThePendingSettlementsAreListedWhileTheModuleSettlesAtTheInsurer)
{
    testkit::FakeInsurance fake(QStringLiteral("测试医保"));
    dm->Settings.InsuranceVendor = QStringLiteral("测试医保");
    dm->StartInsuranceModule();
    db::exec(dm->MainConnection, "insert into XSD_ZB (ID, SH) values ('S1', 'F'), ('S2', 'T')");
    db::exec(dm->MainConnection, "insert into YB_JSXX (DJLX, DJID, OS, Status, SettlementNumber, PersonName, TCZF, GRZF) values "
                                 "('XSD', 'S1', 1, '0', 'DJ9', '李四', 10, 5.5), ('XSD', 'S2', 1, '0', 'DJ8', '', 0, 0), "
                                 "('XSD', 'S3', 1, '2', '', '', 0, 0)");
    EXPECT_FALSE(TellPendingInsurance(nullptr, *dm)) << "a module that moves no money at checkout";
    EXPECT_TRUE(prompter.texts().isEmpty());

    fake.script.settlesAtCheckout = true;
    prompter.answerNo();
    ASSERT_TRUE(TellPendingInsurance(nullptr, *dm));
    EXPECT_EQ(prompter.texts(), QStringList{"未完成的医保结算：\r销售单[S1] 结算号[DJ9] 参保人[李四] 医保金额[15.50]\r"
                                            "是否在医保中心撤销这笔结算？"});
    EXPECT_EQ(prompter.last().caption, "提示：");
    EXPECT_FALSE(fake.script.calls.contains("CancelCheckout")) << "kept";
    EXPECT_EQ(status("XSD", "S1"), "0");

    // Yes, refused by the module: still pending; Yes, undone: reversed, and listed no more.
    fake.script.answers["CancelCheckout"] = false;
    prompter.clear();
    prompter.answerYes();
    ASSERT_TRUE(TellPendingInsurance(nullptr, *dm));
    EXPECT_EQ(fake.script.calls.count("CancelCheckout"), 1);
    EXPECT_EQ(status("XSD", "S1"), "0");
    fake.script.answers["CancelCheckout"] = true;
    prompter.clear();
    prompter.answerYes();
    ASSERT_TRUE(TellPendingInsurance(nullptr, *dm));
    EXPECT_EQ(fake.script.calls.count("CancelCheckout"), 2);
    ASSERT_FALSE(fake.script.records.isEmpty());
    EXPECT_EQ(fake.script.records.last().value("SettlementNumber").toString().trimmed(), "DJ9");
    EXPECT_EQ(status("XSD", "S1"), "2");
    prompter.clear();
    EXPECT_FALSE(TellPendingInsurance(nullptr, *dm)) << "nothing pending: no box";
    EXPECT_TRUE(prompter.texts().isEmpty());

    // A return's pending refund is told, never undone as a sale.
    db::exec(dm->MainConnection, "insert into YB_JSXX (DJLX, DJID, OS, Status, SettlementNumber, TCZF, GRZF) values "
                                 "('XTD', 'T1', -1, '0', 'DJ7', 1, 2)");
    ASSERT_TRUE(TellPendingInsurance(nullptr, *dm));
    EXPECT_EQ(prompter.texts(), QStringList{"未完成的医保结算：\r退货单[T1] 结算号[DJ7] 医保金额[3.00]\r请与医保中心核对！"});
    EXPECT_EQ(fake.script.calls.count("CancelCheckout"), 2);
    EXPECT_EQ(status("XTD", "T1"), "0");
}

INSTANTIATE_BOTH_KINDS(PendingInsurance);

}  // namespace
