/*
 * Keeps one warehouse's list of medicines and counts (PDD_FB) in a row set that Open loads and
 * Save writes back. Rows arrive by typing, picking, scanning or a device's spreadsheet, and each
 * way looks the medicine up in BM_YP and copies it through FillRow. Scans and the device file add
 * to the count (SPSL) of a medicine already listed instead of making a second row. Changes stay in
 * the row set until Save, which first drops blank rows and renumbers the rest.
 */
#include "PreparationList.h"
#include "FormHelpers.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "docs/Numbering.h"
#include "session/DMForm.h"
#include "ui/XlsxReader.h"

#include <cmath>

namespace inventory {

namespace {

using namespace helpers;

// The condition is appended directly after "where". The columns must include every source field
// FillRow reads.
const QString kMedicineColumns =
    QStringLiteral("select BM, TM, MC, GG, JXMC, CDMC, SCCJ, YXQX, JLDW, CB_FLAG, HWBH from BM_YP where ");

// A cell as the device wrote it: a barcode typed as a number stays its digits.
QString cellText(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // Below 1e15 a double holds whole numbers exactly and the cast to qint64 cannot overflow.
        // So 6901234567890.0 becomes "6901234567890" with no exponent or decimal point, while 12.5
        // goes on to the plain text form.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
    }
    return v.toString().trimmed();
}

// A count that cannot be read as a number, and a zero, count one.
double countOf(const QVariant& v)
{
    // 'ok' stays true for a numeric cell, as only the text conversion sets it. "3" counts 3, "abc"
    // and a blank cell count 1, and a negative number keeps its sign.
    bool ok = true;
    const double d = v.typeId() == QMetaType::Double ? v.toDouble() : v.toString().trimmed().toDouble(&ok);
    return ok && d != 0 && std::isfinite(d) ? d : 1;
}

}  // namespace

PreparationList::PreparationList(TFormDM& dm, QString dept, QString warehouse)
    : dm_(dm), dept_(std::move(dept)), warehouse_(std::move(warehouse)),
      rows_(std::make_unique<RowSet>(dm.MainConnection))
{
}

PreparationList::~PreparationList() = default;

void PreparationList::Open()
{
    rows_->Open(QStringLiteral("select * from PDD_FB where CKBM=:ckbm order by NB"),
                {{QStringLiteral("ckbm"), warehouse_}}, db::Name("PDD_FB"));
}

int PreparationList::InsertRow(int at)
{
    // Taken before the insert, so the new row's number is the new row count: in a list of four it
    // gets 5, even when inserted at the top. PrepareSave later numbers the rows by position.
    const int n = rows_->count() + 1;
    const int row = rows_->Insert(at);
    rows_->setValue(row, QStringLiteral("CKBM"), warehouse_);
    rows_->setValue(row, QStringLiteral("NB"), n);
    rows_->setValue(row, QStringLiteral("XH"), Numbering::NewIntegerKey(n));
    return row;
}

int PreparationList::AppendRow() { return InsertRow(rows_->count()); }

void PreparationList::openMedicine(RowSet& found, const QString& where, const QList<QPair<QString, QVariant>>& params)
{
    found.Open(kMedicineColumns + where, params);
}

// Overwrites the medicine's fields only; count, row number, warehouse and key stay as they are, so
// a row can be filled again with another medicine.
void PreparationList::FillRow(int row, const RowSet& m, int at)
{
    const std::pair<const char*, const char*> copies[] = {
        {"YPBM", "BM"}, {"YPTM", "TM"},     {"YPMC", "MC"},     {"YPGG", "GG"},   {"JXMC", "JXMC"},
        {"CDMC", "CDMC"}, {"SCCJ", "SCCJ"}, {"YXQX", "YXQX"}, {"JLDW", "JLDW"}, {"CB", "CB_FLAG"}};
    for (const auto& [to, from] : copies)
        rows_->setValue(row, QString::fromLatin1(to), m.value(at, QString::fromLatin1(from)));
    const QString code = text(m.value(at, QStringLiteral("BM")));
    // The medicine's own HWBH is passed along, but the row takes whatever GetStockLocation returns
    // for this department and warehouse.
    rows_->setValue(row, QStringLiteral("HWBH"),
                    GetStockLocation(dm_, dept_, warehouse_, code, QString(), text(m.value(at, QStringLiteral("HWBH"))), 0));
}

