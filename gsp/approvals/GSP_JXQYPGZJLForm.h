// 近效期药品跟踪记录: the stock batches of a department that come close to their expiry, with the
// quantity concerned and the measure taken ("催销" by default). One row per tracked batch in
// GSP_JXQYPGZJL; the list is the register frame's, the record window holds the rows of one
// registration (generated from stock or entered medicine by medicine with their batch).
//
// What it promises: generation copies the department's batches as they stand then (quantity owned
// above zero, a medicine with a shelf life, from 0 to the medicine's own near-expiry days JXQX
// before expiry, counted in calendar days from the server's today); a later sale or deletion of
// the batch leaves the tracked row as it was registered. Every value reaches SQL bound. The save
// writes the rows in one transaction or none; a row without a medicine is never written.
#pragma once

#include "RegisterForms.h"

#include "db/RowSet.h"

#include <QDate>
#include <QDialog>
#include <QString>

#include <memory>

class DataGrid;
class QComboBox;
class QDateEdit;
class QKeyEvent;
class QPushButton;
class QToolBar;
class RowSetModel;

namespace gsp {

const RegisterDescription& NearExpiryRegister();

// The rows of one registration as the record window holds them.
class NearExpiryRecord {
public:
    explicit NearExpiryRecord(TFormDM& dm);
    RowSet& rows() { return rows_; }

    // The stored row of the ID, or one new row for the department (0 or an ID nobody has).
    void Load(qint64 id, const QString& department);
    bool isNew() const { return new_; }

    // The department's stock rows near expiry (category "%" or empty: all; else its code and those
    // below), in category, code, expiry and batch order: the first fills the current row when it
    // has no medicine, the others are appended. The number of rows found.
    int Generate(const QString& department, const QString& category, bool seeAll, int current);
    // The enabled medicines a typed text names: exact barcode or code, pinyin contained; SL the
    // department's available stock. By category, then code.
    void FindDrugs(const QString& department, const QString& text, RowSet& matches) const;
    // The medicine's columns into the row, "催销" as the measure; batch, expiry, quantity and
    // supplier stay.
    void TakeDrug(int row, const RowSet& matches, int match);
    // A typed batch: its expiry, owned quantity and supplier from the department's first stock row
    // of the medicine and batch, or empty and 0 when none holds it.
    void TakeTypedBatch(int row, const QString& department, const QString& batch);
    // The picker's batch: its expiry, available quantity and supplier.
    void TakePickedBatch(int row, const QString& batch, const QString& expiry, double available, const QString& supplier);

    // Every row gets the date, department, plain department name and operator; rows without a
    // medicine are dropped unsaved; then one transaction. Throws db::DbError (and its kinds) after
    // the rollback, the rows kept as entered.
    void Save(const QDate& date, const QString& department, const QString& operatorName);

private:
    TFormDM& dm_;
    RowSet rows_;
    bool new_ = true;
};

class TFormGSP_JXQYPGZJL_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_JXQYPGZJL_List(QWidget* owner, TFormDM& dm);
};

class TFormGSP_JXQYPGZJL_Add : public QDialog {
    Q_OBJECT
public:
    // parent: the list whose current row is edited; nullptr for a new registration.
    TFormGSP_JXQYPGZJL_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent);
    ~TFormGSP_JXQYPGZJL_Add() override;
    static TFormGSP_JXQYPGZJL_Add* CreateFor(QWidget* owner, TRegisterListForm* parent);

    void LoadRecord(qint64 id);
    void btGetDataClick();
    void btSaveClick();
    void btPriorClick();
    void btNextClick();
    // The typed medicine of a row (the code cell's text), as if typed into the cell.
    void EnterTypedDrug(int row, const QString& text, bool typed = true);
    void EnterTypedBatch(int row, const QString& batch);
    // The medicine cell's button: the department's stock picker.
    void DBGridEh1Columns0EditButtonDown();
    // The batch cell's button: the batch picker on today.
    void DBGridEh1Columns6EditButtonClick();

    NearExpiryRecord& record() { return record_; }
    bool editing() const { return changed_ || record_.isNew(); }

    QComboBox* DBLookupComboBox_BM;
    QDateEdit* DateTimePicker_RQ;
    QToolBar* DBNavigator1;
    QPushButton* btSave;
    QPushButton* btExit;
    QPushButton* btPrior;
    QPushButton* btNext;
    QWidget* Panel_Limit;
    QComboBox* DBLookupComboboxEh_LB;
    QPushButton* btGetData;
    DataGrid* DBGridEh1;

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString department() const;
    bool departmentChosen();
    void refresh();
    void focusCell(int row, const QString& field);
    void step(const QString& direction);
    int currentRow() const;

    TFormDM& dm_;
    TRegisterListForm* list_;
    NearExpiryRecord record_;
    std::unique_ptr<RowSetModel> model_;
    RowSet departments_;
    RowSet categories_;
    bool changed_ = false;
    bool seeAll_ = false;
};

void RegisterNearExpiryWindows();

}  // namespace gsp
