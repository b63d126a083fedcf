/*
 * Checks how a person is identified: reading the card or e-voucher, authenticating the account by
 * password, and querying the person's data. Authentication is the longest path: the typed password
 * is turned into a digest by EncryptSM3, the digest goes out in 1160, and the person type in the
 * answer decides whether the reader must also verify the PIN. The api fills the caller's output
 * only when the whole path succeeds, and a refusal is shown with its reason. Requests are read
 * from the peer, or from the library's record where a province has its own transport.
 */
#include "ProvinceFixture.h"

#include "LogFolder.h"
#include "Modal.h"
#include "ui/InputQueryForm.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace nationtest;
using testkit::FakeNationPeer;
using testkit::NationReply;

namespace {

const QString kName = QStringLiteral("李四");

// toObject() gives an empty object when the node is absent, so a check for emptiness cannot tell
// an absent input from an empty one.
QJsonObject inputOf(const testkit::NationRequest& r) { return r.message.value("input").toObject(); }
QJsonObject dataOf(const testkit::NationRequest& r) { return inputOf(r).value("data").toObject(); }

// The smallest answer authentication needs: the person type sits in the first entry of insuinfo,
// and the name lets a test see that the answer was handed on.
QJsonObject personOfType(const QString& psnType)
{
    return QJsonObject{{"baseinfo", QJsonObject{{"psn_name", QStringLiteral("李四")},
                                                {"insuinfo", QJsonArray{QJsonObject{{"psn_type", psnType}}}}}}};
}

class NationPerson : public ProvinceTest {
protected:
    // The password the prompt answers (nullopt: cancelled), and what it was asked.
    void typing(std::optional<QString> password)
    {
        // Set on the api that exists at this moment, so a test calls typing() again after opening
        // another district. The question is recorded before the answer is chosen, so a cancelled
        // prompt is recorded too.
        api->AskPassword = [this, password](const QString& caption, const QString& prompt, QString& value) {
            asked << caption + u'|' + prompt;
            if (!password)
                return false;
            value = *password;
            return true;
        };
    }
    QStringList asked;
};

TEST_F(NationPerson, ChongqingReadsTheCardAndTheVoucherByTransaction)
{
    settings().YB_District = QStringLiteral("浙江");
    peer.answer(QStringLiteral("1161"),
                NationReply::output(QJsonObject{{"baseinfo", QJsonObject{{"psn_cert_type", "01"}, {"certno", "500101"}}},
                                                {"cardecinfo", QJsonObject{{"cardno", "K50"}, {"card_sn", "SN50"}}}}));
    QString type, certNo, cardNo, cardSn;
    QJsonObject output;
    ASSERT_TRUE(api->ReadCard1161(nullptr, type, certNo, cardNo, cardSn, output));
    EXPECT_EQ((QStringList{type, certNo, cardNo, cardSn}), (QStringList{"01", "500101", "K50", "SN50"}));
    // Reading the card needs nothing from the caller, while the voucher read below has to name the
    // office, the operator and the business.
    EXPECT_TRUE(inputOf(peer.last()).isEmpty());

    peer.answer(QStringLiteral("1162"),
                NationReply::output(QJsonObject{{"baseinfo", QJsonObject{{"psn_cert_type", "01"}}},
                                                {"cardecinfo", QJsonObject{{"ecToken", "EC50"}}}}));
    QString ecToken;
    ASSERT_TRUE(api->ReadEcVoucher1162(nullptr, type, ecToken, output));
    EXPECT_EQ(ecToken, QStringLiteral("EC50"));
    const QJsonObject data = dataOf(peer.last());
    EXPECT_EQ(data.value("officeName").toString(), QStringLiteral("01部门"));
    EXPECT_EQ(data.value("officeId").toString(), QStringLiteral("01"));
    EXPECT_EQ(data.value("operatorName").toString(), QStringLiteral("张三"));
    EXPECT_EQ(data.value("businessType").toString(), QStringLiteral("02121"));

    QWidget owner;
    peer.answer(QStringLiteral("1161"), NationReply::refused(QStringLiteral("卡无效")));
    // A marker that must survive: a refused read leaves the caller's earlier output as it was.
    output = QJsonObject{{"kept", true}};
    EXPECT_FALSE(api->ReadCard1161(&owner, type, certNo, cardNo, cardSn, output));
    EXPECT_TRUE(output.contains("kept"));
    EXPECT_EQ(prompter.last().text, QStringLiteral("读卡失败，卡无效"));
    peer.answer(QStringLiteral("1162"), NationReply::refused(QStringLiteral("凭证过期")));
    EXPECT_FALSE(api->ReadEcVoucher1162(&owner, type, ecToken, output));
    EXPECT_EQ(prompter.last().text, QStringLiteral("读医保电子凭证失败，凭证过期"));
}

TEST_F(NationPerson, AccountAuthenticationAsksThePasswordAndSendsOnlyItsDigest)
{
    testkit::LogFolder log;
    // Logging is switched on from the start, because the end of the test searches the day's log
    // for the password and its digest.
    settings().YB_WriteLog = true;
    const QString hlj = QStringLiteral("SCardDriverHLJ.SCard");
    install(hlj);
    ASSERT_TRUE(open(QStringLiteral("黑龙江")));
    QWidget owner;
    QJsonObject output;
    const QString password = QStringLiteral("147258");

    // Cancelled: nothing sent, nothing shown.
    typing(std::nullopt);
    EXPECT_FALSE(api->AuthenticateAccount(&owner, "02", "01", "230101", "K1", "SN1", kName, output));
    EXPECT_TRUE(peer.requestsFor(QStringLiteral("1160")).isEmpty());
    // The digest is asked for only after a password was given, so a cancelled prompt leaves no
    // trace on the peer at all.
    EXPECT_TRUE(peer.requestsFor(QStringLiteral("EncryptSM3")).isEmpty());
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_EQ(asked, QStringList{QStringLiteral("账户鉴权|请输入身份证密码：")});

    // "11" persons need no card PIN.
    typing(password);
    // 1101 begins with 11, so the answer to 1160 finishes the authentication without a PIN check.
    peer.answer(QStringLiteral("1160"), NationReply::output(personOfType(QStringLiteral("1101"))));
    ASSERT_TRUE(api->AuthenticateAccount(&owner, "02", "01", "230101", "K1", "SN1", kName, output));
    EXPECT_EQ(output.value("baseinfo").toObject().value("psn_name").toString(), kName);
    QJsonObject data = dataOf(peer.requestsFor(QStringLiteral("1160")).last());
    EXPECT_EQ(data.value("certno").toString(), QStringLiteral("230101"));
    // The peer's own digest of the same text is the yardstick; the typed password itself must not
    // be in the message.
    EXPECT_EQ(data.value("card_pwd").toString(), FakeNationPeer::DigestOf(password));
    EXPECT_FALSE(data.contains("real_certno"));
    // Ferrox is told not to log the digest's input.
    EXPECT_EQ(peer.requestsFor(QStringLiteral("EncryptSM3")).last().field(QStringLiteral("writeLog")), QStringLiteral("0"));

    // A social-security card: the card's keys, then the PIN check on the reader.
    peer.answer(QStringLiteral("1160"), NationReply::output(personOfType(QStringLiteral("1401"))));
    script(hlj, QStringLiteral("answer.iVerifyPIN"), QStringLiteral("0|"));
    asked.clear();
    ASSERT_TRUE(api->AuthenticateAccount(&owner, "03", "01", "230101", "K1", "SN1", kName, output));
    EXPECT_EQ(asked, QStringList{QStringLiteral("账户鉴权|请输入社保卡密码：")});
    data = dataOf(peer.requestsFor(QStringLiteral("1160")).last());
    // For a card the card number takes the place of certno, and the ID number moves to
    // real_certno. The serial number and the certificate type are added.
    EXPECT_EQ((QStringList{data.value("certno").toString(), data.value("real_certno").toString(),
                           data.value("card_sn").toString(), data.value("card_lv").toString()}),
              (QStringList{"K1", "230101", "SN1", "03"}));
    // The reader, unlike the platform, gets the PIN as typed, and gets it twice.
    EXPECT_EQ(calls(hlj).last(), QStringLiteral("iVerifyPIN(3,147258|147258|,H42010500001)"));

    // A wrong PIN.
    script(hlj, QStringLiteral("answer.iVerifyPIN"), QStringLiteral("1|密码不正确"));
    // Emptied because the call before filled it. The platform accepts this person again, so an
    // output that stays empty shows that the PIN check can still hold the answer back.
    output = QJsonObject();
    EXPECT_FALSE(api->AuthenticateAccount(&owner, "03", "01", "230101", "K1", "SN1", kName, output));
    EXPECT_TRUE(output.isEmpty());
    EXPECT_EQ(prompter.last().text, QStringLiteral("密码错误，密码不正确"));

    // An e-voucher still asks, sends the four keys only, and checks the PIN.
    const qsizetype pins = calls(hlj).size();
    script(hlj, QStringLiteral("answer.iVerifyPIN"), QStringLiteral("0|"));
    ASSERT_TRUE(api->AuthenticateAccount(&owner, "01", "01", "230101", "K1", "SN1", kName, output));
    data = dataOf(peer.requestsFor(QStringLiteral("1160")).last());
    // QJsonObject returns its keys sorted, so this list is alphabetical and not in sending order.
    // The password that was asked for is not among them.
    EXPECT_EQ(data.keys(), (QStringList{"extra", "mdtrt_cert_type", "psn_cert_type", "psn_name"}));
    EXPECT_EQ(calls(hlj).size(), pins + 1);

    // The platform refuses.
    peer.answer(QStringLiteral("1160"), NationReply::refused(QStringLiteral("人员未参保")));
    EXPECT_FALSE(api->AuthenticateAccount(&owner, "02", "01", "230101", "K1", "SN1", kName, output));
    EXPECT_EQ(prompter.last().text, QStringLiteral("账户鉴权失败，人员未参保"));

    // A province transport logs the message itself: the digest is blanked there too.
    const QString hsf = QStringLiteral("SiInterface_hsf.dll");
    install(hsf);
    ASSERT_TRUE(open(QStringLiteral("重庆")));
    // In 重庆 the answer comes from the province library and not from the peer, so it is scripted
    // there and the message is read back from the library's record.
    script(hsf, QStringLiteral("answer.BUSINESS_HANDLE"),
           QStringLiteral("{\"infcode\":\"0\",\"output\":{\"baseinfo\":{\"insuinfo\":[{\"psn_type\":\"1101\"}]}}}"));
    typing(password);
    ASSERT_TRUE(api->AuthenticateAccount(&owner, "02", "01", "230101", "K1", "SN1", kName, output));
    EXPECT_TRUE(sentMessage(hsf, QStringLiteral("BUSINESS_HANDLE")).value("input").toObject().value("data").toObject()
                    .value("card_pwd").toString() == FakeNationPeer::DigestOf(password));
    // Proves that the message was logged at all; without it, the two absences below would also
    // hold for an empty log.
    EXPECT_TRUE(log.today().contains(QStringLiteral("[1160]入参")));
    EXPECT_FALSE(log.today().contains(password));
    EXPECT_FALSE(log.today().contains(FakeNationPeer::DigestOf(password)));
}

TEST_F(NationPerson, ThePasswordPromptIsTheMaskedDialog)
{
    settings().YB_District = QStringLiteral("黑龙江");
    // No answer is scripted for the password here, so the api's own prompt opens.
    renew();
    peer.answer(QStringLiteral("1160"), NationReply::output(personOfType(QStringLiteral("1101"))));
    QString prompt;
    bool masked = false;
    // Registered before the call, because the dialog blocks inside AuthenticateAccount until this
    // handler closes it.
    testkit::onNextModal([&](QWidget* w) {
        auto* form = qobject_cast<TFormInputQuery*>(w);
        // A failing ASSERT leaves only this handler and not the test, and the dialog is then not
        // accepted from here.
        ASSERT_NE(form, nullptr);
        prompt = form->Label1->text();
        masked = form->Edit1->echoMode() == QLineEdit::Password;
        EXPECT_EQ(form->windowTitle(), QStringLiteral("账户鉴权"));
        form->Edit1->setText(QStringLiteral("999000"));
        form->accept();
    });
    QJsonObject output;
    ASSERT_TRUE(api->AuthenticateAccount(nullptr, "02", "01", "230101", "K1", "SN1", kName, output));
    EXPECT_EQ(prompt, QStringLiteral("请输入身份证密码："));
    EXPECT_TRUE(masked);
    // Ties the text typed into the dialog to the message: its digest is what reaches the platform.
    EXPECT_EQ(dataOf(peer.requestsFor(QStringLiteral("1160")).last()).value("card_pwd").toString(),
              FakeNationPeer::DigestOf(QStringLiteral("999000")));
}

TEST_F(NationPerson, PersonInformationCarriesTheDistrictsExtras)
{
    QJsonObject output;
    // 四川: the card token the reader took.
    settings().YB_District = QStringLiteral("四川");
    renew();
    // Set after renew(), on the api that makes the query.
    api->CardToken = QStringLiteral("TOK51");
    ASSERT_TRUE(api->QueryPersonInfo(nullptr, "03", "S51", "01", "510101", kName, "SN51", "510100", output));
    const testkit::NationRequest sent = peer.requestsFor(QStringLiteral("1101")).last();
    EXPECT_EQ(dataOf(sent).value("expContent").toObject().value("card_token").toString(), QStringLiteral("TOK51"));
    EXPECT_EQ(dataOf(sent).value("mdtrt_cert_no").toString(), QStringLiteral("S51"));
    // The insured division belongs to the message itself, beside the input and not inside it.
    EXPECT_EQ(sent.message.value("insuplc_admdvs").toString(), QStringLiteral("510100"));
    // Both the name and the number are given here, yet the node stays out: it belongs to 湖北, tried
    // next.
    EXPECT_FALSE(inputOf(sent).contains("regSninfo"));
    EXPECT_EQ(output.value("baseinfo").toObject().value("psn_no").toString(), QStringLiteral("P510101"));

    // 湖北: regSninfo only with both the name and the number.
    const QString hb = QStringLiteral("yinhai.yh_hb_sctr");
    install(hb);
    ASSERT_TRUE(open(QStringLiteral("湖北")));
    script(hb, QStringLiteral("answer.yh_hb_call"), QStringLiteral("{\"infcode\":\"0\",\"output\":{\"baseinfo\":{}}}"));
    // Each of the two values is left out once, so a rule that looked at only one of them would
    // fail a case.
    const struct {
        const char* name;
        QString certNo, psnName;
        bool regSn;
    } cases[] = {
        {"both", "420105", kName, true}, {"no name", "420105", "", false}, {"no number", "", kName, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(api->QueryPersonInfo(nullptr, "02", "420105", "01", c.certNo, c.psnName, "", "", output));
        // The query goes through the province library here, so the message is taken from its last
        // recorded call and not from the peer.
        const QJsonObject input = messageOf(calls(hb).last()).value("input").toObject();
        EXPECT_EQ(input.contains("regSninfo"), c.regSn);
        if (c.regSn) {
            EXPECT_EQ(input.value("regSninfo").toObject(),
                      (QJsonObject{{"checkFlag", "1"}, {"regerName", kName}, {"regerCertno", "420105"},
                                   {"ipInfo", "127.0.0.1"}}));
        }
    }

    QWidget owner;
    // infcode is a number here but the text "0" in the answer above, so both forms have to be
    // understood.
    script(hb, QStringLiteral("answer.yh_hb_call"), QStringLiteral("{\"infcode\":-1,\"err_msg\":\"无此人\"}"));
    output = QJsonObject{{"kept", true}};
    EXPECT_FALSE(api->QueryPersonInfo(&owner, "02", "420105", "01", "420105", kName, "", "", output));
    // The marker is still there: a failed query does not clear or replace what the caller already
    // had.
    EXPECT_TRUE(output.contains("kept"));
    EXPECT_EQ(prompter.last().text, QStringLiteral("人员基本信息获取失败，无此人"));
}

}  // namespace
