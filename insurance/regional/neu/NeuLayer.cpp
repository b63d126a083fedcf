/*
 * Builds and sends one-line transactions and takes their answers apart. A derived module fills the
 * field and detail buffers and hands a trade code to Transact, which wraps the fields in the
 * header and tail and passes the line to the virtual Exchange. SignIn clears both buffers, so it
 * has to run before the business's fields are added. The Add methods report nothing themselves: a
 * value holding a separator is remembered and makes Transact refuse until the next ClearMessage.
 */
#include "NeuLayer.h"

#include "RegionalText.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "session/DMForm.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>

namespace regional {

namespace {

bool holdsSeparator(const QString& value)
{
    return value.contains(QLatin1Char('^')) || value.contains(QLatin1Char('|')) || value.contains(QLatin1Char('$'));
}

}  // namespace

NeuLayer::NeuLayer(TFormDM& dm) : dm_(dm) {}

void NeuLayer::ClearMessage()
{
    fields_.clear();
    detail_.clear();
    refusedValue_.clear();
    hasRefused_ = false;
}

void NeuLayer::AddField(const QString& value, bool isLast)
{
    // The first offending value is kept for the message, and later ones do not replace it. The
    // value still goes into the buffer, because Transact is what stops the sending.
    if (!hasRefused_ && holdsSeparator(value)) {
        hasRefused_ = true;
        refusedValue_ = value;
    }
    fields_ += value;
    if (!isLast)
        fields_ += QLatin1Char('|');
}

void NeuLayer::AddRecordSeparator() { detail_ += QLatin1Char('$'); }

void NeuLayer::AddDetailField(const QString& value)
{
    if (!hasRefused_ && holdsSeparator(value)) {
        hasRefused_ = true;
        refusedValue_ = value;
    }
    detail_ += value + QLatin1Char('|');
}

// Adds no "|" of its own. Fields "A|" with detail values x and y become "A|x|y|".
void NeuLayer::AddDetailAsLastField() { fields_ += detail_; }

void NeuLayer::AddSeparator(const QString& separator) { fields_ += separator; }

QString NeuLayer::MakeSerialNumber() const
{
    // Local time to the second, the user id, then one digit from 0 to 3, since bounded excludes
    // its limit.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) + dm_.Settings.YB_UserId +
           QString::number(QRandomGenerator::global()->bounded(4));
}

QString NeuLayer::BuildRequest(const QString& tradeCode) const
{
    // Empty parts keep their carets, so positions hold: during sign-in both the sign-in number and
    // the input are empty, and their places stay in the line.
    return tradeCode + QLatin1Char('^') + dm_.Settings.YB_UserId + QLatin1Char('^') + dm_.OperatorCode +
           QLatin1Char('^') + signIn_ + QLatin1Char('^') + MakeSerialNumber() + QStringLiteral("^0000^") + fields_ +
           QStringLiteral("^1^");
}

bool NeuLayer::SignIn(QWidget* owner)
{
    if (!signIn_.isEmpty())
        return true;
    // The business's input is built after the sign-in; the sign-in's own input is empty.
    ClearMessage();
    QString answer;
    const Delivery d = Exchange(owner, BuildRequest(QStringLiteral("9100")), answer);
    // Exchange has already told a Failed delivery, but leaves a Lost one to its caller.
    if (d == Delivery::Lost)
        Tell(owner, QStringLiteral("调用医保接口超时！"));
    if (d != Delivery::Answered || answer.isEmpty())
        return false;
    const QStringList items = Items(answer);
    // An empty first item leaves signIn_ empty, so this call fails and the next business tries the
    // sign-in again.
    if (!items.isEmpty())
        signIn_ = items.first();
    return !signIn_.isEmpty();
}

QStringList NeuLayer::Items(const QString& answer) { return answer.split(QLatin1Char('^'), Qt::KeepEmptyParts); }

std::optional<QStringList> NeuLayer::Values(const QString& answer)
{
    const QStringList items = Items(answer);
    // "0^ok^1.5|2" gives "1.5" and "2". An empty third item still gives a list, holding one empty
    // string.
    if (items.size() < 3)
        return std::nullopt;
    return items[2].split(QLatin1Char('|'), Qt::KeepEmptyParts);
}

bool NeuLayer::Transact(QWidget* owner, const QString& tradeCode, QString& answer, bool* lost)
{
    // Reset before the refusal below, so a value that was never sent cannot look like a lost
    // request.
    if (lost)
        *lost = false;
    if (hasRefused_) {
        // One such value would shift every later field at the centre.
        Tell(owner, QStringLiteral("数据[") + refusedValue_ + QStringLiteral("]含有分隔符(^、|或$)，不能发送！"));
        return false;
    }
    const QString request = BuildRequest(tradeCode);
    answer.clear();
    const Delivery d = Exchange(owner, request, answer);
    if (d == Delivery::Lost) {
        if (lost)
            *lost = true;
        else
            Tell(owner, QStringLiteral("调用医保接口超时！"));
        return false;
    }
    return d == Delivery::Answered && !answer.isEmpty();
}

void NeuLayer::FindMember(const QString& cardNumber, QString& memberCard, QString& cardNumberOut)
{
    const QVariant member =
        cardNumber.isEmpty()
            ? QVariant()
            : db::scalar(dm_.MainConnection, QStringLiteral("select KHBM from HY_CARD where CARD=:card"),
                         {{QStringLiteral("card"), cardNumber}});
    // An empty card number skips the query and ends in the default customer, as an unknown one
    // does.
    if (member.isValid() && !member.isNull()) {
        memberCard = member.toString().trimmed();
        cardNumberOut = cardNumber;
    } else {
        memberCard = dm_.Settings.DEFAULT_KH;
        cardNumberOut.clear();
    }
}

bool NeuLayer::Amount(QWidget* owner, const QStringList& values, int index, double& amount) const
{
    bool ok = false;
    const QString v = At(values, index).trimmed();
    amount = v.toDouble(&ok);
    if (!ok) {
        Tell(owner, QStringLiteral("医保返回的第%1项金额[%2]无法识别！").arg(index).arg(v));
        return false;
    }
    return true;
}

QString NeuLayer::At(const QStringList& values, int index) { return index < values.size() ? values[index] : QString(); }

QVariantMap NeuLayer::SaleRecord(const QString& saleId) const
{
    RowSet rows(dm_.MainConnection);
    rows.Open(QStringLiteral("select * from YB_JSXX where DJLX=:k and DJID=:id"),
              {{QStringLiteral("k"), QStringLiteral("XSD")}, {QStringLiteral("id"), saleId}}, db::Name("YB_JSXX"));
    return rows.count() > 0 ? insurance::RecordOf(rows, 0) : QVariantMap();
}

QString NeuLayer::Text(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: return ShortNumber(v.toDouble());
    default: return v.toString().trimmed();
    }
}

QString NeuLayer::Compact(const QVariant& dateTime)
{
    const QDateTime t = db::toDateTime(dateTime);
    // A missing or unreadable time is replaced by the current one, so the field is never empty.
    return (t.isValid() ? t : QDateTime::currentDateTime()).toString(QStringLiteral("yyyyMMddhhmmss"));
}

void NeuLayer::Tell(QWidget* owner, const QString& text) const
{
    MsgBox(owner, text, QStringLiteral("提示："), mb::IconWarning);
}

// A setting of 0 or less becomes one second.
int NeuLayer::LimitSeconds() const { return std::max(1, dm_.Settings.YB_BridgeTimeout); }

}  // namespace regional
