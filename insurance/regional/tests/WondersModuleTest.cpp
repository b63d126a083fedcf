// The 万达 module against the fake web service, the fake smart-review service and the driver
// stand-in: the envelope and the bodies as sent (member order, Chinese as it is, no content type),
// the answers and their one message, the settlement's checks, test mode, the refund's answers,
// the set-up's checks and a lost settlement answer.
#include "WondersDriverStandIn.h"
#include "WondersPeers.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "net/Http.h"
#include "ui/ShowMessageForm.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTextEdit>

#include <gtest/gtest.h>

using wonderstest::DriverInPlace;
using wonderstest::DriverScript;
using wonderstest::membersAt;
using wonderstest::vendorAnswer;

namespace {

// The order is part of the check, because list equality compares position by position. It is held
// against the raw body through membersAt(), as a parsed QJsonObject sorts its keys and would lose
// the order sent.
const QStringList kEnvelope{"transTime",    "transType",    "transVersion", "serialNumber", "cardArea",
                            "hospitalCode", "operatorCode", "operatorName", "operatorPass", "transBody",
                            "transChannel", "verifyCode",   "extendDeviceId"};

// The person the centre answers for a card reading. The tests find these values again in
// dm->InsuredPerson: aac999 as PersonNumber, aac002 as PersonCode, aae240 as AccountBalance. C-77
// is also the card number looked up in HY_CARD.
QJsonObject person()
{
    return {{"aac999", "C-77"}, {"aac002", "P001"}, {"aac003", "李四"}, {"aac004", "男"},
            {"bae093", "46"},   {"aac006", "19800101"}, {"aae240", 125.5}};
}

// Drives one module through reading, settlement and refund with the driver and both web services
// replaced. A reading fills dm->InsuredPerson and the settlement takes the person from there, so
// tests that settle call readCard() first. Requests are recorded in peers and messages in
// prompter; both pile up over a test, so checks clear the prompter or pick a request by its index.
class WondersModule : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        net::Transport().timeoutMs = 1500;  // the hung peer waits longer than this
        dm->Settings.InsuranceVendor = QStringLiteral("万达");
        dm->Settings.DEFAULT_KH = QStringLiteral("K-DEFAULT");
        dm->Settings.YB_UserId = QStringLiteral("330100123456");
        dm->Settings.YB_Secret = QStringLiteral("s3cr&t");
        dm->Settings.YB_Password = QStringLiteral("654321");
        dm->Settings.YB_ServiceAddress = QStringLiteral("http://yb.wonders.test/yb");
        dm->IniDefault->WriteString(QStringLiteral("YB"), QStringLiteral("SmartServiceAddress"),
                                    QStringLiteral("http://smart.wonders.test/smart"));
        dm->OperatorName = QStringLiteral("收银员甲");
        // The person lives in the data module, not in the insurance module, so it is emptied here
        // to keep a reading's result apart from leftovers.
        dm->InsuredPerson = {};
        peers.answers.insert(QStringLiteral("XX001"), vendorAnswer(person()));
        // The shares add up to the sale of fillSale(): 20 + 8.5 + 3 = 31.5, which is 21 + 10.5
        // from its two lines. 117 is the account's balance after paying: 125.5 - 8.5.
        peers.answers.insert(QStringLiteral("YD001"),
                             vendorAnswer({{"akb068", 20}, {"akb066", 8.5}, {"akb067", 3}, {"aae240", 117}}));
        peers.answers.insert(QStringLiteral("JY002"), vendorAnswer({{"baz700", "1"}}));
        module = std::make_unique<TFormYB_Wonders>(*dm);
        headerSet = std::make_unique<RowSet>(conn());
        lineSet = std::make_unique<RowSet>(conn());
    }
    // The module was built on dm and the row sets on its connection, so they are released before
    // the base takes the data module down.
    void TearDown() override
    {
        module.reset();
        headerSet.reset();
        lineSet.reset();
        DataModuleTest::TearDown();
    }
    db::Connection& conn() { return dm->MainConnection; }
    QString staffColumn() { return db::Name::column(conn(), db::Name("BM_YG"), QStringLiteral("医护人员编码")).sql(conn().dialect()); }
    static RowSet::Column column(const char* name, const char* type = "varchar")
    {
        RowSet::Column c;
        c.name = QLatin1String(name);
        c.LX = QLatin1String(type);
        c.XSW = 4;
        return c;
    }
    // A sale of two lines with its prescription reviewed by a filed pharmacist.
    void fillSale(const QString& id = QStringLiteral("XS2026030900000012"), const QString& prescription = QStringLiteral("CF1"))
    {
        // Call this once per test: it adds columns to the shared sets and inserts rows with fixed
        // keys. A test that needs another sale ID or prescription changes the header's value
        // afterwards.
        RowSet& header = *headerSet;
        RowSet& lines = *lineSet;
        for (const char* n : {"ID", "ID_CFD"})
            header.AddColumn(column(n));
        header.AddColumn(column("RQ", "datetime"));
        header.Append();
        header.setValue(0, "ID", id);
        header.setValue(0, "ID_CFD", prescription);
        // A fixed date with single-digit month, day and hour, so a missing leading zero would
        // show: the settlement's akc271 must read 20260309.
        header.setValue(0, "RQ", QDateTime(QDate(2026, 3, 9), QTime(8, 5, 7)));
        for (const char* n : {"XH", "YPBM", "YPMC", "SCCJ", "YPGG", "JLDW", "JXMC"})
            lines.AddColumn(column(n));
        for (const char* n : {"DJ", "SL", "HJ"})
            lines.AddColumn(column(n, "numeric"));
        // The values stand in the order of the names array below and are matched by position. The
        // quotation marks in the first name test the escaping in the JSON body, and the empty
        // maker in the second row an absent value.
        const QVariantList rows[] = {{"1", "P1", "阿莫西林\"胶囊\"", "某药厂", "0.25g", "盒", "胶囊剂", 10.5, 2, 21},
                                     {"2", "P2", "甲药", "", "10片", "瓶", "片剂", 10.5, 1, 10.5}};
        for (const QVariantList& r : rows) {
            const int i = lines.Append();
            const char* names[] = {"XH", "YPBM", "YPMC", "SCCJ", "YPGG", "JLDW", "JXMC", "DJ", "SL", "HJ"};
            for (int c = 0; c < 10; ++c)
                lines.setValue(i, QLatin1String(names[c]), r[c]);
        }
        // P1 has both codes, P2 has neither; the settlement sends P2 all the same, with an empty
        // ake001.
        db::exec(conn(), "insert into BM_YP (BM, MC, YBBM, YJBM) values ('P1', 'x', 'YB001', 'GJ001')");
        db::exec(conn(), "insert into BM_YP (BM, MC) values ('P2', 'y')");
        // Three prescriptions for the three states: CF1 is reviewed by a pharmacist with a filed
        // code, CF2 has no reviewer, and CF3 has a reviewer whose staff row carries no code.
        db::exec(conn(), "insert into CFD_ZB (ID, CFYS, SFYS) values ('CF1', '李医生', '王药师')");
        db::exec(conn(), "insert into CFD_ZB (ID, CFYS) values ('CF2', '李医生')");
        db::exec(conn(), "insert into CFD_ZB (ID, CFYS, SFYS) values ('CF3', '李医生', '赵药师')");
        db::exec(conn(), "insert into BM_YG (BM, MC, " + staffColumn() + ") values ('Y77', '王药师', 'YS-77')");
        db::exec(conn(), "insert into BM_YG (BM, MC) values ('Y78', '赵药师')");
    }
    // Mode 2 reads without the message about the holder, so tests using the default can expect an
    // empty prompter. The member and card found are dropped; what remains is dm->InsuredPerson.
    bool readCard(int mode = 2)
    {
        QString member, card;
        return module->ReadCard(nullptr, member, card, mode);
    }
    // result goes in as well as out: shares the caller has already set, such as DETC, are kept and
    // counted.
    bool settle(CheckoutSettlement& result)
    {
        return module->SettleAtCheckout(nullptr, *headerSet, *lineSet, nullptr, dm->InsuredPerson, result);
    }

    DriverScript driver;
    // Declared after driver because it refers to it; members are destroyed in reverse order, so
    // the reference holds to the end.
    DriverInPlace inPlace{driver};
    wonderstest::Peers peers;
    std::unique_ptr<TFormYB_Wonders> module;
    std::unique_ptr<RowSet> headerSet, lineSet;
};

