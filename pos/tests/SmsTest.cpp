/*
 * Checks the text-message code from its plain rules up to whole sends. The first four tests call
 * rule functions directly; the others run on a fixture that writes an SMS account into the
 * settings file and points both provider addresses at local fake web peers. A send takes the
 * account from those settings, fills a template from the member's row, looks the account up at the
 * fake cloud and calls one provider, and the tests then read the recorded requests and prompts.
 * Loaded settings live in sms::State(), outside the fixture, so a test that changes them and calls
 * SendSmsText directly has to run LoadSMSSettings(0) first.
 */
#include "sms/SendSMS_OptionForm.h"
#include "sms/SmsService.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "SalesApproval.h"
#include "base/IniFile.h"
#include "base/MD5.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "net/ApiService.h"
#include "session/SystemSettings.h"
#include "ui/InputQueryForm.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using testkit::ScriptedReply;

namespace {

// Pads the index to eight digits after the prefix 139, so index 0 gives 13900000000 and index 249
// gives 13900000249. The numbers are distinct and in order, which lets the batch test tell exactly
// which of them went into which request.
QStringList numbers(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'));
    return out;
}

}  // namespace

// An accepted number has eleven digits. The rows with ten and twelve digits miss that length by
// one on each side, the prefixes 129 and 119 fail at the right length, and the last row has eleven
// characters but begins with 2 and ends in a letter.
TEST(SmsRules, MobileCheck)
{
    const struct {
        const char* mobile;
        bool accepted;
    } cases[] = {
        {"13900001111", true}, {"19900001111", true}, {"14700001111", true}, {"1390000111", false},
        {"12900001111", false}, {"11900001111", false}, {"139000011112", false}, {"", false},
        {"2390000111a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sms::MobileAccepted(c.mobile), c.accepted) << c.mobile;
}

// The text is encoded from its GBK bytes, not UTF-8, so 中 becomes the two bytes d6 d0. A space
// turns into a plus, which is why a literal plus must become %2b or it would be read back as a
// space. Hex digits are lower-case, and some marks such as @ and * pass through while ~, / and the
// comma do not.
TEST(SmsRules, GbkFormEncoding)
{
    const struct {
        QString text;
        const char* encoded;
    } cases[] = {
        {"a b", "a+b"},
        {QStringLiteral("中"), "%d6%d0"},
        {QStringLiteral("【药店】"), "%a1%be%d2%a9%b5%ea%a1%bf"},
        {"!$'()*-.@_", "!$'()*-.@_"},
        {"a&b=c", "a%26b%3dc"},
        {"100%+~/,", "100%25%2b%7e%2f%2c"},
        {"AZaz09", "AZaz09"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sms::GbkFormEncode(c.text), QLatin1String(c.encoded)) << c.text.toStdString();
}

// The part count is the length divided by the part size, rounded up, with 64 characters a part for
// 移动 numbers and 70 for the others. So 65 characters give 2 and 1 parts, 71 give 2 and 2, and 280
// give 5 and 4. A Chinese character counts as one, just like a Latin letter.
TEST(SmsRules, LengthCheck)
{
    // Closes the answer for each non-empty text, within the limit or past it. An empty text gives
    // an empty answer without this note.
    const QString tail = QStringLiteral("\n\n计费标准：1.移动手机，短信内容最多280个字，每64个字1条，计费1次。\n\n"
                                        "          2.电信和联通手机，短信内容最多280个字，每70个字1条，计费1次。");
    // 280 is the last length that gets part counts. At 281 the answer tells the excess instead,
    // 281 - 280 = 1, and gives no counts.
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {QString(65, u'a'), QStringLiteral("检查结果：当前短信内容一共包含65个字。移动手机按2条发送；电信和联通手机按1条发送。") + tail},
        {QString(64, u'a'), QStringLiteral("检查结果：当前短信内容一共包含64个字。移动手机按1条发送；电信和联通手机按1条发送。") + tail},
        {QString(71, u'中'), QStringLiteral("检查结果：当前短信内容一共包含71个字。移动手机按2条发送；电信和联通手机按2条发送。") + tail},
        {QString(280, u'a'), QStringLiteral("检查结果：当前短信内容一共包含280个字。移动手机按5条发送；电信和联通手机按4条发送。") + tail},
        {QString(281, u'a'), QStringLiteral("检查结果：当前短信内容一共包含281个字\n\n，超出规定长度1个字，需要精简。") + tail},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sms::SmsLengthText(c.text), c.expected) << c.text.size();
}

// A reply splits into a code and a reason at a colon or a space; quotes around the reason and a
// closing line break are dropped. A bare code gives a list of one element, so a caller must not
// take the second element for granted.
TEST(SmsRules, ReplySplittingAndReasons)
{
    EXPECT_EQ(sms::SplitReplyA("1:ok"), QStringList({"1", "ok"}));
    EXPECT_EQ(sms::SplitReplyA("-2:\"no money left\""), QStringList({"-2", "no money left"}));
    EXPECT_EQ(sms::SplitReplyA("500\r\n"), QStringList({"500"}));
    EXPECT_EQ(sms::SplitReplyA("0 wrong"), QStringList({"0", "wrong"}));
    EXPECT_EQ(sms::ProviderBReason(102), "短信不足");
    EXPECT_EQ(sms::ProviderBReason(114), "账号被锁，10分钟后登录");
    // A code without a text of its own gives an empty reason, so a notice built from it ends after
    // its opening words, as the 999 case of RefusedBatchStopsTheRest shows.
    EXPECT_EQ(sms::ProviderBReason(115), "");
    EXPECT_EQ(sms::PlainNumber(12.5), "12.5");
    // Nine significant digits: a conversion that keeps the usual six would round this amount or
    // turn it into exponent form.
    EXPECT_EQ(sms::PlainNumber(1234567.25), "1234567.25");
    // The binary sum is slightly more than 0.3, and that remainder must not reach the message
    // text.
    EXPECT_EQ(sms::PlainNumber(0.1 + 0.2), "0.3");
}

namespace {

// An SMS account on both fake providers (A, B on their own ports) and the fake cloud, which knows
// the account; the member M1 王小红 (女) with a mobile and a card; the purchase template is sent at once.
class SmsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // The state is held outside the fixture, so whatever an earlier test loaded would
        // otherwise carry over into this one's sends.
        sms::State() = {};
        useFakeCloud(cloud);
        // A send goes ahead only when this lookup returns an id; MissingSettingsSendNothing swaps
        // in an empty answer to show the refusal.
        cloud.answer("/api/erp/GetSmsUserID", ScriptedReply{200, "U77"});
        // Both providers agree by default, each in its own format: A answers with code 1 and a
        // colon, B with code 100 and a bar.
        providerA.answerAll(ScriptedReply{200, "1:ok"});
        providerB.answerAll(ScriptedReply{200, "100|ok"});
        IniFile& ini = *dm->IniDefault;
        ini.WriteString("Install", "SmsAddressA", QStringLiteral("http://127.0.0.1:%1").arg(providerA.port()));
        // A's address has no closing slash and B's has one. The paths checked later, such as
        // /Balance.asp and /tx/, show that both forms join to a path without a missing or doubled
        // slash.
        ini.WriteString("Install", "SmsAddressB", QStringLiteral("http://127.0.0.1:%1/").arg(providerB.port()));
        ini.WriteString("SMS", "UserId", "corp1");
        ini.WriteString("SMS", "UserName", "店 1");
        // The password is kept sealed in the settings, so it goes in through WriteSecretKey and
        // comes out through ReadSecretKey, never as a plain string.
        WriteSecretKey(ini, "SMS", "Pwd", password);
        ini.WriteInteger("SMS", "ProviderType", 0);
        ini.WriteString("SMS", "Content1", "充值[充值金额]，卡[会员卡号]");
        ini.WriteString("SMS", "Content2", "[会员姓氏][会员称谓]尾号[卡号尾号]消费[消费金额]元");
        // 0 sends nothing, 1 sends at once and 2 asks first. The suffix 1 belongs to the top-up
        // template and 2 to the purchase template.
        ini.WriteInteger("SMS", "SendWay1", 1);
        ini.WriteInteger("SMS", "SendWay2", 1);
        dm->Settings.DWMC = "康泰药房";
        db::exec(conn(), "insert into BM_WLDW (BM, MC, XB, SJ, DWLX, QY_FLAG, CARD_YE, LJJF, SYJF) values "
                         "('M00012', '王小红', '女', '13900001111', 3, 'T', 100.5, 200, 150)");
        member = std::make_unique<RowSet>(conn());
        member->Open("select * from BM_WLDW where BM='M00012'");
    }
    // Clears what would outlive the fixture: the loaded account and the purchase-message sender
    // that the delivery-note test installs. A sender left behind would still be called when a
    // later test notifies a member.
    void TearDown() override
    {
        sms::State() = {};
        SetConsumeSmsSender({});
        DataModuleTest::TearDown();
    }
    void useProviderB() { dm->IniDefault->WriteInteger("SMS", "ProviderType", 1); }
    // Runs the query again on each call, so a test that has just changed the member by SQL sends
    // with the new values. Rows read once in prepare() would still hold the old mobile.
    DataRow m()
    {
        member->Open("select * from BM_WLDW where BM='M00012'");
        return {*member, 0};
    }

    // Holds Chinese characters, a space and an ampersand, so a request that left it unencoded
    // would be cut at the ampersand, where the next field would seem to begin.
    const QString password = QStringLiteral("密 码&1");
    testkit::FakeWebPeer cloud;
    testkit::FakeWebPeer providerA;
    testkit::FakeWebPeer providerB;
    std::unique_ptr<RowSet> member;
};

}  // namespace

