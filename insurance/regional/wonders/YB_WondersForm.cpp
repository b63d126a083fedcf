/*
 * Carries a till's insurance work to the web service: card reading, settlement and refund, filing
 * of medicines and pharmacists, uploads of purchases and sales, and the day's reconciliation.
 * EnsureReady settles the mode and loads the driver; ReadCard or RefreshVerifyCode then leaves
 * serial number, verify code and version in members, which BuildRequest copies into an envelope
 * for SendRequest to post. The person read from the card stays in dm_.InsuredPerson for the later
 * steps. The smart review runs beside this on an address of its own. Failures are shown to the
 * user and returned as false, except that a settlement or refund without an answer throws
 * LostAnswer.
 */
#include "YB_WondersForm.h"

#include "RegionalCardholder.h"
#include "RegionalText.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "docs/Rounding.h"
#include "lists/ListPaging.h"
#include "net/Http.h"
#include "report/CustomPlans.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/MsgUtils.h"

#include <QApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QStringList>
#include <QUuid>

#include <utility>

using wonders::JsonArray;
using wonders::JsonObject;

namespace {

const QString kHint = QStringLiteral("提示");
const QString kHintColon = QStringLiteral("提示：");

// One factory for the whole process, made on first use. While it is empty, LoadCardDriver goes to
// the real library.
wonders::CardDriverFactory& factory()
{
    static wonders::CardDriverFactory f;
    return f;
}

// Trimmed, so that a column holding nothing but blanks counts as empty in the tests for a missing
// prescription, pharmacist or code.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A line's amount as the services read it: shortest form, no thousands separator.
QString number(const QVariant& v) { return v.isNull() ? QStringLiteral("0") : regional::ShortNumber(v.toDouble()); }

// A stored time as "yyyymmddhhnnss"; empty when none.
QString stampText(const QVariant& v)
{
    const QDateTime t = db::toDateTime(v);
    return t.isValid() ? t.toString(QStringLiteral("yyyyMMddHHmmss")) : QString();
}

double amount(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// The pages of every filing and upload.
constexpr int kPageSize = 50;

// The pharmacist filing's members and their BM_YG columns, in the order the service reads them.
const char* const kPharmacistMembers[][2] = {
    {"aac003", "MC"},
    {"bka633", "医护人员类别"},
    {"aac004", "性别"},
    {"aac058", "证件类型"},
    {"aac147", "证件号码"},
    {"aae005", "DH"},
    {"bkc322", "现从事专业名称"},
    {"aac005", "民族"},
    {"aac011", "学历"},
    {"aac183", "所学的专业名称"},
    {"bkc323", "医药师执业证书编码"},
    {"bke955", "医药师资格证编码"},
    {"akc055", "医师执业范围代码"},
    {"bcc950", "医生执业资格证中的医师级别"},
    {"bcc955", "医生执业资格证中的执业类别"},
    {"bkc324", "多点执业标志"},
    {"bkc332", "药师类别"},
    {"bkc333", "药师执业类别"},
    {"bkc334", "药师执业范围"},
    {"bkc335", "执业药师注册证编号"},
    {"akf001", "所属科室编码"},
    {"acc501", "BM"},
    {"bkc321", "在职与否"},
    {"ckc302", "处方资格标识"},
    {"bkc325", "门诊大病医师标识"},
    {"aae030", "开始日期"},
};

QString dayText(const QVariant& v)
{
    // A value that converts to a date is formatted directly. Anything else is taken as text, loses
    // its dashes and keeps eight characters, so yyyy-mm-dd hh:nn still ends as yyyymmdd.
    const QDateTime t = v.toDateTime();
    return t.isValid() ? t.toString(QStringLiteral("yyyyMMdd")) : text(v).remove(u'-').left(8);
}

// Sent and then no answer: the peer may have acted on it. A refused connection or an error status
// is a plain failure.
bool lost(const net::HttpError& e) { return e.mayHaveReached() && !e.cause().startsWith(QLatin1String("HTTP ")); }

// The mouse shows the busy cursor while a service is asked.
struct BusyCursor {
    BusyCursor()
    {
        // Without a QApplication there is no cursor to change. The destructor makes the same test,
        // because Qt keeps override cursors on a stack and each set needs its restore, also when
        // an exception leaves the scope.
        if (qApp && qobject_cast<QApplication*>(qApp))
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor()
    {
        if (qApp && qobject_cast<QApplication*>(qApp))
            QApplication::restoreOverrideCursor();
    }
};

// Posts a body with no content type (as the services expect) and gives the answer's bytes.
QByteArray post(const QString& url, const QString& body)
{
    net::HttpRequest r;
    r.method = "POST";
    r.url = url;
    r.body = body.toUtf8();
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray()));  // empty: the transport adds none
    // An HttpError is left to the callers: SendRequest may turn it into a LostAnswer,
    // CallSmartService makes it a plain error text.
    return net::Send(r).body;
}

// The medicine's insurance code and standard code as BM_YP keeps them; empty for one it lacks.
std::pair<QString, QString> insuranceCodes(db::Connection& c, const QString& code)
{
    db::Query q(c, QStringLiteral("select YBBM, YJBM from BM_YP where BM=:bm"));
    q.bind(QStringLiteral("bm"), code);
    q.exec();
    if (!q.next())
        return {};
    return {text(q.value(0)), text(q.value(1))};
}

}  // namespace

TFormYB_Wonders::TFormYB_Wonders(TFormDM& dm) : dm_(dm) {}

TFormYB_Wonders::~TFormYB_Wonders() = default;

// Has to be called before the first EnsureReady of a form to matter there, since LoadCardDriver
// keeps a driver it already has.
void TFormYB_Wonders::SetDriverFactory(wonders::CardDriverFactory f) { factory() = std::move(f); }

// No ini file and no such key both give empty text, which callers treat as not set.
QString TFormYB_Wonders::setting(const char* key) const
{
    return dm_.IniDefault ? dm_.IniDefault->ReadString(QStringLiteral("YB"), QLatin1String(key), QString()).trimmed()
                          : QString();
}

// A failed load leaves driver_ null, so the next call tries again.
bool TFormYB_Wonders::LoadCardDriver()
{
    if (driver_)
        return true;
    QString reason;
    driver_ = factory() ? factory()(reason) : wonders::LoadCardDriverLibrary(dm_.ProgramFolder, reason);
    return driver_ != nullptr;
}

