// The 东软(重庆) module against the stand-in library: the card's three transactions and their values
// numbered across records, the checkout's chain stopping at the first refusal, the "02", "04" and
// "06" requests as GBK bytes (a Chinese medicine name), the shares and the insured amount, an
// amount that is no number reversed at once, the library's own failures in the operation's message
// (INIT tried again), separators refused, the reversal and the reconciliation page; and the real
// library loaded from the program folder.
#include "NeuSoftStandIn.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "session/SystemSettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using neusofttest::InPlace;
using neusofttest::Script;

namespace {

// Twenty-one values over three records: the 21st is dropped.
const QString kPerson =
    QStringLiteral("1|王五|男|46|500101198001011234|汉$重庆 渝中|在职|0|某厂|500103|0$|||||0|1|310|13800000000|多余");
const QString kSettled = QStringLiteral("1|20|15|3|30|2|0|85.5|1.5");

class NeuSoftModule : public testkit::DataModuleTest {
protected:
    NeuSoftModule() : DataModuleTest(testkit::Contents::BaseData) {}
    // Ends with reset(), which creates the module, so the settings are in place by then.
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->Settings.InsuranceVendor = QStringLiteral("东软(重庆)");
        dm->Settings.DEFAULT_KH = QStringLiteral("K-DEFAULT");
        dm->InsuredPerson = {};
        reset();
    }
    // A fresh module over a fresh script.
    void reset()
    {
        module = std::make_unique<TFormYB_NeuSoft>(*dm);
        // Assigned into the same object, because inPlace was built over this very script.
        script = Script{};
        // Each code has a list of answers for successive calls, and a single answer serves
        // repeated calls too. A code without an entry, such as "02" or "04", is accepted.
        script.answers["31"] = {"1|C-77"};
        script.answers["01"] = {kPerson};
        script.answers["13"] = {"1|88.5|x"};
        script.answers["06"] = {kSettled};
        // Tests call reset() and fillSale() in a loop; without these deletes the medicines and
        // catalogue rows would be inserted again on top of the earlier ones.
        db::exec(conn(), "delete from BM_YP where BM in ('P1', 'P2', 'P3')");
        db::exec(conn(), "delete from YB_YPXX");
    }
    void TearDown() override
    {
        // Released before the base class's teardown, since the module works on *dm.
        module.reset();
        DataModuleTest::TearDown();
    }
    db::Connection& conn() { return dm->MainConnection; }
    static RowSet::Column column(const char* name, const char* type = "varchar")
    {
        RowSet::Column c;
        c.name = QLatin1String(name);
        c.LX = QLatin1String(type);
        c.XSW = 4;
        return c;
    }
    // Three lines: two insured (P1, P3), one not (P2).
    void fillSale(RowSet& header, RowSet& lines)
    {
        header.AddColumn(column("ID"));
        header.AddColumn(column("JBRMC"));
        header.AddColumn(column("RQ", "datetime"));
        header.AddColumn(column("ZHJ", "numeric"));
        header.Append();
        header.setValue(0, "ID", "XSD001");
        header.setValue(0, "JBRMC", "张三");
        header.setValue(0, "RQ", QDateTime(QDate(2026, 3, 9), QTime(8, 5, 7)));
        // The sum of the three lines, 21 + 3 + 5, the uninsured one included. The settlement
        // request must carry this 29.
        header.setValue(0, "ZHJ", 29);
        const char* names[] = {"YPBM", "YPMC", "JLDW", "YPGG", "JXMC", "DJ_HS", "SL", "HJ"};
        // The first five names are text columns, the remaining three numeric, and the rows below
        // follow the same order.
        for (int c = 0; c < 8; ++c)
            lines.AddColumn(column(names[c], c < 5 ? "varchar" : "numeric"));
        const QVariantList rows[] = {{"P1", "阿莫西林胶囊", "盒", "0.25g*24", "胶囊剂", 10.5, 2, 21},
                                     {"P2", "甲药", "瓶", "", "", 3, 1, 3},
                                     {"P3", "乙药", "支", "", "", 5, 1, 5}};
        for (const QVariantList& r : rows) {
            const int i = lines.Append();
            for (int c = 0; c < 8; ++c)
                lines.setValue(i, QLatin1String(names[c]), r[c]);
        }
        db::exec(conn(), "insert into BM_YP (BM, MC, YBBM) values ('P1', 'x', 'YB001'), ('P3', 'z', 'YB003')");
        // P2 has no insurer code, which is what makes its line uninsured.
        db::exec(conn(), "insert into BM_YP (BM, MC) values ('P2', 'y')");
        // The catalogue names differ from the names on the sale, so a request shows which of the
        // two was sent.
        db::exec(conn(), "insert into YB_YPXX (ID, YbCode, YbName) values ('1', 'YB001', '阿莫西林(医保)'), "
                         "('3', 'YB003', '乙药(医保)')");
    }
    // For tests that need only the outcome; the member and card numbers are dropped.
    bool readCard(int mode = 2)
    {
        QString member, card;
        return module->ReadCard(nullptr, member, card, mode);
    }
    // Passes the insured person held by the data module. The tests fill in PersonNumber there
    // directly, so a checkout can run without reading a card first.
    bool settle(RowSet& header, RowSet& lines, CheckoutSettlement& result)
    {
        return module->SettleAtCheckout(nullptr, header, lines, nullptr, dm->InsuredPerson, result);
    }

