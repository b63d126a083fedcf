// The client of the WeChat card-coupon service: a coupon's value for the checkout's voucher entry,
// and its consumption for the till posting. Plain routines without state; every call blocks the
// calling (GUI) thread. The service's base address is [Install] WxCardAddress of Default.ini; the
// shop's account is [SMS] msgCodeId (TFormDM::Settings). Query values are URL-encoded, so a code
// can never add a field of its own. net::Http refuses to send while a transaction is open: the
// posting consumes a coupon before or after its transaction, never inside it.
#pragma once

#include <QJsonObject>
#include <QString>

struct PendingMessage;

namespace wx {

// base + "/api/WxCard/" + method + "?" + query, a GET through net::Http. Throws net::HttpError
// for a failed request and for an empty base address (naming the setting).
void CallWxCardApi(const QString& method, const QString& query, QString& answer);

// Without an account id: "请先在帐套选项中填写微信帐号" and false. Otherwise "GetCardInfo"; true with
// the answer when it is a JSON object, false for an empty or unreadable answer.
bool GetWxCardInfo(const QString& code, const QString& type, QJsonObject& answer);

// The cash value of a coupon (privateInfo.reduce_cost). False when there is no answer object or
// its retcode is "0"; any other retcode, or none, gives the value.
bool GetWxCardValue(const QString& code, double& value);

enum class ConsumeResult {
    Consumed,  // the service said so
    Refused,   // retcode "0" ("核销卡券失败，原因：" + retmsg told), or no account id
    Unknown,   // an empty or unreadable answer: not known whether the coupon is gone (journaled)
};
// "Consume". The boxes go to pending when given (a posting shows them after its transaction),
// else they are shown at once.
ConsumeResult ConsumeWxCard(const QString& code, PendingMessage* pending = nullptr);

}  // namespace wx
