// The income (收入单, SRD) and expense (支出单, ZCD) documents, the receipt (收款单, SKD) and the payment (付款单, FKD): their
// kinds, rules and postings, without the windows. The receipt and the payment are one
// implementation over their SettlementFamily.
//
// Promises: a posting works from the header and lines as stored after its claim, its sums exact
// in cents; each line settles its source through the settle step (OpenItems.h), which refuses
// more than the source still holds open, a source gone or no longer approved; rows are changed in
// (table, key) order and the partner last. An unapproval is refused in its claim while booked,
// for an advance document while later documents settled part of it (WJS ≠ ZJE as stored), and
// for an income document while receipts settled part of it (EJS ≠ XJS as stored).
#pragma once

#include "OpenItems.h"

#include "DocumentKinds.h"
#include "GoodsDocument.h"

namespace settlement {

// ---- Income and expense ---------------------------------------------------------------------

// The documents of account lines, part of them settled now through one method and the rest the
// partner's balance at approval: the income (收入单) and the expense (支出单).
struct AccountDocument {
    QString K;                     // "SRD"
    QString caption;               // "收入单"
    db::Name headerTable, linesTable, settlementTable;
    QStringList accountTypes;      // BM_KM.LX of the top accounts offered
    QString totalLabel;            // "应收金额"
    QString nowLabel;              // "本次现收"
    QString nowBox;                // "DBEdit_XS"
    int nowHotKey;                 // 321
    QString balance;               // "YINSYE"
    QString noLinesMessage;        // "还没有填写收入明细呢！"
    QString pickerKind;            // "KH"
    QString objectName;            // "FormJS_SRD"
};
const AccountDocument& IncomeDocument();
const AccountDocument& ExpenseDocument();

const DocumentKindDecl& AccountKind(const AccountDocument& document);
const DocumentKindDecl& IncomeKind();
const DocumentKindDecl& ExpenseKind();
// Line totals: ZJE := the rounded sum of JE; while unapproved and 'paidNowFollows', XJS := ZJE;
// then WJS := ZJE − XJS and EJS := XJS. Returns the unrounded sum for the footer.
double AccountTotals(const AccountDocument& document, GoodsDocument& doc, bool paidNowFollows, QWidget* owner = nullptr);
double IncomeTotals(GoodsDocument& doc, bool receivedFollows, QWidget* owner = nullptr);
// After XJS changed: WJS and EJS follow while unapproved.
void IncomeAmountsChanged(GoodsDocument& doc);
// The balance ± the stored WJS when a partner is named.
void PostAccountDocument(db::Connection& c, const AccountDocument& document, const QString& id, bool approve);
void PostIncome(db::Connection& c, const QString& id, bool approve);

// ---- Receipt and payment --------------------------------------------------------------------

const DocumentKindDecl& SettlementKind(const SettlementFamily& family);

struct SettlementTotals {
    double debt = 0, advance = 0, total = 0;
};
// The lines' XJS by group, exact.
SettlementTotals LineTotals(const SettlementFamily& family, const RowSet& lines);
// After an edit of the lines: the split YSE/YFE; while unapproved and 'amountFollows', ZJE := the
// total and TJE empty (a fresh listing leaves the amount received as typed).
SettlementTotals ApplyLineTotals(const SettlementFamily& family, GoodsDocument& doc, QWidget* owner = nullptr,
                                 bool amountFollows = true);
// The settlement line's JSJE follows ZJE while the document is unapproved.
void SettlementLineFollows(GoodsDocument& doc);
// Replaces the lines by the open items (XJS empty).
void FillOpenItems(GoodsDocument& doc, const QList<OpenItem>& items);
// Automatic allocation of ZJE over the lines in their order, then the totals.
void AutoAllocate(const SettlementFamily& family, GoodsDocument& doc, QWidget* owner = nullptr);
// The deduction: ZJE typed → TJE := total − ZJE; TJE typed → ZJE := total − TJE (only with lines).
void AmountReceivedChanged(const SettlementFamily& family, GoodsDocument& doc, bool deductionEditable);
void DeductionChanged(const SettlementFamily& family, GoodsDocument& doc);
// The refusal of a line settling more than its open amount.
QString TooMuchText(const SettlementFamily& family);
// Settles (approve) or takes back the stored lines, then the partner's balances; an advance
// document moves its own balance and stays open with WJS = ZJE.
void PostSettlement(db::Connection& c, const SettlementFamily& family, const QString& id, bool approve);

// ---- Shared ---------------------------------------------------------------------------------

// The one settlement line (XH 1) of the method with the amount; no method: no line.
void PutSettlementLine(db::Connection& c, RowSet& lines, const QString& id, const QString& method, double amount);

}  // namespace settlement