// Runs its tests until all of them pass once, then answers true at once. initialized_ is set last,
// so a user who fills in the missing setting can simply try again. After that the mode flags are
// not read anew, and a changed service address or IsTest has no effect on this form.
bool TFormYB_Wonders::EnsureReady(QWidget* owner)
{
    if (initialized_)
        return true;
    if (dm_.Settings.YB_UserId.trimmed().isEmpty()) {
        MsgBox(owner, QStringLiteral("请先在[账套选项-医保]中输入[机构编号]"), kHint, mb::IconWarning);
        return false;
    }
    if (dm_.Settings.YB_Secret.isEmpty()) {
        MsgBox(owner, QStringLiteral("请先在[账套选项-医保]中输入[秘钥](智慧医保专用)"), kHint, mb::IconWarning);
        return false;
    }
    // Comes before the test mode is looked at, so a till running on test values needs the driver
    // library too.
    if (!LoadCardDriver()) {
        MsgBox(owner, QStringLiteral("打开医保读卡接口(SSCardDriver_SZ.dll)失败！"), kHint, mb::IconWarning);
        return false;
    }
    // The comparison is case-sensitive. The flag comes from the settlement address but also
    // decides how the smart service's answers are unwrapped.
    isWebService_ = dm_.Settings.YB_ServiceAddress.contains(QLatin1String("webService"));
    isTest_ = dm_.IniDefault && dm_.IniDefault->ReadBool(QStringLiteral("YB"), QStringLiteral("IsTest"), false);
    useCardReader_ = true;
    if (isTest_) {
        medicalCertNo_ = setting("MedicalCode");
        dm_.InsuredPerson.AreaCode = setting("AreaCode");
        // Test mode replaces the reader only when both a medical code and an area code are set;
        // with one of them missing the card is read as usual and overwrites what was taken here.
        if (!medicalCertNo_.isEmpty() && !dm_.InsuredPerson.AreaCode.isEmpty()) {
            useCardReader_ = false;
            transVersion_ = QStringLiteral("V0.2");
            verifyCode_ = setting("TestVerifyCode");
        }
    }
    initialized_ = true;
    return true;
}

QString TFormYB_Wonders::NewSerialNumber()
{
    return wonders::NewSerialNumber(dm_.Settings.YB_UserId.trimmed(), QDateTime::currentDateTime());
}

// Settlement and refund both derive the visit number here, and the refund names the settled visit
// by it, so a change would cut off sales settled earlier. Institution "31" and sale
// "XSABCDEFGHIJKLMN" give "31ABCDEFGHIJKLMN"; a sale number of 14 characters or fewer is kept
// whole.
QString TFormYB_Wonders::visitNumber(const QString& saleId) const
{
    return dm_.Settings.YB_UserId.trimmed() + saleId.right(14);
}

// Prepares the members that BuildRequest copies, for requests that do not follow a card reading.
bool TFormYB_Wonders::RefreshVerifyCode(QWidget* owner)
{
    if (!EnsureReady(owner))
        return false;
    // Drawn before the test-mode exit, so test requests get a new number each time as well.
    serialNumber_ = NewSerialNumber();
    if (!useCardReader_)
        return true;  // the test terminal's values stay
    // The driver is given the same serial number that the envelope will carry, so the verify code
    // and the request belong together.
    const QString input = QStringLiteral("MZ001|") + serialNumber_ + u'|' + dm_.Settings.YB_UserId.trimmed() + u'|';
    QByteArray output;
    if (driver_->verifyCode(regional::ToGbk(input), output) != 0) {
        MsgBox(owner, QStringLiteral("获取交易验证码和版本号失败!"), kHint, mb::IconWarning);
        return false;
    }
    // An output "a|b|c" gives the verify code "a|b" and the version "c". value() returns empty
    // text for a part that is not there, so a short output raises no error at this point.
    const QStringList v = regional::FromGbk(output).split(u'|');
    verifyCode_ = v.value(0) + u'|' + v.value(1);
    transVersion_ = v.value(2);
    return true;
}

// Stamps the current time but takes serial number, verify code, version and device from the
// members as they stand. The caller therefore has to run ReadCard or RefreshVerifyCode first;
// otherwise the values of the previous request go out again.
wonders::Envelope TFormYB_Wonders::BuildRequest(const QString& transType, const JsonObject& body) const
{
    wonders::Envelope e;
    e.transTime = wonders::TransTime(QDateTime::currentDateTime());
    e.transType = transType;
    e.transVersion = transVersion_;
    e.serialNumber = serialNumber_;
    e.cardArea = dm_.InsuredPerson.AreaCode;
    e.hospitalCode = dm_.Settings.YB_UserId.trimmed();
    e.operatorCode = dm_.OperatorCode;
    e.operatorName = dm_.OperatorName;
    e.transBody = body;
    e.verifyCode = verifyCode_;
    e.extendDeviceId = extendDeviceId_;
    return e;
}

// Returns true with answerBody filled, or false with the reason in error and answerBody untouched.
// error may carry the service's message on success too, so callers go by the return value.
bool TFormYB_Wonders::SendRequest(const wonders::Envelope& request, QString& error, QJsonObject& answerBody,
                                  bool moneyMoves)
{
    // Ends with this method, so the busy cursor is gone before a caller opens its message box.
    const BusyCursor busy;
    QByteArray reply;
    try {
        reply = post(dm_.Settings.YB_ServiceAddress.trimmed(), request.object().text());
    } catch (const net::HttpError& e) {
        // False tells the caller that nothing was settled. When a request that moves money was
        // sent and no answer came, that cannot be said, and the exception keeps the two cases
        // apart.
        if (moneyMoves && lost(e))
            throw insurance::LostAnswer(request.transType + QStringLiteral("没有回答：") + e.message());
        error = e.message();
        return false;
    }
    const wonders::Answer a = wonders::ReadAnswer(reply, isWebService_);
    error = a.error;
    if (a.ok)
        answerBody = a.body;
    return a.ok;
}

// Reads the card, asks the service for the person behind it, looks up the member card and sends
// the smart reminder. Besides its results it leaves the serial number, verify code, version,
// device and medicalCertNo_ in the members, and SettleAtCheckout sends its request with these.
bool TFormYB_Wonders::ReadCard(QWidget* owner, QString& memberCard, QString& cardNumber, int mode)
{
    if (!EnsureReady(owner))
        return false;
    serialNumber_ = NewSerialNumber();
    InsuredPerson& p = dm_.InsuredPerson;
    // In test mode the area, version, verify code and medicalCertNo_ set by EnsureReady are used
    // as they are, and the driver is not called.
    if (useCardReader_) {
        const QString input =
            QStringLiteral("XX001|") + NewSerialNumber() + u'|' + dm_.Settings.YB_UserId.trimmed() + u'|';
        const QByteArray in = regional::ToGbk(input);
        QByteArray output;
        // The card is read twice with the same input. The second output is the one parsed, and a
        // refusal in either pass ends the reading.
        for (int pass = 0; pass < 2; ++pass)
            if (driver_->readCardBas(1, in, output) != 0) {
                MsgBox(owner, QStringLiteral("读卡失败!") + regional::FromGbk(output), kHint, mb::IconWarning);
                return false;
            }
        // The positions are fixed by the driver's output. Part 12 lies between the two halves of
        // the verify code, 11 and 13, so these cannot be cut out as one piece. Parts missing at
        // the end come out empty.
        const QStringList v = regional::FromGbk(output).split(u'|');
        p.AreaCode = v.value(0);
        extendDeviceId_ = v.value(10);
        verifyCode_ = v.value(11) + u'|' + v.value(13);
        medicalCertNo_ = v.value(12);
        transVersion_ = v.value(14);
    }
    JsonObject body;
    body.set(QStringLiteral("aaz500"), medicalCertNo_)
        .set(QStringLiteral("bzz269"), dm_.Settings.YB_Password)
        .set(QStringLiteral("alc005"), QString());
    QString error;
    QJsonObject answer;
    // The driver's output names no person; the fields below come from this answer.
    if (!SendRequest(BuildRequest(QStringLiteral("XX001"), body), error, answer)) {
        MsgBox(owner, QStringLiteral("读取个人基本信息失败,") + error, kHintColon, mb::IconWarning);
        return false;
    }
    p.PersonNumber = wonders::MemberText(answer, QStringLiteral("aac999"));
    p.PersonCode = wonders::MemberText(answer, QStringLiteral("aac002"));
    p.PersonName = wonders::MemberText(answer, QStringLiteral("aac003"));
    p.PersonSex = wonders::MemberText(answer, QStringLiteral("aac004"));
    p.PersonAge = wonders::MemberText(answer, QStringLiteral("bae093"));
    p.PersonBirthDate = wonders::MemberText(answer, QStringLiteral("aac006"));
    p.AccountBalance = wonders::MemberNumber(answer, QStringLiteral("aae240"));

    regional::FindMemberCard(dm_, p.PersonNumber, memberCard, cardNumber);
    // The box is for a balance inquiry; other modes read the card without it.
    if (mode == 1)
        MsgBox(owner,
               QStringLiteral("持卡人姓名：") + p.PersonName + u'\r' + QStringLiteral("账户余额：") +
                   regional::ShortNumber(p.AccountBalance) + u'\r' + QStringLiteral("发卡地区行政区划代码：") + p.AreaCode,
               kHint, mb::IconWarning);
    // Has to follow the assignments above, as the reminder is built from the person's fields. When
    // it fails, the whole reading fails.
    if (!SmartRemind(owner)) {
        p.PersonCode.clear();  // the payment asks for the card again
        return false;
    }
    return true;
}

