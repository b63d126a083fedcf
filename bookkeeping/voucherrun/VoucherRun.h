// The automatic voucher run without a window: the kinds as registered
// descriptions, the account roles, the make date's period, the run of the
// ticked kinds and the undo of the last make date.
#pragma once

#include "db/SqlText.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace db {
class Connection;
}

namespace voucherrun {

// The account roles every description names its fixed accounts by, resolved
// once through GG_KM.
const QStringList& RoleNames();

enum class Side { Debit, Credit };
enum class Shape {
    A,  // one role
    B,  // role and the role kept under it
    C,  // three roles; the third empty falls back to B
    D,  // role with the document's sub-ledger code appended
    E,  // copied from a settlement row, a detail row or the header's own account columns
};
// The partner writes the line's DWBM, the warehouse its CKBM.
enum class SubLedger { Partner, Department, Warehouse };
// Where a line's account and amount come from: the header (one line), or one line per row of the
// document's settlement rows (JSJE<>0) or of its detail rows (every row, zero amounts included),
// or one line per group of its detail rows (the group's sum, zero included, groups in code order).
enum class Rows { Header, Settlement, Detail, Grouped };

// An amount of the document header: columns added (sign +1) or taken away (-1).
struct Term {
    int sign;
    QString column;
};

struct LineDesc {
    Side side = Side::Debit;
    Shape shape = Shape::A;
    QStringList roles;
    SubLedger sub = SubLedger::Partner;  // shape D only
    QString subCode, subName;            // shape D: header columns of the item other than the sub-ledger's own
    QString department;                  // header column for the line's BMBM; empty: the kind's
    QString kmqc;                        // a fixed full name instead of the roles'
    Rows rows = Rows::Header;
    QString accountPrefix;   // shape E on the header: its own KM… columns under this prefix
    QString accountName;     // what a copied account is called when it is missing
    QList<Term> amount;      // header columns; a row line takes the row's amount
    bool always = false;     // else only when the amount is not zero
    bool bySign = false;     // an amount above zero on 'side', else the other side with its absolute value
    int fixedXh = 0;         // 0: the running line counter
    QString settlementGate;  // header column that must be non-zero to read the settlement rows
    QString flag;            // header column whose text decides whether the line is written
    QStringList flagValues;  // ... when it is one of these (or, with flagNegated, none of them)
    bool flagNegated = false;
    // Rows::Grouped: the detail columns grouped by; the group's code is appended to the role's
    // account (shape D) and written to the line's BMBM.
    QString groupCode, groupName;
};

struct VoucherDesc {
    QString suffix;    // "-1", "-2"; empty: ID = PZH
    QString madeWhen;  // header column that must be non-zero; empty: always
    QList<LineDesc> lines;
};

struct KindDesc {
    QString code;            // GG_PZ.ShortName
    db::Name header;         // the kind's header table
    db::Name settlement;     // its settlement rows, when lines read them
    db::Name detail;         // its detail rows, when lines read them
    QString detailAmount;    // the detail rows' amount column
    QString extraCondition;  // SQL over the header with its leading "and", values bound by name:
    QList<QPair<QString, QVariant>> extraParams;  // ... these
    QString word = QStringLiteral("记帐");
    bool departmentOnLines = true;
    QList<VoucherDesc> vouchers;
};

void RegisterKind(const KindDesc& kind);
const KindDesc* FindKind(const QString& code);
// The descriptions this system ships (goods, stock, money and order kinds); idempotent.
void RegisterShippedKinds();

// A row of the kind list: GG_PZ rows whose IsVoucher is "T", in ID order.
struct KindRow {
    QString code, name;
    bool ticked = false;
};
QList<KindRow> LoadKindList(db::Connection& c);
bool IsTicked(const QString& isMake);

// The current accounting period when the books are enabled.
struct Period {
    bool enabled = false;
    QDate first, last;
    QString message;  // with "%s" for what lies outside
    bool contains(const QDate& d) const { return !enabled || (d >= first && d <= last); }
    QDate clamp(const QDate& d) const;
    QString refusal(const QString& what) const;
};
Period BooksPeriod(bool enabled, int year, int month);

// The greatest RQ of the run's vouchers (none: the zero date, 1899-12-30).
QDate LastMakeDate(db::Connection& c);
QDate ZeroDate();

struct KindOutcome {
    QString code, name;
    bool failed = false;
    QString message;    // the warning to show after the run's transaction ended
    int documents = 0;  // documents booked (the run) or freed (the undo)
};

struct RunSettings {
    QDate makeDate;
    QString operatorCode, operatorName;
    QHash<QString, QString> roleCodes;  // role name → code (empty when unmapped)
};

QHash<QString, QString> ResolveRoles(db::Connection& c);

struct PreparedKind;

// The run's kinds are booked together: each is read and made in memory first (prepare), and
// commit writes all of them in one transaction, so a run that dies midway has booked nothing and
// the next run books it all. A kind whose documents changed meanwhile (unapproved, or booked by
// another workstation's run) fails alone, told before anything of it is written; the other
// kinds are booked.
class VoucherRun {
public:
    VoucherRun(db::Connection& c, RunSettings settings);
    ~VoucherRun();

    // Reads the running number once for the whole run.
    void start();
    int runningNumber() const { return running_; }
    // Reads the kind's documents and makes its vouchers, writing nothing; a failure to do so is
    // the outcome returned (and the kind's). A kind without description makes nothing.
    KindOutcome prepare(const KindRow& kind);
    // Writes the kinds prepared since the last commit in one transaction; their outcomes, in the
    // order prepared (the failures of prepare among them).
    QList<KindOutcome> commit();

private:
    db::Connection& c_;
    RunSettings s_;
    QString prefix_;
    int running_ = 0;
    QList<std::shared_ptr<PreparedKind>> prepared_;
};

// Tests only: called inside the run's transaction before each kind's writes, with its code.
void SetVoucherRunHookForTests(std::function<void(const QString& code)> hook);

// Removes the kind's vouchers of the date and frees the documents that carried
// their numbers, in one transaction.
KindOutcome UndoKind(db::Connection& c, const KindRow& kind, const QDate& date);

// The run and the undo over the list, each ticked kind in turn; 'progress' gets
// each text.
QList<KindOutcome> RunKinds(db::Connection& c, const RunSettings& settings, const QList<KindRow>& kinds,
                            const std::function<void(const QString&)>& progress = {});
QList<KindOutcome> UndoKinds(db::Connection& c, const QDate& date, const QList<KindRow>& kinds,
                             const std::function<void(const QString&)>& progress = {});

}  // namespace voucherrun
