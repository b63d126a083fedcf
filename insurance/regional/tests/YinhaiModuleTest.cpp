// The 银海 module against the stand-in server: the card and its member, the checkout's "48" as
// GBK bytes (a Chinese name, a name with "&", an uncoded medicine), the shares of 咸宁 and
// elsewhere, the sub-centre from yhinterface.ini, one interface object whose failed init is
// retried, an incomplete answer revoked, and the return's "42" confirmed or revoked.
#include "YinhaiStandIn.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "db/RowSet.h"

#include <QDateTime>
#include <QDir>

#include <gtest/gtest.h>

using yinhaitest::InPlace;
using yinhaitest::Script;

namespace {

// Scripted answers and expected inputs both start with this declaration. Inputs are compared as
// whole strings, so one changed character or space here fails them.
const QString kDecl = QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\" standalone=\"yes\" ?>");

// Each test loads the script with answers or refusals keyed by business code or step name, runs
// the module, and then checks three things: the input the server received, the order of calls in
// script.calls, and the prompts shown to the user. The module, the script and the data module live
// for one test, so an interface object or a person read earlier carries over between calls inside
// a test but not between tests.
class YinhaiModule : public testkit::DataModuleTest {
protected:
    YinhaiModule() : DataModuleTest(testkit::Contents::BaseData) {}
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->Settings.InsuranceVendor = QStringLiteral("银海");
        dm->Settings.DEFAULT_KH = QStringLiteral("K-DEFAULT");
        // Reading a card leaves the fields that the card does not give, so the person starts
        // empty; otherwise an old value could pass for one that was read.
        dm->InsuredPerson = {};
        // The module is built on *dm, so it can only be made after the base class has prepared the
        // data module.
        module = std::make_unique<TFormYB_Yinhai>(*dm);
    }
    void TearDown() override
    {
        // The module goes first because it was built on *dm, which belongs to the base fixture
        // being torn down next.
        module.reset();
        DataModuleTest::TearDown();
    }
    db::Connection& conn() { return dm->MainConnection; }
    static RowSet::Column column(const char* name, const char* type = "varchar")
    {
        RowSet::Column c;
        c.name = QLatin1String(name);
        c.LX = QLatin1String(type);
        c.XSW = 4;  // the sale's amounts keep their cents
        return c;
    }
    // A sale of two lines: one matched to the insurer's catalogue, one not.
    void fillSale(RowSet& header, RowSet& lines)
    {
        for (const char* n : {"JBRBM", "JBRMC"})
            header.AddColumn(column(n));
        header.AddColumn(column("RQ", "datetime"));
        header.AddColumn(column("ZHJ", "numeric"));
        header.Append();
        header.setValue(0, "JBRBM", "Y01");
        header.setValue(0, "JBRMC", "张三");
        header.setValue(0, "RQ", QDateTime(QDate(2026, 3, 9), QTime(8, 5, 7)));
        header.setValue(0, "ZHJ", 31.5);
        for (const char* n : {"XH", "YPBM", "YPMC", "YPGG"})
            lines.AddColumn(column(n));
        for (const char* n : {"SL", "DJ_HS", "HJ"})
            lines.AddColumn(column(n, "numeric"));
        // The figures agree with the header: 2 × 10.5 = 21 and 1 × 10.5 = 10.5, together the 31.5
        // in ZHJ. The first name holds "&", "<" and ">" so that the XML escaping is exercised.
        const QVariantList rows[] = {{"1", "P1", "阿莫西林&<胶囊>", "0.25g", 2, 10.5, 21},
                                     {"2", "P2", "甲药", "10片", 1, 10.5, 10.5}};
        for (const QVariantList& r : rows) {
            const int i = lines.Append();
            const char* names[] = {"XH", "YPBM", "YPMC", "YPGG", "SL", "DJ_HS", "HJ"};
            for (int c = 0; c < 7; ++c)
                lines.setValue(i, QLatin1String(names[c]), r[c]);
        }
        // P1 reaches the insurer's name through two steps: BM_YP.YBBM gives YB001, and YB_YPXX
        // turns that code into 阿莫西林胶囊. P2 gets no YBBM and so must take the self-paid fallback.
        db::exec(conn(), "insert into BM_YP (BM, MC, YBBM) values ('P1', 'x', 'YB001')");
        db::exec(conn(), "insert into BM_YP (BM, MC) values ('P2', 'y')");
        db::exec(conn(), "insert into YB_YPXX (ID, YbCode, YbName) values ('1', 'YB001', '阿莫西林胶囊')");
    }
    // The visit number, settlement number and balance are fixed here, and the caller supplies just
    // the share elements. A test can thus drop or spoil one amount while the rest of the answer
    // stays complete.
    QString answer48(const QString& shares) const
    {
        return kDecl + QStringLiteral("<output><akc190>VIS1</akc190><yka103>JS1</yka103>") + shares +
               QStringLiteral("<akc087>88.5</akc087></output>");
    }

    // The order of these members matters: inPlace is initialised with script, and members are
    // destroyed in reverse, so script outlives both inPlace and the module.
    Script script;
    InPlace inPlace{script};
    std::unique_ptr<TFormYB_Yinhai> module;
};

