/*
 * Runs the program's web operations over real HTTP against a local fake peer and checks what was
 * sent, what came back and what the user was told. The fixture builds a data module with a
 * database and settings, and routes the service domains to the peer. A test scripts replies by
 * path, calls an operation, then compares the peer's last request and the prompter's boxes with
 * the expected ones. Operations fall into two groups: some raise net::HttpError to their caller,
 * others swallow failures. Timeout, port and certificate file are shared through net::Transport(),
 * so the order of changes within a test matters.
 */
#include "session/DMForm.h"
#include "db/RowSet.h"
#include "FakeWebPeer.h"
#include "OpenedUrls.h"
#include "net/ApiService.h"
#include "net/Http.h"
#include "net/WmsSyncForm.h"
#include "ui/WindowRegistry.h"
#include "base/Prompter.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using testkit::FakeWebPeer;
using testkit::ScriptedPrompter;
using testkit::ScriptedReply;

namespace {

// Plain http lets the ordinary peer work without a certificate. The fourth domain lacks its
// leading dot on purpose, for the base address test.
const QByteArray kIni = "[Install]\nCloudScheme=http://\nCloudDomain1=.line1.test\nCloudDomain2=.line2.test\n"
                        "CloudDomain3=.line3.test\nCloudDomain4=line4.test\nCloudDomain5=.line5.test\n";

// A data module on a program folder whose service domains all lead to one fake peer, logged into
// a file account set with two departments.
class Cloud : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The module comes first because the connection and settings filled in below are its
        // members; no login runs here, so the test sets them by hand.
        dm = folder.makeDataModule();
        dm->MainConnection.open(database.params());
        dm->DatabaseName = database.params().file;
        dm->AccountSetName = QStringLiteral("测试");
        // The space is deliberate: it has to appear as a plus sign in each expected query that
        // carries app_id.
        dm->Settings.AppId = QStringLiteral("app 1");
        dm->Settings.EnterpriseId = QStringLiteral("ent9");
        dm->Settings.Alihealth_EntId = QStringLiteral("ali7");
        dm->Settings.YB_UserType = QStringLiteral("0");
        dm->Settings.SMS_msgCodeId = QStringLiteral("code5");
        dm->Settings.SMS_msgFirst = QStringLiteral("您在本店消费情况如下：");
        dm->Settings.SMS_msgRemark = QStringLiteral("欢迎您的再次光临！");
        // DWBH of 01 holds two outside codes, YY01 and DS01. Only 01 is both a store and set to
        // synchronise stock; 02 is a store without it, and 1 is neither but resembles 01, which
        // catches a comparison by partial code.
        db::exec(dm->MainConnection, "INSERT INTO BM_BM (BM, MC, DWBH, is_store, is_sync_stock) VALUES "
                                     "('01', '一店', 'YY01,DS01', 1, 1), ('1', '总部', '', 0, 0), ('02', '二店', '', 1, 0)");
        // The suffix covers the sub-hosts of all five service lines, so one peer sees them all and
        // the recorded host tells which one was meant.
        peer.route(QStringLiteral(".test"));
    }
    void TearDown() override
    {
        // The connection is closed while the module that owns it still exists, and the module goes
        // before the peer and prompter are destroyed.
        dm->MainConnection.close();
        dm.reset();
    }
    QUrlQuery lastQuery() const { return QUrlQuery(peer.last().query); }

    // Members are destroyed in reverse order, so the folder and the database, declared before the
    // module, outlive it.
    testkit::ProgramFolder folder{kIni};
    testkit::TestDatabase database{db::Kind::SQLite, testkit::Contents::SystemTables};
    std::unique_ptr<TFormDM> dm;
    FakeWebPeer peer;
    ScriptedPrompter prompter;
    QWidget owner;
};

}  // namespace

TEST(UrlEncodeUtf8, ByteRule)
{
    // Letters, digits and *@._-$!'() stay as they are, a space becomes a plus sign, and other
    // bytes become a percent sign with two upper-case hex digits. One Chinese character is three
    // UTF-8 bytes and so gives three such groups. The tilde is escaped too, which differs from
    // common URL encoders.
    const struct {
        QString text;
        const char* encoded;
    } cases[] = {
        {"a b", "a+b"},
        {QStringLiteral("中"), "%E4%B8%AD"},
        {"*@._-$!'()", "*@._-$!'()"},
        {"a/b&c=d", "a%2Fb%26c%3Dd"},
        {"100%+~", "100%25%2B%7E"},
        {"AZaz09", "AZaz09"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(net::UrlEncodeUtf8(c.text), QLatin1String(c.encoded)) << c.text.toStdString();
    // The byte version applies the same rule without converting the text first, so a caller can
    // send another character set: here two GBK bytes for one character.
    EXPECT_EQ(net::UrlEncodeBytes(QByteArray("\xD6\xD0 1")), "%D6%D0+1");
}

TEST_F(Cloud, BaseAddressFollowsTheServiceLine)
{
    const struct {
        int line;
        const char* url;
    } cases[] = {
        {1, "http://api.line1.test"}, {2, "http://api.line2.test"}, {3, "http://api.line3.test"},
        {4, "http://api.line4.test"},  // a domain written without its dot gets one
        {5, "http://api.line5.test"}, {0, "http://api.line1.test"}, {6, "http://api.line1.test"},
        {-1, "http://api.line1.test"},
    };
    for (const auto& c : cases) {
        dm->ServiceLine = c.line;
        EXPECT_EQ(CloudBaseUrl("api"), QLatin1String(c.url)) << c.line;
    }
    // The line is changed after the module was set up, and the next call already follows it.
    dm->ServiceLine = 3;
    peer.answerAll({200, "x"});
    EXPECT_EQ(ApiGet("ip", "erp/x", ""), "x");
    EXPECT_EQ(peer.last().host, "ip.line3.test");  // the call really went to the sub-host's name
    EXPECT_EQ(peer.last().target, "/api/erp/x?");  // the "?" even for an empty query
}

TEST_F(Cloud, HttpsIsTheShippedSchemeAndAnEmptyDomainSendsNothing)
{
    // Deleting the key, as opposed to blanking it, lets the built-in scheme apply.
    dm->IniDefault->DeleteKey("Install", "CloudScheme");
    EXPECT_EQ(CloudBaseUrl("dl"), "https://dl.line1.test");
    // A blank domain is not replaced by that of another line. The call ends in an error that names
    // the key to fill in, before anything is sent.
    dm->IniDefault->WriteString("Install", "CloudDomain2", "");
    dm->ServiceLine = 2;
    try {
        ApiGet("api", "erp/x", "a=1");
        FAIL() << "no error";
    } catch (const net::HttpError& e) {
        EXPECT_TRUE(e.message().contains("CloudDomain2")) << e.message().toStdString();
    }
    EXPECT_TRUE(peer.requests().isEmpty());
}

TEST_F(Cloud, TransportErrorsNameHostPathAndCauseButNeverTheQuery)
{
    // The third value is the delay in milliseconds: 1500 against a timeout of 300 makes this path
    // time out, while the broken path answers at once.
    peer.answer("/api/slow", ScriptedReply{200, "late", 1500});
    peer.answer("/api/broken", ScriptedReply{500, "oops", 0});
    net::Transport().timeoutMs = 300;
    // The refused case has to stay last, because it points the shared port at a closed one and
    // nothing here sets it back. Its expected cause is empty, which every text contains, so only
    // host, path and the absent query are checked for it.
    const struct {
        const char* name;
        std::function<void()> call;
        const char* cause;
    } cases[] = {
        {"time-out", [] { ApiGet("api", "slow", "id=secret"); }, "超时"},
        {"error status", [] { ApiGet("api", "broken", "id=secret"); }, "HTTP 500"},
        {"refused", [this] { net::Transport().routePort = testkit::closedPort(); ApiGet("api", "gone", "id=secret"); }, ""},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const net::HttpError& e) {
            EXPECT_EQ(e.host(), "api.line1.test") << c.name;
            EXPECT_TRUE(e.message().contains("api.line1.test/api/")) << c.name;
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.cause))) << c.name << ": " << e.message().toStdString();
            // The query can carry personal or account data, and these messages end up in front of
            // users.
            EXPECT_FALSE(e.message().contains("secret")) << c.name;
        }
    }
}

