/*
 * Checks how a transaction leaves the program and how its reply is handed back. The trade type and
 * district choose between the Dispatcher, the client-built envelope and the province layer; the
 * fakes for the service and the province record each message so that the tests can compare it
 * member by member. Replies are then read through one shape, with code, message and output, plus
 * LastDelivery, which tells whether the message was answered, sent without a usable answer or not
 * sent. Further tests cover message ids, the log with its secrets removed, and the helper and
 * e-voucher calls.
 */
#include "NationFixture.h"

#include "db/Db.h"
#include "LogFolder.h"
#include "FakeWebPeer.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace nationtest;
using nation::Delivery;
using testkit::NationReply;

namespace {

// The plain input most of these tests send; having no "data" wrapper, it also shows where a route
// adds one.
const QJsonObject kInput{{QStringLiteral("psn_no"), QStringLiteral("P1")}};

class NationTrans : public NationTest {};

// Which way a transaction leaves, by the trade type and the district.
TEST_F(NationTrans, RouteTable)
{
    // With an empty trade type the district does not matter: all six rows go to the Dispatcher.
    // With "旧" the districts part: 湖北, 重庆 and 江西 go to the province layer, the others to
    // /MI_NationTrans. "湖南-停用" travels there as 湖南, without its suffix.
    const struct {
        const char* tradeType;
        const char* district;
        const char* route;  // the fake's route, or "province"
        const char* numberMember;  // the envelope's member holding the number ("" without envelope)
        const char* districtField; // the Ferrox route's district value (decoded)
    } cases[] = {
        {"", "山东", "/Dispatcher", "", ""},
        {"", "湖北", "/Dispatcher", "", ""},
        {"", "重庆", "/Dispatcher", "", ""},
        {"", "江西", "/Dispatcher", "", ""},
        {"", "湖南-停用", "/Dispatcher", "", ""},
        {"", "浙江", "/Dispatcher", "", ""},
        {"旧", "山东", "/MI_NationTrans", "info", "山东"},
        {"旧", "湖北", "province", "infno", ""},
        {"旧", "重庆", "province", "infno", ""},
        {"旧", "江西", "province", "infno", ""},
        {"旧", "湖南-停用", "/MI_NationTrans", "infno", "湖南"},
        {"旧", "浙江", "/MI_NationTrans", "infno", "浙江"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tradeType) + "/" + c.district);
        settings().YB_TradeType = QString::fromUtf8(c.tradeType);
        settings().YB_District = QString::fromUtf8(c.district);
        renew();
        api->SignNo = QStringLiteral("SN-kept");  // no sign-in on the way
        // Both fakes keep their records across renew(); they are emptied so that "exactly one
        // message, on one side only" can be checked for this row.
        province->sent.clear();
        peer.clear();
        const QJsonObject out = api->CallTrans(QStringLiteral("2101"), kInput);
        const QString route = QString::fromUtf8(c.route);
        if (route == QLatin1String("province")) {
            EXPECT_TRUE(peer.requests().isEmpty());
            ASSERT_EQ(province->sent.size(), 1);
            EXPECT_EQ(province->sent[0].message.value(QString::fromUtf8(c.numberMember)).toString(), "2101");
            // The envelope did reach the province layer, but no answer is set there in this test,
            // so the call reports a failed opening: code "0" and NotSent, not SentNoAnswer.
            EXPECT_EQ(code(out), "0");
            EXPECT_TRUE(message(out).startsWith(QStringLiteral("未能打开医保接口("))) << show(out);
            EXPECT_EQ(api->LastDelivery, Delivery::NotSent);
            continue;
        }
        EXPECT_TRUE(province->sent.isEmpty());
        const QList<testkit::NationRequest> seen = peer.requestsFor(QStringLiteral("2101"));
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0].route, route);
        // Ties the id kept in the object to the one on the wire, which is what lets a caller look
        // a transaction up afterwards by MsgId.
        EXPECT_EQ(seen[0].msgid, api->MsgId);
        EXPECT_EQ(code(out), "1") << show(out);
        EXPECT_EQ(api->LastDelivery, Delivery::Answered);
        if (route == QLatin1String("/Dispatcher")) {
            EXPECT_EQ(seen[0].message, kInput) << "the Dispatcher builds the envelope";
            continue;
        }
        const QString member = QString::fromUtf8(c.numberMember);
        // 山东 alone names the number "info" and the rest "infno". The other name must be absent, so
        // an envelope carrying both would fail.
        const QString other = member == QLatin1String("info") ? QStringLiteral("infno") : QStringLiteral("info");
        EXPECT_EQ(seen[0].message.value(member).toString(), "2101");
        EXPECT_FALSE(seen[0].message.contains(other));
        EXPECT_EQ(seen[0].field(QStringLiteral("district")), QString::fromUtf8(c.districtField));
        // field() shows the decoded value; the raw query is checked too, to pin the encoding. The
        // bytes are those of 湖南 in UTF-8, with nothing left of "-停用".
        if (QByteArray(c.district) == "湖南-停用") {
            EXPECT_TRUE(seen[0].query.startsWith(QStringLiteral("district=%E6%B9%96%E5%8D%97&"))) << seen[0].query.toStdString();
        }
    }
    // The district key travels percent-encoded as UTF-8.
    EXPECT_TRUE(peer.last().query.startsWith(QStringLiteral("district=%E6%B5%99%E6%B1%9F&"))) << peer.last().query.toStdString();
}

