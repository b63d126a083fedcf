// The 东软(重庆) module at the till, started from the configured vendor: F4 reads the card, registers,
// sends the insured line and settles, the insured share on the insurance line; an abandoned sale is
// reversed once by the visit stored as its settlement number; a till return's approval reverses by
// the sale's number, a refusal posting nothing. And the module over the library itself, loaded from
// the program folder.
#include "NeuSoftStandIn.h"
#include "RegionalInsurance.h"

#include "CheckoutInsurance.h"
#include "DataModuleTest.h"
#include "FakePickers.h"
#include "XS_THD_POSForm.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "devices/VendorLibrary.h"
#include "session/SystemSettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Runs the till's real checkout, return and card-reading code against a scripted insurer.
// `prepare` sets the operator and the answers, each test inserts the rows it needs, and `choose`
// then starts the module from the vendor setting. After that a test reads what was sent from
// `script`, what the user was told from `prompter`, and what was stored from the database.
class NeuSoftTill : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        RegisterRegionalInsurance();
        dm->LoginName = "zs";
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "S1";
        dm->MachineCode = "01";
        dm->SessionDate = QDate::currentDate();
        dm->Settings.PriceDecimals = 2;
        dm->Settings.AmountDecimals = 2;
        dm->InsuredPerson = {};
        // Answers are keyed by transaction code. The first field is the outcome, "1" for accepted
        // and "0" for refused with the reason after it; the data follows, so "1|C-77" hands back
        // the card number C-77.
        script.answers["31"] = {"1|C-77"};
        script.answers["01"] = {"1|李四|男|46"};
        script.answers["13"] = {"1|100"};
        // fund 25, account 10, subsidy 5, cash 30, large claim 3, balance 80, advance 2
        script.answers["06"] = {"1|25|10|5|30|3|0|80|2"};
    }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& params = {}) { db::exec(conn(), statement, params); }
    db::Connection& conn() { return dm->MainConnection; }
    // Called by the test itself, after its own rows are in. The cast proves that the vendor name
    // alone led to this module; a failed assertion here leaves `choose` but not the calling test.
    void choose()
    {
        dm->Settings.InsuranceVendor = "东软(重庆)";
        dm->StartInsuranceModule();
        ASSERT_NE(dynamic_cast<TFormYB_NeuSoft*>(dm->Insurance()), nullptr);
    }

    // Must stay declared before `inPlace`, which is built from it. Members are destroyed in
    // reverse order, so `inPlace` is gone before the script it refers to.
    neusofttest::Script script;
    neusofttest::InPlace inPlace{script};
};

