// Copying the lines of an approved source document (an order, an acceptance, a stock-in …) into
// the open document, without a window: what differs between sources (CopySource, given by the
// copying kind's declaration), the reads of
// the source's supplier and lines by its bound number, and the per-line copy with the line
// recomputed from its quantity. What a window adds per line (sale prices, warehouse, location)
// comes through a hook, so the purchase return and the price correction can use the same copy.
#pragma once

#include "DocumentKinds.h"

#include <QList>
#include <QString>
#include <functional>

class GoodsDocument;
class QWidget;
class RowSet;
namespace db {
class Connection;
}

namespace purchasing {

// The source header's supplier; false when no such document.
bool ReadSourceSupplier(db::Connection& c, const CopySource& source, const QString& id, QString& code, QString& name);
// The source's lines in NB order.
void ReadSourceLines(db::Connection& c, const CopySource& source, const QString& id, RowSet& lines);

// What the document's window does for each copied line after the shared steps: the line, the
// source's lines and row, and the medicine (BM_YP: SSXK, PFJ, LSJ, HYJ, CCTJ, HWBH, YXFL, YBBM,
// JG_FLAG, GHSBM, GHSMC; no row when unknown).
using CopyLineStep = std::function<void(int row, const RowSet& sourceLines, int sourceRow, const RowSet& drug)>;

// A bulk fill's recalculation guard: off while the lines are filled, on again however it ends.
class CalcOffWhileFilling {
public:
    explicit CalcOffWhileFilling(GoodsDocument& doc);
    ~CalcOffWhileFilling();
    CalcOffWhileFilling(const CalcOffWhileFilling&) = delete;
    CalcOffWhileFilling& operator=(const CalcOffWhileFilling&) = delete;

private:
    GoodsDocument& doc_;
};

// The line a bulk fill writes next: 'row' when it is a line without medicine, else a line
// appended (with its keys); 'row' becomes it. -1 when no line could be appended.
int LineToFill(GoodsDocument& doc, int& row);

// Copies every source line, in order, into the document with the recalculation guard off: the
// empty current line first ('row' in and out: the line to fill next), else a line appended; the
// line's columns from the source, SL from the quantity column, the amounts recomputed from SL,
// packages, the medicine's SSXK, YXFL, YBBM and JG_FLAG as JG (those the lines have), then 'step'. The guard is back on
// afterwards; a database error propagates with the lines copied so far kept, unsaved. The number
// of lines copied.
int CopySourceLines(QWidget* owner, GoodsDocument& doc, const CopySource& source, const RowSet& sourceLines, int& row,
                    const CopyLineStep& step);

}  // namespace purchasing
