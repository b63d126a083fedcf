// The opening account balances document (期初会计科目余额单, kind QCKMD over QCKMD_ZB, QCKMD_MX):
// one line per account of the chart (and per partner or department of an account kept so), with
// the year-start balance, this year's debits and credits and the opening balance they give. Its
// rules without the window: the lines from the chart, the roll-up to the parent accounts, the
// balance test and the extraction of the partner and stock openings. Approval only claims the
// state; it posts nothing.
//
// Amounts are stored at two places, an empty amount is 0 and a zero is stored empty; sums over
// lines are exact (FixedSum).
#pragma once

#include "DocumentKinds.h"
#include "GoodsDocument.h"

#include <QDate>
#include <QString>

class QWidget;

namespace reports {

const DocumentKindDecl& OpeningAccountKind();
// Fills the kind's hooks (none posts: the claim is the whole approval).
void UseOpeningAccountRules(DocKind& kind);

// The four typed columns and the labels their roll-up names in its range messages.
struct AmountColumn {
    const char* column;
    const char* label;
};
const QList<AmountColumn>& TypedAmountColumns();
// The label of a typed column ("本年年初(借方)" …); empty for another column.
QString AmountLabel(const QString& column);

// An account row of the chart as a line: ID, KMID = the account's ID, KMBM, KMMC indented by
// four blanks per level, FX, FL; no amounts. The new line's index.
int AppendAccountLine(RowSet& lines, const QString& id, const QVariant& accountId, const QVariant& code,
                      const QVariant& name, const QVariant& parent, const QVariant& direction, int level);
// The lines of a new document: every enabled account of the chart in ID order.
void FillLinesFromChart(db::Connection& c, RowSet& lines, const QString& id);
// The chart account of that ID as a line (a disabled one too); -1 when there is none.
int AppendChartAccount(db::Connection& c, RowSet& lines, const QString& id, const QString& accountId);
// True when the chart has an account under the line's key (amounts are typed only on leaves).
bool HasChildAccounts(db::Connection& c, const QString& kmid);
// The line whose KMID is the key (case-insensitive); -1 when none.
int FindLine(const RowSet& lines, const QString& kmid);
// Lines in KMID order, so that sub-lines follow their account.
void SortLines(RowSet& lines);

// The line's opening balance YE_JF / YE_DF from its four columns by its direction ("借" debit,
// anything else credit; 'debitRule' forces debit), each through RoundAmountChecked with the
// line's name and the side as label.
void RecomputeOpeningBalance(RowSet& lines, int row, QWidget* owner, bool debitRule = false);
// After a change of one typed column on the line: its opening balance, then up the chain of
// parents each parent's column as the exact sum over its direct children and its opening
// balance. Stops at the top ("*") or where a parent line is missing.
void RollUp(RowSet& lines, int row, const QString& column, QWidget* owner);

// The balance test over the class lines "1" to "3".
struct BalanceTest {
    double assets = 0;
    double liabilities = 0;
    double equity = 0;
    double difference = 0;
    // The difference rounded to two places is 0.
    bool balanced() const;
};
BalanceTest TestBalance(const RowSet& lines);
BalanceTest BalanceOf(double assets, double liabilities, double equity);

// The extraction a line offers (its stored name within the five role names), or empty: its
// button caption.
QString ExtractionCaption(const QString& storedName);

// Takes the open amounts of the approved opening partner documents dated in 'year' of the kind
// (for "预收账款" also "会员充值") into the account's sub-lines per partner: an existing sub-line
// is overwritten, a missing one is added when the account keeps partners (FZ_DW "T"), others are
// skipped; then the roll-up of the column. The account's line, or -1 when the role names no
// account (then the line 'current' and its parents are recomputed).
int ExtractPartnerBalances(db::Connection& c, RowSet& lines, const QString& id, int year, const QString& accountName,
                           const QString& column, int current, QWidget* owner);
// The same for "库存商品" from the approved opening stock documents of 'year' by department
// (FZ_BM), into NC_JF by the debit rule.
int ExtractStockBalances(db::Connection& c, RowSet& lines, const QString& id, int year, int current, QWidget* owner);

}  // namespace reports