TEST_P(WondersModule, TheCardIsReadTwiceThenThePersonAsksAndTheReminderFollows)
{
    QString member, card;
    ASSERT_TRUE(module->ReadCard(nullptr, member, card, 1)) << prompter.texts().join('|').toStdString();

    ASSERT_EQ(driver.calls.size(), 2) << "the driver is read twice";
    // Equal text means that the serial number inside the input was made once and used for both
    // readings.
    EXPECT_EQ(driver.calls[0], driver.calls[1]);
    // The institution's 12 digits followed by 8 more make the 20-character serial number; the
    // institution then stands alone as the next value.
    EXPECT_TRUE(QRegularExpression("^iReadCardBas\\(1,XX001\\|330100123456\\d{8}\\|330100123456\\|\\)$")
                    .match(driver.calls[0]).hasMatch())
        << driver.calls[0].toStdString();

    EXPECT_EQ(peers.sequence(), (QStringList{"XX001", "remind"}));
    const testkit::RecordedRequest xx = peers.of("XX001").value(0);
    EXPECT_EQ(xx.method, "POST");
    EXPECT_TRUE(xx.contentType.isEmpty()) << "no content type: " << xx.contentType.toStdString();
    // Level 1 is the envelope itself, level 2 the members of transBody.
    EXPECT_EQ(membersAt(xx.body, 1), kEnvelope);
    EXPECT_EQ(membersAt(xx.body, 2), (QStringList{"aaz500", "bzz269", "alc005"}));
    EXPECT_TRUE(xx.body.contains("\"operatorName\": \"收银员甲\"")) << "Chinese as it is";
    const QJsonObject e = peers.bodyOf(xx);
    EXPECT_EQ(e["transVersion"].toString(), "V1.5");
    EXPECT_EQ(e["cardArea"].toString(), "330100");
    EXPECT_EQ(e["hospitalCode"].toString(), "330100123456");
    EXPECT_EQ(e["operatorPass"].toString(), "");
    EXPECT_EQ(e["transChannel"].toString(), "10");
    // Two of the card's values joined by a bar; the refund replaces both through a separate driver
    // call.
    EXPECT_EQ(e["verifyCode"].toString(), "PSAM-12|FACTOR-14");
    EXPECT_EQ(e["extendDeviceId"].toString(), "DEV-11");
    // Fourteen digits, a colon and three digits: 20260309080507:120 would match, a time without
    // leading zeros would not.
    EXPECT_TRUE(QRegularExpression("^\\d{14}:\\d{3}$").match(e["transTime"].toString()).hasMatch());
    EXPECT_EQ(e["transBody"].toObject()["aaz500"].toString(), "MED-13");
    // The password from the settings travels in the body, while operatorPass in the envelope stays
    // empty.
    EXPECT_EQ(e["transBody"].toObject()["bzz269"].toString(), "654321");
    const QString serial = e["serialNumber"].toString();
    EXPECT_EQ(serial.size(), 20);
    EXPECT_TRUE(serial.startsWith("330100123456"));
    EXPECT_FALSE(driver.calls[0].contains(serial)) << "the driver's reading has a serial number of its own";

    const InsuredPerson& p = dm->InsuredPerson;
    EXPECT_EQ(p.PersonNumber, "C-77");
    EXPECT_EQ(p.PersonCode, "P001");
    EXPECT_EQ(p.PersonName, "李四");
    EXPECT_EQ(p.PersonSex, "男");
    EXPECT_EQ(p.PersonAge, "46");
    EXPECT_EQ(p.PersonBirthDate, "19800101");
    EXPECT_DOUBLE_EQ(p.AccountBalance, 125.5);
    // HY_CARD has no row for C-77 yet, so the member falls back to DEFAULT_KH and the card number
    // stays empty.
    EXPECT_EQ(member, "K-DEFAULT") << "no member holds the card";
    EXPECT_TRUE(card.isEmpty());
    EXPECT_EQ(prompter.texts(), QStringList{"持卡人姓名：李四\r账户余额：125.5\r发卡地区行政区划代码：330100"});

    const testkit::RecordedRequest remind = peers.of("remind").value(0);
    // The token holds an ampersand, which must be sent as %26; left as it is, it would end
    // auth_token early and the service would see s3cr.
    EXPECT_EQ(remind.query, "auth_token=s3cr%26t&public_type=remind");
    EXPECT_EQ(membersAt(remind.body, 1),
              (QStringList{"tran_serial_no", "operate_ip", "operate_mac", "operate_machine_code", "operate_person_code",
                           "operate_person_name", "operate_time", "patient_evidence_type", "card_no", "doctor_code",
                           "doctor_name", "pc_no", "patient_name", "sex", "age", "birth_date", "id_no", "insurance_type",
                           "region_code"}));
    const QJsonObject r = peers.bodyOf(remind);
    EXPECT_EQ(r["card_no"].toString(), "C-77");
    EXPECT_EQ(r["birth_date"].toString(), "19800101");
    EXPECT_EQ(r["region_code"].toString(), "330100");
    EXPECT_EQ(r["operate_ip"].toString(), "192.168.0.1");
    EXPECT_NE(r["tran_serial_no"].toString(), serial) << "every request its own serial number";

    // With the row in place the same card now leads to member M-9 instead of the default, and the
    // card number is handed out too.
    db::exec(conn(), "insert into HY_CARD (CARD, KHBM) values ('C-77', 'M-9')");
    prompter.clear();
    ASSERT_TRUE(module->ReadCard(nullptr, member, card, 2));
    EXPECT_EQ(member, "M-9");
    EXPECT_EQ(card, "C-77");
    EXPECT_TRUE(prompter.texts().isEmpty()) << "mode 2 is silent";
}

