// The staging tables that hold the business's products, suppliers and batches in the form the
// drug administration's reporting reads (sp_info_erp, dw_info_erp, sp_inv_batch_erp). Something
// outside this system fills them; the three browsers only load, filter, sort, print and export
// them. The list they hold has no table behind it: deleting or adding a line changes the list
// shown and nothing else.
#pragma once

#include "CodeTable.h"

#include "db/RowSet.h"
#include "ui/ChildForm.h"

class DataGrid;
class QLineEdit;
class QPushButton;
class TFormDM;

namespace masterdata {

struct StagingTable {
    db::Name table;
    QString caption;
    QString componentName;
    QString orderBy;  // a column of the table
    QStringList hidden;
    QList<QPair<QString, db::TextMatch>> filter;  // the filter box's columns
};
StagingTable ProductStaging();
StagingTable SupplierStaging();
StagingTable BatchStaging();

}  // namespace masterdata

class TStagingForm : public TChildForm {
    Q_OBJECT
public:
    TStagingForm(QWidget* owner, TFormDM& dm, masterdata::StagingTable table);

    RowSet& rows() { return rows_; }
    bool loaded() const { return loaded_; }
    // "汇总[&H]": the table's rows, all of them, in its order.
    void tbHZClick();
    void tbDCClick();
    void tbPrintClick();
    void tbSZBLClick();
    // The navigator's insert and delete (after the question): the list shown only.
    void AddRow();
    void DeleteRow();

    DataGrid* DBGridEh1;
    QLineEdit* Edit_FilterContent;
    QPushButton* tbHZ;
    QPushButton* tbDC;
    QPushButton* tbPrint;
    QPushButton* tbSZBL;
    QPushButton* tbExit;
    QPushButton* nvInsert;
    QPushButton* nvDelete;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void shapeGrid();
    void applyFilter();

    TFormDM& dm_;
    masterdata::StagingTable t_;
    RowSet rows_;
    RowSetModel* model_;
    bool loaded_ = false;
};

class TFormTemp_Product : public TStagingForm {
    Q_OBJECT
public:
    TFormTemp_Product(QWidget* owner, TFormDM& dm) : TStagingForm(owner, dm, masterdata::ProductStaging()) {}
};

class TFormTemp_Supplier : public TStagingForm {
    Q_OBJECT
public:
    TFormTemp_Supplier(QWidget* owner, TFormDM& dm) : TStagingForm(owner, dm, masterdata::SupplierStaging()) {}
};

class TFormTemp_Batch : public TStagingForm {
    Q_OBJECT
public:
    TFormTemp_Batch(QWidget* owner, TFormDM& dm) : TStagingForm(owner, dm, masterdata::BatchStaging()) {}
};