// Fills one text made of the whole placeholder list, once as a purchase and once as a top-up. A
// placeholder that does not belong to the kind stays as it is: the purchase keeps [充值金额], the
// top-up keeps [消费金额] and the three points entries. The expected texts follow the list's order, so
// reordering the list breaks them.
TEST_P(SmsTest, PlaceholdersOfBothTemplates)
{
    // Filling a template needs only a row with these columns and the values passed along, so the
    // members here are built in memory and not stored.
    RowSet people(conn());
    people.AddColumn({"BM", "varchar"});
    people.AddColumn({"MC", "varchar"});
    people.AddColumn({"XB", "varchar"});
    people.AddColumn({"CARD_YE", "numeric", 2});
    people.AddColumn({"LJJF", "numeric", 2});
    people.AddColumn({"SYJF", "numeric", 2});
    // The surname is the first two bytes of the name, counting a Chinese character as two: Li Lei
    // gives Li, 欧阳锋 gives 欧, and L王 gives L. The tail is the last four characters of the number
    // shown, or the whole number when it is shorter, as with 77. An empty sex is addressed as 先生.
    const struct {
        const char* code;
        const char* name;
        const char* sex;
        const char* card;
        const char* surname;
        const char* title;
        const char* cardShown;
        const char* tail;
    } cases[] = {
        {"M00012", "王小红", "女", "HY00012345", "王", "女士", "HY00012345", "2345"},
        {"M00013", "欧阳锋", "男", "", "欧", "先生", "M00013", "0013"},  // no card: the member's code
        {"M00014", "Li Lei", "", "77", "Li", "先生", "77", "77"},
        {"M00015", "L王", "女", "C1", "L", "女士", "C1", "C1"},  // half a character is not taken
    };
    const QString all = sms::TemplatePlaceholders().join(u'|');
    for (const auto& c : cases) {
        const int r = people.Append();
        people.setValue(r, "BM", c.code);
        people.setValue(r, "MC", c.name);
        people.setValue(r, "XB", c.sex);
        people.setValue(r, "CARD_YE", 100.5);
        people.setValue(r, "LJJF", 200);
        people.setValue(r, "SYJF", 150);
        sms::TemplateValues v;
        v.cardNumber = c.card;
        v.amount = 35.5;
        v.points = 3;
        v.company = "康泰药房";
        // Hour, minute and second each have one digit, so the expected 09:05:07 also proves the
        // zero padding.
        v.now = QDateTime(QDate(2024, 3, 1), QTime(9, 5, 7));
        const QString purchase = sms::FillTemplate(all, false, {people, r}, v);
        EXPECT_EQ(purchase, QString::fromUtf8(c.name) + "|" + c.surname + "|" + c.title + "|" + c.cardShown + "|" + c.tail +
                                "|2024-03-01 09:05:07|[充值金额]|35.5|100.5|3|200|150|康泰药房")
            << c.name;
        const QString recharge = sms::FillTemplate(all, true, {people, r}, v);
        EXPECT_EQ(recharge, QString::fromUtf8(c.name) + "|" + c.surname + "|" + c.title + "|" + c.cardShown + "|" + c.tail +
                                "|2024-03-01 09:05:07|35.5|[消费金额]|100.5|[本次积分]|[累计积分]|[剩余积分]|康泰药房")
            << c.name;
    }
    // Every occurrence, case-sensitively.
    sms::TemplateValues v;
    // Row 0 is still 王小红. The third bracket has a blank before its end, so it matches no
    // placeholder and stays in the text.
    EXPECT_EQ(sms::FillTemplate("[会员姓名][会员姓名][会员姓名 ]", false, {people, 0}, v), "王小红王小红[会员姓名 ]");
}

