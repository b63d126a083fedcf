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

// The wholesaler's bill lines as the receipt takes them (medicine by SKBM, batch and dates by the
// medicine, SL "shl", the price "dj", discount 100), HGSL := SL; the header stays. Elements that
// match no medicine are described in 'unmatched'.
int CopyWholesalerBillIntoAcceptance(QWidget* owner, GoodsDocument& acceptance, const QJsonArray& elements, int& row,
                                     QStringList& unmatched);
// The trace platform's bill as the receipt takes it (up to the first element without medicine,
// every such one described in 'missing'; the sender's partner as supplier when known), each line
// arriving on 'arrival' with HGSL := SL.
int CopyTraceBillIntoAcceptance(QWidget* owner, GoodsDocument& acceptance, const QJsonArray& elements,
                                const QString& sender, double defaultRT, const QDate& arrival, int& row,
                                QString& missing);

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
