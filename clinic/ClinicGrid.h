// The clinic's read-only lists laid over the query's own columns: a grid's column settings go
// by the model's column, so the titles are given by field and the view's order is moved to the
// list's, never a list put over columns that a query selects in another order.
#pragma once

#include <QList>

class DataGrid;

namespace clinic {

struct ShownColumn {
    const char* field;
    const char* title;    // UTF-8
    int decimals = -1;    // numbers: places shown
    bool cost = false;    // hidden from operators who may not see costs
    bool hidden = false;  // read and kept, never shown
};

// The listed columns in the listed order, titled and read-only; every other column hidden.
void ShowColumns(DataGrid& grid, const QList<ShownColumn>& shown, bool hideCost);

// The columns of a list of prescriptions, as the review queue shows them; the veterinary
// edition lists owners (no sex, age or address).
QList<ShownColumn> PrescriptionListColumns(bool veterinary);

}  // namespace clinic
