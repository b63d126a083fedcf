// The stock summary: the stock that KC_KCDTB holds now, summed per medicine over its batches and
// over the chosen departments and warehouses, with its value at cost and at the wholesale, retail
// and member prices and the margin at retail price; and the purge of empty stock rows.
// The summing is one grouped statement joined with the medicines, every value bound. Nothing here
// writes except the purge, which takes its rows in the postings' lock order: a row a posting holds
// is judged after it.
#pragma once

#include "session/Rights.h"
#include "report/PagedResult.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class ResultTable;
class RowSet;
class TFormDM;
struct ResultColumn;
namespace db {
class Connection;
}

namespace reports {

// The display types of the summary, in the order of the window's list.
QStringList StockSummaryDisplayTypes();

// What the operator chose.
struct StockSummaryRequest {
    QString deptCode = QStringLiteral("%");  // "%": every department the scope allows
    QString deptName;
    QString warehouseCode = QStringLiteral("%");  // read only with a department
    QString warehouseName;
    int displayType = 1;                             // 0-7, see StockSummaryDisplayTypes
    QString categoryCode = QStringLiteral("%");      // a category and those below it
    QString salesClass;                              // BM_YP.YXFL; empty: every class
    QString supplierCode;                            // BM_YP.GHSBM; empty: every supplier
    QString storageCondition;                        // BM_YP.CCTJ; empty: every condition
};

// What the operator may see, fixed by the window when it opens.
struct StockSummaryRights {
    bool allStockDenied = false;   // lacks SEE_ALL_KC: "%" means only the permitted departments
    bool hideMarked = false;       // lacks SEE_ALL_YP: medicines marked BJ "*" are left out
    SqlFilter permittedDepts;      // the department condition on BMBM (GetDepartmentFilterSql, "and")
    int priceDecimals = 2;         // CBJJ
};
StockSummaryRights MakeStockSummaryRights(TFormDM& dm, bool allStockDenied);

// The scope after a summary: what the drill-downs and the ledger take.
struct StockSummaryScope {
    QString deptCode;
    QString deptName;
    QString warehouseCode;
    QString warehouseName;
    QString title;
};
StockSummaryScope StockSummaryScopeOf(const StockSummaryRequest& request);

// The summary as a paged result in the window's order (category, then code): one row per medicine
// with stock rows in scope; columns BM, TM, MC, TYMC, GG, JXMC, CDMC, SCCJ, PZWH, SSXK, JLDW, KCSL,
// YDSL, JCSL, JRSL, KYSL, PFJ, LSJ, HYJ, KCJE, HWBH, JP, LB (never null: "" without category),
// CB_FLAG; the keys LB and BM. Each page gets its calculated values (FillStockValues' columns).
// A search (the drug search's field caption and text, BuildDrugFilter) keeps the medicines it
// finds; empty text keeps all.
PagedQuery StockSummaryQuery(const db::Connection& c, const StockSummaryRights& rights,
                             const StockSummaryRequest& request, const QString& searchCaption = {},
                             const QString& searchText = {});
// The calculated values of one row; an empty one (its condition failed) is null.
struct StockValues {
    QVariant PFJE, LSJE, HYJE, CBJJ, MLL;
};
// PFJE/LSJE/HYJE = price × KCSL to 2 places; CBJJ = KCJE / KCSL to priceDecimals, only when
// KCSL > 0; MLL = (LSJE − KCJE) / LSJE × 100 to 2 places, only when LSJE > 0. Halves go away
// from zero, negatives too.
StockValues ComputeStockValues(double KCSL, double KCJE, double PFJ, double LSJ, double HYJ, int priceDecimals);
// Fills the calculated columns PFJE, LSJE, HYJE, CBJJ and MLL (which the rows must have) of every row.
void FillStockValues(RowSet& rows, int priceDecimals);

// The result's columns in the order shown: those of the statement with the calculated ones among
// them; CBJJ, KCJE and MLL are cost columns; JP, LB and CB_FLAG are carried without a column.
QList<ResultColumn> StockSummaryColumns();
// The columns an operator's layout must ask for to see.
QStringList StockSummaryHiddenColumns();
// Replaces the rows of out (made with StockSummaryColumns) by the whole summary with its values,
// in the order of the pages.
void ReadStockSummary(db::Connection& c, const StockSummaryRights& rights, const StockSummaryRequest& request,
                      ResultTable& out);

struct StockSummaryTotals {
    int count = 0;
    double KCSL = 0, YDSL = 0, JCSL = 0, JRSL = 0, KYSL = 0;
    double KCJE = 0, PFJE = 0, LSJE = 0, HYJE = 0;
};
// One pass over the rows shown. The sums are exact (each value counted in units of its last
// place: 4 for the stock sums, 2 for the amounts), so the order of the rows never changes them.
StockSummaryTotals SumStockSummary(const RowSet& rows);
// The same figures as SumStockSummary over the summary read whole (no search), keeping no row,
// each row's amounts rounded as the rows show them: on PostgreSQL one aggregate that returns one
// row, on SQLite one pass over the grouped rows. With a search, over the medicines it finds.
StockSummaryTotals SumStockSummary(db::Connection& c, const StockSummaryRights& rights, const StockSummaryRequest& request,
                                   const QString& searchCaption = {}, const QString& searchText = {});
// The same figures over any statement whose rows carry KCSL, YDSL, JCSL, JRSL, KYSL, KCJE and the
// prices PFJ, LSJ, HYJ (one row per stock row or per medicine), its values bound.
StockSummaryTotals SumStockRows(db::Connection& c, const PagedQuery& statement, int priceDecimals);
// The footer text by field: BM "合  计", MC "共[n]个品种", the quantities at qtyDecimals, the
// amounts at 2; a sum of 0 is empty.
QVariantMap StockSummaryFooters(const StockSummaryTotals& totals, int qtyDecimals);

// Deletes, in one statement, every stock row without any quantity or value (KCSL, KYSL, YDSL,
// JCSL, JRSL and KCJE all 0) in the departments of permittedDepts (all for an empty condition),
// whatever else the window shows. The count deleted.
int PurgeEmptyStockRows(db::Connection& c, const SqlFilter& permittedDepts);

}  // namespace reports
