// The 哈工大 module's transactions against the stand-in library: "2051" built from the sale (a
// Chinese name escaped, an uncoded medicine after a coded one, the prescription's doctor), a
// chronic category without disease sending nothing, the answers ("2051": values, refusal, no page,
// non-numbers undone by "2052"), the refund verification and refund, the three-item catalogue,
// and a missing library told and tried again.
#include "HgdStandIn.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/ShowMessageForm.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

using hgdtest::ErrorAnswer;
using hgdtest::InPlace;
using hgdtest::RowAnswer;
using hgdtest::Script;

namespace {

// Holds the latest dialog's caption, heading and text, each overwritten by the next dialog, while
// count adds up over all of them. The armed handler keeps a reference to it, so it must outlive
// the handler or the handler must be cancelled first.
struct Shown {
    QString caption, heading, text;
    int count = 0;
};

// Every text dialog answered with OK and recorded, as long as the test runs.
void answerTextDialogs(Shown& shown)
{
    // A handler serves one modal window, so this one arms its successor itself. It does so before
    // clicking OK, because the click lets the code under test run on and perhaps open its next
    // dialog. A window of another type fails the assertion, which leaves the lambda before
    // anything is armed again.
    testkit::onNextModal([&shown](QWidget* w) {
        auto* f = qobject_cast<TFormShowMessage*>(w);
        ASSERT_NE(f, nullptr);
        shown.caption = f->windowTitle();
        shown.heading = f->Label1->text();
        shown.text = f->RichEdit1->toPlainText();
        ++shown.count;
        answerTextDialogs(shown);
        f->btOK->click();
    });
}

// Fixture for a module built directly on the data module, without the vendor registry, and with a
// card already read. Tests start with an empty call list and an empty prompter, so what they
// compare is their own traffic.
class HgdModule : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->Settings.InsuranceVendor = QStringLiteral("哈工大");
        dm->OperatorCode = QStringLiteral("E01");
        dm->SessionDate = QDate(2026, 3, 9);
        module = std::make_unique<TFormYB_Hgd>(*dm);
        // The reading this sale follows, with its password.
        module->EdtPassword->setText(QStringLiteral("123456"));
        // Twenty fields, all "1" except the two the tests look for. Index 2 comes back as P001 in
        // the refund verification "2201"; index 9 comes back as C-77, the first parameter of
        // "2051" and "2052".
        QStringList card(20, QStringLiteral("1"));
        card[2] = QStringLiteral("P001");
        card[9] = QStringLiteral("C-77");
        script.answers["2001"] = RowAnswer(card);
        module->BtnReadCardClick();
        // The reading above has itself called "2001". Without these three clears its call, input
        // and prompts would show up in the expectations of the tests.
        script.calls.clear();
        script.sent.clear();
        prompter.clear();
    }
    void TearDown() override
    {
        // Handlers still armed may refer to a Shown that ended with the test body, so they go
        // first. The module was built on a reference to dm and must be gone before the base class
        // tears down.
        testkit::cancelPendingModals();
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
    // A sale of a coded medicine with a Chinese name, then an uncoded one.
    void fillSale(RowSet& header, RowSet& lines, const QString& prescription)
    {
        // Fills the two row sets in memory and writes the tables the module looks things up in.
        // The inserted keys are fixed, so a second call in the same test needs BM_YP, YB_YPXX and
        // CFD_ZB emptied first.
        header.AddColumn(column("ID_CFD"));
        header.Append();
        header.setValue(0, "ID_CFD", prescription);
        for (const char* n : {"YPBM", "YPMC"})
            lines.AddColumn(column(n));
        for (const char* n : {"DJ", "SL", "HJ"})
            lines.AddColumn(column(n, "numeric"));
        // The amounts agree with price times quantity: 10.5 x 2 = 21 and 3.25 x 1 = 3.25. The
        // first name carries & and < to exercise the escaping.
        const QVariantList rows[] = {{"P1", "阿莫西林&<胶囊>", 10.5, 2, 21}, {"P2", "甲药", 3.25, 1, 3.25}};
        for (const QVariantList& r : rows) {
            const int i = lines.Append();
            const char* names[] = {"YPBM", "YPMC", "DJ", "SL", "HJ"};
            for (int c = 0; c < 5; ++c)
                lines.setValue(i, QLatin1String(names[c]), r[c]);
        }
        db::exec(conn(), "insert into BM_YP (BM, MC, YBBM, JXBM) values ('P1', 'x', 'YB001', '01')");
        // P2 has no YBBM, so its own code and name are expected in the insurance fields too. Its
        // JXBM '02' is expected to stay out of the row.
        db::exec(conn(), "insert into BM_YP (BM, MC, JXBM) values ('P2', 'y', '02')");
        db::exec(conn(), "insert into YB_YPXX (ID, YbCode, YbName) values ('1', 'YB001', '阿莫西林胶囊')");
        // Matters when the header's ID_CFD is 'CF1'; with an empty prescription the doctor and
        // department parameters stay blank although this row exists.
        db::exec(conn(), "insert into CFD_ZB (ID, CFYS, BMMC) values ('CF1', '王医生', '内科')");
    }
    static QString rowsOfSale()
    {
        // Twelve fields a row. P1 carries YB001, the catalogue's name and its JXBM 01 in the ninth
        // field. P2 repeats P2 and 甲药 in the insurance fields and has a blank ninth field, so
        // nothing of the coded row before it may carry over.
        return QStringLiteral("<page><row><d>1</d><d>P1</d><d>阿莫西林&amp;&lt;胶囊&gt;</d><d>YB001</d><d>阿莫西林胶囊</d>"
                              "<d>10.5</d><d>2</d><d>21</d><d>01</d><d></d><d></d><d></d></row>"
                              "<row><d>1</d><d>P2</d><d>甲药</d><d>P2</d><d>甲药</d><d>3.25</d><d>1</d><d>3.25</d>"
                              "<d></d><d></d><d></d><d></d></row></page>");
    }
    static QStringList preSettleValues(const QString& personal = QStringLiteral("8.5"))
    {
        // Sixteen values that add up: 1.25 + 10 + 2 = 13.25 for TCZF, and 13.25 + 8.5 + 18.25 =
        // 40, the total at index 1. The balance falls from 100 to 91.5 by the personal share of
        // 8.5. The personal share at index 7 can be replaced, to make it unreadable.
        return {"LS-1", "40", "35", "5", "1.25", "10", "2", personal, "18.25", "100", "91.5", "0", "0", "0", "0", "0"};
    }

    Script script;
    // Built from script, so it has to be declared after it: members are initialised in the order
    // of declaration.
    InPlace inPlace{script};
    std::unique_ptr<TFormYB_Hgd> module;
};