TEST_P(WondersModule, SerialNumbersKeepTheInstitutionFirstAndNeverRepeatInARun)
{
    // One fixed moment for all calls, so the clock cannot be what makes the numbers differ.
    const QDateTime now(QDate(2026, 3, 9), QTime(8, 5, 7, 120));
    QSet<QString> seen;
    for (int i = 0; i < 2000; ++i) {
        const QString s = wonders::NewSerialNumber(QStringLiteral("330100123456"), now);
        ASSERT_EQ(s.size(), 20);
        ASSERT_TRUE(s.startsWith("330100123456"));
        seen.insert(s);
    }
    EXPECT_EQ(seen.size(), 2000) << "the same millisecond still gives new numbers";
    // Three digits are filled up to 20 characters, while an institution of 24 is cut to its first
    // 20.
    EXPECT_EQ(wonders::NewSerialNumber(QStringLiteral("123"), now).size(), 20);
    EXPECT_EQ(wonders::NewSerialNumber(QStringLiteral("123456789012345678901234"), now), "12345678901234567890");
}

TEST_P(WondersModule, EachAnswerGivesItsResultAndOneMessage)
{
    struct Case {
        const char* name;
        bool webService;
        std::optional<testkit::ScriptedReply> reply;  // unset: the table's success
        QJsonObject answer;                           // used when reply is unset and not empty
        bool ok;
        QString message;  // the one message, from its start
    };
    // Kept apart because it serves twice: as the answer of the successful cases and as the late
    // body of the hanging one.
    const QJsonObject good = vendorAnswer(person());
    // Where a message ends in its comma, the rest is the transport's own wording, so only the
    // start is compared. The hang waits 3000 ms against the time limit of 1500 ms set in
    // prepare().
    const Case cases[] = {
        {"success", false, {}, {}, true, {}},
        {"wrapped success", true, {}, {}, true, {}},
        {"transport code error", false, {}, vendorAnswer({}, "0", "卡号不存在"), false, "读取个人基本信息失败,卡号不存在"},
        {"wrapped retcode 0", true, testkit::ScriptedReply(200, wonderstest::json({{"retcode", "0"}, {"retmsg", "服务维护中"}, {"retdata", ""}})), {},
         false, "读取个人基本信息失败,服务维护中"},
        {"empty body", false, testkit::ScriptedReply(200, ""), {}, false, "读取个人基本信息失败,网络不通"},
        {"not JSON", false, testkit::ScriptedReply(200, "<html>"), {}, false, "读取个人基本信息失败,无法解析的回答"},
        {"HTTP error", false, testkit::ScriptedReply(500, "oops"), {}, false, "读取个人基本信息失败,"},
        {"hang", false, testkit::ScriptedReply(200, wonderstest::json(good), 3000), {}, false, "读取个人基本信息失败,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A raw reply is used ahead of the answers table, so one left from the previous case would
        // hide this case's answer.
        peers.raw.clear();
        peers.answers.insert("XX001", c.answer.isEmpty() ? good : c.answer);
        if (c.reply)
            peers.raw.insert("XX001", *c.reply);
        // The address with webService in its path goes with answers wrapped in retcode, retmsg and
        // retdata; the other address goes with the plain form.
        dm->Settings.YB_ServiceAddress = c.webService ? "http://yb.wonders.test/webService/yb" : "http://yb.wonders.test/yb";
        peers.smartWrapped = c.webService;  // the review service answers the same way
        // A new module for each case, so no state from the case before can decide the result.
        module = std::make_unique<TFormYB_Wonders>(*dm);
        // Emptied so that P001 below can only come from this case's answer.
        dm->InsuredPerson = {};
        prompter.clear();
        EXPECT_EQ(readCard(), c.ok);
        if (c.ok) {
            EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
            EXPECT_EQ(dm->InsuredPerson.PersonCode, "P001");
        } else {
            // Exactly one message: a failed reading must not report the same error again on its
            // way out.
            ASSERT_EQ(prompter.count(), 1) << prompter.texts().join('|').toStdString();
            EXPECT_TRUE(prompter.last().text.startsWith(c.message)) << prompter.last().text.toStdString();
            EXPECT_EQ(prompter.last().caption, "提示：");
            EXPECT_FALSE(prompter.last().text.contains("s3cr")) << "the token never shows";
        }
    }
    // A refused connection is the reading's failure too, never an escaped error.
    dm->Settings.YB_ServiceAddress = QStringLiteral("http://127.0.0.1:%1/yb").arg(testkit::closedPort());
    module = std::make_unique<TFormYB_Wonders>(*dm);
    prompter.clear();
    EXPECT_FALSE(readCard());
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("读取个人基本信息失败,"));
}

