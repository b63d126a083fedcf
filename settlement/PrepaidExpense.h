// The prepaid expense (待摊费用发生单, FSD) and its amortisation (待摊费用摊销单, TXD), without the
// windows. A prepaid line holds DTX (to amortise) = ETX (amortised) + WTX (still open); approving
// an amortisation moves each line's XTX from WTX to ETX of the prepaid line it was filled from,
// unapproving it moves it back.
//
// Promises: a prepaid document's approval refuses a repeated account and an unbalanced total, both
// judged on its lines as stored (in cents), so an approved document holds each account once; its
// unapproval is refused while the stored ETX of its lines sum to anything but zero, judged after
// its claim in a statement of its own. The amortisation's posting works from its lines as stored:
// each prepaid document's header is read for update before its lines (in number order), and each
// prepaid line, matched by (document, account), changes by one conditional update that refuses to
// take the stored WTX below zero and refuses a line or approved document that is gone. So of two
// amortisations of one line only what is open is taken, and an amortisation and the prepaid
// document's unapproval never both go through.
#pragma once

#include "DocumentKinds.h"
#include "GoodsDocument.h"

#include <QDateTime>
#include <QList>
#include <QString>

class RowSet;

namespace settlement {

const DocumentKindDecl& PrepaidExpenseKind();
const DocumentKindDecl& AmortisationKind();

// The accounts a document's lines or header may name (ID, BM, QC, CC and MC indented by two
// blanks a level), in ID order: the account of the role "待摊费用" and its enabled sub-accounts, or
// every enabled account when the role names none.
void LoadPrepaidAccounts(db::Connection& c, RowSet& accounts);
// The accounts of the roles "营业费用", "管理费用" and "财务费用" in turn, each with its enabled
// sub-accounts; a role without an account adds nothing.
void LoadAmortisationAccounts(db::Connection& c, RowSet& accounts);
// The account 'code' of the list into the row: KMQC its full name, KM1BM … KM3BM the first three
// parts of its ID (a missing part empty). False when the list has no such account.
bool TakeAccount(const RowSet& accounts, const QString& code, RowSet& target, int row);

// ---- Prepaid expense ------------------------------------------------------------------------

struct PrepaidSums {
    double DTX = 0, ETX = 0, WTX = 0;
};
// The lines' sums (exact); while unapproved ZJE := the rounded DTX sum, and when
// 'settlementFollows' the settlement row's JSJE := ZJE.
PrepaidSums PrepaidTotals(GoodsDocument& doc, bool settlementFollows, QWidget* owner = nullptr);
// The approval's refusal judged on the stored document: a repeated account, then an unbalanced
// total; empty when neither.
QString PrepaidApprovalRefusal(db::Connection& c, const QString& id);

// ---- Amortisation ---------------------------------------------------------------------------

// An approved prepaid line that still has an amount to amortise, with its document.
struct OpenPrepaidLine {
    QString id;  // the prepaid document
    QDateTime date;
    QString summary;
    QString KM1BM, KM2BM, KM3BM, KMBM, KMQC;
    double DTX = 0, ETX = 0, WTX = 0;
    QString JBRMC, ZDR, SHR, BZ;
};
// The department's approved prepaid lines with WTX above zero, by the document's date and number.
QList<OpenPrepaidLine> ListOpenPrepaidLines(db::Connection& c, const QString& department);
// Replaces the lines by copies of the prepaid lines (XTX empty, XH 1 … n).
void FillAmortisationLines(GoodsDocument& doc, const QList<OpenPrepaidLine>& items);
// The XTX sum (exact); while unapproved ZJE := it rounded.
double AmortisationTotals(GoodsDocument& doc, QWidget* owner = nullptr);

// Before an approval: lines without an amount are removed and the rest numbered; a line amortising
// more than its copy of WTX refuses, naming its row (the lines removed before it stay removed).
struct AmortisationRefusal {
    PendingMessage message;
    int row = -1;
    bool isEmpty() const { return message.isEmpty(); }
};
AmortisationRefusal CheckAmortisationForApproval(RowSet& lines);
QString AmortisationTooMuchText();

// Inside the approval's transaction, after the claim: each stored line's XTX moved from WTX to ETX
// of its prepaid line (approve) or back.
void PostAmortisation(db::Connection& c, const QString& id, bool approve);

}  // namespace settlement
