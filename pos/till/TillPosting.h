// The till sale's posting without the window: one transaction whose first statement claims the
// saved sale (SH from F to T), then the stock rows in key order, the lines last to first with the
// till's stock policy, trace codes, receivable, the member's values, the automatic prescription,
// vouchers, the source prescription and the insurance record, all from the sale as stored.
//
// The outside legs stay outside the transaction and are journaled so that a failure or a crash
// never leaves money moved twice: the platform's settlement through documents::InsuranceJournal
// (TillSettlementLeg) and the leg record XSD_WBJL, the WeChat coupon through that record. No
// message box, web or device call in here; the window (TillPost.cpp) talks to the user.
#pragma once

#include "StockPosting.h"

#include "session/InsuranceModules.h"

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class RowSet;
struct PendingMessage;

namespace db {
class Connection;
}
namespace sales {
class AutomaticPrescription;
}

namespace till {

// What the posting takes of the login and the window.
struct TillPostingRules : documents::PostingSettings {
    QString operatorName;
    int pointsDecimals = 0;
    QDate sessionDate;
    // [GSP] GenerateCFD_QT, and the window's maker of automatic prescriptions (its defaults kept
    // while it stays open); none: no prescription is made.
    bool autoPrescription = false;
    sales::AutomaticPrescription* prescriptions = nullptr;
};

// The sale being posted, as the window hands it over.
struct TillPostingInput {
    QString id;
    QString stockDepartment;     // of the stock rows; empty: the header's BMBM
    QString saleType;            // the sale-type box ("零售" makes a prescription)
    QString prescriptionNumber;  // the prescription the sale was made from; empty: none
    // The platform's final settlement, when the sale was settled before the transaction: the
    // record (YB_JSXX, Status "0") is completed with these values.
    std::optional<SettlementOutcome> settlement;
};

enum class TillPostingResult {
    Posted,
    Changed,  // the claim found the sale approved or gone: nothing written
};

// Posts the saved sale in a transaction of its own (the caller has none open). Throws
// PostingError (stopped batch, negative stock, points or card short, a voucher taken meanwhile,
// no default prescription, the insurance record changed) or db::DbError; nothing stays then.
TillPostingResult PostTillSale(db::Connection& connection, const TillPostingRules& rules, const TillPostingInput& input);

// Inside the posting, after the member's values: the automatic prescription of a retail sale
// ("零售" in the sale-type box) holding a prescription medicine, with the option set; none for a
// sale made from a prescription (the one it made itself is replaced). Throws PostingError without a default prescription.
void GenerateCFD(db::Connection& connection, const TillPostingRules& rules, const TillPostingInput& input,
                 bool prescriptionMedicine);

// SettlementDate as the platform gives it: a text holding "-" is a date text, anything else the
// milliseconds since 1970 (UTC+8).
QVariant SettlementDateValue(const QString& returned);

// The record of one outside leg of a till posting (XSD_WBJL, by sale and kind), each state
// committed on its own outside any transaction, so that a retry after a failure or a crash knows
// what the outside party has already done.
class TillLegRecord {
public:
    enum class State {
        None,
        Asked,     // "0": the call went out, no answer kept (a crash in between)
        Done,      // "1": consumed / settled outside, the sale not yet posted
        Unknown,   // "2": the answer did not tell
        Posted,    // "3": the sale's posting committed with it
    };
    static inline const QString Coupon = QStringLiteral("WX");
    static inline const QString Settlement = QStringLiteral("YB");

    TillLegRecord(db::Connection& connection, QString saleId, QString kind);

    State state() const;
    QString number() const;  // the coupon code, or the settlement's BusinessSequence
    void mark(State state, const QString& number);
    void forget();
    // Inside the posting's transaction: Done becomes Posted.
    static void MarkPosted(db::Connection& connection, const QString& saleId);
    // The same as a statement's text (:posted, :id, :done) and its values.
    static const QString& MarkPostedText();
    static void BindMarkPosted(db::Query& q, const QString& saleId);

private:
    db::Connection& c_;
    QString id_;
    QString kind_;
};

// The platform's calls a posting makes, so tests give their own.
struct SettlementCalls {
    std::function<bool(const QVariantMap& record, SettlementOutcome& out)> settle;
    std::function<bool(const QVariantMap& record, const QString& businessSequence)> reverse;
};

// The settlement leg of a national-platform sale: the YB_JSXX row journaled by
// documents::InsuranceJournal (pending before Settle, the values committed right after), and the
// leg's record. A failed posting reverses it; a reversal that failed leaves the record Done, and
// the next posting reverses that settlement first and never settles twice.
class TillSettlementLeg {
public:
    // records: the sale's YB_JSXX set, on the connection the journal writes to.
    TillSettlementLeg(RowSet& records, QString saleId, QString department);
    ~TillSettlementLeg();

    // An earlier posting's settlement still standing (or sent when a crash came): reversed now
    // (false: it still stands, the posting must not settle again).
    bool reconcile(const SettlementCalls& calls);
    // The final settlement; the outcome when the platform settled. The message id is recorded
    // (Asked) before the message leaves; an unknown outcome stays recorded as standing (Done with
    // its message id), so reverse or the next posting sends the reversal and never settles twice.
    std::optional<SettlementOutcome> settle(const SettlementCalls& calls);
    // After the posting failed: the settlement reversed; false when it still stands.
    bool reverse(const SettlementCalls& calls);

private:
    struct Journal;
    std::unique_ptr<Journal> j_;
};

// What a posting of a coupon asks of the service: its consumption (a wx::ConsumeResult), and
// its info for an earlier unknown answer (true when the service answered; gone: no longer offered).
struct CouponService {
    std::function<int(const QString& code, PendingMessage* pending)> consume;
    std::function<bool(const QString& code, bool& gone)> info;
};

// The coupon consumed for the sale before its transaction, journaled: one already consumed for the
// sale is not consumed again; one whose answer was unknown is asked about first (still offered:
// consumed now; gone: taken as consumed). True when the posting may go on; false when the service
// refused or could not tell (its message in pending).
bool ConsumeCouponForSale(db::Connection& connection, const QString& saleId, const QString& code,
                          const CouponService& service, PendingMessage* pending);

// One step after a committed posting (a notice, the drawer, the receipt …), by name.
struct AfterPostingStep {
    QString name;
    std::function<void()> run;
};
// Runs the steps in their order, each whatever the one before did: what one throws is logged and
// undoes nothing. A test's observer hears each name before its step runs.
void RunAfterPosting(const QList<AfterPostingStep>& steps);
void SetAfterPostingObserverForTests(std::function<void(const QString& step)> observer);

}  // namespace till