TEST_P(WondersModule, TheSmartReviewRefusesRemindsAndShowsItsNotices)
{
    // The sale is filled before any reading, as it only touches the row sets and the tables; the
    // settlements further down need it.
    fillSale();
    // The reminder refused: the reading fails and no valid card stays.
    peers.smart.insert("remind", {{"success", "F"}, {"error_msg", "参保人已暂停"}});
    // The centre has already answered with the person at this point, yet the refused reminder must
    // leave PersonCode empty, or a later settlement could take the card as read.
    EXPECT_FALSE(readCard());
    EXPECT_EQ(prompter.texts(), QStringList{"\"智慧医保\"事前提醒调用失败，原因：参保人已暂停"});
    EXPECT_TRUE(dm->InsuredPerson.PersonCode.isEmpty());

    // An empty review answer is "网络不通"; wrapped answers are unwrapped like the vendor's.
    peers.smart.remove("remind");
    prompter.clear();
    EXPECT_FALSE(readCard());
    EXPECT_EQ(prompter.texts(), QStringList{"\"智慧医保\"事前提醒调用失败，原因：网络不通"});

    peers.smart.insert("remind", wonderstest::smartPass());
    ASSERT_TRUE(readCard());
    EXPECT_EQ(dm->InsuredPerson.PersonCode, "P001");

    // The audit's notices are shown, then the settlement goes on.
    peers.smart.insert("audit", {{"success", "T"},
                                 {"is_open_window", "1"},
                                 {"result", QJsonArray{QJsonObject{{"ex_desc", "超量开药"}, {"rule_name", "限量规则"}},
                                                       QJsonObject{{"ex_desc", "重复用药"}, {"rule_name", "重复规则"}}}}});
    QString caption, heading, shown;
    // Set before settle(), because the notice window is modal and holds the settlement until it is
    // closed. The click on btOK ends it; the texts are copied out first, as the window may be gone
    // afterwards.
    testkit::onNextModal([&](QWidget* w) {
        auto* f = qobject_cast<TFormShowMessage*>(w);
        ASSERT_NE(f, nullptr);
        caption = f->windowTitle();
        heading = f->Label1->text();
        shown = f->RichEdit1->toPlainText();
        f->btOK->click();
    });
    CheckoutSettlement result;
    prompter.clear();
    ASSERT_TRUE(settle(result)) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(caption, "提示");
    EXPECT_EQ(heading, "“智慧医保智能审核系统”返回如下提示信息：");
    // Each notice becomes ex_desc with rule_name in brackets, in the order of the answer; the
    // pattern leaves the kind of white space between them open.
    EXPECT_TRUE(QRegularExpression("^超量开药\\(限量规则\\)\\s+重复用药\\(重复规则\\)\\s*$").match(shown).hasMatch())
        << shown.toStdString();
    // Only the last two requests are compared, since the readings above have left theirs in the
    // record. The audit has to come before the settlement.
    EXPECT_EQ(peers.sequence().mid(peers.sequence().size() - 2), (QStringList{"audit", "YD001"}));

    const testkit::RecordedRequest audit = peers.of("audit").value(0);
    EXPECT_EQ(audit.query, "auth_token=s3cr%26t&public_type=audit");
    EXPECT_EQ(membersAt(audit.body, 1),
              (QStringList{"tran_serial_no", "operate_ip", "operate_mac", "operate_machine_code", "operate_person_code",
                           "operate_person_name", "operate_time", "visit_type", "medicine_type", "card_no", "pc_no",
                           "patient_name", "sex", "age", "birth_date", "id_no", "insurance_type", "region_code",
                           "doctor_code", "doctor_name", "advice_details"}));
    // An array counts as a level of its own: the envelope is 1, advice_details 2 and its objects
    // 3. The names stand here twice because the sale has two lines.
    EXPECT_EQ(membersAt(audit.body, 3),
              (QStringList{"project_code", "standard_code", "hospital_code", "project_name", "is_out_recipe", "recipe_no",
                           "invoice_project", "dose_form", "medical_specification", "price", "medical_number", "dose_unit",
                           "amount"} +
               QStringList{"project_code", "standard_code", "hospital_code", "project_name", "is_out_recipe", "recipe_no",
                           "invoice_project", "dose_form", "medical_specification", "price", "medical_number", "dose_unit",
                           "amount"}));
    const QJsonObject a = peers.bodyOf(audit);
    EXPECT_EQ(a["doctor_name"].toString(), "王药师") << "the prescription's reviewing pharmacist";
    // The code is found by name: CF1 gives 王药师 as reviewer, and the staff row of that name holds
    // YS-77.
    EXPECT_EQ(a["doctor_code"].toString(), "YS-77");
    const QJsonObject first = a["advice_details"].toArray()[0].toObject();
    EXPECT_EQ(first["project_code"].toString(), "YB001");
    EXPECT_EQ(first["standard_code"].toString(), "GJ001");
    EXPECT_EQ(first["dose_form"].toString(), "胶囊剂");
    EXPECT_EQ(first["recipe_no"].toString(), "CF1");
    // Sent as text, not as a number; toString() on a JSON number would give an empty string here.
    EXPECT_EQ(first["price"].toString(), "10.5");

    // A refused audit stops the settlement before it is sent.
    peers.smart.insert("audit", {{"success", "F"}, {"error_msg", "禁忌用药"}});
    prompter.clear();
    EXPECT_FALSE(settle(result));
    EXPECT_EQ(prompter.texts(), QStringList{"\"智慧医保\"事中审核调用失败，原因：禁忌用药"});
    // Still the one settlement from before, so the refused audit has added none.
    EXPECT_EQ(peers.of("YD001").size(), 1);
}