// Finds the insurance code by the employee's name, because a prescription's SFYS holds what BM_YG
// keeps in MC. The code gets there through FilePharmacistPage; empty means not filed yet, and
// BuildSettlementBody then refuses to settle.
QString TFormYB_Wonders::staffCode(const QString& name) const
{
    db::Connection& c = dm_.MainConnection;
    try {
        const db::Name column = db::Name::column(c, db::Name("BM_YG"), QStringLiteral("医护人员编码"));
        return text(db::scalar(c, QStringLiteral("select ") + column.sql(c.dialect()) + QStringLiteral(" from BM_YG where MC=:mc"),
                               {{QStringLiteral("mc"), name}}));
    } catch (const db::DbError&) {
        return QString();  // a set without the column has filed nobody
    }
}

// The members that open both smart requests. Callers append their own to the returned object, so
// these come first in the text.
JsonObject TFormYB_Wonders::smartHead() const
{
    JsonObject o;
    // One reading of the clock serves the serial number and operate_time, so both tell the same
    // moment.
    const QDateTime now = QDateTime::currentDateTime();
    // operate_ip is a constant and operate_mac a new GUID for every request, so neither can be
    // used to trace a request to a till. The serial number is drawn directly and leaves
    // serialNumber_ alone, which still belongs to the card reading.
    o.set(QStringLiteral("tran_serial_no"), wonders::NewSerialNumber(dm_.Settings.YB_UserId.trimmed(), now))
        .set(QStringLiteral("operate_ip"), QStringLiteral("192.168.0.1"))
        .set(QStringLiteral("operate_mac"), QUuid::createUuid().toString(QUuid::WithBraces).toUpper())
        .set(QStringLiteral("operate_machine_code"), QString())
        .set(QStringLiteral("operate_person_code"), dm_.OperatorCode)
        .set(QStringLiteral("operate_person_name"), dm_.OperatorName)
        .set(QStringLiteral("operate_time"),
             now.toString(QStringLiteral("yyyyMMdd")) + u'-' + now.toString(QStringLiteral("hhmmss")));
    return o;
}

// Sends the person alone, without a sale. It reads dm_.InsuredPerson and relies on EnsureReady
// having run, since CallSmartService uses the unwrapping flag set there.
bool TFormYB_Wonders::SmartRemind(QWidget* owner)
{
    const InsuredPerson& p = dm_.InsuredPerson;
    JsonObject body = smartHead();
    body.set(QStringLiteral("patient_evidence_type"), QStringLiteral("01"))
        .set(QStringLiteral("card_no"), p.PersonNumber)
        .set(QStringLiteral("doctor_code"), QString())
        .set(QStringLiteral("doctor_name"), QString())
        .set(QStringLiteral("pc_no"), QString())
        .set(QStringLiteral("patient_name"), p.PersonName)
        .set(QStringLiteral("sex"), p.PersonSex)
        .set(QStringLiteral("age"), p.PersonAge)
        .set(QStringLiteral("birth_date"), p.PersonBirthDate)
        .set(QStringLiteral("id_no"), QString())
        .set(QStringLiteral("insurance_type"), QString())
        .set(QStringLiteral("region_code"), p.AreaCode);
    QString error;
    if (!CallSmartService(QStringLiteral("remind"), body, error)) {
        MsgBox(owner, QStringLiteral("\"智慧医保\"事前提醒调用失败，原因：") + error, kHint, mb::IconWarning);
        return false;
    }
    return true;
}

// Sends the sale's lines for review before the settlement. A false stops the checkout, but it
// means that the call failed or the service answered "F"; notices alone do not stop it.
bool TFormYB_Wonders::SmartAudit(QWidget* owner, const RowSet& header, const RowSet& lines)
{
    db::Connection& c = dm_.MainConnection;
    const InsuredPerson& p = dm_.InsuredPerson;
    // A sale without a prescription, or an empty header, leaves this empty, and the operator then
    // stands in as the doctor.
    const QString prescription = header.count() > 0 ? text(header.value(0, QStringLiteral("ID_CFD"))) : QString();
    const QString doctor =
        prescription.isEmpty()
            ? dm_.OperatorName
            : text(db::scalar(c, QStringLiteral("select SFYS from CFD_ZB where ID=:id"), {{QStringLiteral("id"), prescription}}));
    JsonArray details;
    for (int i = 0; i < lines.count(); ++i) {
        const QString code = text(lines.value(i, QStringLiteral("YPBM")));
        // A medicine that BM_YP lacks is sent with both codes empty instead of being left out, so
        // details has one entry for each line of the sale.
        const auto [ybbm, yjbm] = insuranceCodes(c, code);
        JsonObject d;
        d.set(QStringLiteral("project_code"), ybbm)
            .set(QStringLiteral("standard_code"), yjbm)
            .set(QStringLiteral("hospital_code"), code)
            .set(QStringLiteral("project_name"), text(lines.value(i, QStringLiteral("YPMC"))))
            .set(QStringLiteral("is_out_recipe"), QStringLiteral("0"))
            .set(QStringLiteral("recipe_no"), prescription)
            .set(QStringLiteral("invoice_project"), QString())
            .set(QStringLiteral("dose_form"), text(lines.value(i, QStringLiteral("JXMC"))))
            .set(QStringLiteral("medical_specification"), text(lines.value(i, QStringLiteral("YPGG"))))
            .set(QStringLiteral("price"), number(lines.value(i, QStringLiteral("DJ"))))
            .set(QStringLiteral("medical_number"), number(lines.value(i, QStringLiteral("SL"))))
            .set(QStringLiteral("dose_unit"), text(lines.value(i, QStringLiteral("JLDW"))))
            .set(QStringLiteral("amount"), number(lines.value(i, QStringLiteral("HJ"))));
        details.append(d);
    }
    // staffCode may come back empty here and is sent that way; the settlement body is where a
    // missing code is refused.
    JsonObject body = smartHead();
    body.set(QStringLiteral("visit_type"), QStringLiteral("3"))
        .set(QStringLiteral("medicine_type"), QStringLiteral("41"))
        .set(QStringLiteral("card_no"), p.PersonNumber)
        .set(QStringLiteral("pc_no"), QString())
        .set(QStringLiteral("patient_name"), p.PersonName)
        .set(QStringLiteral("sex"), p.PersonSex)
        .set(QStringLiteral("age"), p.PersonAge)
        .set(QStringLiteral("birth_date"), p.PersonBirthDate)
        .set(QStringLiteral("id_no"), QString())
        .set(QStringLiteral("insurance_type"), QString())
        .set(QStringLiteral("region_code"), p.AreaCode)
        .set(QStringLiteral("doctor_code"), staffCode(doctor))
        .set(QStringLiteral("doctor_name"), doctor)
        .set(QStringLiteral("advice_details"), details);
    QString error;
    if (!CallSmartService(QStringLiteral("audit"), body, error)) {
        MsgBox(owner, QStringLiteral("\"智慧医保\"事中审核调用失败，原因：") + error, kHint, mb::IconWarning);
        return false;
    }
    return true;
}

