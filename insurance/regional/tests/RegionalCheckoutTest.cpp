// The Halvyn modules at the till's checkout: the journal committed pending before the call, the
// settlement's numbers and date stored for the refund, a refund naming them, and a lost answer or
// an abandoned sale leaving the row pending (no vendor cancellation), a second payment refused and
// the row offered for reconciliation.
#include "CheckoutInsurance.h"
#include "CheckoutMethods.h"
#include "HalvynStandIn.h"
#include "InsuranceJournal.h"
#include "YB_ArmyForm.h"
#include "YB_HuaBeiForm.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "db/RowSet.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

using settlement::CheckoutInsurance;
using settlement::CheckoutPayment;

class RegionalCheckout : public testkit::DataModuleTest {
protected:
    RegionalCheckout() : DataModuleTest(testkit::Contents::BaseData) {}
    void prepare() override
    {
        DataModuleTest::prepare();
        InsertCheckoutMethods(conn());
        dm->Settings.YB_UserId = QStringLiteral("H001");
        dm->Settings.YB_BridgeTimeout = 10;
        dm->OperatorName = QStringLiteral("王五");
        // ID_CFD ties the sale to the prescription CF1 inserted below.
        db::exec(conn(), "insert into XSD_ZB (ID, RQ, YJS, ZJE, SH, BMBM, JBRMC, ID_CFD) values "
                         "('S1', :rq, 30, 30, 'F', 'D01', '张三', 'CF1')",
                 {{"rq", QDateTime(QDate(2026, 3, 9), QTime(9, 0))}});
        db::exec(conn(), "insert into XSD_MX (ID, XH, NB, YPBM, YPMC, YPGG, SCPH, DJ, SL) values "
                         "('S1', 1, 1, 'P1', '阿莫西林胶囊', '0.25g', 'B1', 10.5, 2)");
        db::exec(conn(), "insert into CFD_ZB (ID, RQ, JBBM, ZDJG, SFYS, BMMC) values ('CF1', :rq, 'J01', '感冒', '赵六', '门诊')",
                 {{"rq", QDateTime(QDate(2026, 3, 9), QTime(8, 5, 7))}});
        db::exec(conn(), "insert into CFD_MX (ID, XH, NB, YPBM, YL, PL, YF, JLDW, TS, DW) values "
                         "('CF1', 1, 1, 'P1', 2, 'tid', '口服', '片', 3, '盒')");
    }
    void TearDown() override
    {
        // Freed from the user down to what it uses: insurance was given payment and a raw pointer
        // to the module, and the module was built on *dm, so all three go before the base's own
        // TearDown().
        insurance.reset();
        payment.reset();
        module.reset();
        DataModuleTest::TearDown();
    }
    db::Connection& conn() { return dm->MainConnection; }

    // Takes the module from the caller instead of the vendor registry, so the test decides which
    // one is used; vendor has to be the name that belongs to it.
    void open(const QString& vendor, std::unique_ptr<InsuranceModule> m)
    {
        dm->Settings.InsuranceVendor = vendor;
        module = std::move(m);
        header = std::make_unique<RowSet>(conn());
        header->Open("select * from XSD_ZB where ID = :id", {{"id", "S1"}}, db::Name("XSD_ZB"));
        lines = std::make_unique<RowSet>(conn());
        lines->Open("select * from XSD_JS where ID = :id order by XH", {{"id", "S1"}}, db::Name("XSD_JS"));
        methods = std::make_unique<RowSet>(conn());
        methods->Open("select * from BM_JSFS where QY_FLAG = 'T' order by BM", {}, db::Name("BM_JSFS"));
        saleLines = std::make_unique<RowSet>(conn());
        saleLines->Open("select * from XSD_MX where ID = :id", {{"id", "S1"}}, db::Name("XSD_MX"));
        record = std::make_unique<RowSet>(conn());
        record->Open("select * from YB_JSXX where DJLX = :k and DJID = :id", {{"k", "XSD"}, {"id", "S1"}},
                     db::Name("YB_JSXX"));
        payment = std::make_unique<CheckoutPayment>(&owner, *header, *lines, *methods, record.get(),
                                                    settlement::CheckoutSettings{true, "01", 100});
        payment->Open();
        settlement::CheckoutInsuranceContext context;
        context.vendor = vendor;
        context.module = module.get();
        // A pointer, so the card data a test puts into dm->InsuredPerson is what the payment sees.
        context.person = &dm->InsuredPerson;
        context.configured = [] { return true; };
        context.readCard = [this] {
            QString card, number;
            return dm->ReadInsuranceCard(&owner, card, number, 2);
        };
        insurance = std::make_unique<CheckoutInsurance>(&owner, *payment, saleLines.get(), nullptr, context);
    }
    QString stored(const char* column)
    {
        const QVariant v = db::scalar(conn(), QStringLiteral("select %1 from YB_JSXX where DJLX='XSD' and DJID='S1'").arg(column));
        return v.isValid() ? (v.isNull() ? QString("null") : v.toString()) : QString("no row");
    }