// A caller that moved money needs to know whether a failed request may still have been acted on:
// only what never left is a plain refusal.
TEST_F(Cloud, TransportErrorsTellWhetherTheRequestMayHaveReachedThePeer)
{
    peer.answer("/api/slow", ScriptedReply{200, "late", 1500});
    peer.answer("/api/broken", ScriptedReply{500, "oops", 0});
    // The body would be a success if it arrived; the drop cuts the connection, so the caller
    // cannot know whether the request was acted on.
    ScriptedReply dropped{200, "{\"code\":\"1\"}"};
    dropped.drop = true;
    peer.answer("/api/dropped", dropped);
    // Kept because the refused case redirects the port; each round of the loop starts by putting
    // it back.
    const int live = net::Transport().routePort;
    const struct {
        const char* name;
        std::function<void()> call;
        bool reached;
    } cases[] = {
        {"time-out", [] { net::HttpPost("http://api.line1.test/api/slow", "{}", {}); }, true},
        {"dropped after the headers", [] { net::HttpPost("http://api.line1.test/api/dropped", "{}", {}); }, true},
        {"error status", [] { net::HttpPost("http://api.line1.test/api/broken", "{}", {}); }, true},
        {"refused", [] { net::Transport().routePort = testkit::closedPort(); net::HttpPost("http://api.line1.test/api/x", "{}", {}); }, false},
        {"no address", [] { net::HttpPost("nowhere", "{}", {}); }, false},
        {"transaction open", [this] {
             db::Transaction t(dm->MainConnection);
             net::HttpPost("http://api.line1.test/api/slow", "{}", {});
         }, false},
    };
    for (const auto& c : cases) {
        net::Transport().routePort = live;
        // Only the time-out case gets the short limit; on a busy machine it could otherwise turn
        // the other cases into time-outs as well.
        net::Transport().timeoutMs = QByteArray(c.name) == "time-out" ? 300 : 10000;
        try {
            c.call();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const net::HttpError& e) {
            // A reply with status 500 counts as reached: the peer had the request, whatever it did
            // with it. A caller may repeat without risk of doing something twice only when this is
            // false.
            EXPECT_EQ(e.mayHaveReached(), c.reached) << c.name << ": " << e.message().toStdString();
        }
    }
    net::Transport().routePort = live;
}

TEST_F(Cloud, RedirectsAreFollowedAndBounded)
{
    const QByteArray there = "http://api.line1.test/api/there";
    peer.answer("/api/here", ScriptedReply{302, {}, 0, there});
    peer.answer("/api/there", ScriptedReply{200, "arrived", 0});
    peer.answer("/api/loop", ScriptedReply{302, {}, 0, "http://api.line1.test/api/loop"});
    EXPECT_EQ(ApiGet("api", "here", ""), "arrived");
    EXPECT_THROW(ApiGet("api", "loop", ""), net::HttpError);
    // The followed redirect takes two requests, here and there. The loop may take its first
    // request plus maxRedirects more, so an unbounded follower would break this limit.
    EXPECT_LE(peer.requests().size(), 2 + 1 + net::Transport().maxRedirects);
}

TEST_F(Cloud, NoCallWhileATransactionIsOpen)
{
    // Replies are ready for every path, so the errors below can come only from the open
    // transaction and not from the peer.
    peer.answerAll({200, "x"});
    {
        db::Transaction t(dm->MainConnection);
        EXPECT_THROW(ApiGet("api", "erp/x", "a=1"), net::HttpError);
        EXPECT_THROW(net::HttpPost("http://api.line1.test/api/y", "{}", "application/json"), net::HttpError);
        // The background operations swallow the refusal like any transport error.
        EXPECT_FALSE(GetOnlinePrescription("1").has_value());
    }
    EXPECT_TRUE(peer.requests().isEmpty());
    // The same call passes once the transaction has gone out of scope, so the refusal leaves
    // nothing behind.
    EXPECT_EQ(ApiGet("api", "erp/x", "a=1"), "x");
}

