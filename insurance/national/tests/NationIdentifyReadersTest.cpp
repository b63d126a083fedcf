// The person identification over the real province interfaces: the simulators of the district's
// reader answer, and the test checks which reader ran and what 1101 then carried.
#include "ProvinceFixture.h"
#include "YB_NationService.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace nationtest;
using testkit::NationReply;

namespace {

const QString kName = QStringLiteral("王小明");

struct Script {
    const char* state;
    QString text;
};

struct Row {
    const char* name;
    const char* district;
    int kind;
    const char* typed;
    QString library;          // the reader's library or server
    QList<Script> scripts;    // its state files
    const char* call;         // the entry that must have been called
    bool ok;
    const char* certType;     // MdtrtCertType afterwards
    const char* certNo;       // MdtrtCertNo afterwards
    const char* sentCertNo;   // certno of the 1101 sent; null: no 1101 at all
    const char* sentCardSn;   // its card_sn
    const char* message;      // the box shown; null: none
};

class NationIdentifyReaders : public ProvinceTest {
protected:
    void SetUp() override
    {
        ProvinceTest::SetUp();
        peer.answer("1160", NationReply::output(QJsonObject{
                                {"baseinfo", QJsonObject{{"mdtrt_cert_type", "03"}, {"mdtrt_cert_no", "K8"},
                                                         {"certno", "230101199001011234"}}},
                                {"insuinfo", QJsonArray{QJsonObject{{"insuplc_admdvs", "230100"}}}}}));
    }
    std::unique_ptr<TYB_NationService> serviceFor(const QString& district)
    {
        settings().YB_District = district;
        auto service = std::make_unique<TYB_NationService>(*dm, libraries);
        service->Api->SignNo = QStringLiteral("S1");
        service->Api->AskPassword = [](const QString&, const QString&, QString& value) {
            value = QStringLiteral("123456");
            return true;
        };
        return service;
    }
};

TEST_F(NationIdentifyReaders, TheDistrictsReaderRunsAndItsValuesReachThePersonQuery)
{
    const QString ssCard = QStringLiteral("SSCard.dll");
    const QString driver = QStringLiteral("SSCardDriver.dll");
    const QString readcard = QStringLiteral("readcard.dll");
    const QString heasec = QStringLiteral("HeaSecReadInfo.dll");
    const QString hlj = QStringLiteral("SCardDriverHLJ.SCard");
    const QString sc = QStringLiteral("YinHai.CHS.InterfaceSCS");
    const QString gx = QStringLiteral("YinHai.XJ.Actual.Interface.New");
    const QString card = QStringLiteral("330100|330101199001011234|K33|SN33|") + kName;
    const Row rows[] = {
        {"social card by its number", "浙江", 2, "", ssCard, {{"answer.ReadCardBas", card}}, "ReadCardBas(", true, "03",
         "K33", "330101199001011234", "SN33", nullptr},
        {"广东 by the certificate", "广东", 2, "", ssCard, {{"answer.ReadCardBas", card}}, "ReadCardBas(", true, "03",
         "330101199001011234", "330101199001011234", "SN33", nullptr},
        {"ID card read when none typed", "浙江", 1, "", ssCard,
         {{"answer.ReadSFZ", QStringLiteral("330101199001011234^") + kName + QStringLiteral("^男^汉^19900101^杭州^公安局^长期^Q")}},
         "ReadSFZ(", true, "02", "330101199001011234", "330101199001011234", "", nullptr},
        {"e-voucher code", "浙江", 0, "", ssCard, {{"answer.GetQRBase", QStringLiteral("QR-TOKEN-1")}}, "GetQRBase(", true,
         "01", "QR-TOKEN-1", "", "", nullptr},
        {"the driver's card", "安徽", 2, "", driver,
         {{"answer.iReadCardBas", QStringLiteral("340100|340101199001011234|K7|SN7|") + kName}}, "iReadCardBas(", true, "03",
         "K7", "340101199001011234", "SN7", nullptr},
        {"the driver refusing", "安徽", 2, "", driver,
         {{"fail", QStringLiteral("iReadCardBas 1\n")}, {"error.iReadCardBas", QStringLiteral("读卡错误")}}, "iReadCardBas(",
         false, nullptr, nullptr, nullptr, nullptr, "读取社保卡基本信息失败!，读卡错误"},
        {"陕西 voucher", "陕西", 0, "", readcard, {{"answer.Certificate", QStringLiteral("EC-SX-1")}}, "Certificate(", true,
         "01", "EC-SX-1", "", "", nullptr},
        {"陕西 card text", "陕西", 2, "", readcard, {{"answer.ReadSSECard_s", QStringLiteral("610100|") + kName}},
         "ReadSSECard_s(", true, "03", "610100|王小明", "", "", nullptr},
        {"陕西 card without text", "陕西", 2, "", readcard, {{"answer.ReadSSECard_s", QString()}}, "ReadSSECard_s(", false,
         nullptr, nullptr, nullptr, nullptr, nullptr},
        {"内蒙古 ID card", "内蒙古", 1, "", heasec,
         {{"answer.ReadSFZ", kName + QStringLiteral("^男^蒙古^19900101^呼和浩特^150102199001011234^20200101^20400101^公安局")}},
         "ReadSFZ(", true, "02", "150102199001011234", "150102199001011234", "", nullptr},
        {"内蒙古 card", "内蒙古", 2, "", heasec,
         {{"answer.ReadCardBas", QStringLiteral("{\"CODE\":\"0\",\"output\":{\"cardInfo\":\"150100|150102199001011234|SN9|K9|") +
                                     kName + QStringLiteral("|x\"}}")}},
         "ReadCardBas(", true, "03", "K9", "150102199001011234", "SN9", nullptr},
        {"黑龙江 card, then 1160", "黑龙江", 2, "", hlj,
         {{"answer.iReadCardBas", QStringLiteral("0|230100|230101199001011234|K8|SN8|") + kName},
          {"answer.iVerifyPIN", QStringLiteral("0|")}},
         "iReadCardBas(", true, "03",
         "K8", "230101199001011234", "SN8", nullptr},
        {"四川 server", "四川", 0, "", sc,
         {{"answer.yh_CHS_call",
           QStringLiteral("{\"code\":\"1\",\"data\":{\"mdtrt_cert_type\":\"03\",\"mdtrt_cert_no\":\"S51\","
                          "\"psn_cert_type\":\"01\",\"certno\":\"510101199001011234\",\"psn_name\":\"") +
               kName + QStringLiteral("\",\"card_sn\":\"SN51\",\"card_token\":\"TOK51\"}}")}},
         "yh_CHS_call(", true, "03", "S51", "510101199001011234", "SN51", nullptr},
        {"广西 server", "广西", 1, "", gx,
         {{"answer.gxyb_call",
           QStringLiteral("{\"infcode\":\"0\",\"output\":{\"mdtrt_cert_type\":\"01\",\"mdtrt_cert_no\":\"G45\","
                          "\"psn_cert_type\":\"01\",\"certno\":\"450101\",\"psn_name\":\"") +
               kName + QStringLiteral("\",\"card_no\":\"K45\",\"card_sn\":\"SN45\",\"qrCode\":\"QR45\"}}")}},
         "gxyb_call(", true, "01", "G45", "450101", "SN45", nullptr},
        {"广西 server without answer", "广西", 1, "", gx, {{"answer.gxyb_call", QString()}}, "gxyb_call(", false, nullptr,
         nullptr, nullptr, nullptr, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        install(r.library);
        clearState(r.library);
        for (const Script& s : r.scripts)
            script(r.library, QString::fromLatin1(s.state), s.text);
        auto service = serviceFor(QString::fromUtf8(r.district));
        peer.clear();
        prompter.clear();
        QJsonObject output;
        const bool ok = service->GetPersonInfo(window.get(), r.kind, QString::fromUtf8(r.typed), {}, {}, output);
        EXPECT_EQ(ok, r.ok);
        bool called = false;
        for (const QString& line : calls(r.library))
            called = called || line.startsWith(QString::fromLatin1(r.call));
        EXPECT_TRUE(called) << calls(r.library).join(u'|').toStdString();
        if (r.message) {
            ASSERT_GT(prompter.count(), 0);
            EXPECT_EQ(prompter.last().text, QString::fromUtf8(r.message));
        } else if (r.ok) {
            EXPECT_EQ(prompter.count(), 0) << prompter.texts().join(u'|').toStdString();
        }
        const auto sent = peer.requestsFor("1101");
        if (!r.ok) {
            EXPECT_TRUE(sent.isEmpty());
            EXPECT_TRUE(output.isEmpty());
            continue;
        }
        EXPECT_EQ(service->MdtrtCertType, QString::fromUtf8(r.certType));
        EXPECT_EQ(service->MdtrtCertNo, QString::fromUtf8(r.certNo));
        ASSERT_EQ(sent.size(), 1);
        const QJsonObject data = sent.first().message.value("input").toObject().value("data").toObject();
        EXPECT_EQ(data.value("mdtrt_cert_type").toString(), QString::fromUtf8(r.certType));
        EXPECT_EQ(data.value("mdtrt_cert_no").toString(), QString::fromUtf8(r.certNo));
        EXPECT_EQ(data.value("certno").toString(), QString::fromUtf8(r.sentCertNo));
        EXPECT_EQ(data.value("card_sn").toString(), QString::fromUtf8(r.sentCardSn));
    }
}

TEST_F(NationIdentifyReaders, ShanxiReadsThePersonItselfWithTheReadWayOfTheDocument)
{
    const QString sx = QStringLiteral("YinHai.ShanXi.Interface");
    install(sx);
    script(sx, QStringLiteral("answer.yh_call"),
           QStringLiteral("{\"infcode\":\"0\",\"output\":{\"mdtrt_cert_type\":\"02\",\"mdtrt_cert_no\":\"SX14\","
                          "\"baseinfo\":{\"psn_no\":\"P14\",\"certno\":\"140101\",\"psn_name\":\"") +
               kName + QStringLiteral("\"}}}"));
    const std::pair<int, const char*> ways[] = {{0, "2"}, {1, "3"}, {9, "3"}, {2, "1"}};
    for (const auto& [kind, way] : ways) {
        SCOPED_TRACE(kind);
        auto service = serviceFor(QStringLiteral("山西"));
        peer.clear();
        QJsonObject output;
        ASSERT_TRUE(service->GetPersonInfo(window.get(), kind, {}, {}, {}, output));
        EXPECT_EQ(messageOf(calls(sx).last()).value("read_way").toString(), QString::fromLatin1(way));
        // The reader's person is the answer: no 1101 of its own.
        EXPECT_TRUE(peer.requestsFor("1101").isEmpty());
        EXPECT_EQ((QStringList{service->MdtrtCertType, service->MdtrtCertNo, service->PsnNo, service->PsnName}),
                  (QStringList{"02", "SX14", "P14", kName}));
    }
}

}  // namespace

namespace {

// The voucher password change names the person by the card number in 广东 and by the
// certificate number elsewhere.
TEST_F(NationIdentifyReaders, TheVoucherPasswordChangeNamesTheCardInGuangdongOnly)
{
    const QString ssCard = QStringLiteral("SSCard.dll");
    for (const auto& [district, number] : {std::pair{"广东", "K33"}, std::pair{"浙江", "330101X"}}) {
        SCOPED_TRACE(district);
        install(ssCard);
        clearState(ssCard);
        auto service = serviceFor(QString::fromUtf8(district));
        service->CertNo = QStringLiteral("330101X");
        service->CardNo = QStringLiteral("K33");
        service->PsnName = kName;
        service->ChangeCardPassword(window.get());
        QString line;
        for (const QString& call : calls(ssCard))
            if (call.startsWith(QLatin1String("ChangeYBPZPass(")))
                line = call;
        ASSERT_FALSE(line.isEmpty()) << calls(ssCard).join(u'|').toStdString();
        const QStringList args = line.mid(line.indexOf(u'(') + 1).chopped(1).split(u',');
        ASSERT_GE(args.size(), 3);
        EXPECT_EQ(args[1], QString::fromUtf8(number));
        EXPECT_EQ(args[2], kName);
    }
}

}  // namespace