    // Declared before inPlace, because members are initialised in the order of declaration and
    // inPlace takes the script.
    Script script;
    InPlace inPlace{script};
    std::unique_ptr<TFormYB_NeuSoft> module;
};

TEST_P(NeuSoftModule, TheCardIsReadByThreeTransactions)
{
    QString member, card;
    ASSERT_TRUE(module->ReadCard(nullptr, member, card, 1));
    // The number found by "31" is the key of both later transactions.
    EXPECT_EQ(script.inputs(), (QStringList{"31", "01|C-77|1", "13|C-77|1"}));
    // Values are counted after the status and straight across "$". The first two records hold 1 to
    // 11, the third begins with the empty values 12 to 16, then come 0, 1 and, as the 19th, 310.
    // Dropping empty items would shift all that follow.
    const InsuredPerson& p = dm->InsuredPerson;
    EXPECT_EQ(p.PersonNumber, "C-77");
    EXPECT_EQ(p.PersonName, "王五");
    EXPECT_EQ(p.PersonSex, "男");
    EXPECT_EQ(p.PersonAge, "46");
    EXPECT_EQ(p.PersonType, "在职") << "value 7, the second record's second item";
    EXPECT_EQ(p.PersonUnit, "某厂");
    EXPECT_EQ(p.AreaCode, "500103");
    EXPECT_EQ(p.InsuranceType, "310") << "value 19, across the empty items of the third record";
    EXPECT_TRUE(p.PersonCode.isEmpty());
    EXPECT_DOUBLE_EQ(p.AccountBalance, 88.5);
    // No HY_CARD row knows C-77 yet, so the member falls back to the default and the card stays
    // empty.
    EXPECT_EQ(member, "K-DEFAULT");
    EXPECT_TRUE(card.isEmpty());
    EXPECT_EQ(prompter.texts(), (QStringList{"请插入医保卡，然后点击【确定】", "持卡人姓名：王五\r账户余额：88.5"}));
    EXPECT_EQ(prompter.prompts().first().caption, "提示：");

    // A known card, mode 2: only the first message; the second character of the status is skipped.
    db::exec(conn(), "insert into HY_CARD (CARD, KHBM) values ('C-77', 'M-9')");
    script.answers["31"] = {"1XC-77"};
    prompter.clear();
    ASSERT_TRUE(module->ReadCard(nullptr, member, card, 2));
    EXPECT_EQ(member, "M-9");
    EXPECT_EQ(card, "C-77");
    // Mode 2 leaves out the closing message with name and balance that mode 1 shows.
    EXPECT_EQ(prompter.texts(), QStringList{"请插入医保卡，然后点击【确定】"});
}

