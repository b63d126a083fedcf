// The split definition window (药品拆零定义): the outputs one package medicine yields, the units of
// each and the share of the package's cost each bears (YP_SPLIT). Rows stay pending until the save
// completes the empty shares (CompleteSplitShares) and writes them in one transaction.
#pragma once

#include <QDialog>
#include <memory>

class DataGrid;
class QPushButton;
class QToolButton;
class RowSet;
class RowSetModel;
class TFormDM;

namespace inventory {

class TFormYPSplit : public QDialog {
    Q_OBJECT
public:
    // The window of the package medicine 'YPBM'; the caller shows it modally.
    static std::unique_ptr<TFormYPSplit> CreateFor(QWidget* owner, TFormDM& dm, const QString& YPBM);
    TFormYPSplit(QWidget* owner, TFormDM& dm, const QString& YPBM);
    ~TFormYPSplit() override;

    void tbSaveClick();
    void tbExitClick();
    // The output typed into the code cell of 'row' (fromGrid: focus goes back to the cell when
    // nothing is found).
    void SetOutputText(int row, const QString& typed, bool fromGrid);
    void DBGridEh1Columns0EditButtonClick();
    // Completes the shares and checks the rows; false (after the message) when they may not be saved.
    bool checkmx();

    DataGrid* DBGridEh1;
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
    std::unique_ptr<RowSet> rows_;
    RowSetModel* model_;
};

}  // namespace inventory
