// "时空软件药品信息表": the wholesaler's item list, downloaded from its web service page by page
// (a stop takes effect after the item under way; items written stay), edited and saved as a
// batch, cleared, and linked item by item to the pharmacy's medicines (the medicine's SKBM, written
// at once). The download and its writes are WholesalerItems; the window shows them.
#pragma once

#include "db/RowSet.h"
#include "ui/ChildForm.h"

#include <memory>

class DataGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class RowSetModel;
class TFormDM;

namespace purchasing {

class TFormSK_YPXX : public TChildForm {
    Q_OBJECT
public:
    TFormSK_YPXX(QWidget* owner, TFormDM& dm);
    ~TFormSK_YPXX() override;

    void btStartClick();
    void btStopClick();
    void btSaveClick();
    void tbSaveClick();
    void tbClearClick();
    void tbSZBLClick();
    void Edit_FilterContentChange();
    void DBGridEh1Columns26EditButtonClick();
    // Typed into ypbm (or a picked medicine's code with exactCode): links the row to the medicine.
    void SQL_ZBypbmSetText(int row, const QString& text, bool exactCode = false);

    RowSet& list() { return *rows_; }
    int currentRow() const;
    void setCurrentRow(int row);
    bool downloading() const { return downloading_; }

    QPushButton *tbSave, *tbClear, *tbSZBL, *tbExit;
    QPushButton *nvFirst, *nvPrior, *nvNext, *nvLast, *nvInsert, *nvDelete;
    QLineEdit* Edit_FilterContent;
    DataGrid* DBGridEh1;
    QLabel* Label_Progress;
    QPushButton *btStart, *btStop, *btSave;
    QLineEdit* Edit_ServerAddr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resumeAfterError() override;

private:
    void openList();
    void shapeGrid();
    void refresh();
    // The idle state after a download, however it ended.
    void endDownload();

    TFormDM& dm_;
    std::unique_ptr<RowSet> rows_;
    RowSetModel* model_ = nullptr;
    bool canDownload_ = false;
    bool downloading_ = false;
    bool stopRequested_ = false;
};

}  // namespace purchasing