// One sale of 3 x 25 = 75 goes through payment, storage and two abandonments. The scripted
// settlement splits the 75 into 30 cash and 25 + 10 + 5 + 3 + 2 = 45 insured.
TEST_P(NeuSoftTill, TheCheckoutPaysTheInsuredShareAndAnAbandonedSaleIsReversedOnce)
{
    sql("insert into BM_JSFS (BM, MC, LX, KMBM, QY_FLAG) values ('01', '现金', 0, '1001', 'T'), "
        "('04', '医保卡', 3, '1122', 'T')");
    // The product's YBBM equals the YbCode of the insurer's entry in the next insert; that match
    // gives the sale line its insurer code and name.
    sql("insert into BM_YP (BM, MC, YBBM) values ('P1', '甲药', 'YB1')");
    sql("insert into YB_YPXX (ID, YbCode, YbName) values ('1', 'YB1', '甲药(医保)')");
    sql("insert into XSD_ZB (ID, YJS, ZHJ, SH, BMBM, BMMC, JBRMC, RQ) values ('S1', 75, 75, 'F', 'D01', '一店', '张三', :rq)",
        {{"rq", QDateTime(QDate(2026, 12, 30), QTime(9, 0))}});
    sql("insert into XSD_MX (ID, NB, XH, YPBM, YPMC, SL, DJ, DJ_HS, HJ) values ('S1', 1, 1, 'P1', '甲药', 3, 25, 25, 75)");
    choose();
    QWidget owner;
    RowSet header(conn()), lines(conn()), methods(conn()), saleLines(conn()), record(conn());
    header.Open("select * from XSD_ZB where ID = :id", {{"id", "S1"}}, db::Name("XSD_ZB"));
    lines.Open("select * from XSD_JS where ID = :id order by XH", {{"id", "S1"}}, db::Name("XSD_JS"));
    methods.Open("select * from BM_JSFS where QY_FLAG = 'T' order by BM", {}, db::Name("BM_JSFS"));
    saleLines.Open("select * from XSD_MX where ID = :id", {{"id", "S1"}}, db::Name("XSD_MX"));
    // Opens empty, since S1 has no insurance record yet. The payment gets a pointer to this set
    // and the settlement's row is stored through it.
    record.Open("select * from YB_JSXX where DJLX = :k and DJID = :id", {{"k", "XSD"}, {"id", "S1"}}, db::Name("YB_JSXX"));
    settlement::CheckoutPayment payment(&owner, header, lines, methods, &record, settlement::CheckoutSettings{true, "01", 100});
    payment.Open();
    settlement::CheckoutInsuranceContext context;
    context.vendor = "东软(重庆)";
    context.module = dm->Insurance();
    // Points at the same person that the module's `ReadCard` fills, so the card read in the
    // callback below reaches the settlement without being copied; `member` and `card` are dropped.
    context.person = &dm->InsuredPerson;
    context.configured = [] { return true; };
    context.readCard = [&] {
        QString member, card;
        return dm->Insurance()->ReadCard(&owner, member, card, 2);
    };
    settlement::CheckoutInsurance insurance(&owner, payment, &saleLines, nullptr, context);
    ASSERT_TRUE(insurance.Pay());
    // The first three codes are the card read, the rest the settlement: "02" registers the visit,
    // "04" sends a line, here once for the single sale line, and "06" settles.
    EXPECT_EQ(script.codes(), (QStringList{"31", "01", "13", "02", "04", "06"}));
    EXPECT_EQ(prompter.texts().first(), "请插入医保卡，然后点击【确定】");
    EXPECT_EQ(prompter.last().caption, "预结算成功");
    // Lists only the payment lines that received an amount, as BM=SK, so an untouched line with a
    // null SK does not show up.
    QStringList paid;
    for (int r = 0; r < lines.count(); ++r)
        if (!lines.value(r, "SK").isNull())
            paid << lines.value(r, "BM").toString() + "=" + QString::number(lines.value(r, "SK").toDouble());
    EXPECT_EQ(paid.join(", "), "01=30, 04=45") << "the insured share of five amounts";
    // Reads the table rather than the open `record` set, so the checks see what was really
    // written.
    const auto stored = [&](const char* column) {
        return db::scalar(conn(), QString("select %1 from YB_JSXX where DJLX='XSD' and DJID='S1'").arg(column));
    };
    // Entry 3 is the "02" request, after the three of the card read. Its second field is the visit
    // number, which is taken from the request because the test cannot know it beforehand.
    const QString visit = script.inputs()[3].section('|', 1, 1);
    EXPECT_EQ(stored("Status").toString().trimmed(), "0");
    EXPECT_EQ(stored("SettlementNumber").toString().trimmed(), visit);
    EXPECT_EQ(stored("VisitNumber").toString().trimmed(), visit);
    EXPECT_DOUBLE_EQ(stored("HJ").toDouble(), 75);
    EXPECT_DOUBLE_EQ(stored("DETC").toDouble(), 3);
    EXPECT_DOUBLE_EQ(stored("JGDZ").toDouble(), 2);
    // The first call reverses and moves the record from "0" to "2"; the second must find nothing
    // left to reverse, or the insurer would get "99" twice.
    insurance.Abandon();
    insurance.Abandon();
    EXPECT_EQ(script.codes().filter("99").size(), 1);
    EXPECT_EQ(script.inputs().last(), "99|" + visit + "|1||0|1");
    EXPECT_EQ(stored("Status").toString().trimmed(), "2");
}