// A worker's posting on its own connection refuses the worker's calls only, not this thread's.
TEST_F(Cloud, AnotherThreadsTransactionDoesNotHoldThisThreadsCall)
{
    peer.answerAll({200, "x"});
    // Open tells this thread that the worker has tried its call inside a transaction; release
    // keeps that transaction open until this thread's own call is done. Without the pair the two
    // could miss each other and the test would prove nothing.
    std::atomic<bool> open{false}, release{false};
    QString workerRefusal;
    std::thread worker([&] {
        // The worker takes a connection of its own, as the transaction must belong to its thread
        // and not to the module's connection.
        auto c = database.connect();
        db::Transaction t(*c);
        try {
            net::HttpPost("http://api.line1.test/api/worker", "{}", "application/json");
        } catch (const net::HttpError& e) {
            // Written by the worker and read only after join, so the string needs no lock.
            workerRefusal = e.cause();
        }
        open = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!open)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QString reply;
    // An exception must not leave the test here: the worker would still wait for release, and
    // destroying a thread that was not joined ends the program.
    EXPECT_NO_THROW(reply = ApiGet("api", "erp/x", "a=1"));
    release = true;
    worker.join();
    EXPECT_EQ(reply, "x");
    EXPECT_EQ(workerRefusal, QStringLiteral("数据库事务未结束时不能访问网络"));
    // One request in all: this thread's arrived, the worker's never left.
    ASSERT_EQ(peer.requests().size(), 1);
    EXPECT_EQ(peer.last().path, "/api/erp/x");
}

TEST_F(Cloud, SelfSignedCertificateIsRefused)
{
    FakeWebPeer tls(FakeWebPeer::Tls::SelfSigned, QStringLiteral("api.line1.test"));
    tls.answerAll({200, "x"});
    tls.route(QStringLiteral(".test"));
    dm->IniDefault->WriteString("Install", "CloudScheme", "https://");
    EXPECT_THROW(ApiGet("api", "erp/x", ""), net::HttpError);
    // The handshake fails before any request is written, so the peer has nothing to record.
    EXPECT_TRUE(tls.requests().isEmpty());

    // The same peer, once its certificate is trusted, is reached: the refusal was the trust.
    QTemporaryDir dir;
    QFile ca(dir.filePath("ca.pem"));
    ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
    ca.write(tls.certificatePem());
    ca.close();
    // Names the peer's own certificate as the authority file. Peer, address and call stay the
    // same, so the changed result shows the first refusal was about the certificate.
    net::Transport().caFile = ca.fileName();
    EXPECT_EQ(ApiGet("api", "erp/x", ""), "x");
    EXPECT_EQ(tls.requests().size(), 1);
    // A redirect never leaves https for http.
    tls.answer("/api/down", ScriptedReply{302, {}, 0, "http://api.line1.test/api/x"});
    try {
        ApiGet("api", "down", "");
        ADD_FAILURE() << "redirect to http followed";
    } catch (const net::HttpError& e) {
        // The cause is examined because any HttpError would satisfy the catch; this wording ties
        // the refusal to the change of protocol.
        EXPECT_TRUE(e.cause().contains("protocol", Qt::CaseInsensitive)) << e.message().toStdString();
    }
    // The second request is the one answered with the redirect; its target was not called.
    EXPECT_EQ(tls.requests().size(), 2);
    EXPECT_TRUE(peer.requests().isEmpty());
    // A name the certificate does not carry is refused even so.
    dm->ServiceLine = 2;
    EXPECT_THROW(ApiGet("api", "erp/x", ""), net::HttpError);
    EXPECT_EQ(tls.requests().size(), 2);
}

TEST_F(Cloud, DynamicServerNames)
{
    peer.answerJson("/api/erp/GetServerDynIp", R"({"code":200,"message":"","data":"10.1.2.3"})");
    // False means the name can be used, whether it was looked up or merely tidied. Blanks at the
    // ends go and letters become lower case, while the port after the comma stays.
    QString name = "  Shop.Example.COM,5432 ";
    EXPECT_FALSE(ResolveDynamicServer(name));
    EXPECT_EQ(name, "shop.example.com,5432");  // an ordinary name: trimmed, lower case, nothing sent
    EXPECT_TRUE(peer.requests().isEmpty());

    // Only the part before the comma is looked up, and the port is put back behind the answer:
    // comp.top,5433 keeps its 5433. Names ending in top and org are asked for here, the one ending
    // in com above was not.
    name = " Comp.TOP,5433";
    EXPECT_FALSE(ResolveDynamicServer(name));
    EXPECT_EQ(name, "10.1.2.3,5433");
    EXPECT_EQ(peer.last().host, "ip.line1.test");
    EXPECT_EQ(peer.last().query, "compCode=comp.top");
    name = "chain.org";
    EXPECT_FALSE(ResolveDynamicServer(name));
    EXPECT_EQ(name, "10.1.2.3");

    // Each of these replies did arrive but holds no usable host. The result is then true and the
    // name stays as it was. Two of them carry extra text after the host, which must not get into
    // the connection parameters.
    const struct {
        const char* reply;
        const char* why;
    } failures[] = {
        {R"({"code":404,"message":"none"})", "error code"},
        {"not json", "unreadable"},
        {"", "empty"},
        {R"({"code":200,"data":"10.0.0.1 sslmode=disable"})", "not a host"},
        {R"({"code":200,"data":"db;host=evil"})", "not a host"},
        {R"({"code":200,"data":""})", "empty address"},
    };
    for (const auto& f : failures) {
        peer.answerJson("/api/erp/GetServerDynIp", f.reply);
        name = "comp.top,5433";
        EXPECT_TRUE(ResolveDynamicServer(name)) << f.why;
        EXPECT_EQ(name, "comp.top,5433") << f.why;
    }
    peer.answerJson("/api/erp/GetServerDynIp", R"({"code":200,"data":"db1.shop-chain.cn"})");
    name = "comp.top";
    EXPECT_FALSE(ResolveDynamicServer(name));
    EXPECT_EQ(name, "db1.shop-chain.cn");
    // The function itself shows no box for any of these outcomes; the true result leaves the
    // telling to the caller.
    EXPECT_EQ(prompter.count(), 0);

    net::Transport().routePort = testkit::closedPort();
    name = "comp.top";
    // When no reply arrives at all, the failure is raised and not returned as true, so a caller
    // has to handle both ways.
    EXPECT_THROW(ResolveDynamicServer(name), net::HttpError);
}

TEST_F(Cloud, RequestsOfTheReplyOperations)
{
    // One reply serves every case because these functions hand back the body as received, without
    // judging its retcode.
    peer.answerAll({200, R"({"retcode":"1","list":[]})"});
    const QDate d1(2024, 5, 1), d2(2024, 5, 31);
    // The queries are compared as raw text, so order and encoding of the parameters both count.
    // Department 01 is sent as YY01 to one service and as DS01 to the other, both out of its DWBH
    // field, while the store calls send 01 itself. In A&1 the ampersand has to become %26, or it
    // would start a new parameter.
    const struct {
        const char* name;
        std::function<QString()> call;
        const char* host;
        const char* path;
        const char* query;
    } cases[] = {
        {"yonyou list", [&] { return GetYonyouSalesOutList("01", d1, d2); }, "api.line1.test", "/api/yonyou/GetSalesOutMainList",
         "app_id=app+1&department_id=YY01&dt1=2024-05-01&dt2=2024-05-31"},
        {"yonyou lines", [] { return GetYonyouSalesOutLines("B/1"); }, "api.line1.test", "/api/yonyou/GetSalesOutProductList",
         "app_id=app+1&bill_no=B%2F1"},
        {"duoshou list", [&] { return GetDuoshouSalesOutList("01", d1, d2); }, "api.line1.test", "/api/duoshou/GetSalesOutMainList",
         "app_id=app+1&department_id=DS01&dt1=2024-05-01&dt2=2024-05-31"},
        {"duoshou lines", [] { return GetDuoshouSalesOutLines("B2"); }, "api.line1.test", "/api/duoshou/GetSalesOutProductList",
         "app_id=app+1&bill_no=B2"},
        {"sms user", [] { return GetSmsUserId(QStringLiteral("张 三")); }, "wx.line1.test", "/api/erp/GetSmsUserID",
         "userName=%E5%BC%A0+%E4%B8%89"},
        {"push orders", [&] { return GetStorePushOrders("01", d1, d2, 0); }, "api.line1.test", "/api/store/GetPushOrders",
         "status=0&date1=2024-05-01&date2=2024-05-31&department_id=01&company_id=ent9"},
        {"order", [] { return GetStoreOrder("01", "A&1", QStringLiteral("美团")); }, "api.line1.test", "/api/store/GetOrder",
         "order_id=A%261&platform=%E7%BE%8E%E5%9B%A2&department_id=01&company_id=ent9"},
        {"confirm", [] { return ConfirmStoreOrder("01", "A1", "jd"); }, "api.line1.test", "/api/store/OrderConfirm",
         "order_id=A1&platform=jd&department_id=01&company_id=ent9"},
        {"wms", [] { return WmsApiGet("Erp2WmsSyncALL", "owner_id=7"); }, "api.line1.test", "/api/wms/Erp2WmsSyncALL",
         "app_id=app+1&owner_id=7"},
    };
    for (const auto& c : cases) {
        // Clearing forgets the recorded requests but keeps the scripted replies, so the count
        // below belongs to this case alone.
        peer.clear();
        EXPECT_EQ(c.call(), R"({"retcode":"1","list":[]})") << c.name;
        ASSERT_EQ(peer.requests().size(), 1) << c.name;
        const auto r = peer.last();
        EXPECT_EQ(r.method, "GET") << c.name;
        EXPECT_EQ(r.host, QLatin1String(c.host)) << c.name;
        EXPECT_EQ(r.path, QLatin1String(c.path)) << c.name;
        EXPECT_EQ(r.query, QLatin1String(c.query)) << c.name;
    }
    // Their errors reach the caller.
    peer.answerAll({503, "busy"});
    EXPECT_THROW(GetYonyouSalesOutLines("B1"), net::HttpError);
    EXPECT_THROW(GetStoreOrder("01", "A1", "jd"), net::HttpError);
    EXPECT_THROW(GetSmsUserId("u"), net::HttpError);
}

TEST(EnvelopeB, TheThreeSuccessTests)
{
    // The columns differ at the edges. The text test fails only on 0 and lets a missing retcode
    // pass, the non-zero test also needs the code to be present, and the last accepts 200 alone. A
    // number and the same number in quotes are equal, so an operation's result depends on which
    // test it uses.
    const struct {
        const char* reply;
        bool text, nonZero, is200;
    } cases[] = {
        {R"({"retcode":"0"})", false, false, false},
        {R"({"retcode":0})", false, false, false},
        {R"({"retcode":200})", true, true, true},
        {R"({"retcode":"200"})", true, true, true},
        {R"({"retcode":1})", true, true, false},
        {R"({"retmsg":"x"})", true, false, false},
    };
    for (const auto& c : cases) {
        const EnvelopeB b = ReadEnvelopeB(c.reply, "t");
        EXPECT_EQ(b.textSuccess(), c.text) << c.reply;
        EXPECT_EQ(b.nonZeroSuccess(), c.nonZero) << c.reply;
        EXPECT_EQ(b.is200(), c.is200) << c.reply;
    }
    const EnvelopeB list = ReadEnvelopeB(R"({"retcode":"1","retmsg":"ok","list":[{"bill_no":"B1"}]})", "t");
    EXPECT_EQ(list.list().toArray().at(0).toObject().value("bill_no").toString(), "B1");
    EXPECT_EQ(list.retmsg(), "ok");
    // An array or an empty body is no envelope and raises an error, unlike an object that merely
    // lacks its retcode.
    EXPECT_THROW(ReadEnvelopeB("[1]", "t"), net::HttpError);
    EXPECT_THROW(ReadEnvelopeB("", "t"), net::HttpError);
}

TEST_F(Cloud, EnvelopeAShowsOnlyWithAnOwner)
{
    // Status 200 with an empty body is treated as no connection. The result is empty with or
    // without an owner; the owner only decides whether a box appears, so the count stays at 1
    // after the second call.
    peer.answer("/api/a", ScriptedReply{200, "", 0});
    EXPECT_FALSE(ApiGetData(&owner, "a", "").has_value());
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("网络不通！"));
    EXPECT_FALSE(ApiGetData(nullptr, "a", "").has_value());
    EXPECT_EQ(prompter.count(), 1);

    peer.answerJson("/api/a", R"({"code":500,"message":"没有权限"})");
    EXPECT_FALSE(ApiGetData(&owner, "a", "").has_value());
    EXPECT_EQ(prompter.last().text, QStringLiteral("没有权限"));
    EXPECT_FALSE(ApiGetData(nullptr, "a", "").has_value());
    EXPECT_EQ(prompter.count(), 2);

    peer.answerJson("/api/a", R"({"code":200,"data":[1,2]})");
    EXPECT_EQ(ApiGetData(nullptr, "a", "")->toArray().size(), 2);
    peer.answerJson("/api/a", R"({"code":200})");
    // A success without data still returns a value, an object, so a caller can tell it from a
    // failure, which returns none.
    EXPECT_TRUE(ApiPostData(nullptr, "a", "{}")->isObject());
    EXPECT_EQ(peer.last().contentType, "application/json;charset=utf-8");
    peer.answerJson("/api/a", "<html>");
    // A body that is not JSON raises an error even when an owner is given, so callers need a
    // handler besides the check for an empty result.
    EXPECT_THROW(ApiGetData(&owner, "a", ""), net::HttpError);
    EXPECT_THROW(ApiPostData(&owner, "a", "{}"), net::HttpError);
}

