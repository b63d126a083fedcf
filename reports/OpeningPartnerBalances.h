// The opening partner balances document (期初往来余额单, kind QCWLD over QCWLD_ZB, QCWLD_MX): what
// each partner owes and is owed, its advances and member values when a set starts. Its rules on
// the goods document, without the window.
//
// Promises: the approval is one transaction that the claim opens (SH from F to T, the reverse to
// unapprove) and that works from the lines as stored after it. Each partner row is read for
// update once, in code order, and changed by every line of it; a partner that is gone refuses the
// posting. An unapproval is refused while a stored receivable, payable or advance line has been
// settled (EJS not 0): the settlement would be left pointing at nothing. Amounts are stored at two
// places and sums are exact (FixedSum).
#pragma once

#include "DocumentKinds.h"
#include "GoodsDocument.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace reports {

// The lines' source kind, DJLX.
inline const QString kOpeningPartnerSource = QStringLiteral("期初往来余额单");

// The seven kinds of balance in the grid's order.
const QStringList& PartnerBalanceKinds();
// The kinds the settlement documents settle (a settled line holds the unapproval).
const QStringList& SettledBalanceKinds();

// The declaration of the kind (registered once).
const DocumentKindDecl& OpeningPartnerKind();

// Fills the kind's hooks: line defaults (their day 'sessionDate'), the line arithmetic, the line
// check and summary of a save, the duplicate check before the approval's transaction, and the
// posting.
void UseOpeningPartnerRules(DocKind& kind, const QDate& sessionDate);

// After a change of a line field: a kind sets the due date (the receivable and payable kinds: the
// day, the others none), YJS or EJS sets WJS = YJS − EJS (empty counts 0).
void OpeningPartnerLineChanged(RowSet& lines, int row, const QString& field, const QDate& sessionDate);

// The open amounts of the lines, exact.
double OpeningPartnerTotal(const RowSet& lines);

// The first partner name and kind that stand twice in the stored lines of the document, as the
// refusal naming the count; empty when none.
QString DuplicatePartnerKinds(db::Connection& c, const QString& id);

// Posts (approve) or takes back the stored lines onto the partners inside the caller's
// transaction, after its claim. Throws PostingError (a settled line at unapproval, a partner gone,
// a duplicate at approval) or db::DbError.
void PostOpeningPartnerBalances(db::Connection& c, const QString& id, bool approve);

}  // namespace reports
