/*
 * Reads cards, settles sales and refunds them by joining values with "~", sending the text through
 * CallInterface and splitting the answer the same way. ReadCard leaves the special-disease flag
 * and disease code that the next BuildSettleRequest decides by, so the card has to be read before
 * the sale is settled. inputText_ and detailText_ are one shared workspace: a request starts with
 * BeginInput and must be finished before another begins. The sale's ID, kept in billId_, serves as
 * settlement number, so a refund needs only that and the person number. The vendor interface is
 * opened at first need and closed by the destructor.
 */
#include "YB_InSoftForm.h"

#include "RegionalCardholder.h"
#include "RegionalText.h"
#include "YB_InputDeseaseForm.h"

#include "base/LogUtils.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"

#include <QDateTime>

using regional::Fields;
using regional::FromGbk;
using regional::ToGbk;

namespace {

const QString kHint = QStringLiteral("提示");
const QString kSettleTitle = QStringLiteral("预结算");
constexpr int kCard = 22;
constexpr int kSettle = 29;
constexpr int kRefund = 31;

// One factory for all instances, held in a function-local static so that it exists whenever it is
// first asked for. While it is empty, LoadInterface takes the real library.
insoft::InterfaceFactory& factory()
{
    static insoft::InterfaceFactory f;
    return f;
}

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A number as the dataset shows it: empty when null.
QString numberText(const QVariant& v) { return v.isNull() ? QString() : regional::ShortNumber(v.toDouble()); }

// A value that is no date goes out as its trimmed text, and a null as an empty field.
QString dayText(const QVariant& v)
{
    const QDateTime t = v.toDateTime();
    return t.isValid() ? t.toString(QStringLiteral("yyyyMMdd")) : text(v);
}

// Keeps "no number" apart from 0: an empty text gives none, which the callers treat as an error in
// an amount.
std::optional<double> decimal(const QString& s)
{
    bool ok = false;
    const double v = s.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// The items of a sub-list field.
QStringList itemsOf(const QString& field, int count)
{
    // "a%%b%%%%d" becomes "a|b||d" and so a, b, an empty item and d: empty items keep their place.
    // Callers index the list without checking its size, so count must reach past the highest index
    // they use.
    QString joined = field;
    joined.replace(QStringLiteral("%%"), QStringLiteral("|"));
    return Fields(joined, QStringLiteral("|"), count);
}

}  // namespace

TFormYB_InSoft::TFormYB_InSoft(TFormDM& dm) : dm_(dm) {}

// The body runs before the members are destroyed, so interface_ can still take the close call.
TFormYB_InSoft::~TFormYB_InSoft() { CloseInterface(); }

void TFormYB_InSoft::SetInterfaceFactory(insoft::InterfaceFactory f) { factory() = std::move(f); }

bool TFormYB_InSoft::LoadInterface(QString& reason)
{
    // An interface once made is kept even if init fails afterwards, so a retry repeats only init.
    // A factory set later therefore has no effect on this instance.
    if (interface_)
        return true;
    interface_ = factory() ? factory()(reason) : insoft::LoadLibraryInterface(dm_.ProgramFolder, reason);
    return interface_ != nullptr;
}

bool TFormYB_InSoft::OpenInterface(QWidget* owner)
{
    // Callers may ask as often as they like: init runs again only while it has not yet succeeded,
    // because initialized_ is set after a return of 0 and nowhere else.
    if (initialized_)
        return true;
    if (dm_.Settings.YB_UserId.trimmed().isEmpty()) {
        MsgBox(owner, QStringLiteral("请先在[账套选项-医保]中输入[机构编号]"), kHint, mb::IconWarning);
        return false;
    }
    QString reason;
    if (!LoadInterface(reason)) {
        MsgBoxWithReason(owner, QStringLiteral("打开医保接口(BargaingApplyV3_06001.dll)失败！"), reason, kHint,
                         mb::IconWarning);
        return false;
    }
    QByteArray output;
    if (interface_->init(ToGbk(dm_.Settings.YB_UserId), output) != 0) {
        MsgBox(owner, QStringLiteral("初始化医保接口失败(") + FromGbk(output) + QStringLiteral(")！"), kHint,
               mb::IconWarning);
        return false;
    }
    initialized_ = true;
    return true;
}

void TFormYB_InSoft::CloseInterface()
{
    if (!interface_ || !initialized_)
        return;
    // Called from the destructor, where an escaping exception would end the program, so it is
    // swallowed. Only a negative return is reported here, whereas init and apply fail on any value
    // but 0.
    try {
        QByteArray output;
        if (interface_->close(ToGbk(dm_.Settings.YB_UserId), output) < 0)
            MsgBox(nullptr, QStringLiteral("关闭医保接口时出错：") + FromGbk(output), kHint, mb::IconWarning);
    } catch (...) {
    }
}

// True means only that the call went through; whether the vendor accepted is in the answer's first
// field, which the callers compare with "0". When apply fails, answer carries the text for the
// caller's message instead.
bool TFormYB_InSoft::CallInterface(QWidget* owner, int trans, const QString& message, QString& answer)
{
    if (!initialized_ && !OpenInterface(owner))
        return false;
    const QString framed = QStringLiteral("$$") + message + QStringLiteral("$$");
    QByteArray output;
    // The first and last two characters of the output are cut off as the frame: "$$0~ok$$" gives
    // "0~ok". A buffer the library left untouched gives 3000 blanks, which no caller takes for the
    // "0" of success.
    const int rc = interface_->apply(trans, ToGbk(framed), ToGbk(dm_.Settings.YB_UserId), output);
    const QString buffer = FromGbk(output);
    if (rc != 0) {
        answer = QStringLiteral("调用医保接口失败\r入口参数:") + framed + QStringLiteral("\r返回结果：") + buffer;
        return false;
    }
    // The answer is framed as the message was.
    answer = buffer.size() > 4 ? buffer.mid(2, buffer.size() - 4) : QString();
    return true;
}

// Starts a new request with its five leading fields, dropping whatever was being built. An empty
// card number keeps its place: with "10" as fifth field the text is "1~~1~1~10".
void TFormYB_InSoft::BeginInput(const QString& cardNumber, const QString& fifth)
{
    inputText_.clear();
    for (const QString& f : {QStringLiteral("1"), cardNumber, QStringLiteral("1"), QStringLiteral("1"), fifth})
        AddField(f);
}

// Empty text is the sign that no field was added yet, which works because BeginInput puts "1"
// first. A request must therefore start there.
void TFormYB_InSoft::AddField(const QString& text)
{
    if (inputText_.isEmpty())
        inputText_ = text;
    else
        inputText_ += QStringLiteral("~") + text;
}

// The first item after ClearDetail must not be empty: it would leave no trace and move the
// following items up by one. Later empty items are kept by their separator.
void TFormYB_InSoft::AddDetail(const QString& text)
{
    if (detailText_.isEmpty())
        detailText_ = text;
    else
        detailText_ += QStringLiteral("%%") + text;
}

bool TFormYB_InSoft::ReadCard(QWidget* owner, QString& memberCard, QString& cardNumber, int mode)
{
    if (!OpenInterface(owner))
        return false;
    BeginInput(QString(), QStringLiteral("10"));
    QString answer;
    if (!CallInterface(owner, kCard, GetInput(), answer)) {
        MsgBox(owner, QStringLiteral("医保刷卡出错：") + answer + QStringLiteral("!"), kHint, mb::IconWarning);
        return false;
    }
    // Field 0 is the vendor's verdict, field 1 its error text, and field 5 the sub-list with the
    // cardholder.
    const QStringList fields = Fields(answer, QStringLiteral("~"), 10);
    if (fields[0] != QLatin1String("0")) {
        MsgBox(owner, QStringLiteral("医保刷卡出错：") + fields[1] + QStringLiteral("!"), kHint, mb::IconWarning);
        return false;
    }
    const QStringList items = itemsOf(fields[5], 32);
    InsuredPerson& p = dm_.InsuredPerson;
    p.PersonNumber = items[0];
    p.PersonCode = items[1];
    p.PersonName = items[2];
    p.PersonUnit = items[8];
    p.AreaCode = items[9];
    p.PersonType = items[11];
    // Kept for the settlement: the flag decides whether BuildSettleRequest asks for a disease, and
    // the code is what its dialog is given.
    specialDiseaseFlag_ = items[15];
    diseaseCode_ = items[16];
    // An empty balance is refused as well, so that it is not shown as an account holding 0.
    const std::optional<double> balance = decimal(items[17]);
    if (!balance) {
        MsgBox(owner, QStringLiteral("医保刷卡出错：[当年帐户余额]不是数字(") + items[17] + QStringLiteral(")!"), kHint,
               mb::IconWarning);
        return false;
    }
    p.AccountBalance = *balance;
    // Needs the person number just stored, so it has to follow the assignments above.
    regional::FindMemberCard(dm_, p.PersonNumber, memberCard, cardNumber);
    if (mode == 1)
        regional::ShowCardholder(owner, p, kHint);
    return true;
}

bool TFormYB_InSoft::BuildSettleRequest(QWidget* owner, const RowSet& header, const RowSet& lines,
                                        const InsuredPerson& person)
{
    // Flag "0" takes the fixed disease without asking; any other flag, an empty one too, opens the
    // dialog. Cancelling it ends the checkout before anything is sent. The choice replaces
    // diseaseCode_, so a second attempt with the same card offers the dialog the code chosen last.
    if (specialDiseaseFlag_ == QLatin1String("0")) {
        diseaseCode_ = QStringLiteral("0000001");
        diseaseName_ = QStringLiteral("病因待查");
    } else {
        std::unique_ptr<TFormYB_InputDesease> dialog(TFormYB_InputDesease::CreateFor(owner, diseaseCode_));
        if (dialog->exec() != QDialog::Accepted)
            return false;
        diseaseCode_ = dialog->DiseaseCode;
        diseaseName_ = dialog->DiseaseName;
    }

    // A value holding a separator would shift every field after it at the vendor: refused, named.
    QString refused;
    const auto field = [&](const QString& value, const QString& caption, int line = 0) {
        if (refused.isEmpty() && value.contains(QLatin1Char('~')))
            refused = (line > 0 ? QStringLiteral("第%1行").arg(line) : QString()) + QLatin1Char('[') + caption +
                      QStringLiteral("]含有分隔符：") + value;
        return value;
    };
    // A single "%" at either end is refused too, because it would merge with the separator beside
    // it: "5%" before "next" gives "5%%%next", which splits into "5" and "%next". A "%" inside, as
    // in "5%X", does no harm.
    const auto item = [&](const QString& value, const QString& caption, int line = 0) {
        if (refused.isEmpty() && (value.contains(QStringLiteral("%%")) || value.startsWith(QLatin1Char('%')) ||
                                  value.endsWith(QLatin1Char('%'))))
            refused = (line > 0 ? QStringLiteral("第%1行").arg(line) : QString()) + QLatin1Char('[') + caption +
                      QStringLiteral("]含有分隔符：") + value;
        return field(value, caption, line);
    };

    // These five fields are followed by eight from the header (6 to 13), the header sub-list (14)
    // and the line sub-list (15). The position alone gives a field its meaning, so the two empty
    // ones must stay.
    BeginInput(person.PersonNumber, dm_.Settings.YB_TradeType);
    billId_ = text(header.value(0, QStringLiteral("ID")));
    const QString handler = text(header.value(0, QStringLiteral("JBRMC")));
    AddField(field(billId_, QStringLiteral("单号")));
    AddField(dayText(header.value(0, QStringLiteral("RQ"))));
    AddField(field(diseaseCode_, QStringLiteral("疾病编码")));
    AddField(QString());
    AddField(field(diseaseName_, QStringLiteral("疾病名称")));
    AddField(QString());
    AddField(field(handler, QStringLiteral("经办人")));
    AddField(QStringLiteral("1"));

    ClearDetail();
    AddDetail(item(billId_, QStringLiteral("单号")));
    AddDetail(item(text(header.value(0, QStringLiteral("BMBM"))), QStringLiteral("部门编码")));
    AddDetail(item(text(header.value(0, QStringLiteral("BMMC"))), QStringLiteral("部门名称")));
    AddDetail(item(handler, QStringLiteral("经办人")));
    // The number of lines, by which the length of the line sub-list can be checked: 17 items for
    // each.
    AddDetail(QString::number(lines.count()));
    AddField(GetDetail());

    ClearDetail();
    // All lines run together in one sub-list, and nothing but the fixed 17 items marks where one
    // ends: two lines make 34. A missing value therefore goes out as an empty item and is never
    // left out.
    for (int i = 0; i < lines.count(); ++i) {
        const int line = i + 1;
        const QString code = text(lines.value(i, QStringLiteral("YPBM")));
        QString ybCode, ybName;
        // Looks up the insurance code and name matched to the shop's own medicine code; only the
        // first row found is used.
        db::Query q(dm_.MainConnection,
                    QStringLiteral("select YbCode, YbName from YB_YPXX where exists(select 1 from BM_YP where BM=:bm "
                                   "and YBBM=YB_YPXX.YbCode)"));
        q.bind(QStringLiteral("bm"), code);
        q.exec();
        if (q.next()) {
            ybCode = text(q.value(0));
            ybName = text(q.value(1));
        }
        // Code and name fall back separately: an unmatched medicine goes out under the shop's own
        // code and the name on the sale, and a matched code without a name still takes the sale's
        // name.
        if (ybCode.isEmpty())
            ybCode = code;
        if (ybName.isEmpty())
            ybName = text(lines.value(i, QStringLiteral("YPMC")));
        // Not checked again: the same ID already passed through item in the header sub-list.
        AddDetail(billId_);
        AddDetail(QStringLiteral("1"));
        AddDetail(item(ybCode, QStringLiteral("药品编码"), line));
        AddDetail(item(ybName, QStringLiteral("药品名称"), line));
        AddDetail(item(text(lines.value(i, QStringLiteral("JLDW"))), QStringLiteral("单位"), line));
        AddDetail(item(text(lines.value(i, QStringLiteral("YPGG"))), QStringLiteral("规格"), line));
        AddDetail(item(text(lines.value(i, QStringLiteral("JXMC"))), QStringLiteral("剂型"), line));
        AddDetail(QStringLiteral("0"));
        AddDetail(numberText(lines.value(i, QStringLiteral("DJ"))));
        AddDetail(QStringLiteral("1"));
        AddDetail(numberText(lines.value(i, QStringLiteral("SL"))));
        AddDetail(numberText(lines.value(i, QStringLiteral("HJ"))));
        AddDetail(QStringLiteral("1"));
        for (int k = 0; k < 4; ++k)
            AddDetail(QStringLiteral("0"));
    }
    AddField(GetDetail());
    if (!refused.isEmpty()) {
        MsgBox(owner, kSettleTitle + QStringLiteral("出错：") + refused + QStringLiteral("!"), kHint, mb::IconWarning);
        return false;
    }
    // Copied out only when complete, because inputText_ is overwritten by the next request, such
    // as the refund after unreadable amounts.
    request_ = GetInput();
    return true;
}

bool TFormYB_InSoft::SettleAtCheckout(QWidget* owner, const RowSet& header, const RowSet& lines,
                                      const RowSet* /*traceCodes*/, InsuredPerson& person, CheckoutSettlement& result)
{
    if (header.count() < 1)
        return false;
    // Opened before the request is built, so the user is not asked for a disease when the
    // interface cannot be reached.
    if (!OpenInterface(owner))
        return false;
    if (!BuildSettleRequest(owner, header, lines, person))
        return false;
    QString answer;
    if (!CallInterface(owner, kSettle, request_, answer)) {
        MsgBox(owner, kSettleTitle + QStringLiteral("出错：") + answer + QStringLiteral("!"), kHint, mb::IconWarning);
        return false;
    }
    const QStringList fields = Fields(answer, QStringLiteral("~"), 11);
    if (fields[0] != QLatin1String("0")) {
        MsgBox(owner, kSettleTitle + QStringLiteral("出错：") + fields[1] + QStringLiteral("!"), kHint, mb::IconWarning);
        return false;
    }
    const QStringList items = itemsOf(fields[8], 33);
    // Every amount must be a number; otherwise nothing is booked and the settlement goes back at once.
    QStringList wrong;
    // Numbers count from 1 here, while ReadCard indexes from 0: amount(13) reads items[12]. Bad
    // amounts are collected so that one message names them all, and the 0 returned for them is
    // never booked, since a filled list ends the method below.
    const auto amount = [&](int number, const char* name) {
        const QString& t = items[number - 1];
        const std::optional<double> v = decimal(t);
        if (!v)
            wrong << QString::fromUtf8(name) + QLatin1Char('[') + t + QLatin1Char(']');
        return v.value_or(0);
    };
    // Worked on as a copy, so result.shares stays as it was until all amounts have proved
    // readable.
    InsuranceShares s = result.shares;
    const double pooled = amount(13, "统筹基金支付");
    const double retired = amount(16, "离休基金支付");
    const double serious = amount(14, "大病补助支付");
    const double servant = amount(15, "公务员补助支付");
    // With pooled 50, retired 0, serious 10 and servant 5, JBTC is 50, DETC 15 and TCZF 65.
    s.JBTC = pooled + retired;
    s.DETC = serious + servant;
    s.TCZF = s.JBTC + s.DETC;
    s.GRZF = amount(4, "医保费用");
    s.ZFZF = amount(9, "合计现金支付");
    s.GRZHYE = amount(24, "结算后历年个帐余额");
    if (!wrong.isEmpty()) {
        // The vendor has already settled at this point, so returning false without a refund would
        // leave its booking without a sale. If the refund fails as well, the log keeps the two
        // numbers needed to find the settlement.
        const bool undone = RefundSettlement(owner, person.PersonNumber, billId_);
        if (!undone)
            WriteDebugLog(QStringLiteral("浙大网新预结算未能退回"),
                          QStringLiteral("单号=%1 个人编号=%2").arg(billId_, person.PersonNumber));
        MsgBox(owner,
               kSettleTitle + QStringLiteral("出错：返回的金额不是数字：") + wrong.join(QStringLiteral("、")) +
                   (undone ? QStringLiteral("，结算已退回!") : QStringLiteral("，结算未能退回!")),
               kHint, mb::IconWarning);
        return false;
    }
    result.shares = s;
    // The vendor knows the settlement by the sale's ID alone: the refund sends it back.
    result.VisitNumber = billId_;
    result.SettlementNumber = billId_;
    result.settledAtVendor = true;
    // The account balance read from the card is out of date after the settlement, so the vendor's
    // new one replaces it.
    person.AccountBalance = s.GRZHYE;
    return true;
}

// Shared by the undo of an unreadable settlement, CancelCheckout and Refund. It tells the user the
// reason itself, so the callers only pass the result on or add to it.
bool TFormYB_InSoft::RefundSettlement(QWidget* owner, const QString& personNumber, const QString& settlementNumber)
{
    if (!OpenInterface(owner))
        return false;
    if (settlementNumber.trimmed().isEmpty()) {
        // Nothing the vendor could find the settlement by: nothing is sent.
        MsgBox(owner, QStringLiteral("医保退费出错：没有医保结算号，不能退费!"), kHint, mb::IconWarning);
        return false;
    }
    // The settlement number takes the fifth place, where a card reading has "10" and a settlement
    // the trade type: person P1 and number 1001 give "1~P1~1~1~1001", followed by the operator.
    BeginInput(personNumber, settlementNumber);
    AddField(dm_.OperatorName);
    QString answer;
    if (!CallInterface(owner, kRefund, GetInput(), answer)) {
        MsgBox(owner, QStringLiteral("医保退费出错：") + answer + QStringLiteral("!"), kHint, mb::IconWarning);
        return false;
    }
    const QStringList fields = Fields(answer, QStringLiteral("~"), 10);
    if (fields[0] != QLatin1String("0")) {
        MsgBox(owner, QStringLiteral("医保刷卡出错：") + fields[1] + QStringLiteral("!"), kHint, mb::IconWarning);
        return false;
    }
    // The verdict can be "0" and the refund still not be new: "1" in field 5 marks one made
    // before, and it returns false like a refusal.
    if (fields[5] == QLatin1String("1")) {
        MsgBox(owner, QStringLiteral("不能重复退费!"), kHint, mb::IconWarning);
        return false;
    }
    return true;
}

// A key missing from the record reads as empty text, so a record without a settlement number is
// refused by RefundSettlement before anything is sent.
bool TFormYB_InSoft::CancelCheckout(QWidget* owner, const QVariantMap& record)
{
    return RefundSettlement(owner, text(record.value(QStringLiteral("PersonNumber"))),
                            text(record.value(QStringLiteral("SettlementNumber"))));
}

// Works from the return record alone: both numbers must have been stored with it. out is left
// untouched, so the return value is the only result.
bool TFormYB_InSoft::Refund(QWidget* owner, const QVariantMap& returnRecord, const QString& /*saleId*/,
                            SettlementOutcome& /*out*/)
{
    return RefundSettlement(owner, text(returnRecord.value(QStringLiteral("PersonNumber"))),
                            text(returnRecord.value(QStringLiteral("SettlementNumber"))));
}
