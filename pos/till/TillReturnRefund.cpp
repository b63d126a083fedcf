/*
 * Journals an insurance refund so that a call outside the database is not sent twice for one
 * return. XSD_WBJL holds the state of the refund's leg and YB_JSXX its record. refund() commits a
 * claim, makes the call with no transaction open and commits the answer; writeInPosting() then
 * marks it used within the approval's own transaction. If the approval fails, afterFailure() may
 * reverse the refund; otherwise the leg stays at "1" and the next refund() goes on from there
 * without a call.
 */
#include "TillReturnRefund.h"

#include "TillPosting.h"

#include "db/Db.h"
#include "db/SqlText.h"

#include <QDateTime>
#include <QStringList>
#include <stdexcept>

namespace till {

namespace {

constexpr db::Name kTable("YB_JSXX");
const QString kKind = QStringLiteral("XTD");
// Together with DJID this picks the refund's row in XSD_WBJL; rows with another LX are not touched
// here.
const QString kLeg = QStringLiteral("TF");
// The leg's states, as the till sale's legs keep them.
const QString kAsked = QStringLiteral("0");
// A leg goes from "0", claimed and not yet answered, to "1", refunded and committed, to "3", used
// by an approval. No row means that nothing was begun.
const QString kDone = QStringLiteral("1");
const QString kPosted = QStringLiteral("3");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Inside an outer transaction a rollback would wipe the journal while the refund itself had
// already taken place, so the misuse is stopped with an exception before anything is written.
void outsideTransaction()
{
    if (db::OpenTransactions() > 0)
        throw std::logic_error("an insurance refund is journaled outside any transaction");
}

// The return's row with the columns given, made when there is none.
void upsert(db::Connection& c, const QString& id, const QVariantMap& columns)
{
    QStringList sets, names, values{QStringLiteral(":k"), QStringLiteral(":id")};
    QList<QPair<QString, QVariant>> params{{QStringLiteral("k"), kKind}, {QStringLiteral("id"), id}};
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        // The key columns come from kKind and id alone; a record that carries its own DJLX or DJID
        // must not redirect the row.
        if (it.key().compare(QLatin1String("DJLX"), Qt::CaseInsensitive) == 0 ||
            it.key().compare(QLatin1String("DJID"), Qt::CaseInsensitive) == 0)
            continue;
        const QString name = db::Name::column(c, kTable, it.key()).sql(c.dialect());
        // Numbered by the names taken so far, so skipped keys leave no gap: two columns give
        // A=:v1,B=:v2.
        const QString p = QStringLiteral("v%1").arg(names.size() + 1);
        names << name;
        sets << name + QStringLiteral("=:") + p;
        values << u':' + p;
        params.append({p, it.value()});
    }
    if (!sets.isEmpty() && db::exec(c, QStringLiteral("update ") + kTable.sql(c.dialect()) + QStringLiteral(" set ") +
                                           sets.join(u',') + QStringLiteral(" where DJLX=:k and DJID=:id"),
                                       params) > 0)
        return;
    // Some databases report 0 rows for an update that changes no value, and with no columns the
    // update is not run at all. The count keeps an existing row from being inserted twice.
    if (db::scalar(c, QStringLiteral("select count(*) from YB_JSXX where DJLX=:k and DJID=:id"), params).toInt() > 0)
        return;
    db::exec(c,
             QStringLiteral("insert into ") + kTable.sql(c.dialect()) + QStringLiteral(" (DJLX,DJID") +
                 (names.isEmpty() ? QString() : u',' + names.join(u',')) + QStringLiteral(") values (") +
                 values.join(u',') + u')',
             params);
}

// An empty result stands for a leg that does not exist, which is how refund() knows that it may
// claim.
QString legState(db::Connection& c, const QString& id)
{
    const QVariant v = db::scalar(c, QStringLiteral("select ZT from XSD_WBJL where DJID=:id and LX=:lx"),
                                  {{QStringLiteral("id"), id}, {QStringLiteral("lx"), kLeg}});
    return v.isValid() ? text(v) : QString();
}

// HM is overwritten on each call, so an empty number clears the one stored before.
void setLeg(db::Connection& c, const QString& id, const QString& state, const QString& number)
{
    const QList<QPair<QString, QVariant>> p{{QStringLiteral("id"), id},
                                            {QStringLiteral("lx"), kLeg},
                                            {QStringLiteral("hm"), number},
                                            {QStringLiteral("zt"), state},
                                            {QStringLiteral("rq"), QDateTime::currentDateTime()}};
    if (db::exec(c, QStringLiteral("update XSD_WBJL set HM=:hm, ZT=:zt, RQ=:rq where DJID=:id and LX=:lx"), p) < 1)
        db::exec(c, QStringLiteral("insert into XSD_WBJL (DJID, LX, HM, ZT, RQ) values (:id, :lx, :hm, :zt, :rq)"), p);
}

// Nothing refunded: neither the leg nor the return's row stays.
void forget(db::Connection& c, const QString& id)
{
    // Both deletes share a transaction, so no leg is left without its record or the other way
    // round. Afterwards refund() can claim the return afresh.
    db::Transaction t(c);
    db::exec(c, QStringLiteral("delete from XSD_WBJL where DJID=:id and LX=:lx"),
             {{QStringLiteral("id"), id}, {QStringLiteral("lx"), kLeg}});
    db::exec(c, QStringLiteral("delete from YB_JSXX where DJLX=:k and DJID=:id"),
             {{QStringLiteral("k"), kKind}, {QStringLiteral("id"), id}});
    t.commit();
}

}  // namespace