// Follows one purchase message from call to notice: the account fields come from the settings, the
// mobile from the member's row and the text from Content2, where card HY00012345 yields the tail
// 2345 and the amount 35.5 appears as given.
TEST_P(SmsTest, PurchaseMessageGoesOutThroughProviderA)
{
    sms::SendConsumeSMS(m(), "HY00012345", 35.5, 3);
    ASSERT_EQ(providerA.requests().size(), 1);
    const auto r = providerA.last();
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, "/");
    EXPECT_EQ(r.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(testkit::GbkFormField(r.query, "CORPID"), "corp1");
    EXPECT_EQ(testkit::GbkFormField(r.query, "USERNAME"), "店 1");
    EXPECT_EQ(testkit::GbkFormField(r.query, "PASSWORD"), password);  // type A: the password itself, encoded
    EXPECT_EQ(testkit::GbkFormField(r.query, "CONTENT"), "王女士尾号2345消费35.5元");
    EXPECT_EQ(testkit::GbkFormField(r.query, "MOBILE"), "13900001111");
    EXPECT_EQ(testkit::GbkFormField(r.query, "sendtime"), "<none>");
    // GbkFormField decodes what it returns, so the raw bytes are checked here as well: 王女士 has to
    // travel as GBK.
    EXPECT_TRUE(r.query.contains("CONTENT=%cd%f5%c5%ae%ca%bf")) << r.query.toStdString();
    EXPECT_EQ(cloud.last().path, "/api/erp/GetSmsUserID");
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, "恭喜你第1次成功发送1条短信！");
    EXPECT_EQ(prompter.last().caption, "提示：");
    EXPECT_TRUE(providerB.requests().isEmpty());
}