// Returns the first match or -1. An empty code would match a row not filled yet, so pass a real
// one.
int PreparationList::findMedicineRow(const QString& code) const
{
    for (int r = 0; r < rows_->count(); ++r)
        if (text(rows_->value(r, QStringLiteral("YPBM"))).compare(code, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

// The mode decides two things. Picked and ScannedCode match the code alone, the others also the
// barcode and any part of the initials. The scanned modes choose the row themselves and return it
// in 'row'; the others fill the row given, or a new one when it is out of range.
PreparationList::Fill PreparationList::SetDrug(const QString& code, Mode mode, int& row, const Chooser& choose)
{
    const QString c = code.trimmed();
    RowSet found(dm_.MainConnection);
    // Joined with "and", which binds tighter than "or"; the brackets around the three-way match
    // below keep disabled medicines out of all its branches.
    const QString enabledInOrder = QStringLiteral(" and QY_FLAG=:y order by LB, BM");
    if (mode == Picked || mode == ScannedCode)
        openMedicine(found, QStringLiteral("BM=:t") + enabledInOrder, {{QStringLiteral("t"), c}, {QStringLiteral("y"), QStringLiteral("T")}});
    else
        openMedicine(found, QStringLiteral("(TM=:t or BM=:t or JP like :p)") + enabledInOrder,
                     {{QStringLiteral("t"), c},
                      {QStringLiteral("p"), QStringLiteral("%") + c + QStringLiteral("%")},
                      {QStringLiteral("y"), QStringLiteral("T")}});
    if (found.count() == 0)
        return Fill::NotFound;
    int at = 0;
    // A single match is taken without asking. Several need a chooser, which returns true to
    // cancel; without one, or with an index outside the matches, the call ends here before any row
    // has changed.
    if (found.count() > 1 && (!choose || choose(found, at) || at < 0 || at >= found.count()))
        return Fill::Cancelled;

    if (mode == ScannedText || mode == ScannedCode) {
        const int existing = findMedicineRow(text(found.value(at, QStringLiteral("BM"))));
        if (existing >= 0) {
            // A medicine scanned again only raises its count, 3 to 4; an empty count reads as 0
            // and becomes 1.
            rows_->setValue(existing, QStringLiteral("SPSL"), rows_->value(existing, QStringLiteral("SPSL")).toDouble() + 1);
            row = existing;
            return Fill::Filled;
        }
        const int last = rows_->count() - 1;
        // A blank last row is used up before a new one is added. In an empty list 'last' is -1, so
        // a row is appended.
        row = last >= 0 && text(rows_->value(last, QStringLiteral("YPBM"))).isEmpty() ? last : AppendRow();
    } else if (row < 0 || row >= rows_->count()) {
        row = AppendRow();
    }
    FillRow(row, found, at);
    if (mode == ScannedText || mode == ScannedCode)
        rows_->setValue(row, QStringLiteral("SPSL"), 1);
    return Fill::Filled;
}

PreparationList::Fill PreparationList::Scan(const QString& barcode, int& row, const Chooser& choose)
{
    // YP_YPDM maps further barcodes to a medicine's code. A hit goes on as ScannedCode, so that
    // the code is not also searched for within other medicines' initials.
    const QString extra = text(db::scalar(dm_.MainConnection, QStringLiteral("select YPBM from YP_YPDM where YPTM=:tm"),
                                          {{QStringLiteral("tm"), barcode.trimmed()}}));
    if (!extra.isEmpty())
        return SetDrug(extra, ScannedCode, row, choose);
    return SetDrug(barcode, ScannedText, row, choose);
}

void PreparationList::PrepareSave()
{
    int n = 0;
    // The loop advances only past rows it keeps, because removing row r moves the next one into
    // its place. For the codes A, blank, B the blank row goes and B gets number 2.
    for (int r = 0; r < rows_->count();) {
        if (text(rows_->value(r, QStringLiteral("YPBM"))).isEmpty()) {
            rows_->Remove(r);
            continue;
        }
        ++n;
        if (rows_->value(r, QStringLiteral("NB")).toInt() != n || rows_->value(r, QStringLiteral("NB")).isNull())
            rows_->setValue(r, QStringLiteral("NB"), n);
        if (text(rows_->value(r, QStringLiteral("CKBM"))) != warehouse_)
            rows_->setValue(r, QStringLiteral("CKBM"), warehouse_);
        // A key already given is kept; only a row without one gets a new key.
        if (rows_->value(r, QStringLiteral("XH")).isNull())
            rows_->setValue(r, QStringLiteral("XH"), Numbering::NewIntegerKey(n));
        ++r;
    }
}

void PreparationList::Save()
{
    PrepareSave();
    db::Transaction t(dm_.MainConnection);
    // The commit is reached only when all updates went through without an exception.
    rows_->ApplyUpdates();
    t.commit();
}

void PreparationList::CompleteImportedRows()
{
    for (int r = 0; r < rows_->count(); ++r) {
        if (rows_->value(r, QStringLiteral("XH")).isNull())
            rows_->setValue(r, QStringLiteral("XH"), Numbering::NewIntegerKey(r + 1));
        if (rows_->value(r, QStringLiteral("NB")).isNull())
            rows_->setValue(r, QStringLiteral("NB"), r + 1);
        const QString code = text(rows_->value(r, QStringLiteral("YPBM")));
        const QString barcode = text(rows_->value(r, QStringLiteral("YPTM")));
        // A row with neither code nor barcode cannot be looked up and stays as imported;
        // PrepareSave removes it if it still has no code.
        if (code.isEmpty() && barcode.isEmpty())
            continue;
        RowSet found(dm_.MainConnection);
        // The code wins when both are present. Disabled medicines are found too, as QY_FLAG is not
        // part of the condition; a row whose medicine is not found keeps its imported values.
        if (!code.isEmpty())
            openMedicine(found, QStringLiteral("BM=:t"), {{QStringLiteral("t"), code}});
        else
            openMedicine(found, QStringLiteral("TM=:t"), {{QStringLiteral("t"), barcode}});
        if (found.count() > 0)
            FillRow(r, found, 0);
    }
}

PreparationList::DeviceRead PreparationList::ReadDeviceFile(const QString& fileName)
{
    DeviceRead result;
    XlsxWorkbook book;
    XlsxTable sheet;
    // The whole file first: one that cannot be read changes nothing.
    if (!book.Open(fileName, result.error))
        return result;
    const QStringList sheets = book.SheetNames();
    if (sheets.isEmpty()) {
        result.error = QStringLiteral("no worksheet");
        return result;
    }
    if (!book.ReadSheet(sheets.first(), sheet, result.error))
        return result;
    book.Close();
    // From here the old list is given up: 'read' tells the caller that the file was readable and
    // the rows were replaced, even if an unknown barcode ends the import later.
    result.read = true;
    Clear();
    db::Connection& c = dm_.MainConnection;
    for (const QVariantList& cells : sheet.Rows) {
        // Column one is the barcode, column two the count. A row with too few cells yields null
        // values, so a lone barcode counts one.
        const QString barcode = cellText(cells.value(0));
        if (barcode.isEmpty())
            continue;
        const double count = countOf(cells.value(1));
        const QString extra =
            text(db::scalar(c, QStringLiteral("select YPBM from YP_YPDM where YPTM=:tm"), {{QStringLiteral("tm"), barcode}}));
        int row = -1;
        for (int r = 0; r < rows_->count() && row < 0; ++r) {
            // With a code from YP_YPDM the rows are compared by code, otherwise by barcode. Two
            // barcodes of one medicine listed there, with counts 2 and 3, thus end in a single row
            // of 5.
            const QString own = text(rows_->value(r, extra.isEmpty() ? QStringLiteral("YPTM") : QStringLiteral("YPBM")));
            if (own.compare(extra.isEmpty() ? barcode : extra, Qt::CaseInsensitive) == 0)
                row = r;
        }
        if (row >= 0) {
            rows_->setValue(row, QStringLiteral("SPSL"), rows_->value(row, QStringLiteral("SPSL")).toDouble() + count);
            continue;
        }
        RowSet found(c);
        if (!extra.isEmpty())
            openMedicine(found, QStringLiteral("BM=:t"), {{QStringLiteral("t"), extra}});
        else
            openMedicine(found, QStringLiteral("TM=:t"), {{QStringLiteral("t"), barcode}});
        if (found.count() == 0) {
            // The import stops at the first unknown barcode; the rows before it stay in the list.
            // The check comes before AppendRow, so no blank row is left behind.
            result.unknownBarcode = barcode;
            return result;
        }
        row = AppendRow();
        FillRow(row, found, 0);
        rows_->setValue(row, QStringLiteral("SPSL"), count);
    }
    return result;
}

void PreparationList::Clear()
{
    if (rows_->count() > 0)
        rows_->RemoveFrom(0);
}

}  // namespace inventory