TEST_F(Cloud, TraceabilityOperations)
{
    peer.answerJson("/api/DrugTrace/GetEnterpriseId", R"({"code":200,"data":"E123"})");
    EXPECT_EQ(GetTraceEnterpriseId(&owner, QStringLiteral("康 药")), "E123");
    // The enterprise name is encoded as UTF-8, in contrast to the bill code further down.
    EXPECT_EQ(peer.last().query, "enterprise_name=%E5%BA%B7+%E8%8D%AF&type=0");

    peer.answerJson("/api/DrugTrace/GetUpoutBills", R"({"code":200,"data":[{"bill_no":"U1"}]})");
    const auto bills = GetTraceUpoutBills(&owner, "S1", QDate(2024, 1, 2), QDate(2024, 1, 31));
    ASSERT_TRUE(bills.has_value());
    EXPECT_EQ(bills->toArray().at(0).toObject().value("bill_no").toString(), "U1");
    EXPECT_EQ(peer.last().query, "begin_date=2024-01-02&end_date=2024-01-31&from_user_id=S1&enterprise_id=ali7&type=0");

    peer.answerJson("/api/DrugTrace/GetUpoutDetail", R"({"code":200,"data":[]})");
    // An empty array is a valid answer: the bill has no lines, which is different from a failed
    // call.
    EXPECT_TRUE(GetTraceUpoutDetail(&owner, QStringLiteral("中 1"), "S1").has_value());
    EXPECT_EQ(peer.last().query, "bill_code=%D6%D0+1&from_user_id=S1&enterprise_id=ali7&type=0");  // GBK bytes

    // Both lookups below read this one reply: the first takes batch and dates out of it, the
    // second the description of the medicine.
    peer.answerJson("/api/DrugTrace/GetDrugInfo",
                    R"({"code":200,"data":{"batch_no":"P1","produce_date":"2024-01-01","expiry_date":"2026-01-01",
                        "prod_name":"阿莫西林","gene_name":"阿莫西林胶囊","spec":"0.25g","form":"胶囊","producer":"某厂",
                        "approval_no":"H1","unit":"盒"}})");
    QString batch, made, expires;
    EXPECT_TRUE(GetTraceBatchInfo(&owner, "8100", batch, made, expires));
    EXPECT_EQ(peer.last().query, "code=8100&enterprise_id=ali7&type=0");
    EXPECT_EQ(batch, "P1");
    EXPECT_EQ(made, "2024-01-01");
    EXPECT_EQ(expires, "2026-01-01");
    TraceDrugInfo info;
    EXPECT_TRUE(GetTraceDrugInfo(&owner, "8100", info));
    EXPECT_EQ(info.name, QStringLiteral("阿莫西林"));
    EXPECT_EQ(info.genericName, QStringLiteral("阿莫西林胶囊"));
    EXPECT_EQ(info.spec, "0.25g");
    EXPECT_EQ(info.form, QStringLiteral("胶囊"));
    EXPECT_EQ(info.producer, QStringLiteral("某厂"));
    EXPECT_EQ(info.approvalNo, "H1");
    EXPECT_EQ(info.unit, QStringLiteral("盒"));

    peer.answerJson("/api/DrugTrace/GetDrugInfo", R"({"code":404,"message":"无此码"})");
    // The refusal gives false and shows the service's message, because an owner was passed.
    EXPECT_FALSE(GetTraceBatchInfo(&owner, "8100", batch, made, expires));
    EXPECT_EQ(prompter.last().text, QStringLiteral("无此码"));

    // Without the enterprise id the two lookups ask nothing.
    dm->Settings.Alihealth_EntId.clear();
    // Drops the earlier requests so that the check for none covers just the two calls that follow.
    peer.clear();
    EXPECT_FALSE(GetTraceBatchInfo(&owner, "8100", batch, made, expires));
    EXPECT_FALSE(GetTraceDrugInfo(&owner, "8100", info));
    EXPECT_TRUE(peer.requests().isEmpty());

    // Lookups raise transport errors to the window.
    dm->Settings.Alihealth_EntId = "ali7";
    // A status error is raised, while the refusal above came back as false, so the window has to
    // deal with both.
    peer.answer("/api/DrugTrace/GetDrugInfo", ScriptedReply{500, {}, 0});
    EXPECT_THROW(GetTraceDrugInfo(&owner, "8100", info), net::HttpError);
}