// The card is not passed in but looked up by the member's code. The first card is the lowest
// number, not the earliest inserted: C900 goes in before C100, yet C100 is used, and the still
// lower C050 belongs to another member.
TEST_P(SmsTest, TopUpMessageTakesTheMembersFirstCard)
{
    db::exec(conn(), "insert into HY_CARD (CARD, KHBM, KHMC, STATE) values ('C900', 'M00012', '王小红', '在用'), "
                     "('C100', 'M00012', '王小红', '在用'), ('C050', 'M00099', '别人', '在用')");
    sms::SendRechargeSMS(conn(), m(), 200);
    EXPECT_EQ(testkit::GbkFormField(providerA.last().query, "CONTENT"), "充值200，卡C100");
    // With no card left, the member's code takes the card's place in the text.
    db::exec(conn(), "delete from HY_CARD");
    sms::SendRechargeSMS(conn(), m(), 50);
    EXPECT_EQ(testkit::GbkFormField(providerA.last().query, "CONTENT"), "充值50，卡M00012");
}

// Each case spoils one condition and expects silence, neither a request nor a prompt. A template
// of one blank counts as empty.
TEST_P(SmsTest, MessagesThatAreNotSent)
{
    const struct {
        const char* name;
        // Runs after the loop has put the settings and the mobile back, so a case differs from a
        // sendable message in one point only.
        std::function<void()> arrange;
    } cases[] = {
        {"never", [&] { dm->IniDefault->WriteInteger("SMS", "SendWay2", 0); }},
        {"empty template", [&] { dm->IniDefault->WriteString("SMS", "Content2", " "); }},
        {"mobile of 10 digits", [&] { db::exec(conn(), "update BM_WLDW set SJ='1390000111'"); }},
        {"mobile beginning 12", [&] { db::exec(conn(), "update BM_WLDW set SJ='12900001111'"); }},
    };
    for (const auto& c : cases) {
        // Each case alone on the settings and member of the fixture.
        sms::State() = {};
        dm->IniDefault->WriteInteger("SMS", "SendWay2", 1);
        dm->IniDefault->WriteString("SMS", "Content2", "[会员姓名]");
        db::exec(conn(), "update BM_WLDW set SJ='13900001111'");
        c.arrange();
        sms::SendConsumeSMS(m(), "", 1, 0);
        // The peer is not cleared between cases, so a message that slipped out in one case fails
        // the later ones too.
        EXPECT_TRUE(providerA.requests().isEmpty()) << c.name;
        EXPECT_EQ(prompter.count(), 0) << c.name;
    }
    // The same member with every setting in order gets it.
    sms::State() = {};
    // Content2 still holds the loop's [会员姓名], since the last two cases change only the mobile.
    dm->IniDefault->WriteInteger("SMS", "SendWay2", 1);
    db::exec(conn(), "update BM_WLDW set SJ='19900001111'");
    sms::SendConsumeSMS(m(), "", 1, 0);
    EXPECT_EQ(testkit::GbkFormField(providerA.last().query, "MOBILE"), "19900001111");
}

