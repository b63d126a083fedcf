/*
 * Reads cards, settles sales and writes settlements off through the vendor's interface, with
 * requests and answers as text split by "|" and ";". Each operation goes through OpenInterface,
 * which loads and initialises the interface on first need and then reuses it. ReadCard must come
 * before Settle on the same object, because it keeps the category and disease fields that Settle
 * sends back. WriteOff serves refunds, cancelled checkouts and settlements whose amounts cannot be
 * read.
 */
#include "YB_ChinaSoftForm.h"

#include "RegionalCardholder.h"
#include "RegionalText.h"

#include "base/IniFile.h"
#include "base/LogUtils.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "session/DMForm.h"
#include "session/SystemSettings.h"
#include "ui/BLL_2.h"

#include <QDateTime>

using regional::FromGbk;
using regional::ShortNumber;
using regional::ToGbk;

namespace {

const QString kHint = QStringLiteral("提示");
const QByteArray kCardCode("YDSFSK");
const QByteArray kWriteOffCode("YDSFCX");

// One factory shared by all instances. While it is empty, LoadInterface takes the library from the
// program folder.
chinasoft::InterfaceFactory& factory()
{
    static chinasoft::InterfaceFactory f;
    return f;
}

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A date and time of 5 March 2024, 14:20 gives "20240305"; a value that is no date goes through as
// its trimmed text.
QString dayText(const QVariant& v)
{
    const QDateTime t = v.toDateTime();
    return t.isValid() ? t.toString(QStringLiteral("yyyyMMdd")) : text(v);
}

// " 12.50 " gives 12.5, while an empty text or "NULL" gives no value, so a missing amount is not
// mistaken for zero.
std::optional<double> decimal(const QString& s)
{
    bool ok = false;
    const double v = s.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// An answer's fields numbered across its records; given: how many the answer holds.
QStringList fieldsOf(const QString& answer, int count, int* given = nullptr)
{
    // Records are joined into one run: "a|b;c|d" with count 6 gives a, b, c, d and two empty
    // fields, with given set to 4. The count is taken before padding, the only way to tell an
    // absent field from an empty one.
    QString joined = answer;
    joined.replace(QLatin1Char(';'), QLatin1Char('|'));
    if (given)
        *given = int(joined.split(QLatin1Char('|')).size());
    return regional::Fields(joined, QStringLiteral("|"), count);
}

}  // namespace

TFormYB_ChinaSoft::TFormYB_ChinaSoft(TFormDM& dm) : dm_(dm) {}

TFormYB_ChinaSoft::~TFormYB_ChinaSoft() { CloseInterface(); }

void TFormYB_ChinaSoft::SetInterfaceFactory(chinasoft::InterfaceFactory f) { factory() = std::move(f); }

// The default ini file wins when there is one; otherwise the password comes from the settings.
QString TFormYB_ChinaSoft::password() const
{
    return dm_.IniDefault ? ReadSecretKey(*dm_.IniDefault, QStringLiteral("YB"), QStringLiteral("Password"))
                          : dm_.Settings.YB_Password;
}

// Keeps an interface that has been made, so a retry after a failed initialisation does not load it
// again. A factory set later has no effect on this object.
bool TFormYB_ChinaSoft::LoadInterface(QString& reason)
{
    if (interface_)
        return true;
    interface_ = factory() ? factory()(reason) : chinasoft::LoadLibraryInterface(dm_.ProgramFolder, reason);
    return interface_ != nullptr;
}

// Settings are checked before the library is touched, so the user hears first about what can be
// entered by hand. Calling it again after success costs nothing.
bool TFormYB_ChinaSoft::OpenInterface(QWidget* owner)
{
    if (initialized_)
        return true;
    const QString secret = password();
    if (dm_.Settings.YB_UserId.trimmed().isEmpty()) {
        MsgBox(owner, QStringLiteral("请先在[账套选项-医保]中输入[机构编号]"), kHint, mb::IconWarning);
        return false;
    }
    if (secret.isEmpty()) {
        MsgBox(owner, QStringLiteral("请先在[账套选项-医保]中输入[登录密码]"), kHint, mb::IconWarning);
        return false;
    }
    QString reason;
    if (!LoadInterface(reason)) {
        MsgBoxWithReason(owner, QStringLiteral("打开医保接口(ZRHosJK.dll)失败！"), reason, kHint, mb::IconWarning);
        return false;
    }
    QByteArray error;
    // Only a negative result is a failure; zero and positive ones pass. initialized_ is set after
    // this check, so the next operation tries again.
    if (interface_->init(ToGbk(dm_.Settings.YB_UserId), ToGbk(secret), error) < 0) {
        MsgBox(owner, QStringLiteral("初始化医保接口时出错：") + FromGbk(error) + QStringLiteral("!"), kHint,
               mb::IconWarning);
        return false;
    }
    initialized_ = true;
    return true;
}

void TFormYB_ChinaSoft::CloseInterface()
{
    if (!interface_)
        return;
    // The destructor calls this, and an exception leaving a destructor would end the program, so a
    // failing close is swallowed.
    try {
        QByteArray error;
        interface_->close(error);
    } catch (...) {
    }
}

bool TFormYB_ChinaSoft::ReadCard(QWidget* owner, QString& memberCard, QString& cardNumber, int mode)
{
    if (!OpenInterface(owner))
        return false;
    QByteArray output, error;
    if (interface_->apply(kCardCode, nullptr, &output, error) < 0) {
        MsgBox(owner, QStringLiteral("医保刷卡出错：") + FromGbk(error) + QStringLiteral("!"), kHint, mb::IconWarning);
        return false;
    }
    int given = 0;
    QStringList f = fieldsOf(FromGbk(output), 21, &given);
    // Fields 19 and 20 get the word "NULL" only when the answer stops short of them: with 19
    // fields given, f[18] is kept and f[19] becomes "NULL". A field that is present but empty
    // stays empty.
    if (given < 19)
        f[18] = QStringLiteral("NULL");
    if (given < 20)
        f[19] = QStringLiteral("NULL");
    InsuredPerson& p = dm_.InsuredPerson;
    p.PersonCode = f[0];
    p.PersonName = f[1];
    p.PersonNumber = f[2];
    p.AreaCode = f[3];
    p.PersonUnit = f[9];
    p.PersonType = f[11];
    const std::optional<double> balance = decimal(f[13]);
    if (!balance) {
        MsgBox(owner, QStringLiteral("医保刷卡出错：[账户余额]不是数字(") + f[13] + QStringLiteral(")!"), kHint,
               mb::IconWarning);
        return false;
    }
    p.AccountBalance = *balance;
    // These three values stay with the object until the next card and go into the head of the
    // settlement request.
    medicalCategory_ = QStringLiteral("14");
    cardDiseaseCode_ = f[18];
    cardDiseaseName_ = f[19];
    regional::FindMemberCard(dm_, p.PersonNumber, memberCard, cardNumber);
    if (mode == 1)
        regional::ShowCardholder(owner, p, kHint);
    return true;
}

bool TFormYB_ChinaSoft::SettleAtCheckout(QWidget* owner, const RowSet& header, const RowSet& lines,
                                         const RowSet* /*traceCodes*/, InsuredPerson& person, CheckoutSettlement& result)
{
    return Settle(owner, header, lines, QStringLiteral("YDYSF"), person, result);
}

// Sends one head record for the person and one record per sale line, then books the answer into
// result. False means that nothing was put into result or person. The transaction code is a
// parameter; the checkout passes "YDYSF".
bool TFormYB_ChinaSoft::Settle(QWidget* owner, const RowSet& header, const RowSet& lines, const QString& code,
                               InsuredPerson& person, CheckoutSettlement& result)
{
    if (header.count() < 1)
        return false;
    if (!OpenInterface(owner))
        return false;
    const QString bar = QStringLiteral("|");
    QString request = QStringList{person.PersonCode, person.PersonName, person.PersonNumber, person.AreaCode,
                                  medicalCategory_, cardDiseaseCode_, cardDiseaseName_}
                          .join(bar);
    // A value holding a separator would shift the fields after it at the vendor: refused, named.
    QString refused;
    // Returns the value unchanged and only remembers the first offender, so the loop runs on and
    // the check after it stops the request. "joined" also forbids "&", which ties code and name
    // together in the last field: a name "A&B" could not be split again.
    const auto clean = [&](const QString& value, const QString& caption, int line, bool joined) {
        const bool holds = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('|')) ||
                           (joined && value.contains(QLatin1Char('&')));
        if (holds && refused.isEmpty())
            refused = QStringLiteral("第%1行[").arg(line) + caption + QStringLiteral("]含有分隔符：") + value;
        return value;
    };
    // The sale's own date, the same for each line.
    const QString day = dayText(header.value(0, QStringLiteral("RQ")));
    for (int i = 0; i < lines.count(); ++i) {
        const int line = i + 1;
        const QString drug = text(lines.value(i, QStringLiteral("YPBM")));
        QStringList record;
        db::Query q(dm_.MainConnection,
                    QStringLiteral("select YbCode, YbName from YB_YPXX where exists(select 1 from BM_YP where BM=:bm "
                                   "and YBBM=YB_YPXX.YbCode)"));
        q.bind(QStringLiteral("bm"), drug);
        q.exec();
        if (q.next() && !text(q.value(0)).isEmpty()) {
            record << clean(text(q.value(0)), QStringLiteral("医保编码"), line, false)
                   << clean(text(q.value(1)), QStringLiteral("医保名称"), line, false);
        }
        // The numbers skip the separator check, since their decimal form cannot hold one.
        record << ShortNumber(lines.value(i, QStringLiteral("DJ_HS")).toDouble())
               << ShortNumber(lines.value(i, QStringLiteral("SL")).toDouble())
               << ShortNumber(lines.value(i, QStringLiteral("HJ")).toDouble()) << day
               << clean(drug, QStringLiteral("药品编码"), line, true) + QLatin1Char('&') +
                      clean(text(lines.value(i, QStringLiteral("YPMC"))), QStringLiteral("药品名称"), line, true);
        request += QLatin1Char(';') + record.join(bar);
    }
    // Checked before anything is sent, so a refused sale leaves nothing to write off.
    if (!refused.isEmpty()) {
        MsgBox(owner, QStringLiteral("医保结算出错：") + refused + QStringLiteral("!"), kHint, mb::IconWarning);
        return false;
    }
    const QByteArray input = ToGbk(request);
    QByteArray output, error;
    if (interface_->apply(ToGbk(code), &input, &output, error) < 0) {
        MsgBox(owner, QStringLiteral("医保结算出错：") + FromGbk(error) + QStringLiteral("!"), kHint, mb::IconWarning);
        return false;
    }
    // Padding to 46 fields makes the fixed positions below valid even for a short answer; a
    // missing amount then fails as not a number.
    const QStringList f = fieldsOf(FromGbk(output), 46);
    QStringList wrong;
    // Positions here count from 1, so amount(14) reads f[13], the same place as the balance in
    // ReadCard. Each bad amount is collected with its name, so the message lists them all; the 0
    // returned for it is never booked.
    const auto amount = [&](int number, const char* name) {
        const QString& t = f[number - 1];
        const std::optional<double> v = decimal(t);
        if (!v)
            wrong << QString::fromUtf8(name) + QLatin1Char('[') + t + QLatin1Char(']');
        return v.value_or(0);
    };
    const double balance = amount(14, "账户余额");
    const double account = amount(27, "本次帐户支付");
    const double cash = amount(28, "本次现金支付");
    const double fund = amount(29, "本次基金支付");
    const double serious = amount(30, "大病基金支付");
    const double aid = amount(31, "救助金额");
    const double employer = amount(32, "单位补充医保支付");
    const double retired = amount(33, "离休干部单独统筹支付");
    // Indexed directly and so counted from 0, unlike the amounts above: these are the fifteenth
    // and sixteenth fields.
    const QString visit = f[14];
    const QString settlement = f[15];
    if (!wrong.isEmpty()) {
        // Nothing is booked: the settlement goes back at once.
        const bool undone = WriteOff(owner, {{QStringLiteral("PersonCode"), person.PersonCode},
                                             {QStringLiteral("PersonName"), person.PersonName},
                                             {QStringLiteral("PersonNumber"), person.PersonNumber},
                                             {QStringLiteral("AreaCode"), person.AreaCode},
                                             {QStringLiteral("SettlementNumber"), settlement}});
        // A settlement that could not be taken back still stands at the vendor, so its number and
        // the sale's go to the log.
        if (!undone)
            WriteDebugLog(QStringLiteral("中软结算未能冲销"),
                          QStringLiteral("单号=%1 结算号=%2 保险号=%3")
                              .arg(text(header.value(0, QStringLiteral("ID"))), settlement, person.PersonCode));
        MsgBox(owner,
               QStringLiteral("医保结算出错：返回的金额不是数字：") + wrong.join(QStringLiteral("、")) +
                   (undone ? QStringLiteral("，结算已冲销!") : QStringLiteral("，结算未能冲销!")),
               kHint, mb::IconWarning);
        return false;
    }
    // Other shares already in result are kept. With fund 60, retired 0, serious 10, aid 5,
    // employer 0, account 15 and cash 10, JBTC is 60, DETC 15, TCZF 75 and HJ 100. The total comes
    // from the vendor's parts, not from the sale lines.
    InsuranceShares s = result.shares;
    s.JBTC = fund + retired;
    s.DETC = serious + aid + employer;
    s.TCZF = s.JBTC + s.DETC;
    s.GRZF = account;
    s.ZFZF = cash;
    s.GRZHYE = balance;
    s.HJ = s.TCZF + s.GRZF + s.ZFZF;
    result.shares = s;
    result.VisitNumber = visit;
    result.SettlementNumber = settlement;
    result.settledAtVendor = true;
    person.AccountBalance = balance;
    return true;
}

