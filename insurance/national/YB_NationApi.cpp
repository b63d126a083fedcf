/*
 * Builds, sends and interprets the messages exchanged with the insurance platform, and keeps the
 * session they share. InitInterface first has CheckSettings accept the configuration, then opens a
 * card reader where one is wanted; EnsureSignedIn fetches the sign-in number that Envelope puts
 * into later messages. CallTrans is the main road: depending on YB_TradeType it hands the input to
 * MiBusinessApiCall or has clientBuilt assemble the whole message, which then leaves through a
 * province's library or Ferrox. Failures come back as answer objects, while LastDelivery tells the
 * caller whether the message may have reached the other side. MsgId, BillId, SignNo and
 * LastDelivery are shared state that the next call overwrites.
 */
#include "YB_NationApi.h"

#include "NationHttp.h"
#include "ProvinceLibraries.h"
#include "YB_MedInsureApi.h"

#include "base/IniFile.h"
#include "base/LogUtils.h"
#include "base/Passwords.h"
#include "db/Db.h"
#include "session/DMForm.h"
#include "ui/MsgUtils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <utility>

namespace nation {

const QString kConnectFailed = QStringLiteral("连接[澜衡企业管理信息系统功能扩展器]失败");
const QString kInitFailed = QStringLiteral("初始化api失败");

namespace {

const QString kCode = QStringLiteral("code");
const QString kMessage = QStringLiteral("message");
const QString kOutput = QStringLiteral("output");
const QString kData = QStringLiteral("data");
const QString kInput = QStringLiteral("input");
// The caller could not record the message before it left: it is not sent.
const QString kNotJournaled = QStringLiteral("结算记录未能保存，交易未发送");

// The code goes through TextOf, so callers compare it as text: "0" is treated as failure in
// normaliseTrans, and the sign-in calls accept nothing but "1".
QString codeOf(const QJsonObject& o) { return TextOf(o.value(kCode)); }

// Decides whether a message may become a dialog, because Qt widgets may be used only on the
// application's own thread. Without an application object the answer is false, and the text goes
// to QuietMessage instead.
bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The Ferrox route's reply in the answer shape: `output` from the text of `data` when the code
// says success.
QJsonObject normaliseTrans(const LocalReply& reply, Delivery& delivery)
{
    // ParseReply sets delivery as well as the object; anything but Answered is already a finished
    // failure and must pass through unchanged.
    QJsonObject out = ParseReply(reply, delivery);
    if (delivery != Delivery::Answered)
        return out;
    QString error;
    // A failure ("0") or an answer without a code keeps its members as they came, so callers find
    // no `output` made from `data` there.
    if (!out.contains(kCode) || codeOf(out) == QLatin1String("0"))
        return out;
    const QString data = TextOf(out.value(kData));
    if (data.isEmpty())
        return out;
    // The text "null" is a successful answer without content. It becomes an empty object, so that
    // reading members of `output` finds nothing rather than failing to parse.
    if (data == QLatin1String("null")) {
        out.insert(kOutput, QJsonObject());
        return out;
    }
    const QJsonValue output = ParseValue(data, &error);
    // The platform did answer, but its content cannot be read, so the outcome is unknown. Delivery
    // is lowered to SentNoAnswer to keep a caller from taking a money message for refused or never
    // sent.
    if (output.isUndefined()) {
        delivery = Delivery::SentNoAnswer;
        return Failure(error);
    }
    out.insert(kOutput, output);
    return out;
}

// One prescription action by the name callers use and the number it goes out under in 湖北.
// IsRxAction and MapRxAction both read the table, so a row added here changes the recognition of
// an action and its 湖北 number together.
struct RxAction {
    const char* action;
    const char* hubei;
};
constexpr RxAction kRxActions[] = {
    {"rxUploadChk", "7101"}, {"rxFixmedinsSign", "7102"}, {"rxFileUpld", "7103"}, {"rxUndo", "7104"},
    {"rxAuthQuery", "7201"}, {"rxInfoDld", "7204"},       {"rxInfoVerify", "7205"}, {"rxChkUpld", "7206"},
    {"rxSelDrugUpld", "7207"}, {"rxSelDrugWrif", "7208"},
};

// Members the log never holds: the application secret (in 湖北 also in `cainfo`, in 河北 `cainfo`
// carries the card password's cipher), the 重庆 signature, the database password.
const QStringList& droppedFromLog()
{
    static const QStringList names = {QStringLiteral("cainfo"),   QStringLiteral("serv_sign"),
                                      QStringLiteral("appSecret"), QStringLiteral("YB_Secret"),
                                      QStringLiteral("dbPassword")};
    return names;
}

// Declared ahead because redactObject and redactValue call each other: members are followed
// through nested objects and arrays to any depth.
QJsonValue redactValue(const QJsonValue& v);

QJsonObject redactObject(const QJsonObject& o)
{
    QJsonObject out;
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (droppedFromLog().contains(it.key()))
            continue;
        // The card password keeps its key with an empty value, so the log still shows that the
        // member was sent; the names in droppedFromLog vanish with their keys.
        out.insert(it.key(), it.key() == QLatin1String("card_pwd") ? QJsonValue(QString()) : redactValue(it.value()));
    }
    return out;
}

QJsonValue redactValue(const QJsonValue& v)
{
    if (v.isObject())
        return redactObject(v.toObject());
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue& item : v.toArray())
            out.append(redactValue(item));
        return out;
    }
    return v;
}

}  // namespace

