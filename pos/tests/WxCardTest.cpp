/*
 * Tests the two calls to the coupon service, reading a coupon's value and consuming it, against a
 * fake web peer. A test scripts the reply for a path, makes the call, then checks the result, the
 * recorded request and the messages shown. The service address comes from the ini file and the
 * account from the data module's settings, so both must be in place before a call. The last test
 * uses no fixture, as it also needs a database with an open transaction.
 */
#include "wx/WxCard.h"

#include "FakeWebPeer.h"
#include "LogFolder.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "base/IniFile.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "net/Http.h"
#include "session/DMForm.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using testkit::ScriptedReply;

namespace {

// The values of a form field in a recorded query ("+" a blank, %-bytes UTF-8).
QStringList fields(const QString& query, const QString& name)
{
    QStringList out;
    // Splitting comes before decoding, so an encoded ampersand stays inside its value while a bare
    // one starts a new field. Repeated names give several entries, which lets a test see an
    // injected field.
    for (const QString& item : query.split(u'&')) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 0 || item.left(eq) != name)
            continue;
        QByteArray raw = item.mid(eq + 1).toLatin1();
        // This must precede the percent-decoding. Afterwards a real plus, sent as %2B, could no
        // longer be told from a blank.
        raw.replace('+', ' ');
        out << QString::fromUtf8(QByteArray::fromPercentEncoding(raw));
    }
    return out;
}

// The coupon service is the fake peer behind http://coupons.wx.test; the shop's account is "acc 1".
class WxCardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dm = folder.makeDataModule();
        dm->Settings.SMS_msgCodeId = "acc 1";
        peer.route(".test");
    }
    // Releases the data module while the peer and the prompter still exist. Members are destroyed
    // in reverse order, so otherwise both would be gone before it.
    void TearDown() override { dm.reset(); }
    // Looks at the latest request only and yields an empty string if the field is absent.
    QString field(const QString& name) const { return fields(peer.last().query, name).value(0); }

    testkit::ProgramFolder folder{"[Install]\nWxCardAddress=http://coupons.wx.test/\n"};
    std::unique_ptr<TFormDM> dm;
    testkit::FakeWebPeer peer;
    testkit::ScriptedPrompter prompter;
};

}  // namespace

// Only a retcode of 0, as text or as number, refuses the coupon; a missing one or 7 counts as
// success. The value may be a number or text, so "3" is read as 3. Empty, unreadable or non-object
// answers mean not found and raise nothing.
TEST_F(WxCardTest, ValueFromTheCardInfo)
{
    const struct {
        const char* name;
        ScriptedReply reply;
        bool found;
        double value;
    } cases[] = {
        {"a coupon", {200, R"({"retcode":"1","privateInfo":{"reduce_cost":10}})"}, true, 10},
        {"no retcode", {200, R"({"privateInfo":{"reduce_cost":25.5}})"}, true, 25.5},
        {"another retcode", {200, R"({"retcode":7,"privateInfo":{"reduce_cost":"3"}})"}, true, 3},
        {"retcode text 0", {200, R"({"retcode":"0","retmsg":"已核销","privateInfo":{"reduce_cost":10}})"}, false, 0},
        {"retcode number 0", {200, R"({"retcode":0,"privateInfo":{"reduce_cost":10}})"}, false, 0},
        {"an empty answer", {200, ""}, false, 0},
        {"no JSON", {200, "<html>busy</html>"}, false, 0},
        {"a JSON list", {200, "[1,2]"}, false, 0},
    };
    for (const auto& c : cases) {
        peer.answer("/api/WxCard/GetCardInfo", c.reply);
        double value = -1;
        EXPECT_EQ(wx::GetWxCardValue("C123456789012", value), c.found) << c.name;
        if (c.found) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.name;
        }
        // Checked for the failing rows too, because the request is the same whatever the answer.
        EXPECT_EQ(peer.last().method, "GET") << c.name;
        EXPECT_EQ(peer.last().host, "coupons.wx.test") << c.name;
        EXPECT_EQ(field("code"), "C123456789012") << c.name;
        EXPECT_EQ(field("type"), "cash") << c.name;
        EXPECT_EQ(field("account_id"), "acc 1") << c.name;
    }
    // A coupon that is not found brings up no box, so telling the user is left to the caller.
    EXPECT_EQ(prompter.count(), 0);
}

// A typed code may contain characters that separate form fields. Unless it is encoded, this one
// would add a second type and a second account_id to the query; comparing whole lists shows that
// each name occurs exactly once.
TEST_F(WxCardTest, TypedCodeStaysOneValue)
{
    peer.answerJson("/api/WxCard/GetCardInfo", R"({"privateInfo":{"reduce_cost":1}})");
    double value = 0;
    ASSERT_TRUE(wx::GetWxCardValue("C1&type=gift&account_id=other", value));
    const QString q = peer.last().query;
    EXPECT_EQ(fields(q, "code"), QStringList{"C1&type=gift&account_id=other"});
    EXPECT_EQ(fields(q, "type"), QStringList{"cash"});
    EXPECT_EQ(fields(q, "account_id"), QStringList{"acc 1"});
    peer.answerJson("/api/WxCard/Consume", R"({"retcode":"1"})");
    EXPECT_EQ(wx::ConsumeWxCard("C2&account_id=x"), wx::ConsumeResult::Consumed);
    EXPECT_EQ(fields(peer.last().query, "account_id"), QStringList{"acc 1"});
    EXPECT_EQ(field("code"), "C2&account_id=x");
}