TEST_P(HgdModule, ThePreDecompositionInputFollowsTheSale)
{
    for (const char* prescription : {"CF1", ""}) {
        SCOPED_TRACE(prescription);
        // fillSale inserts the same keys in both rounds, so the tables are emptied before each
        // one.
        db::exec(conn(), "delete from BM_YP");
        db::exec(conn(), "delete from YB_YPXX");
        db::exec(conn(), "delete from CFD_ZB");
        RowSet header(conn()), lines(conn());
        fillSale(header, lines, prescription);
        const bool withDoctor = *prescription != 0;
        EXPECT_EQ(module->BuildPreSettleInput(nullptr, header, lines, dm->InsuredPerson),
                  QStringLiteral("<parm>C-77</parm><parm>123456</parm><parm>E01</parm><parm>14</parm><parm>E01</parm>") +
                      (withDoctor ? "<parm>王医生</parm><parm>内科</parm>" : "<parm></parm><parm></parm>") +
                      "<parm></parm><parm>0</parm>" + rowsOfSale());
    }
    // Building the input is separate from sending it: two inputs were built and the library was
    // not called.
    EXPECT_TRUE(script.calls.isEmpty());
}

// 121 and 122 need a disease before anything is sent; 14 needs none.
TEST_P(HgdModule, AChronicCategoryWithoutDiseaseSendsNothing)
{
    RowSet header(conn()), lines(conn());
    fillSale(header, lines, "");
    // The answer has to be in place before the category changes, because choosing a chronic
    // category fetches its diseases by "2203". An empty page leaves the disease list empty.
    script.answers["2203"] = hgdtest::kDecl + "<page></page>";
    module->CmbYLLB->setCurrentIndex(1);
    ASSERT_EQ(module->CmbJBMC->count(), 0);
    // Drops the calls made up to here, so the empty list checked below speaks for the settlement
    // alone.
    script.calls.clear();
    CheckoutSettlement result;
    EXPECT_FALSE(module->SettleAtCheckout(nullptr, header, lines, nullptr, dm->InsuredPerson, result));
    EXPECT_EQ(prompter.texts(), QStringList{"请输入疾病名称!"});
    EXPECT_TRUE(script.calls.isEmpty());

    // One disease, code first and name second. The expected input further down carries the name
    // 高血压, not the code M1, and category 122 for index 2.
    script.answers["2203"] = hgdtest::kDecl + "<page><row><d>M1</d><d>高血压</d></row></page>";
    module->CmbYLLB->setCurrentIndex(2);
    script.answers["2051"] = RowAnswer(preSettleValues());
    Shown shown;
    answerTextDialogs(shown);
    ASSERT_TRUE(module->SettleAtCheckout(nullptr, header, lines, nullptr, dm->InsuredPerson, result));
    EXPECT_TRUE(script.builtInputOf("2051").startsWith(
        "<parm>C-77</parm><parm>123456</parm><parm>E01</parm><parm>122</parm><parm>E01</parm><parm></parm>"
        "<parm></parm><parm>高血压</parm><parm>0</parm><page>"));
}

