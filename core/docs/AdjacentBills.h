// Stepping from one document to the one before or after it, within what the operator may see.
#pragma once

#include <QString>

class TFormDM;

// The number of the kind's document before ("prior") or after ("next") currentId, compared as
// texts, among the documents the operator may see (own ones only without SEE_ALL_DJ; the
// operator's departments). When there is none, the step goes along the operator's own numbering
// of today (prefix yymmdd + operator id + machine code, four digits wrapping 9999 → 0001): a
// number outside it steps "next" to its 0001, "prior" says there is nothing before (message)
// and gives currentId back. Empty for an empty currentId.
QString FindAdjacentBill(TFormDM& dm, const QString& billType, const QString& currentId, const QString& direction);
