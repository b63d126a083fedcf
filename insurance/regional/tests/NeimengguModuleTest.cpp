// The 东软(赤峰) module against a fake Cordabel bridge: the bridge started at creation only when
// its address does not answer, the URL and the UTF-8 body, every reply form (a failure's text,
// empty data, a refused connection, a hang), the card, the "2610" input, the "3130" of all or one
// medicine, the downloads and the approvals' clearing in one transaction (No changes nothing).
#include "HalvynStandIn.h"
#include "YB_NeimengguForm.h"

#include "DataModuleTest.h"
#include "FakeWebPeer.h"
#include "db/Db.h"
#include "db/RowSet.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The scripted replies are registered for this one path, so a module posting anywhere else would
// not meet them.
const QString kPath = QStringLiteral("/webService/MI_Neu");

// Builds a successful answer with count fields parted by "|", where positions not listed stay
// empty. For instance {{0, "A"}, {2, "B"}} with count 4 gives "0^ok^A||B|^". Positions start at 0
// and must stay below count, because the list is indexed without a check.
QString answerOf(std::initializer_list<std::pair<int, QString>> values, int count)
{
    QStringList v(count);
    for (const auto& [i, text] : values)
        v[i] = text;
    return QStringLiteral("0^ok^") + v.join(QLatin1Char('|')) + QStringLiteral("^");
}

// Cuts the business input out of a request: the seventh part between "^" signs. Fewer than eight
// parts, which includes an input with no "^" after it, gives "<short>", so a comparison fails with
// a readable text instead of an index out of range.
QString inputOf(const QString& request)
{
    const QStringList items = request.split(QLatin1Char('^'));
    return items.size() >= 8 ? items[6] : QStringLiteral("<short>");
}

// Wraps an answer in the bridge's JSON envelope, written as UTF-8. In these tests a retcode of "1"
// succeeds and "0" fails with retmsg shown to the user.
QByteArray reply(const QString& code, const QString& message, const QString& data)
{
    return QJsonDocument(QJsonObject{{"retcode", code}, {"retmsg", message}, {"retdata", data}}).toJson();
}

// Makes Exchange callable from the tests and inherits the constructors. Constructing one is an
// action in itself: that is when the bridge's address is tried and the program may be started.
struct Probe : TFormYB_Neimenggu {
    using TFormYB_Neimenggu::Exchange;
    using TFormYB_Neimenggu::TFormYB_Neimenggu;
};

class NeimengguModule : public testkit::DataModuleTest {
protected:
    NeimengguModule() : DataModuleTest(testkit::Contents::BaseData) {}
    // The settings and the peer's replies have to stand before the module is created at the end,
    // because its constructor already looks at the bridge's address.
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->Settings.InsuranceVendor = QStringLiteral("东软(赤峰)");
        dm->Settings.DEFAULT_KH = QStringLiteral("K-DEFAULT");
        // The blank inside the user id shows the two encodings apart: "H%2001" in the URL, a plain
        // "H 01" in the body.
        dm->Settings.YB_UserId = QStringLiteral("H 01");
        dm->Settings.YB_BridgeTimeout = 10;
        dm->Settings.YB_ServiceAddress = QStringLiteral("http://127.0.0.1:%1").arg(peer.port());
        dm->OperatorName = QStringLiteral("王五");
        dm->InsuredPerson = {};
        // The sign-in's answer: the text before "^", "SIGN1", comes back as the fourth part of
        // later requests, as the refund test shows.
        answers["9100"] = reply("1", "", "SIGN1^x");
        // Chooses the reply by the transaction code, the body's text before its first "^". A code
        // without an entry in answers succeeds with "ok", so a test scripts only the codes whose
        // data it needs.
        peer.respond(kPath, [this](const testkit::RecordedRequest& r) {
            const QString code = QString::fromUtf8(r.body).section('^', 0, 0);
            return testkit::ScriptedReply{200, answers.value(code, reply("1", "", "ok"))};
        });
        module = std::make_unique<Probe>(*dm);
    }
    void TearDown() override
    {
        // The module was built over *dm, so it is released before the base class's own teardown
        // runs.
        module.reset();
        DataModuleTest::TearDown();
    }
    db::Connection& conn() { return dm->MainConnection; }
    // The bodies in the order they arrived, sign-in included. The sign-in goes ahead of the
    // transaction that needs it, so last() is the transaction under test.
    QStringList bodies() const
    {
        QStringList all;
        for (const auto& r : peer.requests())
            all << QString::fromUtf8(r.body);
        return all;
    }

    testkit::FakeWebPeer peer;
    QMap<QString, QByteArray> answers;  // by transaction code (read on the peer's thread after setting)
    std::unique_ptr<Probe> module;
};

