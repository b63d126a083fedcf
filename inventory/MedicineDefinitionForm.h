// The frame of the definition windows of one medicine (the split's outputs, the assembly's
// components): the definition rows in a grid whose code cell looks a medicine up (typed or
// picked), the navigator, the save of the rows in one transaction and the close question of a row
// still being typed. A kind's window adds its controls to the top row (extras()) and calls
// finish() at the end of its constructor.
#pragma once

#include "db/SqlText.h"

#include <QDialog>
#include <QList>
#include <QSize>
#include <memory>

class DataGrid;
class QHBoxLayout;
class QPushButton;
class QToolButton;
class RowSet;
class RowSetModel;
class TFormDM;

namespace inventory {

class TMedicineDefinitionForm : public QDialog {
    Q_OBJECT
public:
    struct Column {
        const char* field;
        const char* title;
        int width;
        bool editable;
        int decimals = -1;
    };
    struct Layout {
        const char* objectName;
        const char* caption;
        db::Name table;           // one row per item of the medicine (YPBM)
        const char* codeField;    // the item's code, the cell a medicine is typed into
        const char* numberField;  // the item's units, 1 once a medicine is entered
        QList<Column> columns;    // the grid's columns; every other one hidden
    };
    ~TMedicineDefinitionForm() override;

    void tbSaveClick();
    void tbExitClick();
    void DBGridEh1Columns0EditButtonClick();

    DataGrid* DBGridEh1;
    QPushButton* tbSave = nullptr;
    QPushButton* tbExit = nullptr;
    QToolButton* navInsert;
    QToolButton* navDelete;
    RowSet& rows() { return *rows_; }

protected:
    TMedicineDefinitionForm(QWidget* owner, TFormDM& dm, const QString& YPBM, const Layout& layout);
    // The top row after the navigator, for the kind's controls.
    QHBoxLayout* extras() { return top_; }
    // The save and exit buttons after the kind's controls, and the window's size.
    void finish(const QSize& size);
    // The medicine typed into the code cell of 'row' (fromGrid: the cell is current again when
    // nothing is taken).
    void enterMedicine(int row, const QString& typed, bool fromGrid);
    // Completes and checks the rows before the save; false (after the message) stops it.
    virtual bool checkRows() = 0;
    // Inside the save's transaction, after the rows.
    virtual void saveMore() {}
    // After the save committed.
    virtual void saved() {}
    void setCurrentRow(int row, int column);

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    TFormDM& dm_;
    QString YPBM_;
    std::unique_ptr<RowSet> rows_;
    RowSetModel* model_;

private:
    QString codeField_;
    QString numberField_;
    QHBoxLayout* top_;
};

}  // namespace inventory