// The base opens no reader and leaves `ok` untouched; it only chooses the message for the kind
// that failed. A COM kind gets an error box with the server's name in the detail, a library kind a
// plain notice with the file name in the text. InitInterface also falls back on this when an
// override throws.
ProvinceInterfaces::Opened ProvinceInterfaces::Open(ReaderKind reader, const QString& /*initText*/)
{
    Opened o;
    switch (reader) {
    case ReaderKind::HubeiServer:
    case ReaderKind::SichuanReader:
    case ReaderKind::GuangxiReader:
    case ReaderKind::ShanxiReader:
    case ReaderKind::HeilongjiangReader:
        // A COM server: the creator's error box, naming the server it could not create.
        o.message = reader == ReaderKind::HubeiServer ? QStringLiteral("打开医保接口失败!")
                                                      : QStringLiteral("打开医保读卡接口失败!");
        o.detail = QStringLiteral("无法创建[") + LibraryOf(reader) + QStringLiteral("]");
        o.box = Box::Error;
        break;
    case ReaderKind::ChongqingLibrary:
    case ReaderKind::JiangxiLibrary:
        o.message = QStringLiteral("未能打开医保接口(") + LibraryOf(reader) + QStringLiteral(")!");
        break;
    default:
        o.message = QStringLiteral("未能打开医保读卡器接口(") + LibraryOf(reader) + QStringLiteral(")!");
        break;
    }
    return o;
}

// The base has no library to send through, so it reports NotSent: the caller may rely on nothing
// having left the machine.
QJsonObject ProvinceInterfaces::Call(TransportKind transport, const QString& /*infno*/, const QJsonObject& /*message*/,
                                     Delivery& delivery)
{
    delivery = Delivery::NotSent;
    return Failure(QStringLiteral("未能打开医保接口(") + LibraryOf(transport) + QStringLiteral(")!"));
}

// Both the error texts and the transport overload take their names from here. ReaderKind::None has
// no library and gives an empty string.
QString ProvinceInterfaces::LibraryOf(ReaderKind reader)
{
    switch (reader) {
    case ReaderKind::ChongqingLibrary: return QStringLiteral("SiInterface_hsf.dll");
    case ReaderKind::JiangxiLibrary: return QStringLiteral("fsiapidll.dll");
    case ReaderKind::HubeiServer: return QStringLiteral("yinhai.yh_hb_sctr");
    case ReaderKind::GuangxiReader: return QStringLiteral("YinHai.XJ.Actual.Interface.New");
    case ReaderKind::SichuanReader: return QStringLiteral("YinHai.CHS.InterfaceSCS");
    case ReaderKind::ShanxiReader: return QStringLiteral("YinHai.ShanXi.Interface");
    case ReaderKind::ShaanxiLibrary: return QStringLiteral("readcard.dll");
    case ReaderKind::HeilongjiangReader: return QStringLiteral("SCardDriverHLJ.SCard");
    case ReaderKind::NeimengguLibrary: return QStringLiteral("HeaSecReadInfo.dll");
    case ReaderKind::CardDriver:
    case ReaderKind::CardDriverModes: return QStringLiteral("SSCardDriver.dll");
    case ReaderKind::CardLibrary: return QStringLiteral("SSCard.dll");
    case ReaderKind::None: break;
    }
    return {};
}

// A transport that runs through a province's library shares it with that province's reader, so the
// name is looked up by reader kind. Ferrox is reached over HTTP and gives an empty string.
QString ProvinceInterfaces::LibraryOf(TransportKind transport)
{
    switch (transport) {
    case TransportKind::Hubei: return LibraryOf(ReaderKind::HubeiServer);
    case TransportKind::Chongqing: return LibraryOf(ReaderKind::ChongqingLibrary);
    case TransportKind::Jiangxi: return LibraryOf(ReaderKind::JiangxiLibrary);
    case TransportKind::Ferrox: break;
    }
    return {};
}

const QString TraceCodeQuery::kSql =
    QStringLiteral("select * from JG_JGDTB where DJLX=:DJLX and DJID=:DJID and UID=:UID order by NB");

