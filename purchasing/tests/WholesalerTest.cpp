/*
 * Checks the BLL_3 calls to the wholesaler from both ends: the JSON that reaches a fake web peer,
 * and what the caller gets back for good, broken and late answers. The fixture fills a SQLite
 * database with departments and medicines whose codes drive the cases, and points the server
 * address at the peer. That address lives in BLL_3::SkServerAddr, shared by the calls, so
 * HasSkServerAddr has to run before a request. Failures reach the caller in two ways: the bill
 * queries throw net::HttpError, while the stock query and the order report a text.
 */
#include "BLL_3.h"

#include "FakeWebPeer.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "session/DMForm.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "net/Http.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

using testkit::ScriptedReply;

namespace {

// A data module on a file set with departments and medicines, and the wholesaler at a fake peer.
class Wholesaler : public ::testing::Test {
protected:
    // Department 01 has two customer numbers in DWBH and 02 has none. The medicines cover a plain
    // code, no code, a code with "-", and one with a quote: the doubled quote in the SQL stores
    // SK'4.
    void SetUp() override
    {
        dm = folder.makeDataModule();
        dm->MainConnection.open(database.params());
        db::exec(dm->MainConnection, "insert into BM_BM (BM, MC, DWBH) values ('01', '一店', 'YY01,DS01'), ('02', '二店', '')");
        db::exec(dm->MainConnection, "insert into BM_YP (BM, MC, SKBM) values ('Y1', '甲', 'SK1'), ('Y2', '乙', ''), "
                                     "('Y3', '丙', 'SK-3'), ('Y4', '丁', 'SK''4')");
        peer.route(QStringLiteral(".test"));
        dm->IniDefault->WriteString("SK", "ServerAddr", "sk.test");
        ASSERT_TRUE(BLL_3::HasSkServerAddr(*dm->IniDefault));
    }
    // Closes the connection and drops the module while the database and folder members still
    // exist.
    void TearDown() override
    {
        dm->MainConnection.close();
        dm.reset();
    }
    // The last request's body as an object; it is empty if the body was not a JSON object.
    QJsonObject lastBody() const { return QJsonDocument::fromJson(peer.last().body).object(); }

    // Members are destroyed in reverse order, so the folder and the database outlive the data
    // module that works on them.
    testkit::ProgramFolder folder;
    testkit::TestDatabase database{db::Kind::SQLite, testkit::Contents::BaseData};
    std::unique_ptr<TFormDM> dm;
    testkit::FakeWebPeer peer;
    testkit::ScriptedPrompter prompter;
};

}  // namespace

TEST_F(Wholesaler, AddressNormalisation)
{
    const struct {
        const char* setting;
        const char* address;
    } cases[] = {
        {"192.168.1.20", "http://192.168.1.20:9119"},
        {"https://10.1.2.3:9120", "https://10.1.2.3:9120"},
        {"HTTP://10.0.0.1:9119", "HTTP://10.0.0.1:9119"},
        {"Erp.Example.com", "http://Erp.Example.com:9119"},
        {"10.0.0.1:8080", "http://10.0.0.1:8080:9119"},
        {"", ""},
    };
    for (const auto& c : cases) {
        dm->IniDefault->WriteString("SK", "ServerAddr", c.setting);
        // The result is true exactly when the expected address is not empty. The shared address is
        // set in both cases, so an emptied setting also clears an earlier address.
        EXPECT_EQ(BLL_3::HasSkServerAddr(*dm->IniDefault), *c.address != 0) << c.setting;
        EXPECT_EQ(BLL_3::SkServerAddr, c.address) << c.setting;
    }
}

