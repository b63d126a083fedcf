// The 中软 module against the stand-in library: the card's fields numbered across records and its
// missing disease "NULL", the "YDYSF" request as GBK bytes (a coded Chinese medicine, an uncoded
// one), the answers that fail, the amounts that are no numbers (written off at once), the write-off
// without an output buffer, a value holding a separator, and the password read at each init until
// one succeeds.
#include "ChinaSoftStandIn.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "session/SystemSettings.h"

#include <QDateTime>

#include <gtest/gtest.h>

using chinasofttest::InPlace;
using chinasofttest::Script;

namespace {

// Twenty-one fields over two records.
const QString kCard = QStringLiteral(
    "P001|李四|C-77|330100|杭州|19800101|46|20000101|在职|某厂;男|11|正常|12.5|0|0|0|330102198001011234|B01|高血压|X");

// A settlement answer of 46 fields over three records, the given ones (by number) set, the rest "0".
QString settleAnswer(const QMap<int, QString>& values)
{
    // Field numbers count from 1 and list indexes from 0, so the keys must lie within 1 to 46. The
    // records hold 20, 10 and 16 fields: number 27 lands at index 26, the seventh field of the
    // second record.
    QStringList f(46, "0");
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        f[it.key() - 1] = it.value();
    return f.mid(0, 20).join('|') + ';' + f.mid(20, 10).join('|') + ';' + f.mid(30).join('|');
}

// Field 14 is the new balance, 15 and 16 are the visit and settlement numbers, 27 and 28 become
// GRZF and ZFZF, and 29 to 33 are the parts that add up to TCZF.
const QMap<int, QString> kShares{{14, "85.5"}, {15, "MZ01"}, {16, "JS01"}, {27, "15"}, {28, "9"},
                                 {29, "10"},   {30, "2"},    {31, "1"},    {32, "0.5"}, {33, "0.25"}};

// The first record is the person, the category and the disease; one record follows for each sale
// line. The coded P1 starts with its insurance code and name, seven fields in all. The uncoded P2
// leaves those two out altogether instead of sending them empty, so its record starts at the price
// and has five.
const QString kRequest = QStringLiteral(
    "P001|李四|C-77|330100|14|B01|高血压;YB001|阿莫西林(医保)|10.5|2|21|20260309|P1&阿莫西林胶囊;3|1|3|20260309|P2&甲药");

// Gives a test a fresh module over a scripted library, together with helpers that read a card,
// fill a sale and settle it. What a test changes in the script takes effect at the module's next
// call.
class ChinaSoftModule : public testkit::DataModuleTest {
protected:
    ChinaSoftModule() : DataModuleTest(testkit::Contents::BaseData) {}
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->Settings.InsuranceVendor = QStringLiteral("中软");
        dm->Settings.DEFAULT_KH = QStringLiteral("K-DEFAULT");
        dm->Settings.YB_UserId = QStringLiteral("JG01");
        WriteSecretKey(*dm->IniDefault, "YB", "Password", "pw1");
        // The tests check what a card read leaves in InsuredPerson, so it starts out blank.
        dm->InsuredPerson = {};
        module = std::make_unique<TFormYB_ChinaSoft>(*dm);
    }
    void TearDown() override
    {
        // The module was built on *dm and calls the library's close when it is destroyed, so it
        // has to go before the base class takes dm down.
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
    // Besides filling the two sets it inserts the goods into the database, which is where the
    // insurance code comes from: P1 leads through YBBM to YB001 and its insurance name, P2 has no
    // code. It is meant to be called once in a test.
    void fillSale(RowSet& header, RowSet& lines)
    {
        header.AddColumn(column("ID"));
        header.AddColumn(column("RQ", "datetime"));
        header.Append();
        header.setValue(0, "ID", "XSD001");
        // The time of day is there to be dropped: the request carries 20260309 alone.
        header.setValue(0, "RQ", QDateTime(QDate(2026, 3, 9), QTime(8, 5, 7)));
        for (const char* n : {"YPBM", "YPMC"})
            lines.AddColumn(column(n));
        for (const char* n : {"DJ_HS", "SL", "HJ"})
            lines.AddColumn(column(n, "numeric"));
        const QVariantList rows[] = {{"P1", "阿莫西林胶囊", 10.5, 2, 21}, {"P2", "甲药", 3, 1, 3}};
        const char* names[] = {"YPBM", "YPMC", "DJ_HS", "SL", "HJ"};
        for (const QVariantList& r : rows) {
            const int i = lines.Append();
            for (int c = 0; c < 5; ++c)
                lines.setValue(i, QLatin1String(names[c]), r[c]);
        }
        db::exec(conn(), "insert into BM_YP (BM, MC, YBBM) values ('P1', 'x', 'YB001')");
        db::exec(conn(), "insert into BM_YP (BM, MC) values ('P2', 'y')");
        db::exec(conn(), "insert into YB_YPXX (ID, YbCode, YbName) values ('1', 'YB001', '阿莫西林(医保)')");
    }
    // Reads with 0 as the last argument, which shows no message on success; with 1 the holder's
    // name and balance are told. A test that expects an empty prompter after a good read depends
    // on this.
    bool readCard(const QString& answer = kCard)
    {
        script.answers["YDSFSK"] = answer;
        QString member, card;
        return module->ReadCard(nullptr, member, card, 0);
    }
    // The person sent is the one the last card read left in dm, so readCard must have succeeded
    // first.
    bool settle(RowSet& header, RowSet& lines, CheckoutSettlement& result)
    {
        return module->SettleAtCheckout(nullptr, header, lines, nullptr, dm->InsuredPerson, result);
    }

    // Members are destroyed in reverse order, so script and inPlace outlive the module and can
    // still take its closing call.
    Script script;
    InPlace inPlace{script};
    std::unique_ptr<TFormYB_ChinaSoft> module;
};

TEST_P(ChinaSoftModule, TheCardIsNumberedAcrossItsRecords)
{
    script.answers["YDSFSK"] = kCard;
    QString member, card;
    ASSERT_TRUE(module->ReadCard(nullptr, member, card, 1));
    // The card read hands the library no input buffer, just one for the answer.
    EXPECT_FALSE(script.hadInput.value("YDSFSK"));
    EXPECT_TRUE(script.hadOutput.value("YDSFSK"));
    const InsuredPerson& p = dm->InsuredPerson;
    EXPECT_EQ(p.PersonCode, "P001");
    EXPECT_EQ(p.PersonName, "李四");
    EXPECT_EQ(p.PersonNumber, "C-77");
    EXPECT_EQ(p.AreaCode, "330100");
    EXPECT_EQ(p.PersonUnit, "某厂");
    // The first record ends with field 10, and the count goes on into the next one: "男" is 11 and
    // "11" is 12. The balance is then field 14, and the disease code and name are 19 and 20.
    EXPECT_EQ(p.PersonType, "11") << "field 12, the second record's second";
    EXPECT_DOUBLE_EQ(p.AccountBalance, 12.5);
    EXPECT_EQ(module->medicalCategory(), "14");
    EXPECT_EQ(module->cardDiseaseCode(), "B01");
    EXPECT_EQ(module->cardDiseaseName(), "高血压");
    // The member number here is the DEFAULT_KH of the set-up.
    EXPECT_EQ(member, "K-DEFAULT");
    EXPECT_EQ(prompter.texts(), QStringList{"持卡人姓名：李四\r账户余额：12.5"});

    db::exec(conn(), "insert into HY_CARD (CARD, KHBM) values ('C-77', 'M-9')");
    // Only eighteen fields: the disease is "NULL" and so is sent.
    ASSERT_TRUE(readCard("P001|李四|C-77|330100|杭州|19800101|46|20000101|在职|某厂|男|11|正常|12.5|0|0|0|3301"));
    EXPECT_EQ(module->cardDiseaseCode(), "NULL");
    EXPECT_EQ(module->cardDiseaseName(), "NULL");
    RowSet header(conn()), lines(conn());
    fillSale(header, lines);
    script.answers["YDYSF"] = settleAnswer(kShares);
    CheckoutSettlement result;
    ASSERT_TRUE(settle(header, lines, result));
    // The missing disease goes out as the word "NULL" in both places, not as two empty fields.
    EXPECT_TRUE(script.inputOf("YDYSF").startsWith("P001|李四|C-77|330100|14|NULL|NULL;"));
}

TEST_P(ChinaSoftModule, CardAnswersThatFail)
{
    script.refused["YDSFSK"] = QStringLiteral("无卡");
    QString member, card;
    EXPECT_FALSE(module->ReadCard(nullptr, member, card, 1));
    EXPECT_EQ(prompter.texts(), QStringList{"医保刷卡出错：无卡!"});
    script.refused.clear();
    prompter.clear();
    // An empty balance ends the reading after the person's values, the category untouched.
    EXPECT_FALSE(readCard("P002|王五|C-78|330100|杭州|19800101|46|20000101|在职|某厂|男|12|正常||0"));
    EXPECT_EQ(prompter.texts(), QStringList{"医保刷卡出错：[账户余额]不是数字()!"});
    EXPECT_EQ(dm->InsuredPerson.PersonName, "王五");
    EXPECT_EQ(dm->InsuredPerson.PersonType, "12");
    // No read has succeeded in this test, so the category is still empty.
    EXPECT_TRUE(module->medicalCategory().isEmpty());
}

TEST_P(ChinaSoftModule, TheSettlementRequestAsGbkAndItsShares)
{
    ASSERT_TRUE(readCard());
    RowSet header(conn()), lines(conn());
    fillSale(header, lines);
    script.answers["YDYSF"] = settleAnswer(kShares);
    CheckoutSettlement result;
    ASSERT_TRUE(settle(header, lines, result));
    // This compares the decoded text; the checks below look at the bytes that were really handed
    // over.
    EXPECT_EQ(script.inputOf("YDYSF"), kRequest);
    EXPECT_EQ(script.sent.value("YDYSF").count(';'), 2) << "three records";
    // GBK, not UTF-8: 甲药 as its two-byte codes.
    EXPECT_TRUE(script.sent.value("YDYSF").contains(QByteArray("\xBC\xD7\xD2\xA9")));
    // JBTC is fields 29 and 33, 10 + 0.25. DETC is fields 30 to 32, 2 + 1 + 0.5. TCZF is their
    // sum, 13.75, and HJ adds the account's 15 and the cash 9 to it, giving 37.75.
    EXPECT_DOUBLE_EQ(result.shares.JBTC, 10.25);
    EXPECT_DOUBLE_EQ(result.shares.DETC, 3.5);
    EXPECT_DOUBLE_EQ(result.shares.TCZF, 13.75);
    EXPECT_DOUBLE_EQ(result.shares.GRZF, 15);
    EXPECT_DOUBLE_EQ(result.shares.ZFZF, 9);
    EXPECT_DOUBLE_EQ(result.shares.GRZHYE, 85.5);
    EXPECT_DOUBLE_EQ(result.shares.HJ, 37.75);
    // The balance of 12.5 read from the card is replaced by the one in the settlement's answer.
    EXPECT_DOUBLE_EQ(dm->InsuredPerson.AccountBalance, 85.5);
    EXPECT_EQ(result.VisitNumber, "MZ01");
    EXPECT_EQ(result.SettlementNumber, "JS01");
    EXPECT_TRUE(result.settledAtVendor);
    EXPECT_TRUE(prompter.texts().isEmpty());
}

TEST_P(ChinaSoftModule, SettlementAnswersThatFail)
{
    ASSERT_TRUE(readCard());
    RowSet header(conn()), lines(conn());
    fillSale(header, lines);
    QMap<int, QString> noNumbers = kShares;
    // One share is a word and the other empty; both are named in a single message, with the value
    // found in brackets.
    noNumbers[29] = "十";
    noNumbers[33] = "";
    struct Case {
        const char* what;
        QString refused;
        QString answer;
        QStringList told;
        QString writtenOff;  // the write-off's input; empty: none
    };
    // A refused settlement has nothing to undo, so no write-off follows. An answer without usable
    // amounts means the centre did settle, so it is cancelled at once by its settlement number. In
    // the short answer field 16 is missing too, and the write-off goes out with that last field
    // empty.
    const Case cases[] = {
        {"refused", "余额不足", {}, {"医保结算出错：余额不足!"}, {}},
        {"no numbers", {}, settleAnswer(noNumbers),
         {"医保结算出错：返回的金额不是数字：本次基金支付[十]、离休干部单独统筹支付[]，结算已冲销!"},
         "P001|李四|C-77|330100|JS01"},
        {"short", {}, "0",
         {"医保结算出错：返回的金额不是数字：账户余额[]、本次帐户支付[]、本次现金支付[]、本次基金支付[]、大病基金支付[]、"
          "救助金额[]、单位补充医保支付[]、离休干部单独统筹支付[]，结算已冲销!"},
         "P001|李四|C-77|330100|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script.refused.clear();
        if (!c.refused.isEmpty())
            script.refused["YDYSF"] = c.refused;
        script.answers["YDYSF"] = c.answer;
        // The calls are cleared for each case, or the write-off of an earlier one would be counted
        // again.
        script.calls.clear();
        prompter.clear();
        CheckoutSettlement result;
        // A value the answers don't contain shows whether a failed settlement wrote to the result.
        result.shares.GRZF = 7;
        EXPECT_FALSE(settle(header, lines, result));
        EXPECT_EQ(prompter.texts(), c.told);
        EXPECT_DOUBLE_EQ(result.shares.GRZF, 7) << "nothing booked";
        EXPECT_FALSE(result.settledAtVendor);
        EXPECT_EQ(script.calls.contains("apply:YDSFCX"), !c.writtenOff.isEmpty());
        if (!c.writtenOff.isEmpty()) {
            EXPECT_EQ(script.inputOf("YDSFCX"), c.writtenOff);
        }
    }
}

TEST_P(ChinaSoftModule, TheWriteOffHandsNoOutputBuffer)
{
    // These five values make up the whole input, in this order, and they come from the stored
    // record: no card is read in this test.
    const QVariantMap record{{"PersonCode", "P001"}, {"PersonName", "李四"}, {"PersonNumber", "C-77"},
                             {"AreaCode", "330100"}, {"SettlementNumber", "JS01"}};
    SettlementOutcome out;
    ASSERT_TRUE(module->Refund(nullptr, record, "XSD001", out));
    EXPECT_EQ(script.inputOf("YDSFCX"), "P001|李四|C-77|330100|JS01");
    EXPECT_TRUE(script.hadInput.value("YDSFCX"));
    EXPECT_FALSE(script.hadOutput.value("YDSFCX"));
    script.refused["YDSFCX"] = QStringLiteral("已冲销");
    // Cancelling at the checkout goes through the same "YDSFCX" call as the refund, so a refusal
    // of that call reaches this path too.
    EXPECT_FALSE(module->CancelCheckout(nullptr, record));
    EXPECT_EQ(prompter.texts(), QStringList{"医保收费冲销出错：已冲销!"});
}

TEST_P(ChinaSoftModule, AValueHoldingASeparatorIsRefused)
{
    ASSERT_TRUE(readCard());
    RowSet header(conn()), lines(conn());
    fillSale(header, lines);
    struct Case {
        const char* column;
        const char* value;
        QString told;
    };
    const Case cases[] = {
        {"YPMC", "甲&药", "医保结算出错：第2行[药品名称]含有分隔符：甲&药!"},
        {"YPMC", "甲|药", "医保结算出错：第2行[药品名称]含有分隔符：甲|药!"},
        {"YPBM", "P;2", "医保结算出错：第2行[药品编码]含有分隔符：P;2!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const QVariant was = lines.value(1, c.column);
        lines.setValue(1, c.column, c.value);
        // The card read is cleared from the calls, so an empty list afterwards proves that the
        // sale was turned down before anything went to the library.
        script.calls.clear();
        prompter.clear();
        CheckoutSettlement result;
        EXPECT_FALSE(settle(header, lines, result));
        EXPECT_EQ(prompter.texts(), QStringList{c.told});
        EXPECT_TRUE(script.calls.isEmpty());
        // The good value is put back so that the next case has a single bad one.
        lines.setValue(1, c.column, was);
    }
}

// The password is read at every init until one succeeds, then neither again; a new instance
// starts over; the library is closed silently whether or not it was initialised.
TEST_P(ChinaSoftModule, TheInitReadsThePasswordUntilItSucceeds)
{
    QString member, card;
    WriteSecretKey(*dm->IniDefault, "YB", "Password", "");
    EXPECT_FALSE(module->ReadCard(nullptr, member, card, 0));
    EXPECT_EQ(prompter.texts(), QStringList{"请先在[账套选项-医保]中输入[登录密码]"});
    // The password is still blank here, yet the message names the institution number, so that
    // setting is checked first.
    dm->Settings.YB_UserId.clear();
    prompter.clear();
    EXPECT_FALSE(module->ReadCard(nullptr, member, card, 0));
    EXPECT_EQ(prompter.texts(), QStringList{"请先在[账套选项-医保]中输入[机构编号]"});
    // Both settings are checked before the library object is made, so a missing one never loads
    // it.
    EXPECT_EQ(script.objects, 0);

    dm->Settings.YB_UserId = QStringLiteral("JG01");
    WriteSecretKey(*dm->IniDefault, "YB", "Password", "old");
    script.refused["init"] = QStringLiteral("密码错误");
    prompter.clear();
    EXPECT_FALSE(module->ReadCard(nullptr, member, card, 0));
    EXPECT_EQ(prompter.texts(), QStringList{"初始化医保接口时出错：密码错误!"});
    script.refused.clear();
    WriteSecretKey(*dm->IniDefault, "YB", "Password", "new");
    EXPECT_TRUE(readCard());
    WriteSecretKey(*dm->IniDefault, "YB", "Password", "");
    EXPECT_TRUE(readCard()) << "the password is not read again";
    // Four reads led to two inits: one with the refused password, one with the corrected one. The
    // last two reads share the successful init, and the single object shows that the library
    // stayed loaded after the refusal.
    EXPECT_EQ(script.calls, (QStringList{"init:JG01/old", "init:JG01/new", "apply:YDSFSK", "apply:YDSFSK"}));
    EXPECT_EQ(script.objects, 1);
    script.refused["close"] = QStringLiteral("忙");
    prompter.clear();
    // Destroying the module is what closes the library. The close is made to fail here, and nobody
    // is told.
    module.reset();
    EXPECT_EQ(script.calls.last(), "close");
    EXPECT_TRUE(prompter.texts().isEmpty());

    // Loaded but never initialised: closed all the same.
    WriteSecretKey(*dm->IniDefault, "YB", "Password", "pw1");
    script.calls.clear();
    script.refused["init"] = QStringLiteral("密码错误");
    {
        // The inner block ends this instance's life before the calls are compared, so its close is
        // already among them.
        TFormYB_ChinaSoft other(*dm);
        EXPECT_FALSE(other.ReadCard(nullptr, member, card, 0));
    }
    EXPECT_EQ(script.calls, (QStringList{"init:JG01/pw1", "close"}));
}

// Parameterised tests run through an instantiation, so without this line none of the tests above
// would be executed.
INSTANTIATE_BOTH_KINDS(ChinaSoftModule);

}  // namespace
