// The readers of the insured person's card, ID card and e-voucher, and the person transactions
// (1161, 1162, 1199, 1160, 1101). A reader's buffers live only for its call; a typed card password
// only for the one authentication, never stored or logged.
#include "YB_NationApi.h"

#include "NationHttp.h"
#include "NationLibraryCalls.h"
#include "ProvinceLibraries.h"

#include "base/IniFile.h"
#include "session/DMForm.h"
#include "ui/MsgUtils.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>

using namespace nation;

namespace {

// Keys that more than one answer uses. Letter case matters here: ReadCard1199 looks up an
// upper-case CODE in its library's answer, so kCode cannot stand in for it there.
const QString kCode = QStringLiteral("code");
const QString kMessage = QStringLiteral("message");
const QString kOutput = QStringLiteral("output");

// Tests for failure, not success: the code "0" fails and any other text lets the caller go on. The
// Guangxi and Shanxi readers answer the other way round, with infcode "0" for success, so this
// helper must not be used on their answers.
bool failedAnswer(const QJsonObject& out) { return TextOf(out.value(kCode)) == QLatin1String("0"); }

// Field n (from 1) of a record; empty past its end.
QString field(const QStringList& fields, int n) { return n <= fields.size() ? fields.at(n - 1) : QString(); }

// Source of the test-mode values: the readers with an IsTest branch take their results from the YB
// section through this instead of opening a library.
QString yb(const TFormDM& dm, const char* key)
{
    // IniDefault may be null, and the result is then an empty string, so a test-mode read still
    // returns true but with empty values.
    return dm.IniDefault ? dm.IniDefault->ReadString(QStringLiteral("YB"), QString::fromLatin1(key), QString())
                         : QString();
}

}  // namespace

// Fills the outputs from one record whose fields are separated by "|", and also sets the member
// InsuplcAdmdvs from the first field. A failed read returns before any output is assigned, so the
// caller's values stay as they were.
bool TYB_NationApi::ReadSocialCard(QWidget* owner, QString& certNo, QString& cardNo, QString& cardSn,
                                   QString& psnName)
{
    // Test mode returns before province_ is asked for a library, so no card library is needed. It
    // leaves psnName and InsuplcAdmdvs unchanged.
    if (IsTest) {
        certNo = yb(dm_, "CertNo");
        cardNo = yb(dm_, "CardNo");
        cardSn = yb(dm_, "CardSn");
        return true;
    }
    // The library is fetched at each read and may be null. notOpen then gets the caption and the
    // kind of reader, and its result becomes the result of this method.
    SSCardApi* card = province_->SSCard();
    if (!card)
        return notOpen(owner, QStringLiteral("读取社保卡基本信息失败!"), ReaderKind::CardLibrary);
    TextBuffer answer(4096);
    TextBuffer error(4096);
    if (card->ReadCardBas(answer.data(), answer.size(), error.data(), error.size()) != 0) {
        ShowMessageInfo(owner, answer.text(), {});
        return false;
    }
    // The split keeps empty parts, so positions hold when a value is missing: "A|B||D" gives
    // certNo "B", an empty cardNo and cardSn "D". The name would be the fifth field, which this
    // record lacks, so psnName becomes empty.
    const QStringList f = answer.text().split(u'|');
    InsuplcAdmdvs = field(f, 1);
    certNo = field(f, 2);
    cardNo = field(f, 3);
    cardSn = field(f, 4);
    psnName = field(f, 5);
    return true;
}

// Takes one value, the first field of a record separated by "^" rather than "|". ReadIdCardHeaSec
// reads an ID card through another library, where the number is the sixth field, so the two
// layouts must not be mixed.
bool TYB_NationApi::ReadIdCard(QWidget* owner, QString& certNo)
{
    if (IsTest) {
        certNo = yb(dm_, "CertNo");
        return true;
    }
    SSCardApi* card = province_->SSCard();
    const QString failure = QStringLiteral("读身份证失败!");
    if (!card)
        return notOpen(owner, failure, ReaderKind::CardLibrary);
    TextBuffer answer(10240);
    TextBuffer error(10240);
    if (card->ReadSFZ(answer.data(), answer.size(), error.data(), error.size()) != 0) {
        ShowErrorBox(owner, failure, answer.text());
        return false;
    }
    // If the answer holds no "^", the split returns the whole text as one part, and certNo becomes
    // that whole text.
    certNo = field(answer.text().split(u'^'), 1);
    return true;
}

