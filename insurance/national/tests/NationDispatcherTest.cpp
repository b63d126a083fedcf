/*
 * Checks what the client of the dispatcher service sends and how it reports the outcome, using a
 * peer that records requests in order. A call passes the settings check, signs in if no sign
 * number is held, sends an Init and then its own request; a failure on the way stops the rest. The
 * caller gets a JSON object with code, message and perhaps output, while LastDelivery tells
 * whether the request was answered, sent without an answer, or not sent. Tests that are not about
 * the sign-in set SignNo beforehand to skip it. The last test reaches the same path through the
 * prescription assistant, which reports success as "0" instead of "1".
 */
#include "NationFixture.h"
#include "YB_MedInsureApi.h"
#include "YB_Nation.h"

#include "session/PrescriptionAssistant.h"

#include "LogFolder.h"
#include "FakeWebPeer.h"

#include <QJsonArray>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

using namespace nationtest;
using nation::Delivery;
using testkit::NationReply;

namespace {

// The answer's message is the expected text, or begins with it when that ends in "…".
void expectMessage(const QJsonObject& out, const QString& expected)
{
    // The ellipsis is one UTF-16 unit, so chopped(1) removes just that: "，超时…" at the end of an
    // expected text accepts whatever follows "，超时".
    if (expected.endsWith(u'…')) {
        EXPECT_TRUE(message(out).startsWith(expected.chopped(1))) << show(out);
    } else {
        EXPECT_EQ(message(out), expected) << show(out);
    }
}

class NationDispatcher : public NationTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first and the trade type is cleared after it, the same order as
        // after completeSettings further down. The Init test relies on this when it expects
        // YB_TradeType as an empty string.
        NationTest::SetUp();
        settings().YB_TradeType.clear();
    }
    // Gives the request names in the order of arrival. Tests compare the whole list, so a surplus
    // request fails them just as a missing or misplaced one does.
    QStringList names() const
    {
        QStringList out;
        for (const testkit::NationRequest& r : peer.requests())
            out << r.name;
        return out;
    }
};

TEST_F(NationDispatcher, InitPrecedesEveryCallAndTheFirstCallSignsIn)
{
    api->BillId = QStringLiteral("XS 01");
    // No sign number is held yet, so one call makes four requests: an Init with an empty sign_no,
    // the sign-in 9001 that yields SN1, a second Init that carries SN1, and then 2101 itself.
    const QJsonObject out = api->CallTrans(QStringLiteral("2101"), QJsonObject{{"a", "1"}});
    EXPECT_EQ(code(out), "1") << show(out);
    // The sign-in's own init does not sign in again.
    EXPECT_EQ(names(), (QStringList{"MiBusinessService/Init", "9001", "MiBusinessService/Init", "2101"}));
    const QList<testkit::NationRequest> seen = peer.requests();
    EXPECT_EQ(seen[0].message.value("sign_no").toString(), "");
    EXPECT_EQ(seen[2].message.value("sign_no").toString(), "SN1");
    const testkit::NationRequest& call = seen[3];
    // A numbered transaction goes to the common route, with its controller in a field and the
    // caller's object unwrapped as the message. Region, area and root flag have defaults when the
    // caller leaves them out.
    EXPECT_EQ(call.route, "/Dispatcher");
    EXPECT_EQ(call.field("controller"), "MiBusinessApi");
    EXPECT_EQ(call.field("action"), "");
    EXPECT_EQ(call.field("regionCode"), "");
    EXPECT_EQ(call.field("areaCode"), "");
    EXPECT_EQ(call.field("isRoot"), "0");
    EXPECT_EQ(call.message, (QJsonObject{{"a", "1"}}));
    // The id kept is the one the transaction carried, not the sign-in's drawn on the way.
    EXPECT_EQ(call.msgid, api->MsgId);
    EXPECT_NE(seen[1].msgid, api->MsgId);
    // The interface opening on the way clears the bill id, after this call took it.
    EXPECT_EQ(seen[3].billId, "XS 01");
    EXPECT_EQ(seen[1].billId, "");
    EXPECT_EQ(api->BillId, "");

    peer.clear();
    // The bill id has to be set again for each call, because the one before left it empty. With
    // SN1 now held, 9001 drops out, but the Init still goes ahead of the transaction.
    api->BillId = QStringLiteral("XS 02");
    // The two codes arrive as regionCode and areaCode in that order, and true becomes isRoot "1".
    api->CallTrans(QStringLiteral("2102"), {}, QStringLiteral("420105"), QStringLiteral("110000"), true);
    EXPECT_EQ(names(), (QStringList{"MiBusinessService/Init", "2102"}));
    EXPECT_EQ(peer.last().field("bill_id"), "XS 02");
    EXPECT_EQ(peer.last().field("isRoot"), "1");
    EXPECT_EQ(peer.last().field("regionCode"), "420105");
    EXPECT_EQ(peer.last().field("areaCode"), "110000");
}

