// The stock-taking (盘点单, PDD) without its window: the document kind on the money-document
// frame, its save rules, the two generators of its lines and the posting of gains and losses.
//
// Promises: the approval is one transaction that the claim opens (SH from F to T; back only while
// ZT is not "1" and PZH is empty, as stored), and it posts the header and lines as stored, never a
// window's copy, so two workstations approving one document post it once. Each line brings its
// stock row (of the stored department's stock department and the header's warehouse) by its
// difference SL and value JE; with the book check, a row whose KCSL is no longer the line's book
// quantity ZMSL refuses the whole approval. A receipt batch the rule derived is written back to its
// line, so unapproval reaches the same row whatever the other workstation's RKPH_Auto, and takes
// out exactly what the approval brought. The upload of a silent save runs before the save's
// transaction, never inside one, and a refusal stops the save.
#pragma once

#include "DocumentKinds.h"
#include "StockPosting.h"

#include <QString>
#include <functional>

class InsuranceModule;
class QWidget;
class RowSet;
class TFormDM;

namespace inventory {

const DocumentKindDecl& StockTakingKind();

// "该单正在进行盘点，不能取消审核！"
extern const QString kCountingInProgress;

// The refusal of a line whose stock row moved since the line was made.
QString BookQuantityChangedText(double owned);

// Posts (approve) or reverses the stored stock-taking inside the caller's transaction, after its
// claim. verifyBook: an approval first compares each line's ZMSL with its row's KCSL (a missing
// row counts 0). Throws PostingError or db::DbError.
void PostStockTaking(db::Connection& connection, const documents::PostingSettings& settings, const QString& id,
                     bool approve, bool verifyBook);

struct StockTakingRules : documents::PostingSettings {
    std::function<InsuranceModule*()> insurance;  // the started module; null: none
    std::function<bool()> verifyBook;              // the window's check box; none: on
};
StockTakingRules MakeStockTakingRules(const SystemSettings& settings);

// The kind's save rules and posting: 仓库 and 库管员 after the department; the button's save only
// numbers the lines; a silent save (print, export, approval) drops the empty and unselected lines,
// refuses a batch-managed line without production batch and a document without lines, names the
// summary after the first line and, under 易联众, uploads before the transaction. Totals over the
// selected lines; line arithmetic (SL from SPSL, JE from SL × DJ).
void UseStockTakingRules(DocKind& kind, StockTakingRules rules);

// Totals of SL and JE over the selected lines (FLAG "T").
struct StockTakingTotals {
    double SL = 0;
    double JE = 0;
};
StockTakingTotals SelectedTotals(const RowSet& lines);

// What the generators read and how a line is priced and placed.
struct StockTakingScope {
    QString stockDept;
    QString warehouse;
    QString priceField = QStringLiteral("CBJJ");  // GainLossPriceField
    // TFormKC_PDD.LinePrice: the department's price of the medicine in priceField (default given).
    std::function<double(const QString& drug, double defaultPrice)> linePrice;
    // TFormKC_PDD.LineShelfLocation: the location of the medicine's batch, its own one as current.
    std::function<QString(const QString& drug, const QString& batch, const QString& own)> shelfLocation;
};
StockTakingScope MakeStockTakingScope(TFormDM& dm, const QString& stockDept, const QString& warehouse,
                                      const QString& priceField);
// The price column that values differences: DJ_PDD of GG_XTBL by its caption, "CBJJ" by default.
QString GainLossPriceField(db::Connection& connection);

// Replaces the document's lines by the differences of the warehouse's preparation list (the
// counted total against the book total of each listed medicine; batches by expiry, the last one
// taking the difference). False when no medicine differed (no line then).
bool GenerateFromPreparationList(GoodsDocument& doc, const StockTakingScope& scope, QWidget* owner = nullptr);
// Replaces the document's lines by every stock row of the warehouse (category prefix unless "%" or
// empty, location prefix unless empty, rows without positive stock only withNegative), counted
// at the book quantity and unselected.
void GenerateFromBookStock(GoodsDocument& doc, const StockTakingScope& scope, const QString& category,
                           const QString& location, bool withNegative);

}  // namespace inventory