// Posts a smart request and shows any notices in the answer. The token and the request's type
// travel in the query, joined by "&" when the configured address already has a "?", and by "?"
// otherwise. The token is URL-encoded, since a "&" or "+" in it would change the query's meaning.
bool TFormYB_Wonders::CallSmartService(const QString& publicType, const JsonObject& body, QString& error)
{
    // Read from the ini at each call, unlike the settlement address's flag, so a corrected address
    // works without reopening the form.
    const QString address = setting("SmartServiceAddress");
    if (address.isEmpty()) {
        error = QStringLiteral("没有设置智慧医保服务地址");
        return false;
    }
    // The token goes in the query, as the service expects; the HTTP layer never writes a query
    // into its errors, and nothing here logs it.
    const QString url = address + QLatin1String(address.contains(u'?') ? "&" : "?") + QStringLiteral("auth_token=") +
                        net::UrlEncodeUtf8(dm_.Settings.YB_Secret) + QStringLiteral("&public_type=") + publicType;
    QByteArray reply;
    {
        // The inner block ends the busy cursor before the notices dialog opens.
        const BusyCursor busy;
        try {
            reply = post(url, body.text());
        } catch (const net::HttpError& e) {
            // No LostAnswer here: a review moves no money, so repeating it after a lost answer
            // settles nothing twice.
            error = e.message();
            return false;
        }
    }
    const wonders::SmartAnswer a = wonders::ReadSmartAnswer(reply, isWebService_);
    if (!a.ok) {
        error = a.error;
        return false;
    }
    // Notices inform the user and the call still succeeds, so the reading or checkout goes on.
    if (a.showNotices)
        ShowTextDialog(kHint, QStringLiteral("“智慧医保智能审核系统”返回如下提示信息："), a.notices);
    return true;
}

// Collects what the settlement needs and gives nullopt when something is lacking, after telling
// the user which step comes first: choosing a prescription, having it reviewed, or filing the
// pharmacist. Nothing has been sent to the settlement service by then. The header needs a first
// row, which SettleAtCheckout makes sure of.
std::optional<JsonObject> TFormYB_Wonders::BuildSettlementBody(QWidget* owner, const RowSet& header, const RowSet& lines)
{
    db::Connection& c = dm_.MainConnection;
    const QString id = text(header.value(0, QStringLiteral("ID")));
    const QString day = dayText(header.value(0, QStringLiteral("RQ")));
    const QString prescription = text(header.value(0, QStringLiteral("ID_CFD")));
    if (prescription.isEmpty()) {
        MsgBox(owner, QStringLiteral("请先选择处方"), kHintColon, mb::IconWarning);
        return std::nullopt;
    }
    // Declared outside the block because they outlive the query, which is closed before staffCode
    // runs its own on the same connection.
    QString doctor, pharmacist;
    {
        db::Query q(c, QStringLiteral("select CFYS, SFYS from CFD_ZB where ID=:id"));
        q.bind(QStringLiteral("id"), prescription);
        q.exec();
        if (q.next()) {
            doctor = text(q.value(0));
            pharmacist = text(q.value(1));
        }
    }
    if (pharmacist.isEmpty()) {
        MsgBox(owner, QStringLiteral("请先审方"), kHintColon, mb::IconWarning);
        return std::nullopt;
    }
    // One code for the whole sale: the reviewing pharmacist's, repeated on each item, while the
    // prescribing doctor goes along by name.
    const QString staff = staffCode(pharmacist);
    if (staff.isEmpty()) {
        MsgBox(owner, QStringLiteral("请先执行医师备案上传"), kHintColon, mb::IconWarning);
        return std::nullopt;
    }
    JsonArray items;
    for (int i = 0; i < lines.count(); ++i) {
        const QString code = text(lines.value(i, QStringLiteral("YPBM")));
        const auto [ybbm, yjbm] = insuranceCodes(c, code);
        JsonObject o;
        // The order of this chain is the order the service reads. Price, quantity and amount go as
        // texts, with a null column as "0".
        o.set(QStringLiteral("aae072"), id)
            .set(QStringLiteral("bkc369"), QStringLiteral("1"))
            .set(QStringLiteral("bka070"), QString())
            .set(QStringLiteral("aka064"), QStringLiteral("0"))
            .set(QStringLiteral("bkf500"), text(lines.value(i, QStringLiteral("XH"))))
            .set(QStringLiteral("bkc320"), staff)
            .set(QStringLiteral("bka072"), QString())
            .set(QStringLiteral("bka073"), QString())
            .set(QStringLiteral("bka074"), doctor)
            .set(QStringLiteral("bka075"), doctor)
            .set(QStringLiteral("akc271"), day)
            .set(QStringLiteral("ake001"), ybbm)
            .set(QStringLiteral("bkm017"), yjbm)
            .set(QStringLiteral("ake005"), code)
            .set(QStringLiteral("ake006"), text(lines.value(i, QStringLiteral("YPMC"))))
            .set(QStringLiteral("bka053"), text(lines.value(i, QStringLiteral("SCCJ"))))
            .set(QStringLiteral("aka070"), QStringLiteral("A001"))
            .set(QStringLiteral("aka074"), text(lines.value(i, QStringLiteral("YPGG"))))
            .set(QStringLiteral("aka067"), text(lines.value(i, QStringLiteral("JLDW"))))
            .set(QStringLiteral("akc225"), number(lines.value(i, QStringLiteral("DJ"))))
            .set(QStringLiteral("akc226"), number(lines.value(i, QStringLiteral("SL"))))
            .set(QStringLiteral("akc264"), number(lines.value(i, QStringLiteral("HJ"))));
        items.append(o);
    }
    JsonObject body;
    // akc190 has to come from visitNumber, as JY002 builds the same value to find this visit
    // again. listsize and inputlist both follow the sale's lines and have to stay equal.
    body.set(QStringLiteral("akc190"), visitNumber(id))
        .set(QStringLiteral("aka130"), QStringLiteral("41"))
        .set(QStringLiteral("cka303"), QString())
        .set(QStringLiteral("aaz500"), medicalCertNo_)
        .set(QStringLiteral("alc005"), QString())
        .set(QStringLiteral("listsize"), QString::number(lines.count()))
        .set(QStringLiteral("inputlist"), items);
    return body;
}