TEST_P(NeimengguModule, TheBridgeIsStartedOnlyWhenItsAddressDoesNotAnswer)
{
    halvyntest::StandIn bridge(dm->ProgramFolder, "Cordabel", "Cordabel");
    // Polls every 50 ms and returns at the first recorded run, or an empty list once the time is
    // up. A start is thus noticed early, while proving that nothing started costs the whole wait.
    const auto startedWithin = [&](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && bridge.runs().isEmpty())
            QThread::msleep(50);
        return bridge.runs();
    };
    { Probe answering(*dm); }
    EXPECT_TRUE(startedWithin(500).isEmpty()) << "the bridge answers: nothing started";

    // A closed port refuses the connection, which makes the module take the bridge as not running
    // and start it.
    dm->Settings.YB_ServiceAddress = QStringLiteral("http://127.0.0.1:%1").arg(testkit::closedPort());
    { Probe silent(*dm); }
    const QStringList runs = startedWithin(5000);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_TRUE(runs.first().startsWith("-s ")) << runs.first().toStdString();

    bridge.remove();
    { Probe missing(*dm); }  // passed over in silence
    EXPECT_TRUE(prompter.texts().isEmpty());

    // With no address in the settings the module falls back to its default, port 9117 on this
    // machine. The program is already removed by now, so creating the module has nothing to
    // launch.
    dm->Settings.YB_ServiceAddress.clear();
    QDir(dm->ProgramFolder).rmdir("Cordabel");
    EXPECT_EQ(Probe(*dm).address(), "http://127.0.0.1:9117");
}

TEST_P(NeimengguModule, EveryReplyOfTheBridge)
{
    QString answer;
    // Success with empty data must reach the caller as an empty JSON object, not as an empty
    // string.
    answers["2100"] = reply("1", "", "");
    EXPECT_EQ(module->Exchange(nullptr, "2100^x", answer), regional::NeuLayer::Delivery::Answered);
    EXPECT_EQ(answer, "{}") << "empty data";
    const testkit::RecordedRequest r = peer.last();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.query, "departmentCode=H%2001");
    EXPECT_TRUE(r.contentType.isEmpty()) << r.contentType.toStdString();

    // Emptied first, because the "{}" of the exchange above would otherwise remain and hide
    // whether a failed exchange writes to the answer.
    answer.clear();
    answers["2100"] = reply("0", "卡未插入", "x");
    EXPECT_EQ(module->Exchange(nullptr, "2100^x", answer), regional::NeuLayer::Delivery::Failed);
    EXPECT_TRUE(answer.isEmpty());
    // A body that cannot be parsed is a failure with a message of its own, since there is no
    // retmsg to show.
    answers["2100"] = "not json";
    EXPECT_EQ(module->Exchange(nullptr, "2100^x", answer), regional::NeuLayer::Delivery::Failed);
    EXPECT_EQ(prompter.texts(), (QStringList{"卡未插入", "医保Api桥接器的应答无法识别！"}));

    prompter.clear();
    dm->Settings.YB_ServiceAddress = QStringLiteral("http://127.0.0.1:%1").arg(testkit::closedPort());
    // A new module is created after the address changed. The prompter was cleared before that, so
    // the single message expected below also shows that the constructor said nothing.
    Probe refused(*dm);
    EXPECT_EQ(refused.Exchange(nullptr, "2100^x", answer), regional::NeuLayer::Delivery::Failed);
    EXPECT_EQ(prompter.texts(), QStringList{"连接医保Api桥接器失败"});
}

TEST_P(NeimengguModule, AHungBridgeEndsWithAMessage)
{
    // Set after the module was created, so the timeout has to be read when the exchange is made,
    // not kept from construction.
    dm->Settings.YB_BridgeTimeout = 1;
    // Each transaction hangs for 4000 ms, the sign-in too. The limit of 3500 ms below lies under
    // that delay, so passing it means the module gave up by itself; the single message means it
    // stopped at the first timeout.
    peer.respond(kPath, [](const testkit::RecordedRequest&) { return testkit::ScriptedReply{200, reply("1", "", "x"), 4000}; });
    QString member, card;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(module->ReadCard(nullptr, member, card, 1));
    EXPECT_LT(t.elapsed(), 3500);
    EXPECT_EQ(prompter.texts(), QStringList{"调用医保接口超时！"});
}

