// The shift handover without its window: what a cashier's open shift holds (approved sales, till
// returns and member top-ups whose approver is the cashier and that no handover has stamped yet),
// the handover's number, its header and settlement lines, the confirmation that stamps the
// documents and stores the handover, the successor taking over the session, the deletion of the
// cashier's unapproved sales and the print variables. Every value is bound.
#pragma once

#include "db/RowSet.h"
#include "print/BillPrintValues.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

class TFormDM;
class QWidget;

namespace shift {

// Sales, returns, top-ups: the three kinds of a shift, in the order the handover lists them.
enum Kind { Sales = 0, Returns = 1, TopUps = 2 };
QString KindCaption(int kind);  // "销售出库单", "销售退货单", "会员充值单"

struct KindFigures {
    int count = 0;
    // Settlement sums, for sales and returns only.
    double yjs = 0, ejs = 0, wjs = 0, tje = 0, zzk = 0;
    double cash = 0;  // the cash settlement lines (LX 0)
};

struct MethodTakings {
    QString code, name;
    double received = 0;  // SK: sales and top-ups
    double refunded = 0;  // TK: returns
    double balance() const;
};

struct ShiftFigures {
    std::array<KindFigures, 3> kinds;
    QList<MethodTakings> methods;  // sales' methods first, then those only returns or top-ups used
    double takings() const;        // YYJE: cash of sales - cash of returns + cash of top-ups
};

// The open shift of the approver (stampedBy empty), or the documents one handover stamped.
ShiftFigures ReadShiftFigures(db::Connection& c, const QString& approver, const QString& stampedBy = {});

// The first number from n on that no handover holds: the last four digits raised by 1 while taken.
QString FreeHandoverNumber(db::Connection& c, const QString& n);

// The employees a cashier may hand over to: enabled, not the cashier, of the cashier's department
// tree with Limit_YG, holding the post "结算岗" with Limit_GW; by department and code.
void OpenSuccessors(TFormDM& dm, RowSet& employees);

// The shift's figures into the handover's header and lines: counts and sums left empty when 0,
// YYJE, QXJE from the header's CSJE; the lines replaced, numbered from 1, YE empty when 0.
void PutFigures(const ShiftFigures& f, RowSet& header, RowSet& lines);
// QXJE := CSJE + YYJE (CSJE's change).
void UpdateTotalCash(RowSet& header);

// One handover being made: its number, the header row (unsaved), the lines, the opening figures.
class Handover {
public:
    explicit Handover(TFormDM& dm);
    // Draws the number, opens the empty header and lines, appends the header row and computes the
    // open shift's figures and the initial cash the cashier carries.
    void Open();

    const QString& number() const { return number_; }
    RowSet& header() { return header_; }
    RowSet& lines() { return lines_; }
    const ShiftFigures& figures() const { return figures_; }
    // The initial cash came from the previous handover (not 0): it may not be typed.
    bool initialCashCarried() const { return carried_; }
    void SetInitialCash(const QVariant& value);
    bool confirmed() const { return confirmed_; }

    // True when the password is the successor's login password (BM_YG.MM, read now).
    bool CheckPassword(const QString& successorCode, const QString& typed) const;
    const QString& successorCode() const { return successor_; }

    // In one transaction: stamps the open shift's documents with the number (each only while it is
    // still unstamped), computes the stored figures from exactly those, clears the cashier's initial
    // cash, gives the successor the remaining cash when BBYE is filled, and stores header (SJ the
    // server's time) and lines. Throws db::DbError (or a row set's error); then nothing is stored
    // and the header and lines show the opening figures again.
    void Confirm(const QString& successorCode, const QString& successorName);

private:
    TFormDM& dm_;
    QString number_;
    RowSet header_;
    RowSet lines_;
    ShiftFigures figures_;
    QString successor_;  // the code of the successor a confirmation stored
    bool carried_ = false;
    bool confirmed_ = false;
};

// The successor takes over the session (the login's reload: rights, flags, default customer,
// settings), with the log entries "退出[place]-交班" under the cashier and "进入[place]-接班"
// under the successor. Throws db::DbError; the session is then unchanged.
// passwordHash: a salted hash of the password the successor typed (what the screen lock checks).
void SwitchToSuccessor(TFormDM& dm, const QString& successorCode, const QString& passwordHash, const QString& place);

// Deletes the cashier's unapproved sales (maker ZDR) with their lines, settlement lines, trace
// codes and insurance rows, in one transaction. A sale whose insurance row is unfinished (money
// may have moved at the insurer: Status "0" or "1") is kept; its number comes back.
struct HeldSalesResult {
    int deleted = 0;
    QStringList kept;
};
HeldSalesResult DeleteHeldSales(db::Connection& c, const QString& maker);

// The handover print's variables: the first key the upper-cased name contains decides; other
// names go to the shared document values.
class HandoverPrintValues {
public:
    HandoverPrintValues(BillPrintContext context, const RowSet& header, const RowSet& lines);
    std::optional<QVariant> Value(const QString& name, int line) const;
    report::VariableCallback Callback() const;

private:
    const RowSet& header_;
    const RowSet& lines_;
    BillPrintValues bill_;
};

}  // namespace shift
