/*
 * Runs the insured part of a till checkout against a test database, a fake insurance interface and
 * scripted prompts, and checks where the money and the data end up. A test fills the fake's script
 * and the person, calls open to build the sale and the objects around it, then calls Pay and in
 * some tests Abandon. Results are read back from the row sets that the payment works on: the
 * payment lines, the sale header and the insurance record. The list of calls the fake received
 * shows whether the interface was reached and in which order. The script outlives each open, so a
 * test with several rounds has to reset it, or its calls add up.
 */
#include "CheckoutInsurance.h"
#include "CheckoutMethods.h"

#include "FakeInsurance.h"
#include "FakePickers.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

using settlement::CheckoutInsurance;
using settlement::CheckoutPayment;

// Puts caption, warning mark and text into one string, so a single comparison covers all three.
// The flags are masked and compared with the whole IconWarning value, because an icon constant can
// span several bits and share some with other icons. A warning captioned 提示： therefore reads "提示：
// ! " followed by its text.
QString rendered(const testkit::Prompt& p)
{
    return p.caption + ((p.flags & mb::IconWarning) == mb::IconWarning ? " ! " : " ") + p.text;
}

// Null becomes "-" and zero becomes "0", which lets a test tell an amount that was not entered
// from one that was set to nothing.
QString amount(const QVariant& v) { return v.isNull() ? QStringLiteral("-") : FloatToGeneralText(v.toDouble()); }

// Columns of the insurance record that hold amounts. The order here is the order in which shares()
// writes them, so the expected strings in the tests must follow it.
const char* const kShareNames[] = {"JBTC", "DETC", "TCZF", "GWYBZ", "JGDZ", "FHZC", "BCZF",  "DBZF", "DEZF",
                                   "YLJZ", "QTZF", "GRZF", "GJZF",  "QBZF", "ZFZF", "GRZHYE", "HJ"};

// A till sale of 'due' with the methods of CheckoutMethods.h (cash 01, insurance card 04 …), its
// checkout opened and cash typed 100 first, so that a payment that changes nothing shows it.
class CheckoutInsuranceTest : public testkit::BothKinds {
protected:
    // The methods are inserted in prepare, so a test body can still switch one off by QY_FLAG
    // before it calls open.
    CheckoutInsuranceTest() : BothKinds(testkit::Contents::BaseData) {}
    void prepare() override { InsertCheckoutMethods(conn()); }

    // Builds one checkout from the database up: sale row, row sets, payment, fake module,
    // insurance. The row sets come first because the payment takes them by reference, and the
    // insurance takes the payment. Changes to BM_JSFS must be made before this call, since the
    // enabled methods are read here.
    void open(double due, const QString& vendor, const QString& district = {})
    {
        // A test may call open several times and each call inserts the ID S1 again, so the
        // previous sale has to go first. YB_JSXX is left alone: an insurance record stored in an
        // earlier round would be found again by the query below.
        db::exec(conn(), "delete from XSD_ZB");
        db::exec(conn(), "insert into XSD_ZB (ID, YJS, SH, BMBM) values ('S1', :due, 'F', 'D01')", {{"due", due}});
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
        // rowOfKind gives a negative row when no cash method is enabled, and then no amount is
        // typed. With a sale of 80 the typed 100 differs from the cash shares the tests expect, so
        // an untouched line is easy to recognise.
        if (const int cash = payment->rowOfKind(0); cash >= 0)
            payment->SetReceivedText(cash, "100");
        module = fake.Create();
        settlement::CheckoutInsuranceContext context;
        context.vendor = vendor;
        context.district = district;
        context.module = module.get();
        context.person = &person;
        // Reads the fixture's flag at the moment of the call, so a test can change it between
        // payments, and counts how often the question was asked.
        context.configured = [this] {
            ++configuredChecks;
            return configured;
        };
        context.readCard = [this] {
            QString card;
            QString number;
            // The comma expression stores the scripted person and yields true. It is evaluated
            // after a successful read only, so a cancelled read leaves the person as it was. The 2
            // passed here is what appears in the call list as "ReadCard:2".
            return module->ReadCard(&owner, card, number, 2) && (person = fake.script.person, true);
        };
        insurance = std::make_unique<CheckoutInsurance>(&owner, *payment, saleLines.get(), nullptr, context);
    }