TEST_P(NeimengguModule, TheCardAndTheCheckoutGoAsUtf8)
{
    // Positions 0 and 30 hold different codes so that the test can tell them apart: PersonCode
    // must be "P-30". Position 8 gives the card number, 16 the balance and 35 the area.
    answers["2100"] = reply("1", "", answerOf({{0, "P-0"}, {3, "李四"}, {4, "女"}, {8, "C-88"}, {9, "11"}, {12, "某厂"},
                                               {16, "7.5"}, {30, "P-30"}, {35, "1504"}},
                                              38));
    // Links the card number in the answer to a member, so the reading must return "M-8" and not
    // the default "K-DEFAULT".
    db::exec(conn(), "insert into HY_CARD (CARD, KHBM) values ('C-88', 'M-8')");
    QString member, card;
    ASSERT_TRUE(module->ReadCard(nullptr, member, card, 2));
    const InsuredPerson& p = dm->InsuredPerson;
    EXPECT_EQ(p.PersonCode, "P-30");
    EXPECT_EQ(p.PersonNumber, "C-88");
    EXPECT_EQ(p.PersonName, "李四");
    EXPECT_EQ(p.PersonType, "11");
    EXPECT_EQ(p.PersonUnit, "某厂");
    EXPECT_EQ(p.AreaCode, "1504");
    EXPECT_DOUBLE_EQ(p.AccountBalance, 7.5);
    EXPECT_EQ(member, "M-8") << "found by the card just read";
    EXPECT_EQ(card, "C-88");

    // A sale of two medicines, P1 then P2, tied to the prescription CF1 by ID_CFD.
    RowSet header(conn()), lines(conn());
    for (const char* n : {"ID", "ID_CFD", "JBRMC"})
        header.AddColumn(RowSet::Column{n, "varchar"});
    header.AddColumn(RowSet::Column{"RQ", "datetime"});
    header.Append();
    header.setValue(0, "ID", "S1");
    header.setValue(0, "ID_CFD", "CF1");
    header.setValue(0, "JBRMC", "张三");
    header.setValue(0, "RQ", QDateTime(QDate(2026, 3, 9), QTime(9, 0, 0)));
    for (const char* n : {"YPBM", "YPMC", "YPGG"})
        lines.AddColumn(RowSet::Column{n, "varchar"});
    for (const char* n : {"DJ", "SL"})
        lines.AddColumn(RowSet::Column{n, "numeric", 4});
    const QStringList names{"阿莫西林胶囊", "红霉素软膏"};
    for (int i = 0; i < 2; ++i) {
        lines.Append();
        lines.setValue(i, "YPBM", QString("P%1").arg(i + 1));
        lines.setValue(i, "YPMC", names[i]);
        lines.setValue(i, "YPGG", "10片");
        lines.setValue(i, "DJ", 10.5);
        lines.setValue(i, "SL", 1);
    }
    db::exec(conn(), "insert into CFD_ZB (ID, RQ, JBBM, ZDJG, SFYS, BMMC) values ('CF1', :rq, 'J01', '感冒', '赵六', '门诊')",
             {{"rq", QDateTime(QDate(2026, 3, 9), QTime(8, 5, 7))}});
    // The prescription lists the medicines in the opposite order, P2 first. The expected request
    // gives P1 the dose 2 "tid" and P2 the dose 1.5 "bid", so the lines are joined by medicine
    // code and not by position.
    db::exec(conn(), "insert into CFD_MX (ID, XH, NB, YPBM, YL, PL, YF, JLDW, TS, DW) values "
                     "('CF1', 1, 1, 'P2', 1.5, 'bid', '外用', 'g', 5, '支'), ('CF1', 2, 2, 'P1', 2, 'tid', '口服', '片', 3, '盒')");
    db::exec(conn(), "insert into BM_YP (BM, MC, YBBM, JXBM) values ('P1', 'x', 'YB1', '胶囊'), ('P2', 'y', 'YB2', '软膏')");
    // Only YB1 has a catalogue row. P2 carries the code YB2 in BM_YP, yet its type, insurer code
    // and form must go out empty.
    db::exec(conn(), "insert into YB_YPXX (ID, YbCode, YbName, YbType) values ('1', 'YB1', '阿莫西林', '甲')");
    // The positions feed the shares checked below: 5 is GRZF, 6 is TCZF, 10 is ZFZF and 36, the
    // last of the 37, is GRZHYE.
    answers["2610"] = reply("1", "", answerOf({{0, "DJ7"}, {5, "4"}, {6, "20"}, {10, "6.5"}, {36, "3.5"}}, 37));
    CheckoutSettlement result;
    ASSERT_TRUE(module->SettleAtCheckout(nullptr, header, lines, nullptr, dm->InsuredPerson, result));
    const QString request = bodies().last();
    // bodies() decodes as UTF-8, where malformed bytes turn into replacement characters. Encoding
    // again gives the same bytes only if the body was proper UTF-8.
    EXPECT_EQ(peer.requests().last().body, request.toUtf8());
    // One head, then a "$" before each medicine. The head has the sale's time 09:00:00, the lines
    // the prescription's 08:05:07, which shows that the two dates are not mixed up.
    EXPECT_EQ(inputOf(request), "S1||20260309090000|张三|12|J01|感冒||P-30|1|"
                                "$1|甲|CF1|20260309080507|P1|YB1|阿莫西林胶囊|10.5|1|胶囊|10片|2|tid|赵六|赵六|口服|片|门诊|3|0|王五|盒|"
                                "$1||CF1|20260309080507|P2||红霉素软膏|10.5|1||10片|1.5|bid|赵六|赵六|外用|g|门诊|5|0|王五|支|")
        << "a medicine without its catalogue row sends empty catalogue values";
    EXPECT_DOUBLE_EQ(result.shares.GRZF, 4);
    EXPECT_DOUBLE_EQ(result.shares.TCZF, 20);
    EXPECT_DOUBLE_EQ(result.shares.ZFZF, 6.5);
    EXPECT_DOUBLE_EQ(result.shares.GRZHYE, 3.5);
    EXPECT_EQ(result.SettlementNumber, "DJ7");
    EXPECT_EQ(bodies().filter(QRegularExpression("^9100")).size(), 1) << "one sign-in for the run";
}