TEST_P(WondersModule, TheSettlementBodyAndItsChecks)
{
    // A short sale ID, to see it follow the institution whole; the long one is set near the end of
    // the test.
    fillSale(QStringLiteral("XS123"));
    ASSERT_TRUE(readCard());
    struct Case {
        const char* prescription;
        const char* message;
    };
    // One case for each step a prescription must pass: chosen, reviewed, and reviewed by someone
    // whose code has been filed.
    const Case cases[] = {{"", "请先选择处方"}, {"CF2", "请先审方"}, {"CF3", "请先执行医师备案上传"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prescription);
        headerSet->setValue(0, "ID_CFD", QString::fromUtf8(c.prescription));
        prompter.clear();
        CheckoutSettlement result;
        EXPECT_FALSE(settle(result));
        EXPECT_EQ(prompter.texts(), QStringList{c.message});
        EXPECT_EQ(prompter.last().caption, "提示：");
        // The audit has gone out by then, as the check after the loop reads it; it is the
        // settlement request that these refusals hold back.
        EXPECT_TRUE(peers.of("YD001").isEmpty()) << "nothing is sent";
    }
    // Without a prescription the audit names the operator as the doctor.
    EXPECT_EQ(peers.bodyOf(peers.of("audit").value(0))["doctor_name"].toString(), "收银员甲");
    // The first audit belongs to the case with the empty prescription, so its recipe number is
    // empty too.
    EXPECT_EQ(peers.bodyOf(peers.of("audit").value(0))["advice_details"].toArray()[0].toObject()["recipe_no"].toString(), "");

    headerSet->setValue(0, "ID_CFD", QStringLiteral("CF1"));
    prompter.clear();
    CheckoutSettlement result;
    result.shares.DETC = 1.5;  // what the caller had stays and counts with the fund
    ASSERT_TRUE(settle(result)) << prompter.texts().join('|').toStdString();
    EXPECT_TRUE(prompter.texts().isEmpty());
    const testkit::RecordedRequest yd = peers.of("YD001").value(0);
    EXPECT_EQ(membersAt(yd.body, 2), (QStringList{"akc190", "aka130", "cka303", "aaz500", "alc005", "listsize", "inputlist"}));
    // The 22 members of one sale line. They lie on level 4, because transBody and the inputlist
    // array each add a level, and they are expected twice for two lines.
    const QStringList item{"aae072", "bkc369", "bka070", "aka064", "bkf500", "bkc320", "bka072", "bka073",
                           "bka074", "bka075", "akc271", "ake001", "bkm017", "ake005", "ake006", "bka053",
                           "aka070", "aka074", "aka067", "akc225", "akc226", "akc264"};
    EXPECT_EQ(membersAt(yd.body, 4), item + item);
    // The marks in the name must arrive escaped; sent bare, they would end the string and break
    // the body.
    EXPECT_TRUE(yd.body.contains("\"ake006\": \"阿莫西林\\\"胶囊\\\"\"")) << yd.body.toStdString();
    const QJsonObject body = peers.bodyOf(yd)["transBody"].toObject();
    // akc190 is the institution code with the sale ID behind it: 330100123456 and XS123.
    EXPECT_EQ(body["akc190"].toString(), "330100123456XS123") << "a short sale ID follows whole";
    EXPECT_EQ(body["listsize"].toString(), "2");
    EXPECT_EQ(body["aaz500"].toString(), "MED-13");
    const QJsonObject line = body["inputlist"].toArray()[0].toObject();
    EXPECT_EQ(line["aae072"].toString(), "XS123");
    // Two people from one prescription: bkc320 carries the reviewer's filed code, bka074 the name
    // of the prescribing doctor.
    EXPECT_EQ(line["bkc320"].toString(), "YS-77");
    EXPECT_EQ(line["bka074"].toString(), "李医生");
    // The day of the sale's RQ without its time, so it does not depend on the day the test runs.
    EXPECT_EQ(line["akc271"].toString(), "20260309");
    EXPECT_EQ(line["ake001"].toString(), "YB001");
    EXPECT_EQ(line["akc264"].toString(), "21");
    const QJsonObject second = body["inputlist"].toArray()[1].toObject();
    // The line is sent with an empty code and is not left out, so listsize stays 2.
    EXPECT_EQ(second["ake001"].toString(), "") << "a medicine without insurance code";
    EXPECT_EQ(peers.bodyOf(yd)["serialNumber"].toString(), peers.bodyOf(peers.of("XX001").value(0))["serialNumber"].toString())
        << "the settlement carries the card reading's values";

    EXPECT_DOUBLE_EQ(result.shares.JBTC, 20);
    // 20 answered by the centre plus the 1.5 that was in the result before the call.
    EXPECT_DOUBLE_EQ(result.shares.TCZF, 21.5) << "the fund's share is paid: JBTC + DETC";
    EXPECT_DOUBLE_EQ(result.shares.GRZF, 8.5);
    EXPECT_DOUBLE_EQ(result.shares.ZFZF, 3);
    EXPECT_DOUBLE_EQ(result.shares.GRZHYE, 117);
    // The new balance is written back to the person as well, replacing the 125.5 from the card
    // reading.
    EXPECT_DOUBLE_EQ(dm->InsuredPerson.AccountBalance, 117);
    EXPECT_TRUE(result.settledAtVendor);

    // The long sale ID gives its last 14 characters.
    headerSet->setValue(0, "ID", QStringLiteral("XS2026030900000012"));
    // 18 characters are cut to the last 14: XS20 falls away and 26030900000012 follows the
    // institution. Whatever finds the sale again, as the refund does, has to cut it the same way.
    ASSERT_TRUE(settle(result));
    EXPECT_EQ(peers.bodyOf(peers.of("YD001").value(1))["transBody"].toObject()["akc190"].toString(),
              "33010012345626030900000012");

    // A refused settlement gives its reason after the prefix.
    peers.answers.insert("YD001", vendorAnswer({}, "E1001", "余额不足"));
    prompter.clear();
    EXPECT_FALSE(settle(result));
    EXPECT_EQ(prompter.texts(), QStringList{"预结算失败,余额不足"});
}

