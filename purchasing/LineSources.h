// The order's and the receipt's lines from other documents and from a sheet, without a window:
// an approved order copied into an order (its quantities and prices, the medicine's current sale
// prices and supplier) or into a receipt (what is still to come, WDSL), a replenishment request
// or a transfer summed per medicine into an order, and the completion of rows an Excel import
// appended. Each works on the document's cached lines only with the recalculation guard off;
// the caller recomputes the totals. Every value is bound; no medicine checks run.
#pragma once

#include "lists/RefDocumentQuery.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <functional>

class DataGrid;
class GoodsDocument;
class QWidget;

namespace purchasing {

// The reference picker's request of an order's copy source: an approved purchase order (the
// order's supplier offered as a limit), a replenishment request or a transfer (no supplier; a
// transfer by its sending department), for the stock department, in the plain mode.
RefPickRequest OrderCopyRequest(RefSource source, const QString& stockDept, const QString& supplier);
// The receipt's: approved orders not yet taken, the chosen one claimed by the receipt's save.
RefPickRequest ReceiptCopyRequest(const QString& stockDept, const QString& supplier);

// The lines of order 'id' (NB order) into 'order': the medicine's columns, SL and WDSL := the
// source's SL, the prices and the tax rate as they stand, packages; the medicine's current PFJ,
// LSJ, HYJ and its supplier GHSBM/GHSMC as DWBM/DWMC. 'row' in and out as LineToFill. The number
// of lines written; a database error propagates with the lines so far kept, unsaved.
int CopyOrderIntoOrder(QWidget* owner, GoodsDocument& order, const QString& id, int& row);
// One line per medicine of request or transfer 'id' (BHD or DBD) in category and code order,
// disabled medicines included: SL and WDSL := the summed quantity, the medicine's columns and
// prices, RT the medicine's (the default rate when the medicine has none), the JJ_GZFS field :=
// GZJ (JJ when GZJ is 0), ZK 100, packages, the line priced. The number of lines written.
int CopyRequestIntoOrder(QWidget* owner, GoodsDocument& order, RefSource source, const QString& id, double defaultRT,
                         int& row);
// Order 'id' into a receipt: its supplier (no supplier checks), then each of its lines (also
// those fully delivered): SL := WDSL, the prices, the tax rate and the sale prices of the order
// line, the amounts from SL; no batch.
int CopyOrderIntoReceipt(QWidget* owner, GoodsDocument& receipt, const QString& id, int& row);

// What a receiving document adds to each line an upstream bill filled, after the shared steps (the
// acceptance: its qualified quantity and arrival date).
using FilledLineStep = std::function<void(int row)>;

// The wholesaler's outbound bill lines (GetSkBillLines' elements) into a receipt, in order, as
// UpstreamBills.h's CopyUpstreamItems fills them (the medicine whose SKBM is the spid, batch and
// dates by the medicine, SL "shl", the JJ_GZFS field "dj", ZK 100, the line priced), with the
// medicine's sale prices. An element matching no medicine adds no line and is described in
// 'unmatched'. The supplier is not changed.
int CopyWholesalerBillIntoReceipt(QWidget* owner, GoodsDocument& receipt, const QJsonArray& elements, int& row,
                                  QStringList& unmatched, const FilledLineStep& step = {});

// The trace platform's outbound bill (GetTraceUpoutDetail's elements) into a receipt: each
// element's medicine by its approval number and the first 7 characters of its first trace code
// within gtin; from the first element without medicine on no line is added, every such element
// described in 'missing'. Lines as the wholesaler's, with the batch, dates and quantity of the
// platform, the medicine's rate (the default when it has none) and its GZJ (else JJ). Afterwards
// the partner whose DWBH is the sender becomes the supplier. Trace codes are not kept.
int CopyTraceBillIntoReceipt(QWidget* owner, GoodsDocument& receipt, const QJsonArray& elements, const QString& sender,
                             double defaultRT, int& row, QString& missing, const FilledLineStep& step = {});

// The completion after an import appended rows: every line, old ones included. The order finds
// its medicine by code, else by barcode, and fills empty code, barcode, names, supplier and
// stock mode; the receipt by code only, filling names, shelf life, package size and stock mode.
// Quantities split or summed from packages; a line without price takes GZJ (else JJ) and, like
// one without amount, is priced with discount 100 (and the default rate, when above 0); a line
// with an amount but no HJ gets HJ = JE + SE.
enum class ImportedLines { Order, Receipt };
void CompleteImportedLines(QWidget* owner, GoodsDocument& doc, ImportedLines kind, double defaultRT);
// 导入[&I] of both: the import dialog over the document's grid with the import key, the guard off;
// when rows came, their keys (with presets, the kind's new-line values under what the sheet
// brought), the completion and the totals (a database error named). False when no row came.
bool ImportSheetLines(QWidget* owner, GoodsDocument& doc, DataGrid& grid, const QString& key, ImportedLines kind,
                      double defaultRT, bool presets = false);

}  // namespace purchasing
