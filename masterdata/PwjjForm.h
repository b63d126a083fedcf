// Incompatible medicine pairs (GG_PWJJ): a medicine, the medicine it must not be combined with and
// a warning level, each medicine with copies of its catalogue texts taken when its code is
// entered. One row per pair: the sales and prescription windows read the table both ways
// (LoadIncompatiblePairs).
#pragma once

#include "db/RowSet.h"
#include "ui/ChildForm.h"

class DataGrid;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFormDM;

namespace masterdata {

// The pairs of a medicine category ("%": all), those with either medicine in it or below it, by
// the two codes.
void OpenIncompatiblePairs(RowSet& pairs, const QString& category);
// The enabled medicines a typed text names: code equal to it or initials containing it, by
// category and code.
void FindEnabledMedicines(RowSet& found, const QString& text);
// Copies medicine d of found into the row's side: prefix "YP" (the medicine) or "JP" (the one it
// must not be combined with); texts cut to the pair's columns.
void CopyPairMedicine(RowSet& pairs, int row, const QString& prefix, const RowSet& found, int d);
// The save's check: rows with both codes empty are removed; the first row missing a value comes
// back with the label of that value, else -1.
struct PairCheck {
    int row = -1;
    QString label;
};
PairCheck CheckPairs(RowSet& pairs);

}  // namespace masterdata

class TFormPwjj : public TChildForm {
    Q_OBJECT
public:
    TFormPwjj(QWidget* owner, TFormDM& dm);

    RowSet& rows() { return rows_; }
    // The list of a category node; unsaved changes of the list shown are dropped.
    void CategoryChosen(QTreeWidgetItem* node);
    // A code typed or picked for the row's side ("YP" or "JP").
    void EnterMedicine(int row, const QString& prefix, const QString& typed);
    // The "..." of a code column: the medicine picker, its choice entered as typed.
    void PickMedicine(int row, const QString& prefix);
    bool tbSaveClick();
    void tbDCClick();
    void tbPrintClick();
    void AddRow();
    void DeleteRow();

    QTreeWidget* tv_lb;
    DataGrid* DBGridEh1;
    QComboBox* ComboBox_FilterItems;
    QLineEdit* Edit_FilterContent;
    QPushButton* tbSave;
    QPushButton* tbDC;
    QPushButton* tbPrint;
    QPushButton* tbExit;
    QPushButton* nvInsert;
    QPushButton* nvDelete;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void shapeGrid();
    void applyFilter();
    void backToCell(int row, const QString& column);

    TFormDM& dm_;
    RowSet rows_;
    RowSetModel* model_;
};
