// The card-password changes of the districts and the checks a district runs before a settlement
// is sent (2102, 2207). A typed password lives only for its call: wiped on every return, never
// stored in a setting, a table or a field, and never written to a log (Ferrox is told not to log
// the call that carries it).
#include "YB_NationApi.h"

#include "NationHttp.h"
#include "NationLibraryCalls.h"
#include "ProvinceLibraries.h"

#include "ui/WindowRegistry.h"
#include "session/DMForm.h"
#include "ui/MsgUtils.h"

#include <QDialog>
#include <QLineEdit>
#include <QScopeGuard>
#include <memory>

using namespace nation;

namespace {

const QString kCode = QStringLiteral("code");
const QString kMessage = QStringLiteral("message");
const QString kOutput = QStringLiteral("output");
const QString kVerifyFailed = QStringLiteral("密码验证失败");
const QString kChanged = QStringLiteral("修改密码成功");

bool failed(const QJsonObject& out) { return !out.contains(kCode) || TextOf(out.value(kCode)) == QLatin1String("0"); }

void wipe(QString& text)
{
    text.fill(u'\0');
    text.clear();
}

}  // namespace

bool TYB_NationApi::CheckSettlementPassword(QWidget* owner, const QString& transNo, const QString& certType,
                                            const QString& certNo, const QString& cardNo, const QString& psnNo,
                                            const QString& psnName, const QString& medfeeSumamt,
                                            const QString& fundPaySumamt, const QString& acctPay)
{
    switch (District().Password()) {
    case PasswordCheck::None:
        return true;
    case PasswordCheck::Gansu:
        // Only where the client builds nothing itself and the dispatcher leaves it to the voucher.
        return !dm_.Settings.YB_TradeType.isEmpty() || VerifyVoucherPasswordGansu(owner, certType, certNo);
    case PasswordCheck::Guangdong:
        return VerifyPassword90991(owner, certType, psnNo, cardNo);
    case PasswordCheck::Shaanxi:
        return SignCertShaanxi(owner, certType, certNo, psnName, medfeeSumamt, fundPaySumamt, acctPay);
    case PasswordCheck::Hebei:
        return PrepareCaInfoHebei(owner, certType);
    case PasswordCheck::Anhui:
        return VerifyPinAnhui(owner, certType);
    case PasswordCheck::Guangxi:
        return RereadCardGuangxi(owner);
    case PasswordCheck::Sichuan:
        return RereadCardSichuan(owner, transNo);
    }
    return true;
}

bool TYB_NationApi::VerifyVoucherPasswordGansu(QWidget* owner, const QString& certType, const QString& certNo)
{
    if (certType == QLatin1String("01"))
        return true;
    const QString division = !InsuplcAdmdvs.isEmpty() ? InsuplcAdmdvs : MdtrtareaAdmvs;
    // Persons insured in another province have no voucher password here.
    if (!division.startsWith(QLatin1String("62")))
        return true;
    SSCardApi* card = province_->SSCard();
    if (!card)
        return notOpen(owner, kVerifyFailed, ReaderKind::CardLibrary);
    GbkArgs a;
    const char* org = a.add(dm_.Settings.YB_UserId, QStringLiteral("定点医疗机构编码"));
    const char* cert = a.add(certNo, QStringLiteral("证件号码"));
    const char* area = a.add(division, QStringLiteral("参保地行政区划"));
    if (!a.bad.isEmpty()) {
        ShowErrorBox(owner, kVerifyFailed, NotGbkMessage(a.bad));
        return false;
    }
    TextBuffer buffer(1024);
    int rc = 0;
    {
        Hourglass wait;
        rc = card->VerifyYBPZPass(org, cert, area, buffer.data(), buffer.size());
    }
    if (rc != 0) {
        ShowMessageInfo(owner, buffer.text());
        return false;
    }
    return true;
}

