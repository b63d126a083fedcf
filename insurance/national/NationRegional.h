// The regional extras beside the national platform, sent as Ferrox helper actions: the 广州
// ("Guangzhouyibao") and 东软 ("NeuSoft") envelopes share one reading of the reply with a success
// rule each; 山东 ("Shandongyibao") sends its sale bare. GUI-free: the caller tells the outcome.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class TYB_NationApi;

namespace nation {

// How a helper's reply says success: its member codeMember as text equal to codeOk (else the
// reason in messageMember), then its member "data", a JSON text whose "code" must be innerOk
// (else the reason in its "message").
struct HelperRule {
    QString codeMember;
    QString codeOk;
    QString messageMember;
    QString innerOk;
};
const HelperRule& GuangzhouRule();
const HelperRule& NeuSoftRule();

struct HelperOutcome {
    bool ok = false;
    QString failure;  // the reason told under the caller's title
};

// {"method": method, payloadMember: payload} to the helper. An answer Ferrox did not give (it
// could not be reached, its reply unreadable) is a failure with the made-up answer's reason.
HelperOutcome CallRegionalHelper(TYB_NationApi& api, const QString& helper, const QString& method,
                                 const QString& payloadMember, const QJsonValue& payload, const HelperRule& rule);

// The 广州 stock-change uploads, in the order the invoicing window sends them (this platform's
// own change types: a transfer in is 101, out 102).
struct GuangzhouStockChange {
    const char* kind;        // the document kind: DBD, BYD, BSD, PDD
    const char* title;       // 调拨单 …
    const char* changeType;  // 101 … 104
};
inline constexpr int kGuangzhouStockChanges = 6;
GuangzhouStockChange GuangzhouStockChangeAt(int index);

// The months asked for a cumulative query dated d: yyyy01 … yyyyMM.
QStringList CumulativeMonths(const QDate& settlementDate);

}  // namespace nation
