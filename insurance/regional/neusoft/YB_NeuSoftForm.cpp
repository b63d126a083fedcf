/*
 * Turns card reading, checkout, reversal and reconciliation into "|" requests and sends them one
 * at a time through CallInterface, which loads and initialises the library on first use. A
 * checkout runs Register, AddPrescription and PreSettle in that order, tied together by
 * visitNumber_, which Register creates. ReadCard has to come first, because Register sends the
 * person number it left in the data module. Failures are told to the user where they occur, so
 * callers need only the returned bool.
 */
#include "YB_NeuSoftForm.h"

#include "RegionalCardholder.h"
#include "RegionalText.h"

#include "base/LogUtils.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/Numbering.h"
#include "session/DMForm.h"
#include "session/SystemSettings.h"

#include <QDateTime>

using regional::FromGbk;
using regional::ShortNumber;
using regional::ToGbk;

namespace {

const QString kHint = QStringLiteral("提示");
const QString kNoInsuredLine = QStringLiteral("没有医保药品或医保药品未对码！");

// One factory shared by all instances of the module. Being a function-local static, it is created
// at its first use and does not depend on the order in which globals are built.
neusoft::InterfaceFactory& factory()
{
    static neusoft::InterfaceFactory f;
    return f;
}

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A null stays an empty field, so a missing number is not sent as 0.
QString numberText(const QVariant& v) { return v.isNull() ? QString() : ShortNumber(v.toDouble()); }

// A value that is not a valid date goes out as its own trimmed text instead of an empty field.
QString timeText(const QVariant& v, const QString& format)
{
    const QDateTime t = v.toDateTime();
    return t.isValid() ? t.toString(format) : text(v);
}

// An empty text gives no value rather than 0, which lets callers tell a missing amount from a real
// zero.
std::optional<double> decimal(const QString& s)
{
    bool ok = false;
    const double v = s.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// The answer's items numbered across its records, exactly count of them.
QStringList valuesOf(const QString& answer, int count)
{
    // With "$" turned into "|", numbering runs on across records: "a|b$c" gives a, b, c, and c is
    // item 3. Callers index the result without a size check, so count must cover the highest item
    // they read.
    QString joined = answer;
    joined.replace(QLatin1Char('$'), QLatin1Char('|'));
    return regional::Fields(joined, QStringLiteral("|"), count);
}

// The request of the fields; a value holding a separator would shift every field after it at the
// centre, so it is refused and named instead.
bool requestOf(const QStringList& fields, QString& request, QString& refused)
{
    // The position named counts from 1 and includes the transaction code as item 1. On refusal the
    // request is left as it was.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].contains(QLatin1Char('|')) || fields[i].contains(QLatin1Char('$'))) {
            refused = QStringLiteral("第%1项含有分隔符：").arg(i + 1) + fields[i];
            return false;
        }
    request = fields.join(QLatin1Char('|'));
    return true;
}

}  // namespace

TFormYB_NeuSoft::TFormYB_NeuSoft(TFormDM& dm) : dm_(dm) {}

TFormYB_NeuSoft::~TFormYB_NeuSoft() = default;

// Takes effect for instances that have not loaded yet; one that already holds an interface keeps
// it.
void TFormYB_NeuSoft::SetInterfaceFactory(neusoft::InterfaceFactory f) { factory() = std::move(f); }

bool TFormYB_NeuSoft::LoadInterface()
{
    if (interface_)
        return true;
    QString reason;
    interface_ = factory() ? factory()(reason) : neusoft::LoadLibraryInterface(dm_.ProgramFolder, reason);
    // The detailed reason goes to the log, while the user gets the general text set by
    // CallInterface.
    if (!interface_)
        WriteDebugLog(QStringLiteral("东软(重庆)医保接口"), reason);
    return interface_ != nullptr;
}

