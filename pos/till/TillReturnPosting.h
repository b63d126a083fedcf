// The till return's approval without a window: one transaction whose first statement claims the
// stored return (SH from F to T, SHR the cashier), so that of two tills approving one return only
// one posts; then the stock back in and the customer's side, from the return as stored. There is
// no unapproval of a till return.
//
// Promises: every stocked line puts its goods back into its stock row of the stock department
// (rows locked in key order before the customer's, made when missing) at its cost of sale XSCB;
// the average cost follows only while the row holds stock; the receipt batch is the line's, else
// "XTD_POS" + the number under [Public] RKPH_Auto for a line kept by batch, kept on the line; a row
// the posting made gets the return's date as its receipt date. The return's trace codes are
// approved; what the business owes the customer (YINFYE) grows by the stored WJS; the member's
// totals go back by the stored amounts (refused when the points paid leave the member short). No
// message box or outside call inside the transaction.
#pragma once

#include "StockPosting.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

struct SystemSettings;
namespace db {
class Connection;
}

namespace till {

// A quantity the return brings back of one medicine and batch.
struct ReturnedQuantity {
    QString YPBM, SCPH;
    double SL = 0;
};
// True when the return 'returnId' brings back of some medicine and batch more than the sale sold
// of it less what the sale's other approved returns brought back.
bool ReturnBeyondSale(db::Connection& connection, const QString& saleId, const QString& returnId,
                      const QList<ReturnedQuantity>& quantities);
extern const QString kBeyondSale;  // "退货数量不能大于销售数量！"

// The points a return of the sale takes back: the sale's BCJF in the share the return's points
// lines (their JE) make of the sale's, rounded to 'decimals', never beyond what the sale's other
// approved returns left of it. Lines: the return's, each its JE and whether it earns points.
struct ReturnedPointsLine {
    double JE = 0;
    bool JF = false;
};
double ReturnPointsOfSale(db::Connection& connection, const QString& saleId, const QString& returnId,
                          const QList<ReturnedPointsLine>& lines, int decimals);

struct TillReturnRules : documents::PostingSettings {
    int pointsDecimals = 0;
    QDate sessionDate;
    QString approver;   // SHR: the operator's name
    QString stockDept;  // the header department's stock department; empty: the header's BMBM
};

TillReturnRules MakeTillReturnRules(const SystemSettings& settings);

// The steps after the claim, inside the caller's transaction: a return of a sale first holds the
// sale's header and refuses what goes beyond it (kBeyondSale). Throws PostingError or db::DbError.
void PostTillReturn(db::Connection& connection, const TillReturnRules& rules, const QString& id);

// The whole approval in its own transaction: the claim, the posting, 'last' (the insurance row),
// the commit. False (nothing written) when the claim finds the return approved or gone meanwhile;
// a refusal throws after the rollback.
bool ApproveTillReturn(db::Connection& connection, const TillReturnRules& rules, const QString& id,
                       const std::function<void()>& last = {});

}  // namespace till
