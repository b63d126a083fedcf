// A doctor's own medicine lists (CF_YPXX) by prescription category, without a window: the list of
// a category and those below it, a new row's keys, the typed medicine's look-up, the filter, and
// the save (codeless rows dropped, the rest renumbered) in one transaction.
#pragma once

#include <QString>
#include <QStringList>

class RowSet;
namespace db {
class Connection;
}

namespace clinic {

// The columns a list row hands to a prescription line (and a copied row keeps besides these).
const QStringList& ListLineColumns();

// The doctor's rows of the category and its sub-categories (CFLB begins with the code), by NB,
// every choice mark cleared (not a change to save).
void OpenDoctorList(RowSet& rows, const QString& category, const QString& doctor);
// A new row's keys: ID a time key of its number, NB that number, XZ 0, the category and doctor.
void FillNewListRow(RowSet& rows, int row, const QString& category, const QString& doctor);
// The enabled medicines whose barcode or code is the text or whose initials contain it, with the
// stock department's available stock as KYSL, by category and code.
void FindListMedicines(db::Connection& c, RowSet& found, const QString& text, const QString& stockDept);
// The medicine's data into the row (YPBM … JLDW, ZL 1).
void FillListRowFromMedicine(RowSet& rows, int row, const RowSet& found, int medicine);
// Whether the row's chosen column contains the text ("全部": any of the seven).
bool ListRowMatches(const RowSet& rows, int row, const QString& column, const QString& text);
// Codeless rows dropped, NB := position, the changes written in one transaction; the database's
// message on failure (the pending changes stay).
QString SaveDoctorList(RowSet& rows);

}  // namespace clinic
