// The rules of the medicine, stock-aware and batch pickers without their windows: which
// medicines a picker lists, how ticked codes become the result, the stock-aware list's statement
// and its keyset pages, the batches of a medicine with their warnings and refusals, and the field
// rules of medicines edited in a picker's grid.
#pragma once

#include "session/Rights.h"  // SqlFilter
#include "db/RowSet.h"

#include <QDate>
#include <QStringList>

class TFormDM;

namespace masterdata {

inline const QString kAddMedicineMode = QStringLiteral("@@AddNewCode@@");

// ---- Medicine picker ----------------------------------------------------------------------
struct MedicineListOptions {
    QString category = QStringLiteral("%");  // the tree node's code ("%": the root)
    QString supplier;                        // a supplier code, kAddMedicineMode or empty
    bool limitSupplier = false;              // the set's LIMIT_GHS
    bool lacksSeeAll = false;                // without SEE_ALL_YP hidden medicines (BJ='*') stay out
    QString marketingClass;                  // empty: every class
    bool stoppedOnly = false;                // only medicines with a batch under stop-sale
    QString searchCaption, searchText;       // BuildDrugFilter's field and text
};
// The columns the medicine picker lists and writes; a medicine added there leaves every other
// column of BM_YP at its default.
const QStringList& MedicinePickerColumns();
// The list's condition over BM_YP (no alias): enabled medicines of the category and below.
SqlFilter MedicineListCondition(const db::Dialect& d, const MedicineListOptions& o);
// The add-a-medicine mode: only the medicine with the highest code under that condition.
SqlFilter HighestMedicineCondition(const db::Dialect& d, const MedicineListOptions& o);

// Ticks live in the caller's list of codes, so they outlive pages and categories.
void ToggleCode(QStringList& codes, const QString& code);
// Choosing: with nothing ticked the current row's code is taken. True when a code was chosen.
bool ChooseCodes(QStringList& codes, const QString& currentCode);

// ---- Stock-aware picker ---------------------------------------------------------------------
struct StockListOptions {
    QString dept, warehouse;  // an empty warehouse sums the department's warehouses
    QString docKind;
    bool allowNegative = false;  // ALLOW_FKC
    QString category = QStringLiteral("%");
    bool lacksSeeAll = false;
    QString marketingClass;
    QString searchCaption, searchText;
    // The set carries the has-stock mark (db/StockMark.h): "has stock" is read from the medicine's
    // row. OpenStockPage sets it from the set.
    bool stockMark = false;
};
// "CBJJ" (the cost) shows the retail price; other price columns are themselves.
QString StockPriceColumn(const QString& priceField);
// Medicines with their available quantity SL in the department (and warehouse): only those with
// stock there, except with negative stock allowed or for sales orders and replenishment requests,
// which list every enabled medicine (SL empty without stock rows).
// The statement reads the rows (Y.* and SL), their codes or their count; extra goes after the
// search (" AND ..." with its values).
enum class StockSelect { Rows, Codes, Count };
SqlFilter StockListStatement(const db::Dialect& d, const StockListOptions& o, StockSelect what, const SqlFilter& extra,
                             bool ordered);
// One page by keyset on Y.BM (page n starts after the greatest code of the rows before it); the
// counts come from a count query only when paging and the page is not empty. keysAtOnce above 0
// (SearchKeysAtOnce): one read of the matches gives the page's codes and the count instead.
void OpenStockPage(RowSet& rows, const StockListOptions& o, int pageSize, int pageNo, int& pageCount,
                   int& recordCount, int keysAtOnce = 0);

// ---- Batch picker ---------------------------------------------------------------------------
// The medicine's batches of the department (and warehouse) with available stock: earliest expiry
// first, batches without an expiry date before all others on both kinds, ties by batch.
void OpenBatches(RowSet& rows, const QString& dept, const QString& warehouse, const QString& drug);
enum class ExpiryWarning { None, Expired, Days60, Days90, Days180 };
// Rows with a shelf life (YXQX > 0) only; days counted by date.
ExpiryWarning BatchWarning(const RowSet& rows, int row, const QDate& docDate);
// Sales kinds (containing "XSD") refuse stopped and expired batches; a batch expiring on the
// document's day is taken. Empty: the row may be taken.
QString BatchRefusal(const RowSet& rows, int row, const QString& docKind, const QDate& docDate);

// ---- Medicines edited in a picker -------------------------------------------------------------
// A trace code with a comma is kept whole; otherwise its first 7 characters.
QString TraceCodeToStore(const QString& text);

}  // namespace masterdata
