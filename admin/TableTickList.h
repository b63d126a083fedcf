// The list of a set's catalogue tables with a tick each, as the clearing and the import/export
// windows show it: the ticks live in memory only (never written to GG_TB_ZB) and a class box
// ticks or unticks every row of its IsType.
#pragma once

#include "db/RowSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class DataGrid;
class QWidget;

struct TickedTable {
    QString table;    // TableName
    QString display;  // DisplayName
    QString type;     // IsType
};

class TableTickList {
public:
    TableTickList(db::Connection& c, QWidget* parent);
    ~TableTickList();

    // The rows, every one unticked.
    void fill(const QList<TickedTable>& tables);
    // Sets the tick of every row of the class.
    void tickClass(const QString& type, bool on);
    // The ticked tables in list order.
    QStringList ticked() const;
    int count() const { return rows_.count(); }
    QString table(int row) const;
    bool isTicked(int row) const;
    void setTicked(int row, bool on);

    DataGrid* grid;

private:
    RowSet rows_;
    std::unique_ptr<RowSetModel> model_;
};
