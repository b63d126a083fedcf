#include "NationServiceFixture.h"

#include <QJsonArray>
#include <gtest/gtest.h>
#include <optional>

using namespace nationtest;
using testkit::NationReply;

namespace {

const QString kNeedNumber = QStringLiteral("请填写[就诊凭证编号]!");
const QString kPlace = QStringLiteral("330100");

QJsonObject dataOf(const QJsonObject& message)
{
    return message.value("input").toObject().value("data").toObject();
}

class NationIdentify : public NationServiceTest {
protected:
    void SetUp() override
    {
        NationServiceTest::SetUp();
        const QJsonObject voucher{{"ecToken", "EC1"}, {"idType", "01"}, {"idNo", "4201EC"}, {"userName", "李四"},
                                  {"insuOrg", "420100"}};
        peer.answer("ec.query", NationReply::output(voucher));
        peer.answer("cn.nhsa.ec.auth", NationReply::output(QJsonObject{{"authNo", "AUTH7"}}));
        QJsonObject face = voucher;
        face.insert("ecToken", "FACE1");
        peer.answer("cn.nhsa.auth.check", NationReply::output(face));
        peer.answer("cn.nhsa.ec.pwd", NationReply::output(QJsonObject{{"pwdFlag", "1"}}));
        peer.answer("1160", NationReply::output(QJsonObject{
                                {"baseinfo", QJsonObject{{"mdtrt_cert_type", "02"}, {"mdtrt_cert_no", "2301M"},
                                                         {"certno", "2301X"}, {"psn_name", "李四"},
                                                         {"insuinfo", QJsonArray{QJsonObject{{"psn_type", "1101"},
                                                                                             {"insuplc_admdvs", "230100"}}}}}}}));
        // The province transports (重庆, 江西, 湖北) answer every message with one person.
        province->answer = QJsonObject{
            {"code", "1"},
            {"output", QJsonObject{{"baseinfo", QJsonObject{{"psn_cert_type", "01"}, {"certno", "500101"},
                                                            {"psn_no", "P5"}, {"psn_name", "李四"}}},
                                   {"cardecinfo", QJsonObject{{"ecToken", "EC50"}, {"cardno", "K50"}, {"card_sn", "SN50"}}},
                                   {"insuinfo", QJsonArray{QJsonObject{{"insutype", "310"}}}}}}};
    }
    // The 1101 messages sent, on either route.
    QList<QJsonObject> sent1101() const
    {
        QList<QJsonObject> out;
        for (const auto& r : peer.requestsFor("1101"))
            out << r.message;
        for (const Sent& s : province->sent)
            if (s.infno == QLatin1String("1101"))
                out << s.message;
        return out;
    }
};

struct Row {
    const char* district;
    int kind;
    const char* typed;
    bool ok;
    const char* certType;  // MdtrtCertType afterwards (null: not checked)
    const char* certNo;    // MdtrtCertNo afterwards (null: not checked)
    const char* settlementType;
    const char* sentType;   // mdtrt_cert_type of the 1101 sent; null: no 1101
    const char* sentPlace;  // its insured place (null: not checked)
    const char* message;    // the last box: null none, "*" any, else its text
    const char* tradeType = "旧";
};

TEST_F(NationIdentify, EachDistrictReadsItsDocumentAndAsksThePerson)
{
    const QString test = kTestCertNo;
    const std::string t = test.toStdString();
    const Row rows[] = {
        // any other district
        {"浙江", 0, "", true, "01", t.c_str(), "1", "01", "330100", nullptr},
        {"浙江", 1, "330101X", true, "02", "330101X", "1", "02", "330100", nullptr},
        {"浙江", 1, "", true, "02", t.c_str(), "1", "02", "330100", nullptr},
        {"浙江", 9, "P123", true, "99", "P123", "1", "99", "330100", nullptr},
        {"浙江", 2, "", true, "03", "K0001", "", "03", "330100", nullptr},
        {"浙江", 3, "", true, "01", "FACE1", "", "01", "330100", nullptr},
        {"广东", 2, "", true, "03", t.c_str(), "", "03", nullptr, nullptr},
        {"湖南", 0, "", true, "01", "EC1", "1", "01", nullptr, nullptr},
        // 安徽, 河南
        {"安徽", 0, "", true, "01", "EC1", "", "01", "330100", nullptr},
        {"安徽", 1, "", false, nullptr, nullptr, nullptr, nullptr, nullptr, "请填写[就诊凭证编号]!"},
        {"安徽", 1, "3401X", true, "02", "3401X", "", "02", "330100", nullptr},
        {"安徽", 2, "", false, nullptr, nullptr, nullptr, nullptr, nullptr, "*"},
        {"河南", 1, "", false, nullptr, nullptr, nullptr, nullptr, nullptr, "请填写[就诊凭证编号]!"},
        // 陕西
        {"陕西", 1, "", false, nullptr, nullptr, nullptr, nullptr, nullptr, "请填写[就诊凭证编号]!"},
        {"陕西", 1, "6101X", true, "02", "6101X", "", "02", nullptr, nullptr},
        {"陕西", 0, "", false, nullptr, nullptr, nullptr, nullptr, nullptr, "*"},
        {"陕西", 2, "", false, nullptr, nullptr, nullptr, nullptr, nullptr, "*"},
        // 黑龙江: the voucher (with the password check when TradeType starts with 1), 1160 otherwise
        {"黑龙江", 1, "", false, nullptr, nullptr, nullptr, nullptr, nullptr, "请填写[就诊凭证编号]!"},
        {"黑龙江", 1, "2301X", true, "02", "2301M", "", "02", "230100", nullptr},
        {"黑龙江", 0, "", true, "01", "EC1", "", "01", nullptr, nullptr, "1旧"},
        // 河北, 内蒙古
        {"河北", 0, "X1", true, "01", "X1", "", "01", nullptr, nullptr},
        {"河北", 2, "X2", true, "03", "X2", "", "03", nullptr, nullptr},
        {"内蒙古", 0, "", true, "01", "EC1", "", "01", nullptr, nullptr},
        {"内蒙古", 1, "", true, "02", t.c_str(), "1", "02", nullptr, nullptr},
        {"内蒙古", 2, "", false, nullptr, nullptr, nullptr, nullptr, nullptr, "*"},
        {"内蒙古", 3, "", true, "01", "FACE1", "", "01", nullptr, nullptr},
        // 江西 and 山西 readers, 重庆's own person reads, 四川 and 广西 servers not opened here
        {"江西", 1, "", true, "02", t.c_str(), "", "02", nullptr, nullptr},
        {"山西", 0, "", true, nullptr, t.c_str(), "", "01", nullptr, nullptr},
        {"山西", 3, "", true, "01", "FACE1", "", "01", "330100", nullptr},
        {"重庆", 0, "", true, "01", "EC50", "", nullptr, nullptr, nullptr},
        {"重庆", 1, "", true, "02", "500101", "", nullptr, nullptr, nullptr},
        {"重庆", 2, "", true, "03", "K50", "", nullptr, nullptr, nullptr},
        {"四川", 0, "", false, nullptr, nullptr, nullptr, nullptr, nullptr, "*"},
        {"广西", 1, "", false, nullptr, nullptr, nullptr, nullptr, nullptr, "*"},
    };
    for (const Row& r : rows) {
        const std::string name = std::string(r.district) + " kind " + std::to_string(r.kind) + " '" + r.typed + "'";
        SCOPED_TRACE(name);
        settings().YB_District = QString::fromUtf8(r.district);
        settings().YB_TradeType = QString::fromUtf8(r.tradeType);
        renewService();
        peer.clear();
        province->sent.clear();
        prompter.clear();
        service->SettlementType.clear();
        // What an earlier person left must not survive.
        service->PsnName = QStringLiteral("王五");
        service->PatientDto.insert("patn_id", "old");
        service->Api->EcOutBizNo = QStringLiteral("OLD");
        service->Api->EcAuthNo = QStringLiteral("OLD");
        QJsonObject output{{"stale", true}};
        const bool ok = service->GetPersonInfo(owner.get(), r.kind, QString::fromUtf8(r.typed), QString(), kPlace, output);
        EXPECT_EQ(ok, r.ok);
        EXPECT_EQ(output.isEmpty(), !r.ok);
        EXPECT_FALSE(output.contains("stale"));
        EXPECT_TRUE(service->PatientDto.isEmpty());
        EXPECT_NE(service->PsnName, QStringLiteral("王五"));
        if (r.kind != 3) {
            EXPECT_TRUE(service->Api->EcOutBizNo.isEmpty());
            EXPECT_TRUE(service->Api->EcAuthNo.isEmpty());
        }
        if (r.certType) {
            EXPECT_EQ(service->MdtrtCertType, QString::fromUtf8(r.certType));
        }
        if (r.certNo) {
            EXPECT_EQ(service->MdtrtCertNo, QString::fromUtf8(r.certNo));
        }
        if (r.settlementType) {
            EXPECT_EQ(service->SettlementType, QString::fromUtf8(r.settlementType));
        }
        const QList<QJsonObject> sent = sent1101();
        if (!r.sentType) {
            EXPECT_TRUE(sent.isEmpty());
        } else if (sent.size() != 1) {
            ADD_FAILURE() << "1101 sent " << sent.size() << " times";
        } else {
            const QJsonObject data = dataOf(sent.first());
            EXPECT_EQ(data.value("mdtrt_cert_type").toString(), QString::fromUtf8(r.sentType));
            if (r.certNo) {
                EXPECT_EQ(data.value("mdtrt_cert_no").toString(), QString::fromUtf8(r.certNo));
            }
            if (r.sentPlace) {
                EXPECT_EQ(sent.first().value("insuplc_admdvs").toString(), QString::fromUtf8(r.sentPlace));
            }
        }
        if (!r.message) {
            EXPECT_EQ(prompter.count(), 0) << prompter.texts().join(u'|').toStdString();
        } else if (QByteArray(r.message) == "*") {
            EXPECT_GT(prompter.count(), 0);
        } else if (prompter.count() == 0) {
            ADD_FAILURE() << "no message";
        } else {
            EXPECT_EQ(prompter.last().text, QString::fromUtf8(r.message));
        }
        if (r.ok) {
            // The person fields come from the answer's baseinfo.
            const QJsonObject base = output.value("baseinfo").toObject();
            EXPECT_EQ(service->PsnNo, base.value("psn_no").toString());
            EXPECT_EQ(service->CertNo, base.value("certno").toString());
        }
    }
}

TEST_F(NationIdentify, HeilongjiangChecksTheVoucherPasswordAndAuthenticatesOtherDocuments)
{
    settings().YB_District = QStringLiteral("黑龙江");
    // A voucher with the password check refused: no person is asked for.
    settings().YB_TradeType = QStringLiteral("1旧");
    renewService();
    peer.answer("cn.nhsa.ec.pwd", NationReply::refused(QStringLiteral("密码错误")));
    QJsonObject output;
    EXPECT_FALSE(service->GetPersonInfo(owner.get(), 0, {}, {}, {}, output));
    EXPECT_TRUE(peer.requestsFor("1101").isEmpty());
    // Without the leading 1 no password is checked.
    settings().YB_TradeType = QStringLiteral("旧");
    renewService();
    peer.clear();
    EXPECT_TRUE(service->GetPersonInfo(owner.get(), 0, {}, {}, {}, output));
    EXPECT_TRUE(peer.requestsFor("cn.nhsa.ec.pwd").isEmpty());

    // Kind 9 keeps the certificate type of the last person and goes on to 1160.
    service->MdtrtCertType = QStringLiteral("99");
    peer.clear();
    EXPECT_TRUE(service->GetPersonInfo(owner.get(), 9, QStringLiteral("2301X"), {}, {}, output));
    const auto auth = peer.requestsFor("1160");
    ASSERT_EQ(auth.size(), 1);
    EXPECT_EQ(dataOf(auth.first().message).value("mdtrt_cert_type").toString(), QStringLiteral("99"));
    EXPECT_EQ(service->MdtrtCertType, QStringLiteral("02"));
    EXPECT_EQ(peer.requestsFor("1101").last().message.value("insuplc_admdvs").toString(), QStringLiteral("230100"));

    // No answer from the authentication stops before 1101.
    peer.answer("1160", NationReply::refused(QStringLiteral("鉴权失败")));
    peer.clear();
    EXPECT_FALSE(service->GetPersonInfo(owner.get(), 1, QStringLiteral("2301X"), {}, {}, output));
    EXPECT_TRUE(peer.requestsFor("1101").isEmpty());
}

TEST_F(NationIdentify, ShanxiFaceReadKeepsTheBusinessToken)
{
    settings().YB_District = QStringLiteral("山西");
    renewService();
    peer.answer("1101", NationReply::output(QJsonObject{
                            {"baseinfo", QJsonObject{{"psn_no", "P1"}, {"certno", "1401"},
                                                     {"exp_content", QJsonObject{{"business_token", "BT9"}}}}}}));
    QJsonObject output;
    ASSERT_TRUE(service->GetPersonInfo(owner.get(), 3, {}, {}, kPlace, output));
    EXPECT_EQ(service->Api->BusinessToken, QStringLiteral("BT9"));
    EXPECT_EQ(service->PsnNo, QStringLiteral("P1"));
}

TEST_F(NationIdentify, HubeiSendsTheTypedPersonAndTakesTheCertificateFromTheAnswer)
{
    settings().YB_District = QStringLiteral("湖北");
    struct Case {
        const char* name;
        int kind;
        QJsonObject base;
        const char* certType;
        const char* certNo;
        const char* ecToken;
    };
    const Case cases[] = {
        {"exp_content", 2,
         QJsonObject{{"psn_no", "P7"}, {"certno", "4201X"}, {"psn_cert_type", "01"},
                     {"exp_content", QJsonObject{{"mdtrt_cert_type", "01"}, {"mdtrt_cert_no", "EC7"}, {"ecToken", "TOK7"}}}},
         "01", "EC7", "TOK7"},
        {"exp_content without token", 1,
         QJsonObject{{"psn_no", "P7"}, {"certno", "4201X"},
                     {"exp_content", QJsonObject{{"mdtrt_cert_type", "02"}, {"mdtrt_cert_no", "4201X"}}}},
         "02", "4201X", ""},
        {"card without exp_content", 2, QJsonObject{{"psn_no", "P7"}, {"certno", "4201X"}}, "03", "P7", "OLD"},
        {"id card without exp_content", 1, QJsonObject{{"psn_no", "P7"}, {"certno", "4201X"}}, "02", "4201X", "OLD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renewService();
        service->EcToken = QStringLiteral("OLD");
        service->MdtrtCertType = QStringLiteral("02");
        province->sent.clear();
        province->answer = QJsonObject{
            {"code", "1"},
            {"output", QJsonObject{{"baseinfo", c.base}, {"regSninfo", QJsonObject{{"regSn", "REG1"}}}}}};
        QJsonObject output;
        ASSERT_TRUE(service->GetPersonInfo(owner.get(), c.kind, QStringLiteral("4201X"), QStringLiteral("李四"), {},
                                           output));
        ASSERT_EQ(province->sent.size(), 1);
        const QJsonObject message = province->sent.first().message;
        const QJsonObject data = dataOf(message);
        EXPECT_EQ(data.value("certno").toString(), QStringLiteral("4201X"));
        EXPECT_EQ(data.value("psn_name").toString(), QStringLiteral("李四"));
        EXPECT_EQ(data.value("mdtrt_cert_no").toString(), QString());
        EXPECT_EQ(data.value("mdtrt_cert_type").toString(), QStringLiteral("02"));
        EXPECT_TRUE(message.value("input").toObject().contains("regSninfo"));
        EXPECT_EQ(service->RegSn, QStringLiteral("REG1"));
        EXPECT_EQ(service->MdtrtCertType, QString::fromUtf8(c.certType));
        EXPECT_EQ(service->MdtrtCertNo, QString::fromUtf8(c.certNo));
        EXPECT_EQ(service->EcToken, QString::fromUtf8(c.ecToken));
    }
    // An answer without regSninfo leaves no serial of an earlier person.
    province->answer = QJsonObject{{"code", "1"}, {"output", QJsonObject{{"baseinfo", QJsonObject{{"psn_no", "P8"}}}}}};
    QJsonObject output;
    ASSERT_TRUE(service->GetPersonInfo(owner.get(), 0, {}, {}, {}, output));
    EXPECT_TRUE(service->RegSn.isEmpty());
}

TEST_F(NationIdentify, QrCodeAndPasswordChangeGoByDistrict)
{
    // 湖南 decodes the code; 浙江 decodes nothing and leaves the token as passed.
    settings().YB_District = QStringLiteral("湖南");
    renewService();
    QString token;
    service->ReadEcQrcode(owner.get(), token);
    EXPECT_EQ(token, QStringLiteral("EC1"));
    EXPECT_EQ(service->CertNo, QStringLiteral("4201EC"));
    settings().YB_District = QStringLiteral("浙江");
    renewService();
    peer.clear();
    token = QStringLiteral("kept");
    service->ReadEcQrcode(owner.get(), token);
    EXPECT_EQ(token, QStringLiteral("kept"));
    EXPECT_TRUE(peer.requestsFor("ec.query").isEmpty());
    // A refused decoding leaves it too.
    settings().YB_District = QStringLiteral("安徽");
    renewService();
    peer.answer("ec.query", NationReply::refused(QStringLiteral("二维码过期")));
    token.clear();
    service->ReadEcQrcode(owner.get(), token);
    EXPECT_TRUE(token.isEmpty());

    // The password change: 重庆 sends 1163 on its transport, 湖北 YH04.
    for (const auto& [district, infno] : {std::pair{"重庆", "1163"}, std::pair{"湖北", "YH04"}}) {
        settings().YB_District = QString::fromUtf8(district);
        renewService();
        province->sent.clear();
        service->ChangeCardPassword(owner.get());
        ASSERT_FALSE(province->sent.isEmpty()) << district;
        EXPECT_EQ(province->sent.last().infno, QString::fromUtf8(infno));
    }
}

}  // namespace