TEST_P(YinhaiModule, TheCardFillsThePersonAndFindsTheMemberByItsNumber)
{
    script.answers["03"] = kDecl + QStringLiteral("<output><aac001>P001</aac001><aac003>李四</aac003>"
                                                  "<yac005>C-77</yac005><akc021>11</akc021><aab004>某厂</aab004>"
                                                  "<akc087>12.5</akc087><yab139>4201</yab139></output>");
    dm->InsuredPerson.PersonSex = QStringLiteral("男");
    QString member, card;
    // Mode 1 reads the card and also shows the holder and balance, which the prompt check below
    // relies on.
    ASSERT_TRUE(module->ReadCard(nullptr, member, card, 1));
    EXPECT_EQ(script.inputOf("03"), kDecl + "<input></input>");
    EXPECT_EQ(member, "K-DEFAULT") << "no member holds the card";
    EXPECT_TRUE(card.isEmpty());
    const InsuredPerson& p = dm->InsuredPerson;
    EXPECT_EQ(p.PersonCode, "P001");
    EXPECT_EQ(p.PersonName, "李四");
    EXPECT_EQ(p.PersonNumber, "C-77");
    EXPECT_EQ(p.PersonUnit, "某厂");
    EXPECT_EQ(p.PersonSex, "男") << "what the card does not give stays";
    EXPECT_DOUBLE_EQ(p.AccountBalance, 12.5);
    EXPECT_EQ(p.CentreCode, "4201");
    EXPECT_EQ(prompter.texts(), QStringList{"持卡人姓名：李四\r账户余额：12.5"});

    // The card number from <yac005>, C-77, is looked up in HY_CARD.CARD, and KHBM becomes the
    // member. Before this row exists, the same card falls back to DEFAULT_KH and the card output
    // stays empty.
    db::exec(conn(), "insert into HY_CARD (CARD, KHBM) values ('C-77', 'M-9')");
    prompter.clear();
    ASSERT_TRUE(module->ReadCard(nullptr, member, card, 2));
    EXPECT_EQ(member, "M-9");
    EXPECT_EQ(card, "C-77");
    EXPECT_TRUE(prompter.texts().isEmpty()) << "mode 2 is silent";
    EXPECT_EQ(script.objects, 1);
    EXPECT_EQ(script.calls.count("init"), 1) << "a successful init is not repeated";
}