bool TFormYB_NeuSoft::CallInterface(const QString& input, QString& output)
{
    // Loading and INIT are put off until the first transaction. If INIT fails, the loaded library
    // is kept but initialized_ stays false, so the next transaction tries INIT again without
    // loading anew.
    if (!initialized_) {
        if (!LoadInterface()) {
            output = QStringLiteral("打开医保接口(SiInterface.dll)失败！");
            return false;
        }
        if (interface_->init() < 0) {
            output = QStringLiteral("初始化医保接口时出错!");
            return false;
        }
        initialized_ = true;
    }
    QByteArray answer;
    // A negative result means there is no answer to read, so output gets a fixed text here. A
    // refusal by the centre comes through the flag below instead.
    if (interface_->business(ToGbk(input), answer) < 0) {
        output = QStringLiteral("医保接口调用失败");
        return false;
    }
    const QString all = FromGbk(answer);
    // Output is set whether or not the flag says success, because on a refusal it carries the
    // reason: "1|A|5" gives "A|5" and true, "0|text" gives "text" and false.
    output = all.mid(2);
    return all.startsWith(QLatin1Char('1'));
}

bool TFormYB_NeuSoft::ReadCard(QWidget* owner, QString& memberCard, QString& cardNumber, int mode)
{
    MsgBox(owner, QStringLiteral("请插入医保卡，然后点击【确定】"), QStringLiteral("提示："), mb::Ok);
    QString answer;
    if (!CallInterface(QStringLiteral("31"), answer)) {
        MsgBox(owner, QStringLiteral("医保刷卡出错，原因：") + answer, kHint, mb::IconWarning);
        return false;
    }
    InsuredPerson& p = dm_.InsuredPerson;
    // Copied because the next CallInterface overwrites answer. The whole text of the "31" answer
    // serves as the card number.
    const QString card = answer;
    QString request, refused;
    // A refused request never reaches the library. In that case refused is filled and answer still
    // holds the card text, which is why the message chooses between the two.
    if (!requestOf({QStringLiteral("01"), card, QStringLiteral("1")}, request, refused) ||
        !CallInterface(request, answer)) {
        MsgBox(owner, QStringLiteral("获取人员基本信息失败，原因：") + (refused.isEmpty() ? answer : refused), kHint,
               mb::IconWarning);
        return false;
    }
    // Twenty items, because the code below reads as far as v[18].
    const QStringList v = valuesOf(answer, 20);
    // The result needs no check: the fields differ from the accepted "01" request in the code
    // alone, and "13" holds no separator.
    requestOf({QStringLiteral("13"), card, QStringLiteral("1")}, request, refused);
    if (!CallInterface(request, answer)) {
        MsgBox(owner, QStringLiteral("获取人员基账户基础信息失败，原因：") + answer, kHint, mb::IconWarning);
        return false;
    }
    const QString balanceText = answer.section(QLatin1Char('|'), 0, 0);
    const std::optional<double> balance = decimal(balanceText);
    // A balance that is not a number ends the reading, so it is not taken for an account with
    // nothing in it.
    if (!balance) {
        MsgBox(owner,
               QStringLiteral("获取人员基账户基础信息失败，原因：[账户余额]不是数字(") + balanceText + QStringLiteral(")"),
               kHint, mb::IconWarning);
        return false;
    }
    // Kept only once the whole reading is usable.
    p.PersonNumber = card;
    // Indexes count from 0 and the centre's items from 1, so v[0] is item 1 and v[18] is item 19.
    // p refers to the data module's own record, so a return before this point leaves the previous
    // person there unchanged.
    p.PersonName = v[0];
    p.PersonSex = v[1];
    p.PersonAge = v[2];
    p.PersonType = v[6];
    p.PersonUnit = v[8];
    p.AreaCode = v[9];
    p.InsuranceType = v[18];
    p.AccountBalance = *balance;
    regional::FindMemberCard(dm_, p.PersonNumber, memberCard, cardNumber);
    if (mode == 1)
        regional::ShowCardholder(owner, p, kHint);
    return true;
}