// Hands back the library's answer whole, with no splitting. In test mode the code comes from the
// CertNo setting, the same key that stands for the ID number in the other test branches.
bool TYB_NationApi::ReadEcVoucher(QWidget* owner, QString& code)
{
    if (IsTest) {
        code = yb(dm_, "CertNo");
        return true;
    }
    SSCardApi* card = province_->SSCard();
    const QString failure = QStringLiteral("读医保电子凭证失败!");
    if (!card)
        return notOpen(owner, failure, ReaderKind::CardLibrary);
    TextBuffer answer(1024);
    TextBuffer error(1024);
    if (card->GetQRBase(500, answer.data(), answer.size(), error.data(), error.size()) != 0) {
        ShowErrorBox(owner, failure, error.text());
        return false;
    }
    code = answer.text();
    return true;
}

// Gets the visit credential for one certificate type. The library is called with the settings and
// the type as GBK text, and the type then decides which field of the answer goes to which output.
// Outputs that a type does not supply keep the value the caller passed in.
bool TYB_NationApi::GetCertJiangxi(QWidget* owner, const QString& certType, QString& mdtrtCertNo, QString& certNo,
                                   QString& psnName, QString& cardSn)
{
    const QString failure = QStringLiteral("获取就诊凭证信息失败，");
    if (IsTest) {
        mdtrtCertNo = yb(dm_, "CertNo");
        return true;
    }
    FsiApi* fsi = province_->Fsi();
    if (!fsi)
        return notOpen(owner, failure, ReaderKind::JiangxiLibrary);
    const SystemSettings& s = dm_.Settings;
    GbkArgs a;
    // Each argument is added together with a readable name, so that a value GBK cannot hold is
    // reported by that name. All four are added before the check below, which lets one message
    // cover every bad argument.
    const char* appId = a.add(s.YB_AppId, QStringLiteral("AppId"));
    const char* secret = a.add(s.YB_Secret, QStringLiteral("AppSecret"));
    const char* org = a.add(s.YB_UserId, QStringLiteral("定点医疗机构编码"));
    const char* type = a.add(certType, QStringLiteral("凭证类型"));
    // This check has to stand before GetCert, because the pointers of rejected arguments must not
    // reach the library.
    if (!a.bad.isEmpty()) {
        ShowErrorBox(owner, failure, NotGbkMessage(a.bad));
        return false;
    }
    TextBuffer answer(2048);
    TextBuffer error(2048);
    if (fsi->GetCert(appId, secret, org, type, answer.data(), error.data()) != 0) {
        // The text ends in its own "，": the device's text follows it directly.
        ShowErrorBox(owner, failure + error.text());
        return false;
    }
    const QStringList f = answer.text().split(u'|');
    // Type "01" has the number at 2, the ID at 4 and the name at 5. From "A|B|C|D|E" it takes
    // mdtrtCertNo "B", certNo "D" and psnName "E"; cardSn is left alone.
    if (certType == QLatin1String("01")) {
        mdtrtCertNo = field(f, 2);
        certNo = field(f, 4);
        psnName = field(f, 5);
    } else if (certType == QLatin1String("02")) {
        mdtrtCertNo = field(f, 2);
        psnName = field(f, 3);
    } else {
        // Every type other than "01" and "02" lands here, and this is the one layout that fills
        // all four outputs. It matches "01" except that field 3 is kept as cardSn.
        mdtrtCertNo = field(f, 2);
        cardSn = field(f, 3);
        certNo = field(f, 4);
        psnName = field(f, 5);
    }
    return true;
}