TEST_P(YinhaiModule, TheCheckoutSendsTheSaleInOrderAsGbkAndTakesTheShares)
{
    RowSet header(conn()), lines(conn());
    fillSale(header, lines);
    dm->InsuredPerson.PersonCode = QStringLiteral("P001");
    // The reading supplies the sub-centre: 4201 from <yab139> must come back as <yab003> in the
    // checkout's input.
    script.answers["03"] = kDecl + "<output><yab139>4201</yab139></output>";
    QString member, card;
    ASSERT_TRUE(module->ReadCard(nullptr, member, card, 0));
    dm->InsuredPerson.PersonCode = QStringLiteral("P001");
    // The three shares add up to the sale: 20 + 8.5 + 3 = 31.5. They land in TCZF, GRZF and ZFZF
    // in that order.
    script.answers["48"] = answer48("<yka248>20</yka248><yka065>8.5</yka065><yka056>3</yka056>");
    CheckoutSettlement result;
    ASSERT_TRUE(module->SettleAtCheckout(nullptr, header, lines, nullptr, dm->InsuredPerson, result));

    // The row repeats the shop's code and name under two pairs of tags, and fields without a value
    // are still sent as empty elements. Amounts go without padding zeros, 21 and not 21.00, and
    // both times come from the header's RQ with leading zeros kept.
    const QString row1 = QStringLiteral(
        "<row><yka105>1</yka105><ykd125>P1</ykd125><ykd126>阿莫西林&amp;&lt;胶囊&gt;</ykd126><yka266>P1</yka266>"
        "<yka268>阿莫西林&amp;&lt;胶囊&gt;</yka268><yka002>YB001</yka002><yka003>阿莫西林胶囊</yka003>"
        "<aka074>0.25g</aka074><akc226>2</akc226><akc225>10.5</akc225><yka315>21</yka315>"
        "<yka097></yka097><yka098></yka098><ykd102></ykd102><yka099></yka099><yka100></yka100><yka101></yka101>"
        "<ykd106></ykd106><yka102></yka102><yke123>2026-03-09 08:05:07</yke123><ykc141>张三</ykc141>"
        "<aae036>2026-03-09 08:05:07</aae036><aae013></aae013><ykd007></ykd007></row>");
    // A medicine without an insurer's code is not left out or sent blank: it carries the fixed
    // code and the name 自费药品 in <yka002> and <yka003>.
    const QString row2 = QStringLiteral(
        "<row><yka105>2</yka105><ykd125>P2</ykd125><ykd126>甲药</ykd126><yka266>P2</yka266><yka268>甲药</yka268>"
        "<yka002>1240000000000000000</yka002><yka003>自费药品</yka003><aka074>10片</aka074><akc226>1</akc226>"
        "<akc225>10.5</akc225><yka315>10.5</yka315>"
        "<yka097></yka097><yka098></yka098><ykd102></ykd102><yka099></yka099><yka100></yka100><yka101></yka101>"
        "<ykd106></ykd106><yka102></yka102><yke123>2026-03-09 08:05:07</yke123><ykc141>张三</ykc141>"
        "<aae036>2026-03-09 08:05:07</aae036><aae013></aae013><ykd007></ykd007></row>");
    // The total, cashier and time come from the sale's header, the person code from the insured
    // person. The whole text is compared, so the order of elements is part of what is checked.
    const QString expected =
        kDecl + QStringLiteral("<input><akc190></akc190><aac001>P001</aac001><ykc173></ykc173><yka026></yka026>"
                               "<hisfyze>31.5</hisfyze><aka130>10</aka130><yka110></yka110><aae013></aae013>"
                               "<aae011>Y01</aae011><ykc141>张三</ykc141><aae036>2026-03-09 08:05:07</aae036>"
                               "<yab003>4201</yab003><dataset>") +
        row1 + row2 + QStringLiteral("</dataset></input>");
    EXPECT_EQ(script.inputOf("48"), expected);
    // GBK, not UTF-8: 自费药品 as its two-byte codes.
    EXPECT_TRUE(script.sent.value("48").contains(QByteArray("\xD7\xD4\xB7\xD1\xD2\xA9\xC6\xB7")));

    EXPECT_DOUBLE_EQ(result.shares.TCZF, 20);
    EXPECT_DOUBLE_EQ(result.shares.GRZF, 8.5);
    EXPECT_DOUBLE_EQ(result.shares.ZFZF, 3);
    EXPECT_DOUBLE_EQ(result.shares.JBTC, 0) << "outside 咸宁 the pooled shares stay the caller's";
    EXPECT_DOUBLE_EQ(result.shares.DETC, 0);
    EXPECT_DOUBLE_EQ(result.shares.GRZHYE, 88.5);
    EXPECT_DOUBLE_EQ(dm->InsuredPerson.AccountBalance, 88.5);
    EXPECT_EQ(result.VisitNumber, "VIS1");
    EXPECT_EQ(result.SettlementNumber, "JS1");
    EXPECT_EQ(result.BusinessSequence, "S1");
    EXPECT_EQ(result.BusinessValidate, "V1");
    EXPECT_TRUE(result.settledAtVendor);
    EXPECT_TRUE(module->SettlesAtCheckout());

    // The abandoned sale's business is revoked by its sequence.
    script.calls.clear();
    // The log was cleared just before, so the comparison also proves that revoking sends nothing
    // besides the one cancel.
    EXPECT_TRUE(module->CancelCheckout(nullptr, {{"BusinessSequence", "S1"}}));
    EXPECT_EQ(script.calls, QStringList{"cancel:S1"});

    // Without a sequence nothing is sent, and the refusal is told.
    script.calls.clear();
    prompter.clear();
    // A sequence made of blanks counts as missing, so testing the raw string for emptiness would
    // not be enough.
    EXPECT_FALSE(module->CancelCheckout(nullptr, {{"BusinessSequence", "  "}}));
    EXPECT_TRUE(script.calls.isEmpty());
    EXPECT_EQ(prompter.texts(), QStringList{"没有医保业务流水号，无法撤销医保业务！"});
}

