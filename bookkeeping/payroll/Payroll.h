// The monthly payroll without a window: the items and the GZ_MX columns they own, the income-tax
// brackets, the computation of a sheet's lines, and the month header's save, approval,
// unapproval and clearing, each one transaction that claims the header by its state first.
#pragma once

#include <QList>
#include <QPair>
#include <QVariant>
#include <QString>
#include <QStringList>

class RowSet;

namespace db {
class Connection;
}

namespace payroll {

// The numbered amount columns GZ_MX has for each kind of item.
constexpr int kEarningColumns = 30;
constexpr int kDeductionColumns = 20;

// A payroll item (GZ_XM) with the GZ_MX column it owns ("F3", "K1").
struct Item {
    QString name;
    bool deduction = false;
    bool shown = true;
    QString column;
    bool operator==(const Item&) const = default;
};

// The items in XH order that own a column (the item window binds each at its save). Two items
// holding one column are refused: an empty list, and the refusal naming them in *refusal.
QList<Item> LoadItems(db::Connection& c, QString* refusal = nullptr);

// The item window's check: the first row missing its name or its sequence number ("序号" wins
// when both are missing); row -1 when every row passes.
struct MissingField {
    int row = -1;
    QString label;
};
MissingField CheckItems(const RowSet& items);

// Gives every item row without a column (or with one of the other kind) the first column of its
// kind that no other item (of the set or stored) holds and no stored line has an amount in, so
// that an item keeps its amounts whatever is reordered or deleted later. Empty when done; else the
// refusal (too many items of a kind), and no row is changed.
QString BindColumns(db::Connection& c, RowSet& items);
// The item set bound and written in one transaction that keeps every other item save out, so two
// workstations never bind one column twice. Empty when stored, else the refusal (nothing
// written); a database failure is thrown after the rollback.
QString SaveItems(db::Connection& c, RowSet& items);

// Amounts in whole cents, rates in hundredths of a percent.
struct Bracket {
    qint64 from = 0, to = 0;  // SX, XX (0: no upper bound)
    qint64 rate = 0;          // SL × 100
    qint64 quick = 0;         // SSKCS
};
// The brackets in JS order.
QList<Bracket> LoadBrackets(db::Connection& c);
// The tax of a taxable amount: none for an amount of 0 or less or when no bracket holds it; the
// first bracket in JS order that holds it (SX ≤ X, and X ≤ XX or XX = 0) taxes X × SL / 100 −
// SSKCS, a half cent to the even neighbour.
qint64 TaxCents(const QList<Bracket>& brackets, qint64 taxable);

// What computing needs: the items, the brackets, whether tax is computed and the threshold.
struct TaxRule {
    QList<Bracket> brackets;
    bool withTax = false;
    qint64 threshold = 350000;
};
struct LineResult {
    qint64 earnings = 0, deductions = 0, tax = 0, net = 0;
};
LineResult ComputeLine(qint64 earnings, qint64 deductions, const TaxRule& rule);

// The GZ_MX columns a sheet over the items selects (code and name first, the month and line
// number last), and those its footer sums.
QStringList SheetColumns(const QList<Item>& items);
QStringList SumColumns(const QList<Item>& items);
// Every line of the set computed from the last to the first: YFXMHJ, SDS, KCXMHJ, SFGZ.
void ComputeSheet(RowSet& lines, const QList<Item>& items, const TaxRule& rule);

// The month's totals as a save stores them in its header.
struct Totals {
    qint64 management = 0, other = 0, tax = 0;  // GLFY, YYFY, SDS
};
Totals SumSheet(const RowSet& lines);

struct Outcome {
    bool ok = false;
    QString message;  // the refusal or the failure's text
};

// The month header claimed by a conditional update (set, while the condition holds) inside the
// caller's transaction: the rows changed, 1, or 0 when the month moved. Bound besides the
// caller's values: :t "T", :f "F" and :e "".
int ClaimMonth(db::Connection& c, const QString& year, const QString& month, const QString& set,
               const QString& condition, QList<QPair<QString, QVariant>> params = {});

// The text a second workstation gets when the month moved under it.
QString StateChangedText();

// A new header for the month (only in the set): ND, YF, ZBR and the three flags "F".
void StartHeader(RowSet& header, const QString& year, const QString& month, const QString& maker);
// Header totals from the lines, new lines numbered, then header and lines written in one
// transaction that first claims a stored header while it is unapproved. Nothing is written on a
// refusal; the sets keep their pending changes on a failure.
Outcome SaveMonth(db::Connection& c, RowSet& header, RowSet& lines);
// SH and SHR set, while unapproved, without accrual voucher and with net pay; the refusal says
// which ("本月实发工资为零,审核不能通过！" or the state changed).
Outcome ApproveMonth(db::Connection& c, const QString& year, const QString& month, const QString& approver);
Outcome UnapproveMonth(db::Connection& c, const QString& year, const QString& month, const QString& approver);
// Every unapproved month of every year, header and lines, in one transaction.
void ClearUnapproved(db::Connection& c);

}  // namespace payroll
