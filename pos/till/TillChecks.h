// The till sale's checks before it is held, printed unapproved, signed off or posted, without a
// window: the header completed from the date picker, every line against its stock, expiry and
// price rules, the settlement lines with the points they give, and the purchase limit of a line.
//
// They tidy the cached rows they check (date, due date, line numbers, receipt batches, summary,
// content text, points) and write nothing to the database. Each shows its own refusal and asks its
// questions through the prompter with the given owner; none may be called while a transaction is
// open, so a question never holds the database.
#pragma once

#include "TillState.h"

#include <QDateTime>
#include <QString>

class GoodsDocument;
class QWidget;

namespace till {

// What the checks read of the login: rights, account-set options and decimals.
struct TillCheckOptions {
    bool mayChangeDate = false;       // ChangeBillRQ: the sale takes the picker's date and time
    bool traceCodesRequired = false;  // GG_XTBL JG_NEED
    bool askBelowCost = false;        // GG_XTBL TS_AUTO: with CanLowPrice, ask before selling below cost
    bool mayBelowCost = false;        // CanLowPrice
    bool autoReceiptBatch = false;    // [Public] RKPH_Auto
    double pointsPerCash = 0;         // GG_XTBL DX: points for one yuan paid by points
    double amountPerPoint = 0;        // GG_XTBL JF: yuan for one point earned (0: 1)
    bool vouchersEarnPoints = false;  // GG_XTBL DJQ_JF
    int amountDecimals = 2;
    int pointsDecimals = 0;
};

// The header: RQ := the server's time (the picker's date and time with the right), SKQZ := the
// picker's day + SKQX days, PJLX := "0"; then customer, department and salesperson are required.
// Empty when complete; else the column whose box takes the focus (the refusal has been shown).
QString CheckTillHeader(GoodsDocument& sale, const QDateTime& picker, const TillCheckOptions& options, QWidget* owner);

// The lines: those without a medicine are dropped, each other one is judged by every rule in turn
// (the last that applies is reported), questions asked as they come; a line that passes is
// numbered, takes its receipt batch under RKPH_Auto, and adds to the summary and, for a sale of a
// prescription, to the content text NR. Expiry is judged against the picker's date and time, so a
// medicine that expires on the sale's day counts as expired; near expiry against the header's RQ.
struct TillLinesResult {
    bool ok = false;
    int row = -1;  // the refused line, current afterwards
};
TillLinesResult CheckTillLines(GoodsDocument& sale, const QDateTime& picker, const QString& prescription,
                               const TillCheckOptions& options, QWidget* owner);

// The points base of the last totals run: the amount of the lines that earn points by the
// sale-wide rule, and the points of the lines with their own rule.
struct TillPointsBase {
    double amount = 0;
    double rulePoints = 0;
};

// The settlement lines: stored value and points to cash for members only (the points a line
// redeems filled from DX), the vouchers' numbers and the coupon code into the state for the
// posting; then CZJE, DXJF and BCJF of the header (the points a member earns, by the store-wide
// factor or else doubled with SB_FLAG). False after its refusal.
bool CheckTillSettlement(GoodsDocument& sale, TillState& state, const TillPointsBase& points,
                         const TillCheckOptions& options, QWidget* owner);

// The purchase limit of the line 'row' for a member: XGSL within XGTS days (0: 1 day, today only),
// counted with this sale's lines of the medicine and the customer's approved sales; an
// ephedrine-type compound preparation by its class and the buyer's ID number SFZH, at most 2 when
// it names no limit. Past the limit the message tells the counts and the line's XS and SL are
// emptied (recalculation off while they are); false. A non-member is never limited.
bool CheckPurchaseLimit(GoodsDocument& sale, int row, bool member, QWidget* owner);

}  // namespace till