TEST_P(YinhaiModule, XianningTakesTheCentreFromTheIniAndItsOwnShares)
{
    dm->Settings.YB_District = QStringLiteral("咸宁");
    RowSet header(conn()), lines(conn());
    fillSale(header, lines);
    CheckoutSettlement result;

    // Without a blank the value is no sub-centre: nothing is sent.
    folder.writeFile("yhinterface.ini", "[readcard]\nls_yab003_cb=4212\n");
    EXPECT_FALSE(module->SettleAtCheckout(nullptr, header, lines, nullptr, dm->InsuredPerson, result));
    EXPECT_EQ(prompter.texts(), QStringList{"读取医保分中心失败!"});
    EXPECT_FALSE(script.calls.contains("call:48"));

    // The part before the blank is the sub-centre, so "4212 咸宁分中心" yields 4212, both in <yab003>
    // and from centreCode(). No card is read in this test, which leaves the ini as the source.
    folder.writeFile("yhinterface.ini", "[readcard]\nls_yab003_cb=4212 咸宁分中心\n");
    // The small distinct figures make the sums traceable: JBTC is 1 + 2 + 3 = 6 and DETC is 4 + 5
    // + 6 + 7 = 22. TCZF, GRZF and ZFZF are taken singly as 15, 9.5 and 7, which again make 31.5.
    script.answers["48"] = answer48(
        "<ykb302>1</ykb302><ykb305>2</ykb305><ykb308>3</ykb308><ykb102>4</ykb102><ykb105>5</ykb105>"
        "<ykb108>6</ykb108><ykb111>7</ykb111><ykb001>15</ykb001><ykb904>9.5</ykb904><ykb902>7</ykb902>");
    ASSERT_TRUE(module->SettleAtCheckout(nullptr, header, lines, nullptr, dm->InsuredPerson, result));
    EXPECT_TRUE(script.inputOf("48").contains("<yab003>4212</yab003>"));
    EXPECT_EQ(module->centreCode(), "4212");
    EXPECT_DOUBLE_EQ(result.shares.JBTC, 6);
    EXPECT_DOUBLE_EQ(result.shares.DETC, 22);
    EXPECT_DOUBLE_EQ(result.shares.TCZF, 15);
    EXPECT_DOUBLE_EQ(result.shares.GRZF, 9.5);
    EXPECT_DOUBLE_EQ(result.shares.ZFZF, 7);
}