TEST_F(NationDispatcher, TheInitRequestCarriesTheSettingsAndTheLogin)
{
    dm->DBType = 1;
    dm->DBServerName = QStringLiteral("127.0.0.1");
    dm->DatabaseName = QStringLiteral("zt001");
    dm->DBUserID = QStringLiteral("till1");
    // These fields reappear under other names: LocalAdmdvs as YB_ReginCodes, SignNo as sign_no,
    // MdtrtareaAdmvs as region_code and InsuplcAdmdvs as area_code. The values differ, so a swap
    // of the last two would show.
    api->LocalAdmdvs = QStringLiteral("420105,420100");
    api->SignNo = QStringLiteral("SN5");
    api->MdtrtareaAdmvs = QStringLiteral("420105");
    api->InsuplcAdmdvs = QStringLiteral("110000");
    settings().YB_District = QStringLiteral("湖南-停用");
    // The function returns the reason for a failure, and an empty string means that the Init
    // passed.
    EXPECT_EQ(MedInsureInit(*api, false), QString());
    const QJsonObject init = peer.last().message;
    const std::pair<const char*, QString> members[] = {
        {"YB_UserId", "H42010500001"}, {"YB_UserName", QStringLiteral("测试大药房")}, {"YB_UserType", "1"},
        {"YB_District", QStringLiteral("湖南-停用")}, {"YB_TradeType", ""}, {"YB_ReginCodes", "420105,420100"},
        {"YB_Secret", "s&e=c+r t"}, {"YB_PreId", ""}, {"Czybm", "0007"}, {"Czymc", QStringLiteral("张三")},
        {"Czydlmc", "zhangsan"}, {"Czyssbm", "01"}, {"QX_BM", "01,02"}, {"appId", "app1"}, {"appSecret", "s&e=c+r t"},
        {"sign_no", "SN5"}, {"signtype", ""}, {"cainfo", ""}, {"region_code", "420105"}, {"area_code", "110000"},
        {"serverName", "127.0.0.1"}, {"dbName", "zt001"}, {"dbUser", "till1"}, {"dbPassword", ""},
        {"writeLog", "0"}, {"useBatchId", "0"},
    };
    for (const auto& [key, value] : members) {
        // The type is checked before the value because a missing member also reads as an empty
        // string; without this, an absent YB_PreId or cainfo would look correct.
        EXPECT_TRUE(init.value(key).isString()) << key;
        EXPECT_EQ(init.value(key).toString(), value) << key;
    }
    // The one extra member is dbType, the number checked below. Counting the keys also catches a
    // member that is sent but not listed here.
    EXPECT_EQ(init.keys().size(), int(std::size(members)) + 1);
    EXPECT_TRUE(init.value("dbType").isDouble()) << "an integer member";
    EXPECT_EQ(init.value("dbType").toInt(), 1);
}

// The database password is kept sealed and goes to this computer's service only.
TEST_F(NationDispatcher, TheDatabasePasswordGoesToALoopbackServiceOnly)
{
    db::ConnectParams withPassword = database.params();
    withPassword.password = QStringLiteral("db-Pass#1");
    // The connection is reopened with a password and the api renewed after that, so that the api
    // works from the new connection parameters.
    dm->MainConnection.close();
    dm->MainConnection.open(withPassword);
    renew();
    EXPECT_EQ(api->OpenDbPassword(), QStringLiteral("db-Pass#1"));

    testkit::LogFolder log;
    // Logging is switched on, since the later check that the password is missing from the log
    // would prove nothing with the log off.
    settings().YB_WriteLog = true;
    const int port = QUrl(peer.address()).port();
    // Two spellings of this computer on the same port; both must be recognised as local and
    // receive the password.
    for (const QString& address : {peer.address(), QStringLiteral("http://localhost:%1").arg(port)}) {
        settings().YB_ServiceAddress = address;
        EXPECT_EQ(MedInsureInit(*api, false), QString()) << address.toStdString();
        EXPECT_EQ(peer.last().message.value("dbPassword").toString(), QStringLiteral("db-Pass#1"));
    }
    EXPECT_FALSE(log.today().contains(QStringLiteral("db-Pass#1")));

    peer.clear();
    // Just the host name changes, the port stays the same. The call is refused before the Init, so
    // the peer sees no request, the message names the setting, and LastDelivery says that nothing
    // left.
    settings().YB_ServiceAddress = QStringLiteral("http://ferrox.example:%1").arg(port);
    const QJsonObject out = MiUdiUpload(*api, "01", "2026-01-01", "2026-01-31");
    EXPECT_EQ(code(out), "0");
    EXPECT_TRUE(message(out).contains(QStringLiteral("ServiceAddress"))) << message(out).toStdString();
    EXPECT_EQ(api->LastDelivery, Delivery::NotSent);
    EXPECT_TRUE(peer.requests().isEmpty());
}

