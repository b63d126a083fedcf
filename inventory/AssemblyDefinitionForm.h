// The assembly definition window (药品组装定义): the components of one assembled medicine with
// the units of each that one unit consumes (YP_ASS), and the medicine's assembly fee (BM_YP.FY).
// Rows and fee stay pending until the save writes them together in one transaction.
#pragma once

#include <QDialog>
#include <memory>

class DataGrid;
class QLineEdit;
class QPushButton;
class QToolButton;
class RowSet;
class RowSetModel;
class TFormDM;

namespace inventory {

// The item a definition row lacks at save: "药品编码" (no component; also when both are missing),
// else "数量" (ASS_NUM not above 0); empty when the row is complete.
QString MissingDefinitionItem(const QString& component, double number);

class TFormYPAssemble : public QDialog {
    Q_OBJECT
public:
    // The window of the assembled medicine 'YPBM'; the caller shows it modally.
    static std::unique_ptr<TFormYPAssemble> CreateFor(QWidget* owner, TFormDM& dm, const QString& YPBM);
    TFormYPAssemble(QWidget* owner, TFormDM& dm, const QString& YPBM);
    ~TFormYPAssemble() override;

    void tbSaveClick();
    void tbExitClick();
    // The component typed into the code cell of 'row' (fromGrid: focus goes back to the cell when
    // nothing is found).
    void SetComponentText(int row, const QString& typed, bool fromGrid);
    void DBGridEh1Columns0EditButtonClick();
    // Completes the rows with the medicine's code; false (after the message) when one lacks an item.
    bool CheckMX();

    DataGrid* DBGridEh1;
    QLineEdit* DBEdit1;
    QPushButton* tbSave;
    QPushButton* tbExit;
    QToolButton* navInsert;
    QToolButton* navDelete;
    RowSet& rows() { return *rows_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TFormDM& dm_;
    QString YPBM_;
    double storedFee_ = 0;
    std::unique_ptr<RowSet> rows_;
    RowSetModel* model_;
};

}  // namespace inventory
