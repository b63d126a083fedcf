// The operators' print lists of the barcode-label and price-tag windows (YP_TMDY, YP_JQDY): each
// operator's rows told apart by XH, the medicines they are filled from, and the shop's own
// barcodes written to BM_YP.TM. GUI-free; the windows show what these leave.
#pragma once

#include "db/Db.h"
#include "db/SqlText.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class RowSet;

namespace printlists {

// The operator's list, in list order.
void OpenList(RowSet& rows, const db::Name& table, const QString& operatorCode);
// XH renumbered 1, 2, … and ID set to the operator, then every change written in one
// transaction (joining the caller's). Throws db::DbError; the rows then keep their changes.
void SaveList(RowSet& rows, const QString& operatorCode);
// Every stored row of the operator's list removed in one transaction, then the shown rows. Throws
// db::DbError; the shown rows then stay as they were, unsaved edits too.
void DeleteAll(RowSet& rows, const db::Name& table, const QString& operatorCode);

struct Prices {
    QVariant PFJ, LSJ, HYJ;
};
// The department's own prices of the medicine (YP_PRICE), else the medicine's.
Prices DepartmentPrices(db::Connection& c, const QString& department, const QString& medicine, const Prices& own);
// The department's available stock of the medicine (summed KYSL; 0 when none).
double AvailableStock(db::Connection& c, const QString& department, const QString& medicine);

// Enabled medicines by code (byCode), else by barcode, code, pinyin initials or approval number
// (the last two contained), ordered by category and code. Each map holds BM_YP's columns.
QList<QVariantMap> FindMedicines(db::Connection& c, const QString& text, bool byCode);
// The same medicines as rows (what the match list offers).
void OpenMedicines(RowSet& rows, const QString& text, bool byCode);
// One row of a row set by upper-case column name.
QVariantMap RowOf(const RowSet& rows, int row);
// The labels' extract from stock: medicines with stock rows in the department, SL their summed
// available stock; limited: only those without a barcode or with one starting "20"; category a
// code prefix ("%" or empty: all).
QList<QVariantMap> LabelStockRows(db::Connection& c, const QString& department, const QString& category, bool limited);
// The tags' extract: enabled medicines of the category; inStock: only those with available stock
// in the department.
QList<QVariantMap> TagStockRows(db::Connection& c, const QString& department, const QString& category, bool inStock);
// The ticked lines (FLAG "T") of a stock-in, in line order: the medicine's columns and SL the
// line's quantity.
QList<QVariantMap> StockInLines(db::Connection& c, const QString& number);

// A barcode typed for a medicine, written to BM_YP.TM in its own short transaction. Empty when
// stored, else why not (too wide for the column).
QString WriteBarcode(db::Connection& c, const QString& medicine, const QString& barcode);

// Gives every row of a label list (last to first) the medicine's in-store barcode, writes each to
// BM_YP.TM and saves the list, all in one transaction. A code another medicine already carries
// (BM_YP.TM or an extra barcode of YP_YPDM, or one given to an earlier row of this run) is not
// given: that row keeps its barcode and its medicine is named in the result. Throws db::DbError
// with nothing changed.
QStringList GenerateBarcodes(RowSet& rows, const QString& operatorCode);

// The medicine an extra barcode (YP_YPDM) belongs to; empty when none.
QString ExtraBarcodeMedicine(db::Connection& c, const QString& barcode);
// A tag's shelf place: the department's (YP_HWBH), else the medicine's own (BM_YP.HWBH).
QString ShelfPlace(db::Connection& c, const QString& department, const QString& medicine);

// The print buffer of a list: a row set of the list's columns in memory (never written) with SL
// copies of each row, in list order; a row with SL 0 or below prints nothing.
void FillPrintBuffer(const RowSet& list, RowSet& buffer);

}  // namespace printlists
