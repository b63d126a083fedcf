#include "ProvinceFixture.h"

#include <functional>
#include <gtest/gtest.h>

using namespace nationtest;

namespace {

const QString kSSCard = QStringLiteral("SSCard.dll");
const QString kName = QStringLiteral("王小明");

class ProvinceReaders : public ProvinceTest {};

TEST_F(ProvinceReaders, TheCardLibraryLoadsFromTheProgramFolderOnceAndIsInitialisedWithTheSettings)
{
    // Missing: the message names the library and nothing is ready.
    EXPECT_FALSE(open(QStringLiteral("浙江")));
    EXPECT_FALSE(api->InterfaceReady);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("未能打开医保读卡器接口(SSCard.dll)!"));

    install(kSSCard);
    prompter.clear();
    ASSERT_TRUE(open(QStringLiteral("浙江")));
    EXPECT_TRUE(api->InterfaceReady);
    EXPECT_EQ(calls(kSSCard), QStringList{QStringLiteral("Init(10.0.0.5:8080,420105|武汉)")});

    // A second opening reuses the loaded library: its file may be gone by then.
    QFile::remove(folder.file(fileOf(kSSCard)));
    EXPECT_TRUE(open(QStringLiteral("浙江")));
    EXPECT_EQ(prompter.count(), 0);

