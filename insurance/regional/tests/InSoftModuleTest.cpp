// The 浙大网新 module against the stand-in library: the card's person list, the settlement message
// as GBK bytes (a coded Chinese medicine, an uncoded one, a sale without lines), the disease asked
// for unless the card says "0", the answers that fail, the amounts that are no numbers (refunded at
// once), the refund and its repeat, a value holding a separator, and the init retried until it
// succeeds and closed only then.
#include "InSoftStandIn.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "db/Db.h"
#include "db/RowSet.h"

#include <QDateTime>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using insofttest::InPlace;
using insofttest::Script;

namespace {

// The ten answer fields of a card reading around its person list.
QString cardAnswer(const QString& flag, const QString& code = QString(), const QString& balance = QStringLiteral("12.5"))
{
    // Items that are not filled stay empty but keep their separators, so the ones after them stay
    // at their places.
    QStringList items(32);
    items[0] = "C-77";
    items[1] = "P001";
    items[2] = "李四";
    items[3] = "男";
    items[8] = "某厂";
    items[9] = "330100";
    items[11] = "11";
    // These two come back through specialDiseaseFlag() and diseaseCode(), and decide whether a
    // settlement asks for the disease and what it presets.
    items[15] = flag;
    items[16] = code;
    items[17] = balance;
    return QStringList{"0", "", "", "", "", items.join("%%"), "", "", "", ""}.join("~");
}

// A settlement answer whose calculation list holds the given items (by number), the rest "0".
QString settleAnswer(const QMap<int, QString>& values)
{
    // Filled with "0" rather than left empty, because an empty amount counts as no number and
    // would fail the settlement.
    QStringList items(33, "0");
    // Keys count from 1 and the list from 0, so key 4 fills items[3]. A key must lie between 1 and
    // 33.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        items[it.key() - 1] = it.value();
    return QStringList{"0", "", "", "", "", "", "", "20260309", items.join("%%"), "", ""}.join("~");
}

// The values all differ, so an amount taken from the wrong item shows up in the shares.
const QMap<int, QString> kShares{{4, "15"}, {9, "9"}, {13, "10"}, {14, "2"}, {15, "1"}, {16, "0.5"}, {24, "85.5"}};

// The fields are split by "~" and the values inside a field by "%%". Each medicine has 17 values,
// and nothing but another "%%" stands between two medicines, so the "2" that closes the header
// part is what tells how many follow. The coded medicine goes under its YB_YPXX code and name, the
// uncoded one under its own code and the name on the sale line.
const QString kSaleMessage = QStringLiteral(
    "1~C-77~1~1~11~XSD001~20260309~0000001~~病因待查~~张三~1~XSD001%%D01%%一店%%张三%%2~"
    "XSD001%%1%%YB001%%阿莫西林(医保)%%盒%%0.25g%%胶囊剂%%0%%10.5%%1%%2%%21%%1%%0%%0%%0%%0%%"
    "XSD001%%1%%P2%%甲药%%瓶%%10ml%%口服液%%0%%3%%1%%1%%3%%1%%0%%0%%0%%0");

// The script holds the answers by transaction number, 22 for the card, 29 for the settlement and
// 31 for the refund, and records the calls and the bytes sent. A test sets an answer, calls the
// module and compares calls, inputs and the prompter's texts. A settlement builds on the last card
// reading, so readCard() comes before settle().
class InSoftModule : public testkit::DataModuleTest {
protected:
    InSoftModule() : DataModuleTest(testkit::Contents::BaseData) {}
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->Settings.InsuranceVendor = QStringLiteral("浙大网新");
        // The member a reading gives when HY_CARD has no row for the card's number.
        dm->Settings.DEFAULT_KH = QStringLiteral("K-DEFAULT");
        dm->Settings.YB_UserId = QStringLiteral("JG01");
        dm->Settings.YB_TradeType = QStringLiteral("11");
        dm->OperatorName = QStringLiteral("王收银");
        dm->InsuredPerson = {};
        // The settings are not fixed at this point: the init test changes YB_UserId after the
        // module is made, and the next reading goes by the new value.
        module = std::make_unique<TFormYB_InSoft>(*dm);
    }
    void TearDown() override
    {
        // Destroying an initialised module calls close and may tell a message, so it happens while
        // the script and the base fixture are still there.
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
    // The sale XSD001 with a coded medicine and an uncoded one.
    void fillSale(RowSet& header, RowSet& lines, bool withLines = true)
    {
        for (const char* n : {"ID", "BMBM", "BMMC", "JBRMC"})
            header.AddColumn(column(n));
        header.AddColumn(column("RQ", "datetime"));
        header.Append();
        header.setValue(0, "ID", "XSD001");
        header.setValue(0, "BMBM", "D01");
        header.setValue(0, "BMMC", "一店");
        header.setValue(0, "JBRMC", "张三");
        header.setValue(0, "RQ", QDateTime(QDate(2026, 3, 9), QTime(8, 5, 7)));
        for (const char* n : {"YPBM", "YPMC", "JLDW", "YPGG", "JXMC"})
            lines.AddColumn(column(n));
        for (const char* n : {"DJ", "SL", "HJ"})
            lines.AddColumn(column(n, "numeric"));
        // Without lines the columns still exist, but no medicines are inserted. With lines, call
        // this once per test, since a second call would insert P1 and P2 again.
        if (!withLines)
            return;
        // The name on the sale line, the one in BM_YP and the one in YB_YPXX all differ for P1, so
        // the message shows which was taken.
        const QVariantList rows[] = {{"P1", "阿莫西林胶囊", "盒", "0.25g", "胶囊剂", 10.5, 2, 21},
                                     {"P2", "甲药", "瓶", "10ml", "口服液", 3, 1, 3}};
        const char* names[] = {"YPBM", "YPMC", "JLDW", "YPGG", "JXMC", "DJ", "SL", "HJ"};
        for (const QVariantList& r : rows) {
            const int i = lines.Append();
            for (int c = 0; c < 8; ++c)
                lines.setValue(i, QLatin1String(names[c]), r[c]);
        }
        db::exec(conn(), "insert into BM_YP (BM, MC, YBBM) values ('P1', 'x', 'YB001')");
        db::exec(conn(), "insert into BM_YP (BM, MC) values ('P2', 'y')");
        db::exec(conn(), "insert into YB_YPXX (ID, YbCode, YbName) values ('1', 'YB001', '阿莫西林(医保)')");
    }
    // With 0 as the last argument a successful reading tells nothing, which leaves the prompter
    // empty for the checks on the settlement.
    bool readCard(const QString& flag, const QString& code = QString())
    {
        script.answers[22] = cardAnswer(flag, code);
        QString member, card;
        return module->ReadCard(nullptr, member, card, 0);
    }
    // Passes on the person that the reading left in the data module, as the card number in the
    // message comes from there.
    bool settle(RowSet& header, RowSet& lines, CheckoutSettlement& result)
    {
        return module->SettleAtCheckout(nullptr, header, lines, nullptr, dm->InsuredPerson, result);
    }

    // The order of these three matters: inPlace refers to script, and module, declared last, is
    // destroyed first.
    Script script;
    InPlace inPlace{script};
    std::unique_ptr<TFormYB_InSoft> module;
};

TEST_P(InSoftModule, TheCardFillsThePersonAndFindsTheMemberByItsNumber)
{
    script.answers[22] = cardAnswer("1", "M07", "12.5");
    dm->InsuredPerson.PersonSex = QStringLiteral("女");
    QString member, card;
    ASSERT_TRUE(module->ReadCard(nullptr, member, card, 1));
    // The second field, where a settlement carries the card number, is empty: the number is known
    // only from the answer.
    EXPECT_EQ(script.sent.value(22), QByteArray("$$1~~1~1~10$$"));
    // One entry for the init and one for the card transaction.
    EXPECT_EQ(script.userIds, (QStringList{"JG01", "JG01"}));
    // C-77 has no row in HY_CARD yet, so the default customer comes back with an empty card. Once
    // the row is inserted, the same answer gives M-9 and the card's number.
    EXPECT_EQ(member, "K-DEFAULT");
    EXPECT_TRUE(card.isEmpty());
    const InsuredPerson& p = dm->InsuredPerson;
    EXPECT_EQ(p.PersonNumber, "C-77");
    EXPECT_EQ(p.PersonCode, "P001");
    EXPECT_EQ(p.PersonName, "李四");
    EXPECT_EQ(p.PersonUnit, "某厂");
    EXPECT_EQ(p.AreaCode, "330100");
    EXPECT_EQ(p.PersonType, "11");
    EXPECT_EQ(p.PersonSex, "女") << "the card's sex is not taken";
    EXPECT_DOUBLE_EQ(p.AccountBalance, 12.5);
    EXPECT_EQ(module->specialDiseaseFlag(), "1");
    EXPECT_EQ(module->diseaseCode(), "M07");
    EXPECT_EQ(prompter.texts(), QStringList{"持卡人姓名：李四\r账户余额：12.5"});

    db::exec(conn(), "insert into HY_CARD (CARD, KHBM) values ('C-77', 'M-9')");
    prompter.clear();
    ASSERT_TRUE(module->ReadCard(nullptr, member, card, 2));
    EXPECT_EQ(member, "M-9");
    EXPECT_EQ(card, "C-77");
    EXPECT_TRUE(prompter.texts().isEmpty());
    // The second reading does not initialise again.
    EXPECT_EQ(script.calls, (QStringList{"init", "apply:22", "apply:22"}));
}

// What the card reading answers for each kind of answer.
TEST_P(InSoftModule, CardAnswersThatFail)
{
    struct Case {
        const char* what;
        int rc;
        QString answer;  // framed by the stand-in unless raw
        bool raw;
        QString told;
    };
    // Only the last case carries a person list, so the name checked after the loop comes from it.
    // The raw answer breaks off inside its closing frame, which leaves no reason to name in the
    // message.
    const Case cases[] = {
        {"refused", 1, {}, false,
         "医保刷卡出错：调用医保接口失败\r入口参数:$$1~~1~1~10$$\r返回结果：refused!"},
        {"status", 0, "1~卡已挂失~~~~~~~~", false, "医保刷卡出错：卡已挂失!"},
        {"short", 0, "$$0$", true, "医保刷卡出错：!"},
        {"no number", 0, cardAnswer("0", {}, "十二"), false, "医保刷卡出错：[当年帐户余额]不是数字(十二)!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A refusal or a raw answer left from the case before would otherwise still be set for
        // this one.
        script.refused.clear();
        script.raw.clear();
        if (c.rc)
            script.refused["22"] = c.rc;
        else if (c.raw)
            script.raw[22] = c.answer;
        else
            script.answers[22] = c.answer;
        prompter.clear();
        QString member = "keep", card = "keep";
        EXPECT_FALSE(module->ReadCard(nullptr, member, card, 1));
        EXPECT_EQ(prompter.texts(), QStringList{c.told});
        // A failed reading leaves the caller's member as it was.
        EXPECT_EQ(member, "keep");
    }
    // The person set before the balance stays set.
    EXPECT_EQ(dm->InsuredPerson.PersonName, "李四");
}

TEST_P(InSoftModule, TheSettlementMessageInOrderAsGbkAndItsShares)
{
    RowSet header(conn()), lines(conn());
    fillSale(header, lines);
    // The flag "0" keeps the disease dialog away; the message then carries the fixed code 0000001
    // and its name, checked below.
    ASSERT_TRUE(readCard("0"));
    script.answers[29] = settleAnswer(kShares);
    CheckoutSettlement result;
    ASSERT_TRUE(settle(header, lines, result));
    EXPECT_EQ(script.inputOf(29), "$$" + kSaleMessage + "$$");
    // GBK, not UTF-8: 病因待查 as its two-byte codes.
    EXPECT_TRUE(script.sent.value(29).contains(QByteArray("\xB2\xA1\xD2\xF2\xB4\xFD\xB2\xE9")));
    EXPECT_EQ(module->diseaseCode(), "0000001");
    EXPECT_EQ(module->diseaseName(), "病因待查");

    // The fund items add up: 10 + 0.5 = 10.5 for JBTC, 2 + 1 = 3 for DETC, and both together are
    // 13.5 for TCZF.
    EXPECT_DOUBLE_EQ(result.shares.JBTC, 10.5);
    EXPECT_DOUBLE_EQ(result.shares.DETC, 3);
    EXPECT_DOUBLE_EQ(result.shares.TCZF, 13.5);
    EXPECT_DOUBLE_EQ(result.shares.GRZF, 15);
    EXPECT_DOUBLE_EQ(result.shares.ZFZF, 9);
    EXPECT_DOUBLE_EQ(result.shares.GRZHYE, 85.5);
    // The balance after the sale also replaces the 12.5 that the reading had put on the person.
    EXPECT_DOUBLE_EQ(dm->InsuredPerson.AccountBalance, 85.5);
    EXPECT_EQ(result.VisitNumber, "XSD001");
    EXPECT_EQ(result.SettlementNumber, "XSD001") << "the only key the vendor has, for its refund";
    EXPECT_TRUE(result.settledAtVendor);
    EXPECT_TRUE(prompter.texts().isEmpty());

    // A sale without lines: the header counts "0" and the empty line list ends the message.
    RowSet none(conn()), noLines(conn());
    // New row sets, as the first pair already holds its columns and rows; the answer to 29 is used
    // again.
    fillSale(none, noLines, false);
    ASSERT_TRUE(settle(none, noLines, result));
    EXPECT_EQ(script.inputOf(29), "$$1~C-77~1~1~11~XSD001~20260309~0000001~~病因待查~~张三~1~XSD001%%D01%%一店%%张三%%0~$$");
}

// The settlement over each kind of answer: what it tells, what comes back, and what is sent after.
TEST_P(InSoftModule, SettlementAnswersThatFail)
{
    RowSet header(conn()), lines(conn());
    fillSale(header, lines);
    ASSERT_TRUE(readCard("0"));
    // Two amounts are broken at once, one empty and one not a number. The message must name both:
    // item 13 as 统筹基金支付 and item 4 as 医保费用.
    QMap<int, QString> noNumbers = kShares;
    noNumbers[4] = "";
    noNumbers[13] = "十";
    struct Case {
        const char* what;
        int rc;
        QString answer;
        bool raw;
        QStringList told;
        QStringList calls;  // after the settlement's
    };
    // The first three fail without a settlement to undo, so nothing follows them. In the last one
    // the vendor has answered with status 0, so the sale counts as settled there and must be
    // refunded.
    const Case cases[] = {
        {"refused", 2, {}, false,
         {"预结算出错：调用医保接口失败\r入口参数:$$" + kSaleMessage + "$$\r返回结果：refused!"}, {}},
        {"status", 0, "1~超出限额~~~~~~~~~", false, {"预结算出错：超出限额!"}, {}},
        {"short", 0, "$$$$", true, {"预结算出错：!"}, {}},
        {"no numbers", 0, settleAnswer(noNumbers), false,
         {"预结算出错：返回的金额不是数字：统筹基金支付[十]、医保费用[]，结算已退回!"}, {"apply:31"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script.refused.clear();
        script.raw.clear();
        script.answers.remove(29);
        // Status 0 with a 0 in the sixth field is a refund that went through; a 1 in the sixth
        // field would mean a repeated one.
        script.answers[31] = "0~~~~~0~~~~";
        if (c.rc)
            script.refused["29"] = c.rc;
        else if (c.raw)
            script.raw[29] = c.answer;
        else
            script.answers[29] = c.answer;
        script.calls.clear();
        prompter.clear();
        CheckoutSettlement result;
        // A mark to recognise: a failing settlement that wrote even a zero into the shares would
        // change it.
        result.shares.GRZF = 7;
        EXPECT_FALSE(settle(header, lines, result));
        EXPECT_EQ(prompter.texts(), c.told);
        EXPECT_EQ(script.calls, QStringList{"apply:29"} + c.calls);
        EXPECT_FALSE(result.settledAtVendor);
        EXPECT_DOUBLE_EQ(result.shares.GRZF, 7) << "nothing booked";
        if (!c.calls.isEmpty()) {
            EXPECT_EQ(script.inputOf(31), "$$1~C-77~1~1~XSD001~王收银$$") << "refunded by the sale's ID";
        }
    }
}

// The card's flag decides: "0" settles without asking; any other, an empty one too, asks with the
// card's code preset; OK takes the typed texts, Cancel sends nothing and tells nothing.
TEST_P(InSoftModule, TheDiseaseIsAskedUnlessTheCardSaysNone)
{
    RowSet header(conn()), lines(conn());
    fillSale(header, lines);
    script.answers[29] = settleAnswer(kShares);
    CheckoutSettlement result;
    for (const QString flag : {"1", ""}) {
        SCOPED_TRACE(flag.toStdString());
        ASSERT_TRUE(readCard(flag, "M07"));
        script.calls.clear();
        QString preset, caption;
        // Registered before settle(), because the dialog blocks inside that call. The handler runs
        // while settle() waits, and what it captured is compared after the return.
        testkit::onNextModal([&](QWidget* w) {
            caption = w->windowTitle();
            // The edits are found by object name, so the spelling here must stay the same as in
            // the dialog.
            auto* code = w->findChild<QLineEdit*>("Edit_deseaseCode");
            auto* name = w->findChild<QLineEdit*>("Edit_deseaseName");
            // Read before the new text goes in, since setText() below replaces the preset.
            preset = code->text();
            EXPECT_EQ(code->maxLength(), 50);
            EXPECT_EQ(name->maxLength(), 50);
            code->setText("M07.1");
            name->setText("高血压");
            w->findChild<QPushButton*>("btSave")->click();
        });
        ASSERT_TRUE(settle(header, lines, result));
        EXPECT_EQ(caption, "请输入疾病信息");
        EXPECT_EQ(preset, "M07");
        EXPECT_TRUE(script.inputOf(29).contains("~20260309~M07.1~~高血压~~张三~"));
        EXPECT_EQ(script.calls, QStringList{"apply:29"});
    }
    script.calls.clear();
    prompter.clear();
    testkit::onNextModal([](QWidget* w) { w->findChild<QPushButton*>("btExit")->click(); });
    // The answer to 29 is still in place, so the false comes from Cancel and not from the vendor.
    EXPECT_FALSE(settle(header, lines, result));
    EXPECT_TRUE(script.calls.isEmpty());
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// The cashier at the dialog with the keyboard only: the preset code kept, Enter to the name, the name
// typed, Enter to OK and Enter on it; Esc on another settlement cancels it.
TEST_P(InSoftModule, TheDiseaseDialogByKeys)
{
    RowSet header(conn()), lines(conn());
    fillSale(header, lines);
    script.answers[29] = settleAnswer(kShares);
    ASSERT_TRUE(readCard("1", "I10"));
    testkit::onNextModal([](QWidget* w) {
        auto* code = w->findChild<QLineEdit*>("Edit_deseaseCode");
        // The code has the focus from the start, so the cashier needs no click before the first
        // Enter.
        ASSERT_EQ(w->focusWidget(), code);
        QTest::keyClick(code, Qt::Key_Return);
        QWidget* name = w->focusWidget();
        ASSERT_EQ(name, w->findChild<QLineEdit*>("Edit_deseaseName"));
        // Typed as an input method commits it: key events carrying the characters.
        for (const QChar ch : QStringLiteral("高血压"))
            QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::keyClick(name, Qt::Key_Return);
        ASSERT_EQ(w->focusWidget(), w->findChild<QPushButton*>("btSave"));
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);
    });
    CheckoutSettlement result;
    ASSERT_TRUE(settle(header, lines, result));
    // The preset I10 was only passed over with Enter and goes out unchanged, next to the typed
    // name.
    EXPECT_TRUE(script.inputOf(29).contains("~20260309~I10~~高血压~~张三~"));

    script.calls.clear();
    testkit::onNextModal([](QWidget* w) { QTest::keyClick(w->focusWidget(), Qt::Key_Escape); });
    EXPECT_FALSE(settle(header, lines, result));
    EXPECT_TRUE(script.calls.isEmpty());
}

// A value holding "~" or "%%" would shift the fields after it: refused, named, nothing sent.
TEST_P(InSoftModule, AValueHoldingASeparatorIsRefused)
{
    RowSet header(conn()), lines(conn());
    fillSale(header, lines);
    ASSERT_TRUE(readCard("0"));
    struct Case {
        int row;
        const char* column;
        const char* value;
        QString told;
    };
    // Rows count from 0 here and from 1 in the message, so row 1 is told as 第2行. A single "%" at
    // the end is refused too: with the separator after it, "5%" would become "5%%%", and where the
    // value ends could no longer be told.
    const Case cases[] = {
        {1, "YPMC", "甲~药", "预结算出错：第2行[药品名称]含有分隔符：甲~药!"},
        {1, "YPGG", "5%%", "预结算出错：第2行[规格]含有分隔符：5%%!"},
        {1, "YPGG", "5%", "预结算出错：第2行[规格]含有分隔符：5%!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Kept and put back at the end of the round, so that each case has just one bad value.
        const QVariant was = lines.value(c.row, c.column);
        lines.setValue(c.row, c.column, c.value);
        script.calls.clear();
        prompter.clear();
        CheckoutSettlement result;
        EXPECT_FALSE(settle(header, lines, result));
        EXPECT_EQ(prompter.texts(), QStringList{c.told});
        EXPECT_TRUE(script.calls.isEmpty());
        lines.setValue(c.row, c.column, was);
    }
    // The lines are clean again by now, so the header's value is the one refused; its message has
    // no row number.
    header.setValue(0, "JBRMC", "张~三");
    prompter.clear();
    CheckoutSettlement result;
    EXPECT_FALSE(settle(header, lines, result));
    EXPECT_EQ(prompter.texts(), QStringList{"预结算出错：[经办人]含有分隔符：张~三!"});
}

TEST_P(InSoftModule, TheRefundAndItsRepeat)
{
    // The refund takes the card number and the settlement number from this record; no card is read
    // in this test.
    const QVariantMap record{{"PersonNumber", "C-77"}, {"SettlementNumber", "XSD001"}};
    struct Case {
        const char* what;
        QString answer;
        bool done;
        QStringList told;
    };
    // The repeated refund has status 0 and differs only by the 1 in its sixth field, so the status
    // alone does not make a refund done.
    const Case cases[] = {
        {"refunded", "0~~~~~0~T1~20260310~~", true, {}},
        {"repeated", "0~~~~~1~T1~20260310~~", false, {"不能重复退费!"}},
        {"status", "1~已结账~~~~~~~~", false, {"医保刷卡出错：已结账!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script.answers[31] = c.answer;
        prompter.clear();
        SettlementOutcome out;
        EXPECT_EQ(module->Refund(nullptr, record, "XSD001", out), c.done);
        EXPECT_EQ(prompter.texts(), c.told);
        EXPECT_EQ(script.inputOf(31), "$$1~C-77~1~1~XSD001~王收银$$");
    }
    script.refused["31"] = 5;
    prompter.clear();
    // CancelCheckout() sends the same transaction and input as Refund(), with the key taken from
    // the record alone.
    EXPECT_FALSE(module->CancelCheckout(nullptr, record));
    EXPECT_EQ(prompter.texts(),
              QStringList{"医保退费出错：调用医保接口失败\r入口参数:$$1~C-77~1~1~XSD001~王收银$$\r返回结果：refused!"});

    // No key to refund by: told, nothing sent.
    script.calls.clear();
    prompter.clear();
    SettlementOutcome out;
    // The sale's number is passed as well, yet it does not take the place of the empty
    // SettlementNumber.
    EXPECT_FALSE(module->Refund(nullptr, {{"PersonNumber", "C-77"}, {"SettlementNumber", ""}}, "XSD001", out));
    EXPECT_EQ(prompter.texts(), QStringList{"医保退费出错：没有医保结算号，不能退费!"});
    EXPECT_TRUE(script.calls.isEmpty());
}

// Init is tried until it succeeds and never again after; close comes only after a success, and a
// negative close is told.
TEST_P(InSoftModule, TheInitIsRetriedUntilItSucceedsAndClosedOnlyThen)
{
    QString member, card;
    dm->Settings.YB_UserId.clear();
    EXPECT_FALSE(module->ReadCard(nullptr, member, card, 0));
    EXPECT_EQ(prompter.texts(), QStringList{"请先在[账套选项-医保]中输入[机构编号]"});
    // The missing 机构编号 is noticed before the library is even loaded.
    EXPECT_EQ(script.objects, 0);

    dm->Settings.YB_UserId = QStringLiteral("JG01");
    script.refused["init"] = 1;
    script.refusedText = QStringLiteral("读卡器未连接");
    prompter.clear();
    EXPECT_FALSE(module->ReadCard(nullptr, member, card, 0));
    EXPECT_EQ(prompter.texts(), QStringList{"初始化医保接口失败(读卡器未连接)！"});
    script.refused.clear();
    script.answers[22] = cardAnswer("0");
    EXPECT_TRUE(module->ReadCard(nullptr, member, card, 0));
    EXPECT_TRUE(module->ReadCard(nullptr, member, card, 0));
    // Three readings reached the library: the first failed at its init, the second repeated it,
    // the third needed none.
    EXPECT_EQ(script.calls, (QStringList{"init", "init", "apply:22", "apply:22"}));
    // The object made for the failed init is kept and used for the next try.
    EXPECT_EQ(script.objects, 1) << "a loaded library is not loaded again";

    script.refused["close"] = -1;
    script.refusedText = QStringLiteral("未签退");
    prompter.clear();
    // The destructor closes the interface. The reset() in TearDown() then finds nothing left to
    // do.
    module.reset();
    EXPECT_EQ(script.calls.last(), "close");
    EXPECT_EQ(prompter.texts(), QStringList{"关闭医保接口时出错：未签退"});

    // Never initialised: nothing to close. No library: told, and tried again next time.
    script.calls.clear();
    script.reason = QStringLiteral("没有找到libBargaingApplyV3_06001.so");
    prompter.clear();
    {
        // Its own scope, so that the destructor has run before the calls are checked and a close
        // would show.
        TFormYB_InSoft other(*dm);
        EXPECT_FALSE(other.ReadCard(nullptr, member, card, 0));
        EXPECT_FALSE(other.ReadCard(nullptr, member, card, 0));
    }
    // One message for each reading, which shows that the load was tried twice and that the
    // destructor told nothing.
    ASSERT_EQ(prompter.count(), 2);
    EXPECT_TRUE(prompter.last().text.startsWith("打开医保接口(BargaingApplyV3_06001.dll)失败！"));
    EXPECT_TRUE(script.calls.isEmpty());
}

INSTANTIATE_BOTH_KINDS(InSoftModule);

}  // namespace
