// The insured part of a returned sale, refunded through the configured vendor's module outside any
// transaction and journaled, so that two tills, a failed posting or a crash never refund twice.
//
// The return's YB_JSXX row (kind "XTD", prepared by the allocation dialog) and its leg record
// (XSD_WBJL, the return's number, LX "TF") are committed as asked before the call, in a short
// transaction that also holds the still unapproved return: only one till wins it. A refusal puts
// both back as they were; an acceptance is committed at once. The posting's transaction writes the
// row (national platform: Status "1") and marks the leg posted. After a failed posting a national
// cancellation is reversed; a reversal refused, or a regional refund, stays recorded as refunded
// and the next approval posts without asking the vendor again.
#pragma once

#include "session/InsuranceModules.h"

#include <QString>
#include <QVariantMap>
#include <functional>

namespace db {
class Connection;
}

namespace till {

// Whether the vendor refunds at the return's approval: the national platform cancels the sale's
// settlement, 银海 cancels the sale's settlement and confirms that business, the listed regional
// vendors refund; any other sends nothing.
bool RefundsAtReturn(const QString& vendor, const QVariantMap& record);

class TillReturnRefund {
public:
    enum class Start {
        Go,        // refund now (or nothing to call): post after it
        Refunded,  // an earlier approval's refund stands: post without asking again
        Changed,   // approved or taken meanwhile by another till, or a refund's answer was lost
    };
    using RefundCall = std::function<bool(const QVariantMap& record, SettlementOutcome& out)>;
    using ReverseCall = std::function<bool(const QVariantMap& record, const QString& businessSequence)>;

    // record: the return's insurance row as the allocation dialog prepared it.
    TillReturnRefund(db::Connection& connection, QString returnId, QString vendor, QVariantMap record);

    // Outside any transaction: the claim, and the call when one is due. False when the posting must
    // not go on: Changed (nothing sent), or the vendor refused (its own message, all as before).
    bool refund(const RefundCall& call, Start* start = nullptr);
    // Inside the call, outside any transaction: the business the vendor began for this refund (银海's
    // "42"), committed to the return's row before it is confirmed, so a stop between the two leaves
    // it listed for reconciliation.
    void keepBusiness(const QString& sequence, const QString& validate);
    // Inside the posting's transaction.
    void writeInPosting();
    // After the posting failed and was rolled back: the national cancellation reversed ("2103");
    // false when it still stands (recorded for the next approval).
    bool afterFailure(const ReverseCall& reverse);

    bool called() const { return called_; }

private:
    bool national() const;
    db::Connection& c_;
    QString id_;
    QString vendor_;
    QVariantMap record_;
    bool called_ = false;
};

}  // namespace till
