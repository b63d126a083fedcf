// The frame of a modal dialog over the rows of one table: a row of buttons, the navigator (first,
// prior, next, last, add, delete), the grid, the save's messages and the close question while
// edits are pending. The subclass gives the query, the model, the columns, its buttons and the save.
#pragma once

#include "db/RowSet.h"
#include "ui/ExcelExport.h"

#include <QDialog>

#include <optional>

class DataGrid;
class QHBoxLayout;
class QKeyEvent;
class QPushButton;
class QVBoxLayout;

class TRowSetFrame : public QDialog {
    Q_OBJECT
public:
    TRowSetFrame(QWidget* owner, db::Connection& connection, const QString& objectName, const QString& caption,
                 const QString& closeQuestion = QStringLiteral("数据没有保存，您确信要退出吗"));

    RowSet& rows() { return rows_; }
    // The grid's current row (the first when none is current; -1 without rows).
    int currentRow() const;
    // Keeps the current column (the first shown one when none is current).
    void setCurrentRow(int row);
    // The navigator's "+": a row appended (newRow gives its defaults) and made current.
    virtual void AddRow();
    // The navigator's "-": the current row removed (pending until the save).
    virtual void DeleteRow();
    // The export of the shown columns: the caption as title, "黑体" 18 in the workbook.
    ExcelExportOptions exportOptions() const;
    void exportRows();

    DataGrid* DBGridEh1;
    QList<QPushButton*> navigator;  // first, prior, next, last, add, delete

protected:
    // A button added to the row of buttons (never the default one).
    QPushButton* addButton(const char* name, const QString& caption);
    virtual void newRow(int /*row*/) {}
    // A key pressed in the grid: true when taken.
    virtual bool gridKey(const QKeyEvent& /*key*/) { return false; }
    // The grid shown anew from the rows, on the first row when none is current.
    void refresh();
    // The listed columns moved to the front of the grid in that order.
    void orderColumns(const QStringList& fields);
    // The save's outcome told in the "提示：" box: the grid refreshed and on `row` (unmoved when
    // -1), then the message (a warning unless saved), with the reason when one is given.
    bool tellSave(bool saved, const QString& message, int row, const std::optional<QString>& reason = std::nullopt);
    // The close question while edits are pending: false keeps the dialog open.
    bool mayClose();
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    RowSet rows_;
    RowSetModel* model_ = nullptr;  // made by the subclass
    QHBoxLayout* buttons_;
    QVBoxLayout* layout_;

private:
    QString closeQuestion_;
    bool closing_ = false;  // answered once for this close
};