TEST_P(WondersModule, ASettlementWhoseAnswerIsLostIsNeitherSuccessNorRefusal)
{
    fillSale();
    ASSERT_TRUE(readCard());
    // The request arrives but the reply comes after the time limit, so the centre may have settled
    // although the till has heard nothing.
    peers.raw.insert("YD001", testkit::ScriptedReply(200, "{}", 3000));
    CheckoutSettlement result;
    try {
        // The next line is reached only when no exception comes. Returning false would tell the
        // caller that nothing was settled, and true that the shares are known; neither holds here.
        settle(result);
        ADD_FAILURE() << "a lost answer must not be a plain result";
    } catch (const insurance::LostAnswer& e) {
        // The message names the request that went unanswered, and like the other messages it must
        // not contain the token.
        EXPECT_TRUE(e.message().startsWith("预结算失败,YD001没有回答：")) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains("s3cr"));
    }
    // A refused connection sent nothing: a plain failure.
    dm->Settings.YB_ServiceAddress = QStringLiteral("http://127.0.0.1:%1/yb").arg(testkit::closedPort());
    prompter.clear();
    // The same module and the same late reply as above: only the changed address makes the
    // difference, so the address is taken from the settings at the time of the call. With no
    // connection made, a retry cannot settle twice, and false is the right result.
    EXPECT_FALSE(settle(result));
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("预结算失败,"));
}