// Audits the sale, sends the settlement and copies the centre's shares into the result. False
// means that nothing was settled as far as is known; LostAnswer means that the outcome is open. It
// draws no new serial number or verify code, so the ones left by the card reading are sent.
bool TFormYB_Wonders::SettleAtCheckout(QWidget* owner, const RowSet& header, const RowSet& lines,
                                       const RowSet* /*traceCodes*/, InsuredPerson& person, CheckoutSettlement& result)
{
    if (header.count() < 1)
        return false;
    // EnsureReady has to come first, as the audit depends on the flag it sets. Each of the two
    // shows its own message.
    if (!EnsureReady(owner) || !SmartAudit(owner, header, lines))
        return false;
    const std::optional<JsonObject> body = BuildSettlementBody(owner, header, lines);
    if (!body)
        return false;
    QString error;
    QJsonObject answer;
    try {
        // The final true marks money moving, which makes SendRequest throw when the answer is
        // lost.
        if (!SendRequest(BuildRequest(QStringLiteral("YD001"), *body), error, answer, true)) {
            MsgBox(owner, QStringLiteral("预结算失败,") + error, kHintColon, mb::IconWarning);
            return false;
        }
    } catch (const insurance::LostAnswer& e) {
        // Thrown again with the operation named in front. Catching it as a failure would let the
        // till settle the same sale a second time.
        throw insurance::LostAnswer(QStringLiteral("预结算失败,") + e.message());
    }
    // Starts from the caller's shares, so DETC, which this answer does not give, keeps its value.
    // With JBTC 60, DETC 0, GRZF 30 and ZFZF 10, TCZF becomes 60 and HJ 100.
    InsuranceShares s = result.shares;
    s.JBTC = wonders::MemberNumber(answer, QStringLiteral("akb068"));
    s.GRZF = wonders::MemberNumber(answer, QStringLiteral("akb066"));
    s.ZFZF = wonders::MemberNumber(answer, QStringLiteral("akb067"));
    s.GRZHYE = wonders::MemberNumber(answer, QStringLiteral("aae240"));
    // The fund's share is paid and refunded as the pooled-fund payment, as the other vendors count it.
    s.TCZF = s.JBTC + s.DETC;
    // The record's total is what the day's reconciliation nets; the centre's shares make it up.
    s.HJ = s.TCZF + s.GRZF + s.ZFZF;
    // The result is first written here, so every earlier exit leaves it as the caller passed it.
    result.shares = s;
    result.settledAtVendor = true;
    // The day's reconciliation finds the settlement by this time.
    result.SettlementDate = QDateTime::currentDateTime();
    // Replaces the balance from the card reading, which no longer holds once the account has paid.
    person.AccountBalance = s.GRZHYE;
    return true;
}

// The one refund request, used for undoing a checkout and for returning a settled sale. True means
// that the centre did it, false that it did not or the request failed, and LostAnswer that nobody
// knows. It draws a new serial number and verify code, because a refund need not follow a card
// reading.
bool TFormYB_Wonders::JY002(QWidget* owner, const QString& saleId, const QString& settlementNumber)
{
    if (!EnsureReady(owner) || !RefreshVerifyCode(owner))
        return false;
    JsonObject body;
    body.set(QStringLiteral("akc190"), visitNumber(saleId))
        .set(QStringLiteral("bke384"), settlementNumber)
        .set(QStringLiteral("aac999"), QString())
        .set(QStringLiteral("aka130"), QString())
        .set(QStringLiteral("tfbz"), QString());
    QString error;
    QJsonObject answer;
    try {
        if (!SendRequest(BuildRequest(QStringLiteral("JY002"), body), error, answer, true)) {
            MsgBox(owner, QStringLiteral("退费失败,") + error, kHintColon, mb::IconWarning);
            return false;
        }
    } catch (const insurance::LostAnswer& e) {
        // Worded anew, since the user has to check with the centre before trying again: the first
        // request may have gone through.
        throw insurance::LostAnswer(QStringLiteral("医保退费结果未知，请核对后再退费！") + e.message());
    }
    // An accepted request can still carry a refusal in its body. "0" and "2" both return false and
    // differ in the message; any other value, a missing one included, counts as done.
    const QString done = wonders::MemberText(answer, QStringLiteral("baz700"));
    if (done == QLatin1String("0")) {
        MsgBox(owner, QStringLiteral("退费失败!"), kHint, mb::IconWarning);
        return false;
    }
    if (done == QLatin1String("2")) {
        MsgBox(owner, QStringLiteral("医保中心不存在结算数据无需冲正!"), kHint, mb::IconWarning);
        return false;
    }
    return true;
}

// Undoes a settlement whose sale did not go through, using the sale number and settlement number
// kept in the record. Without a sale number there is no visit to name, so nothing is sent.
bool TFormYB_Wonders::CancelCheckout(QWidget* owner, const QVariantMap& record)
{
    const QString saleId = text(record.value(QStringLiteral("DJID")));
    if (saleId.isEmpty())
        return false;
    // LostAnswer ends here as a message and false, so the caller keeps treating the settlement as
    // standing. Refund lets it through instead.
    try {
        return JY002(owner, saleId, text(record.value(QStringLiteral("SettlementNumber"))));
    } catch (const insurance::LostAnswer& e) {
        // The settlement stands as far as this till knows: its row stays pending for reconciliation.
        MsgBox(owner, e.message(), kHint, mb::IconWarning);
        return false;
    }
}

bool TFormYB_Wonders::Refund(QWidget* owner, const QVariantMap& returnRecord, const QString& saleId,
                             SettlementOutcome& /*out*/)
{
    // The visit is found by saleId, while the settlement number comes from the return's record. A
    // LostAnswer goes on to the caller, which has to handle it.
    return JY002(owner, saleId, text(returnRecord.value(QStringLiteral("SettlementNumber"))));
}

// The common way out for filings and uploads. Each call draws its own serial number and verify
// code, so the pages of one run are separate requests. Failures have been shown when it returns
// false, so callers just stop.
bool TFormYB_Wonders::Post(QWidget* owner, const QString& transType, const JsonObject& body, const QString& failure,
                           QJsonObject& answer)
{
    if (!EnsureReady(owner) || !RefreshVerifyCode(owner))
        return false;
    QString error;
    if (!SendRequest(BuildRequest(transType, body), error, answer)) {
        MsgBox(owner, failure + error, kHintColon, mb::IconWarning);
        return false;
    }
    return true;
}

