// The hand-entered voucher as a goods document (kind JZPZ over JZPZ_ZB, JZPZ_MX): what the entry
// window's document needs without the window. Lines are keyed by XH and numbered 1..n at every
// save; a line without an account is dropped there. Approval, unapproval and deletion are the
// frame's claims; only a manual voucher (DJLX "SG") may be unapproved, checked again in the claim.
#pragma once

#include "DocumentKinds.h"
#include "GoodsDocument.h"
#include "VoucherRecord.h"

#include <QString>

class RowSet;

namespace vouchers {

const DocumentKindDecl& VoucherKind();

// The line's refusal at save (the later failing test's message wins): both amounts 0, both not 0,
// no summary. Empty when the line passes.
QString LineRefusal(const RowSet& lines, int row);

// Debit and credit of the lines, in cents.
struct Totals {
    qint64 debit = 0, credit = 0;
};
Totals LineTotals(const RowSet& lines);

// The BM_KM row of a code as a line books it; false when the code names no row or several.
bool AccountByCode(db::Connection& c, const QString& code, Account& account);
// The account and its item into the line's account columns (levels beyond the path emptied,
// the item columns of the other kinds too).
void WriteAccount(RowSet& lines, int row, const AccountColumns& columns);
// The item kind's code column on a line ("DWBM", "BMBM", "YGBM"), and its picker kind ("DW" …).
QString ItemColumn(ItemKind kind);
QString ItemPickerKind(ItemKind kind);
ItemKind ItemKindOfPicker(const QString& kind);

// The summary a typed text becomes (ResolveSummary), several phrases chosen in the phrase picker
// ("摘要" over BM_ZY).
QString ResolveTypedSummary(db::Connection& c, const QString& typed, const QString& current);
// The chart's account picker in mode "1": the chosen account, its item flags from the kind the
// picker names; false when nothing was chosen.
bool PickListedAccount(Account& account);

// Auto-balance: the difference debit − credit into the first line with both amounts 0 (-1:
// append one through 'append', which gives the new line's index); 0 difference changes nothing.
// The line written, or -1.
int Balance(RowSet& lines, const std::function<int()>& append);

}  // namespace vouchers
