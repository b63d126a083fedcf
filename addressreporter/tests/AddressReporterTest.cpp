#include "ReporterSettings.h"

#include "FakeWebPeer.h"
#include "base/IniFile.h"
#include "base/Passwords.h"
#include "session/SystemSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

int count(const testkit::FakeWebPeer& peer, const QString& path)
{
    int n = 0;
    for (const auto& r : peer.requests())
        n += r.path == path;
    return n;
}

const QString kIp = QStringLiteral("/api/erp/GetUserInternetIp");
const QString kName = QStringLiteral("/api/erp/GetUserName");
const QString kWrite = QStringLiteral("/api/erp/WriteServerDynIp");

// The reporter's check against a fake IP service whose answers a test changes.
class AddressReporterTest : public ::testing::Test {
protected:
    AddressReporterTest() : reporter(net, [this] { return online; })
    {
        peer.route(".ipsvc.test");
        reporter.settings.Account = "shop.top";
        reporter.settings.Password = "pw";
        reporter.settings.Interval = 5;
        peer.answer(kIp, testkit::ScriptedReply{200, "203.0.113.7"});
        peer.answerJson(kName, R"({"code": 200, "data": "一号店"})");
        peer.answerJson(kWrite, R"({"code": 200})");
    }
    testkit::FakeWebPeer peer;
    NetHelper net{QStringLiteral("http://ip.ipsvc.test")};
    bool online = true;
    AddressReporter reporter;
};

}  // namespace

// A changed address is reported once; the same address again reports nothing; a new one is
// reported again.
TEST_F(AddressReporterTest, ReportsAChangedAddressOnce)
{
    AddressReporter::Result r = reporter.Check();
    EXPECT_EQ(r.address, "203.0.113.7");
    EXPECT_EQ(r.status, QStringLiteral("更新IP成功！"));
    EXPECT_EQ(r.nextIntervalMs, 5 * 60000);
    EXPECT_EQ(reporter.settings.AccountName, QStringLiteral("一号店"));
    EXPECT_EQ(peer.last().query, "compCode=shop.top&password=pw&ip=203.0.113.7");

    r = reporter.Check();
    EXPECT_EQ(r.address, "203.0.113.7");
    EXPECT_EQ(r.status, QString());
    EXPECT_EQ(count(peer, kWrite), 1);

    peer.answer(kIp, testkit::ScriptedReply{200, "198.51.100.2"});
    r = reporter.Check();
    EXPECT_EQ(r.status, QStringLiteral("更新IP成功！"));
    EXPECT_EQ(count(peer, kWrite), 2);
    EXPECT_EQ(reporter.LastIp, "198.51.100.2");
}

// A refused report (code 0) shows the service's reason and is tried again at the next check.
TEST_F(AddressReporterTest, ARefusedReportIsRetried)
{
    peer.answerJson(kWrite, R"({"code": 0, "message": "密码错误"})");
    EXPECT_EQ(reporter.Check().status, QStringLiteral("更新IP失败,原因:密码错误！"));
    EXPECT_EQ(reporter.LastIp, QString());
    peer.answerJson(kWrite, R"({"code": 200})");
    EXPECT_EQ(reporter.Check().status, QStringLiteral("更新IP成功！"));
    EXPECT_EQ(count(peer, kWrite), 2);
}

// The other outcomes of a check, each with its text and the timer's next interval.
TEST_F(AddressReporterTest, OfflineUnknownCompanyNoAddressNoAccountAndIntervalZero)
{
    online = false;
    AddressReporter::Result r = reporter.Check();
    EXPECT_EQ(r.status, QStringLiteral("网络不通!"));
    EXPECT_EQ(r.nextIntervalMs, 1000);
    EXPECT_TRUE(peer.requests().isEmpty());
    online = true;

    peer.answerJson(kName, R"({"code": 0, "message": "账号不存在"})");
    reporter.settings.AccountName = "old";
    r = reporter.Check();
    EXPECT_EQ(r.status, QStringLiteral("检测到伺服器账号不存在！"));
    EXPECT_EQ(reporter.settings.AccountName, QString());
    EXPECT_EQ(count(peer, kWrite), 0);

    peer.answer(kIp, testkit::ScriptedReply{503});
    reporter.LastIp = "203.0.113.7";
    r = reporter.Check();
    EXPECT_EQ(r.status, QStringLiteral("没有获取到本机互联网IP！"));
    EXPECT_EQ(reporter.LastIp, QString());

    reporter.settings.Interval = 0;
    EXPECT_EQ(reporter.Check().nextIntervalMs, 0);

    reporter.settings.Account.clear();
    peer.clear();
    r = reporter.Check();
    EXPECT_EQ(r.status, QStringLiteral("请先设置ZIvur账号!"));
    EXPECT_EQ(r.nextIntervalMs, -1);
    EXPECT_TRUE(peer.requests().isEmpty());
}

// The report password: sealed in newer files, scrambled by position in older ones; the
// scrambling is its own inverse.
TEST(ReporterSettings, PasswordSealedOrScrambled)
{
    EXPECT_EQ(ScramblePassword("abc", 1), QString(QChar('a' ^ 1)) + QChar('b' ^ 2) + QChar('c' ^ 3));
    EXPECT_EQ(ScramblePassword(ScramblePassword(QStringLiteral("p@ss密"), 0), 1), QStringLiteral("p@ss密"));
    EXPECT_EQ(ScramblePassword("abc", 2), QString());

    QTemporaryDir dir;
    SecretBox::SetKeyFile(dir.filePath("secret.key"));
    const QString file = dir.filePath("Default.ini");
    IniFile ini(file);
    ini.WriteString("Brenlow", "Password", ScramblePassword("old-pw", 1));
    ini.WriteString("Brenlow", "Account", "shop.top");
    ini.WriteString("Brenlow", "Interval", "");
    ReporterSettings s = LoadReporterSettings(ini);
    EXPECT_EQ(s.Password, "old-pw");
    EXPECT_EQ(s.Account, "shop.top");
    EXPECT_EQ(s.Interval, 5);
    EXPECT_EQ(s.LineNo, 1);
    EXPECT_EQ(s.BackupTime, "23:00");
    EXPECT_FALSE(s.BackupAuto);

    WriteSecretKey(ini, "Brenlow", "Password", "new-pw");
    EXPECT_EQ(LoadReporterSettings(ini).Password, "new-pw");
    SecretBox::SetKeyFile({});
}