// The return's approval reverses by the sale's stored number; a refusal posts nothing.
TEST_P(NeuSoftTill, TheReturnReversesByTheStoredNumberAndARefusalPostsNothing)
{
    dm->DeptRights = "'S1'";
    dm->BillRights = "'XTD1','XTD2','XTD5','XTD6'";
    dm->OtherRights = "'HY_SG','CanUsePFJ','POS_DeleteYP','SJTZ','JETJ','HY_SEE'";
    sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
    sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
    sql("insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('S101', '一号库', '常温', 'S1', 'T')");
    sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, YINFYE, LJXF, LJJF, SYJF, DXJF) values "
        "('K1', '甲客户', 4, 'T', 'S1', 0, 0, 0, 0, 0)");
    sql("insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T')");
    sql("insert into BM_YP (BM, MC, JP, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, DZ_FLAG, JF_FLAG, ZP_FLAG, LB, JLDW) values "
        "('Y1', '阿莫西林', 'AMXL', 'T', 15, 4, 0, 10, 'A', 'T', 'T', 'F', '01', '盒')");
    // Five in stock at cost 4, hence KCJE 20. The return of the two pieces sold brings KCSL to 7
    // when it is posted.
    sql("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE, CBJJ) values "
        "('S1', 'S101', '一号库', 'Y1', 'B1', 'R1', 5, 5, 0, 20, 4)");
    sql("insert into XSD_ZB (ID, RQ, DWBM, DWMC, BMBM, JBRBM, SH) values ('S-9', :rq, 'K1', '甲客户', 'S1', 'E0', 'T')",
        {{"rq", QDateTime(QDate::currentDate(), QTime(9, 0))}});
    sql("insert into XSD_MX (ID, NB, XH, YPBM, YPMC, SCPH, RKPH, XS, SL, DJ, JE, HJ, CBJJ, CB, DZ, JF, ZP, CKBM, CKMC, UID) values "
        "('S-9', 1, 1, 'Y1', '阿莫西林', 'B1', 'R1', 2, 2, 15, 30, 30, 4, 'A', 'T', 'T', 'F', 'S101', '一号库', '')");
    testkit::PickerScript picker("TFormCX_CKDJ");
    picker.result = {{"ID", "S-9"}};
    // Plays the payment dialog: the whole amount due goes to cash, and the return's insurance row
    // is filled with the visit V-77. OS is -1 here against 1 on the sale's record.
    testkit::PickerScript allocation("TFormAssignJE1");
    allocation.act = [](Pickers::Request& r) {
        r.sets[0]->setValue(0, "XJS", r.sets[0]->value(0, "YJS"));
        // The row is inserted only when the set is empty, so a row already there is filled in and
        // not doubled.
        RowSet& insured = *r.sets[2];
        if (insured.count() == 0)
            insured.Insert(0);
        const QList<QPair<const char*, QVariant>> values{
            {"DJLX", "XTD"},   {"DJID", r.sets[0]->value(0, "ID")}, {"OS", -1},  {"Status", "0"},
            {"PersonNumber", "C-77"}, {"SettlementNumber", "V-77"}, {"TCZF", 10}, {"GRZF", 5}};
        for (const auto& [column, value] : values)
            insured.setValue(0, column, value);
    };
    struct Case {
        QString answer;
        bool posted;
        QStringList told;
    };
    // The text after "0|" must come back as the reason in the message, and the refused case must
    // leave SH at "F" and the stock at 5.
    const Case cases[] = {
        {"1|", true, {"审核成功！"}},
        {"0|已冲正", false, {"冲正交易失败，原因：已冲正"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        // The accepted case leaves a posted return and a stock of 7 behind. Without this reset the
        // refused case would start from them and its expected stock of 5 would fail.
        sql("delete from XTD_ZB");
        sql("delete from XTD_MX");
        sql("delete from XTD_JS");
        sql("delete from YB_JSXX");
        sql("delete from XSD_WBJL");
        sql("update KC_KCDTB set KCSL=5, KYSL=5, KCJE=20");
        sql("insert into YB_JSXX (DJLX, DJID, OS, PersonNumber, VisitNumber, SettlementNumber, TCZF, GRZF, Status) "
            "values ('XSD', 'S-9', 1, 'C-77', 'V-77', 'V-77', 10, 5, '0')");
        choose();
        // Cleared after the module's start and before the bill, so the exact comparison below
        // counts only what this return sends.
        script.sent.clear();
        script.answers["99"] = {c.answer};
        auto w = std::make_unique<TFormXS_THD_POS>(nullptr, *dm);
        till::TTillReturnFrame& f = w->bill();
        f.StartNewBill();
        f.tbCKClick();
        ASSERT_EQ(f.SourceSaleID, "S-9");
        // Taken before the approval, so the checks read this very bill whatever the form shows
        // afterwards.
        const QString id = f.document().currentId();
        prompter.clear();
        f.btOKClick();
        EXPECT_EQ(script.inputs(), QStringList{"99|V-77|1||0|1"});
        EXPECT_EQ(prompter.texts(), c.told);
        EXPECT_EQ(db::scalar(conn(), "select SH from XTD_ZB where ID=:id", {{"id", id}}).toString(), c.posted ? "T" : "F");
        EXPECT_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where YPBM='Y1' and SCPH='B1' and RKPH='R1'").toDouble(),
                  c.posted ? 7 : 5);
    }
}