bool RefundsAtReturn(const QString& vendor, const QVariantMap& record)
{
    static const QStringList refunding{insurance::kNational,  QStringLiteral("中软"),     QStringLiteral("万达"),
                                       QStringLiteral("浙大网新"), QStringLiteral("哈工大"), QStringLiteral("东软(重庆)"),
                                       QStringLiteral("东软(兵团)"), QStringLiteral("东软(赤峰)")};
    const QString v = vendor.trimmed();
    // 银海 cancels the sale's settlement ("42") and confirms that business at the approval.
    if (v == insurance::kYinhai)
        return !record.isEmpty();
    // These refund even with an empty record. The name must match a whole entry exactly, apart
    // from spaces around it.
    return refunding.contains(v);
}

// The connection is kept as a reference and must outlive this object.
TillReturnRefund::TillReturnRefund(db::Connection& connection, QString returnId, QString vendor, QVariantMap record)
    : c_(connection), id_(std::move(returnId)), vendor_(std::move(vendor)), record_(std::move(record))
{
}

bool TillReturnRefund::national() const { return vendor_.trimmed() == insurance::kNational; }

bool TillReturnRefund::refund(const RefundCall& call, Start* start)
{
    outsideTransaction();
    Start s = Start::Go;
    const bool due = RefundsAtReturn(vendor_, record_);
    {
        db::Transaction t(c_);
        // Holds the unapproved return until this till's claim is committed.
        const int open = db::exec(c_, QStringLiteral("update XTD_ZB set SH=:f where ID=:id and SH=:f"),
                                  {{QStringLiteral("f"), QStringLiteral("F")}, {QStringLiteral("id"), id_}});
        // Read after the update above has taken the return's row, so two tills cannot both find
        // the leg empty and claim it. A leg at "1" means the money is already back: the call is
        // skipped and the approval may go on.
        const QString state = legState(c_, id_);
        if (open != 1)
            s = Start::Changed;
        else if (state == kDone)
            s = Start::Refunded;
        else if (!state.isEmpty())
            s = Start::Changed;  // another till is asking, or a crash lost the answer: not sent again
        else if (due) {
            // The marks go on a copy, so the call below still receives the record as it was handed
            // in.
            QVariantMap row = record_;
            row.insert(QStringLiteral("OS"), -1);
            row.insert(QStringLiteral("Status"), QStringLiteral("0"));
            upsert(c_, id_, row);
            setLeg(c_, id_, kAsked, QString());
        }
        // The claim must be committed before the outside call: other tills then see it, and a
        // crash during the call leaves a leg at "0" that stops a second one.
        t.commit();
    }
    // Set before the early returns, so the caller can tell a false for Changed from a false for a
    // refused call, where it stays Go.
    if (start)
        *start = s;
    if (s == Start::Changed)
        return false;
    if (s == Start::Refunded || !due)
        return true;
    SettlementOutcome out;
    called_ = true;
    // A refusal or an empty call removes the claim, so the operator can try again. An exception
    // from the call skips this and leaves the leg at "0", after which refund() answers Changed.
    if (!call || !call(record_, out)) {
        forget(c_, id_);
        return false;
    }
    // Committed before anything else can fail, so the refund is always found again.
    db::Transaction t(c_);
    if (national()) {
        // The answer goes into record_ as well as the table, because writeInPosting() and
        // afterFailure() work from record_ later.
        record_.insert(QStringLiteral("GRZHYE"), out.balance);
        record_.insert(QStringLiteral("SettlementNumber"), out.SettlementNumber);
        record_.insert(QStringLiteral("SettlementDate"), SettlementDateValue(out.SettlementDate));
        record_.insert(QStringLiteral("SettlementData"), out.SettlementData);
        record_.insert(QStringLiteral("BusinessSequence"), out.BusinessSequence);
        upsert(c_, id_,
               {{QStringLiteral("GRZHYE"), out.balance},
                {QStringLiteral("SettlementNumber"), out.SettlementNumber},
                {QStringLiteral("SettlementDate"), SettlementDateValue(out.SettlementDate)},
                {QStringLiteral("SettlementData"), out.SettlementData},
                {QStringLiteral("BusinessSequence"), out.BusinessSequence}});
    }
    // The sequence is kept on the leg for each vendor; afterFailure() reads it from there, so it
    // is found even by an object made after a restart.
    setLeg(c_, id_, kDone, out.BusinessSequence);
    t.commit();
    return true;
}

