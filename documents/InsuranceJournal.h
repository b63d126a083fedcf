// The journal of a document's insurance settlement (its YB_JSXX row, key DJLX + DJID). A call
// that may move money at the insurer cannot join a database transaction, so the row is committed
// as pending before the call and completed after it, each write in a short transaction of its own;
// a settlement undone later is recorded as reversed. A row left pending whose document was never
// stored and approved (a crash, a lost connection) is what Unreconciled lists.
//
// After every write the document's own YB_JSXX set is read again, so that the document's save
// updates the stored row instead of inserting a second one; edits pending in that set are dropped
// by the read. Never called while a transaction is open (a pending row must be committed before
// the insurer is called); all values are bound.
#pragma once

#include "session/InsuranceModules.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

class RowSet;
namespace db {
class Connection;
}

namespace documents {

namespace insurance_status {
inline const QString Pending = QStringLiteral("0");   // prepared, or sent to the insurer and not yet answered
inline const QString Settled = QStringLiteral("1");   // settled finally (the till's save)
inline const QString Reversed = QStringLiteral("2");  // undone at the insurer
}  // namespace insurance_status

// The document kinds (DJLX) a settlement row belongs to.
namespace insurance_document {
inline const QString Sale = QStringLiteral("XSD");
inline const QString SaleReturn = QStringLiteral("XTD");
}  // namespace insurance_document

// The system log's entry for a settlement back-filled from the insurance centre's record: such a
// row has no sale document by design, and Unreconciled leaves it out.
inline const QString kBackFilledLog = QStringLiteral("医保结算补登：");
QString BackFilledLogText(const QString& kind, const QString& id, const QString& settlementNumber);

class InsuranceJournal {
public:
    // records: the document's YB_JSXX set, on the connection the journal writes to.
    InsuranceJournal(RowSet& records, QString kind, QString id);

    // Before a call that may move money (a checkout's settlement, the save's Settle, a return's
    // CancelSettlement or Refund): the row as pending with its direction (OS: 1 a sale, -1 a
    // refund), department and person; what was stored before is kept for Refused.
    void Pending(int direction, const QString& department, const InsuredPerson& person);
    // The same for a row that has its person already (the till's save, a return's refund).
    void Pending(int direction, const QString& department);
    // The call was refused: the row as it was before Pending (none: no row).
    void Refused();
    // After the call: the columns given (the catalogue's names; Status among them when it
    // changes) written on the row, which is made when there is none.
    void Completed(const QVariantMap& columns);
    // The money went back at the insurer (a cancelled checkout, a reversed settlement).
    void Reversed();

    // The rows not reversed whose document is not stored and approved (DJLX "XSD": XSD_ZB, "XTD":
    // XTD_ZB, SH 'T'), by kind and number; rows the log records as back-filled are left out.
    static QList<QVariantMap> Unreconciled(db::Connection& c);

private:
    void pending(QVariantMap columns);
    void write(const QVariantMap& columns, bool removeRow = false);
    void reread();

    RowSet& records_;
    QString kind_;
    QString id_;
    std::optional<QVariantMap> before_;  // the stored row Pending replaced (its columns it wrote)
    bool pending_ = false;
};

}  // namespace documents
