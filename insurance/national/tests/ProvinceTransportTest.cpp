#include "ProvinceFixture.h"

#include "LogFolder.h"

#include <gtest/gtest.h>

using namespace nationtest;
using nation::Delivery;
using testkit::NationReply;

namespace {

class ProvinceTransports : public ProvinceTest {
protected:
    const QJsonObject input{{QStringLiteral("data"), QJsonObject{{QStringLiteral("psn_name"), QStringLiteral("王小明")}}}};
};

TEST_F(ProvinceTransports, ChongqingSignsTheMessageAndReadsInfcode)
{
    testkit::LogFolder log;
    settings().YB_WriteLog = true;
    settings().YB_ServSign = QStringLiteral("SIGN-SECRET-77");
    const QString hsf = QStringLiteral("SiInterface_hsf.dll");
    install(hsf);
    ASSERT_TRUE(open(QStringLiteral("重庆")));

    script(hsf, QStringLiteral("answer.BUSINESS_HANDLE"),
           QStringLiteral("{\"infcode\":\"0\",\"output\":{\"baseinfo\":{\"psn_name\":\"王小明\"}}}"));
    QJsonObject out = api->CallTrans(QStringLiteral("1101"), input);
    EXPECT_EQ(code(out), QStringLiteral("1")) << show(out);
    EXPECT_EQ(out.value("output").toObject().value("baseinfo").toObject().value("psn_name").toString(),
              QStringLiteral("王小明"));
    EXPECT_EQ(api->LastDelivery, Delivery::Answered);
    const QJsonObject sent = sentMessage(hsf, QStringLiteral("BUSINESS_HANDLE"));
    EXPECT_EQ(sent.value("serv_code").toString(), QStringLiteral("PH00003"));
    EXPECT_EQ(sent.value("serv_sign").toString(), QStringLiteral("SIGN-SECRET-77"));
    EXPECT_EQ(sent.value("input").toObject().value("data").toObject().value("psn_name").toString(),
              QStringLiteral("王小明"));

    script(hsf, QStringLiteral("answer.BUSINESS_HANDLE"),
           QStringLiteral("{\"infcode\":\"0\",\"output\":{\"file_qury_no\":\"F1\"}}"));
    out = api->CallTrans(QStringLiteral("9102"), input);
    EXPECT_EQ(out.value("data").toString(), QStringLiteral("{\"file_qury_no\":\"F1\"}"));

    // A refusal with a JSON error text, whether the entry's code or the infcode says so.
    const QString refusal = QStringLiteral("{\"infcode\":\"-1\",\"err_msg\":\"人员不存在\"}");
    script(hsf, QStringLiteral("answer.BUSINESS_HANDLE"), refusal);
    out = api->CallTrans(QStringLiteral("1101"), input);
    EXPECT_EQ(code(out), QStringLiteral("0"));
    EXPECT_EQ(message(out), QStringLiteral("人员不存在"));
    fail(hsf, QStringLiteral("BUSINESS_HANDLE"), 5, QStringLiteral("{\"infcode\":\"0\",\"err_msg\":\"签名错误\"}"));
    out = api->CallTrans(QStringLiteral("1101"), input);
    EXPECT_EQ(code(out), QStringLiteral("0"));
    EXPECT_EQ(message(out), QStringLiteral("签名错误"));

    EXPECT_FALSE(log.today().isEmpty());
    EXPECT_FALSE(log.today().contains(QStringLiteral("SIGN-SECRET-77")));
}

TEST_F(ProvinceTransports, ATextWithoutGbkFormIsRefusedBeforeItLeaves)
{
    const QJsonObject odd{{QStringLiteral("data"), QJsonObject{{QStringLiteral("psn_name"), QStringLiteral("王😀")}}}};
    const struct {
        const char* district;
        QString library;
        QString entry;
    } cases[] = {
        {"重庆", QStringLiteral("SiInterface_hsf.dll"), QStringLiteral("BUSINESS_HANDLE")},
        {"江西", QStringLiteral("fsiapidll.dll"), QStringLiteral("SendMsg")},
        {"湖北", QStringLiteral("yinhai.yh_hb_sctr"), QStringLiteral("yh_hb_call")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.district);
        install(c.library);
        ASSERT_TRUE(open(QString::fromUtf8(c.district)));
        const QJsonObject out = api->CallTrans(QStringLiteral("1101"), odd);
        EXPECT_EQ(code(out), QStringLiteral("0"));
        EXPECT_EQ(message(out), QStringLiteral("[input.data.psn_name]含有医保接口不能表示的字符"));
        EXPECT_EQ(api->LastDelivery, Delivery::NotSent);
        for (const QString& line : calls(c.library))
            EXPECT_FALSE(line.startsWith(c.entry));
    }
}

TEST_F(ProvinceTransports, JiangxiSendsWithTheAppKeysAndUnzipsTheDownloadThroughFerrox)
{
    const QString fsi = QStringLiteral("fsiapidll.dll");
    install(fsi);
    ASSERT_TRUE(open(QStringLiteral("江西")));
    script(fsi, QStringLiteral("answer.SendMsg"), QStringLiteral("D:\\down\\9102.zip"));
    QJsonObject out = api->CallTrans(QStringLiteral("9102"), input);
    EXPECT_EQ(code(out), QStringLiteral("1")) << show(out);
    ASSERT_EQ(peer.requestsFor(QStringLiteral("UnzipFile")).size(), 1);
    EXPECT_EQ(peer.requestsFor(QStringLiteral("UnzipFile")).first().message.value("filename").toString(),
              QStringLiteral("D:\\down\\9102.zip"));
    EXPECT_EQ(out.value("data").toObject().value("unzipped").toString(), QStringLiteral("D:\\down\\9102.zip"));
    EXPECT_TRUE(calls(fsi).last().startsWith(QStringLiteral("SendMsg(app1,s&e=c+r t,{")));

    script(fsi, QStringLiteral("answer.SendMsg"), QStringLiteral("{\"infcode\":\"0\",\"output\":{\"x\":\"江\"}}"));
    out = api->CallTrans(QStringLiteral("1101"), input);
    EXPECT_EQ(code(out), QStringLiteral("1"));
    EXPECT_EQ(out.value("output").toObject().value("x").toString(), QStringLiteral("江"));
    script(fsi, QStringLiteral("answer.SendMsg"), QStringLiteral("{\"infcode\":\"1\",\"err_msg\":\"参数错误\"}"));
    EXPECT_EQ(message(api->CallTrans(QStringLiteral("1101"), input)), QStringLiteral("参数错误"));
    fail(fsi, QStringLiteral("SendMsg"), 2, QStringLiteral("网络不通"));
    out = api->CallTrans(QStringLiteral("1101"), input);
    EXPECT_EQ(code(out), QStringLiteral("0"));
    EXPECT_EQ(message(out), QStringLiteral("网络不通"));
}

TEST_F(ProvinceTransports, HubeiFailsOnlyOnInfcodeMinusOne)
{
    testkit::LogFolder log;
    settings().YB_WriteLog = true;
    const QString hb = QStringLiteral("yinhai.yh_hb_sctr");
    install(hb);
    ASSERT_TRUE(open(QStringLiteral("湖北")));
    const struct {
        const char* name;
        QString result;
        QString code;
        QString message;
    } cases[] = {
        {"infcode 0", QStringLiteral("{\"infcode\":\"0\",\"output\":{}}"), "1", {}},
        {"infcode 1", QStringLiteral("{\"infcode\":1,\"output\":{}}"), "1", {}},
        {"no infcode", QStringLiteral("{\"output\":{}}"), "1", {}},
        {"infcode -1", QStringLiteral("{\"infcode\":\"-1\",\"err_msg\":\"未签到\"}"), "0", "未签到"},
        {"infcode -1 as number", QStringLiteral("{\"infcode\":-1,\"err_msg\":\"未签到\"}"), "0", "未签到"},
        {"empty result", QString(), "0", "调用医保接口返回值为空"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script(hb, QStringLiteral("answer.yh_hb_call"), c.result);
        const QJsonObject out = api->CallTrans(QStringLiteral("1101"), input);
        EXPECT_EQ(code(out), c.code) << show(out);
        EXPECT_EQ(message(out), c.message);
    }
    script(hb, QStringLiteral("raise.yh_hb_call"), QStringLiteral("服务器无响应"));
    const QJsonObject out = api->CallTrans(QStringLiteral("1101"), input);
    EXPECT_EQ(code(out), QStringLiteral("0"));
    EXPECT_EQ(message(out), QStringLiteral("服务器无响应"));
    EXPECT_TRUE(log.today().contains(QStringLiteral("调用yh_hb_call出错")));
    // The secret rides in cainfo to the server, never into the log.
    EXPECT_EQ(sentMessage(hb, QStringLiteral("yh_hb_call")).value("cainfo").toString(), settings().YB_Secret);
    EXPECT_FALSE(log.today().contains(settings().YB_Secret));
    EXPECT_TRUE(calls(hb).first().startsWith(QStringLiteral("yh_hb_call(1101,{")));
}

TEST_F(ProvinceTransports, HubeiLogsTheServersOwnAnswerRedactedAndBounded)
{
    testkit::LogFolder log;
    settings().YB_WriteLog = true;
    const QString hb = QStringLiteral("yinhai.yh_hb_sctr");
    install(hb);
    ASSERT_TRUE(open(QStringLiteral("湖北")));
    // The answer as the server gave it (no "code" of ours), without the secret it echoes.
    script(hb, QStringLiteral("answer.yh_hb_call"),
           QStringLiteral("{\"infcode\":\"0\",\"cainfo\":\"ECHOED-77\",\"output\":{\"psn_name\":\"王小明\"}}"));
    EXPECT_EQ(code(api->CallTrans(QStringLiteral("1101"), input)), QStringLiteral("1"));
    const QString answered = log.today();
    EXPECT_TRUE(answered.contains(QStringLiteral("[1101]出参"))) << answered.toStdString();
    EXPECT_TRUE(answered.contains(QStringLiteral("王小明")));
    EXPECT_FALSE(answered.contains(QStringLiteral("\"code\""))) << answered.toStdString();
    EXPECT_FALSE(answered.contains(QStringLiteral("ECHOED-77")));

    // A text that is no message goes to the error entry cut to its bound.
    script(hb, QStringLiteral("answer.yh_hb_call"), QStringLiteral("<html>") + QString(5000, u'x'));
    EXPECT_EQ(code(api->CallTrans(QStringLiteral("1101"), input)), QStringLiteral("0"));
    const QString failed = log.today();
    EXPECT_TRUE(failed.contains(QStringLiteral("调用yh_hb_call出错")));
    EXPECT_TRUE(failed.contains(QStringLiteral("<html>") + QString(TYB_NationApi::kLoggedTextLength - 6, u'x')));
    EXPECT_FALSE(failed.contains(QString(TYB_NationApi::kLoggedTextLength, u'x')));
}

}  // namespace