// Reads the card through the HeaSec library, which takes a JSON header as GBK text and answers in
// JSON. Success needs two checks: the return value of the call, then the CODE inside the answer.
// There is no test-mode branch, so the library is needed even when IsTest is set.
bool TYB_NationApi::ReadCard1199(QWidget* owner, QString& certNo, QString& cardSn, QString& cardNo, QString& psnName)
{
    const QString failure = QStringLiteral("读取社保卡基本信息失败!");
    HeaSecReadInfoApi* reader = province_->HeaSec();
    if (!reader)
        return notOpen(owner, failure, ReaderKind::NeimengguLibrary);
    const SystemSettings& s = dm_.Settings;
    NewMsgId();
    // The header key is "info" and the whole division setting goes in both keys; no input.
    const QJsonObject header = Envelope(QStringLiteral("info"), QStringLiteral("1199"), s.YB_CenterCode,
                                        s.YB_CenterCode, QStringLiteral("MBS_LOCAL"));
    // The header carries settings that may hold characters GBK lacks. The conversion then gives no
    // value, and the message names the place in the header that NotGbkPath finds.
    const std::optional<QByteArray> text = ToGbk(Compact(header));
    if (!text) {
        ShowErrorBox(owner, failure, NotGbkMessage(NotGbkPath(header)));
        return false;
    }
    TextBuffer answer(1024);
    if (reader->ReadCardBas(text->constData(), answer.data()) != 0) {
        ShowErrorBox(owner, failure, answer.text());
        return false;
    }
    // Text that is not a JSON object parses to an empty object, so a broken answer raises no error
    // here and shows up as a missing CODE in the next check.
    const QJsonObject out = QJsonDocument::fromJson(answer.text().toUtf8()).object();
    if (TextOf(out.value(QStringLiteral("CODE"))) != QLatin1String("0")) {
        ShowErrorBox(owner, failure, TextOf(out.value(QStringLiteral("ERRMSG"))));
        return false;
    }
    const QStringList f =
        TextOf(out.value(kOutput).toObject().value(QStringLiteral("cardInfo"))).split(u'|');
    // The serial number comes before the card number here, at fields 3 and 4. ReadSocialCard has
    // these two the other way round, so the assignments cannot be shared between them.
    InsuplcAdmdvs = field(f, 1);
    certNo = field(f, 2);
    cardSn = field(f, 3);
    cardNo = field(f, 4);
    psnName = field(f, 5);
    return true;
}

// Gets both the number and the name from a record separated by "^": the name is field 1 and the
// number field 6. A record with fewer than six fields still counts as read and gives an empty
// certNo.
bool TYB_NationApi::ReadIdCardHeaSec(QWidget* owner, QString& certNo, QString& psnName)
{
    if (IsTest) {
        certNo = yb(dm_, "CertNo");
        psnName = yb(dm_, "PsnName");
        return true;
    }
    const QString failure = QStringLiteral("读身份证失败!");
    HeaSecReadInfoApi* reader = province_->HeaSec();
    if (!reader)
        return notOpen(owner, failure, ReaderKind::NeimengguLibrary);
    TextBuffer answer(1024);
    TextBuffer error(1024);
    if (reader->ReadSFZ(0, answer.data(), error.data()) != 0) {
        ShowErrorBox(owner, failure, error.text());
        return false;
    }
    const QStringList f = answer.text().split(u'^');
    certNo = field(f, 6);
    psnName = field(f, 1);
    return true;
}

// Reads the card through the driver library. The record has the same positions as in
// ReadSocialCard for fields 2 to 4, but the region in field 1 is not taken, so InsuplcAdmdvs keeps
// its earlier value.
bool TYB_NationApi::ReadSocialCardSSCardDriver(QWidget* owner, QString& certNo, QString& cardNo, QString& cardSn)
{
    const QString failure = QStringLiteral("读取社保卡基本信息失败!");
    SSCardDriverApi* driver = province_->CardDriver();
    if (!driver)
        return notOpen(owner, failure, ReaderKind::CardDriver);
    TextBuffer answer(1024);
    // The single buffer serves both outcomes: it holds the card record when the call returns 0 and
    // the text shown to the user otherwise.
    if (driver->iReadCardBas(3, answer.data()) != 0) {
        ShowErrorBox(owner, failure, answer.text());
        return false;
    }
    const QStringList f = answer.text().split(u'|');
    certNo = field(f, 2);
    cardNo = field(f, 3);
    cardSn = field(f, 4);
    return true;
}

// Returns nothing, so the caller can tell a failed read only by cardText being unchanged; it
// should be cleared before the call. The text is handed over as the library gives it, with its
// fields not split.
void TYB_NationApi::ReadSocialCardShaanxi(QWidget* owner, QString& cardText)
{
    const QString failure = QStringLiteral("读社保卡失败!");
    ReadCardApi* reader = province_->ReadCard();
    if (!reader) {
        notOpen(owner, failure, ReaderKind::ShaanxiLibrary);
        return;
    }
    TextBuffer answer(1024);
    TextBuffer error(1024);
    if (reader->ReadSSECard_s(answer.data(), error.data()) != 0) {
        ShowErrorBox(owner, failure, error.text());
        return;
    }
    cardText = answer.text();
}

