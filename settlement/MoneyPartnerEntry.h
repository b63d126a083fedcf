// The one partner entry of the money documents: a typed code or initials (or a picked code) to
// the partner of the header, each document's own way with an empty text, no match and a cancelled
// choice given as options. The partner's contact department and person become the header's
// department and handler (the operator's when empty).
#pragma once

#include "db/RowSet.h"

#include <QString>

class QLabel;
class QWidget;
class TFormDM;

namespace settlement {

struct PartnerEntryOptions {
    // An empty text keeps the partner (the receipt); else it empties it.
    bool emptyKeepsPartner = false;
    // No match empties the partner (the income), else it keeps it.
    bool noneEmptiesPartner = false;
    // A cancelled choice among several keeps everything (the receipt), else the current one is taken.
    bool cancelKeepsPartner = false;
    // A typed empty text is looked up too: every partner with pinyin initials (the write-off).
    bool emptyLooksUp = false;
    // A picked code that finds no partner says nothing and changes nothing.
    bool pickedNoneSilent = false;
};

enum class PartnerEntry {
    Chosen,    // 'partner' holds the one row
    Emptied,   // the header loses its partner
    Unchanged  // nothing to change (after the message when nothing matched)
};

// 'typed': the code or initials the user typed; else the exact code a picker gave. 'cancelled'
// tells whether the choice among several was cancelled. Database errors reach the caller.
PartnerEntry EnterPartner(TFormDM& dm, QWidget* owner, const QString& text, bool typed, const PartnerEntryOptions& options,
                          RowSet& partner, bool* cancelled = nullptr);

// The four balance boxes: each of YUSYE, YUFYE, YINSYE, YINFYE that is not zero (none: all empty).
void ShowPartnerBalances(QLabel* const boxes[4], const RowSet* partner);

}  // namespace settlement