// Files the catalogue page by page and stops at the first page that fails. Pages sent before that
// stay filed, and a new run starts again from the first page.
void TFormYB_Wonders::FileCatalogue(QWidget* owner)
{
    // Medicines lacking either code are left out, as ake001 or bkm017 would go out empty for them.
    const SqlFilter where{QStringLiteral("QY_FLAG=:on and YBBM is not null and YBBM<>'' and YJBM is not null and YJBM<>''"),
                          {{QStringLiteral("on"), QStringLiteral("T")}}};
    RowSet page(dm_.MainConnection);
    // pageCount starts at 1 so that the loop opens the first page; the paged query then reports
    // the real count. With 50 to a page, 120 medicines take three requests of 50, 50 and 20.
    int pageCount = 1, recordCount = 0;
    for (int n = 1; n <= pageCount; ++n) {
        OpenPagedQuery(page, db::Name("BM_YP"), db::Name("BM"), QStringLiteral("*"), where, kPageSize, n, pageCount,
                       recordCount);
        if (page.count() == 0 || !FileCataloguePage(owner, page))
            break;
    }
    MsgBox(owner, QStringLiteral("备案结束"), kHintColon, mb::Ok);
}

bool TFormYB_Wonders::FileCataloguePage(QWidget* owner, const RowSet& page)
{
    // These three values of YPLX mark a prescription medicine and give aka064 "1"; any other
    // value, an empty one included, gives "0". The match is exact, so a new wording in the data
    // has to be added here.
    static const QStringList prescription{QStringLiteral("单轨制处方药"), QStringLiteral("双轨制处方药"),
                                          QStringLiteral("处方药")};
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    JsonArray list;
    for (int i = 0; i < page.count(); ++i) {
        const auto v = [&](const char* column) { return text(page.value(i, QLatin1String(column))); };
        JsonObject o;
        o.set(QStringLiteral("ake001"), v("YBBM"))
            .set(QStringLiteral("bkm017"), v("YJBM"))
            .set(QStringLiteral("ake005"), v("BM"))
            .set(QStringLiteral("ake006"), v("MC"))
            .set(QStringLiteral("aka074"), v("GG"))
            .set(QStringLiteral("aka070"), QStringLiteral("A001"))
            .set(QStringLiteral("aka067"), v("YJBM"))
            .set(QStringLiteral("bka053"), v("SCCJ"))
            .set(QStringLiteral("aka064"), prescription.contains(v("YPLX")) ? QStringLiteral("1") : QStringLiteral("0"))
            .set(QStringLiteral("bka505"), number(page.value(i, QStringLiteral("JJ"))))
            .set(QStringLiteral("bka506"), number(page.value(i, QStringLiteral("LSJ"))))
            .set(QStringLiteral("aae030"), today)
            .set(QStringLiteral("aae013"), QString());
        list.append(o);
    }
    JsonObject body;
    // The count is that of this page, not of the whole catalogue.
    body.set(QStringLiteral("listsize"), QString::number(page.count())).set(QStringLiteral("inputlist"), list);
    QJsonObject answer;
    return Post(owner, QStringLiteral("ML008"), body, QStringLiteral("协议机构药品目录备案失败,"), answer);
}

// Files the employees who review prescriptions and stores the codes that come back, without which
// BuildSettlementBody refuses a sale.
void TFormYB_Wonders::FilePharmacists(QWidget* owner)
{
    // The columns sent, not the whole row: a till's login may not read the stored password.
    db::Connection& c = dm_.MainConnection;
    QStringList columns;
    // The columns are resolved before the first request, so a database lacking one of them ends
    // the run with nothing sent.
    try {
        for (const auto& m : kPharmacistMembers)
            columns << db::Name::column(c, db::Name("BM_YG"), QString::fromUtf8(m[1])).sql(c.dialect());
    } catch (const db::DbError& e) {
        ShowErrorBox(owner, e.message());
        MsgBox(owner, QStringLiteral("备案结束"), kHintColon, mb::Ok);
        return;
    }
    // The post is matched anywhere in GW, so an employee holding several posts is found too.
    const SqlFilter where{QStringLiteral("GW like :post and QY_FLAG=:on"),
                          {{QStringLiteral("post"), QStringLiteral("%处方审核岗%")}, {QStringLiteral("on"), QStringLiteral("T")}}};
    RowSet page(c);
    int pageCount = 1, recordCount = 0;
    // Saving codes between the pages does not shift them: the filter looks at GW and QY_FLAG and
    // the order at BM, and the saved column is none of these.
    for (int n = 1; n <= pageCount; ++n) {
        OpenPagedQuery(page, db::Name("BM_YG"), db::Name("BM"), columns.join(QStringLiteral(", ")), where, kPageSize, n, pageCount,
                       recordCount);
        if (page.count() == 0 || !FilePharmacistPage(owner, page))
            break;
    }
    MsgBox(owner, QStringLiteral("备案结束"), kHintColon, mb::Ok);
}

// Sends one page and then goes through the answer person by person, since a page accepted as a
// whole can hold single refusals. All entries are worked through before the dialog opens, so one
// refusal does not cost the others their codes.
bool TFormYB_Wonders::FilePharmacistPage(QWidget* owner, const RowSet& page)
{
    JsonArray list;
    for (int i = 0; i < page.count(); ++i) {
        JsonObject o;
        // Driven by the table, whose second column also built the select list, so a member added
        // there is both read and sent.
        for (const auto& m : kPharmacistMembers)
            o.set(QLatin1String(m[0]), text(page.value(i, QString::fromUtf8(m[1]))));
        list.append(o);
    }
    JsonObject body;
    body.set(QStringLiteral("listsize"), QString::number(page.count())).set(QStringLiteral("inputlist"), list);
    QJsonObject answer;
    if (!Post(owner, QStringLiteral("YS001"), body, QStringLiteral("医药师信息登记失败,"), answer))
        return false;
    QString refused;
    const QJsonArray output = answer.value(QStringLiteral("outputlist")).toArray();
    for (const QJsonValue& item : output) {
        const QJsonObject p = item.toObject();
        // A refused person has no code to store; the reason joins the list and the loop goes on.
        if (wonders::MemberText(p, QStringLiteral("baz700")) == QLatin1String("0")) {
            refused += wonders::MemberText(p, QStringLiteral("ake005")) + u':' +
                       wonders::MemberText(p, QStringLiteral("bce574")) + u'\r';
            continue;
        }
        // A code the till cannot find later fails every settlement of the pharmacist: told here.
        const QString staff = wonders::MemberText(p, QStringLiteral("acc501"));
        QString error;
        if (!SaveStaffInsuranceCode(staff, wonders::MemberText(p, QStringLiteral("bkc320")), error))
            refused += staff + QStringLiteral(":医护人员编码保存失败,") + error + u'\r';
    }
    if (refused.isEmpty())
        return true;
    ShowTextDialog(kHint, QStringLiteral("备案失败，原因如下："), refused);
    // False stops the following pages, although the accepted persons of this one have been saved.
    return false;
}