// Like ReadSocialCardShaanxi, it reports failure by a message alone and leaves text unchanged. The
// call also needs the operator, the institution and the region as GBK text.
void TYB_NationApi::ReadEcVoucherShaanxi(QWidget* owner, QString& text)
{
    const QString failure = QStringLiteral("读电子凭证失败!");
    ReadCardApi* reader = province_->ReadCard();
    if (!reader) {
        notOpen(owner, failure, ReaderKind::ShaanxiLibrary);
        return;
    }
    GbkArgs a;
    // The code argument is passed as an empty string, not left out, because Certificate takes its
    // arguments by position.
    const char* code = a.add(QString(), QStringLiteral("code"));
    const char* name = a.add(dm_.OperatorName, QStringLiteral("操作员姓名"));
    const char* org = a.add(dm_.Settings.YB_UserId, QStringLiteral("定点医疗机构编码"));
    const char* area = a.add(MdtrtareaAdmvs, QStringLiteral("就医地行政区划"));
    if (!a.bad.isEmpty()) {
        ShowErrorBox(owner, failure, NotGbkMessage(a.bad));
        return;
    }
    TextBuffer answer(1024);
    TextBuffer error(1024);
    if (reader->Certificate(code, name, org, area, answer.data(), error.data()) != 0) {
        ShowErrorBox(owner, failure, error.text());
        return;
    }
    text = answer.text();
}

// Reads the card through the Heilongjiang server object, which returns one string: a status
// character, a separator, then the record or the error text. It may also throw, so failure has two
// paths, both shown under the same caption.
bool TYB_NationApi::ReadSocialCardHeilongjiang(QWidget* owner, QString& certNo, QString& cardNo, QString& cardSn,
                                               QString& psnName)
{
    const QString caption = QStringLiteral("提示(ReadCardId_hlj)：");
    if (IsTest) {
        certNo = yb(dm_, "CertNo");
        cardNo = yb(dm_, "CardNo");
        cardSn = yb(dm_, "CardSn");
        psnName = yb(dm_, "PsnName");
        return true;
    }
    HeilongjiangServer* reader = province_->Heilongjiang();
    if (!reader)
        return notOpen(owner, QStringLiteral("读卡失败"), ReaderKind::HeilongjiangReader);
    QString result;
    try {
        result = reader->iReadCardBas(3, dm_.Settings.YB_UserId);
    } catch (const std::exception& e) {
        ShowMessageInfo(owner, QString::fromStdString(e.what()), caption);
        return false;
    }
    // The first character decides and the text starts at the third. "0|A|B|C" succeeds and leaves
    // "A|B|C" for the split, while "1|text" shows "text". An empty result is not "0", so it fails
    // with an empty message.
    if (result.left(1) != QLatin1String("0")) {
        ShowMessageInfo(owner, result.mid(2), caption);
        return false;
    }
    const QStringList f = result.mid(2).split(u'|');
    certNo = field(f, 2);
    cardNo = field(f, 3);
    cardSn = field(f, 4);
    psnName = field(f, 5);
    return true;
}