TEST_P(NeimengguModule, TheMatchesOfAllOrOneMedicine)
{
    db::exec(conn(), "insert into BM_JLDW (BM, MC) values ('01', '盒')");
    // One case for each medicine: 0001 meets blank catalogue values, 0002 has full ones but no
    // price, 0003 has a code the catalogue lacks, and 0004 is out of use.
    db::exec(conn(), "insert into BM_YP (BM, MC, YBBM, JXBM, GG, LSJ, CDMC, JLDW, ZCZH, PZWH, QY_FLAG) values "
                     "('0001', 'a', 'YB1', '片剂', '10片', 12.5, '某厂', '01', '', '国药准字1', 'T'), "
                     "('0002', 'b', 'YB2', '片剂', '10片', null, '某厂', '01', 'Z2', '国药准字2', 'T'), "
                     "('0003', 'c', 'YB9', '片剂', '10片', 1, '某厂', '01', '', '', 'T'), "
                     "('0004', 'd', 'YB1', '片剂', '10片', 1, '某厂', '01', '', '', 'F')");
    db::exec(conn(), "insert into YB_YPXX (ID, YbCode, YbName, YbForm, YbUnit, YbPackage) values "
                     "('1', 'YB1', '甲名', '', '', ''), ('2', 'YB2', '乙名', '乳膏', '支', '20g')");
    // An empty medicine code asks for all medicines.
    ASSERT_TRUE(module->MatchCatalogue(nullptr, QString()));
    const QStringList records = inputOf(bodies().last()).split('$');
    ASSERT_EQ(records.size(), 2) << "in use and in the insurer's catalogue";
    // The name comes from the catalogue. Form, unit and package are blank there, so the medicine's
    // own values stand in, the unit code "01" being turned into "盒" through BM_JLDW.
    EXPECT_EQ(records[0].split('|').mid(0, 10),
              (QStringList{"1", "YB1", "0001", "甲名", "片剂", "盒", "10片", "12.5", "某厂", "王五"}));
    // Item 16 is ZCZH, or PZWH when that is empty: 0001 sends "国药准字1" twice, while 0002 sends its
    // own "Z2" there.
    EXPECT_EQ(records[0].split('|').mid(12), (QStringList{"", "无", "无", "无", "国药准字1", "国药准字1", "", "", ""}));
    // Here the catalogue's form, unit and package win over the medicine's own, and the null price
    // is sent as "0".
    EXPECT_EQ(records[1].split('|').mid(3, 5), (QStringList{"乙名", "乳膏", "支", "20g", "0"}));
    EXPECT_EQ(records[1].split('|')[16], "Z2");
    EXPECT_EQ(prompter.texts(), QStringList{"目录对照完成！"});

    ASSERT_TRUE(module->MatchCatalogue(nullptr, "0002"));
    EXPECT_EQ(inputOf(bodies().last()).split('$').size(), 1);
    EXPECT_TRUE(inputOf(bodies().last()).startsWith("1|YB2|0002|"));
    const int sent = int(peer.requests().size());
    ASSERT_TRUE(module->MatchCatalogue(nullptr, "0004"));
    EXPECT_EQ(peer.requests().size(), sent) << "a medicine out of use is not sent";
    EXPECT_EQ(prompter.texts().last(), "目录对照完成！");
}