bool TYB_NationApi::VerifyPassword90991(QWidget* owner, const QString& certType, const QString& psnNo,
                                        const QString& cardNo)
{
    if (certType != QLatin1String("03"))
        return true;
    QString password;
    const auto forget = qScopeGuard([&password] { wipe(password); });
    if (!AskPassword || !AskPassword(QStringLiteral("密码验证"), QStringLiteral("请输入社保卡密码："), password))
        return false;
    QJsonObject data;
    data.insert(QStringLiteral("fixmedins_code"), dm_.Settings.YB_UserId);
    data.insert(QStringLiteral("psn_no"), psnNo);
    data.insert(QStringLiteral("card_pwd"), password);
    data.insert(QStringLiteral("sscno"), cardNo);
    QuietHelper = true;
    const QJsonObject out = CallTrans(QStringLiteral("90991"), QJsonObject{{QStringLiteral("data"), data}});
    QuietHelper = false;
    if (failed(out)) {
        ShowErrorBox(owner, kVerifyFailed, TextOf(out.value(kMessage)));
        return false;
    }
    const QJsonObject result = out.value(kOutput).toObject().value(QStringLiteral("result")).toObject();
    if (TextOf(result.value(QStringLiteral("sscno_check_stat"))) == QLatin1String("0")) {
        ShowMessageInfo(owner, kVerifyFailed);
        return false;
    }
    return true;
}

bool TYB_NationApi::SignCertShaanxi(QWidget* owner, const QString& certType, const QString& certNo,
                                    const QString& psnName, const QString& medfeeSumamt,
                                    const QString& fundPaySumamt, const QString& acctPay)
{
    if (certType == QLatin1String("01")) {
        QString text;
        ReadEcVoucherShaanxi(owner, text);
        SignedCertNo = text;
        if (text.isEmpty()) {
            ShowErrorBox(owner, QStringLiteral("电子凭证签权失败"));
            return false;
        }
        return true;
    }
    const bool idCard = certType == QLatin1String("02");
    const QString failure = idCard ? QStringLiteral("身份证签权失败") : QStringLiteral("社保卡签权失败");
    ReadCardApi* reader = province_->ReadCard();
    if (!reader)
        return notOpen(owner, failure, ReaderKind::ShaanxiLibrary);
    GbkArgs a;
    const char* first = idCard ? a.add(certNo, QStringLiteral("证件号码"))
                               : a.add(medfeeSumamt + u'|' + acctPay + u'|' + fundPaySumamt, QStringLiteral("金额"));
    const char* second = idCard ? a.add(psnName, QStringLiteral("姓名"))
                                : a.add(MdtrtareaAdmvs, QStringLiteral("就医地行政区划"));
    const char* third = idCard ? nullptr : a.add(InsuplcAdmdvs, QStringLiteral("参保地行政区划"));
    if (!a.bad.isEmpty()) {
        ShowErrorBox(owner, failure, NotGbkMessage(a.bad));
        return false;
    }
    TextBuffer answer(1024);
    TextBuffer error(1024);
    int rc = 0;
    {
        Hourglass wait;
        rc = idCard ? reader->readIDcard(first, second, answer.data(), error.data())
                    : reader->ReadydSSECard(first, second, third, answer.data(), error.data());
    }
    // A failed credential leaves the last one: the settlement does not run.
    if (rc != 0) {
        ShowErrorBox(owner, failure, error.text());
        return false;
    }
    SignedCertNo = answer.text();
    return true;
}

bool TYB_NationApi::PrepareCaInfoHebei(QWidget* owner, const QString& certType)
{
    const bool voucher = certType == QLatin1String("01");
    if (!voucher && certType != QLatin1String("03"))
        return true;
    QString password;
    const auto forget = qScopeGuard([&password] { wipe(password); });
    if (!AskPassword || !AskPassword(QStringLiteral("密码验证"), QStringLiteral("请输入密码："), password))
        return false;
    SignType = voucher ? QStringLiteral("RFID") : QStringLiteral("PRCSSC");
    // The helper has shown its failure; the settlement then carries an empty cipher.
    QString cipher;
    EncryptRSA(owner, password, QString(), cipher);
    CaInfo = cipher;
    wipe(cipher);
    return true;
}

bool TYB_NationApi::VerifyPinAnhui(QWidget* owner, const QString& certType)
{
    if (certType != QLatin1String("03"))
        return true;
    SSCardDriverApi* driver = province_->CardDriver();
    if (!driver)
        return notOpen(owner, kVerifyFailed, ReaderKind::CardDriver);
    TextBuffer buffer(1024);
    int rc = 0;
    {
        Hourglass wait;
        rc = driver->iVerifyPIN(3, buffer.data());
    }
    if (rc != 0) {
        ShowErrorBox(owner, kVerifyFailed, buffer.text());
        return false;
    }
    return true;
}

bool TYB_NationApi::RereadCardGuangxi(QWidget* owner)
{
    QString mdtrtCertType, mdtrtCertNo, psnCertType, certNo, psnName, cardNo, cardSn;
    return GuangxiReadCard(owner, mdtrtCertType, mdtrtCertNo, psnCertType, certNo, psnName, cardNo, cardSn);
}

