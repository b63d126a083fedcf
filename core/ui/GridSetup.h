// The per-operator shape of grids: decimal places from GG_TB_XS, the operator's titles, widths,
// visibility and frozen columns (GG_TB_GS, GG_TB_LS, edited in TFormSetDisplayStyle), cost columns
// hidden from operators without the cost right, the footer, and the small column switches.
#pragma once

#include "db/RowSet.h"

#include <QDialog>
#include <QString>

class DataGrid;
class QLineEdit;
class QPushButton;
class TFormDM;

// The cost columns hidden without the cost right; the dialog guards the shorter list.
extern const QString kCostColumns;
extern const QString kCostColumnsGuarded;

// Decimal places of a numeric field: the first GG_TB_XS row whose FW holds ",field,"; 2 when none.
int DecimalPlaces(db::Connection& c, const QString& field);
void SetFieldDisplayFormats(db::Connection& c, DataGrid& grid);
void SetupGridColumns(TFormDM& dm, DataGrid& grid, const QString& layoutKey, const QString& extraCostFields);
void SetupGridFooter(DataGrid& grid, const QString& labelField, const QString& sumFields);
// Typed numbers go through the numeric-entry checks: a text that is no number, or has too many
// digits for its column, is refused with a message naming the column's title.
void SetBcdFieldsOnSetText(DataGrid& grid, QWidget* owner);
void SetColumnsReadOnly(DataGrid& grid, const QString& fieldList, bool readOnly, const QColor& titleColor);
void SetEditableColumnsReadOnly(DataGrid& grid, bool readOnly);
void SetWarehouseColumnsVisible(DataGrid& grid, bool visible);
void SetPriceColumnsVisible(DataGrid& grid, const QString& allowedPrices, bool hideCost);
// The same price rule on a row set's own column visibility.
void SetPriceFieldsVisible(RowSet& rows, const QString& allowedPrices, bool hideCost);
// Enables or disables the entry controls of a window whose property "Tag" is at least minTag.
void SetControlsEnabled(QWidget* form, bool enabled, int minTag);
void OpenColumnStyleDialog(DataGrid& grid, const QString& layoutKey, const QString& extraCostFields);

class TFormSetDisplayStyle : public QDialog {
    Q_OBJECT
public:
    TFormSetDisplayStyle(QWidget* owner, DataGrid& grid, const QString& layoutKey, const QString& extraCostFields);

    void tbSaveClick();
    void tbDeleteClick();

    QPushButton* tbSave;
    QPushButton* tbDelete;
    QPushButton* tbExit;
    QLineEdit* EditLS;
    DataGrid* DBGridEh1;
    RowSet& columnRows() { return gs_; }

protected:
    void done(int result) override;

private:
    bool confirmRight(bool withMessage);

    DataGrid& grid_;
    QString key_;
    QString extra_;
    RowSet gs_;
    RowSet ls_;
    RowSetModel* model_;
    bool rightConfirmed_ = false;
};