    QWidget owner;
    std::unique_ptr<InsuranceModule> module;
    std::unique_ptr<RowSet> header, lines, saleLines, methods, record;
    std::unique_ptr<CheckoutPayment> payment;
    std::unique_ptr<CheckoutInsurance> insurance;
};

TEST_P(RegionalCheckout, ArmySettlesStoresItsNumbersAndRefundsByThem)
{
    halvyntest::StandIn sim(dm->ProgramFolder, "Army");
    sim.answerData("9100", "SIGN1");
    // 46 fields, numbered from 0, empty unless set. Field 0 comes back as VisitNumber, 11 as TCZF,
    // 20 as SettlementNumber and 42 as GRZF.
    QStringList values(46);
    values[0] = "VIS1";
    values[11] = "20";
    values[12] = "1";
    values[13] = "0";
    values[20] = "DJ9";
    values[33] = "80";
    values[42] = "3.5";
    sim.answerData("2610", "0^ok^" + values.join('|') + "^");
    dm->InsuredPerson.PersonCode = "P-0";  // a card was read
    dm->InsuredPerson.PersonNumber = "C-77";
    open("东软(兵团)", std::make_unique<TFormYB_Army>(*dm));
    ASSERT_TRUE(insurance->Pay()) << prompter.texts().join('\n').toStdString();
    // Still pending here: a successful Pay() alone does not close the row.
    EXPECT_EQ(stored("Status"), "0");
    EXPECT_EQ(stored("SettlementNumber"), "DJ9");
    EXPECT_EQ(stored("VisitNumber"), "VIS1");
    EXPECT_EQ(stored("PersonNumber"), "C-77");
    EXPECT_TRUE(db::toDateTime(db::scalar(conn(), "select SettlementDate from YB_JSXX where DJID='S1'")).isValid());
    EXPECT_DOUBLE_EQ(stored("TCZF").toDouble(), 20);
    EXPECT_DOUBLE_EQ(stored("GRZF").toDouble(), 3.5);

    // Read back rather than taken from the clock, as the refund has to send the stored date to the
    // second.
    const QDateTime date = db::toDateTime(db::scalar(conn(), "select SettlementDate from YB_JSXX where DJID='S1'"));
    sim.answerData("2430", "done");
    SettlementOutcome out;
    ASSERT_TRUE(module->Refund(&owner, {{"DJID", "R1"}}, "S1", out));
    const QString request = sim.inputs().last();
    // The seventh part between the carets. It names the settlement number, the sale S1, the date,
    // the operator and the visit number; R1, the refund's own document, is not in it.
    EXPECT_EQ(request.split('^')[6],
              "DJ9|S1|" + date.toString("yyyy-MM-dd hh:mm:ss") + "|王五|0|1|VIS1|");
}

TEST_P(RegionalCheckout, HuaBeiPaysWithoutACardAndAnAbandonedSaleStaysPending)
{
    halvyntest::StandIn sim(dm->ProgramFolder, "HuaBei");
    sim.answerData("", R"({"result":"01","data":{"totalInsurance":12.5,"totalCash":8.5}})");
    open("华倍", std::make_unique<TFormYB_HuaBei>(*dm));
    ASSERT_TRUE(insurance->Pay()) << prompter.texts().join('\n').toStdString();
    EXPECT_DOUBLE_EQ(stored("GRZF").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(stored("ZFZF").toDouble(), 8.5);
    insurance->Abandon();
    EXPECT_TRUE(insurance->settledAtVendor()) << "no vendor cancellation: the settlement stands";
    EXPECT_EQ(stored("Status"), "0");
    EXPECT_EQ(sim.runs().size(), 1) << "nothing sent to cancel";
    // From here on the local list hides the fixture's open().
    const QList<QVariantMap> open = documents::InsuranceJournal::Unreconciled(conn());
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.first().value("DJID").toString(), "S1");
}

TEST_P(RegionalCheckout, ALostAnswerKeepsTheRowPendingAndRefusesASecondPayment)
{
    halvyntest::StandIn sim(dm->ProgramFolder, "HuaBei");
    sim.answer("", "hang");
    dm->Settings.YB_BridgeTimeout = 1;
    open("华倍", std::make_unique<TFormYB_HuaBei>(*dm));
    EXPECT_FALSE(insurance->Pay());
    EXPECT_EQ(prompter.texts(), QStringList{"调用医保接口超时！"});
    EXPECT_EQ(stored("Status"), "0") << "the journal's row stays";
    prompter.clear();
    // The row left by the first call stops this one before the bridge is run, so the count of runs
    // below stays at 1.
    EXPECT_FALSE(insurance->Pay());
    EXPECT_EQ(prompter.texts(), QStringList{"医保结算结果未知，请核对后再结算！"});
    EXPECT_EQ(sim.runs().size(), 1);
    EXPECT_EQ(documents::InsuranceJournal::Unreconciled(conn()).size(), 1);
}

INSTANTIATE_BOTH_KINDS(RegionalCheckout);

}  // namespace
