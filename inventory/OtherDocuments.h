// The other inbound and outbound documents (其它入库单 ORD, 其它出库单 OCD) without their windows:
// goods borrowed from or lent to a partner and their return. Their approval moves only the
// available quantity KYSL and the counters JRSL (borrowed in) and JCSL (lent out) of the stock
// rows; the owned quantity, its value and average cost never move, and nothing is booked.
//
// Promises: the stored header's type LX, read after the claim, picks the policy (never the
// window's radio group); the inbound's derived receipt batch ("ORD" + number under RKPH_Auto) is
// kept on its stored line, so unapproval finds the same row; the outbound posts on the line's own
// receipt batch. Rows missing are made by either direction; negative KYSL without ALLOW_FKC fails
// the posting whole.
#pragma once

#include "InventoryPosting.h"

#include <QStringList>

namespace inventory {

// The kinds; inbound true: ORD.
const DocumentKindDecl& OtherInboundKind();
const DocumentKindDecl& OtherOutboundKind();
const DocumentKindDecl& OtherKind(bool inbound);
const InventoryPostingDecl& OtherPosting(bool inbound);

// The radio items of the type: "借入"/"还回" (ORD), "借出"/"归还" (OCD), at LX "0" and "1".
QStringList OtherTypeTexts(bool inbound);
// The item's text of a stored LX (any other than "0" is the second).
QString OtherTypeText(bool inbound, const QString& lx);

// The kind's save rules on top of the inventory documents': partner, department, warehouse and
// handler 经办人 required; the summary from the type's text and the first line's medicine.
// 'typeText' gives the type's text as the window shows it at the save.
void UseOtherDocumentRules(DocKind& kind, bool inbound, InventoryRules rules, std::function<QString()> typeText);

}  // namespace inventory