    // Gives the received amount of the first line with this method code. "none" means that there
    // is no such line, while "-" means the line exists without an amount.
    QString lineOf(const char* bm) const
    {
        for (int r = 0; r < lines->count(); ++r)
            if (lines->value(r, "BM").toString() == bm)
                return amount(lines->value(r, "SK"));
        return "none";
    }
    // Lists the amounts of the first record row, leaving out null and zero. An empty string thus
    // means a record without amounts, as after a QR code payment, and differs from "no record".
    QString shares() const
    {
        if (record->count() == 0)
            return "no record";
        QStringList s;
        for (const char* f : kShareNames)
            if (const QVariant v = record->value(0, f); !v.isNull() && v.toDouble() != 0)
                s << QString(f) + "=" + amount(v);
        return s.join(' ');
    }
    QStringList prompts() const
    {
        QStringList s;
        for (const testkit::Prompt& p : prompter.prompts())
            s << rendered(p);
        return s;
    }

    testkit::ScriptedPrompter prompter;
    QWidget owner;
    testkit::FakeInsurance fake{"东软(重庆)"};
    std::unique_ptr<InsuranceModule> module;
    InsuredPerson person;
    bool configured = true;
    int configuredChecks = 0;
    // Members are destroyed in reverse order, so the insurance goes before the payment, and the
    // payment before the row sets it refers to. Keep the row sets declared above both.
    std::unique_ptr<RowSet> header, lines, saleLines, methods, record;
    std::unique_ptr<CheckoutPayment> payment;
    std::unique_ptr<CheckoutInsurance> insurance;
};

// Builds shares from column names and values, going through the same SharesOf conversion with a
// variant map. A name given twice keeps its last value.
InsuranceShares sharesOf(std::initializer_list<std::pair<const char*, double>> values)
{
    QVariantMap m;
    for (const auto& [name, value] : values)
        m.insert(name, value);
    return insurance::SharesOf(m);
}

