/*
 * Settles sales and matches medicines by exchanging one JSON text per request with the vendor
 * through files. SettleAtCheckout and MatchDrug gather the values, BuildMessage wraps them with
 * the secret and the type code, and Send delivers the text and lets through only a JSON object
 * that is not a refusal. The settings are read afresh for each message. A settlement whose fate at
 * the vendor is open is kept apart from a plain failure by result.unknown beside the false return.
 */
#include "YB_HuaBeiForm.h"

#include "RegionalText.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "session/DMForm.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QDateTime>

#include <algorithm>
#include <optional>

namespace {

const QString kHint = QStringLiteral("提示：");

// Columns go out as text, numbers included: a null becomes an empty string, a double goes through
// ShortNumber, and the rest is trimmed.
QString text(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.metaType().id() == QMetaType::Double)
        return regional::ShortNumber(v.toDouble());
    return v.toString().trimmed();
}

void tell(QWidget* owner, const QString& message) { MsgBox(owner, message, kHint, mb::IconWarning); }

// A number of the answer, written as a number or a text; none when missing or not a number.
std::optional<double> number(const QJsonObject& o, const QString& key)
{
    // A missing key yields an undefined value, neither number nor string, and so falls through to
    // none. 12.5 and "12.50" both give 12.5, while an empty string gives none and not 0.
    const QJsonValue v = o.value(key);
    if (v.isDouble())
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    return std::nullopt;
}

QString textOf(const QJsonValue& v) { return v.isDouble() ? regional::ShortNumber(v.toDouble()) : v.toString(); }

}  // namespace

TFormYB_HuaBei::TFormYB_HuaBei(TFormDM& dm) : dm_(dm), exchange_(regional::HalvynExchange::InstallFolder(dm), QStringLiteral("HuaBei")) {}

QString TFormYB_HuaBei::BuildMessage(const QString& typeCode, const QJsonObject& data) const
{
    QJsonObject m;
    m.insert(QStringLiteral("secret"), dm_.Settings.YB_Secret);
    m.insert(QStringLiteral("version"), QStringLiteral("01"));
    m.insert(QStringLiteral("type"), typeCode);
    m.insert(QStringLiteral("data"), data);
    return QString::fromUtf8(QJsonDocument(m).toJson(QJsonDocument::Indented));
}

bool TFormYB_HuaBei::Send(QWidget* owner, const QString& message, QJsonObject& answer, bool& lost)
{
    lost = false;
    QString data;
    // A timeout setting of zero or less is raised to 1. Only Lost sets the flag, since the vendor
    // may have acted on a request it did not answer in time.
    switch (exchange_.Exchange(owner, message, data, std::max(1, dm_.Settings.YB_BridgeTimeout), true)) {
    case regional::HalvynExchange::Outcome::Answered: break;
    case regional::HalvynExchange::Outcome::Lost:
        lost = true;
        tell(owner, regional::HalvynExchange::TimeOutText());
        return false;
    default: return false;
    }
    if (data.isEmpty())
        return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data.toUtf8(), &error);
    if (!doc.isObject()) {
        // Valid JSON can still end here: "[1]" parses without error but is no object, and then the
        // fixed text replaces the parser's message.
        tell(owner, QStringLiteral("医保接口返回的数据无法识别：") +
                        (error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("不是JSON对象")));
        return false;
    }
    answer = doc.object();
    // Only "02" is a refusal. Any other result, even a missing one, passes, so a caller that needs
    // values from the answer has to check them itself.
    if (textOf(answer.value(QStringLiteral("result"))) == QLatin1String("02")) {
        tell(owner, textOf(answer.value(QStringLiteral("returnMsg"))));
        return false;
    }
    return true;
}

bool TFormYB_HuaBei::SettleAtCheckout(QWidget* owner, const RowSet& header, const RowSet& lines,
                                      const RowSet* /*traceCodes*/, InsuredPerson& /*person*/,
                                      CheckoutSettlement& result)
{
    if (header.count() < 1)
        return false;
    QJsonArray detail;
    for (int i = 0; i < lines.count(); ++i) {
        QJsonObject d;
        // ID and NB together name the line: ID 1001 with NB 3 gives "1001-3".
        d.insert(QStringLiteral("detailId"),
                 text(lines.value(i, QStringLiteral("ID"))) + QLatin1Char('-') + text(lines.value(i, QStringLiteral("NB"))));
        d.insert(QStringLiteral("drugId"), text(lines.value(i, QStringLiteral("YPBM"))));
        d.insert(QStringLiteral("price"), text(lines.value(i, QStringLiteral("DJ"))));
        d.insert(QStringLiteral("quantity"), text(lines.value(i, QStringLiteral("SL"))));
        detail.append(d);
    }
    const QDateTime when = db::toDateTime(header.value(0, QStringLiteral("RQ")));
    QJsonObject data;
    data.insert(QStringLiteral("no"), text(header.value(0, QStringLiteral("ID"))));
    data.insert(QStringLiteral("settlementTime"),
                when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString());
    data.insert(QStringLiteral("totalAmount"), text(header.value(0, QStringLiteral("ZJE"))));
    data.insert(QStringLiteral("detail"), detail);

    QJsonObject answer;
    bool lost = false;
    if (!Send(owner, BuildMessage(QStringLiteral("01"), data), answer, lost)) {
        result.unknown = lost;
        return false;
    }
    const QJsonObject shares = answer.value(QStringLiteral("data")).toObject();
    // Tested for presence, not for value: totalInsurance "80.00" with totalCash 20 gives GRZF 80
    // and ZFZF 20, and a share of 0 is accepted too.
    const std::optional<double> insured = number(shares, QStringLiteral("totalInsurance"));
    const std::optional<double> cash = number(shares, QStringLiteral("totalCash"));
    if (!insured || !cash) {
        tell(owner, QStringLiteral("医保结算返回的数据不完整：") +
                        (!answer.contains(QStringLiteral("data")) ? QStringLiteral("data")
                         : !insured                              ? QStringLiteral("totalInsurance")
                                                                 : QStringLiteral("totalCash")));
        // Accepted at the vendor, unreadable here: kept pending rather than forgotten.
        result.unknown = true;
        return false;
    }
    // Written only once both shares are known, so a failed settlement leaves the caller's shares
    // as they were.
    result.shares.GRZF = *insured;
    result.shares.ZFZF = *cash;
    result.SettlementDate = QDateTime::currentDateTime();
    result.settledAtVendor = true;
    return true;
}

bool TFormYB_HuaBei::MatchDrug(QWidget* owner, const RowSet& medicines)
{
    // Rows go out one at a time and are not taken back: if the third of five is refused, the first
    // two have been sent, the last two have not, and a new run starts again at the first.
    for (int i = 0; i < medicines.count(); ++i) {
        const auto v = [&](const char* column) { return text(medicines.value(i, QLatin1String(column))); };
        QJsonObject data;
        data.insert(QStringLiteral("drugId"), v("BM"));
        data.insert(QStringLiteral("cmac"), v("PZWH"));
        data.insert(QStringLiteral("barcode"), v("TM"));
        data.insert(QStringLiteral("derc"), v("YJBM"));
        data.insert(QStringLiteral("price"), v("LSJ"));
        QJsonObject answer;
        bool lost = false;
        if (!Send(owner, BuildMessage(QStringLiteral("02"), data), answer, lost))
            return false;
    }
    tell(owner, QStringLiteral("匹配成功"));
    return true;
}
