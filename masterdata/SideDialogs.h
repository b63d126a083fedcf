// The medicine side dialogs, each modal over one side table of the medicine its caller shows:
// shelf locations by department and warehouse (YP_HWBH, optionally copied into the stock rows),
// stock limits by department (YP_KCYJ, read by the order proposals) and bundle lines (YP_KB with
// BM_YP.KB_FLAG). Each keeps its rows pending and writes them in one transaction; a failed save
// rolls back everything it wrote (stock rows included) and keeps the edits.
#pragma once

#include "RowSetDialog.h"

#include <QVariant>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;

namespace masterdata {

// What a side dialog reads of its caller's medicine row.
struct SideMedicine {
    QString BM, MC, JLDW, HWBH;
    QVariant MIN_KC, MAX_KC;
};
SideMedicine SideMedicineOf(const RowSet& medicines, int row);
// The stored medicine of a code (empty BM when there is none).
SideMedicine StoredSideMedicine(db::Connection& c, const QString& code);

// The saves, GUI-free. Each checks every row first (the failing row and message come back,
// nothing written), then writes in one transaction.
// Locations of one department: with pushToStock, every listed row's HWBH goes into the stock rows
// of that department, warehouse and medicine first.
CodeTable::SaveResult SaveLocations(db::Connection& c, RowSet& rows, const QString& dept, bool pushToStock);
CodeTable::SaveResult SaveStockLimits(db::Connection& c, RowSet& rows);
// Lines without a component go, the others become lines 1..n of the medicine; KB_FLAG tells
// whether any is left.
CodeTable::SaveResult SaveBundle(db::Connection& c, RowSet& rows, const QString& medicine);

// The rows of BM_YP whose code is the text or whose initials contain it (or, byCodeOnly, whose
// code is it), by category and code: what a typed medicine fragment may stand for.
void OpenDrugMatches(db::Connection& c, RowSet& matches, const QString& text, bool byCodeOnly);

}  // namespace masterdata

class TFormZL_InputHWBH : public masterdata::TRowSetDialog {
    Q_OBJECT
public:
    TFormZL_InputHWBH(QWidget* owner, TFormDM& dm, const masterdata::SideMedicine& medicine);
    static TFormZL_InputHWBH* CreateFor(QWidget* owner, TFormDM& dm, const masterdata::SideMedicine& medicine);

    // The department (its code): its warehouses, then its rows.
    void ChooseDepartment(const QString& code);
    QString department() const { return dept_; }
    void AddAll() override;
    bool Save() override;
    void AddRow() override;

    RowSet& warehouses() { return warehouses_; }
    const masterdata::SideMedicine& medicine() const { return medicine_; }
    QCheckBox* CheckBox1;  // also the stock rows
    QComboBox* DBLookupComboboxEh_BM;
    QPushButton* btAddAll;
    QPushButton* btDeleteAll;

protected:
    void done(int result) override;

private:
    masterdata::SideMedicine medicine_;
    RowSet depts_;
    RowSet warehouses_;
    QString dept_;
};

class TFormZL_InputKCYJ : public masterdata::TRowSetDialog {
    Q_OBJECT
public:
    TFormZL_InputKCYJ(QWidget* owner, TFormDM& dm, const masterdata::SideMedicine& medicine);
    static TFormZL_InputKCYJ* CreateFor(QWidget* owner, TFormDM& dm, const masterdata::SideMedicine& medicine);

    bool Save() override;
    void AddRow() override;
    RowSet& departments() { return depts_; }

    QPushButton* btAddAll;
    QPushButton* btDeleteAll;

private:
    masterdata::SideMedicine medicine_;
    RowSet depts_;
};

class TFormZL_InputKbxs : public masterdata::TRowSetDialog {
    Q_OBJECT
public:
    TFormZL_InputKbxs(QWidget* owner, TFormDM& dm, const masterdata::SideMedicine& medicine);
    static TFormZL_InputKbxs* CreateFor(QWidget* owner, TFormDM& dm, const masterdata::SideMedicine& medicine);

    // A typed component: the medicine it stands for copied into the line (false: nothing changed).
    bool EnterComponent(int row, const QString& text, bool byCodeOnly = false);
    // The pick button of the component column.
    void PickComponent(int row);
    // "删除[&D]": every line, after the question.
    void DeleteAll();
    bool Save() override;
    void AddRow() override;

    QLabel* lbHint;
    QPushButton* btDelete;

protected:
    // Enter moves on: in the grid to the next column (as Tab), elsewhere to the next control.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    masterdata::SideMedicine medicine_;
    RowSet matches_;
    QHash<QString, int> widths_;
};

namespace masterdata {
// Shows a window made by WindowRegistry modally: a dialog is run and freed, any other window is
// shown application-modal and frees itself when closed. Nothing for null.
void RunModalWindow(QWidget* w);
// The three dialogs in WindowRegistry under their class names; arguments: the medicine's code
// (the stored medicine is read) or code, name, unit, location, lowest and highest stock.
void RegisterSideDialogs();
}  // namespace masterdata