TEST_F(Wholesaler, EachRequestCarriesItsMembers)
{
    // One answer for whatever path is asked, so the test can look at the requests alone.
    peer.answerAll({200, "[]"});
    // DWBH of department 01 is "YY01,DS01"; the condition carries the part before the comma.
    BLL_3::GetSkBills(*dm, "01", "2024-05-01", "2024-05-31");
    EXPECT_EQ(peer.last().method, "POST");
    EXPECT_EQ(peer.last().path, "/webService/GetAll");
    EXPECT_TRUE(peer.last().contentType.isEmpty()) << peer.last().contentType.toStdString();
    EXPECT_EQ(lastBody(), QJsonObject({{"action", "GetAll_Table"},
                                       {"table", "pf_ckhz"},
                                       {"limit", "dwbh='YY01' and rq between '2024-05-01' and '2024-05-31'"},
                                       {"listFields", "djbh,rq"},
                                       {"orderFields", ""}}));

    BLL_3::GetSkBillLines("CK-01");
    EXPECT_EQ(lastBody().value("limit").toString(), "djbh='CK-01'");
    EXPECT_EQ(lastBody().value("table").toString(), "pf_ckmx");
    EXPECT_EQ(lastBody().value("listFields").toString(), "spid,pihao,baozhiqi,sxrq,shl,dj,hshj,koul,je,shlv,she,hsje");
    EXPECT_EQ(lastBody().value("orderFields").toString(), "dj_sort");

    // total and rows are filled by the call; the -1 cannot be mistaken for a count from the peer.
    int total = -1;
    QString rows;
    BLL_3::GetSkTablePage("sp_info", "", "spid", "spid", 20, 10, total, rows);
    EXPECT_EQ(peer.last().path, "/webService/GetPage");
    EXPECT_EQ(lastBody().value("action").toString(), "GetPage_Table");
    // The record numbers must travel as JSON numbers, not as strings.
    EXPECT_TRUE(lastBody().value("startRecord").isDouble());
    EXPECT_EQ(lastBody().value("startRecord").toInt(), 20);
    EXPECT_EQ(lastBody().value("maxRecords").toInt(), 10);

    // The medicine code Y3 is turned into its SKBM "SK-3" for the condition, and the plain text
    // "12.5" is read as the quantity.
    peer.answer("/webService/GetString", {200, "12.5"});
    EXPECT_EQ(BLL_3::GetSkStockQty(dm->MainConnection, "Y3"), 12.5);
    EXPECT_EQ(lastBody(), QJsonObject({{"action", "Get_SK_KCSL"}, {"limit", "spid='SK-3'"}}));

    // The order: header members, and a row for each line whose medicine the wholesaler knows.
    RowSet header(dm->MainConnection), lines(dm->MainConnection);
    // Both sets are opened for their columns and filled in memory. The header is written at row 0
    // below, so the query must bring no rows.
    header.Open("select * from DHD_ZB where ID=:id", {{"id", ""}}, db::Name("DHD_ZB"));
    lines.Open("select * from DHD_MX where ID=:id", {{"id", ""}}, db::Name("DHD_MX"));
    header.Append();
    for (const auto& [c, v] : std::initializer_list<std::pair<const char*, QVariant>>{
             {"ID", "D1"}, {"BMBM", "01"}, {"BMMC", "一店"}, {"JBRBM", "E1"}, {"JBRMC", "王五"}, {"ZDR", "张三"},
             {"RQ", QDateTime(QDate(2024, 5, 6), QTime(0, 0))}})
        header.setValue(0, c, v);
    const QList<std::tuple<int, const char*, double>> orderLines{{11, "Y1", 2}, {12, "Y2", 3}, {13, "Y3", 1.5}};
    for (const auto& [xh, drug, qty] : orderLines) {
        const int r = lines.Append();
        lines.setValue(r, "ID", "D1");
        lines.setValue(r, "XH", xh);
        lines.setValue(r, "YPBM", drug);
        lines.setValue(r, "SL", qty);
    }
    peer.answer("/webService/ExecSave", {200, R"({"code":1,"message":"ok"})"});
    QString msg;
    EXPECT_TRUE(BLL_3::SaveSkOrder(*dm, header, lines, msg));
    EXPECT_EQ(msg, "ok");
    const QJsonObject o = lastBody();
    EXPECT_EQ(o.value("action").toString(), "Save_SK_DHD");
    // Several members come from one field: BMBM gives duifbsh, bendian and ywbmid, and RQ gives rq
    // and ydhrq, without its time. dwbh is not in the header; it is looked up through the
    // department.
    const struct {
        const char* member;
        const char* value;
    } members[] = {{"djbh", "D1"},  {"duifbsh", "01"}, {"rq", "2024-05-06"}, {"bm", "一店"},  {"ywy", "王五"},
                   {"username", "张三"}, {"ydhrq", "2024-05-06"}, {"bendian", "01"}, {"ywbmid", "01"},
                   {"ywyid", "E1"}, {"is_zx", "否"},     {"dwbh", "YY01"}};
    for (const auto& m : members)
        EXPECT_EQ(o.value(m.member).toString(), m.value) << m.member;
    // Numbers go as strings in their shortest form: 2.0 is sent as "2" and 1.5 as "1.5". The line
    // number fills both dj_sn and dj_sort.
    EXPECT_EQ(o.value("rows").toArray(),
              QJsonArray({QJsonObject{{"djbh", "D1"}, {"dj_sn", "11"}, {"spid", "SK1"}, {"shl", "2"}, {"dj_sort", "11"}},
                          QJsonObject{{"djbh", "D1"}, {"dj_sn", "13"}, {"spid", "SK-3"}, {"shl", "1.5"}, {"dj_sort", "13"}}}))
        << peer.last().body.toStdString();
    EXPECT_TRUE(peer.last().body.contains("一店")) << "non-ASCII text goes unescaped";
}