TEST_F(Cloud, TraceUploadsAreCompactWithNonAsciiEscaped)
{
    peer.answerJson("/api/DrugTrace/UploadInoutBill", R"({"code":200})");
    peer.answerJson("/api/DrugTrace/UploadRetailBill", R"({"code":500,"message":"重复"})");
    // The supplier's name is the only value outside ASCII and shows how such characters are
    // written.
    QJsonObject bill{{"bill_no", "X1"}, {"from_user_id", QStringLiteral("供应商")}, {"trace_codes", "1,2"}};
    EXPECT_TRUE(UploadTraceInoutBill(nullptr, bill));
    const auto r = peer.last();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.query, "enterprise_id=ali7&type=0");
    EXPECT_EQ(r.contentType, "application/json;charset=utf-8");
    EXPECT_EQ(r.body, R"({"bill_no":"X1","from_user_id":"\u4f9b\u5e94\u5546","trace_codes":"1,2"})");
    EXPECT_EQ(QJsonDocument::fromJson(r.body).object(), bill);
    // The scripted code 500 makes this upload fail, which gives false and a box with the service's
    // message. The first upload had no owner and could not have shown one.
    EXPECT_FALSE(UploadTraceRetailBill(&owner, bill));
    EXPECT_EQ(peer.last().path, "/api/DrugTrace/UploadRetailBill");
    EXPECT_EQ(prompter.last().text, QStringLiteral("重复"));
}