// Way 2 asks before the message goes out. No is the default button, so a careless Enter sends
// nothing; a refusal brings no further notice, and the next purchase asks again.
TEST_P(SmsTest, ConfirmedSendingAsksFirst)
{
    dm->IniDefault->WriteInteger("SMS", "SendWay2", 2);
    prompter.answerNo();
    sms::SendConsumeSMS(m(), "", 1, 0);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, "需要短信提示吗?");
    EXPECT_EQ(prompter.last().caption, "提示：");
    EXPECT_EQ(prompter.last().flags, mb::YesNo | mb::IconQuestion | mb::DefaultButton2);
    EXPECT_TRUE(providerA.requests().isEmpty());
    prompter.answerYes();
    sms::SendConsumeSMS(m(), "", 1, 0);
    EXPECT_EQ(providerA.requests().size(), 1);
}

// Long lists are cut into batches of at most 100 numbers for provider A and 200 for B, so 250
// numbers make 100, 100 and 50, or 200 and 50. The running offset compares each request with its
// own slice, which catches lost, repeated or reordered numbers.
TEST_P(SmsTest, BatchesOfBothProviders)
{
    const struct {
        int type;
        QList<int> batches;
    } cases[] = {{0, {100, 100, 50}}, {1, {200, 50}}};
    for (const auto& c : cases) {
        dm->IniDefault->WriteInteger("SMS", "ProviderType", c.type);
        // SendSmsText is called directly below, so the provider type just written has to be loaded
        // into the state first.
        sms::LoadSMSSettings(0);
        prompter.clear();
        testkit::FakeWebPeer& peer = c.type == 0 ? providerA : providerB;
        peer.clear();
        EXPECT_TRUE(sms::SendSmsText(numbers(250), "通知 a&b", "2024-03-01 10:00:00")) << c.type;
        const auto sent = peer.requests();
        ASSERT_EQ(sent.size(), c.batches.size()) << c.type;
        int from = 0;
        for (int i = 0; i < sent.size(); ++i) {
            // A spells these fields in upper case and B in lower case, while sendtime is lower
            // case for both.
            const QString list = testkit::GbkFormField(sent[i].query, c.type == 0 ? "MOBILE" : "mobile");
            EXPECT_EQ(list, numbers(250).mid(from, c.batches[i]).join(u',')) << c.type << " batch " << i;
            from += c.batches[i];
            EXPECT_EQ(testkit::GbkFormField(sent[i].query, c.type == 0 ? "CONTENT" : "content"), "通知 a&b");
            EXPECT_EQ(testkit::GbkFormField(sent[i].query, "sendtime"), "2024-03-01 10:00:00");
            // Each accepted batch gives its own notice: the third one at A tells of the 50 numbers
            // left over.
            EXPECT_EQ(prompter.prompts()[i].text,
                      QStringLiteral("恭喜你第%1次成功发送%2条短信！").arg(i + 1).arg(c.batches[i]));
        }
        if (c.type == 1) {
            // B is called by POST, yet its fields travel in the query string and the body stays
            // empty.
            EXPECT_EQ(sent[0].method, "POST");
            EXPECT_EQ(sent[0].path, "/tx/");
            EXPECT_TRUE(sent[0].body.isEmpty());
            EXPECT_EQ(sent[0].contentType, "application/x-www-form-urlencoded");
            EXPECT_EQ(testkit::GbkFormField(sent[0].query, "uid"), "corp1");
            // Type B gets the digest of the stored password, upper-case, never the password.
            EXPECT_EQ(testkit::GbkFormField(sent[0].query, "pwd"), StrToMD5Hex(password, ""));
            // Comparing the field with its own upper case pins the letter case even if StrToMD5Hex
            // itself should change; the comparison above would then still agree.
            EXPECT_EQ(testkit::GbkFormField(sent[0].query, "pwd"), testkit::GbkFormField(sent[0].query, "pwd").toUpper());
            // The password would appear in a query only in encoded form, so that is the form
            // searched for.
            EXPECT_FALSE(sent[0].query.contains(sms::GbkFormEncode(password)));
        }
    }
}

