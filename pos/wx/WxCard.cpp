/*
 * Asks the WeChat coupon service for a coupon's value and consumes coupons over HTTP. Both paths
 * first need the shop's account id, then build an encoded query, send it through CallWxCardApi and
 * parse the reply as a JSON object. GetWxCardValue takes its number from what GetWxCardInfo
 * fetched, while ConsumeWxCard sorts the reply into consumed, refused or unknown. To both, retcode
 * "0" means failure. An HttpError from the address check or the request is not caught here, so
 * callers meet it as an exception, not as a result.
 */
#include "WxCard.h"

#include "base/IniFile.h"
#include "base/LogUtils.h"
#include "base/Prompter.h"
#include "net/Http.h"
#include "session/DMForm.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <optional>

namespace wx {

namespace {

const QString kNoAccount = QStringLiteral("请先在帐套选项中填写微信帐号");

// Empty without the form or when the setting holds only blanks; callers test for empty before they
// send.
QString accountId() { return FormDM ? FormDM->Settings.SMS_msgCodeId.trimmed() : QString(); }

QString baseAddress()
{
    QString base = FormDM && FormDM->IniDefault
                       ? FormDM->IniDefault->ReadString(QStringLiteral("Install"), QStringLiteral("WxCardAddress"), QString()).trimmed()
                       : QString();
    // The path appended later starts with "/", so every trailing slash goes. A setting of slashes
    // alone ends up empty and is refused below.
    while (base.endsWith(u'/'))
        base.chop(1);
    if (base.isEmpty())
        throw net::HttpError(QStringLiteral("微信卡券服务地址没有设置：Default.ini [Install] WxCardAddress"));
    return base;
}

QString enc(const QString& v) { return net::UrlEncodeUtf8(v); }

QString retcodeText(const QJsonObject& o)
{
    // The code may come as a number or a string: 0 and "0" both give "0", so callers compare one
    // text. A missing retcode gives an empty text, which is not "0".
    const QJsonValue v = o.value(QStringLiteral("retcode"));
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

std::optional<QJsonObject> parsed(const QString& answer)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(answer.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

}  // namespace

void CallWxCardApi(const QString& method, const QString& query, QString& answer)
{
    answer = net::HttpGet(baseAddress() + QStringLiteral("/api/WxCard/") + method + u'?' + query);
}

bool GetWxCardInfo(const QString& code, const QString& type, QJsonObject& answer)
{
    const QString account = accountId();
    if (account.isEmpty()) {
        MsgBox(nullptr, kNoAccount, QStringLiteral("提示："), mb::IconInformation);
        return false;
    }
    QString reply;
    CallWxCardApi(QStringLiteral("GetCardInfo"),
                  QStringLiteral("code=") + enc(code) + QStringLiteral("&type=") + enc(type) + QStringLiteral("&account_id=") +
                      enc(account),
                  reply);
    const auto object = parsed(reply);
    if (!object)
        return false;
    // Written only on success; every false return leaves the caller's object as it was.
    answer = *object;
    return true;
}

bool GetWxCardValue(const QString& code, double& value)
{
    QJsonObject answer;
    if (!GetWxCardInfo(code, QStringLiteral("cash"), answer))
        return false;
    if (retcodeText(answer) == QLatin1String("0"))
        return false;
    // A missing privateInfo or reduce_cost falls through as an empty object or value, so the
    // result is then 0 with true.
    const QJsonValue cost = answer.value(QStringLiteral("privateInfo")).toObject().value(QStringLiteral("reduce_cost"));
    value = cost.isString() ? cost.toString().toDouble() : cost.toDouble();
    return true;
}

ConsumeResult ConsumeWxCard(const QString& code, PendingMessage* pending)
{
    const QString account = accountId();
    if (account.isEmpty()) {
        MsgBoxOrKeep(nullptr, pending, kNoAccount, QStringLiteral("提示"), mb::IconInformation);
        return ConsumeResult::Refused;
    }
    QString reply;
    CallWxCardApi(QStringLiteral("Consume"), QStringLiteral("code=") + enc(code) + QStringLiteral("&account_id=") + enc(account),
                  reply);
    const auto answer = parsed(reply);
    if (!answer) {
        // The coupon may or may not be gone at the service: neither a success nor a refusal.
        try {
            // Both arguments go into one arg call, so a "%1" inside the reply is not taken for a
            // placeholder.
            WriteDebugLog(QStringLiteral("微信卡券核销"),
                          QStringLiteral("卡券(%1)核销的回答为空或无法读取，结果未知：%2").arg(code, reply.left(200)));
        } catch (const std::exception&) {
            // An unwritable log must not turn the unknown answer into an error of the caller.
        }
        MsgBoxOrKeep(nullptr, pending,
                     QStringLiteral("核销卡券的结果未知（卡券服务没有正常回答），请核对卡券(") + code + QStringLiteral(")的状态！"),
                     QStringLiteral("提示"), mb::IconWarning);
        return ConsumeResult::Unknown;
    }
    if (retcodeText(*answer) == QLatin1String("0")) {
        MsgBoxOrKeep(nullptr, pending,
                     QStringLiteral("核销卡券失败，原因：") + answer->value(QStringLiteral("retmsg")).toString(),
                     QStringLiteral("提示"), mb::IconInformation);
        return ConsumeResult::Refused;
    }
    return ConsumeResult::Consumed;
}

}  // namespace wx
