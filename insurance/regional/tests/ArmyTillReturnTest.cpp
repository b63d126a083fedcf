// The 东软(兵团) module at the till's return against the Halvyn stand-in, on both kinds: the return
// of a sale the checkout settled is refunded at its approval by one "2430" naming the sale's
// stored numbers; a refused "2430" posts nothing.
#include "HalvynStandIn.h"
#include "RegionalInsurance.h"
#include "XS_THD_POSForm.h"
#include "YB_ArmyForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "Modal.h"
#include "db/Db.h"
#include "db/RowSet.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

class ArmyTillReturn : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        RegisterRegionalInsurance();
        dm->LoginName = "zs";
        dm->OperatorName = "王五";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "S1";
        dm->MachineCode = "01";
        dm->SessionDate = QDate::currentDate();
        dm->Settings.PriceDecimals = 2;
        dm->Settings.AmountDecimals = 2;
        dm->Settings.YB_UserId = "H001";
        dm->Settings.YB_BridgeTimeout = 10;
        dm->DeptRights = "'S1'";
        dm->BillRights = "'XTD1','XTD2','XTD5','XTD6'";
        dm->OtherRights = "'HY_SG','CanUsePFJ','POS_DeleteYP','SJTZ','JETJ','HY_SEE'";
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '王五', 'T', 'S1', '销售岗')");
        sql("insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('S101', '一号库', '常温', 'S1', 'T')");
        sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, YINFYE, LJXF, LJJF, SYJF, DXJF) values "
            "('K1', '甲客户', 4, 'T', 'S1', 0, 0, 0, 0, 0)");
        sql("insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T')");
        sql("insert into BM_YP (BM, MC, JP, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, DZ_FLAG, JF_FLAG, ZP_FLAG, LB, JLDW) values "
            "('Y1', '阿莫西林', 'AMXL', 'T', 15, 4, 0, 10, 'A', 'T', 'T', 'F', '01', '盒')");
        sql("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE, CBJJ) values "
            "('S1', 'S101', '一号库', 'Y1', 'B1', 'R1', 5, 5, 0, 20, 4)");
        // The sale as the checkout and its save left it: approved, its record with the centre's numbers.
        sql("insert into XSD_ZB (ID, RQ, DWBM, DWMC, BMBM, JBRBM, SH) values ('S-9', :rq, 'K1', '甲客户', 'S1', 'E0', 'T')",
            {{"rq", QDateTime(QDate::currentDate(), QTime(9, 0))}});
        sql("insert into XSD_MX (ID, NB, XH, YPBM, YPMC, SCPH, RKPH, XS, SL, DJ, JE, HJ, CBJJ, CB, DZ, JF, ZP, CKBM, CKMC, UID) "
            "values ('S-9', 1, 1, 'Y1', '阿莫西林', 'B1', 'R1', 2, 2, 15, 30, 30, 4, 'A', 'T', 'T', 'F', 'S101', '一号库', '')");
        // The request expected in the test is spelled from this row. Its settlement time is a
        // constant 08:10 while the sale itself is stamped today at 09:00, so a request that took
        // the sale's own date would not match.
        sql("insert into YB_JSXX (DJLX, DJID, OS, PersonCode, PersonNumber, VisitNumber, SettlementNumber, SettlementDate, "
            "TCZF, GRZF, Status) values ('XSD', 'S-9', 1, 'P-0', 'C-77', 'VIS1', 'DJ9', :d, 20, 3.5, '0')",
            {{"d", QDateTime(QDate(2026, 3, 9), QTime(8, 10, 0))}});
        sim = std::make_unique<halvyntest::StandIn>(dm->ProgramFolder, QStringLiteral("Army"));
        sim->answerData("9100", "SIGN1^rest");
        dm->Settings.InsuranceVendor = QStringLiteral("东软(兵团)");
        dm->StartInsuranceModule();
        // The vendor text alone chooses the module, so the concrete type is checked before a test
        // relies on it.
        ASSERT_NE(dynamic_cast<TFormYB_Army*>(dm->Insurance()), nullptr);
    }
    // The vendor is cleared while dm still exists, before the base class tears down. The null
    // check covers a set-up that failed before dm was made.
    void TearDown() override
    {
        testkit::cancelPendingModals();
        if (dm)
            dm->Settings.InsuranceVendor.clear();
        DataModuleTest::TearDown();
    }
    db::Connection& conn() { return dm->MainConnection; }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& params = {}) { db::exec(conn(), statement, params); }
    // The "2430" requests' data fields sent so far.
    QStringList refunds() const
    {
        // An input is split at "^": item 0 is the request's code and item 6 its data. value()
        // gives an empty string for a missing item, so a shorter request of another kind does no
        // harm.
        QStringList sent;
        for (const QString& input : sim->inputs()) {
            const QStringList items = input.split(u'^');
            if (items.value(0) == QLatin1String("2430"))
                sent << items.value(6);
        }
        return sent;
    }

    std::unique_ptr<halvyntest::StandIn> sim;
};