// 250 numbers would need three requests at A or two at B. A refusal of the first ends the send:
// one request, one notice and a false result.
TEST_P(SmsTest, RefusedBatchStopsTheRest)
{
    // The notice is a fixed opening plus a reason. For B the reason is looked up by the code
    // before the bar, so the x in 102|x is ignored, and a reply that is no number is shown as it
    // came. For A the reason is the second part of the reply itself.
    const struct {
        int type;
        ScriptedReply reply;
        const char* notice;
    } cases[] = {
        {1, {200, "102|x"}, "不好意思，短信不足"},
        {1, {200, "114"}, "不好意思，账号被锁，10分钟后登录"},
        {1, {200, "999|x"}, "不好意思，"},
        {1, {200, "oops"}, "不好意思，oops"},
        {0, {200, "-3:余额不足"}, "不好意思，余额不足"},
        {0, {200, "0"}, "不好意思，"},
    };
    for (const auto& c : cases) {
        dm->IniDefault->WriteInteger("SMS", "ProviderType", c.type);
        sms::LoadSMSSettings(0);
        testkit::FakeWebPeer& peer = c.type == 0 ? providerA : providerB;
        peer.clear();
        peer.answerAll(c.reply);
        prompter.clear();
        EXPECT_FALSE(sms::SendSmsText(numbers(250), "x")) << c.notice;
        EXPECT_EQ(peer.requests().size(), 1) << c.notice;
        ASSERT_EQ(prompter.count(), 1) << c.notice;
        EXPECT_EQ(prompter.last().text, QString::fromUtf8(c.notice));
        EXPECT_EQ(prompter.last().caption, "提示：");
    }
}

// A failed request has its own wording and a warning icon, unlike a refusal. A's request carries
// the password in its query, so a reason that quoted the address would show it; both the plain and
// the encoded form are looked for.
TEST_P(SmsTest, FailedRequestIsToldWithoutThePassword)
{
    providerA.answerAll(ScriptedReply{500, "boom"});
    sms::LoadSMSSettings(0);
    // 150 numbers make two batches at A, so a send that went on after the failure would leave a
    // second request.
    EXPECT_FALSE(sms::SendSmsText(numbers(150), "x"));
    EXPECT_EQ(providerA.requests().size(), 1);  // nothing more after a failure
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("提交数据失败！原因：")) << prompter.last().text.toStdString();
    EXPECT_FALSE(prompter.last().text.contains(password));
    EXPECT_FALSE(prompter.last().text.contains(sms::GbkFormEncode(password)));
    EXPECT_EQ(prompter.last().flags, mb::IconWarning);
}

TEST_P(SmsTest, MissingSettingsSendNothing)
{
    // An empty provider address names its setting.
    dm->IniDefault->WriteString("Install", "SmsAddressA", "");
    sms::LoadSMSSettings(0);
    EXPECT_FALSE(sms::SendSmsText({"13900001111"}, "x"));
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.contains("[Install] SmsAddressA")) << prompter.last().text.toStdString();

    // The cloud does not know the account.
    prompter.clear();
    // The address is put back so that the empty cloud answer is the only reason left to refuse.
    dm->IniDefault->WriteString("Install", "SmsAddressA", QStringLiteral("http://127.0.0.1:%1").arg(providerA.port()));
    sms::LoadSMSSettings(0);
    cloud.answer("/api/erp/GetSmsUserID", ScriptedReply{200, ""});
    EXPECT_FALSE(sms::SendSmsText({"13900001111"}, "x"));
    EXPECT_EQ(prompter.last().text, "该帐号资料填写不完整,请与技术支持人员联系！");
    EXPECT_EQ(prompter.last().caption, "提示：");
    // The recorded requests were not cleared in between, so this covers both halves of the test.
    EXPECT_TRUE(providerA.requests().isEmpty());
}

// Without a stored account, a send first opens the settings window and then goes on with what was
// left there. The window blocks inside SendConsumeSMS, so its handler has to be queued before the
// call.
TEST_P(SmsTest, EmptyAccountOpensTheSettingsFirst)
{
    dm->IniDefault->WriteString("SMS", "UserId", "");
    // Left empty there: nothing is sent.
    testkit::onNextModal([](QWidget* w) {
        auto* f = qobject_cast<TFormSendSMS_Option*>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), "短信帐户设置");
        // The window shows 99999 for an empty account, so the box has to be cleared by hand for
        // the account to stay empty.
        EXPECT_EQ(f->UserIdEdit->text(), "99999");
        f->UserIdEdit->clear();
        f->BitBtn2->click();
    });
    sms::SendConsumeSMS(m(), "", 1, 0);
    EXPECT_TRUE(providerA.requests().isEmpty());
    EXPECT_EQ(prompter.count(), 0);

    // Filled in: the message goes to that account.
    testkit::onNextModal([](QWidget* w) {
        auto* f = qobject_cast<TFormSendSMS_Option*>(w);
        ASSERT_NE(f, nullptr);
        f->UserIdEdit->setText("corp9");
        f->reject();  // Esc writes as well
    });
    sms::SendConsumeSMS(m(), "", 1, 0);
    ASSERT_EQ(providerA.requests().size(), 1);
    EXPECT_EQ(testkit::GbkFormField(providerA.last().query, "CORPID"), "corp9");
    EXPECT_EQ(dm->IniDefault->ReadString("SMS", "UserId", ""), "corp9");
}