// Fixes the exact members of the envelope and the query parameters beside it, then the order in
// which the two areas are chosen. The bill id and the secret contain "&", "=", "+" and a blank on
// purpose, to show that they survive the query string.
TEST_F(NationTrans, TheEnvelopeOfTheClientBuiltRoute)
{
    api->SignNo = QStringLiteral("SN9");
    api->CaInfo = QStringLiteral("ca-1");
    api->SignType = QStringLiteral("SM2");
    api->MdtrtareaAdmvs = QStringLiteral("420105");
    api->BillId = QStringLiteral("XS&01=2");
    settings().YB_WriteLog = true;
    settings().RKPH_Auto = true;
    testkit::LogFolder log;
    api->CallTrans(QStringLiteral("2101"), kInput);
    const testkit::NationRequest r = peer.last();
    const QJsonObject& m = r.message;
    const QStringList members = {"infno",        "msgid",  "insuplc_admdvs", "mdtrtarea_admvs", "recer_sys_code",
                                 "dev_no",       "dev_safe_info", "cainfo",  "signtype",        "infver",
                                 "opter_type",   "opter",  "opter_name",     "inf_time",        "fixmedins_code",
                                 "fixmedins_name", "sign_no", "input"};
    // The count and the loop together demand exactly these 18 members: the loop finds a missing
    // one, the count an extra one.
    EXPECT_EQ(m.keys().size(), members.size()) << show(m);
    for (const QString& k : members)
        EXPECT_TRUE(m.contains(k)) << k.toStdString();
    // No insured area has been given yet, neither as an argument nor in the object, so the
    // treatment area 420105 fills both members.
    EXPECT_EQ(m.value("insuplc_admdvs").toString(), "420105");
    EXPECT_EQ(m.value("mdtrtarea_admvs").toString(), "420105");
    EXPECT_EQ(m.value("recer_sys_code").toString(), "MBS_LOCAL");
    EXPECT_EQ(m.value("cainfo").toString(), "ca-1");
    EXPECT_EQ(m.value("signtype").toString(), "SM2");
    EXPECT_EQ(m.value("infver").toString(), "V1.0");
    EXPECT_EQ(m.value("opter_type").toString(), "1");
    EXPECT_EQ(m.value("opter").toString(), "0007");
    EXPECT_EQ(m.value("opter_name").toString(), QStringLiteral("张三"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(m.value("inf_time").toString()).hasMatch());
    EXPECT_EQ(m.value("fixmedins_code").toString(), "H42010500001");
    EXPECT_EQ(m.value("fixmedins_name").toString(), QStringLiteral("测试大药房"));
    EXPECT_EQ(m.value("sign_no").toString(), "SN9");
    EXPECT_EQ(m.value("input").toObject(), kInput);
    EXPECT_EQ(m.value("msgid").toString(), api->MsgId);
    // Every value of the query goes out encoded: a secret or bill id with "&" or "=" stays one value.
    EXPECT_EQ(r.field("appSecret"), QStringLiteral("s&e=c+r t"));
    // A blank goes out as "%20" (the service decodes percent escapes only), a "+" as "%2B".
    EXPECT_TRUE(r.query.contains(QStringLiteral("&appSecret=s%26e%3Dc%2Br%20t&"))) << r.query.toStdString();
    EXPECT_EQ(r.field("appId"), "app1");
    EXPECT_EQ(r.field("billId"), "XS&01=2");
    EXPECT_EQ(r.field("infno"), "2101");
    // A message carrying an encrypted card password is not logged by Ferrox.
    EXPECT_EQ(r.field("writeLog"), "0");
    EXPECT_EQ(r.field("useBatchId"), "1");
    EXPECT_FALSE(r.query.contains(QStringLiteral("&01=")));
    // Ferrox logs the exchange itself.
    EXPECT_EQ(log.today(), QString());
    api->CaInfo.clear();
    // The setting YB_WriteLog has not changed, only CaInfo is now empty; this shows that the "0"
    // above came from the card password and not from the setting.
    api->CallTrans(QStringLiteral("2101"), kInput);
    EXPECT_EQ(peer.last().field("writeLog"), "1");

    // Given areas win over the object's; the person's insured area comes before the institution's.
    api->InsuplcAdmdvs = QStringLiteral("110000");
    api->CallTrans(QStringLiteral("2101"), kInput);
    EXPECT_EQ(peer.last().message.value("insuplc_admdvs").toString(), "110000");
    // The third argument is the treatment area and the fourth the insured area. Both are given
    // here, so 420107 replaces the object's 110000, and 420106 its 420105.
    api->CallTrans(QStringLiteral("2101"), kInput, QStringLiteral("420106"), QStringLiteral("420107"));
    EXPECT_EQ(peer.last().message.value("insuplc_admdvs").toString(), "420107");
    EXPECT_EQ(peer.last().message.value("mdtrtarea_admvs").toString(), "420106");

    // IsRoot: the input is the whole message.
    const QJsonObject whole{{QStringLiteral("infno"), QStringLiteral("9101")}, {QStringLiteral("x"), 1}};
    api->CallTrans(QStringLiteral("9101"), whole, {}, {}, true);
    EXPECT_EQ(peer.last().message, whole);
}

// 湖北 reshapes messages before they reach its province layer. The seven calls below are recorded in
// order, so sent[0] is the rxUndo call and sent[6] the whole message sent as 9101.
TEST_F(NationTrans, HubeiMapsPrescriptionActionsAndShapesItsInput)
{
    settings().YB_District = QStringLiteral("湖北");
    api->MdtrtareaAdmvs = QStringLiteral("420105");
    const QJsonObject data{{QStringLiteral("data"), QJsonObject{{QStringLiteral("a"), QStringLiteral("1")}}}};

    api->CallTrans(QStringLiteral("rxUndo"), kInput);
    api->CallTrans(QStringLiteral("1608"), data);
    // 110000 is passed as the insured area to differ from the treatment area 420105; otherwise the
    // replacement checked below could not be seen.
    api->CallTrans(QStringLiteral("5206"), kInput, {}, QStringLiteral("110000"));
    api->CallTrans(QStringLiteral("2101"), kInput);
    api->CallTrans(QStringLiteral("1618"), data);
    // A whole message: nothing added but the secret; 1618's input is the text of its data.
    const QJsonObject whole{{QStringLiteral("infno"), QStringLiteral("1618")},
                            {QStringLiteral("msgid"), QStringLiteral("M1")},
                            {QStringLiteral("data"), QJsonObject{{QStringLiteral("b"), QStringLiteral("2")}}}};
    api->CallTrans(QStringLiteral("1618"), whole, {}, {}, true);
    api->CallTrans(QStringLiteral("9101"), whole, {}, {}, true);
    // Guards the fixed indexes that follow; with fewer messages they would read past the end of
    // the list.
    ASSERT_EQ(province->sent.size(), 7);
    const QJsonObject undo = province->sent[0].message;
    EXPECT_EQ(undo.value("infno").toString(), "7104");
    EXPECT_EQ(province->sent[0].infno, "7104");
    // The prescription action gets its input wrapped under "data", while the 2101 call, sent[3],
    // passes the same input through unwrapped.
    EXPECT_EQ(undo.value("input").toObject(), (QJsonObject{{QStringLiteral("data"), kInput}}));
    EXPECT_EQ(undo.value("recer_sys_code").toString(), "1");
    EXPECT_EQ(undo.value("cainfo").toString(), QStringLiteral("s&e=c+r t")) << "the 湖北 library reads the secret there";
    // For 1608 and 1618 the "input" member is a string, not an object: the contents of "data"
    // written as compact JSON, with the "data" level itself gone.
    EXPECT_TRUE(province->sent[1].message.value("input").isString());
    EXPECT_EQ(province->sent[1].message.value("input").toString(), QStringLiteral("{\"a\":\"1\"}"));
    // 5206: the insured area sent is the treatment area.
    EXPECT_EQ(province->sent[2].message.value("insuplc_admdvs").toString(), "420105");
    EXPECT_EQ(province->sent[3].message.value("input").toObject(), kInput);
    EXPECT_EQ(province->sent[4].message.value("input").toString(), QStringLiteral("{\"a\":\"1\"}"));
    // The expected messages are built up from the original: the secret in "cainfo" is all that
    // 9101 gains, while 1618 also gains the text of its data as "input". The "data" member stays
    // in both.
    QJsonObject rootSent = whole;
    rootSent.insert(QStringLiteral("cainfo"), QStringLiteral("s&e=c+r t"));
    QJsonObject rootWithText = rootSent;
    rootWithText.insert(QStringLiteral("input"), QStringLiteral("{\"b\":\"2\"}"));
    EXPECT_EQ(province->sent[5].message, rootWithText) << show(province->sent[5].message);
    EXPECT_EQ(province->sent[6].message, rootSent) << show(province->sent[6].message);

    // Elsewhere the action names travel as they are.
    EXPECT_EQ(TYB_NationApi::MapRxAction(nation::District(QStringLiteral("山东")), QStringLiteral("rxUndo")), "rxUndo");
    EXPECT_EQ(TYB_NationApi::MapRxAction(nation::District(QStringLiteral("湖北")), QStringLiteral("rxSelDrugWrif")), "7208");
    // A number that is not a prescription action passes through the mapping unchanged, so the
    // mapping can be applied to every transaction.
    EXPECT_EQ(TYB_NationApi::MapRxAction(nation::District(QStringLiteral("湖北")), QStringLiteral("2101")), "2101");
}

// For 黑龙江 an insured area of 233100 also becomes the treatment area, but only with trade type
// "旧1"; "旧0", area 230200 or the district 吉林 leave 230100 in place. For 内蒙古 the receiver becomes
// "ydjypt" when LocalAdmdvs lists the treatment area: "150100,230100," contains 230100, "150100,"
// does not.
TEST_F(NationTrans, AreaRulesOfHeilongjiangAndInnerMongolia)
{
    api->MdtrtareaAdmvs = QStringLiteral("230100");
    const struct {
        const char* district;
        const char* tradeType;
        const char* insuplcArea;
        const char* insuplcAdmdvs;
        const char* local;
        const char* mdtrt;
        const char* recer;
    } cases[] = {
        {"黑龙江", "旧1", "233100", "", "", "233100", "MBS_LOCAL"},
        {"黑龙江", "旧1", "", "233100", "", "233100", "MBS_LOCAL"},
        {"黑龙江", "旧0", "233100", "", "", "230100", "MBS_LOCAL"},
        {"黑龙江", "旧1", "230200", "", "", "230100", "MBS_LOCAL"},
        {"吉林", "旧1", "233100", "", "", "230100", "MBS_LOCAL"},
        {"内蒙古", "旧", "", "", "150100,230100,", "230100", "ydjypt"},
        {"内蒙古", "旧", "", "", "150100,", "230100", "MBS_LOCAL"},
        {"蒙古", "旧", "", "", "230100,", "230100", "ydjypt"},  // a part of the name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.district) + " " + c.tradeType + " " + c.insuplcArea + "/" + c.insuplcAdmdvs);
        settings().YB_District = QString::fromUtf8(c.district);
        settings().YB_TradeType = QString::fromUtf8(c.tradeType);
        // Both members are set in each row, even to empty, because the object is not renewed and
        // an area left from the row before would decide the result.
        api->InsuplcAdmdvs = QString::fromUtf8(c.insuplcAdmdvs);
        api->LocalAdmdvs = QString::fromUtf8(c.local);
        // The treatment area argument is left empty so that the object's 230100 applies; the
        // insured area comes from the argument in some rows and from the object in others.
        api->CallTrans(QStringLiteral("2101"), kInput, {}, QString::fromUtf8(c.insuplcArea));
        EXPECT_EQ(peer.last().message.value("mdtrtarea_admvs").toString(), QString::fromUtf8(c.mdtrt));
        EXPECT_EQ(peer.last().message.value("recer_sys_code").toString(), QString::fromUtf8(c.recer));
    }
}

// Every kind of reply the local service may give, and what the caller reads of it.
TEST_F(NationTrans, AnswersComeBackInOneShape)
{
    // A port with no listener makes the connection itself fail, which is the one row expected to
    // end as NotSent.
    const int closed = testkit::closedPort();
    // LastDelivery separates three outcomes. A refusal by the platform is still Answered. A late,
    // dropped, empty or unreadable reply is SentNoAnswer, since the message may have been acted
    // on. A refused connection is NotSent. A reply without a code keeps an empty code rather than
    // "0", and output is absent unless the code is "1".
    const struct {
        const char* name;
        NationReply reply;
        bool refusedConnection;
        const char* code;
        const char* output;  // compact JSON of `output`, "-" when absent
        const char* message; // "" when any
        Delivery delivery;
    } cases[] = {
        {"object", NationReply::output(QJsonObject{{"a", 1}}), false, "1", "{\"a\":1}", "", Delivery::Answered},
        {"text", NationReply::text("{\"a\":\"x\"}"), false, "1", "{\"a\":\"x\"}", "", Delivery::Answered},
        {"array text", NationReply::text("[1,2]"), false, "1", "[1,2]", "", Delivery::Answered},
        {"null", NationReply::text("null"), false, "1", "{}", "", Delivery::Answered},
        {"empty data", NationReply::text(""), false, "1", "-", "", Delivery::Answered},
        {"refused with data", NationReply::refused("参保人不存在", QJsonObject{{"a", 1}}), false, "0", "-", "参保人不存在",
         Delivery::Answered},
        {"no code", NationReply::raw("{\"message\":\"x\",\"data\":{\"a\":1}}"), false, "", "-", "x", Delivery::Answered},
        {"unreadable data", NationReply::text("{oops"), false, "0", "-", "", Delivery::SentNoAnswer},
        {"empty body", NationReply::raw(""), false, "0", "-", "连接[澜衡企业管理信息系统功能扩展器]失败",
         Delivery::SentNoAnswer},
        {"not JSON", NationReply::raw("<html>502</html>"), false, "0", "-", "", Delivery::SentNoAnswer},
        {"late", NationReply::output(QJsonObject()).after(1500), false, "0", "-",
         "连接[澜衡企业管理信息系统功能扩展器]失败", Delivery::SentNoAnswer},
        {"dropped", NationReply::output(QJsonObject()).dropped(), false, "0", "-",
         "连接[澜衡企业管理信息系统功能扩展器]失败", Delivery::SentNoAnswer},
        {"not running", NationReply::output(QJsonObject()), true, "0", "-",
         "连接[澜衡企业管理信息系统功能扩展器]失败", Delivery::NotSent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Short only where the answer is to come too late; a loaded machine still answers the rest.
        net::Transport().timeoutMs = c.reply.delayMs > 0 ? 500 : 10000;
        peer.answer(QStringLiteral("2102"), c.reply);
        settings().YB_ServiceAddress =
            c.refusedConnection ? QStringLiteral("http://127.0.0.1:%1").arg(closed) : peer.address();
        const QJsonObject out = api->CallTrans(QStringLiteral("2102"), kInput);
        EXPECT_EQ(code(out), QString::fromUtf8(c.code)) << show(out);
        if (QByteArray(c.output) == "-") {
            EXPECT_FALSE(out.contains("output")) << show(out);
        } else {
            // QJsonDocument takes only an object or array at its root, so the value is put in a
            // one-element array and the outer brackets are cut off again: [{"a":1}] becomes
            // {"a":1}. This way the object and array rows share one comparison.
            const QByteArray wrapped = QJsonDocument(QJsonArray{out.value("output")}).toJson(QJsonDocument::Compact);
            EXPECT_EQ(wrapped.mid(1, wrapped.size() - 2), QByteArray(c.output)) << show(out);
        }
        // An empty message column means that the text is not fixed, not that it must be empty; for
        // code "0" the check below still requires some text.
        if (*c.message) {
            EXPECT_EQ(message(out), QString::fromUtf8(c.message));
        }
        if (QByteArray(c.code) == "0") {
            EXPECT_FALSE(message(out).isEmpty()) << "a failure says why";
        }
        EXPECT_EQ(api->LastDelivery, c.delivery);
        // Checked for every kind of reply, because a transport's error text may quote the request
        // address, and the secret travels in that query.
        EXPECT_FALSE(message(out).contains(QStringLiteral("s&e=c+r t"))) << "no secret in a text";
    }
}

TEST_F(NationTrans, MessageIdsCountPerObjectAndNameTheMessageSent)
{
    // The id is the institution code, 14 digits and a four-digit sequence that starts at 0001 for
    // a new object.
    api->NewMsgId();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^H42010500001\\d{14}0001$")).match(api->MsgId).hasMatch())
        << api->MsgId.toStdString();
    // The counter itself runs on, but only its last four digits enter the id: 9999 becomes 10000
    // and ends in 0000, and 12344 becomes 12345 and ends in 2345.
    api->MsgSeq = 9999;
    api->NewMsgId();
    EXPECT_TRUE(api->MsgId.endsWith(QStringLiteral("0000"))) << "the 10000th id";
    api->MsgSeq = 12344;
    api->NewMsgId();
    EXPECT_TRUE(api->MsgId.endsWith(QStringLiteral("2345")));

    // The client-built route draws twice; the second id is the one sent and kept.
    TYB_NationApi other(*dm, province);
    // A separate object starts its own count, whatever the first has reached. One call moves
    // MsgSeq from 0 to 2, and comparing the sent id shows that the caller keeps the second draw,
    // not the first.
    other.CallTrans(QStringLiteral("2101"), kInput);
    EXPECT_EQ(other.MsgSeq, 2);
    EXPECT_TRUE(other.MsgId.endsWith(QStringLiteral("0002")));
    EXPECT_EQ(peer.last().msgid, other.MsgId);
}

// The secret, the signature, the card password and the database password never reach the log,
// in any district; the rest of the exchange does, in UTF-8.
TEST_F(NationTrans, TheTransactionLogHoldsTheEnvelopeButNoSecret)
{
    testkit::LogFolder log;
    settings().YB_WriteLog = true;
    settings().YB_ServSign = QStringLiteral("0123456789ABCDEF01");
    api->CaInfo = QStringLiteral("RSA-of-the-card-password");
    api->BillId = QStringLiteral("XS001");
    // The password appears once at the top and once inside an object in an array, so a redaction
    // that stopped at the first level would let pw-654321 through.
    const QJsonObject withPassword{{QStringLiteral("card_pwd"), QStringLiteral("pw-123456")},
                                   {QStringLiteral("list"), QJsonArray{QJsonObject{{QStringLiteral("card_pwd"), QStringLiteral("pw-654321")}}}}};
    // In these three districts the message goes through the province layer, where the log is
    // written by this program and not by Ferrox.
    for (const char* district : {"重庆", "湖北", "江西"}) {
        settings().YB_District = QString::fromUtf8(district);
        api->CallTrans(QStringLiteral("2101"), withPassword);
    }
    const QString text = log.today();
    EXPECT_TRUE(text.contains(QStringLiteral("UserType：1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ErpVer：Ver26.0813")));
    EXPECT_TRUE(text.contains(QStringLiteral("[BillId]：XS001")));
    EXPECT_TRUE(text.contains(QStringLiteral("[2101]入参：")));
    EXPECT_TRUE(text.contains(QStringLiteral("[2101]出参：")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"opter_name\": \"张三\""))) << "UTF-8, as written";
    EXPECT_TRUE(text.contains(QStringLiteral("\"serv_code\": \"PH00003\"")));
    for (const char* secret : {"s&e=c+r t", "0123456789ABCDEF01", "RSA-of-the-card-password", "pw-123456", "pw-654321"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(secret))) << secret;
    // The province libraries still get what they need.
    EXPECT_EQ(province->sent[0].message.value("serv_sign").toString(), "0123456789ABCDEF01");
    EXPECT_EQ(province->sent[1].message.value("cainfo").toString(), QStringLiteral("s&e=c+r t"));

    // The redaction reaches every member of those names, in the Dispatcher's init too.
    const QJsonObject redacted = TYB_NationApi::Redacted(QJsonObject{{"appSecret", "a"}, {"YB_Secret", "b"}, {"dbPassword", "c"},
                                                                     {"keep", QJsonObject{{"cainfo", "d"}, {"x", "y"}}}});
    // The named members are removed altogether, not blanked, at the top level and inside "keep";
    // their neighbours stay.
    EXPECT_EQ(redacted, (QJsonObject{{"keep", QJsonObject{{"x", "y"}}}}));

    // A message handed to the log is redacted whoever writes it.
    api->WriteTransLog(QStringLiteral("9001"), QStringLiteral("入参"),
                       QJsonObject{{"appSecret", "sec-77"}, {"input", QJsonObject{{"card_pwd", "pw-777"}}}, {"keep", "kept-77"}});
    // WriteTransLog is called directly here, with secrets still in the message, so the redaction
    // has to sit in the writer and not depend on its callers.
    const QString written = log.today();
    EXPECT_TRUE(written.contains(QStringLiteral("[9001]入参："))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("kept-77")));
    EXPECT_FALSE(written.contains(QStringLiteral("sec-77")));
    EXPECT_FALSE(written.contains(QStringLiteral("pw-777")));

    // Without WriteLog no file is written.
    testkit::LogFolder quiet;
    settings().YB_WriteLog = false;
    api->CallTrans(QStringLiteral("2101"), withPassword);
    // The new folder matters: the first one already holds a file for today, and the check would
    // find that one.
    EXPECT_FALSE(QFile::exists(DebugLogFileName(QDateTime::currentDateTime())));
}