// Sends one JSON message under the given transaction number and spreads the answer's data object
// over the outputs. The card token is kept in the member CardToken, because QueryPersonInfo sends
// it along for 四川; a read therefore has to come before that query.
bool TYB_NationApi::SichuanReadCard(QWidget* owner, const QString& infno, QString& mdtrtCertType,
                                    QString& mdtrtCertNo, QString& psnCertType, QString& certNo, QString& psnName,
                                    QString& cardSn)
{
    SichuanServer* server = province_->Sichuan();
    if (!server)
        return notOpen(owner, QStringLiteral("交易接口调用失败1!"), ReaderKind::SichuanReader);
    QJsonObject data;
    data.insert(QStringLiteral("fixmedins_code"), dm_.Settings.YB_UserId);
    data.insert(QStringLiteral("psn_no"), QString());
    data.insert(QStringLiteral("mdtrtarea_admvs"), MdtrtareaAdmvs);
    data.insert(QStringLiteral("local_type"), QStringLiteral("1"));
    data.insert(QStringLiteral("out_type"), QStringLiteral("1"));
    QJsonObject message;
    message.insert(QStringLiteral("tran_no"), infno);
    message.insert(QStringLiteral("tran_time"), QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")));
    message.insert(QStringLiteral("data"), data);
    try {
        QString result;
        {
            // The inner block ends the hourglass before any error box opens. If the call throws,
            // unwinding ends it before the handler below shows its message.
            Hourglass wait;
            // The log gets a redacted form, while the unredacted message goes to the server. Any
            // new field that must stay out of the log has to be covered by Redacted.
            WriteTransLog(infno, QStringLiteral("入参"), Indented(Redacted(message)));
            // The call gets its own copy of the number, so the log entry after it still uses the
            // infno the caller passed.
            QString number = infno;
            server->yh_CHS_call(number, Compact(message), result);
            WriteTransLog(infno, QStringLiteral("出参"), result);
        }
        const QJsonObject out = QJsonDocument::fromJson(result.toUtf8()).object();
        // Here "1" means success. This is stricter than failedAnswer: a missing or unknown code is
        // refused, not just "0".
        if (TextOf(out.value(kCode)) != QLatin1String("1")) {
            ShowErrorBox(owner, QStringLiteral("交易接口调用失败1!"), TextOf(out.value(kMessage)));
            return false;
        }
        const QJsonObject d = out.value(QStringLiteral("data")).toObject();
        mdtrtCertType = TextOf(d.value(QStringLiteral("mdtrt_cert_type")));
        mdtrtCertNo = TextOf(d.value(QStringLiteral("mdtrt_cert_no")));
        psnCertType = TextOf(d.value(QStringLiteral("psn_cert_type")));
        certNo = TextOf(d.value(QStringLiteral("certno")));
        psnName = TextOf(d.value(QStringLiteral("psn_name")));
        cardSn = TextOf(d.value(QStringLiteral("card_sn")));
        CardToken = TextOf(d.value(QStringLiteral("card_token")));
        return true;
    } catch (const std::exception& e) {
        ShowErrorBox(owner, QStringLiteral("交易接口调用失败2!"), QString::fromStdString(e.what()));
        return false;
    }
}

// Works like SichuanReadCard with a fixed transaction number and other key names. It also returns
// the card number, and it keeps the answer's qrCode in the member QrCode.
bool TYB_NationApi::GuangxiReadCard(QWidget* owner, QString& mdtrtCertType, QString& mdtrtCertNo,
                                    QString& psnCertType, QString& certNo, QString& psnName, QString& cardNo,
                                    QString& cardSn)
{
    GuangxiServer* server = province_->Guangxi();
    if (!server)
        return notOpen(owner, QStringLiteral("医保读卡接口调用失败!"), ReaderKind::GuangxiReader);
    const QString infno = QStringLiteral("1401");
    QJsonObject message;
    message.insert(QStringLiteral("transNo"), infno);
    message.insert(QStringLiteral("transType"), QStringLiteral("passwordCheck"));
    message.insert(QStringLiteral("timestamp"), QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")));
    message.insert(QStringLiteral("data"), QJsonObject{{QStringLiteral("fixmedins_code"), dm_.Settings.YB_UserId},
                                                       {QStringLiteral("psn_no"), QString()}});
    try {
        QString result;
        {
            Hourglass wait;
            WriteTransLog(infno, QStringLiteral("入参"), Indented(Redacted(message)));
            QString number = infno;
            server->gxyb_call(number, Compact(message), result);
            WriteTransLog(infno, QStringLiteral("出参"), result);
        }
        // An empty answer ends the read without a message, unlike the other failures here, so a
        // caller that wants to tell the user something must do so itself.
        if (result.isEmpty())
            return false;
        const QJsonObject out = QJsonDocument::fromJson(result.toUtf8()).object();
        if (TextOf(out.value(QStringLiteral("infcode"))) != QLatin1String("0")) {
            ShowErrorBox(owner, QStringLiteral("医保读卡接口调用失败!"), TextOf(out.value(QStringLiteral("err_msg"))));
            return false;
        }
        const QJsonObject o = out.value(kOutput).toObject();
        mdtrtCertType = TextOf(o.value(QStringLiteral("mdtrt_cert_type")));
        mdtrtCertNo = TextOf(o.value(QStringLiteral("mdtrt_cert_no")));
        psnCertType = TextOf(o.value(QStringLiteral("psn_cert_type")));
        certNo = TextOf(o.value(QStringLiteral("certno")));
        psnName = TextOf(o.value(QStringLiteral("psn_name")));
        cardNo = TextOf(o.value(QStringLiteral("card_no")));
        cardSn = TextOf(o.value(QStringLiteral("card_sn")));
        QrCode = TextOf(o.value(QStringLiteral("qrCode")));
        return true;
    } catch (const std::exception& e) {
        ShowErrorBox(owner, QStringLiteral("医保读卡接口调用出错!"), QString::fromStdString(e.what()));
        return false;
    }
}

// Reads the person by the given way and returns the whole output object as well as the two
// credential values. The members SignNo and MdtrtareaAdmvs go into the message, so they must be
// set before the call.
bool TYB_NationApi::ShanxiReadCard(QWidget* owner, const QString& readWay, QString& mdtrtCertType,
                                   QString& mdtrtCertNo, QJsonObject& output)
{
    // Test mode replaces the reader by a person query with the configured number and credential
    // type "01". The output then has the form of a 1101 answer, and mdtrtCertType stays as the
    // caller passed it.
    if (IsTest) {
        mdtrtCertNo = yb(dm_, "CertNo");
        return QueryPersonInfo(owner, QStringLiteral("01"), mdtrtCertNo, QString(), QString(), QString(), QString(),
                               QString(), output);
    }
    ShanxiServer* server = province_->Shanxi();
    if (!server)
        return notOpen(owner, QStringLiteral("交易接口调用失败1!"), ReaderKind::ShanxiReader);
    const SystemSettings& s = dm_.Settings;
    QJsonObject m;
    m.insert(QStringLiteral("trns_type"), QStringLiteral("1"));
    m.insert(QStringLiteral("read_way"), readWay);
    m.insert(QStringLiteral("medins_no"), s.YB_UserId);
    m.insert(QStringLiteral("fixmedins_name"), s.YB_UserName);
    m.insert(QStringLiteral("businessType"), QStringLiteral("02121"));
    m.insert(QStringLiteral("opter"), dm_.OperatorCode);
    m.insert(QStringLiteral("opter_name"), dm_.OperatorName);
    m.insert(QStringLiteral("opter_type"), QStringLiteral("1"));
    m.insert(QStringLiteral("dept_no"), dm_.OperatorDept);
    m.insert(QStringLiteral("dept_name"), dm_.OperatorDept);
    m.insert(QStringLiteral("mdtrtarea_admvs"), MdtrtareaAdmvs);
    // These keys are sent with empty values instead of being left out, so the message keeps its
    // full set of keys.
    for (const char* empty : {"dev_no", "dev_safe_info", "cainfo", "signtype"})
        m.insert(QString::fromLatin1(empty), QString());
    m.insert(QStringLiteral("infver"), QStringLiteral("V1.0"));
    m.insert(QStringLiteral("inf_time"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    m.insert(QStringLiteral("sign_no"), SignNo);
    m.insert(QStringLiteral("begntime"), QString());
    try {
        QString result;
        int code = 0;
        QString text;
        {
            Hourglass wait;
            server->yh_call(Compact(m), result, code, text);
        }
        // A negative code means the call itself failed and text holds the reason. Zero and
        // positive codes go on to the answer, whose own infcode is checked next. The digit in each
        // caption tells the stages apart: 1 for the call, 2 for the answer, 3 for an exception.
        if (code < 0) {
            ShowErrorBox(owner, QStringLiteral("交易接口调用失败1!"), text);
            return false;
        }
        // The server escapes the quotes inside its answer's texts; taken back as given.
        result.replace(QStringLiteral("\\\""), QStringLiteral("\""));
        const QJsonObject out = QJsonDocument::fromJson(result.toUtf8()).object();
        if (TextOf(out.value(QStringLiteral("infcode"))) != QLatin1String("0")) {
            ShowErrorBox(owner, QStringLiteral("交易接口调用失败2!"), TextOf(out.value(QStringLiteral("err_msg"))));
            return false;
        }
        output = out.value(kOutput).toObject();
        mdtrtCertType = TextOf(output.value(QStringLiteral("mdtrt_cert_type")));
        mdtrtCertNo = TextOf(output.value(QStringLiteral("mdtrt_cert_no")));
        // The token sits three levels down. A level that is missing turns into an empty object, so
        // the lookup does not fail, and BusinessToken is overwritten at each successful read
        // rather than keeping that of the previous person.
        BusinessToken = TextOf(output.value(QStringLiteral("baseinfo"))
                                   .toObject()
                                   .value(QStringLiteral("exp_content"))
                                   .toObject()
                                   .value(QStringLiteral("business_token")));
        return true;
    } catch (const std::exception& e) {
        ShowErrorBox(owner, QStringLiteral("交易接口调用失败3!"), QString::fromStdString(e.what()));
        return false;
    }
}

// Dropping the server and clearing InterfaceReady belong together: with the flag still set, the
// interface would count as ready although its server object is gone.
void TYB_NationApi::ReleaseComServer()
{
    province_->ReleaseSichuan();
    // The next opening creates and initialises the server again.
    InterfaceReady = false;
}

// Reads the card through the platform transaction instead of a local library. The identity values
// come from baseinfo and the card values from cardecinfo, and the whole output goes back to the
// caller for anything else it needs.
bool TYB_NationApi::ReadCard1161(QWidget* owner, QString& psnCertType, QString& certNo, QString& cardNo,
                                 QString& cardSn, QJsonObject& output)
{
    const QJsonObject out = CallTrans(QStringLiteral("1161"), QJsonObject());
    if (failedAnswer(out)) {
        ShowErrorBox(owner, QStringLiteral("读卡失败"), TextOf(out.value(kMessage)));
        return false;
    }
    output = out.value(kOutput).toObject();
    const QJsonObject base = output.value(QStringLiteral("baseinfo")).toObject();
    const QJsonObject card = output.value(QStringLiteral("cardecinfo")).toObject();
    psnCertType = TextOf(base.value(QStringLiteral("psn_cert_type")));
    certNo = TextOf(base.value(QStringLiteral("certno")));
    cardNo = TextOf(card.value(QStringLiteral("cardno")));
    cardSn = TextOf(card.value(QStringLiteral("card_sn")));
    return true;
}

// Asks for an e-voucher on behalf of the current operator and returns its token. An answer without
// one of the nested objects still counts as success, so ecToken can be empty when true is
// returned.
bool TYB_NationApi::ReadEcVoucher1162(QWidget* owner, QString& psnCertType, QString& ecToken, QJsonObject& output)
{
    QJsonObject data;
    data.insert(QStringLiteral("orgId"), dm_.Settings.YB_UserId);
    data.insert(QStringLiteral("businessType"), QStringLiteral("02121"));
    data.insert(QStringLiteral("operatorId"), dm_.OperatorCode);
    data.insert(QStringLiteral("operatorName"), dm_.OperatorName);
    data.insert(QStringLiteral("officeId"), dm_.OperatorDept);
    // OperatorDept serves as both id and name; the name only gets a suffix, so a department "12"
    // is sent as officeId "12" and officeName "12部门".
    data.insert(QStringLiteral("officeName"), dm_.OperatorDept + QStringLiteral("部门"));
    data.insert(QStringLiteral("deviceType"), QString());
    const QJsonObject out = CallTrans(QStringLiteral("1162"), QJsonObject{{QStringLiteral("data"), data}});
    if (failedAnswer(out)) {
        ShowErrorBox(owner, QStringLiteral("读医保电子凭证失败"), TextOf(out.value(kMessage)));
        return false;
    }
    output = out.value(kOutput).toObject();
    psnCertType = TextOf(output.value(QStringLiteral("baseinfo")).toObject().value(QStringLiteral("psn_cert_type")));
    ecToken = TextOf(output.value(QStringLiteral("cardecinfo")).toObject().value(QStringLiteral("ecToken")));
    return true;
}

// Authenticates in up to two steps: the platform transaction, then the card PIN at the
// Heilongjiang reader unless the person type waives it. The caller's output is assigned only once
// the steps that apply have passed, so it stays unchanged on every false return.
bool TYB_NationApi::AuthenticateAccount(QWidget* owner, const QString& mdtrtCertType, const QString& psnCertType,
                                        const QString& certNo, const QString& cardNo, const QString& cardSn,
                                        const QString& psnName, QJsonObject& output)
{
    QJsonObject data;
    data.insert(QStringLiteral("mdtrt_cert_type"), mdtrtCertType);
    data.insert(QStringLiteral("psn_cert_type"), psnCertType);
    data.insert(QStringLiteral("psn_name"), psnName);
    data.insert(QStringLiteral("extra"), QString());
    // The typed password and every text made of it live only for this call, on every return.
    QString password;
    // Set up before the password is asked for, so that the overwriting also runs when the dialog
    // is cancelled, the digest fails or a later step returns early.
    const auto wipePassword = qScopeGuard([&password] { password.fill(u'\0'); });
    const QString prompt = QStringLiteral("请输入") +
                           (mdtrtCertType == QLatin1String("02") ? QStringLiteral("身份证") : QStringLiteral("社保卡")) +
                           QStringLiteral("密码：");
    // AskPassword is a callback that may be unset. That case and a cancelled dialog both end here
    // without a message.
    if (!AskPassword || !AskPassword(QStringLiteral("账户鉴权"), prompt, password))
        return false;
    // Types "02" and "03" send a digest in card_pwd, not the typed text. For any other type the
    // password is still asked for, but the request carries neither certno nor card_pwd, and the
    // text is used for the PIN check alone.
    if (mdtrtCertType == QLatin1String("02") || mdtrtCertType == QLatin1String("03")) {
        QString digest;
        if (!EncryptSM3(owner, password, digest))
            return false;
        if (mdtrtCertType == QLatin1String("02")) {
            data.insert(QStringLiteral("certno"), certNo);
        } else {
            // For type "03" certno holds the card number and the ID number moves to real_certno.
            // For "02" certno is the ID number itself.
            data.insert(QStringLiteral("certno"), cardNo);
            data.insert(QStringLiteral("real_certno"), certNo);
            data.insert(QStringLiteral("card_sn"), cardSn);
            data.insert(QStringLiteral("card_lv"), QStringLiteral("03"));
        }
        data.insert(QStringLiteral("card_pwd"), digest);
    }
    const QJsonObject out = CallTrans(QStringLiteral("1160"), QJsonObject{{QStringLiteral("data"), data}});
    if (failedAnswer(out)) {
        ShowErrorBox(owner, QStringLiteral("账户鉴权失败"), TextOf(out.value(kMessage)));
        return false;
    }
    const QJsonObject answer = out.value(kOutput).toObject();
    const QJsonArray insuinfo =
        answer.value(QStringLiteral("baseinfo")).toObject().value(QStringLiteral("insuinfo")).toArray();
    // Without an insurance row there is no person type to waive the PIN: the card PIN decides.
    const QString psnType =
        insuinfo.isEmpty() ? QString() : TextOf(insuinfo.first().toObject().value(QStringLiteral("psn_type")));
    // Only the first two characters count, so a type such as "1101" finishes here without the
    // reader. An empty type does not match and goes on to the PIN.
    if (psnType.left(2) == QLatin1String("11")) {
        output = answer;
        return true;
    }
    HeilongjiangServer* reader = province_->Heilongjiang();
    if (!reader)
        return notOpen(owner, QStringLiteral("密码错误"), ReaderKind::HeilongjiangReader);
    // The reader takes the PIN twice, each followed by a bar: "1234" becomes "1234|1234|". This is
    // a second text holding the password, hence its own guard.
    QString pins = password + u'|' + password + u'|';
    const auto wipePins = qScopeGuard([&pins] { pins.fill(u'\0'); });
    QString result;
    try {
        result = reader->iVerifyPIN(3, pins, dm_.Settings.YB_UserId);
    } catch (const std::exception& e) {
        // An exception is given the shape of a refusal, "1|" plus the reason, so the one check
        // below handles both: the first character is not "0", and cutting two characters leaves
        // the reason.
        result = QStringLiteral("1|") + QString::fromStdString(e.what());
    }
    if (result.left(1) != QLatin1String("0")) {
        ShowErrorBox(owner, QStringLiteral("密码错误"), result.mid(2));
        return false;
    }
    output = answer;
    return true;
}

// Fetches the basic data of a person from whichever identity values the caller has; the others are
// sent as empty strings. Some regions need additions to the request, chosen by district, and
// insuredArea is handed on to CallTrans.
bool TYB_NationApi::QueryPersonInfo(QWidget* owner, const QString& mdtrtCertType, const QString& mdtrtCertNo,
                                    const QString& psnCertType, const QString& certNo, const QString& psnName,
                                    const QString& cardSn, const QString& insuredArea, QJsonObject& output)
{
    QJsonObject data;
    data.insert(QStringLiteral("mdtrt_cert_type"), mdtrtCertType);
    data.insert(QStringLiteral("mdtrt_cert_no"), mdtrtCertNo);
    data.insert(QStringLiteral("psn_cert_type"), psnCertType);
    data.insert(QStringLiteral("certno"), certNo);
    data.insert(QStringLiteral("psn_name"), psnName);
    data.insert(QStringLiteral("card_sn"), cardSn);
    const nation::District district = District();
    // The token comes from the last SichuanReadCard, not from an argument, so it has to belong to
    // the person being queried.
    if (district.Is(QStringLiteral("四川")))
        data.insert(QStringLiteral("expContent"), QJsonObject{{QStringLiteral("card_token"), CardToken}});
    QJsonObject input{{QStringLiteral("data"), data}};
    // This block is placed beside data, not inside it, and only when both name and ID number are
    // known. A query by credential number alone goes out without it.
    if (district.Is(QStringLiteral("湖北")) && !psnName.isEmpty() && !certNo.isEmpty())
        input.insert(QStringLiteral("regSninfo"), QJsonObject{{QStringLiteral("checkFlag"), QStringLiteral("1")},
                                                              {QStringLiteral("regerName"), psnName},
                                                              {QStringLiteral("regerCertno"), certNo},
                                                              {QStringLiteral("ipInfo"), QStringLiteral("127.0.0.1")}});
    const QJsonObject out = CallTrans(QStringLiteral("1101"), input, QString(), insuredArea);
    if (failedAnswer(out)) {
        ShowErrorBox(owner, QStringLiteral("人员基本信息获取失败"), TextOf(out.value(kMessage)));
        return false;
    }
    output = out.value(kOutput).toObject();
    return true;
}