TEST_P(YinhaiModule, AFailedInitIsRetriedOnTheSameObject)
{
    script.refused["init"] = QStringLiteral("读卡器未连接");
    QString member, card;
    EXPECT_FALSE(module->ReadCard(nullptr, member, card, 0));
    EXPECT_EQ(prompter.texts(), QStringList{"医保接口初始化失败!读卡器未连接"});
    script.refused.remove("init");
    script.answers["03"] = kDecl + "<output><aac001>P1</aac001></output>";
    EXPECT_TRUE(module->ReadCard(nullptr, member, card, 0));
    EXPECT_EQ(script.objects, 1);
    // The first reading stopped at its refused init, so just one "call:03" follows the two inits;
    // the object count of 1 shows that the retry did not create another.
    EXPECT_EQ(script.calls, (QStringList{"init", "init", "call:03"}));

    // A business refused shows the server's message.
    prompter.clear();
    script.refused["03"] = QStringLiteral("卡无效");
    EXPECT_FALSE(module->ReadCard(nullptr, member, card, 0));
    EXPECT_EQ(prompter.texts(), QStringList{"业务方法调用失败!卡无效"});

    // No server at all: told with the reason, and tried again next time.
    TFormYB_Yinhai other(*dm);
    script.reason = QStringLiteral("没有找到libyinhai.hb.interface.so");
    prompter.clear();
    EXPECT_FALSE(other.ReadCard(nullptr, member, card, 0));
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("打开医保接口失败！")) << prompter.last().text.toStdString();
}

// An answer without an amount, or with one that is no number, books nothing: the business is revoked.
TEST_P(YinhaiModule, AnIncompleteCheckoutAnswerIsRevoked)
{
    RowSet header(conn()), lines(conn());
    fillSale(header, lines);
    // The first answer lacks <yka056> and the second has 八 where a number belongs. The third has
    // all its amounts but neither visit number nor settlement number, and is refused just the
    // same.
    const QString answers[] = {answer48("<yka248>20</yka248><yka065>8.5</yka065>"),
                               answer48("<yka248>20</yka248><yka065>八</yka065><yka056>3</yka056>"),
                               kDecl + "<output><yka248>1</yka248><yka065>1</yka065><yka056>1</yka056>"
                                       "<akc087>1</akc087></output>"};
    for (const QString& a : answers) {
        SCOPED_TRACE(a.toStdString());
        script.calls.clear();
        prompter.clear();
        script.answers["48"] = a;
        // A fresh result for every answer, so that settledAtVendor cannot carry over from the
        // round before.
        CheckoutSettlement result;
        EXPECT_FALSE(module->SettleAtCheckout(nullptr, header, lines, nullptr, dm->InsuredPerson, result));
        // The server has already accepted business 48 by the time its answer is found wanting, so
        // the refusal has to end with a cancel under the sequence it returned.
        EXPECT_EQ(script.calls.last(), "cancel:S1");
        EXPECT_FALSE(result.settledAtVendor);
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_TRUE(prompter.last().text.startsWith("医保结算返回的数据不完整"));
    }
}