TEST_P(SmsTest, SettingsWindowWritesEveryKeyAndSealsThePassword)
{
    // An empty template makes the window offer the default one, and closing stores that text
    // although nobody typed it.
    dm->IniDefault->WriteString("SMS", "Content1", "");
    {
        TFormSendSMS_Option f(nullptr);
        EXPECT_EQ(f.PwdMsk->echoMode(), QLineEdit::Password);
        EXPECT_EQ(f.PwdMsk->text(), password);
        EXPECT_EQ(f.RichEdit1->toPlainText(), sms::DefaultRechargeTemplate());
        EXPECT_EQ(f.ListBox1->count(), 13);
        EXPECT_TRUE(f.Memo1->isReadOnly());
        EXPECT_FALSE(f.Memo1->toPlainText().isEmpty());
        EXPECT_EQ(TFormSendSMS_Option::itemIndex(f.rbProviderType), 0);
        EXPECT_EQ(TFormSendSMS_Option::itemIndex(f.rbSendWay2), 1);

        // A double click puts the entry at the caret of the box last entered.
        f.show();
        f.RichEdit2->setFocus();
        // The form must notice RichEdit2 taking the focus before the double click, since the entry
        // goes to the box last entered.
        QApplication::processEvents();
        f.RichEdit2->setPlainText("您好");
        f.RichEdit2->moveCursor(QTextCursor::End);
        f.ListBox1->setCurrentRow(4);
        f.ListBox1DblClick();
        EXPECT_EQ(f.RichEdit2->toPlainText(), "您好[卡号尾号]");
        // Adds a line of blanks that must be gone from the stored template.
        f.RichEdit2->appendPlainText("  ");

        f.PwdMsk->setText("新密码9");
        TFormSendSMS_Option::setItemIndex(f.rbProviderType, 1);
        TFormSendSMS_Option::setItemIndex(f.rbSendWay1, 2);
        f.close();
    }
    IniFile& ini = *dm->IniDefault;
    QString stored;
    // The last argument receives the text as it stands in the settings, so the sealed form can be
    // checked beside the password it yields.
    EXPECT_EQ(ReadSecretKey(ini, "SMS", "Pwd", &stored), "新密码9");
    EXPECT_TRUE(stored.startsWith("v1:")) << stored.toStdString();
    EXPECT_FALSE(stored.contains("新密码9"));
    EXPECT_EQ(ini.ReadInteger("SMS", "ProviderType", 0), 1);
    EXPECT_EQ(ini.ReadInteger("SMS", "SendWay1", 0), 2);
    EXPECT_EQ(ini.ReadString("SMS", "Content2", ""), "您好[卡号尾号]");  // trimmed
    EXPECT_EQ(ini.ReadString("SMS", "Content1", ""), sms::DefaultRechargeTemplate());
    // The account was loaded again as the window closed: type B and the new digest.
    EXPECT_EQ(sms::State().providerType, 1);
    EXPECT_EQ(sms::State().password, StrToMD5Hex("新密码9", ""));
}