TEST_F(Cloud, ConsultationServiceSwallowsEveryFailure)
{
    // This service reports success with code 1, where the envelope with code, message and data
    // used above takes 200.
    peer.answerJson("/api/vuz/GetPrescriptionInfo",
                    R"({"code":1,"data":{"id":"R9","custName":"王","drugs":[{"drugErpNo":"YP1","drugNum":2}]}})");
    const auto rx = GetOnlinePrescription("R9");
    ASSERT_TRUE(rx.has_value());
    EXPECT_EQ(rx->value("custName").toString(), QStringLiteral("王"));
    EXPECT_EQ(peer.last().query, "id=R9&app_id=app+1");

    peer.answerJson("/api/vuz/UploadProduct", R"({"code":1,"data":120})");
    int total = 0;
    EXPECT_TRUE(UploadProductsPage(2, 50, total));
    // The data member is the bare total here, passed out through the last argument; the result
    // only says whether the page was accepted.
    EXPECT_EQ(total, 120);
    EXPECT_EQ(peer.last().query, "pageIndex=2&pageSize=50&app_id=app+1");

    // Below the 1200 ms of the last failure and ample for the others, which answer at once. That
    // last body would be a success for the upload, so only the delay can make it fail.
    net::Transport().timeoutMs = 300;
    const struct {
        const char* why;
        ScriptedReply reply;
    } failures[] = {
        {"code 0", {200, R"({"code":0,"message":"no"})"}},
        {"unreadable", {200, "<html>", 0}},
        {"empty", {200, "", 0}},
        {"error status", {500, "", 0}},
        {"time-out", {200, R"({"code":1,"data":1})", 1200}},
    };
    for (const auto& f : failures) {
        peer.answer("/api/vuz/GetPrescriptionInfo", f.reply);
        peer.answer("/api/vuz/UploadProduct", f.reply);
        EXPECT_FALSE(GetOnlinePrescription("R9").has_value()) << f.why;
        EXPECT_FALSE(UploadProductsPage(0, 50, total)) << f.why;
    }
    EXPECT_EQ(prompter.count(), 0);
    // Each failing path has to take back a wait cursor it may have set, otherwise the pointer
    // would stay busy after a silent error.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

namespace {

// A member row read from BM_WLDW, as the sales and top-up windows pass it.
std::unique_ptr<RowSet> memberRows(db::Connection& c, const QString& openId)
{
    // The helper is called more than once in a test and inserts the same code each time. Emptying
    // the table first leaves exactly one member, so callers can address row 0.
    db::exec(c, "DELETE FROM BM_WLDW");
    db::exec(c, "INSERT INTO BM_WLDW (BM, MC, OpenId, CARD_YE, LJJF, SYJF) VALUES ('M1', '会员', :o, 88.5, 120, 20)",
             {{"o", openId}});
    auto rows = std::make_unique<RowSet>(c);
    rows->Open("SELECT * FROM BM_WLDW");
    return rows;
}

std::unique_ptr<RowSet> saleHeader(db::Connection& c)
{
    // Built in memory without a query, with typed columns, because the message turns dates and
    // amounts into text and needs real types to work from.
    auto rows = std::make_unique<RowSet>(c);
    rows->AddColumn({"ID", "varchar"});
    rows->AddColumn({"BMMC", "varchar"});
    rows->AddColumn({"RQ", "datetime"});
    for (const char* n : {"ZHJ", "YHE", "YJS", "XJS", "BCJF"})
        rows->AddColumn({n, "numeric", 2});
    const int r = rows->Insert(0);
    rows->setValue(r, "ID", "XS001");
    rows->setValue(r, "BMMC", QStringLiteral("一店"));
    // Single-digit month, day, hour, minute and second show the padding in the message: 2024-03-04
    // 09:05:07.
    rows->setValue(r, "RQ", QDateTime(QDate(2024, 3, 4), QTime(9, 5, 7)));
    rows->setValue(r, "ZHJ", 95.5);
    rows->setValue(r, "YHE", 4.5);
    rows->setValue(r, "YJS", 100);
    rows->setValue(r, "XJS", 0);
    rows->setValue(r, "BCJF", 9.5);
    return rows;
}

}  // namespace

TEST_F(Cloud, WeChatMessages)
{
    peer.answerJson("/api/wx/SendTemplateMessage", R"({"retcode":1})");
    auto member = memberRows(dm->MainConnection, "OPEN-1");
    auto sale = saleHeader(dm->MainConnection);
    // Each argument pairs a row set with a row number, here the first row of both.
    SendPurchaseWxMessage({*sale, 0}, {*member, 0});
    auto r = peer.last();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.host, "wx.line1.test");
    EXPECT_EQ(r.path, "/api/wx/SendTemplateMessage");
    EXPECT_EQ(r.contentType, "application/json;charset=utf-8");
    // This body is indented and keeps its characters as UTF-8, the opposite of the trace uploads,
    // which are compact and escaped.
    EXPECT_TRUE(r.body.contains("\n    \"")) << r.body.toStdString();          // indented
    EXPECT_TRUE(r.body.contains(QStringLiteral("一店").toUtf8())) << r.body.toStdString();  // not escaped
    const QJsonObject purchase = QJsonDocument::fromJson(r.body).object();
    // Every value is sent as text, amounts without padding zeros: 95.5 and not 95.50. In this
    // message czje carries the member's card balance of 88.5.
    const QJsonObject expected{{"codeId", "code5"}, {"openId", "OPEN-1"}, {"messageType", "2"}, {"version", "1"},
                               {"first", QStringLiteral("您在本店消费情况如下：")}, {"djid", "XS001"},
                               {"bmmc", QStringLiteral("一店")}, {"xfsj", "2024-03-04 09:05:07"}, {"xfje", "95.5"},
                               {"yhje", "4.5"}, {"yjs", "100"}, {"xjs", "0"}, {"bcjf", "9.5"}, {"czje", "88.5"},
                               {"ljjf", "120"}, {"syjf", "20"}, {"remark", QStringLiteral("欢迎您的再次光临！")}};
    EXPECT_EQ(purchase, expected) << r.body.toStdString();

    auto topUp = saleHeader(dm->MainConnection);
    SendTopUpWxMessage({*topUp, 0}, {*member, 0}, 50.25);
    const QJsonObject top = QJsonDocument::fromJson(peer.last().body).object();
    EXPECT_EQ(top.value("messageType").toString(), "1");
    // In a top-up czje is the amount paid in, 50.25, and the balance moves to czye. The same key
    // therefore means different things in the two message types.
    EXPECT_EQ(top.value("czje").toString(), "50.25");
    EXPECT_EQ(top.value("czye").toString(), "88.5");
    EXPECT_EQ(top.value("bmmc").toString(), QStringLiteral("一店"));
    // Only the form of the time is checked here, not its value.
    EXPECT_TRUE(QDateTime::fromString(top.value("xfsj").toString(), "yyyy-MM-dd hh:mm:ss").isValid());
    for (const char* absent : {"djid", "xfje", "yhje", "yjs", "xjs", "bcjf", "ljjf", "syjf"})
        EXPECT_FALSE(top.contains(absent)) << absent;
    // The ten are codeId, openId, messageType, version, first, bmmc, xfsj, czje, czye and remark;
    // a field added by mistake would change the count.
    EXPECT_EQ(top.size(), 10);

    // Failures of every kind are swallowed without a word.
    for (const ScriptedReply& failure : {ScriptedReply{200, R"({"retcode":0})"}, ScriptedReply{200, "x", 0},
                                         ScriptedReply{500, "", 0}}) {
        peer.answer("/api/wx/SendTemplateMessage", failure);
        SendPurchaseWxMessage({*sale, 0}, {*member, 0});
    }
    EXPECT_EQ(prompter.count(), 0);

    // No OpenId: nothing; no account: told on every call, nothing sent.
    peer.clear();
    // An empty OpenId means the member cannot be reached, which is normal and not worth a box.
    auto stranger = memberRows(dm->MainConnection, "");
    SendPurchaseWxMessage({*sale, 0}, {*stranger, 0});
    EXPECT_EQ(prompter.count(), 0);
    dm->Settings.SMS_msgCodeId.clear();
    SendPurchaseWxMessage({*sale, 0}, {*member, 0});
    SendTopUpWxMessage({*sale, 0}, {*member, 0}, 1);
    // Two calls give two boxes, so nothing remembers that the user was already told. The box has
    // no owner because these functions are not given a window.
    EXPECT_EQ(prompter.texts(), QStringList({QStringLiteral("请先在帐套选项中填写微信帐号"), QStringLiteral("请先在帐套选项中填写微信帐号")}));
    EXPECT_FALSE(prompter.last().hadOwner);
    EXPECT_TRUE(peer.requests().isEmpty());
}

