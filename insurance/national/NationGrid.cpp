#include "NationGrid.h"

#include "db/RowSet.h"
#include "ui/DataGrid.h"

#include <QTableView>

namespace nation {

RowSetModel* ShowReadOnly(DataGrid& grid, RowSet& rows)
{
    RowSetModel* old = grid.model();
    auto* model = new RowSetModel(rows, &grid);
    grid.setModel(model);
    delete old;
    const QFontMetrics metrics = grid.fontMetrics();
    for (GridColumn& c : grid.columns()) {
        const int index = rows.columnIndex(c.field);
        if (index < 0)
            continue;
        const RowSet::Column::Display& d = rows.columns()[index].display;
        if (!d.caption.isEmpty())
            c.title = d.caption;
        c.visible = d.visible;
        c.readOnly = true;
        if (d.width > 0)
            c.width = d.width * metrics.averageCharWidth() + 8;
    }
    grid.applyColumns();
    grid.view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return model;
}

}  // namespace nation