// Writes the column that staffCode reads. The key is the employee's number, which went out as
// acc501 and comes back under the same name.
bool TFormYB_Wonders::SaveStaffInsuranceCode(const QString& staffCode, const QString& insuranceCode, QString& error)
{
    db::Connection& c = dm_.MainConnection;
    try {
        const db::Name column = db::Name::column(c, db::Name("BM_YG"), QStringLiteral("医护人员编码"));
        db::Query q(c, QStringLiteral("update BM_YG set ") + column.sql(c.dialect()) + QStringLiteral("=:code where BM=:bm"));
        q.bind(QStringLiteral("code"), insuranceCode).bind(QStringLiteral("bm"), staffCode).exec();
        // An update that matches no row is no database error, so the count has to be looked at or
        // the code would be lost silently.
        if (q.rowsAffected() < 1) {
            error = QStringLiteral("没有该员工");
            return false;
        }
        return true;
    } catch (const db::DbError& e) {
        error = e.message();
        return false;
    }
}

// Uploads the approved purchase lines of the days given, both included, and stops at the first
// line refused. Lines already sent are not marked, so a second run over the same days sends them
// again.
void TFormYB_Wonders::UploadPurchases(QWidget* owner, const QDate& firstDay, const QDate& lastDay)
{
    RowSet lines(dm_.MainConnection);
    try {
        // RQ carries a time, so the range runs from 00:00:00 of the first day to 23:59:59 of the
        // last. The join with BM_YP drops lines whose medicine is not in the catalogue.
        lines.Open(QStringLiteral("select Z.ID,Z.RQ,M.SCCJ,Z.DWBM,Z.DWMC,M.YPBM,M.YPMC,M.YPGG,Y.BZGG,M.JLDW,M.SL,M.DJ,"
                                  "M.LSJ,M.JE,M.SCPH,M.YXQZ,M.PZWH from RKD_ZB Z,RKD_MX M,BM_YP Y "
                                  "where Z.ID=M.ID and M.YPBM=Y.BM and Z.RQ between :rq1 and :rq2 and Z.SH=:approved "
                                  "order by Z.ID,M.NB"),
                   {{QStringLiteral("rq1"), QDateTime(firstDay, QTime(0, 0, 0))},
                    {QStringLiteral("rq2"), QDateTime(lastDay, QTime(23, 59, 59))},
                    {QStringLiteral("approved"), QStringLiteral("T")}});
    } catch (const db::DbError& e) {
        ShowErrorBox(owner, e.message());
        return;
    }
    // One line a request, as the service takes them.
    for (int r = 0; r < lines.count(); ++r)
        if (!UploadPurchaseLine(owner, lines, r))
            break;
    MsgBox(owner, QStringLiteral("上传完成"), kHintColon, mb::Ok);
}

// Builds one line's record. Quantities and prices go as JSON numbers here, unlike the settlement's
// texts, and a null column becomes 0.
bool TFormYB_Wonders::UploadPurchaseLine(QWidget* owner, const RowSet& lines, int r)
{
    const auto v = [&](const char* column) { return text(lines.value(r, QLatin1String(column))); };
    const auto n = [&](const char* column) { return amount(lines.value(r, QLatin1String(column))); };
    // Used whole for the acceptance and last edit, and cut to its first eight characters for the
    // day. Without a date it is empty, and so are all three members.
    const QString stamp = stampText(lines.value(r, QStringLiteral("RQ")));
    JsonObject o;
    // bid_amount is the stored JE, while retail_amount is worked out from quantity and retail
    // price and rounded to four places: 3 at 12.34567 is 37.03701, sent as 37.037.
    o.setNumber(QStringLiteral("push_id"), 1)
        .set(QStringLiteral("shelves_record_id"), v("ID"))
        .set(QStringLiteral("manuf_code"), QString())
        .set(QStringLiteral("manuf_name"), v("SCCJ"))
        .set(QStringLiteral("supp_code"), v("DWBM"))
        .set(QStringLiteral("supp_name"), v("DWMC"))
        .set(QStringLiteral("standard_code"), QString())
        .set(QStringLiteral("drug_code"), v("YPBM"))
        .set(QStringLiteral("drug_name"), v("YPMC"))
        .set(QStringLiteral("std"), v("YPGG"))
        .set(QStringLiteral("unit"), v("JLDW"))
        .set(QStringLiteral("base_unit"), v("JLDW"))
        .setNumber(QStringLiteral("unit_factor"), 1)
        .setNumber(QStringLiteral("numbers"), n("SL"))
        .setNumber(QStringLiteral("bid"), n("DJ"))
        .setNumber(QStringLiteral("retail_price"), n("LSJ"))
        .setNumber(QStringLiteral("bid_amount"), n("JE"))
        .setNumber(QStringLiteral("retail_amount"), RoundChecked(nullptr, 4, QString(), n("SL") * n("LSJ")))
        .set(QStringLiteral("batch_num"), v("SCPH"))
        .set(QStringLiteral("validtime"), stampText(lines.value(r, QStringLiteral("YXQZ"))).left(8))
        .set(QStringLiteral("approval_number"), v("PZWH"))
        .set(QStringLiteral("shelvestime"), stamp.left(8))
        .set(QStringLiteral("acceptime"), stamp)
        .set(QStringLiteral("proc_type"), QStringLiteral("2"));
    // Sent empty rather than left out, and set at this point because members are written in the
    // order set: they belong before last_editedtime.
    for (const char* empty : {"proc_mode_cd", "proc_mode_cd_name", "proc_mode_code", "proc_mode_name",
                              "proc_mode_code_standard", "imported", "deletetime"})
        o.set(QLatin1String(empty), QString());
    o.set(QStringLiteral("last_editedtime"), stamp).set(QStringLiteral("check_value"), QString());
    JsonObject body;
    body.set(QStringLiteral("listsize"), QStringLiteral("1")).set(QStringLiteral("inputlist"), JsonArray{o});
    QJsonObject answer;
    return Post(owner, QStringLiteral("JX002"), body, QStringLiteral("药品进药明细记录上传失败,"), answer);
}

void TFormYB_Wonders::OpenSalesGroups(RowSet& groups, const QDate& firstDay, const QDate& lastDay)
{
    // Z.RQ holds the sale's time: the groups are by its day ("yyyy-mm-dd" on both kinds), else
    // every till sale would be a group of its own.
    const QString day = groups.connection().dialect().dateText(QStringLiteral("Z.RQ"));
    // A month of sales, summed as the reports sum theirs: not compiled, headers by date then lines.
    report::InMemoryPlans plans(groups.connection());
    // arg() fills both places of %1, so the day selected and the day grouped by are the same
    // expression. Two sales of one medicine on one day, of 2 and 3, become one row of 5. The full
    // ordering gives the rows fixed places, on which record_sno depends.
    groups.Open(QStringLiteral("select %1 as RQ,M.YPBM,M.YPMC,M.YPGG,M.SCCJ,M.JLDW,sum(M.SL) as quantify,sum(M.JE) as amount "
                               "from XSD_ZB Z,XSD_MX M "
                               "where Z.ID=M.ID and Z.RQ between :rq1 and :rq2 and Z.SH=:approved "
                               "group by %1,M.YPBM,M.YPMC,M.YPGG,M.SCCJ,M.JLDW "
                               "order by 1,M.YPBM,M.YPMC,M.YPGG,M.SCCJ,M.JLDW")
                    .arg(day),
                {{QStringLiteral("rq1"), QDateTime(firstDay, QTime(0, 0, 0))},
                 {QStringLiteral("rq2"), QDateTime(lastDay, QTime(23, 59, 59))},
                 {QStringLiteral("approved"), QStringLiteral("T")}});
}