TEST_P(NeimengguModule, TheApprovalsClearTheRefusedCodesTogetherOrNotAtAll)
{
    db::exec(conn(), "insert into BM_YP (BM, MC, YBBM) values ('0001', 'a', 'YB1'), ('0002', 'b', 'YB2'), ('0003', 'c', 'YB3')");
    const QString file = QDir(dm->ProgramFolder).filePath("审批.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // GBK text with tabs between the columns: the second is the medicine code, the third the
    // verdict. The last line has a reason after the refusal and must still count as refused.
    f.write(regional::ToGbk("x\t0001\t审批不通过\r\nx\t0002\t审批通过\r\ny\t0003\t审批不通过，缺资料\r\n"));
    f.close();
    // The path comes wrapped in "D:" and "!"; the question below shows it without either.
    answers["1300"] = reply("1", "", "D:" + file + "!");
    // Reads the codes back from the database and writes a null as "null", so a cleared code cannot
    // be mistaken for an empty string.
    const auto codes = [&] {
        QStringList s;
        db::Query q(conn(), "select BM, YBBM from BM_YP order by BM");
        q.exec();
        while (q.next())
            s << q.value(0).toString() + "=" + (q.value(1).isNull() ? QString("null") : q.value(1).toString());
        return s;
    };
    prompter.answerNo();
    EXPECT_FALSE(module->DownloadApprovals(nullptr));
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, "定点目录对照审批信息存放位置：" + file + "\r是否清空未审批通过的药品的医保编码?");
    EXPECT_EQ(prompter.last().caption, "提示：");
    EXPECT_EQ(prompter.last().flags, 0x124u);
    EXPECT_EQ(codes(), (QStringList{"0001=YB1", "0002=YB2", "0003=YB3"})) << "No changes nothing";
    EXPECT_EQ(inputOf(bodies().last()), "07|20200101000000|");

    prompter.answerYes();
    EXPECT_TRUE(module->DownloadApprovals(nullptr));
    EXPECT_EQ(codes(), (QStringList{"0001=null", "0002=YB2", "0003=null"}));
    // The clearing must leave no transaction open behind it.
    EXPECT_EQ(db::OpenTransactions(), 0);

    prompter.clear();
    answers["1300"] = reply("1", "", "D:" + file + "!");
    // The same transaction 1300 serves both downloads and the first input field tells them apart:
    // "01" for the catalogue, "07" for the approvals. This one only reports where the file lies
    // and asks nothing.
    module->DownloadCatalogue(nullptr);
    EXPECT_EQ(prompter.texts(), QStringList{"医保中心目录存放位置：" + file});
    EXPECT_EQ(inputOf(bodies().last()), "01|20200101000000|");
}

TEST_P(NeimengguModule, TheRefundNamesTheStoredSettlement)
{
    // The refund is given only the sale's number S1. The settlement number and the time 08:10:00
    // in the request must come from this row.
    db::exec(conn(), "insert into YB_JSXX (DJLX, DJID, OS, Status, SettlementNumber, SettlementDate) values "
                     "('XSD', 'S1', 1, '0', 'DJ7', :d)",
             {{"d", QDateTime(QDate(2026, 3, 9), QTime(8, 10, 0))}});
    SettlementOutcome out;
    ASSERT_TRUE(module->Refund(nullptr, {}, "S1", out));
    EXPECT_EQ(inputOf(bodies().last()), "DJ7|DJ7|王五|0|20260309081000|");
    EXPECT_TRUE(bodies().last().startsWith("2430^H 01^admin^SIGN1^"));
}

INSTANTIATE_BOTH_KINDS(NeimengguModule);

}  // namespace