// The refusal has to run first. Stock is not reset between the cases: the refusal must leave it at
// 5, and the refund then raises it to 7.
TEST_P(ArmyTillReturn, TheApprovalRefundsOnceByTheSalesNumbersAndARefusalPostsNothing)
{
    testkit::PickerScript picker("TFormCX_CKDJ");
    picker.result = {{"ID", "S-9"}};
    testkit::PickerScript allocation("TFormAssignJE1");
    // The allocation dialog prepares the return's record from the sale's.
    allocation.act = [](Pickers::Request& r) {
        r.sets[0]->setValue(0, "XJS", r.sets[0]->value(0, "YJS"));
        RowSet& insured = *r.sets[2];
        if (insured.count() == 0)
            insured.Insert(0);
        // VisitNumber and SettlementDate are not set here, so the "VIS1" and the date in the
        // request have to come from the sale's stored record.
        const QList<QPair<const char*, QVariant>> values{
            {"DJLX", "XTD"},          {"DJID", r.sets[0]->value(0, "ID")}, {"OS", -1},
            {"Status", "0"},          {"PersonCode", "P-0"},               {"PersonNumber", "C-77"},
            {"SettlementNumber", "DJ9"}, {"TCZF", 20},                     {"GRZF", 3.5}};
        for (const auto& [column, value] : values)
            insured.setValue(0, column, value);
    };
    // The second field is the sale's ID, not the new return's; "王五" is the operator's name from
    // the set-up.
    const QString expected = "DJ9|S-9|2026-03-09 08:10:00|王五|0|1|VIS1|";
    struct Case {
        const char* name;
        bool refused;
    };
    for (const Case c : {Case{"the centre refuses", true}, Case{"the centre refunds", false}}) {
        SCOPED_TRACE(c.name);
        sql("delete from XTD_ZB");
        sql("delete from XTD_MX");
        sql("delete from XTD_JS");
        // The filter on DJLX keeps the sale's own record, which both cases refund from.
        sql("delete from YB_JSXX where DJLX='XTD'");
        sql("delete from XSD_WBJL");
        if (c.refused)
            sim->answer("2430", "ok", halvyntest::StandIn::Line("1", "已超过退费期限", ""));
        else
            sim->answerData("2430", "done");
        const int before = refunds().size();
        auto w = std::make_unique<TFormXS_THD_POS>(nullptr, *dm);
        till::TTillReturnFrame& f = w->bill();
        f.StartNewBill();
        f.tbCKClick();
        ASSERT_EQ(f.SourceSaleID, "S-9");
        // The ID is taken before the approval, so the queries below name this bill whatever the
        // click does to the form.
        const QString id = f.document().currentId();
        prompter.clear();
        f.btOKClick();
        const QStringList sent = refunds().mid(before);
        // Comparing whole lists checks the count as well as the text: a second "2430" would fail,
        // and so would none, even when the centre refuses.
        EXPECT_EQ(sent, QStringList{expected});
        EXPECT_EQ(db::scalar(conn(), "select SH from XTD_ZB where ID=:id", {{"id", id}}).toString(), c.refused ? "F" : "T")
            << prompter.texts().join('|').toStdString();
        EXPECT_DOUBLE_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where YPBM='Y1'").toDouble(), c.refused ? 5 : 7);
        if (c.refused) {
            // The joined text finds the centre's words inside a longer message, whereas contains()
            // on the list below needs an entry that matches in full.
            EXPECT_TRUE(prompter.texts().join('|').contains("已超过退费期限")) << prompter.texts().join('|').toStdString();
            EXPECT_FALSE(prompter.texts().contains("审核成功！"));
        } else {
            EXPECT_TRUE(prompter.texts().contains("审核成功！")) << prompter.texts().join('|').toStdString();
        }
    }
}

INSTANTIATE_BOTH_KINDS(ArmyTillReturn);

}  // namespace
