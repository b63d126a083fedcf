// The save checks of the four sales kinds, without a window, and the rules a sales document's
// kind runs with (its totals and checks, UseSalesRules). The goods document calls them in its
// save before the save's transaction, in this order: the shared header checks (customer,
// department, handler), the kind's header check, each line (empty lines dropped, the rest
// numbered), then the settlement check of the note and the return. A question (near expiry,
// below average cost) is asked there, through the prompter, never inside a transaction.
//
// The checks tidy what they check: the note's content text NR is rebuilt, the summary ZY set from
// the first line, the settlement lines' DXJF filled and the header's CZJE, DXJF and BCJF written.
#pragma once

#include "SalesTotals.h"

#include "base/Prompter.h"
#include "GoodsDocument.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace sales {

// What the checks read of the login and the window.
struct SalesCheckOptions {
    bool traceCodesRequired = false;   // GG_XTBL JG_NEED
    bool prescriptionRequired = false; // GG_XTBL CF_NEED
    bool askBelowCost = false;         // GG_XTBL TS_AUTO
    bool mayBelowCost = false;         // the right CanLowPrice
    bool reviewMode = false;           // the window opened for the review centre
    double pointsPerCash = 0;          // GG_XTBL DX: points for one yuan
    double amountPerPoint = 0;         // GG_XTBL JF: yuan for one point (0: 1)
    bool vouchersEarnPoints = false;   // GG_XTBL DJQ_JF
    int amountDecimals = 2;
    int pointsDecimals = 0;
};

// A sales document's rules: the options, the window's state they read and what the totals leave.
struct SalesRules {
    SalesCheckOptions options;
    SalesLineRules lineRules;
    // The customer is a member (DWLX 3) and has double points (SB_FLAG); empty: no.
    std::function<bool()> member;
    std::function<bool()> doublePoints;
    // The points multiple of a whole-store discount day (1: none); empty: 1.
    std::function<double()> storePointsMultiple;
    // The prescription the note was made from (its content text lists the lines); empty: none.
    std::function<QString()> prescription;
    // The last run of the totals (the points base and the rule points the settlement check reads).
    SalesSums sums;
    // The note's voucher numbers of its settlement lines, in line order (the approval marks them).
    QStringList vouchers;
};

// The kind's header check after the shared ones: the settlement method (and no stored-value
// card for an ordinary customer), the open amount of the return and the order.
PendingMessage CheckSalesHeader(GoodsDocument& doc, const SalesRules& rules, QString& focusField);

// How a line check ended: a failure text and its kind (1: a rule's text shown as "当前行的" +
// text + "！"; 2: a question answered No, nothing shown); none of both: passed.
struct SalesLineFinding {
    QString text;
    int kind = 0;
    bool passed() const { return text.isEmpty() && kind != 2; }
};
// The line check of a kept line in the document's save mode; asks its questions through the
// prompter with owner (the note in the approval's mode: near expiry, below average cost).
SalesLineFinding CheckSalesLine(GoodsDocument& doc, int row, const SalesRules& rules, QWidget* owner);
// The message of a finding; empty for a passed one and a question answered No.
PendingMessage SalesLineMessage(const QString& kind, const SalesLineFinding& finding);
// What a line that passed writes: the summary from the first line, the note's content text.
void TidySalesLine(GoodsDocument& doc, int row, const SalesRules& rules);

// The settlement check of the note and the return: the stored-value and points-to-cash lines for
// members only, the points redeemed and earned; the note's voucher list.
PendingMessage CheckSalesSettlement(GoodsDocument& doc, SalesRules& rules);

// The kind's totals and checks run with these rules (the window keeps them current).
void UseSalesRules(DocKind& kind, std::shared_ptr<SalesRules> rules);

}  // namespace sales