bool TYB_NationApi::RereadCardSichuan(QWidget* owner, const QString& transNo)
{
    QString mdtrtCertType, mdtrtCertNo, psnCertType, certNo, psnName, cardSn;
    return SichuanReadCard(owner, transNo, mdtrtCertType, mdtrtCertNo, psnCertType, certNo, psnName, cardSn);
}

void TYB_NationApi::SendYH04(QWidget* /*owner*/) { CallTrans(QStringLiteral("YH04"), QJsonObject()); }

void TYB_NationApi::ChangePassword1163(QWidget* owner)
{
    const QJsonObject out = CallTrans(QStringLiteral("1163"), QJsonObject());
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("修改密码失败"), TextOf(out.value(kMessage)));
        return;
    }
    ShowMessageInfo(owner, kChanged);
}

void TYB_NationApi::ChangePasswordHeilongjiang(QWidget* owner)
{
    const QString className = QStringLiteral("TFormYB_ChangePass");
    if (!WindowRegistry::Require(className, QStringLiteral("密码修改"), owner))
        return;
    QString oldPassword, newPassword;
    const auto forget = qScopeGuard([&] {
        wipe(oldPassword);
        wipe(newPassword);
    });
    {
        std::unique_ptr<QWidget> window(WindowRegistry::Create(className, nullptr));
        auto* dialog = qobject_cast<QDialog*>(window.get());
        if (!dialog) {
            WindowRegistry::SayMissing(owner, QStringLiteral("密码修改"));
            return;
        }
        if (dialog->exec() != QDialog::Accepted)
            return;
        for (auto [name, target] : {std::pair{"LabeledEdit_OLD", &oldPassword}, std::pair{"LabeledEdit_NEW", &newPassword}}) {
            auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
            *target = edit ? edit->text() : QString();
            if (edit)
                edit->clear();
        }
    }
    HeilongjiangServer* reader = province_->Heilongjiang();
    if (!reader) {
        notOpen(owner, QStringLiteral("修改密码失败"), ReaderKind::HeilongjiangReader);
        return;
    }
    QString pins = oldPassword + u'|' + newPassword + u'|';
    const auto forgetPins = qScopeGuard([&pins] { wipe(pins); });
    QString result;
    try {
        Hourglass wait;
        result = reader->iChangePIN(3, pins, dm_.Settings.YB_UserId);
    } catch (const std::exception& e) {
        ShowErrorBox(owner, QStringLiteral("修改密码失败"), QString::fromUtf8(e.what()));
        return;
    }
    if (result.startsWith(u'0'))
        ShowMessageInfo(owner, kChanged);
    else
        ShowMessageInfo(owner, result.mid(2));
}

void TYB_NationApi::ChangePasswordSSCardDriver(QWidget* owner)
{
    SSCardDriverApi* driver = province_->CardDriver();
    if (!driver) {
        notOpen(owner, QStringLiteral("修改密码失败"), ReaderKind::CardDriver);
        return;
    }
    TextBuffer buffer(1024);
    int rc = 0;
    {
        Hourglass wait;
        rc = driver->iChangePIN(3, buffer.data());
    }
    if (rc == 0)
        ShowMessageInfo(owner, kChanged);
    else
        ShowErrorBox(owner, kVerifyFailed, buffer.text());
}

void TYB_NationApi::ChangeVoucherPassword(QWidget* owner, const QString& number, const QString& psnName)
{
    SSCardApi* card = province_->SSCard();
    if (!card) {
        notOpen(owner, QStringLiteral("修改密码失败"), ReaderKind::CardLibrary);
        return;
    }
    GbkArgs a;
    const char* org = a.add(dm_.Settings.YB_UserId, QStringLiteral("定点医疗机构编码"));
    const char* num = a.add(number, QStringLiteral("证件号码"));
    const char* name = a.add(psnName, QStringLiteral("姓名"));
    const char* area = a.add(MdtrtareaAdmvs, QStringLiteral("就医地行政区划"));
    if (!a.bad.isEmpty()) {
        ShowErrorBox(owner, QStringLiteral("修改密码失败"), NotGbkMessage(a.bad));
        return;
    }
    TextBuffer buffer(1024);
    int rc = 0;
    {
        Hourglass wait;
        rc = card->ChangeYBPZPass(org, num, name, area, buffer.data(), buffer.size());
    }
    ShowMessageInfo(owner, rc == 0 ? kChanged : buffer.text());
}
