// The write-off document (核销单, HXD): one partner's open amounts set against each other on two
// sides, without the window. Side 1 is the document's lines (HXD_MX, POS 1), side 2 its side set
// (POS 2).
//
// Promises: the lines come only from the partner's open items of the type's families; amounts
// are summed in whole cents; the approval checks (something written off on both sides, the sides
// balanced by the type's rule, each line bringing its open amount towards zero and never past it)
// stand again inside the posting on the lines as stored; each line settles (or gives back) its
// source through the settle step (OpenItems.h), so a write-off and a receipt, or two write-offs,
// never take more than a source holds open; rows are changed in (table, key) order and the partner
// last; the unapproval reverses exactly what the stored lines settled.
#pragma once

#include "OpenItems.h"

#include "DocumentKinds.h"
#include "GoodsDocument.h"

class RowSet;

namespace settlement {

// The families a side lists (the sources of each, the opening lines last as "QCWLD").
const SettlementFamily& AdvancesReceivedFamily();
const SettlementFamily& AdvancesPaidFamily();
const SettlementFamily& ReceivablesFamily();
const SettlementFamily& PayablesFamily();

struct WriteOffType {
    QString caption;                      // "预收冲应收"
    const SettlementFamily* sides[2];     // what side 1 and side 2 list
    bool belowZero[2];                    // the side lists only open amounts below zero
    bool opposite;                        // the side totals add up to zero (else they are equal)
    QString balances[2];                  // the partner balances lowered by the total (none: empty)
};
// The five types by their LX index.
const QList<WriteOffType>& WriteOffTypes();
// The type of a header's LX ("0" … "4"); anything else is type 0.
int WriteOffTypeIndex(const QVariant& lx);

// The open items one side lists: the partner's, of the department (empty: every department), from
// the start date of 'day' (OpenItemsStart).
QList<OpenItem> ListWriteOffSide(db::Connection& c, const WriteOffType& type, int side, const QString& partner,
                                 const QString& department, const QDate& day);
// The side's rows replaced by the items: ID, POS, XH 1 … n and the copied columns, XJS empty.
void FillWriteOffSide(RowSet& rows, const QString& id, int side, const QList<OpenItem>& items);

// The side's XJS, exact in cents.
double WriteOffSideTotal(const RowSet& rows);
// The side's lines take 'amount' in order (AllocateOpenItems); an amount below zero walks the
// lines by size toward zero. Amount 0: every line its whole open amount.
void AutoAssignSide(RowSet& rows, double amount);
// The automatic allocation of side 1 or 2: that side by the other's total (negated for opposite
// types), then, when the other side had nothing, the other side by this side's new total.
void AutoAllocateWriteOff(const WriteOffType& type, RowSet& side1, RowSet& side2, int side);
// An amount typed into a line has been stored: the other side's only line takes it (negated for
// opposite types). True when it did.
bool CopyToLoneLine(const WriteOffType& type, const RowSet& rows, int row, RowSet& other);

// The approval checks over the sides as held: a refusal names the side (1, 2) and the line (-1:
// the grid). Lines writing off nothing are removed and the rest numbered on the way.
struct WriteOffRefusal {
    PendingMessage message;
    int side = 0;
    int row = -1;
    bool isEmpty() const { return message.isEmpty(); }
};
WriteOffRefusal CheckWriteOffForApproval(const WriteOffType& type, RowSet& side1, RowSet& side2);
// The refusal of a line above its open amount.
QString WriteOffTooMuchText();

// Inside the approval's transaction, after the claim: the stored lines checked and settled (or
// given back), the partner's balances by the type, the header's ZJE the side-1 total.
void PostWriteOff(db::Connection& c, const QString& id, bool approve);

const DocumentKindDecl& WriteOffKind();

}  // namespace settlement