TEST_P(WondersModule, TestModeUsesTheTestTerminalOnlyWithBothValues)
{
    const QString testCode = QStringLiteral("0123456789ABCDEF0123456789ABCDEF0123|0123456789abcdef0123456789abcdef");
    // IsTest alone is not enough: MedicalCode and AreaCode must both be filled as well, which the
    // end of this test shows by emptying one.
    dm->IniDefault->WriteString("YB", "IsTest", "1");
    dm->IniDefault->WriteString("YB", "MedicalCode", "TEST-MED");
    dm->IniDefault->WriteString("YB", "AreaCode", "339900");
    dm->IniDefault->WriteString("YB", "TestVerifyCode", testCode);
    ASSERT_TRUE(readCard());
    EXPECT_TRUE(driver.calls.isEmpty()) << driver.calls.join('|').toStdString();
    SettlementOutcome out;
    ASSERT_TRUE(module->Refund(nullptr, {}, QStringLiteral("XS1"), out));
    EXPECT_TRUE(driver.calls.isEmpty()) << "no verify code from the driver either";
    // Reading and refund must carry the same test values. The verify code is passed on whole, with
    // its bar, and the version and the area replace those of a card.
    for (const QString type : {"XX001", "JY002"}) {
        const QJsonObject e = peers.bodyOf(peers.of(type).value(0));
        EXPECT_EQ(e["transVersion"].toString(), "V0.2");
        EXPECT_EQ(e["verifyCode"].toString(), testCode);
        EXPECT_EQ(e["cardArea"].toString(), "339900");
    }
    EXPECT_EQ(peers.bodyOf(peers.of("XX001").value(0))["transBody"].toObject()["aaz500"].toString(), "TEST-MED");

    // One of them empty: the driver as normal.
    dm->IniDefault->WriteString("YB", "AreaCode", "");
    // A new module, so that nothing the first one took in test mode is carried into this reading.
    module = std::make_unique<TFormYB_Wonders>(*dm);
    ASSERT_TRUE(readCard());
    // Both normal readings are back, and the second XX001 request carries the driver's verify code
    // again.
    EXPECT_EQ(driver.readings(), 2);
    EXPECT_EQ(peers.bodyOf(peers.of("XX001").value(1))["verifyCode"].toString(), "PSAM-12|FACTOR-14");
}

