// The sale prices of one medicine per department (YP_PRICE, key BMBM + YPBM): a row replaces the
// medicine's own prices in its department (GetDeptPrice). Only the rows of the operator's
// departments are read, so nothing else is changed or deleted; edits stay pending until saved.
#pragma once

#include "db/RowSet.h"

#include <QDialog>

class QPushButton;
class DataGrid;
class RowSetModel;
class TFormDM;

namespace masterdata {

class DeptPriceList {
public:
    DeptPriceList(TFormDM& dm, QString drugCode);

    // The caller's medicine as it shows it, saved or not: its name and PriceColumns() in order
    // (an empty text for none). Without them open() reads the stored medicine.
    void useShown(const QString& name, const QStringList& prices);

    // The medicine's name and prices, the departments offered (enabled, no clinic departments,
    // the operator's only) and the medicine's rows in them, ordered by department.
    void open();
    RowSet& rows() { return rows_; }
    const RowSet& rows() const { return rows_; }
    RowSet& departments() { return departments_; }
    const QString& drugName() const { return drugName_; }

    // A new row of this medicine with the medicine's own prices.
    int addRow();
    // A department set on a row: its name copied (empty when it is none of the list).
    void departmentChanged(int row);
    // A row for every listed department that has none; how many were added.
    int addAllDepartments();
    void deleteAll();

    struct SaveResult {
        bool saved = false;
        int row = -1;  // the row without a department
        QString message, reason;
    };
    // Every row needs a department; then all changes in one transaction.
    SaveResult save();
    bool hasPendingUpdates() const { return rows_.HasPendingUpdates(); }

    static const QStringList& PriceColumns();

private:
    TFormDM& dm_;
    QString drug_;
    QString drugName_;
    QVariantMap prices_;
    bool shown_ = false;
    RowSet rows_;
    RowSet departments_;
};

}  // namespace masterdata

class TFormZL_InputPrice : public QDialog {
    Q_OBJECT
public:
    // The medicine by its code (callers open it only for a medicine with a code), or by its code,
    // name and the eight prices as the caller shows them.
    TFormZL_InputPrice(QWidget* owner, TFormDM& dm, const QString& drugCode);
    TFormZL_InputPrice(QWidget* owner, TFormDM& dm, const QStringList& shownMedicine);

    masterdata::DeptPriceList& list() { return list_; }
    bool Save();
    void AddRow();
    void DeleteRow();
    void AddAllDepartments();
    void DeleteAllDepartments();
    int currentRow() const;
    void setCurrentRow(int row);

    QPushButton *tbSave, *tbBL, *tbExit;
    // The navigator (adds and deletes without a question) and the two bulk buttons.
    QPushButton *nvFirst, *nvPrior, *nvNext, *nvLast, *nvInsert, *nvDelete;
    QPushButton *btAddAll, *btDeleteAll;
    DataGrid* DBGridEh1;

protected:
    void done(int result) override;

private:
    void build();

    TFormDM& dm_;
    masterdata::DeptPriceList list_;
    RowSetModel* model_ = nullptr;
    bool copying_ = false;
};
