// The read-only grids of the platform's dialogs: rows built in memory, columns laid out from the
// set's own captions, widths (characters) and visibility.
#pragma once

class DataGrid;
class RowSet;
class RowSetModel;

namespace nation {
// Puts rows into the grid (which gets a new model, its parent the grid) and lays out its columns.
RowSetModel* ShowReadOnly(DataGrid& grid, RowSet& rows);
}  // namespace nation