// Reads all groups at once and sends them in slices of kPageSize: 110 groups go out from rows 0,
// 50 and 100, the last slice holding 10. The first refused slice ends the run.
void TFormYB_Wonders::UploadSales(QWidget* owner, const QDate& firstDay, const QDate& lastDay)
{
    RowSet groups(dm_.MainConnection);
    try {
        OpenSalesGroups(groups, firstDay, lastDay);
    } catch (const db::DbError& e) {
        ShowErrorBox(owner, e.message());
        return;
    }
    for (int first = 0; first < groups.count(); first += kPageSize)
        if (!UploadSalesPage(owner, groups, first))
            break;
    MsgBox(owner, QStringLiteral("上传完成"), kHintColon, mb::Ok);
}

bool TFormYB_Wonders::UploadSalesPage(QWidget* owner, const RowSet& groups, int first)
{
    JsonArray list;
    // Both limits are needed, as the last slice is usually shorter than a page.
    for (int r = first; r < groups.count() && r < first + kPageSize; ++r) {
        const auto v = [&](const char* column) { return text(groups.value(r, QLatin1String(column))); };
        // The group's day; its last change is told as that day's start (a group has no one time).
        const QString day =
            QDate::fromString(text(groups.value(r, QStringLiteral("RQ"))), QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("yyyyMMdd"));
        JsonObject o;
        // record_sno counts through the whole run, not within a page: the second request begins at
        // 51. A day that cannot be parsed gives empty text, and last_editedtime then stays empty
        // instead of holding bare zeros.
        o.setNumber(QStringLiteral("push_id"), 1)
            .set(QStringLiteral("business_type"), QStringLiteral("1"))
            .set(QStringLiteral("pres_sno"), QString())
            .setNumber(QStringLiteral("record_sno"), r + 1)
            .set(QStringLiteral("bill_detail_sno"), QString())
            .set(QStringLiteral("standard_code"), QString())
            .set(QStringLiteral("drug_code"), v("YPBM"))
            .set(QStringLiteral("drug_name"), v("YPMC"))
            .set(QStringLiteral("drug_std"), v("YPGG"))
            .set(QStringLiteral("unit"), v("JLDW"))
            .set(QStringLiteral("base_unit"), v("JLDW"))
            .setNumber(QStringLiteral("unit_factor"), 0)
            .setNumber(QStringLiteral("numbers"), amount(groups.value(r, QStringLiteral("quantify"))))
            .setNumber(QStringLiteral("amount"), amount(groups.value(r, QStringLiteral("amount"))))
            .set(QStringLiteral("manuf_code"), QString())
            .set(QStringLiteral("manuf_name"), v("SCCJ"))
            .set(QStringLiteral("supp_code"), QString())
            .set(QStringLiteral("supp_name"), QString())
            .set(QStringLiteral("out_recordtime"), day)
            .set(QStringLiteral("deletetime"), QString())
            .set(QStringLiteral("last_editedtime"), day.isEmpty() ? QString() : day + QStringLiteral("000000"))
            .set(QStringLiteral("check_value"), QString());
        list.append(o);
    }
    JsonObject body;
    // Counted from the list itself, which is right for a short last slice as well.
    body.set(QStringLiteral("listsize"), QString::number(list.size())).set(QStringLiteral("inputlist"), list);
    QJsonObject answer;
    return Post(owner, QStringLiteral("JX003"), body, QStringLiteral("药品发药明细记录上传失败,"), answer);
}

JsonObject TFormYB_Wonders::NewFundItem(const QString& fundCode, double value)
{
    JsonObject o;
    o.set(QStringLiteral("aaa036"), fundCode).setNumber(QStringLiteral("aae019"), value);
    return o;
}

// Nets the day's settlement records and sends the total with the funds' amounts. It goes to
// SendRequest directly, so it does itself what Post does for the uploads: get ready, then draw a
// new serial number and verify code.
void TFormYB_Wonders::ReconcileDay(QWidget* owner, const QDate& day)
{
    if (!EnsureReady(owner) || !RefreshVerifyCode(owner))
        return;
    RowSet records(dm_.MainConnection);
    try {
        // Found by SettlementDate, which SettleAtCheckout sets to the moment of settlement, so a
        // sale settled after midnight counts for the new day.
        records.Open(QStringLiteral("select DJLX, HJ, JBTC, GRZF from YB_JSXX where SettlementDate between :rq1 and :rq2"),
                     {{QStringLiteral("rq1"), QDateTime(day, QTime(0, 0, 0))},
                      {QStringLiteral("rq2"), QDateTime(day, QTime(23, 59, 59))}});
    } catch (const db::DbError& e) {
        ShowErrorBox(owner, e.message());
        return;
    }
    double total = 0;
    JsonArray funds;
    for (int r = 0; r < records.count(); ++r) {
        const double hj = amount(records.value(r, QStringLiteral("HJ")));
        // Sales add and every other kind of record subtracts: sales of 100 and 50 and a return of
        // 30 give 120. This relies on returns being stored with a positive HJ.
        total += text(records.value(r, QStringLiteral("DJLX"))) == QLatin1String("XSD") ? hj : -hj;
        const double pooled = amount(records.value(r, QStringLiteral("JBTC")));
        const double account = amount(records.value(r, QStringLiteral("GRZF")));
        funds << NewFundItem(QStringLiteral("310100"), pooled) << NewFundItem(QStringLiteral("310200"), account)
              << NewFundItem(QStringLiteral("999999"), account);
    }
    JsonObject body;
    // bad766 the reconciliation's date, aae011 the operator (the service leaves which is which to us).
    body.set(QStringLiteral("bke107"), QStringLiteral("3"))
        .set(QStringLiteral("cke555"), QString())
        .set(QStringLiteral("bad766"), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))
        .set(QStringLiteral("aae011"), dm_.OperatorCode)
        .setNumber(QStringLiteral("akc264"), RoundChecked(nullptr, 2, QString(), total))
        .set(QStringLiteral("listsize"), QString::number(records.count()))
        .set(QStringLiteral("inputlist"), funds);
    QString error;
    QJsonObject answer;
    // A day without records is sent as well, with a total of 0 and an empty list.
    if (!SendRequest(BuildRequest(QStringLiteral("DZ001"), body), error, answer)) {
        MsgBox(owner, QStringLiteral("日终对账失败,") + error, kHintColon, mb::IconWarning);
        return;
    }
    MsgBox(owner, QStringLiteral("对账完成"), kHintColon, mb::Ok);
}
