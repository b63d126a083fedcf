// The stock detail: every stock row of KC_KCDTB in scope (one per department, warehouse, medicine
// and batch) with its medicine, its sale prices (the medicine's, or the department's own) and the
// stock's value at them. It only reads: one statement, every value bound, read a page at a time in
// department, category, medicine and batch order; the footers come from one pass over the same rows.
#pragma once

#include "StockSummary.h"
#include "report/PagedResult.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TFormDM;
struct ResultColumn;
namespace db {
class Connection;
}

namespace reports {

// What the operator chose. The display types are the stock summary's (StockSummaryDisplayTypes),
// tested on each stock row.
struct StockDetailRequest {
    QString deptCode = QStringLiteral("%");  // "%": every department the operator may see
    QString deptName;
    QString warehouseCode = QStringLiteral("%");  // read only with a department
    QString warehouseName;
    int displayType = 1;
    QString categoryCode = QStringLiteral("%");  // a category and those below it
    QString salesClass;                          // BM_YP.YXFL; empty: every class
    QString supplierCode;                        // the stock row's DWBM; empty: every supplier
    QString storageCondition;                    // BM_YP.CCTJ; empty: every condition
    bool departmentPrices = false;  // prices of YP_PRICE: a row whose department has none is left out
};

// What the operator may see, fixed when the window opens.
struct StockDetailRights {
    bool allStockDenied = false;  // lacks SEE_ALL_KC: only the permitted departments, a chosen one too
    bool hideMarked = false;      // lacks SEE_ALL_YP: medicines marked BJ "*" are left out
    SqlFilter rowDepts;           // the permitted departments on K.BMBM
    SqlFilter purgeDepts;         // the same on BMBM, for the purge
    int priceDecimals = 2;
};
StockDetailRights MakeStockDetailRights(TFormDM& dm);

// "药品库存明细表", "【name】药品库存明细表" for a department, then "(warehouse name)" for a warehouse.
QString StockDetailTitle(const StockDetailRequest& request);

// The rows in the window's order (keys BMBM, LB, BM, SCPH, CKBM, RKPH); the columns of
// StockDetailColumns, PFJE, LSJE and HYJE computed on each page. A search (the drug search's field
// caption and text) keeps the rows of the medicines it finds.
PagedQuery StockDetailQuery(const db::Connection& c, const StockDetailRights& rights, const StockDetailRequest& request,
                            const QString& searchCaption = {}, const QString& searchText = {});
// The five quantities and four amounts over the rows of the query, as SumStockRows sums them.
StockSummaryTotals SumStockDetail(db::Connection& c, const StockDetailRights& rights, const PagedQuery& query);
// The footers: BM "合  计", the quantities at qtyDecimals and the amounts at 2, a sum of 0 empty.
QVariantMap StockDetailFooters(const StockSummaryTotals& totals, int qtyDecimals);

// The columns in the order shown; CBJJ and KCJE are cost columns; JP, YXQX, BMBM, CKBM, RKPH and LB
// are carried without a column.
QList<ResultColumn> StockDetailColumns();
// The columns an operator's layout must ask for to see.
QStringList StockDetailHiddenColumns();

// The text colour of a row by its expiry date: red once expired, then lime, green, blue within
// 60, 90, 180 days; none beyond, none for a row without shelf life.
std::optional<QColor> StockRowColour(const QDate& expiry, int shelfLife, const QDate& today);

}  // namespace reports
