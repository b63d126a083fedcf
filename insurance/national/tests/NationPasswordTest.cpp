/*
 * Checks what some provinces demand around a settlement: a signed credential, a card PIN, a
 * voucher password or a fresh card token, and also the password changes. A test installs a
 * scripted reader library, opens the api under a district, and then compares the calls the reader
 * recorded with the message the platform peer received. Install comes before open, and an answer
 * or failure is scripted before the call it is meant for. Where the step before a settlement
 * fails, the number of settlements must not move.
 */
#include "ProvinceFixture.h"

#include "ui/WindowRegistry.h"

#include <QDialog>
#include <QLineEdit>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace nationtest;

namespace {

const QString kPsn = QStringLiteral("P6101");

class SettlementPasswords : public ProvinceTest {
protected:
    // The pharmacy message keeps its person under "druginfo" and the outpatient one under "data",
    // so later checks pick the node by the same flag. The api takes the input by reference and may
    // add to it. The result is kept in sentInput even when the settlement fails.
    bool settle(const QString& certType, bool pharmacy = true)
    {
        QJsonObject input = pharmacy ? QJsonObject{{"druginfo", QJsonObject{{"psn_no", kPsn}}}}
                                     : QJsonObject{{"data", QJsonObject{{"psn_no", kPsn}, {"mdtrt_id", "MD1"}}}};
        QJsonObject out;
        const bool ok = pharmacy ? api->PharmacySettle2102(window.get(), certType, "610101199001011234", "K61", kPsn,
                                                           "测试王", "100.5", "60", "30", input, out)
                                 : api->OutpatientSettle2207(window.get(), certType, "610101199001011234", "K61", kPsn,
                                                             "测试王", "100.5", "60", "30", input, out);
        sentInput = input;
        return ok;
    }
    // Compared before and after a failing call to show that nothing reached the platform.
    int settlements() const { return int(peer.settlements().size()); }
    QJsonObject sentInput;
};

TEST_F(SettlementPasswords, ShaanxiSignsTheCredentialBeforeEachSettlement)
{
    const QString rc = QStringLiteral("readcard.dll");
    install(rc);
    ASSERT_TRUE(open(QStringLiteral("陕西")));
    // Two different divisions, so the expected card call shows which one is passed first.
    api->MdtrtareaAdmvs = QStringLiteral("610100");
    api->InsuplcAdmdvs = QStringLiteral("610200");
    // Three distinct answers, so the number found in the message tells which reader function
    // signed it.
    script(rc, QStringLiteral("answer.Certificate"), QStringLiteral("EC-SIGNED"));
    script(rc, QStringLiteral("answer.readIDcard"), QStringLiteral("ID-SIGNED"));
    script(rc, QStringLiteral("answer.ReadydSSECard"), QStringLiteral("CARD-SIGNED"));
    // The amounts are passed to the settlement as 100.5, 60, 30, but the card's call joins them as
    // 100.5|30|60, with the last two exchanged. The third case also takes the outpatient route, so
    // the signed number is looked for under both nodes.
    const struct {
        const char* certType;
        bool pharmacy;
        const char* signedNo;
        const char* call;
    } cases[] = {
        {"01", true, "EC-SIGNED", "Certificate(,张三,H42010500001,610100)"},
        {"02", true, "ID-SIGNED", "readIDcard(610101199001011234,测试王)"},
        {"03", false, "CARD-SIGNED", "ReadydSSECard(100.5|30|60,610100,610200)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.certType);
        ASSERT_TRUE(settle(QString::fromLatin1(c.certType), c.pharmacy)) << prompter.texts().join(u'\n').toStdString();
        EXPECT_EQ(calls(rc).last(), QString::fromUtf8(c.call));
        const QString node = c.pharmacy ? QStringLiteral("druginfo") : QStringLiteral("data");
        // The signed answer, not the 610101 number given to settle(), must travel as the
        // certificate number.
        EXPECT_EQ(peer.last().message.value("input").toObject().value(node).toObject().value("mdtrt_cert_no"),
                  QString::fromLatin1(c.signedNo));
    }
    // A refused credential: nothing sent, the last one kept.
    const int before = settlements();
    fail(rc, QStringLiteral("readIDcard"), 1, QStringLiteral("身份证无效"));
    EXPECT_FALSE(settle(QStringLiteral("02")));
    EXPECT_EQ(prompter.last().text, QStringLiteral("身份证签权失败，身份证无效"));
    // The third case above signed last, and a failed signing must not overwrite its value.
    EXPECT_EQ(api->SignedCertNo, QStringLiteral("CARD-SIGNED"));
    fail(rc, QStringLiteral("ReadydSSECard"), 1, QStringLiteral("卡未插"));
    EXPECT_FALSE(settle(QStringLiteral("03")));
    EXPECT_EQ(prompter.last().text, QStringLiteral("社保卡签权失败，卡未插"));
    fail(rc, QStringLiteral("Certificate"), 1, QStringLiteral("未扫码"));
    EXPECT_FALSE(settle(QStringLiteral("01")));
    // Unlike the ID card and the social-security card, the e-voucher's text does not carry the
    // reader's reason.
    EXPECT_EQ(prompter.last().text, QStringLiteral("电子凭证签权失败"));
    EXPECT_EQ(settlements(), before);
}

TEST_F(SettlementPasswords, AnhuiVerifiesTheCardPinAndSettlesAs2102B)
{
    const QString driver = QStringLiteral("SSCardDriver.dll");
    install(driver);
    ASSERT_TRUE(open(QStringLiteral("安徽")));
    ASSERT_TRUE(settle(QStringLiteral("03")));
    EXPECT_EQ(calls(driver).last(), QStringLiteral("iVerifyPIN(3)"));
    // The pharmacy settlement goes out under the name 2102B, while the outpatient one below keeps
    // 2207.
    EXPECT_EQ(peer.last().name, QStringLiteral("2102B"));
    // The count before the ID-card settlement; an equal count after it proves that the reader was
    // left alone.
    const int verified = int(calls(driver).size());
    ASSERT_TRUE(settle(QStringLiteral("02"), false));
    EXPECT_EQ(int(calls(driver).size()), verified);  // no PIN for an ID card
    EXPECT_EQ(peer.last().name, QStringLiteral("2207"));

    fail(driver, QStringLiteral("iVerifyPIN"), 2, QStringLiteral("密码错误"));
    // Taken after both successful settlements, so a refused PIN must add nothing to them.
    const int before = settlements();
    EXPECT_FALSE(settle(QStringLiteral("03")));
    EXPECT_EQ(prompter.last().text, QStringLiteral("密码验证失败，密码错误"));
    EXPECT_EQ(settlements(), before);

    // The change through the same driver.
    api->ChangePasswordSSCardDriver(window.get());
    EXPECT_EQ(calls(driver).last(), QStringLiteral("iChangePIN(3)"));
    EXPECT_EQ(prompter.last().text, QStringLiteral("修改密码成功"));
    fail(driver, QStringLiteral("iChangePIN"), 1, QStringLiteral("新旧密码相同"));
    api->ChangePasswordSSCardDriver(window.get());
    EXPECT_EQ(prompter.last().text, QStringLiteral("密码验证失败，新旧密码相同"));
}

TEST_F(SettlementPasswords, GansuAsksTheVoucherPasswordOnlyOfItsOwnInsuredOnTheDispatchersRoute)
{
    const QString card = QStringLiteral("SSCard.dll");
    install(card);
    ASSERT_TRUE(open(QStringLiteral("甘肃")));
    // Calls the check by itself, so no settlement is involved: the result and the card library's
    // record tell the outcome.
    const auto check = [&](const QString& certType) {
        return api->CheckSettlementPassword(window.get(), "2102", certType, "620101199001011234", "K62", kPsn, "测试王",
                                            "1", "2", "3");
    };
    // "旧": no check at all.
    EXPECT_TRUE(check(QStringLiteral("03")));
    EXPECT_TRUE(calls(card).filter(QStringLiteral("VerifyYBPZPass")).isEmpty());

    // Emptying the trade type leaves the "旧" route, and from here on the password can be asked
    // for.
    settings().YB_TradeType.clear();
    api->MdtrtareaAdmvs = QStringLiteral("620100");
    // 110000 lies outside the 62 divisions of the institution, so the check passes without asking.
    api->InsuplcAdmdvs = QStringLiteral("110000");
    EXPECT_TRUE(check(QStringLiteral("03")));  // insured elsewhere
    EXPECT_TRUE(calls(card).filter(QStringLiteral("VerifyYBPZPass")).isEmpty());
    api->InsuplcAdmdvs.clear();  // the institution's division decides
    EXPECT_TRUE(check(QStringLiteral("03")));
    EXPECT_EQ(calls(card).last(), QStringLiteral("VerifyYBPZPass(H42010500001,620101199001011234,620100,1024)"));
    EXPECT_TRUE(check(QStringLiteral("01")));  // the voucher itself
    // Still the one call made for the card: certificate type 01 passed without adding another.
    EXPECT_EQ(calls(card).filter(QStringLiteral("VerifyYBPZPass")).size(), 1);
    fail(card, QStringLiteral("VerifyYBPZPass"), 1, QStringLiteral("凭证密码错误"));
    // An ID card is asked for the voucher password as well, and the reader's refusal makes the
    // check fail with the reader's own text.
    EXPECT_FALSE(check(QStringLiteral("02")));
    EXPECT_EQ(prompter.last().text, QStringLiteral("凭证密码错误"));

    // The voucher password's change.
    clearState(card);
    api->MdtrtareaAdmvs = QStringLiteral("620100");
    api->ChangeVoucherPassword(window.get(), QStringLiteral("620101199001011234"), QStringLiteral("测试王"));
    EXPECT_EQ(calls(card).last(),
              QStringLiteral("ChangeYBPZPass(H42010500001,620101199001011234,测试王,620100,1024)"));
    EXPECT_EQ(prompter.last().text, QStringLiteral("修改密码成功"));
    fail(card, QStringLiteral("ChangeYBPZPass"), 1, QStringLiteral("旧密码错误"));
    api->ChangeVoucherPassword(window.get(), QStringLiteral("620101199001011234"), QStringLiteral("测试王"));
    EXPECT_EQ(prompter.last().text, QStringLiteral("旧密码错误"));
}

TEST_F(SettlementPasswords, GuangxiAndSichuanReadTheCardAgainForAFreshToken)
{
    const QString gx = QStringLiteral("YinHai.XJ.Actual.Interface.New");
    install(gx);
    ASSERT_TRUE(open(QStringLiteral("广西")));
    // A value from an earlier read. Finding QR-FRESH in the message proves that the card was read
    // again and that this was not reused.
    api->QrCode = QStringLiteral("OLD");
    script(gx, QStringLiteral("answer.gxyb_call"),
           QStringLiteral("{\"infcode\":\"0\",\"output\":{\"mdtrt_cert_type\":\"01\",\"mdtrt_cert_no\":\"G45\","
                          "\"qrCode\":\"QR-FRESH\"}}"));
    ASSERT_TRUE(settle(QStringLiteral("01")));
    // The fresh code fills the first of four fields parted by bars; the other three stay empty.
    EXPECT_EQ(sentInput.value("druginfo").toObject().value("exp_content").toString(), QStringLiteral("QR-FRESH|||"));
    ASSERT_TRUE(settle(QStringLiteral("01"), false));
    EXPECT_EQ(peer.last().message.value("input").toObject().value("data").toObject().value("exp_content"),
              QStringLiteral("QR-FRESH|||"));
    // No card read: no settlement.
    script(gx, QStringLiteral("answer.gxyb_call"), QString());
    const int before = settlements();
    EXPECT_FALSE(settle(QStringLiteral("01")));
    EXPECT_EQ(settlements(), before);

    const QString sc = QStringLiteral("YinHai.CHS.InterfaceSCS");
    install(sc);
    // Set before open, because the library is initialised by then. Its init succeeds with 0,
    // whereas the call below succeeds with code 1.
    script(sc, QStringLiteral("options"), QStringLiteral("yh_CHS_init.code 0\n"));
    ASSERT_TRUE(open(QStringLiteral("四川")));
    script(sc, QStringLiteral("answer.yh_CHS_call"),
           QStringLiteral("{\"code\":\"1\",\"data\":{\"mdtrt_cert_type\":\"03\",\"card_token\":\"TOK-FRESH\"}}"));
    ASSERT_TRUE(settle(QStringLiteral("03"), false));
    // The read names a transaction of its own: 2207A before an outpatient settlement, 2102 before
    // a pharmacy one.
    EXPECT_TRUE(calls(sc).last().startsWith(QStringLiteral("yh_CHS_call(2207A,"))) << calls(sc).last().toStdString();
    EXPECT_EQ(peer.last().message.value("input").toObject().value("data").toObject().value("expContent").toObject(),
              (QJsonObject{{"card_token", "TOK-FRESH"}}));
    ASSERT_TRUE(settle(QStringLiteral("03")));
    EXPECT_TRUE(calls(sc).last().startsWith(QStringLiteral("yh_CHS_call(2102,")));
}

// A stand-in for the change window: answers as scripted, with its two edits filled.
class ScriptedChangePass : public QDialog {
public:
    // The two edits carry the object names by which the values are looked up. They are children of
    // the dialog and are deleted with it.
    ScriptedChangePass(bool accept, const QString& oldPin, const QString& newPin) : accept_(accept)
    {
        for (auto [name, text] : {std::pair{"LabeledEdit_OLD", oldPin}, std::pair{"LabeledEdit_NEW", newPin}}) {
            auto* edit = new QLineEdit(this);
            edit->setObjectName(QString::fromLatin1(name));
            edit->setText(text);
        }
    }
    // Returns at once without an event loop, so no user is needed to close the window.
    int exec() override { return accept_ ? Accepted : Rejected; }

private:
    bool accept_;
};

TEST_F(SettlementPasswords, HeilongjiangChangesThePinThroughTheChangeWindow)
{
    const QString hlj = QStringLiteral("SCardDriverHLJ.SCard");
    install(hlj);
    ASSERT_TRUE(open(QStringLiteral("黑龙江")));
    const QString cls = QStringLiteral("TFormYB_ChangePass");
    // With no window registered under the name, the api must say so and not reach the reader.
    WindowRegistry::Unregister(cls);
    api->ChangePasswordHeilongjiang(window.get());
    EXPECT_EQ(prompter.last().text, QStringLiteral("[密码修改]窗口尚未提供！"));

    bool accept = false;
    // The factory holds accept by reference, so setting it to true later changes what the next
    // window answers without registering again.
    WindowRegistry::Register(cls, [&accept](QWidget*, const QStringList&) -> QWidget* {
        return new ScriptedChangePass(accept, QStringLiteral("111111"), QStringLiteral("222222"));
    });
    // Runs even when an assertion leaves the test early. A factory left behind would refer to a
    // local variable that is gone.
    const auto unregister = qScopeGuard([&] { WindowRegistry::Unregister(cls); });
    prompter.clear();
    api->ChangePasswordHeilongjiang(window.get());
    // A cancelled window is silent: no text is shown and the reader is not called.
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_TRUE(calls(hlj).filter(QStringLiteral("iChangePIN")).isEmpty());

    accept = true;
    script(hlj, QStringLiteral("answer.iChangePIN"), QStringLiteral("0|"));
    api->ChangePasswordHeilongjiang(window.get());
    // The old and the new PIN travel in one argument, each closed by a bar.
    EXPECT_EQ(calls(hlj).last(), QStringLiteral("iChangePIN(3,111111|222222|,H42010500001)"));
    EXPECT_EQ(prompter.last().text, QStringLiteral("修改密码成功"));
    // The part before the bar is the result and the part after it is the text shown to the user,
    // so 0 succeeds and 1 fails with 原密码错误.
    script(hlj, QStringLiteral("answer.iChangePIN"), QStringLiteral("1|原密码错误"));
    api->ChangePasswordHeilongjiang(window.get());
    EXPECT_EQ(prompter.last().text, QStringLiteral("原密码错误"));
}

}  // namespace