bool TFormYB_NeuSoft::Register(QWidget* owner, const RowSet& header)
{
    // Set before the request goes out and kept for the whole checkout: the "04" and "06" requests
    // must name the same visit, and it later serves as the settlement number.
    visitNumber_ = Numbering::NewTimeKey(0);
    const QString one = QStringLiteral("1");
    // Eighteen fields in all, read by position. The empty ones hold places, so dropping one would
    // move the fields behind it.
    QStringList f{QStringLiteral("02"), visitNumber_, QStringLiteral("10"), dm_.InsuredPerson.PersonNumber, one, one,
                  timeText(header.value(0, QStringLiteral("RQ")), QStringLiteral("yyyy-MM-dd")), QString(), one};
    for (int i = 0; i < 5; ++i)
        f << QString();
    f << QStringLiteral("10") << one << QString() << QString();
    QString request, answer;
    // requestOf writes its refusal into answer too, so one message serves both kinds of failure.
    if (!requestOf(f, request, answer) || !CallInterface(request, answer)) {
        MsgBox(owner, QStringLiteral("就诊登记失败，原因：") + answer, kHint, mb::IconWarning);
        return false;
    }
    return true;
}

bool TFormYB_NeuSoft::AddPrescription(QWidget* owner, const RowSet& header, const RowSet& lines)
{
    const QString id = text(header.value(0, QStringLiteral("ID")));
    const QString when = timeText(header.value(0, QStringLiteral("RQ")), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString handler = text(header.value(0, QStringLiteral("JBRMC")));
    const QString one = QStringLiteral("1");
    int sent = 0;
    for (int i = 0; i < lines.count(); ++i) {
        const QString drug = text(lines.value(i, QStringLiteral("YPBM")));
        // The line's drug is looked up through its insurance code in BM_YP. A drug without a
        // matching YB_YPXX row is left out of the claim and is no error by itself.
        db::Query q(dm_.MainConnection,
                    QStringLiteral("select YbCode, YbName from YB_YPXX where exists(select 1 from BM_YP where BM=:bm "
                                   "and YBBM=YB_YPXX.YbCode)"));
        q.bind(QStringLiteral("bm"), drug);
        q.exec();
        if (!q.next())
            continue;  // not insured
        // Each line is a transaction of its own with 33 fields: the 17 here, then seven "1", a
        // "0", seven "1" and a "0". A field added or removed here shifts those behind it.
        QStringList f{QStringLiteral("04"),
                      visitNumber_,
                      id,
                      when,
                      text(q.value(0)),
                      drug,
                      text(q.value(1)),
                      numberText(lines.value(i, QStringLiteral("DJ_HS"))),
                      numberText(lines.value(i, QStringLiteral("SL"))),
                      QStringLiteral("0"),
                      one,
                      handler,
                      text(lines.value(i, QStringLiteral("JLDW"))),
                      text(lines.value(i, QStringLiteral("YPGG"))),
                      text(lines.value(i, QStringLiteral("JXMC"))),
                      QString(),
                      numberText(lines.value(i, QStringLiteral("HJ")))};
        for (int k = 0; k < 7; ++k)
            f << one;
        f << QStringLiteral("0");
        for (int k = 0; k < 7; ++k)
            f << one;
        f << QStringLiteral("0");
        QString request, answer;
        if (!requestOf(f, request, answer)) {
            // The number shown is the line's place in the document, counting skipped lines as
            // well, so the user can find it there.
            MsgBox(owner, QStringLiteral("添加处方明细失败，原因：第%1行").arg(i + 1) + answer, kHint, mb::IconWarning);
            return false;
        }
        if (!CallInterface(request, answer)) {
            MsgBox(owner, QStringLiteral("添加处方明细失败，原因：") + answer, kHint, mb::IconWarning);
            return false;
        }
        ++sent;
    }
    // A sale in which no line is insured stops here, before PreSettle could ask for a settlement
    // with nothing in it.
    if (sent == 0) {
        MsgBox(owner, QStringLiteral("添加处方明细失败，原因：") + kNoInsuredLine, kHint, mb::IconWarning);
        return false;
    }
    return true;
}

bool TFormYB_NeuSoft::PreSettle(QWidget* owner, const RowSet& header, const RowSet& lines, InsuranceShares& shares,
                                QString& visitNumber)
{
    visitNumber = visitNumber_;
    const QString one = QStringLiteral("1");
    // Thirteen fields with the five empty ones added below.
    QStringList f{QStringLiteral("06"),
                  visitNumber_,
                  QString(),
                  one,
                  numberText(header.value(0, QStringLiteral("ZHJ"))),
                  QString(),
                  QString::number(lines.count()),
                  one};
    for (int i = 0; i < 5; ++i)
        f << QString();
    QString request, answer;
    if (!requestOf(f, request, answer)) {
        MsgBox(owner, answer, QStringLiteral("预结算失败"), mb::IconWarning);
        return false;
    }
    const bool done = CallInterface(request, answer);
    // Request and answer are shown together in the success message and in the failure messages
    // that follow.
    const QString shown = QStringLiteral("输入参数：") + request + QLatin1Char('\r') + QStringLiteral("输出参数：") + answer;
    if (!done) {
        MsgBox(owner, shown, QStringLiteral("预结算失败"), mb::IconWarning);
        return false;
    }
    const QStringList v = valuesOf(answer, 8);
    QStringList wrong;
    // Takes the item number counting from 1. An unreadable amount is collected rather than
    // returned on, so the message can name all the bad ones at once. The 0 it yields meanwhile is
    // never used, because a non-empty list ends the method.
    const auto amount = [&](int number, const char* name) {
        const std::optional<double> d = decimal(v[number - 1]);
        if (!d)
            wrong << QString::fromUtf8(name) + QLatin1Char('[') + v[number - 1] + QLatin1Char(']');
        return d.value_or(0);
    };
    // Works on a copy, so the caller's shares stay untouched unless every amount read here is a
    // number.
    InsuranceShares s = shares;
    s.TCZF = amount(1, "统筹支付");
    s.GRZF = amount(2, "帐户支付");
    s.GWYBZ = amount(3, "公务员补助");
    s.ZFZF = amount(4, "现金支付");
    s.DETC = amount(5, "大额理赔金额");
    s.GRZHYE = amount(7, "账户余额");
    s.JGDZ = amount(8, "医疗机构垫支");
    // The centre has already accepted the "06" at this point, so giving up without a reversal
    // would leave a settlement there that the till does not know.
    if (!wrong.isEmpty()) {
        // Nothing is booked: the settlement goes back at once.
        const bool undone = Reverse(owner, visitNumber_, QString());
        // If the reversal fails too, document and visit number go to the log, as the sale itself
        // gets no settlement record from this call.
        if (!undone)
            WriteDebugLog(QStringLiteral("东软(重庆)结算未能冲正"),
                          QStringLiteral("单号=%1 就诊号=%2").arg(text(header.value(0, QStringLiteral("ID"))), visitNumber_));
        MsgBox(owner,
               shown + QLatin1Char('\r') + QStringLiteral("返回的金额不是数字：") + wrong.join(QStringLiteral("、")) +
                   (undone ? QStringLiteral("，结算已冲正!") : QStringLiteral("，结算未能冲正!")),
               QStringLiteral("预结算失败"), mb::IconWarning);
        return false;
    }
    MsgBox(owner, shown, QStringLiteral("预结算成功"), mb::IconWarning);
    // The total is built from the parts: 60 + 0 + 0 + 0 + 30 + 10 = 100. GRZHYE is what remains on
    // the account and does not belong in it.
    s.HJ = s.TCZF + s.DETC + s.GWYBZ + s.JGDZ + s.GRZF + s.ZFZF;
    shares = s;
    dm_.InsuredPerson.AccountBalance = s.GRZHYE;
    return true;
}

bool TFormYB_NeuSoft::SettleAtCheckout(QWidget* owner, const RowSet& header, const RowSet& lines,
                                       const RowSet* /*traceCodes*/, InsuredPerson& person, CheckoutSettlement& result)
{
    if (header.count() < 1)
        return false;
    if (!Register(owner, header) || !AddPrescription(owner, header, lines))
        return false;
    // The shares already in the result are the starting point, so members PreSettle does not set
    // keep their values.
    InsuranceShares s = result.shares;
    QString visit;
    if (!PreSettle(owner, header, lines, s, visit))
        return false;
    result.shares = s;
    // The centre gives no settlement number of its own: the visit it settled is what a reversal names.
    result.VisitNumber = visit;
    result.SettlementNumber = visit;
    // Nor a time: the answer's is the settlement's, which the local list selects its period by.
    result.SettlementDate = QDateTime::currentDateTime();
    // HJ without ZFZF: of a total of 100 with 10 in ZFZF, 90 is insured.
    result.insured = s.TCZF + s.DETC + s.GWYBZ + s.JGDZ + s.GRZF;
    result.settledAtVendor = true;
    person.AccountBalance = s.GRZHYE;
    return true;
}

bool TFormYB_NeuSoft::Reverse(QWidget* owner, const QString& settlementNumber, const QString& extra)
{
    // The record's number may be missing, and text() turns a null or absent value into an empty
    // string, so such a cancellation or refund ends here.
    if (settlementNumber.trimmed().isEmpty()) {
        // Nothing the centre could find the settlement by: nothing is sent.
        MsgBox(owner, QStringLiteral("冲正交易失败，原因：没有医保结算号！"), kHint, mb::IconWarning);
        return false;
    }
    const QString one = QStringLiteral("1");
    QString request, answer;
    if (!requestOf({QStringLiteral("99"), settlementNumber.trimmed(), one, extra, QStringLiteral("0"), one}, request,
                   answer) ||
        !CallInterface(request, answer)) {
        MsgBox(owner, QStringLiteral("冲正交易失败，原因：") + answer, kHint, mb::IconWarning);
        return false;
    }
    return true;
}

bool TFormYB_NeuSoft::CancelCheckout(QWidget* owner, const QVariantMap& record)
{
    return Reverse(owner, text(record.value(QStringLiteral("SettlementNumber"))), QString());
}

bool TFormYB_NeuSoft::Refund(QWidget* owner, const QVariantMap& returnRecord, const QString& /*saleId*/,
                             SettlementOutcome& /*out*/)
{
    // The whole settlement is reversed by its number. out is not filled, so the caller has the
    // returned bool to go by.
    return Reverse(owner, text(returnRecord.value(QStringLiteral("SettlementNumber"))), QString());
}

// Records are appended to target, which is not cleared here. A caller that wants one page has to
// pass an empty list.
void TFormYB_NeuSoft::DownloadCheckDetail(QWidget* owner, const QString& checkType, const QString& downloadType,
                                          const QString& tradeDate, const QString& lastSerial,
                                          QList<CheckDetail>& target, QString& status)
{
    status.clear();
    QString request, answer;
    if (!requestOf({QStringLiteral("15"), checkType, downloadType, tradeDate, QString(), lastSerial}, request, answer) ||
        !CallInterface(request, answer)) {
        MsgBox(owner, QStringLiteral("下载对账明细失败，原因：") + answer, kHint, mb::IconWarning);
        status = QStringLiteral("error");
        return;
    }
    // The first record carries two leading items, the second being the last-page flag, so its
    // number and amount are items 3 and 4; in later records they are items 1 and 2.
    // "x|0|S1|10|y$S2|20" gives S1 with 10 and S2 with 20, and status S2.
    const QStringList records = answer.split(QLatin1Char('$'));
    QString last;
    for (int r = 0; r < records.size(); ++r) {
        const QStringList items = records[r].split(QLatin1Char('|'));
        CheckDetail d;
        if (r == 0) {
            if (items.value(1) == QLatin1String("1"))
                status = QStringLiteral("finish");
            // A first record with fewer than five items yields an empty entry, which is still
            // appended, so target grows by at least one after a successful call.
            if (items.size() >= 5) {
                d.SettlementNumber = items[2];
                d.YBFYHJ = items[3];
            }
        } else {
            d.SettlementNumber = items.value(0);
            d.YBFYHJ = items.value(1);
        }
        last = d.SettlementNumber;
        target.append(d);
    }
    // The last record's number becomes the lastSerial of the next request.
    if (status != QLatin1String("finish"))
        status = last;
}