TEST_P(HgdModule, ThePreDecompositionAnswers)
{
    RowSet header(conn()), lines(conn());
    fillSale(header, lines, "CF1");
    // One row per answer: whether the settlement succeeds, the message told and the codes sent.
    // "2052" is expected where the answer gave a serial but another value can't be read. Without a
    // serial there is nothing to undo by, so that row expects "2051" alone.
    const struct {
        const char* name;
        QString answer;
        bool ok;
        QString told;
        QStringList calls;
    } cases[] = {
        {"values", RowAnswer(preSettleValues()), true, "", {"2051"}},
        {"another declaration", "<?xml version=\"1.0\" encoding=\"GB2312\" standalone=\"yes\"?>" +
                                    RowAnswer(preSettleValues()).mid(hgdtest::kDecl.size()),
         true, "", {"2051"}},
        {"refused", ErrorAnswer("余额不足"), false, "药店费用预分解失败，原因 : 余额不足!", {"2051"}},
        {"no page", hgdtest::kDecl + "<error></error>", false, "药店费用预分解失败，原因 : 医保没有返回分解结果!", {"2051"}},
        {"no row", hgdtest::kDecl + "<page></page>", false, "药店费用预分解失败，原因 : 医保没有返回分解结果!", {"2051"}},
        // The scheme decomposed under LS-1: given back at once, nothing booked.
        {"not a number", RowAnswer(preSettleValues("八")), false,
         "药店费用预分解失败，原因 : [个人帐户支付]不是有效的数据!", {"2051", "2052"}},
        {"too few values", RowAnswer(preSettleValues().mid(0, 9)), false,
         "药店费用预分解失败，原因 : [结算后帐户余额]不是有效的数据!", {"2051", "2052"}},
        {"no serial", RowAnswer(QStringList{""} + preSettleValues().mid(1)), false,
         "药店费用预分解失败，原因 : [医保流水号]不是有效的数据!", {"2051"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script.calls.clear();
        prompter.clear();
        // A marker value. A failed settlement must leave the 7 alone, while a successful one
        // replaces it with the 91.5 of the answer.
        dm->InsuredPerson.AccountBalance = 7;
        script.answers["2051"] = c.answer;
        Shown shown;
        answerTextDialogs(shown);
        CheckoutSettlement result;
        EXPECT_EQ(module->SettleAtCheckout(nullptr, header, lines, nullptr, dm->InsuredPerson, result), c.ok);
        // On failure no text dialog opens and the handler is still armed. It refers to this
        // round's Shown, so it is cancelled before that goes out of scope.
        testkit::cancelPendingModals();
        EXPECT_EQ(script.codes(), c.calls);
        EXPECT_EQ(prompter.texts(), c.told.isEmpty() ? QStringList{} : QStringList{c.told});
        if (c.calls.contains("2052")) {
            // The undo names the serial of the unreadable answer, LS-1, together with the card
            // number and the password of the reading made in prepare.
            EXPECT_EQ(script.builtInputOf("2052"),
                      "<parm>C-77</parm><parm>123456</parm><parm>LS-1</parm><parm>E01</parm><parm>E01</parm>"
                      "<parm>V1.0</parm>");
        }
        if (!c.ok) {
            EXPECT_FALSE(result.settledAtVendor);
            EXPECT_DOUBLE_EQ(result.shares.GRZF, 0);
            EXPECT_DOUBLE_EQ(dm->InsuredPerson.AccountBalance, 7);
            continue;
        }
        EXPECT_EQ(shown.count, 1);
        EXPECT_EQ(shown.caption, "提示");
        EXPECT_EQ(shown.heading, "药店费用预分解结果：");
        EXPECT_TRUE(shown.text.startsWith("医保流水号：LS-1\n费用总额：40\n")) << shown.text.toStdString();
        EXPECT_TRUE(shown.text.contains("建档立卡补充保险支付(哈尔滨专用)：0"));
        EXPECT_EQ(result.VisitNumber, "LS-1");
        EXPECT_EQ(result.SettlementNumber, "LS-1") << "the return finds its sale by it";
        EXPECT_DOUBLE_EQ(result.shares.DETC, 1.25);
        EXPECT_DOUBLE_EQ(result.shares.JBTC, 10);
        EXPECT_DOUBLE_EQ(result.shares.GWYBZ, 2);
        // Not a value of the answer but a sum of three: 1.25 + 10 + 2 = 13.25.
        EXPECT_DOUBLE_EQ(result.shares.TCZF, 13.25);
        EXPECT_DOUBLE_EQ(result.shares.GRZF, 8.5);
        EXPECT_DOUBLE_EQ(result.shares.ZFZF, 18.25);
        EXPECT_DOUBLE_EQ(result.shares.GRZHYE, 91.5);
        EXPECT_DOUBLE_EQ(dm->InsuredPerson.AccountBalance, 91.5);
        EXPECT_TRUE(result.settledAtVendor);
    }
}

// The verification shows its input first; the refund sends the sale's settlement number and
// refuses an empty one; the abandoned sale is refunded the same way.
TEST_P(HgdModule, RefundVerificationAndRefund)
{
    Shown shown;
    answerTextDialogs(shown);
    // The receipt number contains < and >, so both the dialog and the library must get it as
    // R&lt;1&gt;.
    EXPECT_TRUE(module->CheckRefund(nullptr, "R<1>"));
    EXPECT_EQ(shown.count, 1);
    EXPECT_EQ(shown.heading, "药店退费验证传入参数：");
    EXPECT_EQ(shown.text, "<parm>P001</parm><parm>R&lt;1&gt;</parm><parm>V1.0</parm>");
    // The library gets what the dialog showed plus the insurance kind, which the dialog leaves
    // out.
    EXPECT_EQ(script.inputOf("2201"), shown.text + "<insuranceKind>3</insuranceKind>");
    script.answers["2201"] = ErrorAnswer("收据已退费");
    EXPECT_FALSE(module->CheckRefund(nullptr, "R1"));
    EXPECT_EQ(prompter.texts(), QStringList{"药店退费验证失败，原因 : 收据已退费!"});

    prompter.clear();
    script.calls.clear();
    SettlementOutcome out;
    // The refund goes by the SettlementNumber of the record passed in; the sale number XS1 does
    // not appear in what is sent.
    EXPECT_TRUE(module->Refund(nullptr, {{"SettlementNumber", "LS-1"}}, "XS1", out));
    EXPECT_EQ(script.builtInputOf("2052"),
              "<parm>C-77</parm><parm>123456</parm><parm>LS-1</parm><parm>E01</parm><parm>E01</parm><parm>V1.0</parm>");
    EXPECT_TRUE(module->CancelCheckout(nullptr, {{"SettlementNumber", "LS-2"}}));
    EXPECT_TRUE(script.inputOf("2052").contains("<parm>LS-2</parm>"));
    EXPECT_EQ(script.codes(), (QStringList{"2052", "2052"}));

    EXPECT_FALSE(module->Refund(nullptr, {{"SettlementNumber", ""}}, "XS1", out));
    EXPECT_EQ(script.codes().size(), 2) << "nothing sent without the number";
    script.answers["2052"] = ErrorAnswer("已超过退费期限");
    EXPECT_FALSE(module->Refund(nullptr, {{"SettlementNumber", "LS-1"}}, "XS1", out));
    EXPECT_EQ(prompter.texts(), (QStringList{"药店退费分解失败，原因 : 医保结算记录没有医保流水号!",
                                             "药店退费分解失败，原因 : 已超过退费期限!"}));
    // Two verifications gave two dialogs, the refused one included. The refunds and the
    // cancellation in between showed none.
    EXPECT_EQ(shown.count, 2);
}

// Two matched medicines (a disabled one and an unmatched one left out): a failing "0505" still
// sends its "0503", a failing "0503" is told and the run goes on; with none matched nothing is
// sent and the notice still comes.
TEST_P(HgdModule, TheThreeItemCatalogue)
{
    db::exec(conn(), "insert into YB_YPXX (ID, YbCode, YbName) values ('1', 'YB1', 'a'), ('2', 'YB2', 'b')");
    db::exec(conn(), "insert into BM_YP (BM, MC, JP, GG, JXBM, LSJ, JLDW, CDMC, YWLX, YBBM, QY_FLAG) values "
                     "('P1', '阿莫西林&胶囊', 'AMXL', '0.25g', '01', 12.5, '盒', '哈尔滨', 1, 'YB1', 'T'), "
                     "('P2', '乙药', 'YY', '10片', '02', 3, '板', '', 2, 'YB2', 'T'), "
                     "('P3', '停用药', 'TY', '', '', 1, '', '', 1, 'YB1', 'F'), "
                     "('P4', '未对照', 'WDZ', '', '', 1, '', '', 1, 'YB9', 'T')");
    // Queued answers are used up call by call. P1 gets the failing "0505" and a good "0503", P2
    // the failing "0503". The messages checked below name P2 alone, so a refused "0505" is passed
    // over in silence.
    script.queued["0505"] = {ErrorAnswer("已存在")};
    script.queued["0503"] = {hgdtest::kDecl, ErrorAnswer("编码重复")};
    RowSet list(conn());
    module->DrugCatalogue(nullptr, list);
    EXPECT_EQ(script.codes(), (QStringList{"0505", "0503", "0505", "0503"}));
    // The date is the data module's SessionDate, 2026-03-09, written with midnight as its time.
    EXPECT_EQ(script.calls[0].second, "<parm>1</parm><parm>P1</parm><parm>2026-03-09 00:00:00</parm>" + hgd::kInsuranceKind);
    EXPECT_EQ(script.calls[1].second,
              "<parm>1</parm><parm>P1</parm><parm>阿莫西林&amp;胶囊</parm><parm>AMXL</parm><parm>0.25g</parm><parm>01</parm>"
              "<parm>12.5</parm><parm>盒</parm><parm>哈尔滨</parm><parm>1</parm><parm>YB1</parm>"
              "<parm>2026-03-09 00:00:00</parm>" + hgd::kInsuranceKind);
    EXPECT_TRUE(script.calls[3].second.startsWith("<parm>1</parm><parm>P2</parm>"));
    EXPECT_EQ(prompter.texts(), (QStringList{"新增[P2]失败，原因 : 编码重复!", "三项目录新增完毕!"}));

    // The double-clicked medicine alone, dated as the window gives it.
    script.calls.clear();
    prompter.clear();
    // All four medicines are loaded in code order, so row 1 in the next call is P2. Its date is
    // one day after SessionDate, which shows that the argument is used.
    list.Open("select * from BM_YP order by BM");
    module->AddCatalogueItem(nullptr, "2026-03-10 00:00:00", list, 1);
    EXPECT_EQ(script.codes(), (QStringList{"0505", "0503"}));
    EXPECT_EQ(script.calls[0].second, "<parm>1</parm><parm>P2</parm><parm>2026-03-10 00:00:00</parm>" + hgd::kInsuranceKind);
    EXPECT_TRUE(prompter.texts().isEmpty()) << "the window tells the end itself";

    script.calls.clear();
    db::exec(conn(), "update BM_YP set QY_FLAG='F'");
    module->DrugCatalogue(nullptr, list);
    EXPECT_TRUE(script.calls.isEmpty());
    EXPECT_EQ(prompter.texts(), QStringList{"三项目录新增完毕!"});
}

TEST_P(HgdModule, AMissingLibraryIsToldAndTriedAgain)
{
    // A module of its own, because the fixture's has already called the library during the card
    // reading.
    TFormYB_Hgd other(*dm);
    script.missing = true;
    // The failure to load comes back as the call's answer text. The card reading then wraps that
    // text in its own message, hence the two exclamation marks in the prompt.
    EXPECT_EQ(other.CallInterface("2201", ""), "未能打开医保接口(JbHis.dll)！");
    other.EdtPassword->setText("1");
    other.BtnReadCardClick();
    EXPECT_EQ(prompter.texts(), QStringList{"药店读卡失败，原因 : 未能打开医保接口(JbHis.dll)！!"});
    script.missing = false;
    // Counted from here, so it doesn't matter how the failed attempts were counted. The two calls
    // that follow may add one load between them.
    const int loads = script.loads;
    EXPECT_EQ(other.CallInterface("2201", ""), "");
    EXPECT_EQ(other.CallInterface("2201", ""), "");
    EXPECT_EQ(script.loads, loads + 1) << "loaded once it could be, then kept";
}

INSTANTIATE_BOTH_KINDS(HgdModule);

}  // namespace