// The library itself from the program folder: missing, INIT refused and tried again, GBK both
// ways, a refused "04" on the given line, a slow answer waited for.
TEST_P(NeuSoftTill, TheModuleOverItsLibrary)
{
    // With no factory set the module opens the library file itself. The folder holds none yet, so
    // the first module fails at opening; it is gone before the file is copied in.
    TFormYB_NeuSoft::SetInterfaceFactory({});
    QString member, card;
    {
        TFormYB_NeuSoft module(*dm);
        EXPECT_FALSE(module.ReadCard(nullptr, member, card, 2));
        EXPECT_EQ(prompter.texts().last(), "医保刷卡出错，原因：打开医保接口(SiInterface.dll)失败！");
    }
    const QString lib = QDir(folder.path()).filePath(cardreaders::LibraryFile("SiInterface.dll"));
    ASSERT_TRUE(QFile::copy(
        QDir(QCoreApplication::applicationDirPath()).filePath("regionalsim/" + cardreaders::LibraryFile("SiInterface.dll")),
        lib));
    // Controls the library through files beside it, named after it, such as "<library>.fail". Each
    // write replaces the whole content, so an empty one lifts an earlier setting, and the file is
    // closed on return, before the next call reads it.
    const auto state = [&](const QString& name, const QByteArray& bytes) {
        QFile f(lib + "." + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    const auto read = [&](const QString& name) {
        QFile f(lib + "." + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    TFormYB_NeuSoft module(*dm);
    state("answer.31", "1|C-77");
    // Written in GBK, as the library speaks it; the name compared below shows that the module
    // converts it on the way in.
    state("answer.01", regional::ToGbk("1|王五|男|46"));
    state("answer.13", "1|3.5");
    state("fail", "INIT -1\n");
    prompter.clear();
    EXPECT_FALSE(module.ReadCard(nullptr, member, card, 2));
    EXPECT_EQ(prompter.texts().last(), "医保刷卡出错，原因：初始化医保接口时出错!");
    // The same module object is used again, so this shows that a refused INIT is not remembered:
    // the log holds two INIT calls, and no business call before the second.
    state("fail", "");
    state("options", "delay_ms 200\n");
    QElapsedTimer waited;
    waited.start();
    ASSERT_TRUE(module.ReadCard(nullptr, member, card, 2));
    // Four calls are slowed: INIT, "31", "01" and "13", so at least 800 ms.
    EXPECT_GE(waited.elapsed(), 200 * 4) << "each slow call is waited for";
    EXPECT_EQ(dm->InsuredPerson.PersonName, "王五");
    EXPECT_DOUBLE_EQ(dm->InsuredPerson.AccountBalance, 3.5);
    EXPECT_EQ(read("calls.log"), QByteArray("INIT()\nINIT()\nBUSINESS_HANDLE(31)\nBUSINESS_HANDLE(01)\nBUSINESS_HANDLE(13)\n"));
    // Replaces the delay as well; from here the second "04" is refused.
    state("options", "refuse04 2\n");

    sql("insert into BM_YP (BM, MC, YBBM) values ('P1', 'x', 'YB1'), ('P2', 'y', 'YB2'), ('P3', 'z', 'YB3')");
    sql("insert into YB_YPXX (ID, YbCode, YbName) values ('1', 'YB1', '甲药(医保)'), ('2', 'YB2', '乙药'), ('3', 'YB3', '丙药')");
    sql("insert into XSD_ZB (ID, ZHJ, JBRMC, RQ) values ('S1', 9, '张三', :rq)", {{"rq", QDateTime(QDate(2026, 12, 30), QTime(9, 0))}});
    sql("insert into XSD_MX (ID, NB, XH, YPBM, YPMC, SL, DJ_HS, HJ) values ('S1', 1, 1, 'P1', '甲药', 1, 3, 3), "
        "('S1', 2, 2, 'P2', '乙药', 1, 3, 3), ('S1', 3, 3, 'P3', '丙药', 1, 3, 3)");
    RowSet header(conn()), lines(conn());
    header.Open("select * from XSD_ZB where ID = 'S1'", {}, db::Name("XSD_ZB"));
    lines.Open("select * from XSD_MX where ID = 'S1' order by XH", {}, db::Name("XSD_MX"));
    CheckoutSettlement result;
    prompter.clear();
    EXPECT_FALSE(module.SettleAtCheckout(nullptr, header, lines, nullptr, dm->InsuredPerson, result));
    EXPECT_EQ(prompter.texts(), QStringList{"添加处方明细失败，原因：refused"});
    // The log holds every request since the first card read: entries 0 to 2 are that read, 3 is
    // "02", 4 and 5 are the two lines. The closing line break adds an empty seventh entry, hence
    // the size of 7 below.
    const QList<QByteArray> sent = read("requests.log").split('\n');
    ASSERT_GE(sent.size(), 6);
    EXPECT_TRUE(sent[3].startsWith("02|"));
    // The name sent is the insurer's "甲药(医保)", not the sale line's "甲药", and it leaves in GBK.
    EXPECT_TRUE(sent[4].contains(regional::ToGbk("|YB1|P1|甲药(医保)|3|1|0|1|张三|")));
    EXPECT_TRUE(sent[5].contains("|YB2|P2|"));
    EXPECT_EQ(sent.size(), 7) << "no third line, no settlement";
}

// Tests written with TEST_P run only through an instantiation; this one repeats all three for both
// kinds, so their SQL has to suit each.
INSTANTIATE_BOTH_KINDS(NeuSoftTill);

}  // namespace