void TillReturnRefund::keepBusiness(const QString& sequence, const QString& validate)
{
    outsideTransaction();
    record_.insert(QStringLiteral("BusinessSequence"), sequence);
    record_.insert(QStringLiteral("BusinessValidate"), validate);
    db::Transaction t(c_);
    upsert(c_, id_, {{QStringLiteral("BusinessSequence"), sequence}, {QStringLiteral("BusinessValidate"), validate}});
    // At "0" the leg blocks another refund() call, and writeInPosting() will write the whole
    // record_, these two values included.
    setLeg(c_, id_, kAsked, sequence);
    t.commit();
}

// Opens no transaction of its own and belongs inside the approval's. If that rolls back, the leg
// returns from "3" to "1" and the refund is found again.
void TillReturnRefund::writeInPosting()
{
    QVariantMap row = record_;
    if (legState(c_, id_) == kDone) {
        // The refund's own row as committed after the call.
        row.clear();
        db::exec(c_, QStringLiteral("update XSD_WBJL set ZT=:posted where DJID=:id and LX=:lx and ZT=:done"),
                 {{QStringLiteral("posted"), kPosted},
                  {QStringLiteral("id"), id_},
                  {QStringLiteral("lx"), kLeg},
                  {QStringLiteral("done"), kDone}});
    } else {
        // Without an answered refund the full record is written, marked here just as refund()
        // marks its claim.
        row.insert(QStringLiteral("OS"), -1);
    }
    // Cancelled with the platform; every other vendor's row stays as prepared.
    row.insert(QStringLiteral("Status"), national() && RefundsAtReturn(vendor_, record_) ? QStringLiteral("1")
                                                                                         : QStringLiteral("0"));
    upsert(c_, id_, row);
}

// Belongs after the approval's rollback, since it looks for a leg at "1". True means nothing had
// to be reversed or the reversal went through. For other vendors the leg is left alone, so a
// finished refund is used by the next approval.
bool TillReturnRefund::afterFailure(const ReverseCall& reverse)
{
    outsideTransaction();
    if (!national() || legState(c_, id_) != kDone)
        return true;
    const QString sequence = text(db::scalar(c_, QStringLiteral("select HM from XSD_WBJL where DJID=:id and LX=:lx"),
                                             {{QStringLiteral("id"), id_}, {QStringLiteral("lx"), kLeg}}));
    if (!reverse || !reverse(record_, sequence))
        return false;  // still cancelled: the next approval posts without cancelling again
    // Forgotten only after the reversal succeeded; the other way round, a refused reversal would
    // leave a refund with no trace in the journal.
    forget(c_, id_);
    return true;
}

}  // namespace till