TEST_F(Cloud, PerDocumentStoreStock)
{
    testkit::OpenedUrls urls;
    peer.answerJson("/api/store/Sync8ProductIds", R"({"retcode":1})");
    RowSet lines(dm->MainConnection);
    lines.AddColumn({"YPBM", "varchar"});
    // The repeated code is intentional: it is sent again and not merged. Each code is followed by
    // a bar, also the last, so the list reads A1|B2|A1| before encoding.
    for (const char* code : {"A1", "B2", "A1"})
        lines.setValue(lines.Insert(lines.count()), "YPBM", code);

    SyncStoreProducts(&owner, lines, "01");
    ASSERT_EQ(peer.requests().size(), 1);
    EXPECT_EQ(peer.last().path, "/api/store/Sync8ProductIds");
    EXPECT_EQ(peer.last().query, "department_id=01&product_ids=A1%7CB2%7CA1%7C&company_id=ent9");

    // Whole codes only: "1" is not the store "01"; "02" does not follow its stock; no department.
    for (const char* other : {"1", "0", "02", ""})
        SyncStoreProducts(&owner, lines, other);
    // Codes 1 and 0 both occur inside 01, so a search for part of a code would have sent them; the
    // count shows that none of the four calls went out.
    EXPECT_EQ(peer.requests().size(), 1);

    RowSet none(dm->MainConnection);
    none.AddColumn({"YPBM", "varchar"});
    // A document without lines still sends its request, with an empty product list.
    SyncStoreProducts(&owner, none, "01");
    EXPECT_EQ(peer.last().query, "department_id=01&product_ids=&company_id=ent9");

    // A refusal tells its reason and opens its address; a text that is no address is shown.
    peer.answerJson("/api/store/Sync8ProductIds", R"({"retcode":0,"retmsg":"请先授权","retdata":"https://shop.test/auth?x=1"})");
    SyncStoreProducts(&owner, lines, "01");
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先授权")});
    ASSERT_EQ(urls.urls.size(), 1);
    EXPECT_EQ(urls.urls[0], QUrl("https://shop.test/auth?x=1"));
    // Only the kind of address differs from the refusal before. It is shown as text and not handed
    // to the system to open, so the list of opened addresses stays at one.
    peer.answerJson("/api/store/Sync8ProductIds", R"({"retcode":0,"retmsg":"失败","retdata":"file:///etc/passwd"})");
    SyncStoreProducts(&owner, lines, "01");
    EXPECT_EQ(prompter.last().text, "file:///etc/passwd");
    EXPECT_EQ(urls.urls.size(), 1);

    // Transport errors and unreadable replies are swallowed.
    prompter.clear();
    peer.answerJson("/api/store/Sync8ProductIds", "garbage");
    SyncStoreProducts(&owner, lines, "01");
    peer.answer("/api/store/Sync8ProductIds", ScriptedReply{500, {}, 0});
    SyncStoreProducts(&owner, lines, "01");
    EXPECT_EQ(prompter.count(), 0);

    // Without the company id nothing is asked.
    dm->Settings.EnterpriseId.clear();
    peer.clear();
    SyncStoreProducts(&owner, lines, "01");
    SyncAllStoreStock(&owner, "01");
    EXPECT_TRUE(peer.requests().isEmpty());
    EXPECT_EQ(prompter.count(), 0);
}

TEST_F(Cloud, StoreDepartmentsAreReadAgainForAnotherAccountSet)
{
    peer.answerJson("/api/store/Sync8ProductIds", R"({"retcode":1})");
    RowSet lines(dm->MainConnection);
    lines.AddColumn({"YPBM", "varchar"});
    // The first call makes the code read the store departments of this account set, which gives
    // the later calls something outdated to hold on to.
    SyncStoreProducts(&owner, lines, "01");
    EXPECT_EQ(peer.requests().size(), 1);

    testkit::TestDatabase other(db::Kind::SQLite, testkit::Contents::SystemTables);
    db::exec(other.conn(), "INSERT INTO BM_BM (BM, MC, is_store, is_sync_stock) VALUES ('07', '七店', 1, 1)");
    // The connection and both names change together, just as the fixture sets them together; the
    // module object itself stays the same.
    dm->MainConnection.close();
    dm->MainConnection.open(other.params());
    dm->DatabaseName = other.params().file;
    dm->AccountSetName = QStringLiteral("另一个");
    RowSet otherLines(dm->MainConnection);
    otherLines.AddColumn({"YPBM", "varchar"});
    // Department 01 does not exist in the second database. A list kept from the first one would
    // still let this call through and raise the count.
    SyncStoreProducts(&owner, otherLines, "01");
    EXPECT_EQ(peer.requests().size(), 1);
    SyncStoreProducts(&owner, otherLines, "07");
    EXPECT_EQ(peer.requests().size(), 2);
    // The second database is local to this test and goes at its end, before TearDown runs. The
    // connection has to leave it first.
    dm->MainConnection.close();
    dm->MainConnection.open(database.params());
}

TEST_F(Cloud, WholeStoreStock)
{
    testkit::OpenedUrls urls;
    peer.answerJson("/api/store/SyncAll", R"({"retcode":200})");
    // The answer has to be scripted before the call, as the question is asked inside it. A no ends
    // the operation before any request.
    prompter.answerNo();
    SyncAllStoreStock(&owner, "01");
    EXPECT_TRUE(peer.requests().isEmpty());
    EXPECT_EQ(prompter.last().text, QStringLiteral("您确信要同步药品库存至网店中吗?"));

    prompter.answerYes();
    SyncAllStoreStock(&owner, "01");
    EXPECT_EQ(peer.last().query, "department_id=01&company_id=ent9");
    EXPECT_EQ(prompter.last().text, QStringLiteral("同步任务已提交成功！"));

    // Here retcode 1 is a refusal and 200 the success, whereas the per-document call above accepts
    // 1. The refusal then tells its reason and opens the address.
    peer.answerJson("/api/store/SyncAll", R"({"retcode":1,"retmsg":"未开通","retdata":"http://shop.test/open"})");
    prompter.answerYes();
    SyncAllStoreStock(&owner, "01");
    EXPECT_EQ(prompter.last().text, QStringLiteral("未开通"));
    EXPECT_EQ(urls.urls, QList<QUrl>{QUrl("http://shop.test/open")});

    prompter.clear();
    peer.answer("/api/store/SyncAll", ScriptedReply{502, {}, 0});
    prompter.answerYes();
    SyncAllStoreStock(&owner, "01");
    // The user agreed to the question, yet the status error adds no box; only the missing success
    // message hints at it.
    EXPECT_EQ(prompter.count(), 1);  // the question only
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Cloud, EveryOperationUnderTimeOutAndRefusal)
{
    auto member = memberRows(dm->MainConnection, "OPEN-1");
    auto sale = saleHeader(dm->MainConnection);
    RowSet lines(dm->MainConnection);
    lines.AddColumn({"YPBM", "varchar"});
    const QDate d(2024, 5, 1);
    QString a, b, c;
    TraceDrugInfo info;
    int total = 0;
    // The operations that leave the failure to their window.
    const QList<QPair<const char*, std::function<void()>>> raising = {
        {"ResolveDynamicServer", [&] { QString n = "comp.top"; ResolveDynamicServer(n); }},
        {"GetYonyouSalesOutList", [&] { GetYonyouSalesOutList("01", d, d); }},
        {"GetYonyouSalesOutLines", [&] { GetYonyouSalesOutLines("B1"); }},
        {"GetDuoshouSalesOutList", [&] { GetDuoshouSalesOutList("01", d, d); }},
        {"GetDuoshouSalesOutLines", [&] { GetDuoshouSalesOutLines("B1"); }},
        {"GetSmsUserId", [&] { GetSmsUserId("u"); }},
        {"GetStorePushOrders", [&] { GetStorePushOrders("01", d, d, 0); }},
        {"GetStoreOrder", [&] { GetStoreOrder("01", "1", "jd"); }},
        {"ConfirmStoreOrder", [&] { ConfirmStoreOrder("01", "1", "jd"); }},
        {"GetTraceEnterpriseId", [&] { GetTraceEnterpriseId(&owner, "x"); }},
        {"GetTraceUpoutBills", [&] { GetTraceUpoutBills(&owner, "S", d, d); }},
        {"GetTraceUpoutDetail", [&] { GetTraceUpoutDetail(&owner, "B", "S"); }},
        {"GetTraceBatchInfo", [&] { GetTraceBatchInfo(&owner, "1", a, b, c); }},
        {"GetTraceDrugInfo", [&] { GetTraceDrugInfo(&owner, "1", info); }},
        {"UploadTraceInoutBill", [&] { UploadTraceInoutBill(&owner, {}); }},
        {"UploadTraceRetailBill", [&] { UploadTraceRetailBill(&owner, {}); }},
    };
    // The background ones, which carry on without a word.
    const QList<QPair<const char*, std::function<void()>>> quiet = {
        {"GetOnlinePrescription", [&] { EXPECT_FALSE(GetOnlinePrescription("1").has_value()); }},
        {"UploadProductsPage", [&] { EXPECT_FALSE(UploadProductsPage(0, 50, total)); }},
        {"SendTopUpWxMessage", [&] { SendTopUpWxMessage({*sale, 0}, {*member, 0}, 1); }},
        {"SendPurchaseWxMessage", [&] { SendPurchaseWxMessage({*sale, 0}, {*member, 0}); }},
        {"SyncStoreProducts", [&] { SyncStoreProducts(&owner, lines, "01"); }},
        {"SyncAllStoreStock", [&] { prompter.answerYes(); SyncAllStoreStock(&owner, "01"); }},
    };
    net::Transport().timeoutMs = 200;
    // The body would satisfy both kinds of envelope, so nothing but the 600 ms delay against the
    // 200 ms limit can make these calls fail.
    peer.answerAll(ScriptedReply{200, R"({"code":200,"retcode":200,"data":{}})", 600});
    const int live = peer.port();
    // The time-out round goes first with the live port; the second round points at a closed port,
    // where no request can be recorded.
    for (const bool refused : {false, true}) {
        net::Transport().routePort = refused ? testkit::closedPort() : live;
        const char* how = refused ? "refused" : "time-out";
        for (const auto& op : raising) {
            peer.clear();
            try {
                op.second();
                ADD_FAILURE() << op.first << " " << how << ": no error";
            } catch (const net::HttpError& e) {
                // The host is filled in for both kinds of failure, so a window can name the server
                // it could not reach.
                EXPECT_FALSE(e.host().isEmpty()) << op.first << " " << how;
            }
            if (!refused) {
                // Exactly one request per call: nothing is repeated after a time-out. A silent
                // repeat could make the service book an upload or a confirmation twice.
                EXPECT_EQ(peer.requests().size(), 1) << op.first;
            }
        }
        // Boxes from the raising operations are dropped here, so the count after the loop covers
        // the quiet ones only.
        prompter.clear();
        for (const auto& op : quiet)
            EXPECT_NO_THROW(op.second()) << op.first << " " << how;
        EXPECT_EQ(prompter.count(), 1) << how;  // SyncAllStoreStock's question only
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Cloud, WarehouseWindowKeepsTheOwnerCodeOnlyWhenChanged)
{
    dm->IniDefault->WriteString("WMS", "owner_id", "H01");
    // Takes the bytes of the whole file, so that even a rewrite with the same values in another
    // layout would be noticed.
    const QByteArray before = [&] {
        QFile f(dm->IniDefault->FileName());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    {
        // The inner scope ends the window before the file is read again, which brings anything
        // written during closing or destruction into the comparison.
        TFormWmsSync w;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("仓储系统(WMS)数据同步"));
        EXPECT_EQ(w.edt_owner_id->text(), "H01");
        w.show();
        w.reject();
    }
    QFile f(dm->IniDefault->FileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);  // untouched
    f.close();
    {
        TFormWmsSync w;
        w.show();
        w.edt_owner_id->setText(QStringLiteral("货主 2"));
        // Closing through reject saves the changed code too, so leaving the window does not
        // discard the edit.
        w.reject();
    }
    EXPECT_EQ(dm->IniDefault->ReadString("WMS", "owner_id", ""), QStringLiteral("货主 2"));
}

TEST_F(Cloud, WarehouseSynchronisation)
{
    // Has to be written before the window is constructed, which fills its edit box from this key.
    dm->IniDefault->WriteString("WMS", "owner_id", QStringLiteral("H 1"));
    TFormWmsSync w;
    w.show();
    peer.answerJson("/api/wms/Erp2WmsSyncALL", R"({"retcode":200})");
    // Only 200 counts as success for these two calls, and the code arrives as text here, which
    // makes no difference.
    peer.answerJson("/api/wms/Wms2ErpSyncALL", R"({"retcode":"500","retmsg":"货主不存在"})");
    w.BtnErp2Wms->click();
    EXPECT_EQ(peer.last().path, "/api/wms/Erp2WmsSyncALL");
    EXPECT_EQ(peer.last().query, "app_id=app+1&owner_id=H+1");
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("同步成功"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(prompter.last().flags, 0u);
    w.BtnWms2Erp->click();
    EXPECT_EQ(peer.last().path, "/api/wms/Wms2ErpSyncALL");
    EXPECT_EQ(prompter.last().text, QStringLiteral("同步失败,原因:货主不存在"));

    // A transport error and an unreadable reply are told in the window, not raised out of it.
    peer.answer("/api/wms/Erp2WmsSyncALL", ScriptedReply{500, {}, 0});
    // The failure has to be dealt with inside the click handler; this test has nothing around the
    // click that would catch an error leaving it.
    w.BtnErp2Wms->click();
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("同步失败,原因:"))) << prompter.last().text.toStdString();
    EXPECT_TRUE(prompter.last().text.contains("HTTP 500"));
    peer.answerJson("/api/wms/Erp2WmsSyncALL", "oops");
    w.BtnErp2Wms->click();
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("同步失败,原因:")));
    // The wait cursor must be gone after successes, refusals and errors alike.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Without the application account nothing is sent.
    dm->Settings.AppId.clear();
    // With the account blank the button only warns; clearing the recorded requests lets the next
    // check prove that nothing was sent.
    peer.clear();
    w.BtnWms2Erp->click();
    EXPECT_TRUE(peer.requests().isEmpty());
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先在[帐套选项-常规]中填写[应用账号]"));
    EXPECT_EQ(prompter.last().flags, mb::IconWarning);
}

TEST_F(Cloud, WarehouseWindowIsTheMenuCommandsWindow)
{
    RegisterCloudWindows();
    // Created without a parent, so the test owns the window and the pointer frees it.
    std::unique_ptr<QWidget> w(WindowRegistry::Create("TFormWmsSync", nullptr));
    // The registry returns a plain QWidget. The cast shows that the name leads to this window
    // class, and it would also fail on a null result.
    EXPECT_NE(qobject_cast<TFormWmsSync*>(w.get()), nullptr);
}

