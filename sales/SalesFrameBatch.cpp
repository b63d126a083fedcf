// The batch, expiry and warehouse cells of the sales frame's lines (note and return) and the
// note's spread of a typed quantity over the stock batches.
#include "SalesFrame.h"

#include "SalesBatchAllocation.h"

#include "session/DMForm.h"
#include "db/DateTimeUtils.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "lists/Pickers.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"

#include <QColor>
#include <QDateEdit>

namespace sales {

namespace {

// A null cell and a blank one both come out as an empty string, so callers need one isEmpty() or
// one comparison for either.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

const QString kHint = QStringLiteral("提示：");

// A column missing from the row set is skipped silently, which lets one sequence of writes serve
// line sets that do not carry every batch column.
void put(RowSet& lines, int row, const QString& column, const QVariant& value)
{
    if (lines.columnIndex(column) >= 0)
        lines.setValue(row, column, value);
}

// A date as the batch picker hands it (the stock table's text): empty or unreadable is none.
QVariant pickedDate(const QString& value)
{
    const auto d = DateTimeUtils::ParseDateTimeText(value);
    return d ? QVariant(*d) : QVariant();
}

}  // namespace

void TSalesDocumentForm::setUpBatchCells()
{
    if (!keepsWarehouses())
        return;
    if (const int c = grid_->columnOf(QStringLiteral("CKBM")); c >= 0) {
        // The flag only changes the column's description; applyColumns() has to follow for the
        // grid to take it over.
        grid_->columns()[c].ellipsis = true;
        grid_->applyColumns();
    }
    if (doc_->kind().K != QLatin1String("XSD"))
        return;
    // The lines are read afresh at each call, so the colour follows edits. The row is compared
    // with the count before any cell is read, and an empty variant leaves the row in its default
    // colour.
    model_->rowForeground = [this](int row) -> QVariant {
        const RowSet& lines = doc_->lines();
        if (row < lines.count() && lines.columnIndex(QStringLiteral("YXFL")) >= 0 &&
            text(lines.value(row, QStringLiteral("YXFL"))) == QLatin1String("H"))
            return QColor(Qt::red);
        return {};
    };
}

// True means the entry is settled here and the typed value needs no further writing, even if
// batchTyped() or warehouseTyped() turned it down. False leaves the value to the ordinary handling
// of the cell.
bool TSalesDocumentForm::batchCellEntered(int row, const QString& field, const QVariant& value)
{
    RowSet& lines = doc_->lines();
    if (field == QLatin1String("SCPH")) {
        batchTyped(row, value.toString().trimmed());
        return true;
    }
    // A null YXQX reads as 0. With 0 the entry is dropped (true), with 24 it goes on to be written
    // (false).
    if (field == QLatin1String("YXQZ"))
        // An expiry date means something only for a medicine with a shelf life.
        return lines.value(row, QStringLiteral("YXQX")).toInt() <= 0;
    if (field == QLatin1String("CKBM")) {
        warehouseTyped(row, value.toString().trimmed());
        return true;
    }
    return false;
}

// Fills the current line from a batch chosen in the picker. Nothing is written to the line until
// the picker has returned a choice, so each early exit leaves its batch cells as they were.
void TSalesDocumentForm::pickBatch()
{
    const int row = currentLine();
    if (!keepsWarehouses() || !doc_->isOpen() || doc_->approved() || row < 0)
        return;
    RowSet& lines = doc_->lines();
    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    if (WarnIfEmpty(this, drug, QStringLiteral("药品编码"))) {
        setCurrentLine(row, QStringLiteral("YPBM"));
        return;
    }
    // Only lines with CB "A" are kept by batch here; others leave without a message, as in
    // batchTyped().
    if (text(lines.value(row, QStringLiteral("CB"))) != QLatin1String("A"))
        return;
    const QString& k = doc_->kind().K;
    BatchChoice b;
    if (!PickBatch(b, StockDept, drug, k, QDateTime(DateRQ->date(), QTime(0, 0)), true)) {
        // The return's totals follow even a closed picker.
        if (k == QLatin1String("XTD"))
            CalcTotal(row);
        return;
    }
    // The batch number goes in ahead of the warehouse, because warehouseCost() looks a cost up by
    // the SCPH and CKBM standing in the line.
    put(lines, row, QStringLiteral("SCPH"), b.SCPH);
    put(lines, row, QStringLiteral("RKPH"), b.RKPH);
    put(lines, row, QStringLiteral("SCRQ"), pickedDate(b.SCRQ));
    put(lines, row, QStringLiteral("YXQZ"), pickedDate(b.YXQZ));
    put(lines, row, QStringLiteral("CBJJ"), b.CBJJ);
    takeBatchWarehouse(row, b.CKBM, b.CKMC, b.HWBH);
    lineUpdated(row);
    CalcTotal(row);
}

// Takes a batch number entered as text, from the cell or from a finished split, and completes the
// line from the batch it finds. All checks come before the first write, so a refused entry changes
// nothing.
void TSalesDocumentForm::batchTyped(int row, const QString& typed)
{
    RowSet& lines = doc_->lines();
    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    if (WarnIfEmpty(this, drug, QStringLiteral("药品编码"))) {
        setCurrentLine(row, QStringLiteral("YPBM"));
        return;
    }
    if (text(lines.value(row, QStringLiteral("CB"))) != QLatin1String("A"))
        return;
    const QString& k = doc_->kind().K;
    const bool note = k == QLatin1String("XSD");
    // The server's clock is asked only for the note. For other kinds, or if the server gives no
    // valid time, the date handed to the lookup is this machine's.
    const QDateTime now = note ? dm_.GetServerNow() : QDateTime();
    const TypedBatch t = LookUpTypedBatch(dm_.MainConnection, k, StockDept, drug, typed,
                                          now.isValid() ? now.date() : QDate::currentDate());
    if (!t.refusal.isEmpty()) {
        // The line keeps its batch.
        MsgBox(this, t.refusal, kHint, mb::IconWarning);
        return;
    }
    // The batch the text names: a scanned link's own text would not fit the column.
    put(lines, row, QStringLiteral("SCPH"), t.code);
    // A return may name a batch the lookup does not know: the text is kept as the batch number,
    // while dates, cost and warehouse stay as they were.
    if (!note && !t.found) {
        lineUpdated(row);
        return;
    }
    // A cost of 3.5 is kept in either kind. A cost of 0 becomes the medicine's JJ on the return,
    // but on the note only with ALLOW_FKC on; otherwise the note keeps 0.
    double cost = t.row.CBJJ;
    // The return costs a batch without a cost at the purchase price whatever the settings say.
    if (cost == 0 && (!note || dm_.Settings.ALLOW_FKC))
        cost = GetDrugFieldValue(dm_, QStringLiteral("JJ"), drug);
    if (note) {
        // On the note an unknown batch empties these three cells, so that the receipt batch and
        // dates of the previous batch do not stay beside the new number.
        put(lines, row, QStringLiteral("RKPH"), t.found ? QVariant(t.row.RKPH) : QVariant(QString()));
        put(lines, row, QStringLiteral("SCRQ"), t.found ? t.row.SCRQ : QVariant());
        put(lines, row, QStringLiteral("YXQZ"), t.found ? t.row.YXQZ : QVariant());
    } else {
        // Reached only with a found batch, since the return has left above without one.
        put(lines, row, QStringLiteral("SCRQ"), t.row.SCRQ);
        put(lines, row, QStringLiteral("YXQZ"), t.row.YXQZ);
    }
    put(lines, row, QStringLiteral("CBJJ"), cost);
    if (t.found)
        takeBatchWarehouse(row, t.row.CKBM, t.row.CKMC, t.row.HWBH);
    lineUpdated(row);
    CalcTotal(row);
}

// Puts a batch's warehouse on the line and announces the change. With a location given, the
// calculators are off during the announcement, so the cost the batch brought is not looked up
// again by warehouseCost(), which does nothing in that state.
void TSalesDocumentForm::takeBatchWarehouse(int row, const QString& code, const QString& name, const QString& location)
{
    RowSet& lines = doc_->lines();
    // The earlier state is remembered and put back, not simply switched on, so a caller that had
    // calculation off still has it off afterwards.
    const bool calc = doc_->calcEnabled;
    if (!location.isEmpty())
        doc_->calcEnabled = false;
    put(lines, row, QStringLiteral("CKBM"), code);
    put(lines, row, QStringLiteral("CKMC"), name);
    lineFieldChanged(row, QStringLiteral("CKMC"));
    doc_->calcEnabled = calc;
    // An empty location leaves HWBH untouched.
    if (!location.isEmpty())
        put(lines, row, QStringLiteral("HWBH"), location);
}

// An empty entry does not clear the warehouse; the line keeps the one it has.
void TSalesDocumentForm::warehouseTyped(int row, const QString& typed)
{
    if (typed.isEmpty())
        return;
    RowSet& lines = doc_->lines();
    if (WarnIfEmpty(this, text(lines.value(row, QStringLiteral("YPBM"))), QStringLiteral("药品编码"))) {
        setCurrentLine(row, QStringLiteral("YPBM"));
        return;
    }
    // The typed text must equal the code of an enabled warehouse of the stock department. Anything
    // else, such as part of a name, opens the picker, and closing that leaves the line alone.
    RowSet found(dm_.MainConnection);
    found.Open(QStringLiteral("SELECT BM, MC FROM BM_CK WHERE BM=:ck AND BMBM=:bm AND QY_FLAG=:qy"),
               {{QStringLiteral("ck"), typed}, {QStringLiteral("bm"), StockDept}, {QStringLiteral("qy"), QStringLiteral("T")}});
    QString code, name;
    if (found.count() > 0) {
        code = text(found.value(0, QStringLiteral("BM")));
        name = text(found.value(0, QStringLiteral("MC")));
    } else if (!PickWarehouse(code, name, StockDept)) {
        return;
    }
    lines.setValue(row, QStringLiteral("CKBM"), code);
    lines.setValue(row, QStringLiteral("CKMC"), name);
    // Announced once, after code and name are both in place, so whatever reacts to the change
    // reads a matching pair.
    lineFieldChanged(row, QStringLiteral("CKMC"));
    lineUpdated(row);
}

void TSalesDocumentForm::warehouseCost(int row)
{
    // The note's line costs what its batch costs in the new warehouse.
    if (doc_->kind().K != QLatin1String("XSD") || !doc_->calcEnabled)
        return;
    RowSet& lines = doc_->lines();
    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    db::Query q(dm_.MainConnection,
                QStringLiteral("SELECT CBJJ FROM KC_KCDTB WHERE BMBM=:bm AND CKBM=:ck AND YPBM=:yp AND SCPH=:ph"));
    q.bind(QStringLiteral("bm"), StockDept)
        .bind(QStringLiteral("ck"), text(lines.value(row, QStringLiteral("CKBM"))))
        .bind(QStringLiteral("yp"), drug)
        .bind(QStringLiteral("ph"), text(lines.value(row, QStringLiteral("SCPH"))))
        .exec();
    // Without a stock row for this department, warehouse, medicine and batch the line keeps its
    // present cost.
    if (!q.next())
        return;
    double cost = q.value(0).toDouble();
    if (cost == 0 && dm_.Settings.ALLOW_FKC)
        cost = GetDrugFieldValue(dm_, QStringLiteral("JJ"), drug);
    lines.setValue(row, QStringLiteral("CBJJ"), cost);
    CalcTotal();
}

// False tells the caller that the kind does not spread quantities and that the value is still to
// be handled. On the note the result is true even if no share was written.
bool TSalesDocumentForm::allocateQuantity(int row, double quantity)
{
    if (doc_->kind().K != QLatin1String("XSD"))
        return false;
    RowSet& lines = doc_->lines();
    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    RowSet stock(dm_.MainConnection);
    OpenFreeStockRows(dm_.MainConnection, stock, StockDept, drug);
    RowSet medicineRow(dm_.MainConnection);
    medicineRow.Open(QStringLiteral("SELECT * FROM BM_YP WHERE BM=:bm"), {{QStringLiteral("bm"), drug}});
    SalesMedicine medicine;
    // If the medicine code is not on file, the allocation runs with a default-constructed
    // medicine.
    if (medicineRow.count() > 0)
        medicine = SalesMedicine::FromRow(medicineRow, 0);
    SalesAllocationContext c;
    c.stockDept = StockDept;
    c.deptWarehouse = DefaultWarehouse;
    c.deptWarehouseName = DefaultWarehouseName;
    c.doses = Doses;
    c.owner = this;
    c.totals = [this, row] { CalcTotal(row); };
    const int before = lines.count();
    // A row number can shift while lines are added; the serial stays with its line, so it is taken
    // before the allocation.
    const quint64 typedInto = lines.rowSerial(row);
    const QList<int> written = AllocateSaleQuantity(dm_, *doc_, row, quantity, StockBatches(stock), medicine, c);
    // The totals' promotions may have put lines before the one typed into.
    for (int r = 0; r < lines.count(); ++r)
        if (lines.rowSerial(r) == typedInto)
            row = r;
    // Every share wrote its warehouse; the last one is remembered.
    if (!written.isEmpty())
        warehouseWritten(written.last());
    // A changed count, say 4 lines before and 6 after, needs the whole grid rebuilt and the
    // current line set again. With the count unchanged, refreshing the one line is enough.
    if (lines.count() != before) {
        linesReset();
        setCurrentLine(row);
    } else {
        lineUpdated(row);
    }
    return true;
}

}  // namespace sales