TEST_P(NeuSoftModule, CardTransactionsThatFail)
{
    struct Case {
        QString code, answer;
        QString told;
    };
    // The last row has a status of success but a balance that is no number; the reading must fail
    // for that as well.
    const Case cases[] = {
        {"31", "0|无卡", "医保刷卡出错，原因：无卡"},
        {"01", "0|人员不存在", "获取人员基本信息失败，原因：人员不存在"},
        {"13", "0|无账户", "获取人员基账户基础信息失败，原因：无账户"},
        {"13", "1|abc", "获取人员基账户基础信息失败，原因：[账户余额]不是数字(abc)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told.toStdString());
        // Brings back the good answers, so that only the one code of the current case fails.
        reset();
        script.answers[c.code] = {c.answer};
        dm->InsuredPerson = {};
        prompter.clear();
        EXPECT_FALSE(readCard());
        // The first text is the request to insert the card, so the failure is the second. value()
        // gives an empty string when it is absent, where indexing would run past the end.
        EXPECT_EQ(prompter.texts().value(1), c.told);
        EXPECT_EQ(prompter.last().caption, "提示");
        // This holds even when only the third transaction fails, so the number known since the
        // first may not be stored until all three have succeeded.
        EXPECT_TRUE(dm->InsuredPerson.PersonNumber.isEmpty()) << "nothing kept from a reading that failed";
    }
}

// Each step runs only after the one before succeeded; the first refusal ends the checkout.
TEST_P(NeuSoftModule, TheCheckoutChainStopsAtTheFirstRefusal)
{
    // An empty told means that the message is not compared, as for the refused settlement and the
    // success.
    struct Case {
        const char* name;
        QMap<QString, QStringList> answers;
        bool insured;  // the sale's medicines matched
        QStringList codes;
        QString told;
    };
    // Three lines on the sale give only two "04", since P2 is skipped. With no insured line "02"
    // has already gone out: the registration precedes the look at the medicines.
    const Case cases[] = {
        {"registration refused", {{"02", {"0|未参保"}}}, true, {"02"}, "就诊登记失败，原因：未参保"},
        {"second line refused", {{"04", {"1|", "0|目录外"}}}, true, {"02", "04", "04"}, "添加处方明细失败，原因：目录外"},
        {"no insured line", {}, false, {"02"}, "添加处方明细失败，原因：没有医保药品或医保药品未对码！"},
        {"settlement refused", {{"06", {"0|超限"}}}, true, {"02", "04", "04", "06"}, {}},
        {"settled", {}, true, {"02", "04", "04", "06"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // Laid over the answers set by reset(), so a case names only the codes that differ.
        for (auto it = c.answers.cbegin(); it != c.answers.cend(); ++it)
            script.answers[it.key()] = it.value();
        RowSet header(conn()), lines(conn());
        fillSale(header, lines);
        // The medicines keep their insurer codes but no catalogue row matches them, which is
        // enough to make each line uninsured.
        if (!c.insured)
            db::exec(conn(), "delete from YB_YPXX");
        dm->InsuredPerson.PersonNumber = "C-77";
        prompter.clear();
        CheckoutSettlement result;
        const bool settled = settle(header, lines, result);
        EXPECT_EQ(settled, QString(c.name) == "settled");
        EXPECT_EQ(script.codes(), c.codes);
        if (!c.told.isEmpty()) {
            EXPECT_EQ(prompter.texts(), QStringList{c.told});
        }
        if (!settled) {
            EXPECT_FALSE(result.settledAtVendor);
            continue;
        }
        EXPECT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.last().caption, "预结算成功");
        const InsuranceShares& s = result.shares;
        EXPECT_DOUBLE_EQ(s.TCZF, 20);
        EXPECT_DOUBLE_EQ(s.GRZF, 15);
        EXPECT_DOUBLE_EQ(s.GWYBZ, 3);
        EXPECT_DOUBLE_EQ(s.ZFZF, 30);
        EXPECT_DOUBLE_EQ(s.DETC, 2);
        EXPECT_DOUBLE_EQ(s.GRZHYE, 85.5);
        EXPECT_DOUBLE_EQ(s.JGDZ, 1.5);
        EXPECT_DOUBLE_EQ(s.JBTC, 0);
        // 20 + 15 + 3 + 30 + 2 + 1.5; the balance of 85.5 is not a payment and stays out.
        EXPECT_DOUBLE_EQ(s.HJ, 71.5);
        ASSERT_TRUE(result.insured.has_value());
        // 20 + 2 + 3 + 1.5 + 15, that is the total of 71.5 without the 30 of ZFZF.
        EXPECT_DOUBLE_EQ(*result.insured, 41.5) << "fund, large claim, subsidy, advance and account";
        EXPECT_TRUE(result.settledAtVendor);
        EXPECT_EQ(result.VisitNumber, module->visitNumber());
        // The visit number doubles as the settlement number, and it is also the number by which a
        // settlement is reversed.
        EXPECT_EQ(result.SettlementNumber, module->visitNumber());
        // The balance from the settlement's answer replaces the one held for the person.
        EXPECT_DOUBLE_EQ(dm->InsuredPerson.AccountBalance, 85.5);
    }
}

TEST_P(NeuSoftModule, TheRequestsAsGbkBytes)
{
    RowSet header(conn()), lines(conn());
    fillSale(header, lines);
    dm->InsuredPerson.PersonNumber = "C-77";
    CheckoutSettlement result;
    ASSERT_TRUE(settle(header, lines, result));
    const QString v = module->visitNumber();
    EXPECT_EQ(v.size(), 20);
    // One registration, two insured lines and one settlement.
    ASSERT_EQ(script.sent.size(), 4);
    EXPECT_EQ(script.sent[0], regional::ToGbk("02|" + v + "|10|C-77|1|1|2026-03-09||1||||||10|1||"));
    // The line carries the catalogue's name in place of the sale's, the price 10.5, the quantity 2
    // and, further on, the amount 21.
    EXPECT_EQ(script.sent[1],
              regional::ToGbk("04|" + v +
                              "|XSD001|2026-03-09 08:05:07|YB001|P1|阿莫西林(医保)|10.5|2|0|1|张三|盒|0.25g*24|胶囊剂||21|"
                              "1|1|1|1|1|1|1|0|1|1|1|1|1|1|1|0"));
    EXPECT_TRUE(script.inputs()[2].startsWith("04|" + v + "|XSD001|2026-03-09 08:05:07|YB003|P3|乙药(医保)|5|1|"));
    // Field 7 counts every line, the uninsured one too.
    EXPECT_EQ(script.sent[3], regional::ToGbk("06|" + v + "||1|29||3|1|||||"));
    // mid(2) cuts off the leading "1|": the message shows the amounts without the status.
    EXPECT_EQ(prompter.last().text, "输入参数：06|" + v + "||1|29||3|1|||||\r输出参数：" + kSettled.mid(2));
    // The next checkout registers a visit of its own.
    script.sent.clear();
    ASSERT_TRUE(settle(header, lines, result));
    EXPECT_NE(module->visitNumber(), v);
}

// An amount that is no number books nothing: the settlement is reversed by its visit at once.
TEST_P(NeuSoftModule, AnAmountThatIsNoNumberIsReversed)
{
    RowSet header(conn()), lines(conn());
    fillSale(header, lines);
    dm->InsuredPerson.PersonNumber = "C-77";
    // The reversal itself may succeed or be refused. The checkout fails in both cases, and only
    // the end of the message tells the user which it was.
    for (const bool reversed : {true, false}) {
        SCOPED_TRACE(reversed);
        script.sent.clear();
        // The second amount is "x" under a status of success, so the centre has settled while the
        // shares cannot be read.
        script.answers["06"] = {"1|20|x|3|30|2|0|85.5|1.5"};
        script.answers["99"] = {reversed ? "1|" : "0|已结算"};
        prompter.clear();
        CheckoutSettlement result;
        EXPECT_FALSE(settle(header, lines, result));
        EXPECT_FALSE(result.settledAtVendor);
        EXPECT_EQ(script.codes().last(), "99");
        // The reversal goes out with the visit number just registered; its fourth field is empty,
        // where Reverse puts its last argument when one is given.
        EXPECT_EQ(script.inputs().last(), "99|" + module->visitNumber() + "|1||0|1");
        EXPECT_EQ(prompter.last().caption, "预结算失败");
        EXPECT_TRUE(prompter.last().text.endsWith(reversed ? "返回的金额不是数字：帐户支付[x]，结算已冲正!"
                                                          : "返回的金额不是数字：帐户支付[x]，结算未能冲正!"))
            << prompter.last().text.toStdString();
    }
}

// The library's failures stand in the operation's message; a failed INIT is tried again.
TEST_P(NeuSoftModule, TheLibrarysOwnFailures)
{
    // With a reason set the library does not open. The user is told which library failed, not this
    // reason.
    script.reason = "没有找到";
    EXPECT_FALSE(readCard());
    EXPECT_EQ(prompter.texts().last(), "医保刷卡出错，原因：打开医保接口(SiInterface.dll)失败！");
    script.reason.clear();
    script.initResult = -1;
    prompter.clear();
    EXPECT_FALSE(module->Reverse(nullptr, "V1", ""));
    // Called twice on one module: a failed INIT must not be remembered, so the count reaches 2 and
    // neither reversal is sent.
    EXPECT_FALSE(module->Reverse(nullptr, "V1", ""));
    EXPECT_EQ(script.inits, 2);
    EXPECT_EQ(prompter.texts(), QStringList(2, "冲正交易失败，原因：初始化医保接口时出错!"));
    EXPECT_TRUE(script.sent.isEmpty());
    script.initResult = 0;
    // Now INIT succeeds, as the third attempt, but the call for "99" fails without an answer. The
    // message is a general one and leaves out the -3.
    script.failing["99"] = -3;
    prompter.clear();
    EXPECT_FALSE(module->Reverse(nullptr, "V1", ""));
    EXPECT_EQ(prompter.texts(), QStringList{"冲正交易失败，原因：医保接口调用失败"});
    script.failing.clear();
    EXPECT_TRUE(module->Reverse(nullptr, "V1", "X"));
    EXPECT_EQ(script.inits, 3) << "INIT once it succeeded, never again";
    // The same module goes on without another INIT, and the last argument "X" lands in the fourth
    // field.
    EXPECT_EQ(script.inputs().last(), "99|V1|1|X|0|1");
}

// A value holding "|" or "$" would shift the centre's fields: refused before anything is sent. A
// reversal without a number sends nothing.
TEST_P(NeuSoftModule, SeparatorsAndAnEmptyNumberAreRefusedUnsent)
{
    RowSet header(conn()), lines(conn());
    fillSale(header, lines);
    dm->InsuredPerson.PersonNumber = "C-77";
    lines.setValue(0, "YPGG", "0.25g|24");
    CheckoutSettlement result;
    EXPECT_FALSE(settle(header, lines, result));
    // The registration holds no separator and has already gone out; the refusal comes at the first
    // medicine line, before its "04".
    EXPECT_EQ(script.codes(), QStringList{"02"});
    // Items are counted from the transaction code as number 1, which makes the package text the
    // 14th. In the reversal below the settlement number is therefore the 2nd.
    EXPECT_EQ(prompter.texts(), QStringList{"添加处方明细失败，原因：第1行第14项含有分隔符：0.25g|24"});
    prompter.clear();
    EXPECT_FALSE(module->Reverse(nullptr, "V$1", ""));
    // A number of blanks only counts as no number.
    EXPECT_FALSE(module->CancelCheckout(nullptr, {{"SettlementNumber", " "}}));
    EXPECT_EQ(prompter.texts(), (QStringList{"冲正交易失败，原因：第2项含有分隔符：V$1",
                                             "冲正交易失败，原因：没有医保结算号！"}));
    EXPECT_EQ(script.codes(), QStringList{"02"});
}

TEST_P(NeuSoftModule, TheReconciliationPage)
{
    struct Case {
        QString answer;
        QString status;
        int rows;
    };
    // After the status come a count and a flag. With the flag 0 the status returned is the last
    // settlement number, here "S3"; with 1 it is "finish". A refusal gives "error" and no rows.
    const Case cases[] = {
        {"1|3|0|S1|10.5|MZ1$S2|20|MZ2$S3|30|MZ3", "S3", 3},
        {"1|2|1|S1|10.5|MZ1$S2|20|MZ2", "finish", 2},
        {"1|0|1", "finish", 1},
        {"0|日期错误", "error", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        script.answers["15"] = {c.answer};
        script.sent.clear();
        QList<TFormYB_NeuSoft::CheckDetail> rows;
        QString status;
        module->DownloadCheckDetail(nullptr, "1", "2", "20260309", "S0", rows, status);
        // The starting number "S0" travels as the last field, after an empty one.
        EXPECT_EQ(script.inputs(), QStringList{"15|1|2|20260309||S0"});
        EXPECT_EQ(status, c.status);
        ASSERT_EQ(rows.size(), c.rows);
        // The rows are looked at by index only where the case has at least two.
        if (c.rows >= 2) {
            EXPECT_EQ(rows[0].SettlementNumber, "S1");
            EXPECT_EQ(rows[0].YBFYHJ, "10.5");
            EXPECT_EQ(rows[1].SettlementNumber, "S2");
        }
    }
    EXPECT_EQ(prompter.texts().last(), "下载对账明细失败，原因：日期错误");
}

INSTANTIATE_BOTH_KINDS(NeuSoftModule);

}  // namespace