// Returns the CODE values of one document line in the order of NB. No matching row gives an empty
// list, and duplicate codes are kept as stored.
QStringList TraceCodeQuery::Codes(const QString& DJLX, const QString& DJID, const QString& UID) const
{
    db::Query q(connection_, kSql);
    q.bind(QStringLiteral("DJLX"), DJLX).bind(QStringLiteral("DJID"), DJID).bind(QStringLiteral("UID"), UID).exec();
    QStringList codes;
    while (q.next())
        codes << q.value(QStringLiteral("CODE")).toString();
    return codes;
}

}  // namespace nation

using namespace nation;

TYB_NationApi::TYB_NationApi(TFormDM& dm, std::shared_ptr<ProvinceInterfaces> province)
    : dm_(dm), province_(province ? std::move(province) : std::make_shared<ProvinceLibraries>())
{
    // Attach receives an object whose constructor is still running: AskPassword and the sealed
    // password are set only afterwards, so an implementation may keep the reference but cannot
    // count on those two yet.
    province_->Attach(*this);
    AskPassword = [](const QString& caption, const QString& prompt, QString& value) {
        return InputQueryDialog(caption, prompt, value, 1);
    };
    // The Dispatcher's initialisation hands Ferrox the account set's login: kept sealed here,
    // opened only to build that request.
    const QString password = dm_.MainConnection.params().password;
    if (!password.isEmpty()) {
        try {
            // A failure to seal is remembered instead of thrown, so the object can still be
            // created; OpenDbPassword reports it when the password is actually needed.
            dbPasswordSealed_ = SecretBox::Seal(password);
        } catch (const std::exception& e) {
            dbPasswordError_ = QString::fromUtf8(e.what());
        }
    }
}

TYB_NationApi::~TYB_NationApi() = default;

// Built from the settings at each call, so a changed district takes effect with the next message.
District TYB_NationApi::District() const { return nation::District(dm_.Settings.YB_District); }

// An empty result has two meanings: the connection has no password, which leaves `error`
// untouched, or the password could not be sealed or opened, which fills it. A caller that must
// tell them apart passes an empty `error` and looks at it afterwards.
QString TYB_NationApi::OpenDbPassword(QString* error) const
{
    if (!dbPasswordError_.isEmpty()) {
        if (error)
            *error = QStringLiteral("数据库密码无法保管：") + dbPasswordError_;
        return {};
    }
    if (dbPasswordSealed_.isEmpty())
        return {};
    const std::optional<QString> plain = SecretBox::Open(dbPasswordSealed_);
    if (!plain && error)
        *error = QStringLiteral("数据库密码无法打开");
    return plain.value_or(QString());
}

// The id is the institution's code, the time to the second and the last four digits of a running
// counter. With MsgSeq at 12 the padded text is "000012" and the id ends in "0012"; at 10000 it
// ends in "0000" again, where the time part keeps it apart from earlier ids.
void TYB_NationApi::NewMsgId()
{
    ++MsgSeq;
    MsgId = dm_.Settings.YB_UserId + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) +
            (QStringLiteral("0000") + QString::number(MsgSeq)).right(4);
}

void TYB_NationApi::WriteTransLog(const QString& infno, const QString& title, const QString& text)
{
    if (!dm_.Settings.YB_WriteLog)
        return;
    // A log that cannot be written never fails the transaction.
    try {
        WriteDebugLog(QStringLiteral("UserType"), dm_.Settings.YB_UserType);
        WriteDebugLog(QStringLiteral("ErpVer"), QStringLiteral("Ver26.0813"));
        if (!BillId.isEmpty())
            WriteDebugLog(QStringLiteral("[BillId]"), BillId);
        WriteDebugLog(QStringLiteral("[") + infno + QStringLiteral("]") + title, text);
    } catch (const std::exception&) {
    }
}

void TYB_NationApi::WriteTransLog(const QString& infno, const QString& title, const QJsonObject& message)
{
    // The setting is tested here as well as in the text overload, which spares the redaction and
    // formatting of a message that would not be written.
    if (dm_.Settings.YB_WriteLog)
        WriteTransLog(infno, title, Indented(Redacted(message)));
}

QJsonObject TYB_NationApi::Redacted(const QJsonObject& message) { return redactObject(message); }

// An answer that parses as a JSON object is logged redacted and indented. Everything else, a
// top-level array included, is kept as text and cut at kLoggedTextLength.
QString TYB_NationApi::LoggedAnswer(const QString& answer)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(answer.toUtf8(), &error);
    if (error.error == QJsonParseError::NoError && doc.isObject())
        return Indented(Redacted(doc.object()));
    return answer.left(kLoggedTextLength);
}

// Off the GUI thread no box can be shown, so the text waits in QuietMessage for the caller. The
// same holds for errorBox and longMessage, and a later message replaces an earlier one.
void TYB_NationApi::notice(QWidget* owner, const QString& text)
{
    if (onGuiThread())
        ShowMessageInfo(owner, text, QStringLiteral("提示信息"));
    else
        QuietMessage = text;
}