// Helper calls return the service's reply as it is, with the result under "data". E-voucher calls
// return it in the same shape as transactions, under "output", and complete the caller's input
// with the institution and operator.
TEST_F(NationTrans, HelperAndEVoucherCallsOnTheirRoutes)
{
    peer.answer(QStringLiteral("EncryptSM3"), NationReply::output(QJsonObject{{"x", 1}}));
    const QJsonObject helper = api->CallHelper(QStringLiteral("EncryptSM3"), QJsonObject{{"data", "abc"}});
    EXPECT_EQ(peer.last().route, "/MI_NationHelper");
    EXPECT_EQ(peer.last().message, (QJsonObject{{"data", "abc"}}));
    EXPECT_EQ(peer.last().field("writeLog"), "0");
    EXPECT_FALSE(helper.contains("output")) << "a helper's reply comes back unchanged";
    EXPECT_EQ(helper.value("data").toObject(), (QJsonObject{{"x", 1}}));

    dm->OperatorDept = QStringLiteral("03");
    peer.answer(QStringLiteral("cn.nhsa.ec.auth"), NationReply::text("{\"authNo\":\"A1\"}"));
    const QJsonObject ec = api->CallECCode(QStringLiteral("cn.nhsa.ec.auth"), QJsonObject{{"qrCode", "q"}});
    const testkit::NationRequest r = peer.last();
    EXPECT_EQ(r.route, "/MI_NationCode");
    // The e-voucher address holds its own "?" and "&"; it must arrive as one value, and not spill
    // y=2 into the query as a parameter.
    EXPECT_EQ(r.field("url"), "http://ec.example/api?x=1&y=2");
    EXPECT_EQ(r.field("orgId"), "H42010500001");
    // Only qrCode comes from the caller; the other members are filled in by CallECCode. The
    // department 03 set above serves as both officeId and officeName.
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"qrCode", "q"}, {"orgId", "H42010500001"}, {"businessType", "02121"}, {"operatorId", "0007"},
             {"officeId", "03"}, {"officeName", "03"}, {"deviceType", ""}})
        EXPECT_EQ(r.message.value(key).toString(), QString::fromUtf8(value)) << key;
    EXPECT_EQ(r.message.value("operatorName").toString(), QStringLiteral("张三"));
    EXPECT_EQ(ec.value("output").toObject().value("authNo").toString(), "A1");

    // 湖北 sends the e-voucher through 6101 on its own transport.
    settings().YB_District = QStringLiteral("湖北");
    // The layers 湖北 adds are taken off again: the request goes out as input.InData, and the answer
    // under output.OutData is lifted up so that callers find authNo directly in "output", as on
    // the other route.
    province->answer = QJsonObject{{"code", "1"}, {"output", QJsonObject{{"OutData", QJsonObject{{"authNo", "H1"}}}}}};
    const QJsonObject hubei = api->CallECCode(QStringLiteral("cn.nhsa.ec.auth"), QJsonObject{{"qrCode", "q"}});
    ASSERT_EQ(province->sent.size(), 1);
    EXPECT_EQ(province->sent[0].infno, "6101");
    EXPECT_EQ(province->sent[0].message.value("input").toObject().value("InData").toObject().value("businessType").toString(),
              "02121");
    EXPECT_EQ(hubei.value("output").toObject(), (QJsonObject{{"authNo", "H1"}}));

    // Not running: the connection text for the helper, the transport's own text for the e-voucher.
    settings().YB_District = QStringLiteral("浙江");
    // The district and address change without a renew(), so both are read at the call.
    settings().YB_ServiceAddress = QStringLiteral("http://127.0.0.1:%1").arg(testkit::closedPort());
    EXPECT_EQ(message(api->CallHelper(QStringLiteral("EncryptSM3"), {})), nation::kConnectFailed);
    EXPECT_EQ(api->LastDelivery, Delivery::NotSent);
    const QJsonObject down = api->CallECCode(QStringLiteral("t"), {});
    EXPECT_EQ(code(down), "0");
    EXPECT_FALSE(message(down).contains("ec.example")) << "the query stays out of the text";
}

}  // namespace
