// Partner balances and member consumption: the only way postings change them. Both routines work
// on the partner row the caller has read inside its posting transaction, and leave storing the
// row, committing and rolling back to the caller.
#pragma once

#include "db/Db.h"
#include "db/SqlText.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QVariantMap>
#include <optional>
#include <stdexcept>

// A posting that must stop; the caller rolls back and shows the text.
class PostingError : public std::runtime_error {
public:
    explicit PostingError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// One partner row (BM_WLDW) as read for a posting: values by column name, and which changed.
class PartnerRow {
public:
    // Reads the row for update inside the caller's transaction; nothing when there is none.
    // Throws std::logic_error when no transaction is open on the connection.
    static std::optional<PartnerRow> Load(db::Connection& c, const QString& code);
    // The same with only its code and the balances (YINSYE, YUSYE, YINFYE, YUFYE): what a balance
    // step reads and writes.
    static std::optional<PartnerRow> LoadBalances(db::Connection& c, const QString& code);
    // The same with only its code, the balances and what PostMemberConsumption reads: what a sale
    // that moves the receivable and the member's values needs of the row.
    static std::optional<PartnerRow> LoadForConsumption(db::Connection& c, const QString& code);
    // The same columns of the partner named by the header row's DWBM (headerTable's row of that
    // ID), read without a lock: a posting works its changes out on it before it locks the rows
    // that come before the partner's, then writes them with StoreIfStill.
    static std::optional<PartnerRow> ReadForConsumption(db::Connection& c, const db::Name& headerTable, const QString& id);
    // The rows of many partners at once with their code, the balances and the columns named (the
    // member values a posting moves), for update: in code order, at most 1,000 a statement. A code
    // without a row is missing from the result.
    static QHash<QString, PartnerRow> LoadMany(db::Connection& c, const QStringList& codes,
                                               const QList<db::Name>& columns);

    double number(const QString& column) const;
    QString text(const QString& column) const;
    // Whether text(column) would be non-empty, without making a number's text.
    bool hasText(const QString& column) const;
    // The column is a name of BM_WLDW; Store writes it.
    void set(const db::Name& column, const QVariant& value);
    // Writes the changed columns back (inside the caller's transaction).
    void Store(db::Connection& c) const;
    // Writes the changed columns where the stored row still holds every value 'asRead' (this row
    // as it was read) was read with, taking the row's lock; false, with nothing written, when one
    // moved meanwhile or nothing changed.
    bool StoreIfStill(db::Connection& c, const PartnerRow& asRead) const;
    // The changed columns with their values, as Store writes them: for a caller that writes many
    // partners' rows in one statement.
    QList<QPair<db::Name, QVariant>> Changes() const;

private:
    static std::optional<PartnerRow> read(db::Connection& c, const QString& select, const QString& code);
    // 'sql' already ends with the lock clause.
    // With 'names', the upper-cased names of the columns 'sql' reads, in order.
    static std::optional<PartnerRow> readLocked(db::Connection& c, const QString& sql, const QString& code,
                                                const QStringList* names = nullptr);
    // With 'names', the upper-cased names of the columns it reads.
    static QString select(db::Connection& c, const QList<db::Name>& columns, QStringList* names = nullptr);
    void take(db::Query& q);
    // The column names upper-cased, in the order read: a row shares the list of the rows read by
    // the same statement, so a read upper-cases no name. Then those set that were not read, and
    // the values in the same order.
    QStringList names_;
    QStringList added_;
    QVariantList values_;
    // The index in values_ of a name as a caller spells it; -1 when the row has no such column.
    qsizetype find(const QString& column) const;
    qsizetype slot(const db::Name& column);
    QList<db::Name> changed_;
    QList<qsizetype> changedAt_;
};

// The sales header's amounts that a member's consumption takes.
struct ConsumptionHeader {
    double YJS = 0;   // the sale's amount
    double BCJF = 0;  // points earned
    double DXJF = 0;  // points redeemed
    double CZJE = 0;  // paid from the stored-value card
};
// The consumption a sale's or a return's stored header carries (null as 0).
ConsumptionHeader ConsumptionOf(const QVariantMap& header);

// Moves one balance (YINSYE, YUSYE, YINFYE, YUFYE) and recomputes WLYE. Amount 0 changes nothing.
void AdjustPartnerBalance(PartnerRow& partner, const QString& balanceField, bool add, double amount);
// The same on the partner's row, read for update and stored, inside the posting's transaction. A
// partner without a row refuses the posting (PostingError "供货商(code)不存在！" with its label):
// the balance would otherwise be lost while the rest posts.
void PostPartnerBalance(db::Connection& c, const QString& code, const QString& partnerLabel,
                        const QString& balanceField, bool add, double amount);

// Books a sale on a member (add) or takes it back. Only members (DWLX 3) are touched. Throws
// PostingError when a redemption exceeds the remaining points or, when booking, a card payment
// exceeds the card balance. Without 'checkCard' the card may go below 0: a sale paid at a store
// whose card balance the head office does not hold in full is still booked.
void PostMemberConsumption(db::Connection& c, PartnerRow& partner, const ConsumptionHeader& header, bool add,
                           int pointsDecimals, const QDate& sessionDate, bool checkCard = true);

// The first day a partner's history counts from for a day: 1 January of its year when an approved
// opening partner-balances document is dated in that year, else 1899-01-01. The settlement's open
// items and the customer histories share it.
QDate OpenItemsStart(db::Connection& c, const QDate& day);
