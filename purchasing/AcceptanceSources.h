// Where an acceptance's lines come from besides hand entry, without a window: an approved purchase
// order or receipt, the wholesaler's or the trace platform's outbound bill, an Excel sheet; and
// the inspection pictures and second signature of a line.
//
// Promises: every filled line counts all it received as qualified (HGSL = SL) and carries a new
// line's check values; nothing is stored (the acceptance's save does that, and only that save
// claims a copied order or receipt); every value reaches SQL bound; a database or parsing error
// ends the fill with the lines so far kept, unsaved, and the recalculation guard on again.
#pragma once

#include "DocumentKinds.h"

#include <QByteArray>
#include <QDate>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class DataGrid;
class GoodsDocument;
class QWidget;
class RowSet;

namespace purchasing {

// Order or receipt 'id' (the acceptance kind's copy source of it) into the acceptance: the
// source's supplier into the header (no supplier checks), then its lines in NB order ('row' in
// and out as LineToFill: an empty current line first, else appended): the medicine's columns,
// SL, prices, discount and sale prices of the source line, the receipt's batch, dates and tax
// rate, DHRQ := the source's RQ, the amounts from SL, HGSL := SL. The number of lines copied.
int CopyIntoAcceptance(QWidget* owner, GoodsDocument& acceptance, const CopySource& source, const QString& id, int& row);

// What a line of an upstream bill needs in an acceptance beyond the receipt's fill (the frame's
// copyWholesalerBill, copyTraceBill): HGSL := SL, and for the trace bill (a valid 'arrival',
// the acceptance's date) DHRQ := that day. The wholesaler's bill names no arrival.
std::function<void(int row)> AcceptanceBillLineStep(RowSet& lines, const QDate& arrival = {});

// 导入[&I]: the import dialog with the key "YSD"; the rows that came get a new line's check
// values under what the sheet brought and are completed as the receipt's are; every line whose
// quantity was set counts all of it as qualified. False when no row came.
bool ImportAcceptanceLines(QWidget* owner, GoodsDocument& acceptance, DataGrid& grid, double defaultRT);

// The picture row of the line with key 'xh' in the acceptance's picture rows (YSD_TP); -1 when
// it has none.
int LinePicturesRow(const RowSet& pictures, int xh);
// The ten pictures of a picture row (an empty one for each empty slot; all empty for row -1).
QList<QByteArray> LinePictures(const RowSet& pictures, int row);
// The pictures as the dialog left them into the line's row, appended (ID, SN) when missing; only
// changed slots are written, so pictures only looked at leave nothing pending. True when changed.
bool StoreLinePictures(RowSet& pictures, const QString& id, int xh, const QList<QByteArray>& shown);

}  // namespace purchasing
