// The split (拆零单, kind CLD) without its windows: the definition of a package's outputs
// (YP_SPLIT: the output medicines, the units of each one package yields, the share of the
// package's cost each bears), the completion of the shares at the definition's save, the output
// lines' amounts with the remainder rule, the save rules and the posting.
//
// Promises: the posting runs after the goods document's claim and posts the stored header and
// lines, never a window's copy, so two workstations approving one split post it once. The
// package's row and every output row are read for update together, in key order, before any of
// them is written. The package leaves its row at the header's SL and JE; the outputs enter the
// rows of the package's batch at their line SL and JE, last line first; both whatever their cost
// method. Unapproval reverses exactly that. The line amounts always add up to the header's JE.
#pragma once

#include "DocumentKinds.h"
#include "StockPosting.h"

#include <QList>
#include <QString>

namespace inventory {

const DocumentKindDecl& SplitKind();

// One definition row as the share completion sees it (share 0: empty).
struct SplitShare {
    QString code;       // SPLIT_YPBM
    double number = 0;  // SPLIT_NUM
    double share = 0;   // CBBL
};

struct SplitShareCheck {
    QString missing;  // "药品编码" or "数量": the row 'row' lacks it (the walk stopped there)
    int row = -1;
    bool totalIs100 = true;  // with nothing missing: the shares (after completion) total 100
    QString refusal() const;  // the message of a refused save, empty when it may go on
};

// The definition's completion at save: from the first row, a row lacking its code (also when both
// are missing: "药品编码") or a quantity above 0 ("数量") stops the walk; an empty share of a row
// before the last takes the even share 100 / n (2 decimals), the last row's 100 minus the shares
// before it, both only while those stay below 100. The shares filled stay also when refused.
SplitShareCheck CompleteSplitShares(QList<SplitShare>& rows);

// One output line's figures.
struct SplitOutput {
    double SPLIT_NUM = 0;
    double CBBL = 0;
    double SL = 0;
    double DJ = 0;
    double JE = 0;
};

// The lines for the package's quantity and cost: SL = quantity × SPLIT_NUM, JE = cost × CBBL /
// 100, DJ = JE / SL, then the remainder rule on the first line.
void SplitLineAmounts(QList<SplitOutput>& lines, double quantity, double cost, int qtyDecimals, int priceDecimals);
// The remainder rule: the difference between the lines' JE and the package's cost is taken off
// the line 'current' (its DJ stays).
void KeepSplitTotal(QList<SplitOutput>& lines, double cost, int current);

// Posts (approve) or reverses the stored split inside the caller's transaction, after its claim.
// Throws PostingError (negative stock, a department gone …) or db::DbError.
void PostSplit(db::Connection& connection, const documents::PostingSettings& settings, const QString& id,
               bool approve);

// Fills the kind's hooks: the header checks (the back office's 仓库, then 拆零药品, 拆零人; the
// till's only 拆零药品), the batch of an "A" package, the quantity, the summary, and the posting.
void UseSplitRules(DocKind& kind, const documents::PostingSettings& settings, bool atTill);

}  // namespace inventory