    // A failed initialisation leaves the interface unready.
    fail(kSSCard, QStringLiteral("Init"), 3);
    EXPECT_FALSE(open(QStringLiteral("浙江")));
    EXPECT_EQ(prompter.last().text, QStringLiteral("读卡器初始化失败!"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("出错信息"));
}

TEST_F(ProvinceReaders, WithoutAProgramFolderNothingIsLoaded)
{
    // The library sits in the working folder, where a path without a folder would find it.
    const QString working = QDir::currentPath();
    install(kSSCard);
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    dm->ProgramFolder.clear();
    const bool opened = open(QStringLiteral("浙江"));
    QDir::setCurrent(working);
    EXPECT_FALSE(opened);
    EXPECT_EQ(prompter.last().text, QStringLiteral("未能打开医保读卡器接口(SSCard.dll)!"));
    EXPECT_TRUE(calls(kSSCard).isEmpty());
}

TEST_F(ProvinceReaders, SocialCardRecordsAreTakenByPosition)
{
    install(kSSCard);
    ASSERT_TRUE(open(QStringLiteral("浙江")));
    const QString full = QStringLiteral("420105|420105199001011234|K00012345|420105D1560000050|") + kName +
                         QStringLiteral("|reset|3.0|20200101|20300101|T01|D01");
    const struct {
        const char* name;
        QString record;
        QStringList values;  // InsuplcAdmdvs, certNo, cardNo, cardSn, name
    } cases[] = {
        {"eleven fields", full, {"420105", "420105199001011234", "K00012345", "420105D1560000050", kName}},
        {"more fields than eleven", full + QStringLiteral("|x|y|z"),
         {"420105", "420105199001011234", "K00012345", "420105D1560000050", kName}},
        {"three fields", QStringLiteral("420105|420105199001011234|K1"), {"420105", "420105199001011234", "K1", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script(kSSCard, QStringLiteral("answer.ReadCardBas"), c.record);
        QString certNo, cardNo, cardSn, name = QStringLiteral("untouched");
        ASSERT_TRUE(api->ReadSocialCard(nullptr, certNo, cardNo, cardSn, name));
        EXPECT_EQ((QStringList{api->InsuplcAdmdvs, certNo, cardNo, cardSn, name}), c.values);
    }
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_TRUE(calls(kSSCard).contains(QStringLiteral("ReadCardBas(4096,4096)")));
}

TEST_F(ProvinceReaders, ReaderFailuresShowTheirTextsAndTestModeAnswersTheSettings)
{
    install(kSSCard);
    ASSERT_TRUE(open(QStringLiteral("浙江")));
    QWidget owner;
    fail(kSSCard, QStringLiteral("ReadCardBas"), -2, QStringLiteral("卡片未插入"));
    QString certNo, cardNo, cardSn, name;
    EXPECT_FALSE(api->ReadSocialCard(&owner, certNo, cardNo, cardSn, name));
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("卡片未插入"));

    fail(kSSCard, QStringLiteral("ReadSFZ"), 1, QStringLiteral("无身份证"));
    EXPECT_FALSE(api->ReadIdCard(&owner, certNo));
    EXPECT_EQ(prompter.last().text, QStringLiteral("读身份证失败!，无身份证"));

    fail(kSSCard, QStringLiteral("GetQRBase"), 1, QStringLiteral("超时"));
    QString code = QStringLiteral("before");
    EXPECT_FALSE(api->ReadEcVoucher(&owner, code));
    EXPECT_EQ(prompter.last().text, QStringLiteral("读医保电子凭证失败!，超时"));
    EXPECT_EQ(code, QStringLiteral("before"));

    // Test mode touches no device.
    testMode(true);
    ASSERT_TRUE(open(QStringLiteral("浙江")));
    const qsizetype before = calls(kSSCard).size();
    name = QStringLiteral("untouched");
    ASSERT_TRUE(api->ReadSocialCard(&owner, certNo, cardNo, cardSn, name));
    EXPECT_EQ((QStringList{certNo, cardNo, cardSn, name}),
              (QStringList{"420105199001011234", "K0001", "SN0001", "untouched"}));
    ASSERT_TRUE(api->ReadIdCard(&owner, certNo));
    ASSERT_TRUE(api->ReadEcVoucher(&owner, code));
    EXPECT_EQ(code, QStringLiteral("420105199001011234"));
    EXPECT_EQ(calls(kSSCard).size(), before);
}

TEST_F(ProvinceReaders, AnAnswerWithoutTerminatorIsCutAtItsBuffer)
{
    install(kSSCard);
    ASSERT_TRUE(open(QStringLiteral("浙江")));
    // 5000 bytes into a 4096-byte buffer: the simulator fills it and writes no terminator.
    scriptBytes(kSSCard, QStringLiteral("answer.ReadCardBas"), "420105|" + QByteArray(4993, 'A'));
    QString certNo, cardNo, cardSn, name;
    ASSERT_TRUE(api->ReadSocialCard(nullptr, certNo, cardNo, cardSn, name));
    EXPECT_EQ(certNo.size(), 4096 - 7);
    // The e-voucher's 1024-byte buffer, with a Chinese text in it.
    scriptBytes(kSSCard, QStringLiteral("answer.GetQRBase"), gbk(kName) + QByteArray(2000, 'Q'));
    QString code;
    ASSERT_TRUE(api->ReadEcVoucher(nullptr, code));
    EXPECT_TRUE(code.startsWith(kName));
    EXPECT_EQ(code.size(), 3 + 1024 - 6);
}

TEST_F(ProvinceReaders, TheOneKilobyteBuffersOfTheOtherLibrariesAreCutAtTheirEnd)
{
    // Each simulator fills its 1024 bytes and writes no terminator.
    const QString heasec = QStringLiteral("HeaSecReadInfo.dll");
    install(heasec);
    ASSERT_TRUE(open(QStringLiteral("内蒙古")));
    scriptBytes(heasec, QStringLiteral("answer.ReadSFZ"), gbk(kName) + "^a^b^c^d^" + QByteArray(2000, 'A'));
    QString certNo, name;
    ASSERT_TRUE(api->ReadIdCardHeaSec(nullptr, certNo, name));
    EXPECT_EQ(name, kName);
    EXPECT_EQ(certNo, QString(1024 - 15, u'A'));

    const QString driver = QStringLiteral("SSCardDriver.dll");
    install(driver);
    ASSERT_TRUE(open(QStringLiteral("安徽")));
    scriptBytes(driver, QStringLiteral("answer.iReadCardBas"), "340100|C1|K7|" + QByteArray(2000, 'S'));
    QString cardNo, cardSn;
    ASSERT_TRUE(api->ReadSocialCardSSCardDriver(nullptr, certNo, cardNo, cardSn));
    EXPECT_EQ((QStringList{certNo, cardNo}), (QStringList{"C1", "K7"}));
    EXPECT_EQ(cardSn, QString(1024 - 13, u'S'));

    const QString readcard = QStringLiteral("readcard.dll");
    install(readcard);
    ASSERT_TRUE(open(QStringLiteral("陕西")));
    scriptBytes(readcard, QStringLiteral("answer.ReadSSECard_s"), "610100|" + gbk(kName) + QByteArray(2000, 'R'));
    QString text;
    api->ReadSocialCardShaanxi(nullptr, text);
    EXPECT_EQ(text, QStringLiteral("610100|") + kName + QString(1024 - 7 - 6, u'R'));
}

TEST_F(ProvinceReaders, TheIdCardRecordsOfBothLibraries)
{
    install(kSSCard);
    ASSERT_TRUE(open(QStringLiteral("浙江")));
    script(kSSCard, QStringLiteral("answer.ReadSFZ"),
           QStringLiteral("420105199001011234^") + kName + QStringLiteral("^男^汉^19900101^武汉市^公安局^长期^QUJD"));
    QString certNo;
    ASSERT_TRUE(api->ReadIdCard(nullptr, certNo));
    EXPECT_EQ(certNo, QStringLiteral("420105199001011234"));

    const QString heasec = QStringLiteral("HeaSecReadInfo.dll");
    install(heasec);
    settings().YB_CardAddress = QStringLiteral("10.1.1.1:9000");
    ASSERT_TRUE(open(QStringLiteral("内蒙古")));
    ASSERT_FALSE(calls(heasec).isEmpty());
    EXPECT_TRUE(calls(heasec).first().startsWith(QStringLiteral("Init({")));
    script(heasec, QStringLiteral("answer.ReadSFZ"),
           kName + QStringLiteral("^男^蒙古^19900101^呼和浩特^150102199001011234^20200101^20400101^公安局"));
    QString name;
    ASSERT_TRUE(api->ReadIdCardHeaSec(nullptr, certNo, name));
    EXPECT_EQ(certNo, QStringLiteral("150102199001011234"));
    EXPECT_EQ(name, kName);

    fail(heasec, QStringLiteral("ReadSFZ"), 1, QStringLiteral("读卡器未连接"));
    QWidget owner;
    EXPECT_FALSE(api->ReadIdCardHeaSec(&owner, certNo, name));
    EXPECT_EQ(prompter.last().text, QStringLiteral("读身份证失败!，读卡器未连接"));

    testMode(true);
    ASSERT_TRUE(open(QStringLiteral("内蒙古")));
    ASSERT_TRUE(api->ReadIdCardHeaSec(&owner, certNo, name));
    EXPECT_EQ(name, QStringLiteral("测试王"));
}

TEST_F(ProvinceReaders, TheNeimengguCardReadSendsTheWholeCenterCodeAndReadsCardInfo)
{
    const QString heasec = QStringLiteral("HeaSecReadInfo.dll");
    install(heasec);
    ASSERT_TRUE(open(QStringLiteral("内蒙古")));
    script(heasec, QStringLiteral("answer.ReadCardBas"),
           QStringLiteral("{\"CODE\":\"0\",\"output\":{\"cardInfo\":\"150100|150102199001011234|SN9|K9|") + kName +
               QStringLiteral("|x\"}}"));
    QString certNo, cardSn, cardNo, name;
    ASSERT_TRUE(api->ReadCard1199(nullptr, certNo, cardSn, cardNo, name));
    EXPECT_EQ((QStringList{api->InsuplcAdmdvs, certNo, cardSn, cardNo, name}),
              (QStringList{"150100", "150102199001011234", "SN9", "K9", kName}));
    const QString call = calls(heasec).last();
    ASSERT_TRUE(call.startsWith(QStringLiteral("ReadCardBas(")));
    const QJsonObject header = messageOf(call);
    EXPECT_EQ(header.value("info").toString(), QStringLiteral("1199"));
    EXPECT_FALSE(header.contains("infno"));
    EXPECT_FALSE(header.contains("input"));
    EXPECT_EQ(header.value("mdtrtarea_admvs").toString(), QStringLiteral("420105|武汉"));
    EXPECT_EQ(header.value("insuplc_admdvs").toString(), QStringLiteral("420105|武汉"));
    EXPECT_EQ(header.value("opter_name").toString(), QStringLiteral("张三"));
    EXPECT_EQ(api->MdtrtareaAdmvs, QStringLiteral("420105"));

    QWidget owner;
    script(heasec, QStringLiteral("answer.ReadCardBas"), QStringLiteral("{\"CODE\":\"-1\",\"ERRMSG\":\"卡已挂失\"}"));
    EXPECT_FALSE(api->ReadCard1199(&owner, certNo, cardSn, cardNo, name));
    EXPECT_EQ(prompter.last().text, QStringLiteral("读取社保卡基本信息失败!，卡已挂失"));
    fail(heasec, QStringLiteral("ReadCardBas"), 2, QStringLiteral("无卡"));
    EXPECT_FALSE(api->ReadCard1199(&owner, certNo, cardSn, cardNo, name));
    EXPECT_EQ(prompter.last().text, QStringLiteral("读取社保卡基本信息失败!，无卡"));

    // A header text without GBK form is named by its member and never reaches the reader.
    const qsizetype sent = calls(heasec).size();
    settings().YB_UserName = QStringLiteral("测试😀药房");
    EXPECT_FALSE(api->ReadCard1199(&owner, certNo, cardSn, cardNo, name));
    EXPECT_EQ(prompter.last().text, QStringLiteral("读取社保卡基本信息失败!，[fixmedins_name]含有医保接口不能表示的字符"));
    EXPECT_EQ(calls(heasec).size(), sent);
}

TEST_F(ProvinceReaders, TheDriverTheShaanxiAndTheJiangxiReaders)
{
    QWidget owner;
    const QString driver = QStringLiteral("SSCardDriver.dll");
    install(driver);
    ASSERT_TRUE(open(QStringLiteral("安徽")));
    script(driver, QStringLiteral("answer.iReadCardBas"), QStringLiteral("340100|340101199001011234|K7|SN7|") + kName);
    QString certNo, cardNo, cardSn;
    ASSERT_TRUE(api->ReadSocialCardSSCardDriver(&owner, certNo, cardNo, cardSn));
    EXPECT_EQ((QStringList{certNo, cardNo, cardSn}), (QStringList{"340101199001011234", "K7", "SN7"}));
    fail(driver, QStringLiteral("iReadCardBas"), 1, QStringLiteral("读卡错误"));
    EXPECT_FALSE(api->ReadSocialCardSSCardDriver(&owner, certNo, cardNo, cardSn));
    EXPECT_EQ(prompter.last().text, QStringLiteral("读取社保卡基本信息失败!，读卡错误"));

    const QString readcard = QStringLiteral("readcard.dll");
    install(readcard);
    ASSERT_TRUE(open(QStringLiteral("陕西")));
    script(readcard, QStringLiteral("answer.ReadSSECard_s"), QStringLiteral("610100|") + kName);
    QString text;
    api->ReadSocialCardShaanxi(&owner, text);
    EXPECT_EQ(text, QStringLiteral("610100|") + kName);
    fail(readcard, QStringLiteral("Certificate"), 1, QStringLiteral("未扫码"));
    QString voucher = QStringLiteral("kept");
    api->ReadEcVoucherShaanxi(&owner, voucher);
    EXPECT_EQ(voucher, QStringLiteral("kept"));
    EXPECT_EQ(prompter.last().text, QStringLiteral("读电子凭证失败!，未扫码"));
    EXPECT_EQ(calls(readcard).last(), QStringLiteral("Certificate(,张三,H42010500001,420105)"));

    const QString fsi = QStringLiteral("fsiapidll.dll");
    install(fsi);
    ASSERT_TRUE(open(QStringLiteral("江西")));
    const struct {
        const char* type;
        QString answer;
        QStringList values;  // mdtrtCertNo, certNo, name, cardSn
    } cases[] = {
        {"01", QStringLiteral("x|EC-TOKEN|360100|360101199001011234|") + kName,
         {"EC-TOKEN", "360101199001011234", kName, ""}},
        {"02", QStringLiteral("x|360101199001011234|") + kName, {"360101199001011234", "", kName, ""}},
        {"03", QStringLiteral("x|S360|CSN|360101199001011234|") + kName, {"S360", "360101199001011234", kName, "CSN"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        script(fsi, QStringLiteral("answer.GetCert"), c.answer);
        QString mdtrt, cert, name, sn;
        ASSERT_TRUE(api->GetCertJiangxi(&owner, QString::fromLatin1(c.type), mdtrt, cert, name, sn));
        EXPECT_EQ((QStringList{mdtrt, cert, name, sn}), c.values);
    }
    EXPECT_EQ(calls(fsi).last(), QStringLiteral("GetCert(app1,s&e=c+r t,H42010500001,03)"));
    fail(fsi, QStringLiteral("GetCert"), 1, QStringLiteral("凭证无效"));
    QString mdtrt, cert, name, sn;
    EXPECT_FALSE(api->GetCertJiangxi(&owner, QStringLiteral("01"), mdtrt, cert, name, sn));
    EXPECT_EQ(prompter.last().text, QStringLiteral("获取就诊凭证信息失败，凭证无效"));
}

TEST_F(ProvinceReaders, TheComReaders)
{
    QWidget owner;
    // The 黑龙江 server: the status before the first "|".
    const QString hlj = QStringLiteral("SCardDriverHLJ.SCard");
    EXPECT_FALSE(open(QStringLiteral("黑龙江")));
    EXPECT_EQ(prompter.last().text, QStringLiteral("打开医保读卡接口失败!，无法创建[SCardDriverHLJ.SCard]"));
    install(hlj);
    ASSERT_TRUE(open(QStringLiteral("黑龙江")));
    script(hlj, QStringLiteral("answer.iReadCardBas"), QStringLiteral("0|230100|230101199001011234|K8|SN8|") + kName);
    QString certNo, cardNo, cardSn, name;
    ASSERT_TRUE(api->ReadSocialCardHeilongjiang(&owner, certNo, cardNo, cardSn, name));
    EXPECT_EQ((QStringList{certNo, cardNo, cardSn, name}), (QStringList{"230101199001011234", "K8", "SN8", kName}));
    EXPECT_EQ(calls(hlj).last(), QStringLiteral("iReadCardBas(3,H42010500001)"));
    script(hlj, QStringLiteral("answer.iReadCardBas"), QStringLiteral("1|卡片无效"));
    EXPECT_FALSE(api->ReadSocialCardHeilongjiang(&owner, certNo, cardNo, cardSn, name));
    EXPECT_EQ(prompter.last().text, QStringLiteral("卡片无效"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示(ReadCardId_hlj)："));

    // 四川: initialised when created; the read takes the card token.
    const QString sc = QStringLiteral("YinHai.CHS.InterfaceSCS");
    install(sc);
    script(sc, QStringLiteral("options"), QStringLiteral("yh_CHS_init.code -1\n"));
    script(sc, QStringLiteral("answer.yh_CHS_init"), QStringLiteral("读卡器未连接"));
    EXPECT_FALSE(open(QStringLiteral("四川")));
    EXPECT_EQ(prompter.last().text, QStringLiteral("初始化医保读卡接口失败!，读卡器未连接"));
    script(sc, QStringLiteral("options"), QStringLiteral("yh_CHS_init.code 0\n"));
    ASSERT_TRUE(open(QStringLiteral("四川")));
    script(sc, QStringLiteral("answer.yh_CHS_call"),
           QStringLiteral("{\"code\":\"1\",\"data\":{\"mdtrt_cert_type\":\"03\",\"mdtrt_cert_no\":\"S51\","
                          "\"psn_cert_type\":\"01\",\"certno\":\"510101199001011234\",\"psn_name\":\"") +
               kName + QStringLiteral("\",\"card_sn\":\"SN51\",\"card_token\":\"TOK51\"}}"));
    QString type, mdtrtNo, psnType, sn;
    ASSERT_TRUE(api->SichuanReadCard(&owner, QStringLiteral("1101"), type, mdtrtNo, psnType, certNo, name, sn));
    EXPECT_EQ((QStringList{type, mdtrtNo, psnType, certNo, name, sn, api->CardToken}),
              (QStringList{"03", "S51", "01", "510101199001011234", kName, "SN51", "TOK51"}));
    script(sc, QStringLiteral("raise.yh_CHS_call"), QStringLiteral("服务异常"));
    EXPECT_FALSE(api->SichuanReadCard(&owner, QStringLiteral("1101"), type, mdtrtNo, psnType, certNo, name, sn));
    EXPECT_EQ(prompter.last().text, QStringLiteral("交易接口调用失败2!，服务异常"));
    QFile::remove(stateFile(sc, QStringLiteral("raise.yh_CHS_call")));
    api->ReleaseComServer();
    EXPECT_EQ(calls(sc).last(), QStringLiteral("yh_CHS_destroy()"));
    // Released, the server is created and initialised again by the next opening.
    EXPECT_FALSE(api->InterfaceReady);
    ASSERT_TRUE(api->InitInterface(window.get(), true));
    EXPECT_EQ(calls(sc).last(), QStringLiteral("yh_CHS_init()"));
    ASSERT_TRUE(api->SichuanReadCard(&owner, QStringLiteral("1101"), type, mdtrtNo, psnType, certNo, name, sn));

    // 广西: the qrCode too; an empty result fails silently.
    const QString gx = QStringLiteral("YinHai.XJ.Actual.Interface.New");
    install(gx);
    ASSERT_TRUE(open(QStringLiteral("广西")));
    script(gx, QStringLiteral("answer.gxyb_call"),
           QStringLiteral("{\"infcode\":\"0\",\"output\":{\"mdtrt_cert_type\":\"01\",\"mdtrt_cert_no\":\"G45\","
                          "\"psn_cert_type\":\"01\",\"certno\":\"450101\",\"psn_name\":\"") +
               kName + QStringLiteral("\",\"card_no\":\"K45\",\"card_sn\":\"SN45\",\"qrCode\":\"QR45\"}}"));
    QString card;
    ASSERT_TRUE(api->GuangxiReadCard(&owner, type, mdtrtNo, psnType, certNo, name, card, sn));
    EXPECT_EQ((QStringList{type, mdtrtNo, card, sn, name, api->QrCode}),
              (QStringList{"01", "G45", "K45", "SN45", kName, "QR45"}));
    script(gx, QStringLiteral("answer.gxyb_call"), QString());
    const int shown = prompter.count();
    EXPECT_FALSE(api->GuangxiReadCard(&owner, type, mdtrtNo, psnType, certNo, name, card, sn));
    EXPECT_EQ(prompter.count(), shown);

    // 山西: escaped quotes are repaired before the parse.
    const QString sx = QStringLiteral("YinHai.ShanXi.Interface");
    install(sx);
    ASSERT_TRUE(open(QStringLiteral("山西")));
    script(sx, QStringLiteral("answer.yh_call"),
           QStringLiteral("{\\\"infcode\\\":\\\"0\\\",\\\"output\\\":{\\\"mdtrt_cert_type\\\":\\\"01\\\","
                          "\\\"mdtrt_cert_no\\\":\\\"SX14\\\",\\\"baseinfo\\\":{\\\"exp_content\\\":"
                          "{\\\"business_token\\\":\\\"BT14\\\"}}}}"));
    QJsonObject output;
    ASSERT_TRUE(api->ShanxiReadCard(&owner, QStringLiteral("2"), type, mdtrtNo, output));
    EXPECT_EQ((QStringList{type, mdtrtNo, api->BusinessToken}), (QStringList{"01", "SX14", "BT14"}));
    script(sx, QStringLiteral("options"), QStringLiteral("yh_call.code -1\n"));
    script(sx, QStringLiteral("error.yh_call"), QStringLiteral("连接中心失败"));
    EXPECT_FALSE(api->ShanxiReadCard(&owner, QStringLiteral("2"), type, mdtrtNo, output));
    EXPECT_EQ(prompter.last().text, QStringLiteral("交易接口调用失败1!，连接中心失败"));
}

}  // namespace

namespace {

TEST_F(ProvinceReaders, OpeningFailuresNameTheLibraryOrShowTheDevicesText)
{
    const QString hsf = QStringLiteral("SiInterface_hsf.dll");
    const QString heasec = QStringLiteral("HeaSecReadInfo.dll");
    // A library that is not there is a notice; a device that refuses, an error box even without text.
    EXPECT_FALSE(open(QStringLiteral("江西")));
    EXPECT_EQ(prompter.last().text, QStringLiteral("未能打开医保接口(fsiapidll.dll)!"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示信息"));
    EXPECT_FALSE(open(QStringLiteral("重庆")));
    EXPECT_EQ(prompter.last().text, QStringLiteral("未能打开医保接口(SiInterface_hsf.dll)!"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示信息"));

    install(hsf);
    fail(hsf, QStringLiteral("INIT"), 1, QStringLiteral("证书过期"));
    EXPECT_FALSE(open(QStringLiteral("重庆")));
    EXPECT_EQ(prompter.last().text, QStringLiteral("医保接口初始化失败!，证书过期"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("出错信息"));
    EXPECT_FALSE(api->InterfaceReady);
    fail(hsf, QStringLiteral("INIT"), 1);
    EXPECT_FALSE(open(QStringLiteral("重庆")));
    EXPECT_EQ(prompter.last().text, QStringLiteral("医保接口初始化失败!"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("出错信息"));

    const QString sc = QStringLiteral("YinHai.CHS.InterfaceSCS");
    install(sc);
    script(sc, QStringLiteral("options"), QStringLiteral("yh_CHS_init.code -2\n"));
    EXPECT_FALSE(open(QStringLiteral("四川")));
    EXPECT_EQ(prompter.last().text, QStringLiteral("初始化医保读卡接口失败!"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("出错信息"));

    install(heasec);
    settings().YB_CardAddress = QStringLiteral("{\"IP\":\"10.2.2.2\"}");
    fail(heasec, QStringLiteral("Init"), 1, QStringLiteral("连接超时"));
    EXPECT_FALSE(open(QStringLiteral("内蒙古")));
    EXPECT_EQ(prompter.last().text, QStringLiteral("读卡器初始化失败!，入参:{\"IP\":\"10.2.2.2\"},出参:连接超时"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("出错信息"));
    EXPECT_EQ(calls(heasec).last(), QStringLiteral("Init({\"IP\":\"10.2.2.2\"})"));

    // A reader whose interface is not open is named, never called.
    renew();
    QWidget owner;
    QString certNo, cardNo, cardSn, name;
    EXPECT_FALSE(api->ReadSocialCard(&owner, certNo, cardNo, cardSn, name));
    EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("SSCard.dll"))) << prompter.last().text.toStdString();
}

TEST_F(ProvinceReaders, TheComReadersFailuresAreTold)
{
    QWidget owner;
    const QString sc = QStringLiteral("YinHai.CHS.InterfaceSCS");
    const QString gx = QStringLiteral("YinHai.XJ.Actual.Interface.New");
    const QString sx = QStringLiteral("YinHai.ShanXi.Interface");
    QString type, mdtrtNo, psnType, certNo, name, card, sn;
    QJsonObject output;
    const struct {
        const char* name;
        const char* district;
        QString server;
        QString state;  // the state file scripted
        QString text;
        std::function<bool()> read;
        QString shown;
    } cases[] = {
        {"四川 refused", "四川", sc, QStringLiteral("answer.yh_CHS_call"),
         QStringLiteral("{\"code\":\"0\",\"message\":\"无此参保人\"}"),
         [&] { return api->SichuanReadCard(&owner, "1101", type, mdtrtNo, psnType, certNo, name, sn); },
         QStringLiteral("交易接口调用失败1!，无此参保人")},
        {"广西 refused", "广西", gx, QStringLiteral("answer.gxyb_call"),
         QStringLiteral("{\"infcode\":\"-1\",\"err_msg\":\"卡片已注销\"}"),
         [&] { return api->GuangxiReadCard(&owner, type, mdtrtNo, psnType, certNo, name, card, sn); },
         QStringLiteral("医保读卡接口调用失败!，卡片已注销")},
        {"广西 raises", "广西", gx, QStringLiteral("raise.gxyb_call"), QStringLiteral("读卡器断开"),
         [&] { return api->GuangxiReadCard(&owner, type, mdtrtNo, psnType, certNo, name, card, sn); },
         QStringLiteral("医保读卡接口调用出错!，读卡器断开")},
        {"山西 refused", "山西", sx, QStringLiteral("answer.yh_call"),
         QStringLiteral("{\"infcode\":\"-1\",\"err_msg\":\"未登记\"}"),
         [&] { return api->ShanxiReadCard(&owner, "2", type, mdtrtNo, output); }, QStringLiteral("交易接口调用失败2!，未登记")},
        {"山西 raises", "山西", sx, QStringLiteral("raise.yh_call"), QStringLiteral("组件异常"),
         [&] { return api->ShanxiReadCard(&owner, "2", type, mdtrtNo, output); }, QStringLiteral("交易接口调用失败3!，组件异常")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        install(c.server);
        clearState(c.server);
        ASSERT_TRUE(open(QString::fromUtf8(c.district)));
        script(c.server, c.state, c.text);
        type = QStringLiteral("kept");
        EXPECT_FALSE(c.read());
        EXPECT_EQ(prompter.last().text, c.shown);
        EXPECT_EQ(prompter.last().caption, QStringLiteral("出错信息"));
        EXPECT_EQ(type, QStringLiteral("kept"));
    }
}

TEST_F(ProvinceReaders, TestModeOfTheShanxiReaderAsksThePlatformForTheTestPerson)
{
    testMode(true);
    const QString sx = QStringLiteral("YinHai.ShanXi.Interface");
    install(sx);
    ASSERT_TRUE(open(QStringLiteral("山西")));
    QString type, mdtrtNo;
    QJsonObject output;
    ASSERT_TRUE(api->ShanxiReadCard(nullptr, QStringLiteral("2"), type, mdtrtNo, output));
    EXPECT_EQ(mdtrtNo, QStringLiteral("420105199001011234"));
    const QJsonObject data =
        peer.requestsFor(QStringLiteral("1101")).last().message.value("input").toObject().value("data").toObject();
    EXPECT_EQ(data.value("mdtrt_cert_type").toString(), QStringLiteral("01"));
    EXPECT_EQ(data.value("mdtrt_cert_no").toString(), QStringLiteral("420105199001011234"));
    EXPECT_FALSE(output.isEmpty());
    EXPECT_TRUE(calls(sx).isEmpty());
}

TEST_F(ProvinceReaders, TestModeOfTheHeilongjiangAndJiangxiReaders)
{
    testMode(true);
    const QString hlj = QStringLiteral("SCardDriverHLJ.SCard");
    install(hlj);
    ASSERT_TRUE(open(QStringLiteral("黑龙江")));
    QString certNo, cardNo, cardSn, name;
    ASSERT_TRUE(api->ReadSocialCardHeilongjiang(nullptr, certNo, cardNo, cardSn, name));
    EXPECT_EQ((QStringList{certNo, cardNo, cardSn, name}),
              (QStringList{"420105199001011234", "K0001", "SN0001", QStringLiteral("测试王")}));
    EXPECT_TRUE(calls(hlj).isEmpty());

    const QString fsi = QStringLiteral("fsiapidll.dll");
    install(fsi);
    ASSERT_TRUE(open(QStringLiteral("江西")));
    QString mdtrt;
    ASSERT_TRUE(api->GetCertJiangxi(nullptr, QStringLiteral("03"), mdtrt, certNo, name, cardSn));
    EXPECT_EQ(mdtrt, QStringLiteral("420105199001011234"));
    EXPECT_TRUE(calls(fsi).isEmpty());
}

}  // namespace