// A condition value with anything but letters, digits and "-" is refused by name before anything
// is sent: the peer pastes it into its own SQL.
TEST_F(Wholesaler, ConditionValuesOutsideTheProtocolAreRefused)
{
    // The peer would answer, so a value that got through would let the call return and reach
    // ADD_FAILURE.
    peer.answerAll({200, "[]"});
    // Bound as a parameter, so the quotes arrive in the table unchanged and the value comes to
    // GetSkBills from the database, not from the caller.
    db::exec(dm->MainConnection, "update BM_BM set DWBH=:dwbh where BM='02'", {{"dwbh", "K1' or '1'='1"}});
    const struct {
        const char* name;
        const char* value;
        std::function<void()> call;
    } cases[] = {
        {"bill with a quote", "CK'01", [] { BLL_3::GetSkBillLines("CK'01"); }},
        {"bill with a blank", "CK 01", [] { BLL_3::GetSkBillLines("CK 01"); }},
        {"bill with a percent", "CK%", [] { BLL_3::GetSkBillLines("CK%"); }},
        {"bill with a Chinese letter", "单01", [] { BLL_3::GetSkBillLines("单01"); }},
        {"customer number", "K1' or '1'='1", [this] { BLL_3::GetSkBills(*dm, "02", "2024-05-01", "2024-05-31"); }},
        {"date", "2024-05-31' or 'a'='a", [this] { BLL_3::GetSkBills(*dm, "01", "2024-05-01", "2024-05-31' or 'a'='a"); }},
    };
    for (const auto& c : cases) {
        // Caught by hand because the text is checked as well: it has to quote the refused value in
        // full.
        try {
            c.call();
            ADD_FAILURE() << c.name << ": not refused";
        } catch (const net::HttpError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("查询条件的值[") + QString::fromUtf8(c.value) +
                                       QStringLiteral("]只能由字母、数字和“-”组成，未向上游企业发送！"))
                << c.name;
        }
    }
    QString failure;
    // The stock query applies the same rule but does not throw: it returns 0 and puts the reason
    // into failure.
    EXPECT_EQ(BLL_3::GetSkStockQty(dm->MainConnection, "Y4", &failure), 0);
    EXPECT_TRUE(failure.contains("SK'4")) << failure.toStdString();
    EXPECT_TRUE(peer.requests().isEmpty()) << "nothing sent";
}