// The record must carry the five names read below, the same keys that Settle fills in when it
// takes a settlement back.
bool TFormYB_ChinaSoft::WriteOff(QWidget* owner, const QVariantMap& record)
{
    if (!OpenInterface(owner))
        return false;
    QStringList values;
    // The order is the request's layout. A name missing from the record gives an empty field, so
    // the others keep their places.
    for (const char* c : {"PersonCode", "PersonName", "PersonNumber", "AreaCode", "SettlementNumber"})
        values << text(record.value(QLatin1String(c)));
    const QByteArray input = ToGbk(values.join(QLatin1Char('|')));
    QByteArray error;
    // No output buffer is passed, as only the result code and the error text are used.
    if (interface_->apply(kWriteOffCode, &input, nullptr, error) < 0) {
        MsgBox(owner, QStringLiteral("医保收费冲销出错：") + FromGbk(error) + QStringLiteral("!"), kHint, mb::IconWarning);
        return false;
    }
    return true;
}

bool TFormYB_ChinaSoft::CancelCheckout(QWidget* owner, const QVariantMap& record) { return WriteOff(owner, record); }

// Works from the return's own record, which must therefore hold the settlement number. No amount
// is sent, only the person and the settlement.
bool TFormYB_ChinaSoft::Refund(QWidget* owner, const QVariantMap& returnRecord, const QString& /*saleId*/,
                               SettlementOutcome& /*out*/)
{
    return WriteOff(owner, returnRecord);
}