void TYB_NationApi::errorBox(QWidget* owner, const QString& text, const QString& detail)
{
    if (onGuiThread())
        ShowErrorBox(owner, text, detail);
    else
        QuietMessage = detail.isEmpty() ? text : text + QStringLiteral("，") + detail;
}

void TYB_NationApi::longMessage(const QString& caption, const QString& heading, const QString& text)
{
    if (onGuiThread())
        ShowLongMessage(caption, heading, text);
    else
        QuietMessage = caption + QStringLiteral("，") + heading + QStringLiteral("：") + text;
}

bool TYB_NationApi::IsRxAction(const QString& infno)
{
    for (const RxAction& a : kRxActions)
        if (infno == QLatin1String(a.action))
            return true;
    return false;
}

// Only 湖北 uses numbers for the prescription actions: "rxUndo" becomes "7104" there and stays
// "rxUndo" elsewhere. A name that is not in the table is returned unchanged, so ordinary
// transaction numbers pass through.
QString TYB_NationApi::MapRxAction(const nation::District& district, const QString& action)
{
    if (!district.Is(QStringLiteral("湖北")))
        return action;
    for (const RxAction& a : kRxActions)
        if (action == QLatin1String(a.action))
            return QString::fromLatin1(a.hubei);
    return action;
}

// The hook lets a caller record the message under its id before it leaves; returning false stops
// the sending. Without a hook the message goes out. MsgId must therefore be drawn before this is
// called.
bool TYB_NationApi::beforeSend(const QString& infno)
{
    // A copy: the hook may disarm itself.
    const auto hook = BeforeSend;
    return !hook || hook(infno, MsgId);
}

QJsonObject TYB_NationApi::CallTrans(const QString& infno, const QJsonObject& input, const QString& mdtrtArea,
                                     const QString& insuplcArea, bool isRoot)
{
    // Refused before anything is drawn or sent: the caller's posting would wait on the platform.
    if (db::OpenTransactions() > 0) {
        LastDelivery = Delivery::NotSent;
        return InTransaction(infno);
    }
    NewMsgId();
    // YB_TradeType containing "旧" selects the route on which this class assembles the envelope
    // itself; otherwise only the input is posted and the remaining values travel in the query.
    if (!dm_.Settings.YB_TradeType.contains(QStringLiteral("旧"))) {
        const QString id = MsgId;
        if (!beforeSend(infno)) {
            LastDelivery = Delivery::NotSent;
            return Failure(kNotJournaled);
        }
        QString query = QStringLiteral("infno=") + Enc(infno) + QStringLiteral("&regionCode=") + Enc(mdtrtArea) +
                              QStringLiteral("&areaCode=") + Enc(insuplcArea) + QStringLiteral("&isRoot=") +
                              Flag(isRoot) + QStringLiteral("&bill_id=") + Enc(BillId) + QStringLiteral("&msg_id=") +
                              Enc(id);
        // A message carrying a card password is not to be logged by Ferrox.
        if (QuietLog())
            query += QStringLiteral("&writeLog=0");
        QJsonObject out = MiBusinessApiCall(*this, infno, query, input);
        // A sign-in on the way draws ids of its own; the caller keeps the one its message carried.
        MsgId = id;
        return out;
    }
    // clientBuilt draws an id of its own, and that one is sent and shown to the hook. With MsgSeq
    // at 6 on entry, this method moves it to 7 and clientBuilt to 8, so the message ends in "0008"
    // and MsgId still holds it when the caller reads it.
    return clientBuilt(infno, input, mdtrtArea, insuplcArea, isRoot);
}