TEST_F(Wholesaler, AnswersAreReadAsTheProtocolSays)
{
    // Success needs both code 1 and a message; code 1 alone is a failure with its own text. An
    // empty body counts as no connection. For unreadable JSON or a missing code, some reason is
    // enough.
    const struct {
        const char* answer;
        bool ok;
        const char* msg;  // null: any non-empty reason
    } saves[] = {
        {R"({"code":1,"message":"已接收"})", true, "已接收"},
        {R"({"code":1})", false, "上游企业的应答缺少 message"},
        {R"({"code":0,"message":"x"})", false, "x"},
        {"", false, "网络不通"},
        {"not json", false, nullptr},
        {R"({"message":"no code"})", false, nullptr},
    };
    for (const auto& s : saves) {
        peer.answer("/webService/ExecSave", {200, s.answer});
        QString msg;
        EXPECT_EQ(BLL_3::ExecSkSave(QJsonObject{{"action", "Save_SK_DHD"}}, msg), s.ok) << s.answer;
        if (s.msg) {
            EXPECT_EQ(msg, s.msg) << s.answer;
        } else {
            EXPECT_FALSE(msg.isEmpty()) << s.answer;
        }
    }

    peer.answer("/webService/GetPage", {200, R"({"total":5,"rows":[{"spid":"A"}]})"});
    int total = -1;
    QString rows;
    BLL_3::CallSkGetPage(QJsonObject{}, total, rows);
    EXPECT_EQ(total, 5);
    // rows comes back as JSON text; it is parsed again here so that spacing does not matter.
    EXPECT_EQ(QJsonDocument::fromJson(rows.toUtf8()).array(), QJsonArray({QJsonObject{{"spid", "A"}}}));
    peer.answer("/webService/GetPage", {200, "garbage"});
    // Reset so that the check can tell "left alone" from "set". After an unreadable answer total
    // keeps its value, while rows, which still held the previous page, is emptied.
    total = -1;
    BLL_3::CallSkGetPage(QJsonObject{}, total, rows);
    EXPECT_EQ(total, -1);
    EXPECT_TRUE(rows.isEmpty());

    peer.answer("/webService/GetString", {200, "abc"});
    QString failure;
    // An answer that is not a number gives 0, so a caller must look at failure to tell it from an
    // empty stock.
    EXPECT_EQ(BLL_3::GetSkStockQty(dm->MainConnection, "Y1", &failure), 0);
    EXPECT_FALSE(failure.isEmpty());

    peer.answer("/webService/GetAll", {200, R"([{"djbh":"CK1","rq":"2024-05-02"}])"});
    EXPECT_EQ(BLL_3::GetSkBillLines("CK1"), R"([{"djbh":"CK1","rq":"2024-05-02"}])") << "handed back unparsed";
}

TEST_F(Wholesaler, StalledPeersTimeOutAndUnknownItemsSendNothing)
{
    // The answer is held back for 1500 ms, well beyond the 300 ms timeout set below.
    peer.answerAll({200, "1", 1500});
    // The timeout belongs to the shared transport, so the old value is kept and put back for later
    // tests. A failed EXPECT does not leave the test, so the restoring line is still reached.
    const int timeout = net::Transport().timeoutMs;
    net::Transport().timeoutMs = 300;
    EXPECT_THROW(BLL_3::GetSkBillLines("CK1"), net::HttpError);
    QString failure;
    EXPECT_EQ(BLL_3::GetSkStockQty(dm->MainConnection, "Y1", &failure), 0);
    EXPECT_FALSE(failure.isEmpty()) << "a failed call is reported";
    QString msg;
    RowSet header(dm->MainConnection), lines(dm->MainConnection);
    header.Open("select * from DHD_ZB where ID=:id", {{"id", ""}}, db::Name("DHD_ZB"));
    lines.Open("select * from DHD_MX where ID=:id", {{"id", ""}}, db::Name("DHD_MX"));
    header.Append();
    header.setValue(0, "BMBM", "01");
    // The header names department 01, which has a customer number, so the order gets as far as the
    // request and fails on the timeout. The exception is turned into false and a text.
    EXPECT_FALSE(BLL_3::SaveSkOrder(*dm, header, lines, msg));
    EXPECT_FALSE(msg.isEmpty());
    net::Transport().timeoutMs = timeout;

    // Forgets the timed-out requests, so the last check covers the calls from here on.
    peer.clear();
    // -1 means that the medicine has no code at the wholesaler or does not exist, and nothing is
    // asked. This differs from the 0 of a failed call above.
    EXPECT_EQ(BLL_3::GetSkStockQty(dm->MainConnection, "Y2"), -1) << "no SKBM";
    EXPECT_EQ(BLL_3::GetSkStockQty(dm->MainConnection, "NONE"), -1);
    EXPECT_THROW(BLL_3::GetSkBills(*dm, "02", "2024-05-01", "2024-05-31"), net::HttpError) << "no customer number";
    // Department 02 has no customer number, so the order is refused before sending, with the
    // department's code in the message.
    header.setValue(0, "BMBM", "02");
    EXPECT_FALSE(BLL_3::SaveSkOrder(*dm, header, lines, msg));
    EXPECT_TRUE(msg.contains("02"));
    EXPECT_TRUE(peer.requests().isEmpty());
}