TEST_P(YinhaiModule, TheReturnCancelsThenConfirmsAndARefusedConfirmationRevokes)
{
    const QVariantMap sale{{"VisitNumber", "VIS1"}, {"PersonCode", "P001"}, {"SettlementNumber", "JS1"}};
    // Values other than the S1 and V1 seen at checkout show that the outcome takes them from this
    // very call.
    script.sequence = QStringLiteral("S42");
    script.validate = QStringLiteral("V42");
    SettlementOutcome out;
    ASSERT_TRUE(module->CancelSettlement(nullptr, sale, "Y01", "张三", "2026-03-10 09:00:00", out));
    EXPECT_EQ(script.inputOf("42"),
              kDecl + QStringLiteral("<input><akc190>VIS1</akc190><yab003></yab003><aka130>31</aka130>"
                                     "<aac001>P001</aac001><yka103>JS1</yka103><aae011>Y01</aae011>"
                                     "<ykc141>张三</ykc141><aae036>2026-03-10 09:00:00</aae036>"
                                     "<aae013>用户取消结算</aae013><ykb065>1</ykb065>"
                                     "<update_flag>update</update_flag></input>"));
    EXPECT_EQ(out.BusinessSequence, "S42");
    EXPECT_EQ(out.BusinessValidate, "V42");

    // CancelSettlement hands out the sequence and validation code, and Refund needs both from the
    // return's record to confirm the business. Cancelling the settlement alone sends no
    // confirmation.
    const QVariantMap ret{{"BusinessSequence", "S42"}, {"BusinessValidate", "V42"}};
    script.calls.clear();
    EXPECT_TRUE(module->Refund(nullptr, ret, "XSD1", out));
    EXPECT_EQ(script.calls, QStringList{"confirm:S42/V42"});

    script.calls.clear();
    script.refused["confirm"] = QStringLiteral("业务已过期");
    EXPECT_FALSE(module->Refund(nullptr, ret, "XSD1", out));
    // After a refused confirmation the pending business is revoked by its sequence alone, and
    // Refund still reports failure although the cancel goes through.
    EXPECT_EQ(script.calls, (QStringList{"confirm:S42/V42", "cancel:S42"}));
    EXPECT_EQ(prompter.texts().first(), "业务已过期");
}

TEST_P(YinhaiModule, ReportsAndUncertainTrades)
{
    QString file;
    ASSERT_TRUE(module->QuerySettlementSummary(nullptr, "2026-03-01", "2026-03-31", file));
    EXPECT_EQ(file, QDir(dm->ProgramFolder).filePath("Q99A.txt"));
    // The comparison stops at <outputfile>, since what follows depends on the folder of the
    // running test. The report's file name is the business code, as in Q99A.txt in the program
    // folder.
    EXPECT_TRUE(script.inputOf("Q99A").startsWith(kDecl + "<input><begindate>2026-03-01</begindate>"
                                                          "<enddate>2026-03-31</enddate><yab003></yab003>"
                                                          "<ykd140></ykd140><outputfile>"));
    ASSERT_TRUE(module->QuerySettlementDetail(nullptr, "2026-03-01", "2026-03-31", "P001", file));
    EXPECT_EQ(file, QDir(dm->ProgramFolder).filePath("46.txt"));
    EXPECT_TRUE(script.inputOf("46").contains("<aac001>P001</aac001><outputfile>"));

    // Each row becomes one entry, sequence and business code joined by "|": S1 and 48 give
    // "S1|48". Entries are appended, so what the caller's list already held stays in front.
    script.uncertain = kDecl + "<output><row><yke014>S1</yke014><yke015>48</yke015></row>"
                               "<row><yke014>S2</yke014><yke015>42</yke015></row></output>";
    QStringList list{"keep"};
    module->QueryUncertainTrades(nullptr, "cond", list);
    EXPECT_EQ(list, (QStringList{"keep", "S1|48", "S2|42"}));
    script.refused["uncertain"] = QStringLiteral("超时");
    // The method returns nothing, so a failed query can be told only by its prompt; the list keeps
    // the three entries from before.
    module->QueryUncertainTrades(nullptr, "cond", list);
    EXPECT_EQ(list.size(), 3) << "a failed query leaves the list";
    EXPECT_EQ(prompter.texts().last(), "查询不确定交易失败!超时");
}

INSTANTIATE_BOTH_KINDS(YinhaiModule);

}  // namespace