// Assembles the full message and picks its transport. `infno` and `mdtrtArea` are taken by value
// because both may be replaced on the way, the first by the 湖北 number and the second by the 黑龙江
// rule.
QJsonObject TYB_NationApi::clientBuilt(QString infno, const QJsonObject& input, QString mdtrtArea,
                                       const QString& insuplcArea, bool isRoot)
{
    const SystemSettings& s = dm_.Settings;
    const nation::District district = District();
    // Must be determined before the mapping: in 湖北 the name turns into a number that IsRxAction
    // does not know, and the input would then miss its `data` wrapper below.
    const bool isRx = IsRxAction(infno);
    const QString asked = infno;
    infno = MapRxAction(district, infno);
    NewMsgId();
    // The hook gets the name the caller used, not the mapped one, so it can recognise its own
    // transaction in every district.
    if (!beforeSend(asked)) {
        LastDelivery = Delivery::NotSent;
        return Failure(kNotJournaled);
    }

    QJsonObject message;
    if (isRoot) {
        // The caller supplies the complete message, so no envelope is built and the area rules
        // below do not apply. The id drawn above is not written into it; the province members
        // added further down still are.
        message = input;
    } else {
        const QString heilongjiang = QStringLiteral("233100");
        // With "1" as the second character of YB_TradeType, a person insured under this area code
        // is also treated under it, whatever treatment area the caller gave. The insured area
        // counts from the argument or from the stored InsuplcAdmdvs.
        if (district.Is(QStringLiteral("黑龙江")) && s.YB_TradeType.mid(1, 1) == QLatin1String("1") &&
            (insuplcArea == heilongjiang || InsuplcAdmdvs == heilongjiang))
            mdtrtArea = heilongjiang;
        // The insured area falls back step by step: the argument, then the area stored in
        // InsuplcAdmdvs, then the institution's own. With an empty argument and nothing stored,
        // insured and institution area are the same.
        QString insuplc = !insuplcArea.isEmpty()     ? insuplcArea
                          : !InsuplcAdmdvs.isEmpty() ? InsuplcAdmdvs
                                                     : MdtrtareaAdmvs;
        const QString mdtrt = !mdtrtArea.isEmpty() ? mdtrtArea : MdtrtareaAdmvs;
        QString recer;
        // The receiver depends on the treatment area, so this has to follow the fallback above. An
        // empty area is excluded first, as it would say nothing about LocalAdmdvs.
        if (district.Among(QStringLiteral("内蒙古")) && !mdtrt.isEmpty() && LocalAdmdvs.contains(mdtrt)) {
            recer = QStringLiteral("ydjypt");
        } else if (district.Is(QStringLiteral("湖北"))) {
            recer = QStringLiteral("1");
            if (infno == QLatin1String("5206"))
                insuplc = mdtrt;
        } else {
            recer = QStringLiteral("MBS_LOCAL");
        }
        // 山东 names the transaction number `info`; only the key differs, the other envelope members
        // are the same.
        message = Envelope(district.Is(QStringLiteral("山东")) ? QStringLiteral("info") : QStringLiteral("infno"), infno,
                           insuplc, mdtrt, recer);
        message.insert(kInput, input);
    }

    switch (district.Transport()) {
    case TransportKind::Hubei:
        // From the caller's input, also when it is the whole message.
        if (isRx)
            message.insert(kInput, QJsonObject{{kData, input}});
        else if (infno == QLatin1String("1608") || infno == QLatin1String("1618"))
            message.insert(kInput, TextOf(input.value(kData)));
        // Replaces the `cainfo` that Envelope filled from CaInfo, since inserting an existing key
        // overwrites its value. It has to come after the envelope.
        message.insert(QStringLiteral("cainfo"), s.YB_Secret);
        return provinceCall(TransportKind::Hubei, infno, message);
    case TransportKind::Chongqing:
        message.insert(QStringLiteral("serv_code"), QStringLiteral("PH00003"));
        message.insert(QStringLiteral("serv_sign"), s.YB_ServSign);
        return provinceCall(TransportKind::Chongqing, infno, message);
    case TransportKind::Jiangxi:
        return provinceCall(TransportKind::Jiangxi, infno, message);
    case TransportKind::Ferrox:
        break;
    }
    return ferroxTrans(infno, message);
}

