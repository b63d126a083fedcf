// The settlement allocation dialog of the purchase documents and the sales returns: a thin window
// over SettlementAllocation. The grid shows the caller's settlement rows; typed amounts, reset, OK
// and closing go through the allocation, which edits the caller's sets in memory and saves nothing.
#pragma once

#include "SettlementAllocation.h"

#include <QDialog>

class DataGrid;
class QKeyEvent;
class QLabel;
class QPushButton;
class RowSet;
class RowSetModel;

namespace settlement {
class KeyPreview;
}

class TFormAssignJE1 : public QDialog {
    Q_OBJECT
public:
    // The sets stay the caller's (insurance may be null); docKind and sourceId as the allocation's.
    TFormAssignJE1(QWidget* owner, RowSet& header, RowSet& settlement, RowSet* insurance, const RowSet& methods,
                   const QString& docKind, const QString& sourceId, settlement::AllocationSettings settings);
    ~TFormAssignJE1() override;

    void btOKClick();
    void btResetClick();

    settlement::SettlementAllocation& allocation() { return allocation_; }
    // After the rows were changed behind the grid's back: the grid and the footers again.
    void RowsChanged();

    DataGrid* DBGridEh1;
    QLabel* FooterRemaining;  // the grid has one footer row: what is left open is shown under it
    QPushButton* btOK;
    QPushButton* btReset;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FormShow();
    void showFooters();
    void showCurrentRow();
    bool keyPreview(QKeyEvent* key, QObject* receiver);
    void enterInGrid();
    int column(const char* field) const;

    RowSet& header_;
    RowSet& settlement_;
    settlement::SettlementAllocation allocation_;
    RowSetModel* model_;
    settlement::KeyPreview* keys_;
    bool shown_ = false;
    bool closed_ = false;
    bool refused_ = false;  // the last typed amount was refused
    int shownRows_ = -1;
};

namespace settlement {

// sets: header, settlement rows, insurance rows (or null), methods; args: DocKind, SourceID.
void RegisterSettlementAllocation();

}  // namespace settlement