TEST_P(SmsTest, BalanceSentCountAndPasswordChange)
{
    // At A a bare number is the balance itself. At B the first field is the code and the third the
    // count, so 100|x|321 tells 321, while 100|x has no count and shows nothing.
    const struct {
        int type;
        const char* path;
        ScriptedReply reply;
        std::function<void()> call;
        const char* notice;  // nullptr: nothing shown
    } cases[] = {
        {0, "/Balance.asp", {200, "500"}, sms::QuerySMSBalance, "到目前为止,您还剩余短信500条。"},
        {0, "/Balance.asp", {200, "-1:帐号错误"}, sms::QuerySMSBalance, "帐号错误。"},
        {1, "/mm/", {200, "100|x|321"}, sms::QuerySMSBalance, "到目前为止,您还剩余短信321条。"},
        {1, "/mm/", {200, "101|x|0"}, sms::QuerySMSBalance, "不好意思，验证失败!可能帐号或密码填写错误。"},
        {1, "/mm/", {200, "100|x"}, sms::QuerySMSBalance, nullptr},
        {1, "/mm/", {200, "105|x|0"}, sms::QuerySMSBalance, ""},
        {1, "/mm/", {200, "100|x|42"}, sms::QuerySMSSentCount, "到目前为止,您已发短信42条。"},
        {0, "", {200, ""}, sms::QuerySMSSentCount, "不好意思，暂不支持该功能!"},
    };
    for (const auto& c : cases) {
        dm->IniDefault->WriteInteger("SMS", "ProviderType", c.type);
        sms::LoadSMSSettings(0);
        testkit::FakeWebPeer& peer = c.type == 0 ? providerA : providerB;
        peer.clear();
        peer.answerAll(c.reply);
        prompter.clear();
        c.call();
        // An empty path marks the query that A does not support: it is answered with a notice and
        // no request is made.
        if (*c.path) {
            ASSERT_EQ(peer.requests().size(), 1) << c.path;
            EXPECT_EQ(peer.last().path, c.path);
        } else {
            EXPECT_TRUE(peer.requests().isEmpty());
        }
        // A null notice means no box at all; an empty string means one box with an empty text, as
        // for code 105.
        if (c.notice) {
            ASSERT_EQ(prompter.count(), 1) << c.path;
            EXPECT_EQ(prompter.last().text, QString::fromUtf8(c.notice));
        } else {
            EXPECT_EQ(prompter.count(), 0) << c.path;
        }
    }
    // The last case cleared only A, so B's last request is still the sent-count query. It shares
    // the path /mm/ with the balance query, and cmd tells them apart.
    EXPECT_EQ(testkit::GbkFormField(providerB.last().query, "cmd"), "send");

    // The password change at type B: the new one goes as typed (encoded), the stored one stays.
    dm->IniDefault->WriteInteger("SMS", "ProviderType", 1);
    sms::LoadSMSSettings(0);
    providerB.clear();
    // The table left B answering with a count, so a plain success reply is set for the password
    // change.
    providerB.answerAll(ScriptedReply{200, "100|ok"});
    prompter.clear();
    testkit::onNextModal([](QWidget* w) {
        auto* f = qobject_cast<TFormInputQuery*>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), "修改密码");
        EXPECT_EQ(f->Edit1->echoMode(), QLineEdit::Password);
        f->Edit1->setText("新 1");
        f->btOK->click();
    });
    sms::ChangeSMSPassword();
    ASSERT_EQ(providerB.requests().size(), 1);
    EXPECT_EQ(providerB.last().path, "/pw/");
    EXPECT_EQ(testkit::GbkFormField(providerB.last().query, "newpwd"), "新 1");
    EXPECT_EQ(prompter.last().text, "修改密码成功!");
    EXPECT_EQ(ReadSecretKey(*dm->IniDefault, "SMS", "Pwd"), password);
    // Cancelled: nothing goes out.
    providerB.clear();
    testkit::onNextModal([](QWidget* w) { qobject_cast<TFormInputQuery*>(w)->btCanel->click(); });
    sms::ChangeSMSPassword();
    EXPECT_TRUE(providerB.requests().isEmpty());
}

// The approval hands over the sale's header and a card number. The member is found through DWBM,
// which gives the mobile, while the amount and the points come from the header.
TEST_P(SmsTest, DeliveryNoteApprovalSendsThePurchaseMessage)
{
    sms::RegisterSmsService();
    RowSet header(conn());
    header.AddColumn({"DWBM", "varchar"});
    header.AddColumn({"ZJE", "numeric", 2});
    header.AddColumn({"BCJF", "numeric", 2});
    const int r = header.Append();
    header.setValue(r, "DWBM", "M00012");
    header.setValue(r, "ZJE", 88.8);
    header.setValue(r, "BCJF", 8);
    dm->IniDefault->WriteString("SMS", "Content2", "[会员卡号]消费[消费金额]积分[本次积分]");
    sales::NotifyMember(conn(), header, false, "HY0042");
    ASSERT_EQ(providerA.requests().size(), 1);
    EXPECT_EQ(testkit::GbkFormField(providerA.last().query, "CONTENT"), "HY0042消费88.8积分8");
    EXPECT_EQ(testkit::GbkFormField(providerA.last().query, "MOBILE"), "13900001111");
}

// GoogleTest runs the TEST_P tests only for the parameters given here.
INSTANTIATE_BOTH_KINDS(SmsTest);