// Fills the members common to the client-built messages from settings, operator and session. It
// reads the current MsgId and SignNo, so NewMsgId must have run, and a sign-in number is present
// only after EnsureSignedIn succeeded. The caller adds `input`.
QJsonObject TYB_NationApi::Envelope(const QString& infnoKey, const QString& infno, const QString& insuplcArea,
                                     const QString& mdtrtArea, const QString& recerSysCode) const
{
    const SystemSettings& s = dm_.Settings;
    QJsonObject message;
    message.insert(infnoKey, infno);
    message.insert(QStringLiteral("msgid"), MsgId);
    message.insert(QStringLiteral("insuplc_admdvs"), insuplcArea);
    message.insert(QStringLiteral("mdtrtarea_admvs"), mdtrtArea);
    message.insert(QStringLiteral("recer_sys_code"), recerSysCode);
    message.insert(QStringLiteral("dev_no"), QString());
    message.insert(QStringLiteral("dev_safe_info"), QString());
    message.insert(QStringLiteral("cainfo"), CaInfo);
    message.insert(QStringLiteral("signtype"), SignType);
    message.insert(QStringLiteral("infver"), QStringLiteral("V1.0"));
    message.insert(QStringLiteral("opter_type"), QStringLiteral("1"));
    message.insert(QStringLiteral("opter"), dm_.OperatorCode);
    message.insert(QStringLiteral("opter_name"), dm_.OperatorName);
    message.insert(QStringLiteral("inf_time"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    message.insert(QStringLiteral("fixmedins_code"), s.YB_UserId);
    message.insert(QStringLiteral("fixmedins_name"), s.YB_UserName);
    message.insert(QStringLiteral("sign_no"), SignNo);
    return message;
}

QJsonObject TYB_NationApi::provinceCall(TransportKind transport, const QString& infno, const QJsonObject& message)
{
    // The request is logged before the call, so that it is on record even when the library does
    // not come back with an answer.
    WriteTransLog(infno, QStringLiteral("入参"), message);
    QJsonObject out;
    Delivery delivery = Delivery::NotSent;
    try {
        out = province_->Call(transport, infno, message, delivery);
    } catch (const std::exception& e) {
        // The library may have sent it before it failed.
        delivery = Delivery::SentNoAnswer;
        out = Failure(QString::fromUtf8(e.what()));
    }
    // 湖北 logs the server's own answer, not this reshaped one.
    if (transport != TransportKind::Hubei)
        WriteTransLog(infno, QStringLiteral("出参"), out);
    // Set last, after logging, from what the library or the exception branch decided; callers read
    // it together with the returned answer.
    LastDelivery = delivery;
    return out;
}

// Posts the client-built message to the local service, with the district and application settings
// in the query. Logging there is asked for only when the setting is on and the message is not
// marked quiet.
QJsonObject TYB_NationApi::ferroxTrans(const QString& infno, const QJsonObject& message)
{
    const SystemSettings& s = dm_.Settings;
    const QString url = s.YB_ServiceAddress + QStringLiteral("/MI_NationTrans?district=") + Enc(District().Key()) +
                        QStringLiteral("&appId=") + Enc(s.YB_AppId) + QStringLiteral("&appSecret=") + Enc(s.YB_Secret) +
                        QStringLiteral("&infno=") + Enc(infno) + QStringLiteral("&billId=") + Enc(BillId) +
                        QStringLiteral("&writeLog=") + Flag(s.YB_WriteLog && !QuietLog()) +
                        QStringLiteral("&useBatchId=") +
                        Flag(s.RKPH_Auto);
    Delivery delivery = Delivery::NotSent;
    QJsonObject out = normaliseTrans(PostLocal(url, message), delivery);
    LastDelivery = delivery;
    return out;
}

// Auxiliary actions, sent to a different local path than transactions. No message id is drawn and
// BeforeSend is not consulted, so MsgId still belongs to the last transaction.
QJsonObject TYB_NationApi::CallHelper(const QString& action, const QJsonObject& params)
{
    const SystemSettings& s = dm_.Settings;
    if (!s.YB_TradeType.contains(QStringLiteral("旧")))
        return MiAssistantCall(*this, action, true, params);
    if (db::OpenTransactions() > 0) {
        LastDelivery = Delivery::NotSent;
        return InTransaction(action);
    }
    const QString url = s.YB_ServiceAddress + QStringLiteral("/MI_NationHelper?action=") + Enc(action) +
                        QStringLiteral("&writeLog=") + Flag(s.YB_WriteLog && !QuietHelper);
    Delivery delivery = Delivery::NotSent;
    QJsonObject out = ParseReply(PostLocal(url, params), delivery);
    LastDelivery = delivery;
    return out;
}

// `data` is a copy, so completing it leaves the caller's object alone. The newer trade type passes
// it on as it came; the other routes fill in the institution's members first.
QJsonObject TYB_NationApi::CallECCode(const QString& transType, QJsonObject data)
{
    const SystemSettings& s = dm_.Settings;
    if (!s.YB_TradeType.contains(QStringLiteral("旧")))
        return MiECCodeApiCall(*this, transType, data);
    // The institution's members complete the request; a member the call set itself (the
    // settlement notice's "*" office) stays as the call set it.
    const std::pair<QString, QString> completion[] = {
        {QStringLiteral("orgId"), s.YB_UserId},           {QStringLiteral("businessType"), QStringLiteral("02121")},
        {QStringLiteral("operatorId"), dm_.OperatorCode}, {QStringLiteral("operatorName"), dm_.OperatorName},
        {QStringLiteral("officeId"), dm_.OperatorDept},   {QStringLiteral("officeName"), dm_.OperatorDept},
        {QStringLiteral("deviceType"), QString()},
    };
    for (const auto& [key, value] : completion)
        if (!data.contains(key))
            data.insert(key, value);
    if (District().Is(QStringLiteral("湖北"))) {
        // In 湖北 the request travels inside transaction 6101 and the reply's OutData is lifted into
        // `output`, so callers read the same shape as elsewhere. When OutData is absent, inserting
        // the undefined value removes `output` altogether. CallTrans makes its own check for an
        // open transaction and sets LastDelivery.
        QJsonObject out = CallTrans(QStringLiteral("6101"), QJsonObject{{QStringLiteral("InData"), data}});
        out.insert(kOutput, out.value(kOutput).toObject().value(QStringLiteral("OutData")));
        return out;
    }
    if (db::OpenTransactions() > 0) {
        LastDelivery = Delivery::NotSent;
        return InTransaction(transType);
    }
    const QString url = s.YB_ServiceAddress + QStringLiteral("/MI_NationCode?url=") + Enc(s.YB_ECCodeAddress) +
                        QStringLiteral("&orgId=") + Enc(s.YB_UserId) + QStringLiteral("&transType=") + Enc(transType) +
                        QStringLiteral("&writeLog=") + Flag(s.YB_WriteLog);
    const LocalReply reply = PostLocal(url, data);
    if (reply.failed) {
        // A failed post may still have left the machine; UnansweredDelivery derives from the reply
        // which of the two it was.
        LastDelivery = UnansweredDelivery(reply);
        return Failure(reply.error);
    }
    Delivery delivery = Delivery::NotSent;
    QJsonObject out = ParseReply(reply, delivery);
    // Takes delivery along with the answer, so LastDelivery may only be stored after this step.
    OutputFromData(out, delivery);
    LastDelivery = delivery;
    return out;
}

bool TYB_NationApi::IsBatchDistrict() const
{
    return District().Among(lists::Batch);
}

// Stops at the first missing setting and names it to the user. A complete check is remembered in
// SettingsChecked, after which neither the settings nor the area code are read again while the
// flag stays set.
bool TYB_NationApi::CheckSettings(QWidget* owner)
{
    if (SettingsChecked)
        return true;
    const SystemSettings& s = dm_.Settings;
    const nation::District district = District();
    auto refuse = [this, owner](const QString& what, bool mark) {
        const QString end = mark ? QStringLiteral("]!") : QStringLiteral("]");
        notice(owner, QStringLiteral("请先在[账套选项-医保]中填写[") + what + end);
        return false;
    };
    if (s.YB_UserId.isEmpty())
        return refuse(QStringLiteral("定点医疗机构编码"), true);
    if (s.YB_UserName.isEmpty())
        return refuse(QStringLiteral("定点医疗机构名称"), true);
    if (s.YB_CenterCode.isEmpty())
        return refuse(QStringLiteral("定点医疗机构行政区划"), true);
    if (district.isEmpty())
        return refuse(QStringLiteral("所在地区"), true);
    bool cardCheck = true;
    // 湖北 needs only the secret and no card address. Districts in NoAppKeys need neither keys nor
    // card address, those in NoAppKeysButCard skip the keys but keep the card check, and the rest
    // need both keys. The card address is then demanded only where lists::CardAddress names the
    // district.
    if (district.Is(QStringLiteral("湖北"))) {
        if (s.YB_Secret.isEmpty())
            return refuse(QStringLiteral("应用秘钥(AppSecret)"), false);
        cardCheck = false;
    } else if (district.Among(lists::NoAppKeys)) {
        cardCheck = false;
    } else if (!district.Among(lists::NoAppKeysButCard)) {
        if (s.YB_AppId.isEmpty())
            return refuse(QStringLiteral("应用账号(AppId或AK)"), false);
        if (s.YB_Secret.isEmpty())
            return refuse(QStringLiteral("应用秘钥(AppSecret或SK)"), false);
    }
    if (cardCheck && s.YB_CardAddress.isEmpty() && district.Among(lists::CardAddress))
        return refuse(QStringLiteral("读卡初始化地址"), true);
    if (s.YB_ECCodeAddress.isEmpty() && district.Among(lists::ECCodeAddress))
        return refuse(QStringLiteral("电子凭证服务地址"), false);
    // Only the part before the first "|" is the area code: "A|B" gives "A", and a value without a
    // bar is taken whole. clientBuilt falls back on this, so the check has to pass before messages
    // are sent.
    MdtrtareaAdmvs = s.YB_CenterCode.section(u'|', 0, 0);
    SettingsChecked = true;
    return true;
}

// Run at the start of an operation. The reader is opened once and remembered in InterfaceReady;
// the lines at the end run at each successful call. A call without need of a reader can succeed
// while InterfaceReady stays false, and a later call that needs one opens it then.
bool TYB_NationApi::InitInterface(QWidget* owner, bool needCardReader)
{
    if (!CheckSettings(owner))
        return false;
    if (!InterfaceReady) {
        const SystemSettings& s = dm_.Settings;
        const nation::District district = District();
        const DistrictProfile* profile = district.Profile();
        ReaderKind reader = ReaderKind::CardLibrary;
        bool always = false;
        // The order decides: districts that are always ready need no reader, then a district's own
        // profile applies, then the shared card driver list. What matches none of these uses the
        // general card library.
        if (district.Among(lists::ReadyAlways)) {
            reader = ReaderKind::None;
            always = true;
        } else if (profile) {
            reader = profile->reader;
            always = profile->readerAlways;
        } else if (district.Among(lists::CardDriver)) {
            reader = ReaderKind::CardDriver;
        }
        // A reader opens when the district demands it at any time or this call needs the card. The
        // 湖北 server is the exception: it is opened only under the "旧" trade type.
        const bool opens = (always || needCardReader) &&
                           !(reader == ReaderKind::HubeiServer && !s.YB_TradeType.contains(QStringLiteral("旧")));
        if (opens && reader == ReaderKind::None) {
            InterfaceReady = true;
        } else if (opens) {
            QString initText;
            if (reader == ReaderKind::NeimengguLibrary) {
                const QString address = s.YB_CardAddress;
                if (address.startsWith(u'{')) {
                    initText = address;
                } else {
                    // The address is split at its first colon: "host:7000" gives IP "host" and
                    // PORT "7000", while a bare "7000" gives an empty IP and PORT "7000". A
                    // setting beginning with "{" is taken as finished JSON and passed on
                    // untouched.
                    const qsizetype colon = address.indexOf(u':');
                    initText = CompactInOrder({
                        {QStringLiteral("IP"), colon < 0 ? QString() : address.left(colon)},
                        {QStringLiteral("PORT"), colon < 0 ? address : address.mid(colon + 1)},
                        {QStringLiteral("TIMEOUT"), QStringLiteral("500")},
                        {QStringLiteral("LOG_PATH"),
                         QDir::toNativeSeparators(QDir(dm_.ProgramFolder).filePath(QStringLiteral("Log")))},
                    });
                }
            }
            ProvinceInterfaces::Opened opened;
            try {
                opened = province_->Open(reader, initText);
            } catch (const std::exception& e) {
                // A vendor layer that throws is still a reader that did not open.
                opened = province_->ProvinceInterfaces::Open(reader, initText);
                opened.detail = QString::fromUtf8(e.what());
                opened.box = ProvinceInterfaces::Box::Error;
            }
            if (!opened.ok) {
                if (opened.box == ProvinceInterfaces::Box::Error)
                    errorBox(owner, opened.message, opened.detail);
                else
                    notice(owner, opened.message);
                return false;
            }
            InterfaceReady = true;
        }
    }
    // The bill id goes into the log and the query of later messages. It is emptied so that a new
    // operation does not carry the previous bill's id; a caller sets BillId after this call, not
    // before.
    BillId.clear();
    IsTest = dm_.IniDefault && dm_.IniDefault->ReadBool(QStringLiteral("YB"), QStringLiteral("IsTest"), false);
    TraceCodeQuery = std::make_unique<nation::TraceCodeQuery>(dm_.MainConnection);
    return true;
}

// Signs in at most once while SignNo is held; only an empty number leads to a 9001. False means no
// number was obtained, and the caller should not go on to a transaction that needs one.
bool TYB_NationApi::EnsureSignedIn(QWidget* owner)
{
    if (!SignNo.isEmpty())
        return true;
    const nation::District district = District();
    const bool shandong = district.Is(QStringLiteral("山东"));
    const QJsonObject signIn{
        {QStringLiteral("opter_no"), district.Is(QStringLiteral("安徽")) ? QStringLiteral("888888") : dm_.OperatorCode},
        {QStringLiteral("mac"), QStringLiteral("aa-bb-cc-dd-ee-ff-gg")},
        {QStringLiteral("ip"), QStringLiteral("127.0.0.1")},
    };
    // 山东 wraps the request in `data` and answers in `result`; elsewhere the names are `signIn` and
    // `signinoutb`. Both sides must be switched together.
    const QJsonObject input{{shandong ? kData : QStringLiteral("signIn"), signIn}};
    const QJsonObject out = CallTrans(QStringLiteral("9001"), input);
    if (codeOf(out) != QLatin1String("1")) {
        errorBox(owner, QStringLiteral("签到失败"), TextOf(out.value(kMessage)));
        return false;
    }
    const QJsonValue holder = out.value(kOutput).toObject().value(shandong ? QStringLiteral("result")
                                                                           : QStringLiteral("signinoutb"));
    const QJsonValue signNo = holder.toObject().value(QStringLiteral("sign_no"));
    // The code said success, but no usable number came with it. The whole answer is shown, since
    // its message alone would not explain what is missing.
    if (!holder.isObject() || !(signNo.isString() || signNo.isDouble())) {
        longMessage(QStringLiteral("签到失败"), QStringLiteral("Api返回结果"), Indented(out));
        return false;
    }
    SignNo = TextOf(signNo);
    return !SignNo.isEmpty();
}

// Without a number there is nothing to sign out and nothing is sent. The number is dropped only
// when the platform confirms with "1"; after a refusal or a lost answer it stays, so the sign-out
// can be repeated and EnsureSignedIn still treats the session as open.
void TYB_NationApi::SignOut()
{
    if (SignNo.isEmpty())
        return;
    const QJsonObject input{{QStringLiteral("signOut"), QJsonObject{{QStringLiteral("sign_no"), SignNo},
                                                                   {QStringLiteral("opter_no"), dm_.OperatorCode}}}};
    const QJsonObject out = CallTrans(QStringLiteral("9002"), input);
    if (codeOf(out) == QLatin1String("1"))
        SignNo.clear();
}
