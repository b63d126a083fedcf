/*
 * Looks up the partner a user typed or picked in BM_WLDW, drops the rows the operator may not see,
 * and lets the choice among several matches narrow the result. The outcome tells the caller
 * whether to take the row, clear the header's partner or leave it, and the options decide the
 * borderline cases. The balance boxes are filled from such a row.
 */
#include "MoneyPartnerEntry.h"

#include "base/Prompter.h"
#include "db/SqlText.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"

#include <QLabel>

namespace settlement {

PartnerEntry EnterPartner(TFormDM& dm, QWidget* owner, const QString& text, bool typed, const PartnerEntryOptions& o,
                          RowSet& partner, bool* cancelledChoice)
{
    // Reset first, because the early returns below never reach the choice that sets it.
    if (cancelledChoice)
        *cancelledChoice = false;
    const QString t = text.trimmed();
    if (t.isEmpty() && typed && o.emptyLooksUp) {
        partner.Open(QStringLiteral("select * from BM_WLDW where coalesce(JP,'')<>'' order by BM"), {});
    } else if (t.isEmpty()) {
        return o.emptyKeepsPartner ? PartnerEntry::Unchanged : PartnerEntry::Emptied;
    } else if (typed) {
        // A typed text matches either the exact code or the initials; a picked one is compared
        // with the code alone.
        const db::TextCondition jp = db::MatchText(dm.MainConnection.dialect(), db::Name("JP"), QStringLiteral("jp"), t);
        partner.Open(QStringLiteral("select * from BM_WLDW where BM=:bm or ") + jp.sql, {{"bm", t}, {jp.param, jp.value}});
    } else {
        partner.Open(QStringLiteral("select * from BM_WLDW where BM=:bm"), {{"bm", t}});
    }
    // A partner the operator may not see is no match.
    DropHiddenPartners(dm, partner);
    if (partner.count() == 0 && !typed && o.pickedNoneSilent)
        return PartnerEntry::Unchanged;
    if (partner.count() == 0) {
        MsgBox(owner, QStringLiteral("无符合条件的往来单位！"), QStringLiteral("提示："), mb::IconWarning);
        return o.noneEmptiesPartner ? PartnerEntry::Emptied : PartnerEntry::Unchanged;
    }
    int row = 0;
    const bool cancelled = PickFromPartnerMatches(dm, partner, row);
    if (cancelledChoice)
        *cancelledChoice = cancelled;
    if (cancelled && o.cancelKeepsPartner)
        return PartnerEntry::Unchanged;
    return partner.count() > 0 ? PartnerEntry::Chosen : PartnerEntry::Unchanged;
}

// A null or empty row set counts as zero, and zero clears the box; a negative balance is still
// shown.
void ShowPartnerBalances(QLabel* const boxes[4], const RowSet* partner)
{
    static const char* const columns[] = {"YUSYE", "YUFYE", "YINSYE", "YINFYE"};
    for (int i = 0; i < 4; ++i) {
        const double v = partner && partner->count() > 0 ? partner->value(0, QString::fromLatin1(columns[i])).toDouble() : 0;
        boxes[i]->setText(v == 0 ? QString() : FormatFloatText(12, 2, false, v));
    }
}

}  // namespace settlement
