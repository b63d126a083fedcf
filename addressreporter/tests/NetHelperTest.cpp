#include "NetHelper.h"

#include "FakeWebPeer.h"
#include "base/IniFile.h"
#include "net/Http.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class NetHelperTest : public ::testing::Test {
protected:
    NetHelperTest() { peer.route(".ipsvc.test"); }
    testkit::FakeWebPeer peer;
    NetHelper helper{QStringLiteral("http://ip.ipsvc.test")};
};

}  // namespace

// Query values: UTF-8 bytes, the kept set as it is, a blank "+", every other byte "%" and two
// lower-case hexadecimal digits.
TEST(NetHelperEncoding, QueryValues)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {"", ""},
        {"abc XYZ 09", "abc+XYZ+09"},
        {"*@._-$!'()", "*@._-$!'()"},
        {QStringLiteral("药"), "%e8%8d%af"},
        {QStringLiteral("shop 一.org"), "shop+%e4%b8%80.org"},
        {"a=b&c/d?e%", "a%3db%26c%2fd%3fe%25"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetHelper::EncodeQueryValue(c.in), c.out) << c.in.toStdString();
}

// The requests as the service expects them, with the values encoded and the answers decoded.
TEST_F(NetHelperTest, OperationsAndTheirAnswers)
{
    peer.answer("/api/erp/GetUserInternetIp", testkit::ScriptedReply{200, "203.0.113.7\n"});
    peer.answerJson("/api/erp/GetUserName", R"({"code": 200, "message": "ok", "data": "一号店"})");
    peer.answerJson("/api/erp/WriteServerDynIp", R"({"code": 1})");
    EXPECT_EQ(helper.GetUserInternetIp(), "203.0.113.7");
    EXPECT_EQ(peer.last().target, "/api/erp/GetUserInternetIp?");

    const TErpReply name = helper.GetUserName(QStringLiteral("店 a.top"));
    EXPECT_EQ(name.Code, 200);
    EXPECT_EQ(name.Message, "ok");
    EXPECT_EQ(name.Data, QStringLiteral("一号店"));
    EXPECT_EQ(peer.last().query, "compCode=%e5%ba%97+a.top");

    // {"code": 1} alone: success for the reporter, with empty message and data.
    const TErpReply written = helper.WriteServerDynIp("a.top", "p&w=1", "203.0.113.7");
    EXPECT_EQ(written.Code, 1);
    EXPECT_EQ(written.Message, QString());
    EXPECT_EQ(written.Data, QString());
    EXPECT_EQ(peer.last().query, "compCode=a.top&password=p%26w%3d1&ip=203.0.113.7");
}

// Not JSON: code 0 with the parser's text; unreachable or an error status: an empty address,
// and code 0 "网络不通".
TEST_F(NetHelperTest, FailuresComeBackAsCodeZero)
{
    peer.answer("/api/erp/GetUserName", testkit::ScriptedReply{200, "<html>busy</html>"});
    const TErpReply garbled = helper.GetUserName("a.top");
    EXPECT_EQ(garbled.Code, 0);
    EXPECT_FALSE(garbled.Message.isEmpty());
    EXPECT_NE(garbled.Message, QStringLiteral("网络不通"));

    peer.answer("/api/erp/GetUserInternetIp", testkit::ScriptedReply{500, "203.0.113.7"});
    EXPECT_EQ(helper.GetUserInternetIp(), QString());

    NetHelper away("http://127.0.0.1:" + QString::number(testkit::closedPort()));
    EXPECT_EQ(away.GetUserInternetIp(), QString());
    const TErpReply none = away.WriteServerDynIp("a.top", "secret", "1.2.3.4");
    EXPECT_EQ(none.Code, 0);
    EXPECT_EQ(none.Message, QStringLiteral("网络不通"));
    EXPECT_EQ(NetHelper().GetUserName("a.top").Message, QStringLiteral("网络不通"));
}

// A service that never answers is given up after the transport's time-out.
TEST_F(NetHelperTest, AHungServiceTimesOut)
{
    net::Transport().timeoutMs = 300;
    peer.answer("/api/erp/GetUserInternetIp", testkit::ScriptedReply{200, "1.2.3.4", 3000});
    EXPECT_EQ(helper.GetUserInternetIp(), QString());
}

// Lines 1 to 3 are the cloud client's address of the IP service on that line.
TEST(NetHelperBase, ServiceLineIsTheCloudClientsIpAddress)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("Default.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Install]\nCloudScheme=http://\nCloudDomain1=one.test\nCloudDomain3=.three.test\n");
    f.close();
    const IniFile ini(dir.filePath("Default.ini"));
    EXPECT_EQ(ServiceBaseUrl(ini, 1), "http://ip.one.test");
    EXPECT_EQ(ServiceBaseUrl(ini, 3), "http://ip.three.test");
    EXPECT_EQ(ServiceBaseUrl(ini, 2), QString());
}