TEST_F(NationDispatcher, EachRoutineOnItsControllerAndAction)
{
    api->SignNo = QStringLiteral("SN5");  // signed in: the routines that open the interface send at once
    settings().YB_District = QStringLiteral("湖南-停用");
    settings().YB_RxPlatform = QStringLiteral("平台A");
    // Each case pairs a routine with its route and the complete body. The bodies are compared as
    // whole objects, so an added, renamed or missing member fails, and an empty argument such as
    // bill_no must be sent as an empty string.
    const struct {
        const char* name;
        std::function<QJsonObject()> call;
        const char* route;
        QJsonObject body;
    } cases[] = {
        {"UploadPssInfo", [&] { return MiUploadPssInfo(*api, "1", "RK01", "01", "2026-01-01", "2026-01-31"); },
         "MiBusinessService/UploadPssInfo",
         {{"bill_mode", "1"}, {"bill_no", "RK01"}, {"dept_id", "01"}, {"begin_date", "2026-01-01"}, {"end_date", "2026-01-31"}}},
        {"GetUploadedInfo", [&] { return MiGetUploadedInfo(*api, "2", "", "01", "a", "b", "1"); },
         "MiBusinessService/GetUploadedInfo",
         {{"bill_mode", "2"}, {"bill_no", ""}, {"dept_id", "01"}, {"begin_date", "a"}, {"end_date", "b"}, {"is_upload", "1"}}},
        {"GetInvalidInfo", [&] { return MiGetInvalidInfo(*api, "X", "01", "a", "b"); }, "MiBusinessService/GetInvalidInfo",
         {{"bill_no", "X"}, {"dept_id", "01"}, {"begin_date", "a"}, {"end_date", "b"}}},
        {"DeleteUploadedInfo", [&] { return MiDeleteUploadedInfo(*api, "3", "X", "01", "a", "b"); },
         "MiBusinessService/DeleteUploadedInfo",
         {{"bill_mode", "3"}, {"bill_no", "X"}, {"dept_id", "01"}, {"begin_date", "a"}, {"end_date", "b"}}},
        {"TrxSubmit", [&] { return MiTrxSubmit(*api, "7"); }, "MiAssistant/TrxSubmit",
         {{"id", "7"}, {"platform", QStringLiteral("平台A")}}},
        {"TrxDownloadImage", [&] { return MiTrxDownloadImage(*api, "7"); }, "MiAssistant/TrxDownloadImage",
         {{"id", "7"}, {"platform", QStringLiteral("平台A")}}},
        {"TrxCreateQrcode", [&] { return MiTrxCreateQrcode(*api, "R1", "01"); }, "MiAssistant/TrxCreateQrcode",
         {{"rx_id", "R1"}, {"dept_id", "01"}, {"platform", QStringLiteral("平台A")}}},
        // The district goes with its suffix.
        {"UdiUpload", [&] { return MiUdiUpload(*api, "01", "a", "b"); }, "MiAssistant/UdiUpload",
         {{"district", QStringLiteral("湖南-停用")}, {"dept_id", "01"}, {"begin_date", "a"}, {"end_date", "b"}}},
        {"helper", [&] { return api->CallHelper("GetFileBytes", {{"filename", "a.txt"}}); }, "MiAssistant/GetFileBytes",
         {{"filename", "a.txt"}}},
        {"e-voucher", [&] { return api->CallECCode("cn.nhsa.ec.query", {{"q", "1"}}); }, "MiECCodeApi/", {{"q", "1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that the list holds exactly the Init and the routine's own
        // request.
        peer.clear();
        const QJsonObject out = c.call();
        EXPECT_EQ(code(out), "1") << show(out);
        EXPECT_EQ(names(), (QStringList{"MiBusinessService/Init", QString::fromUtf8(c.route)}));
        EXPECT_EQ(peer.last().message, c.body);
    }
    // Reads the request left by the last case of the table, so the e-voucher case has to stay
    // last. The address contains ? and &, and has to arrive in one piece; unescaped, y=2 would
    // become a field of its own.
    EXPECT_EQ(peer.last().field("url"), "http://ec.example/api?x=1&y=2");
    EXPECT_EQ(peer.last().field("transType"), "cn.nhsa.ec.query");
}

TEST_F(NationDispatcher, RepliesAndFailures)
{
    api->SignNo = QStringLiteral("SN5");
    // A refusal still counts as Answered and may bring output, because the service has spoken. An
    // empty, unreadable, dropped or late reply is SentNoAnswer: the request went out and may have
    // been carried out, so a caller must not treat it like NotSent.
    const struct {
        const char* name;
        NationReply reply;
        const char* code;
        bool output;
        const char* message;  // "" when any; ending in "…": its beginning
        Delivery delivery;
    } cases[] = {
        {"without data", NationReply::raw("{\"code\":\"1\"}"), "1", false, "", Delivery::Answered},
        {"refused with data", NationReply::refused("不予结算", QJsonObject{{"a", 1}}), "0", true, "不予结算", Delivery::Answered},
        {"data text", NationReply::text("{\"a\":1}"), "1", true, "", Delivery::Answered},
        {"empty", NationReply::raw(""), "0", false, "连接[澜衡企业管理信息系统功能扩展器]失败", Delivery::SentNoAnswer},
        {"not JSON", NationReply::raw("oops"), "0", false, "", Delivery::SentNoAnswer},
        // Reached, but no answer: the transport's own text, not the connection's.
        {"dropped", NationReply::output(QJsonObject()).dropped(), "0", false, "访问网络服务失败：127.0.0.1/Dispatcher，…",
         Delivery::SentNoAnswer},
        {"late", NationReply::output(QJsonObject()).after(1500), "0", false, "访问网络服务失败：127.0.0.1/Dispatcher，超时…",
         Delivery::SentNoAnswer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Short only where the answer is to come too late; a loaded machine still answers the rest.
        net::Transport().timeoutMs = c.reply.delayMs > 0 ? 500 : 10000;
        // Scripts the reply for the transaction alone; the Init before it is still accepted, so
        // the failure falls on the call itself.
        peer.answer(QStringLiteral("2207"), c.reply);
        const QJsonObject out = api->CallTrans(QStringLiteral("2207"), {});
        EXPECT_EQ(code(out), QString::fromUtf8(c.code)) << show(out);
        EXPECT_EQ(out.contains("output"), c.output) << show(out);
        // An empty expected message means that the text is not checked, as for the reply that is
        // not JSON.
        if (*c.message) {
            expectMessage(out, QString::fromUtf8(c.message));
        }
        EXPECT_FALSE(message(out).contains(QStringLiteral("msg_id"))) << "the query stays out of the text";
        EXPECT_EQ(api->LastDelivery, c.delivery);
    }

    // The timeout belongs to the shared transport, and the late case has left it at 500 ms.
    net::Transport().timeoutMs = 10000;

    // An HTTP error status of the call: the transport's text too.
    {
        testkit::FakeWebPeer web;
        // The Init gets status 200 and the transaction gets 500 with a body that reads as a
        // success. The result must be "0", so the HTTP status has to win over the code in the
        // body.
        web.respond(QStringLiteral("/Dispatcher"), [](const testkit::RecordedRequest& r) {
            return r.query.contains(QStringLiteral("controller=MiBusinessService"))
                       ? testkit::ScriptedReply(200, "{\"code\":\"1\"}")
                       : testkit::ScriptedReply(500, "{\"code\":\"1\",\"data\":{}}");
        });
        settings().YB_ServiceAddress = QStringLiteral("http://127.0.0.1:%1").arg(web.port());
        const QJsonObject out = api->CallTrans(QStringLiteral("2207"), {});
        EXPECT_EQ(code(out), "0") << show(out);
        EXPECT_TRUE(message(out).endsWith(QStringLiteral("，HTTP 500"))) << show(out);
        EXPECT_EQ(api->LastDelivery, Delivery::SentNoAnswer);
        // The web peer disappears at the end of this block, so the address goes back to the first
        // peer before that.
        settings().YB_ServiceAddress = peer.address();
    }

    // A refused initialisation: its message, and nothing of the transaction sent.
    peer.forget(QStringLiteral("2207"));
    peer.answer(QStringLiteral("MiBusinessService/Init"), NationReply::refused(QStringLiteral("机构未授权")));
    peer.clear();
    QJsonObject out = api->CallTrans(QStringLiteral("2207"), {});
    // With a sign number held, the refused Init belongs to the call itself, so its own text
    // reaches the caller. The next step clears SignNo and gets the general failure text instead.
    EXPECT_EQ(message(out), QStringLiteral("机构未授权"));
    EXPECT_EQ(api->LastDelivery, Delivery::NotSent);
    EXPECT_EQ(names(), QStringList{"MiBusinessService/Init"});

    // Not signed in: the sign-in fails on the refused init, the call says the interface failed.
    api->SignNo.clear();
    out = api->CallTrans(QStringLiteral("2207"), {});
    EXPECT_EQ(message(out), nation::kInitFailed);
    EXPECT_TRUE(peer.requestsFor(QStringLiteral("2207")).isEmpty());
    EXPECT_TRUE(prompter.prompts().isEmpty()) << "no owner window, no box";

    // The service down: the connection text, taken over from the init; nothing sent.
    api->SignNo = QStringLiteral("SN5");
    // Nothing listens on this port, so the Init already fails to connect. Four different entry
    // points are tried, because each must report the connection text and NotSent and not an
    // unanswered request.
    settings().YB_ServiceAddress = QStringLiteral("http://127.0.0.1:%1").arg(testkit::closedPort());
    for (const auto& call : std::initializer_list<std::function<QJsonObject()>>{
             [&] { return api->CallTrans("2207", {}); }, [&] { return MiTrxSubmit(*api, "1"); },
             [&] { return MiUploadPssInfo(*api, "1", "", "", "", ""); }, [&] { return api->CallHelper("UnzipFile", {}); }}) {
        out = call();
        EXPECT_EQ(code(out), "0");
        EXPECT_EQ(message(out), nation::kConnectFailed);
        EXPECT_EQ(api->LastDelivery, Delivery::NotSent);
    }
}

// On the GUI thread a refused settings check is shown (also with no owner window), and the call
// fails as the interface's failure without sending anything.
TEST_F(NationDispatcher, ARefusedSettingsCheckSendsNothing)
{
    // One missing setting is enough: the check comes before the sign-in and the Init, so not a
    // single request is recorded and one box names the field.
    settings().YB_UserId.clear();
    const QJsonObject out = api->CallTrans(QStringLiteral("1101"), {});
    EXPECT_EQ(code(out), "0");
    EXPECT_EQ(message(out), nation::kInitFailed);
    EXPECT_EQ(api->LastDelivery, Delivery::NotSent);
    EXPECT_TRUE(peer.requests().isEmpty());
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先在[账套选项-医保]中填写[定点医疗机构编码]!"));
}

// The settlement dialog reads the person on a worker thread: there the settings check, the
// opening and the sign-in build no box, and the failure carries their reason instead.
TEST_F(NationDispatcher, OffTheGuiThreadTheInitialisationIsQuiet)
{
    // Each arrange function breaks one step and leaves the others working, from the settings
    // through the opening to the sign-in. In the last case signinoutb is plain text, so the reply
    // counts as a success but yields no sign number.
    const struct {
        const char* name;
        std::function<void()> arrange;
        QString reason;  // empty: the call passes; ending in "…": its beginning
    } cases[] = {
        {"passes", [] {}, {}},
        {"settings", [&] { settings().YB_UserId.clear(); },
         QStringLiteral("请先在[账套选项-医保]中填写[定点医疗机构编码]!")},
        {"opening", [&] { settings().YB_District = QStringLiteral("江西"); province->opens = false; },
         QStringLiteral("未能打开医保接口(fsiapidll.dll)!")},
        {"server", [&] { settings().YB_District = QStringLiteral("广西"); province->opens = false; },
         QStringLiteral("打开医保读卡接口失败!，无法创建[YinHai.XJ.Actual.Interface.New]")},
        {"sign-in refused", [&] { peer.answer(QStringLiteral("9001"), NationReply::refused(QStringLiteral("机构编码错误"))); },
         QStringLiteral("签到失败，机构编码错误")},
        {"sign_no unreadable",
         [&] { peer.answer(QStringLiteral("9001"), NationReply::output(QJsonObject{{"signinoutb", "none"}})); },
         QStringLiteral("签到失败，Api返回结果：…")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts settings, province and sign-in reply back to a working state, so that one case's
        // failure does not carry over. Then the order matters: arrange first, renew so that the
        // api starts from the changed settings, and clear the records last.
        completeSettings(settings(), peer.address());
        settings().YB_TradeType.clear();
        province->opens = true;
        peer.forget(QStringLiteral("9001"));
        c.arrange();
        renew();
        peer.clear();
        prompter.clear();
        QJsonObject out;
        // The call runs on a new thread and writes to out by reference, which is read after wait()
        // has returned. Meanwhile this thread sits in wait() and handles no events, so a worker
        // that needed the GUI thread would hang here.
        std::unique_ptr<QThread> worker(QThread::create([&] { out = api->CallTrans(QStringLiteral("1101"), {}); }));
        worker->start();
        worker->wait();
        EXPECT_TRUE(prompter.prompts().isEmpty()) << prompter.texts().join(u'|').toStdString();
        if (c.reason.isEmpty()) {
            EXPECT_EQ(code(out), "1") << show(out);
            EXPECT_EQ(peer.requestsFor(QStringLiteral("1101")).size(), 1);
            continue;
        }
        EXPECT_EQ(code(out), "0");
        // The reason follows the general text after a comma; for the refused sign-in the message
        // ends in "，签到失败，机构编码错误". The worker thread has no box, so this is where the user's
        // explanation has to come from.
        expectMessage(out, nation::kInitFailed + QStringLiteral("，") + c.reason);
        EXPECT_EQ(api->LastDelivery, Delivery::NotSent);
        EXPECT_TRUE(peer.requestsFor(QStringLiteral("1101")).isEmpty());
    }
}

}  // namespace

// The prescription assistant the platform registers answers in its own shape through the
// dispatcher, whatever vendor runs: the dispatcher's success as "0" with its data, any failure
// as a refusal with the reason (never as a success).
TEST_F(NationDispatcher, ThePrescriptionAssistantAnswersInItsOwnShape)
{
    api->SignNo = QStringLiteral("SN5");
    settings().YB_RxPlatform = QStringLiteral("鹤汀云诊");
    // No insurance vendor is chosen and no module started; the registration alone must make the
    // assistant available.
    settings().InsuranceVendor = QStringLiteral("无");
    RegisterNationalInsurance();
    std::unique_ptr<PrescriptionAssistant> assistant = PrescriptionAssistants::Create();
    ASSERT_NE(assistant, nullptr);
    AssistantAnswer answer;

    // The data is itself JSON text, a quoted string, so the assistant has to parse it and return
    // R55 without the quotes.
    peer.answer("MiAssistant/TrxSubmit", NationReply::text("\"R55\""));
    ASSERT_TRUE(assistant->MiTrxSubmit("CF1", answer));
    EXPECT_EQ(answer.code, "0");
    EXPECT_EQ(answer.data.toString(), "R55");
    EXPECT_EQ(peer.last().message, (QJsonObject{{"id", "CF1"}, {"platform", QStringLiteral("鹤汀云诊")}}));

    peer.answer("MiAssistant/TrxCreateQrcode", NationReply::output(QJsonObject{{"url", "https://qr.example/1.png"}}));
    ASSERT_TRUE(assistant->MiTrxCreateQrcode("CF1", "01", answer));
    EXPECT_EQ(answer.code, "0");
    EXPECT_EQ(answer.data.toMap().value("url").toString(), "https://qr.example/1.png");

    peer.answer("MiAssistant/TrxDownloadImage", NationReply::refused(QStringLiteral("无图片")));
    // The method returns true for a refusal as well, so success has to be read from the answer's
    // code and not from the return value.
    ASSERT_TRUE(assistant->MiTrxDownloadImage("HT1", answer));
    EXPECT_NE(answer.code, "0");
    EXPECT_EQ(answer.message, QStringLiteral("无图片"));
    // The same answer object still held the url from the call before, so a refusal has to reset
    // the data and not just set code and message.
    EXPECT_FALSE(answer.data.isValid());

    // The service not there: a refusal too.
    settings().YB_ServiceAddress = QStringLiteral("http://127.0.0.1:1");
    ASSERT_TRUE(assistant->MiTrxDownloadImage("HT1", answer));
    EXPECT_NE(answer.code, "0");
    EXPECT_FALSE(answer.message.isEmpty());
    // The assistant registry is static, so the entry is removed for the tests that run later in
    // the same process.
    PrescriptionAssistants::Unregister();
}
