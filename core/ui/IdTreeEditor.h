// What a window editing an id/pid tree (IdTreeTable) does between its tree and its grid: the tree
// built from the table, a node's children listed in the grid, the navigator, the save told in
// boxes and the node's children read again, the save offered when leaving a node with edits and
// the question on closing. It is no widget: a dialog and a tab of the main window both use it, and
// keep their own buttons, captions, columns and keys.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class DataGrid;
class IdTreeTable;
class QBoxLayout;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class RowSetModel;

class IdTreeEditor : public QObject {
    Q_OBJECT
public:
    struct Setup {
        // The tree's top item (the root node).
        QString rootText;
        // The save leaving a node with edits runs (the window's 保存): true when saved.
        std::function<bool()> save;
        // Run after a save, before its box.
        std::function<void()> saved;
        // A row added starts on its code column (else on the current column).
        bool newRowAtCode = false;
    };
    // owner is the window the boxes belong to; tree and grid are its own.
    IdTreeEditor(QWidget* owner, IdTreeTable& table, QTreeWidget* tree, DataGrid* grid, Setup setup);

    // The grid over the root's children, shaped once (the columns do not change with the node):
    // the titled fields shown, the others hidden; the tick fields as 1/0 tick boxes.
    void shapeGrid(const QHash<QString, QString>& upperFieldTitles, const QStringList& tickFields);
    // The navigator's six buttons made into the window's pointers (first, prior, next, last, add,
    // delete) and added to the layout.
    void makeNavigator(QWidget* parent, QBoxLayout* layout, const std::array<QPushButton**, 6>& buttons);

    RowSetModel* model() const { return model_; }
    // The tree built anew under the table's filter (every top-level node, lower ones in use as they
    // are opened), the root current and its children listed.
    void reloadTree();
    void nodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    // A node clicked: its children in use read under it the first time.
    void nodeClicked(QTreeWidgetItem* item);

    // The table's save told: a failed check on its row, a database error with its reason, a save
    // with the node's children read again in the tree. True when saved.
    bool save();
    void addRow();
    // The current row removed, pending; one with children refused in a warning.
    void deleteRow();
    void printGrid(const QString& title);
    // The close question while edits are pending; false keeps the window. The rows are let go.
    bool mayClose();

    // The grid's current row (the first when none is; -1 without rows).
    int currentRow() const;
    // Keeps the current column (the code's when none is current).
    void setCurrentRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void listNode(QTreeWidgetItem* item);
    void reloadChildren();

    QWidget* owner_;
    IdTreeTable& table_;
    QTreeWidget* tree_;
    DataGrid* grid_;
    Setup setup_;
    RowSetModel* model_ = nullptr;
    bool switching_ = false;
};
