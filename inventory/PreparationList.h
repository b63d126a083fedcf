// The stock-taking preparation list of one warehouse (PDD_FB): the counted quantity of each
// medicine found on the shelves, kept per warehouse across any number of stock-takings. Rows are
// filled from the medicine list (picked, typed, scanned), completed after an Excel import, or
// replaced by the counting device's file; every change stays in the row set until Save writes it
// in one transaction.
//
// Promises: a save drops the rows without a medicine and numbers the rest 1..n under the list's
// warehouse, all or nothing; a device file is read whole before anything changes, so a file that
// cannot be read (an old .xls, no file) leaves the list as it was; an unknown barcode stops the
// device import at its row with the rows read so far kept. Nothing here shows a window: several
// matches go to the caller's chooser, and what is to be told comes back as the result.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class RowSet;
class TFormDM;

namespace inventory {

class PreparationList {
public:
    // How a medicine came: picked (its code), typed into the code cell, a scanned text found in no
    // extra barcode (searched as typed), a scanned extra barcode's medicine code (exact).
    enum Mode { Picked = 1, Typed = 2, ScannedText = 3, ScannedCode = 4 };
    enum class Fill { Filled, NotFound, Cancelled };
    // Several matches: true when the user cancelled, else 'row' is the chosen one.
    using Chooser = std::function<bool(RowSet& matches, int& row)>;

    PreparationList(TFormDM& dm, QString dept, QString warehouse);
    ~PreparationList();

    RowSet& rows() { return *rows_; }
    const QString& warehouse() const { return warehouse_; }
    // The warehouse's list, by NB.
    void Open();
    // A new row before 'at' (at the end when past the last): NB the row count, XH a fresh key.
    int InsertRow(int at);
    int AppendRow();

    // Fills a row from the enabled medicine the code names (SetDrug of the four modes): the
    // current row for Picked and Typed; for the scans the row of that medicine counted up by 1,
    // else the empty last row or a new one, counted 1. 'row' is the row filled.
    Fill SetDrug(const QString& code, Mode mode, int& row, const Chooser& choose);
    // A scanned barcode: an extra barcode (YP_YPDM) as its medicine's code, else as typed text.
    Fill Scan(const QString& barcode, int& row, const Chooser& choose);
    // A row filled from a medicine's BM_YP row (as read by the searches); SPSL is left alone.
    void FillRow(int row, const RowSet& medicine, int at);

    // Drops the rows without a medicine, numbers the rest 1..n and gives them the warehouse.
    void PrepareSave();
    // PrepareSave, then every pending change in one transaction; throws on failure (rolled back,
    // the rows stay pending).
    void Save();

    // After an import appended rows: every row with a code or barcode takes the medicine's
    // descriptive columns again (enabled or not), the imported counts kept; rows gain their keys.
    void CompleteImportedRows();

    // Replaces the list by the counting device's workbook (.xlsx: first sheet, a title row, the
    // barcode in the first column and the count in the second; a count of 0 or text counts 1).
    struct DeviceRead {
        bool read = false;       // false: nothing changed (error says why)
        QString error;
        QString unknownBarcode;  // the import stopped at this barcode (rows before it kept)
    };
    DeviceRead ReadDeviceFile(const QString& fileName);

    // Removes every row (stored only by the next save).
    void Clear();

private:
    int findMedicineRow(const QString& code) const;
    void openMedicine(RowSet& found, const QString& where, const QList<QPair<QString, QVariant>>& params);

    TFormDM& dm_;
    QString dept_;
    QString warehouse_;
    std::unique_ptr<RowSet> rows_;
};

}  // namespace inventory