TEST_P(CheckoutInsuranceTest, TheInterfaceDecidesTheInsuredAndCashSharesAndTheRecord)
{
    const QString national = insurance::kNational;
    // Rows are filled by position, so the order of the fields matters. In "national elsewhere" the
    // values true, false, false, true, true, true mean: picker accepted, not upload only, no card
    // read before, card read would succeed, vendor accepts, payment expected to succeed. A row
    // that leaves out header skips the check of the sale totals.
    struct Case {
        const char* name;
        QString vendor;
        QString district;
        InsuranceShares returned;
        bool pickerOk = true;
        bool uploadOnly = false;
        bool personRead = true;  // a card was read before the payment
        bool cardOk = true;
        bool vendorOk = true;
        // expected
        bool paid;
        const char* insuranceLine;
        const char* cashLine;
        const char* shares;
        QStringList calls;
        const char* header = nullptr;  // SK ZL XJS WJS
    };
    // The insured line depends on vendor and district. For 广东 it takes GRZF alone: 20, with 30
    // cash, which leaves 30 of the 80 open. For 甘肃 it takes 30 + 20 + 5 + 3 = 58, and cash 22
    // completes the 80. Elsewhere it takes TCZF + GRZF = 50, and the GJZF of 5 is recorded but not
    // added. The vendor cases also add TCZF and GRZF. In the paid cases with shares the cash line
    // becomes ZFZF, replacing the typed 100.
    const std::vector<Case> cases = {
        {"QR code", insurance::kQrCode, {}, {}, true, false, true, true, true, true, "80", "0", "", {}, "80 0 80 0"},
        {"QR code refused", insurance::kQrCode, {}, {}, false, false, true, true, true, false, "-", "100", "no record", {}},
        {"national 广东", national, "广东", sharesOf({{"TCZF", 30}, {"GRZF", 20}, {"ZFZF", 30}, {"HJ", 80}}), true,
         false, true, true, true, true, "20", "30", "TCZF=30 GRZF=20 ZFZF=30 HJ=80", {"SettleAtCheckout"},
         "50 0 50 30"},
        {"national 甘肃", national, "甘肃",
         sharesOf({{"TCZF", 30}, {"GRZF", 20}, {"GJZF", 5}, {"QBZF", 3}, {"ZFZF", 22}, {"HJ", 80}}), true, false,
         true, true, true, true, "58", "22", "TCZF=30 GRZF=20 GJZF=5 QBZF=3 ZFZF=22 HJ=80", {"SettleAtCheckout"},
         "80 0 80 0"},
        {"national elsewhere", national, "四川", sharesOf({{"TCZF", 30}, {"GRZF", 20}, {"GJZF", 5}, {"ZFZF", 25}}),
         true, false, false, true, true, true, "50", "25", "TCZF=30 GRZF=20 GJZF=5 ZFZF=25", {"SettleAtCheckout"}},
        {"national 广州 uploads only", national, "广州", sharesOf({{"TCZF", 30}}), true, true, false, true, true,
         false, "-", "100", "no record", {"SettleAtCheckout"}},
        {"vendor with a card read", "东软(重庆)", {}, sharesOf({{"TCZF", 30}, {"GRZF", 20}, {"ZFZF", 30}}), true,
         false, true, true, true, true, "50", "30", "TCZF=30 GRZF=20 ZFZF=30", {"SettleAtCheckout"}},
        {"vendor reads the card first", "东软(重庆)", {}, sharesOf({{"GRZF", 20}, {"ZFZF", 60}}), true, false, false,
         true, true, true, "20", "60", "GRZF=20 ZFZF=60", {"ReadCard:2", "SettleAtCheckout"}},
        {"card read cancelled", "东软(重庆)", {}, sharesOf({{"GRZF", 20}}), true, false, false, false, true, false, "-",
         "100", "no record", {"ReadCard:2"}},
        {"vendor refuses", "东软(重庆)", {}, sharesOf({{"GRZF", 20}}), true, false, true, true, false, false, "-", "100",
         "no record", {"SettleAtCheckout"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stands in for the QR code window during one case. Its ok value decides whether the
        // payment is accepted, and runs must stay 0 for the other vendors.
        testkit::PickerScript qr("TFormYB_Qrcode");
        qr.ok = c.pickerOk;
        // Keeps the row sets handed to the window, so that their identity and order can be checked
        // after Pay has returned.
        QList<RowSet*> qrSets;
        qr.act = [&](Pickers::Request& r) { qrSets = r.sets; };
        // Clears the calls and counters of the previous case before this one is scripted; the call
        // list below is compared as a whole.
        fake.script = {};
        fake.script.checkout.shares = c.returned;
        fake.script.checkout.uploadOnly = c.uploadOnly;
        fake.script.checkout.VisitNumber = "V9";
        fake.script.answers["ReadCard:2"] = c.cardOk;
        fake.script.answers["SettleAtCheckout"] = c.vendorOk;
        fake.script.person.PersonCode = "P2";
        fake.script.person.PersonName = "李四";
        fake.script.watched = &conn();
        fake.script.fillPersonAtCheckout = c.vendor == national;  // the pre-settlement reads the person
        // The fixture's person survives from case to case, and a person left over from a card read
        // would hide the need to read the card.
        person = {};
        if (c.personRead) {
            person.PersonCode = "P1";
            person.PersonName = "张三";
        }
        prompter.clear();
        open(80, c.vendor, c.district);

        EXPECT_EQ(insurance->Pay(), c.paid);
        EXPECT_EQ(lineOf("04"), c.insuranceLine);
        EXPECT_EQ(lineOf("01"), c.cashLine);
        EXPECT_EQ(shares(), c.shares);
        EXPECT_EQ(fake.script.calls, c.calls);
        EXPECT_EQ(qr.runs, c.vendor == insurance::kQrCode ? 1 : 0);
        if (qr.runs) {
            EXPECT_EQ(qrSets, (QList<RowSet*>{header.get(), saleLines.get()}));
        }
        EXPECT_EQ(prompts(), QStringList{});
        // Counts interface calls made while the watched connection was in a transaction. It must
        // be zero, so that no transaction stays open while an outside system is answering.
        EXPECT_EQ(fake.script.callsInTransaction, 0);
        if (c.header) {
            QStringList h;
            for (const char* f : {"SK", "ZL", "XJS", "WJS"})
                h << amount(header->value(0, f));
            EXPECT_EQ(h.join(' '), c.header);
        }
        // Refused cases have no record to look at; "no record" in the shares column has already
        // checked that.
        if (c.paid) {
            ASSERT_EQ(record->count(), 1);
            EXPECT_EQ(record->value(0, "DJLX").toString(), "XSD");
            EXPECT_EQ(record->value(0, "DJID").toString(), "S1");
            EXPECT_EQ(record->value(0, "OS").toInt(), 1);
            EXPECT_EQ(record->value(0, "BMBM").toString(), "D01");
            EXPECT_EQ(record->value(0, "Status").toString(), "0");
            // Two people are used to show where the name came from. 张三 was read before the
            // payment, 李四 comes from the fake. The national interface fills in the person during
            // the call, so 李四 replaces an earlier 张三; with other vendors 李四 appears when the card
            // had to be read during Pay.
            EXPECT_EQ(record->value(0, "PersonName").toString(),
                      c.vendor == national || !c.personRead ? "李四" : "张三");
            // The QR code path does not call the module, so the scripted V9 must not turn up in
            // its record.
            EXPECT_EQ(record->value(0, "VisitNumber").toString(), c.vendor == insurance::kQrCode ? "" : "V9");
            // Nothing is stored before the sale's save (no interface here settles at once).
            EXPECT_EQ(db::scalar(conn(), "select count(*) from YB_JSXX").toInt(), 0);
        }
        EXPECT_FALSE(insurance->settledAtVendor());
    }
}

// Without the QR-code window in this build the insured share is not paid, and the cashier hears
// which window is missing.
TEST_P(CheckoutInsuranceTest, AMissingQrCodeWindowIsSaid)
{
    // A precondition: with a window registered under this name the payment would take the path of
    // the QR code cases above.
    ASSERT_FALSE(Pickers::Has("TFormYB_Qrcode"));
    person.PersonCode = "P1";
    prompter.clear();
    open(80, insurance::kQrCode, {});
    EXPECT_FALSE(insurance->Pay());
    EXPECT_EQ(prompter.texts(), QStringList({QStringLiteral("[医保支付二维码]窗口尚未提供！")}));
    EXPECT_EQ(lineOf("04"), "-");
    EXPECT_EQ(lineOf("01"), "100");
}

// Every share the interface gives reaches the record, so that a later refund reads all of them,
// and an insured amount of its own goes onto the insurance line.
TEST_P(CheckoutInsuranceTest, EveryShareIsRecordedAndTheInterfacesOwnInsuredAmountWins)
{
    // Each share has a different value from 1 to 17, so two columns written the wrong way round
    // would show.
    fake.script.checkout.shares = sharesOf({{"JBTC", 1}, {"DETC", 2}, {"TCZF", 3}, {"GWYBZ", 4}, {"JGDZ", 5},
                                             {"FHZC", 6}, {"BCZF", 7}, {"DBZF", 8}, {"DEZF", 9}, {"YLJZ", 10},
                                             {"QTZF", 11}, {"GRZF", 12}, {"GJZF", 13}, {"QBZF", 14}, {"ZFZF", 15},
                                             {"GRZHYE", 16}, {"HJ", 17}});
    fake.script.checkout.insured = 21.5;
    fake.script.checkout.BusinessSequence = "B1";
    fake.script.checkout.BusinessValidate = "BV";
    fake.script.checkout.DiseaseCode = "I10";
    fake.script.checkout.SettlementNumber = "J7";
    person.PersonCode = "P1";
    person.AreaCode = "500100";
    person.InsuranceType = "310";
    open(80, "东软(重庆)");
    ASSERT_TRUE(insurance->Pay());
    EXPECT_EQ(shares(), "JBTC=1 DETC=2 TCZF=3 GWYBZ=4 JGDZ=5 FHZC=6 BCZF=7 DBZF=8 DEZF=9 YLJZ=10 QTZF=11 GRZF=12 "
                        "GJZF=13 QBZF=14 ZFZF=15 GRZHYE=16 HJ=17");
    // Area code and insurance type come from the person, the other four values from the
    // interface's answer; both sources have to meet in one record.
    for (const auto& [column, value] : std::vector<std::pair<const char*, const char*>>{
             {"BusinessSequence", "B1"}, {"BusinessValidate", "BV"}, {"DiseaseCode", "I10"},
             {"SettlementNumber", "J7"}, {"AreaCode", "500100"}, {"InsuranceType", "310"}})
        EXPECT_EQ(record->value(0, column).toString(), value) << column;
    EXPECT_EQ(lineOf("04"), "21.5");
    EXPECT_EQ(lineOf("01"), "15");
}

// Two refusals in one test. The first stops at the configuration check, the second at the missing
// insurance method, and in both the interface must not have been called.
TEST_P(CheckoutInsuranceTest, RefusedWithoutAConfiguredInterfaceOrAnInsuranceMethod)
{
    person.PersonCode = "P1";
    configured = false;
    open(80, "东软(重庆)");
    EXPECT_FALSE(insurance->Pay());
    EXPECT_EQ(configuredChecks, 1);
    EXPECT_EQ(fake.script.calls, QStringList{});
    EXPECT_EQ(prompts(), QStringList{});  // the data module's check tells the user itself

    configured = true;
    // LX 3 is the insurance kind. This has to run before open, which loads the enabled methods and
    // builds the payment from them.
    db::exec(conn(), "update BM_JSFS set QY_FLAG = 'F' where LX = 3");
    open(80, "东软(重庆)");
    EXPECT_FALSE(insurance->Pay());
    EXPECT_EQ(prompts(), QStringList{"提示： ! 没有找到与[医保卡]相对应的结算方式！"});
    EXPECT_EQ(fake.script.calls, QStringList{});
    EXPECT_EQ(lineOf("01"), "100");
    EXPECT_EQ(record->count(), 0);
}

// With no cash line, the ZFZF share of 30 has nowhere to go. The sale then shows 50 received and
// 80 - 50 = 30 still open, and the insurance line becomes the current row.
TEST_P(CheckoutInsuranceTest, WithoutACashMethodTheTotalsFollowTheInsuredAmount)
{
    db::exec(conn(), "update BM_JSFS set QY_FLAG = 'F' where LX = 0");
    fake.script.checkout.shares = sharesOf({{"TCZF", 30}, {"GRZF", 20}, {"ZFZF", 30}});
    person.PersonCode = "P1";
    open(80, "东软(重庆)");
    ASSERT_TRUE(insurance->Pay());
    EXPECT_EQ(lineOf("01"), "none");
    EXPECT_EQ(lineOf("04"), "50");
    EXPECT_EQ(amount(header->value(0, "SK")), "50");
    EXPECT_EQ(amount(header->value(0, "WJS")), "30");
    EXPECT_EQ(payment->currentRow(), payment->rowOfKind(3));
}

// A pre-settlement (nothing moved at the insurer) may be made again and keeps one record; a
// settlement at the insurer may not, until it is undone.
TEST_P(CheckoutInsuranceTest, APaymentAgainOverwritesItsRecordUnlessTheInsurerSettled)
{
    person.PersonCode = "P1";
    open(80, insurance::kNational, "四川");
    fake.script.checkout.shares = sharesOf({{"TCZF", 30}, {"GRZF", 20}, {"ZFZF", 30}});
    ASSERT_TRUE(insurance->Pay());
    // The module reads the script when it is called, so this changes the answer of the checkout
    // that is already open. The insured line must follow from 50 to 10 + 10 = 20.
    fake.script.checkout.shares = sharesOf({{"TCZF", 10}, {"GRZF", 10}, {"ZFZF", 60}});
    ASSERT_TRUE(insurance->Pay());
    ASSERT_EQ(record->count(), 1);
    EXPECT_EQ(shares(), "TCZF=10 GRZF=10 ZFZF=60");
    EXPECT_EQ(lineOf("04"), "20");
    EXPECT_EQ(prompts(), QStringList{});

    // Empties the call list as well, so the checks below count the calls of the settling round
    // alone.
    fake.script = {};
    fake.script.settlesAtCheckout = true;
    open(80, "东软(重庆)");
    ASSERT_TRUE(insurance->Pay());
    EXPECT_TRUE(insurance->settledAtVendor());
    // The refusal has to come before the interface is called; the single SettleAtCheckout in the
    // list below proves it.
    EXPECT_FALSE(insurance->Pay());
    EXPECT_EQ(prompts(), QStringList{"提示： ! 已在医保结算，不能重复结算！"});
    EXPECT_EQ(fake.script.calls, QStringList{"SettleAtCheckout"});
    insurance->Abandon();
    // The second call must do nothing, because the first has already given the settlement back.
    // One CancelCheckout is expected for the two calls.
    insurance->Abandon();
    EXPECT_EQ(fake.script.calls, (QStringList{"SettleAtCheckout", "CancelCheckout"}));
    EXPECT_FALSE(insurance->settledAtVendor());
}

// A record the interface's values do not fit: discarded and told, the lines as they were, and a
// settlement at the insurer undone; one the insurer cannot undo stands and refuses a second payment.
TEST_P(CheckoutInsuranceTest, AValueTheRecordCannotHoldDiscardsItAndUndoesTheSettlement)
{
    // The first pass lets the insurer undo the settlement, the second has it refuse.
    for (bool undone : {true, false}) {
        SCOPED_TRACE(undone);
        fake.script = {};
        fake.script.settlesAtCheckout = true;
        fake.script.answers["CancelCheckout"] = undone;
        fake.script.checkout.shares = sharesOf({{"GRZF", 20}});
        // One character more than the 50 that the message allows. The value arrives with the
        // answer, so the insurer has settled by the time it turns out not to fit.
        fake.script.checkout.VisitNumber = QString(51, '9');
        person.PersonCode = "P1";
        prompter.clear();
        open(80, "东软(重庆)");
        EXPECT_FALSE(insurance->Pay());
        EXPECT_EQ(prompts(), QStringList{"出错信息 ! [就诊ID]的长度超出允许范围[最多50个字符]！"});
        EXPECT_EQ(lineOf("04"), "-");
        EXPECT_EQ(lineOf("01"), "100");
        EXPECT_EQ(fake.script.calls, (QStringList{"SettleAtCheckout", "CancelCheckout"}));
        ASSERT_EQ(fake.script.records.size(), 1);
        EXPECT_EQ(fake.script.records[0].value("DJID").toString(), "S1");
        // After a successful undo the checkout is free again. If the undo failed, the settlement
        // still counts, which is what blocks another payment.
        EXPECT_EQ(insurance->settledAtVendor(), !undone);
        // The journal's row records the undoing, or stays pending for reconciliation.
        ASSERT_EQ(record->count(), 1);
        EXPECT_EQ(record->value(0, "Status").toString(), undone ? "2" : "0");
        // The status must already be stored, not wait in the row set for the sale to be saved.
        EXPECT_FALSE(record->HasPendingUpdates());
        // open removes the sale but not this table, so the journal row of the first pass would
        // otherwise be loaded as the record of the second.
        db::exec(conn(), "delete from YB_JSXX");
    }
}

// The sale checked out again in a new dialog after the insurer settled it: the settlement stands,
// whichever dialog made it, so the second payment is refused and abandoning this dialog undoes it.
TEST_P(CheckoutInsuranceTest, ASettlementAtTheInsurerOutlivesItsDialog)
{
    fake.script.settlesAtCheckout = true;
    fake.script.checkout.shares = sharesOf({{"TCZF", 30}, {"GRZF", 20}, {"ZFZF", 30}});
    person.PersonCode = "P1";
    open(80, "东软(重庆)");
    ASSERT_TRUE(insurance->Pay());
    // The dialog closed with OK; the cashier comes back to the checkout before the sale is saved.
    const QString header0 = record->value(0, "DJID").toString();
    ASSERT_EQ(header0, "S1");
    // A fresh row set reads the record from the database. The new dialog can therefore know of the
    // settlement only if the first payment stored it.
    auto again = std::make_unique<RowSet>(conn());
    again->Open("select * from YB_JSXX where DJLX = :k and DJID = :id", {{"k", "XSD"}, {"id", "S1"}}, db::Name("YB_JSXX"));
    CheckoutPayment reopened(&owner, *header, *lines, *methods, again.get(), settlement::CheckoutSettings{true, "01", 100});
    reopened.Open();
    settlement::CheckoutInsuranceContext context;
    context.vendor = "东软(重庆)";
    context.module = module.get();
    context.person = &person;
    CheckoutInsurance second(&owner, reopened, saleLines.get(), nullptr, context);
    EXPECT_TRUE(second.settledAtVendor());
    prompter.clear();
    EXPECT_FALSE(second.Pay());
    EXPECT_EQ(prompts(), QStringList{"提示： ! 已在医保结算，不能重复结算！"});
    // The second object made no settlement itself and still has to cancel the one it found. Both
    // use the same module, so the call list covers the two dialogs.
    second.Abandon();
    EXPECT_EQ(fake.script.calls, (QStringList{"SettleAtCheckout", "CancelCheckout"}));
    EXPECT_EQ(db::scalar(conn(), "select Status from YB_JSXX where DJID='S1'").toString(), "2");
    // Given back: a new dialog may settle again.
    auto third = std::make_unique<RowSet>(conn());
    // The stored row is still there, now with status 2. Loading it must not count as a settlement,
    // or the sale could not be paid by insurance again.
    third->Open("select * from YB_JSXX where DJLX = :k and DJID = :id", {{"k", "XSD"}, {"id", "S1"}}, db::Name("YB_JSXX"));
    CheckoutPayment fresh(&owner, *header, *lines, *methods, third.get(), settlement::CheckoutSettings{true, "01", 100});
    fresh.Open();
    EXPECT_FALSE(CheckoutInsurance(&owner, fresh, saleLines.get(), nullptr, context).settledAtVendor());
}

// Nothing to ask, or nowhere to journal money that would move: nothing is paid, the lines keep
// what the cashier typed and no interface is called.
TEST_P(CheckoutInsuranceTest, NoModuleOrNoRecordPaysNothing)
{
    person.PersonCode = "P1";
    for (const char* vendor : {"中国医疗保障信息平台", "东软(重庆)"}) {
        SCOPED_TRACE(vendor);
        open(80, vendor);
        settlement::CheckoutInsuranceContext context;
        context.vendor = vendor;
        context.person = &person;
        // Uses the payment made by open, but a context without a module, so no interface can be
        // asked for either vendor.
        CheckoutInsurance none(&owner, *payment, saleLines.get(), nullptr, context);
        EXPECT_FALSE(none.Pay());
        EXPECT_EQ(lineOf("01"), "100");
        EXPECT_EQ(record->count(), 0);
    }
    // Makes the fake an interface that settles at once. The payment below is built with a null
    // record, and the refusal must come before SettleAtCheckout, as the empty call list shows.
    fake.script.settlesAtCheckout = true;
    open(80, "东软(重庆)");
    CheckoutPayment noRecord(&owner, *header, *lines, *methods, nullptr, settlement::CheckoutSettings{true, "01", 100});
    noRecord.Open();
    settlement::CheckoutInsuranceContext context;
    context.vendor = "东软(重庆)";
    context.module = module.get();
    context.person = &person;
    prompter.clear();
    EXPECT_FALSE(CheckoutInsurance(&owner, noRecord, saleLines.get(), nullptr, context).Pay());
    EXPECT_EQ(prompts(), QStringList{"出错信息 ! 没有医保结算记录，不能医保支付！"});
    EXPECT_EQ(fake.script.calls, QStringList{});
}

// Bodies written with TEST_P run only for the parameters instantiated here, so without this line
// none of the tests above would be executed.
INSTANTIATE_BOTH_KINDS(CheckoutInsuranceTest);

}  // namespace
