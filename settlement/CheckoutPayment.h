// The checkout of one sale over the settlement methods, without a window: one settlement line per
// method, the amount received typed (or paid by points) on each, and from them the change, what
// each method settles and the sale's totals. It edits the caller's row sets in memory and reads or
// writes no table: the caller saves header, lines and insurance record with the sale.
//
// Promises: every accepted edit ends in one recalculation, so the header's SK, ZL, XJS, EJS and WJS
// are always those of the lines as they stand; the change comes only out of cash lines, each giving
// at most what it received, so no line settles less than nothing; a refused entry leaves every row
// as it was; an approved sale is never changed. Boxes go to the owner given, outside any
// transaction (none is open here). GUI thread only.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QWidget;
class RowSet;

namespace settlement {

// The kinds of settlement method (BM_JSFS.LX) the checkout acts on; 1 (deposit) and 2
// (stored-value card) are plain non-cash kinds here.
namespace method_kind {
constexpr int Cash = 0;          // the only kind that may receive more than is due; gives the change
constexpr int Insurance = 3;     // filled by the insurance payment; back at 0 when a checkout reopens
constexpr int Alipay = 5;        // at the till filled only by its scan payment
constexpr int WeChat = 6;        // likewise
constexpr int Points = 8;        // paid by the member's points, which the line keeps in DXJF
constexpr int MultiAccount = 9;  // never a line: names a payment over several methods in the header
}  // namespace method_kind

struct CheckoutSettings {
    bool till = false;      // the till's checkout: no typed scan payments; OK sets the header's method
    QString defaultMethod;  // [Public] JSFS: the method of a sale that names none
    double pointsRate = 0;  // GG_XTBL.DX, points worth one unit of money; 0: points cannot pay
};

class CheckoutPayment {
public:
    // Called after every recalculation with kTotalReceived and the total received (the till's
    // customer display).
    using TotalsCallback = std::function<void(int kind, double value)>;
    static constexpr int kTotalReceived = 3;

    // header: the sale's XSD_ZB row (row 0); lines: its XSD_JS rows; methods: the enabled BM_JSFS
    // rows in code order; insurance: its YB_JSXX rows, or null. All stay the caller's.
    CheckoutPayment(QWidget* owner, RowSet& header, RowSet& lines, const RowSet& methods, RowSet* insurance,
                    CheckoutSettings settings, TotalsCallback onTotals = {});

    // The member's remaining points (BM_WLDW.SYJF); set before Open.
    void setRemainingPoints(double points) { remainingPoints_ = points; }

    // Opening. An approved sale is only looked at. Otherwise a sale without lines gets one per
    // method but the multi-account ones, the cursor on that of the header's method (empty or the
    // multi-account one: the default method); a sale with lines keeps them, its insurance line
    // back at 0 and the cursor there. Then the totals.
    void Open();

    bool readOnly() const { return approved_; }
    // While locked no line may be added or removed from the grid (from opening to OK or closing).
    bool rowsLocked() const { return locked_; }
    int currentRow() const { return current_; }
    void setCurrentRow(int row);
    // The message line: the remaining points, else "无提示信息"; the back office hides it without points.
    const QString& messageLine() const { return message_; }
    bool messageLineShown() const { return messageShown_; }
    // The points payment is on offer: remaining points, a points rate and something due.
    bool pointsEnabled() const { return pointsEnabled_; }

    // The text typed into the line's SK: refused (told, the row unchanged) when it is no amount,
    // when a non-cash line would receive more than is due, and at the till on the scan-payment
    // lines. Accepted, it is the line's SK and JSJE, its points emptied, and the totals follow.
    bool SetReceivedText(int row, const QString& text);
    // F3: the points line receives what the points are worth, at most what is due, and keeps the
    // points used; nothing while the points payment is not on offer.
    void PayWithPoints();
    // F2: one empty line per method again, the cursor on the header's method; at the till a scan
    // line that took money keeps it.
    void Reset();
    // The insurance payment: the insurance line receives the insured amount, then the cash line
    // the person's cash share (the cursor stays there), and the totals follow once. Without a cash
    // line the totals follow the insured amount alone. Nothing without an insurance line.
    void PayByInsurance(double insured, double cash);
    // A payment taken outside the grid (a scan payment, the vouchers): the line receives the
    // amount, its points emptied, and the totals follow.
    void PayOnRow(int row, double amount);
    // OK: refused (told) while the non-cash lines settle more than is due (beyond half a cent);
    // else the lines that received nothing go, the others are numbered 1, 2 … and, at the till,
    // the header's method names what was used. An approved sale is confirmed as it is.
    bool Confirm();
    bool confirmed() const { return confirmed_; }
    // Closing, never refused: without OK every line goes and the header has nothing received, but at
    // the till a scan line that took money, which stays with what it received.
    void Close();
    // Enter in the grid: true when it moves on to OK (all that is due is settled and the cursor is
    // in SK); else the cursor goes to the next line, from the last one behind it, and from behind
    // it back to the first.
    bool Enter(bool inReceivedColumn);
    bool behindLastRow() const { return behindLast_; }

    double amountDue() const { return due_; }
    double totalReceived() const { return received_; }
    double change() const { return change_; }
    double totalSettled() const { return settled_; }
    double nonCashSettled() const { return nonCash_; }
    RowSet* insurance() const { return insurance_; }
    RowSet& header() const { return header_; }
    RowSet& lines() const { return lines_; }
    // The first line of a method kind; -1 when none.
    int rowOfKind(int kind) const;

private:
    void Recalculate();
    // At the till: the scan lines that took money (method code, amount).
    QList<QPair<QString, double>> paidScans() const;
    int kindOf(int row) const;
    int rowOfMethod(const QString& code) const;
    void warn(const QString& text) const;

    QWidget* owner_;
    RowSet& header_;
    RowSet& lines_;
    const RowSet& methods_;
    RowSet* insurance_;
    CheckoutSettings settings_;
    TotalsCallback onTotals_;
    double remainingPoints_ = 0;

    double due_ = 0;
    QString saleId_;
    QString methodCode_;
    QString multiCode_;
    bool approved_ = false;
    bool locked_ = false;
    bool confirmed_ = false;
    bool pointsEnabled_ = false;
    QString message_;
    bool messageShown_ = true;
    int current_ = 0;
    bool behindLast_ = false;
    double received_ = 0;
    double change_ = 0;
    double settled_ = 0;
    double nonCash_ = 0;
};

}  // namespace settlement