// Without an account neither call may reach the service; the user is told which setting to fill
// in.
TEST_F(WxCardTest, NoAccountSendsNothing)
{
    dm->Settings.SMS_msgCodeId.clear();
    double value = 0;
    EXPECT_FALSE(wx::GetWxCardValue("C1", value));
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, "请先在帐套选项中填写微信帐号");
    EXPECT_EQ(prompter.last().caption, "提示：");
    // Refused and not Unknown, because nothing was sent and the coupon is certainly not consumed.
    EXPECT_EQ(wx::ConsumeWxCard("C1"), wx::ConsumeResult::Refused);
    EXPECT_EQ(prompter.last().text, "请先在帐套选项中填写微信帐号");
    EXPECT_EQ(prompter.last().caption, "提示");
    EXPECT_TRUE(peer.requests().isEmpty());
}

// Unknown is kept apart from Refused: after an empty or unreadable answer the service may have
// consumed the coupon already. Treating that as a refusal could lead to a second attempt on a
// spent coupon.
TEST_F(WxCardTest, ConsumeHasThreeAnswers)
{
    testkit::LogFolder log;
    const struct {
        const char* name;
        ScriptedReply reply;
        wx::ConsumeResult result;
        const char* message;  // empty: none
    } cases[] = {
        {"consumed", {200, R"({"retcode":"1","retmsg":"ok"})"}, wx::ConsumeResult::Consumed, ""},
        {"consumed without retcode", {200, R"({"retmsg":"ok"})"}, wx::ConsumeResult::Consumed, ""},
        {"refused", {200, R"({"retcode":"0","retmsg":"卡券已核销"})"}, wx::ConsumeResult::Refused, "核销卡券失败，原因：卡券已核销"},
        {"empty", {200, ""}, wx::ConsumeResult::Unknown, "核销卡券的结果未知"},
        {"unreadable", {200, "Service Unavailable"}, wx::ConsumeResult::Unknown, "核销卡券的结果未知"},
    };
    for (const auto& c : cases) {
        // Clears the previous row's message, so that a count of 1 or 0 belongs to this call alone.
        prompter.clear();
        peer.answer("/api/WxCard/Consume", c.reply);
        EXPECT_EQ(wx::ConsumeWxCard("C777"), c.result) << c.name;
        EXPECT_EQ(field("code"), "C777") << c.name;
        if (*c.message) {
            ASSERT_EQ(prompter.count(), 1) << c.name;
            EXPECT_TRUE(prompter.last().text.startsWith(QString::fromUtf8(c.message))) << c.name;
            EXPECT_EQ(prompter.last().caption, "提示") << c.name;
        } else {
            EXPECT_EQ(prompter.count(), 0) << c.name;
        }
    }
    // The code and the unknown result must be in the log, so that the coupon can be looked up
    // later.
    EXPECT_TRUE(log.today().contains("C777")) << log.today().toStdString();
    EXPECT_TRUE(log.today().contains("结果未知"));

    // A posting keeps the box for after its transaction.
    prompter.clear();
    peer.answerJson("/api/WxCard/Consume", R"({"retcode":"0","retmsg":"过期"})");
    PendingMessage pending;
    // Given a PendingMessage, the call puts the text there and shows no box; the result it returns
    // is unaffected.
    EXPECT_EQ(wx::ConsumeWxCard("C778", &pending), wx::ConsumeResult::Refused);
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_EQ(pending.text, "核销卡券失败，原因：过期");
}

// An HTTP error status raises instead of becoming Unknown or not found, and no box is shown.
// Callers have to handle HttpError besides the normal results.
TEST_F(WxCardTest, TransportErrorsRaise)
{
    peer.answer("/api/WxCard/Consume", ScriptedReply{500, "oops"});
    peer.answer("/api/WxCard/GetCardInfo", ScriptedReply{404, ""});
    double value = 0;
    EXPECT_THROW(wx::ConsumeWxCard("C1"), net::HttpError);
    EXPECT_THROW(wx::GetWxCardValue("C1", value), net::HttpError);
    EXPECT_EQ(prompter.count(), 0);

    // No address: the setting is named and nothing goes out.
    peer.clear();
    // The address is read when the call is made, so emptying it now takes effect on the existing
    // data module.
    dm->IniDefault->WriteString("Install", "WxCardAddress", "");
    // Caught by hand because the message has to be examined; EXPECT_THROW would check only the
    // type.
    try {
        wx::GetWxCardValue("C1", value);
        ADD_FAILURE() << "no error";
    } catch (const net::HttpError& e) {
        EXPECT_TRUE(e.message().contains("WxCardAddress")) << e.message().toStdString();
    }
    EXPECT_TRUE(peer.requests().isEmpty());
}

// A consumed coupon cannot be rolled back with the database, so the call is refused while a
// transaction is open.
TEST(WxCardInTransaction, NothingIsSentInsideATransaction)
{
    testkit::ProgramFolder folder{"[Install]\nWxCardAddress=http://coupons.wx.test\n"};
    auto dm = folder.makeDataModule();
    dm->Settings.SMS_msgCodeId = "acc";
    testkit::FakeWebPeer peer;
    peer.route(".test");
    // A success is scripted on purpose: if the request did go out, the call would return Consumed
    // and the expected exception would be missing.
    peer.answerJson("/api/WxCard/Consume", R"({"retcode":"1"})");
    testkit::TestDatabase database{db::Kind::SQLite, testkit::Contents::Empty};
    // The transaction stays open until the end of the test. ConsumeWxCard is given no connection,
    // so it has to notice the open transaction by itself.
    db::Transaction t(database.conn());
    EXPECT_THROW(wx::ConsumeWxCard("C1"), net::HttpError);
    EXPECT_TRUE(peer.requests().isEmpty());
}