TEST_P(WondersModule, TheRefundRefreshesTheVerifyCodeAndReadsItsAnswer)
{
    struct Case {
        const char* baz700;
        bool ok;
        QStringList messages;
    };
    // Only 1 is success. 0 and 2 both fail but need their own words: with 2 the centre has no
    // settlement to take back.
    const Case cases[] = {{"1", true, {}}, {"0", false, {"退费失败!"}}, {"2", false, {"医保中心不存在结算数据无需冲正!"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baz700);
        peers.answers.insert("JY002", vendorAnswer({{"baz700", c.baz700}}));
        prompter.clear();
        // Emptied for each case, so that one call below means one per refund.
        driver.calls.clear();
        SettlementOutcome out;
        // No card is read in this test: the settlement number and the sale ID are handed in, and
        // the verify code is fetched by the refund itself.
        EXPECT_EQ(module->Refund(nullptr, {{"SettlementNumber", "JS-9"}}, QStringLiteral("XS2026030900000012"), out), c.ok);
        EXPECT_EQ(prompter.texts(), c.messages);
        ASSERT_EQ(driver.calls.size(), 1);
        // The refund asks through iVerifyCode with MZ001, not through iReadCardBas with XX001, and
        // does so once where a card is read twice.
        EXPECT_TRUE(QRegularExpression("^iVerifyCode\\(MZ001\\|330100123456\\d{8}\\|330100123456\\|\\)$")
                        .match(driver.calls[0]).hasMatch())
            << driver.calls[0].toStdString();
    }
    const testkit::RecordedRequest jy = peers.of("JY002").last();
    EXPECT_EQ(membersAt(jy.body, 2), (QStringList{"akc190", "bke384", "aac999", "aka130", "tfbz"}));
    const QJsonObject e = peers.bodyOf(jy);
    // The same cut to the last 14 characters as in the settlement, so both requests name the sale
    // alike.
    EXPECT_EQ(e["transBody"].toObject()["akc190"].toString(), "33010012345626030900000012");
    EXPECT_EQ(e["transBody"].toObject()["bke384"].toString(), "JS-9");
    // These values come from the verify call; a card reading would have given PSAM-12 and
    // FACTOR-14.
    EXPECT_EQ(e["verifyCode"].toString(), "PSAM-R|FACTOR-R");
    EXPECT_EQ(e["transVersion"].toString(), "V2.0");
    EXPECT_TRUE(e["serialNumber"].toString() == module->serialNumber());

    driver.refuseVerify = true;
    prompter.clear();
    SettlementOutcome out;
    EXPECT_FALSE(module->Refund(nullptr, {}, QStringLiteral("XS1"), out));
    EXPECT_EQ(prompter.texts(), QStringList{"获取交易验证码和版本号失败!"});
    // Three requests, one for each case above; the refused verify call has added no fourth.
    EXPECT_EQ(peers.of("JY002").size(), 3) << "nothing sent without a verify code";
}

TEST_P(WondersModule, TheSetUpIsCheckedUntilItSucceeds)
{
    struct Case {
        const char* name;
        QString userId, secret;
        bool missing;
        const char* message;
    };
    // Each case passes the checks of the ones before it: the second has an institution, the third
    // a secret too. That shows which check gives the message.
    const Case cases[] = {
        {"no institution", "", "s", false, "请先在[账套选项-医保]中输入[机构编号]"},
        {"no secret", "330100123456", "", false, "请先在[账套选项-医保]中输入[秘钥](智慧医保专用)"},
        {"no driver", "330100123456", "s", true, "打开医保读卡接口(SSCardDriver_SZ.dll)失败！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->Settings.YB_UserId = c.userId;
        dm->Settings.YB_Secret = c.secret;
        driver.missing = c.missing;
        prompter.clear();
        EXPECT_FALSE(readCard());
        SettlementOutcome out;
        // One module runs through all the cases, so a failed check must leave it unprepared. The
        // refund then checks again and shows the same message a second time.
        EXPECT_FALSE(module->Refund(nullptr, {}, QStringLiteral("XS1"), out)) << "checked again";
        EXPECT_EQ(prompter.texts(), (QStringList{c.message, c.message}));
        // The caption has no colon here, unlike the one above the messages of a failed reading or
        // settlement.
        EXPECT_EQ(prompter.last().caption, "提示");
    }
    EXPECT_TRUE(peers.peer.requests().isEmpty());
    dm->Settings.YB_UserId = QStringLiteral("330100123456");
    driver.missing = false;
    prompter.clear();
    // The module that failed six times now works, without being built anew, once the driver can be
    // found.
    EXPECT_TRUE(readCard());
}

INSTANTIATE_BOTH_KINDS(WondersModule);

}  // namespace
