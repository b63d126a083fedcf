// The assembly (组装单, kind ASS) without its window: the definition of an assembled medicine
// (YP_ASS: components and their quantity per unit; the fee BM_YP.FY), the filler that turns the
// definition into component lines over the warehouse's batches, the totals and the posting.
//
// Promises: the posting runs after the goods document's claim and posts the stored header and
// lines, never a window's copy, so two workstations approving one assembly post it once. The
// product row and every component row are read for update together, in key order, before any of
// them is written. The product enters one row at the header's JE; the components leave their
// own rows at their line amounts (fixed when the lines were filled), last line first; "N" lines
// post nothing. Unapproval reverses exactly that. A save recomputes the header's JE and DJ from
// the lines it stores; an approved one writes only its note and the product's expiry.
#pragma once

#include "DocumentKinds.h"
#include "StockPosting.h"

#include <QDate>
#include <QList>
#include <QString>

namespace inventory {

const DocumentKindDecl& AssemblyKind();

// One component line the filler makes.
struct ComponentLine {
    QString YPBM, YPMC, YPGG, JXMC, CDMC, SCCJ, JLDW, CB;
    int YXQX = 0;
    QString SCPH, RKPH;  // empty: no batch (the quantity no stock row covers)
    QDate SCRQ, YXQZ;
    double SL = 0;
    double DJ = 0;
    double JE = 0;
};

struct ComponentFill {
    bool defined = false;  // the product has definition rows
    QList<ComponentLine> lines;
};

// The lines of 'quantity' units of 'product' from its definition: per component, quantity ×
// ASS_NUM taken from the rows of the stock department and warehouse with KYSL above 0, earliest
// expiry first (missing expiry first), within one expiry the higher batch first, each at its
// CBJJ; what no row covers is a line without batch at the medicine's JJ.
ComponentFill FillComponents(db::Connection& connection, const QString& stockDept, const QString& CKBM,
                             const QString& product, double quantity, int qtyDecimals);

// The header's totals from its fee and the lines' amounts.
struct AssemblyTotals {
    double lines = 0;  // Σ line JE (the footer)
    double JE = 0;     // FY + lines
    double DJ = 0;     // JE / SL at the price decimals (0 for SL 0)
};
AssemblyTotals TotalsOf(double FY, const QList<double>& lineAmounts, double SL, int priceDecimals);
// FY of 'quantity' units at the unit fee, 2 decimals.
double FeeOf(double unitFee, double quantity);

// Posts (approve) or reverses the stored assembly inside the caller's transaction, after its
// claim. Throws PostingError (negative stock, a department gone …) or db::DbError.
void PostAssembly(db::Connection& connection, const documents::PostingSettings& settings, const QString& id,
                  bool approve);

// Fills the kind's hooks: the header checks (仓库, 组装人, 组装药品, the batch of an "A" product,
// the quantity), the line check, the totals at save and the posting.
void UseAssemblyRules(DocKind& kind, const documents::PostingSettings& settings);

}  // namespace inventory
