// The ledger's two windows on the register frame: the ledger list with its record sub-grids
// (TLedgerListForm) and a record's edit window that chooses its piece by department and piece
// (TLedgerRecordForm). Both are driven by the descriptions of Ledger.h.
#pragma once

#include "Ledger.h"
#include "RegisterForms.h"

#include <QList>
#include <QString>

#include <memory>

class DataGrid;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QSplitter;
class QTabWidget;
class RowSetModel;

namespace gsp {

// The ledger list without a period: 部门 with the frame's department box, the pieces' own filter
// (the description's listExtras and listFilter), and at its right, behind a splitter, a page of a
// read-only sub-grid for each kind of record, following the ledger's current row. Each sub-grid's
// context menu adds (for the current piece), edits and deletes its records.
class TLedgerListForm : public TRegisterListForm {
    Q_OBJECT
public:
    TLedgerListForm(QWidget* owner, TFormDM& dm, const LedgerDescription& l);
    ~TLedgerListForm() override;

    // One sub-grid: its rows (the records of the ledger's current piece), its grid and menu.
    class Records : public RegisterRows {
    public:
        Records(TFormDM& dm, const LedgerRecords& r);
        ~Records() override;
        int currentRow() const override;
        RowSet& rows() override { return rows_; }
        void setCurrentRow(int row) override;
        bool open() const { return open_; }

        const LedgerRecords& records;
        DataGrid* grid = nullptr;
        QMenu* menu = nullptr;
        QAction* add = nullptr;     // 增加(&A)
        QAction* edit = nullptr;    // 编辑(&M)
        QAction* remove = nullptr;  // 删除(&D)

    private:
        friend class TLedgerListForm;
        RowSet rows_;
        std::unique_ptr<RowSetModel> model_;
        bool open_ = false;
    };

    const LedgerDescription& ledger() const { return l_; }
    Records& records(int i) { return *records_[i]; }
    int recordKinds() const { return int(records_.size()); }

    // The sub-grids follow the ledger's current row (closed while it has none).
    void SQL_ZBAfterScroll();
    void PopupMenuAddClick(int kind);
    void PopupMenuEditClick(int kind);
    void PopupMenuDeleteClick(int kind);

    QSplitter* Splitter1 = nullptr;
    QTabWidget* PageControl1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void popup(Records& r, const QPoint& at);
    void closeRecords();
    void readRecords(Records& r, qint64 piece);
    // The ledger's current piece's ID; 0 without one.
    qint64 currentPiece() const;

    const LedgerDescription& l_;
    std::vector<std::unique_ptr<Records>> records_;
};

// A record of a piece: the department box and the piece box above the register's own controls;
// the piece's columns shown read-only; the employee combos offer the department's store keepers.
// The record stores no department: 保存 links it to the chosen piece's ID.
class TLedgerRecordForm : public TRegisterEditForm {
    Q_OBJECT
public:
    // ledgerId: the piece a new record belongs to (its ID as text), or empty.
    TLedgerRecordForm(QWidget* owner, TFormDM& dm, const RegisterDescription& d, const PieceChoice& p,
                      RegisterRows* parent, const QString& ledgerId);
    ~TLedgerRecordForm() override;

    // The department's pieces and employees listed again; by the user, the chosen piece is cleared.
    void DBLookupComboboxEh_BMKeyValueChanged();
    void PieceKeyValueChanged();
    void SaveClick();

    // The chosen piece's ID; 0 for none.
    qint64 chosenPiece() const;
    // After each load: the loaded record's piece (LedgerId := its link), or a new record's
    // LedgerId, or with neither the operator's department and no piece.
    void ShowRecordPiece();
    QString LedgerId;

    QComboBox* DepartmentBox = nullptr;  // DBLookupComboboxEh_BM
    QLineEdit* DepartmentName = nullptr;  // Edit_BMMC
    QComboBox* PieceBox = nullptr;  // DBLookupComboboxEh_SB / _QJ
    QList<QLineEdit*> PieceFields;  // the chosen piece's shown columns

private:
    void listDepartment();
    void showPieceFields();

    const PieceChoice& p_;
    RowSet departments_;
    RowSet pieces_;
    RowSet employees_;
};

// What the ledgers and record lists share: "编辑[&E]" (Alt+E finds it before 退出[&E]), no 条件,
// and a print that answers only "部门" (DepartmentOnly) without a page header.
void LedgerListShape(TRegisterListForm& l);
std::optional<QVariant> DepartmentOnly(const TRegisterListForm& l, const QString& name);
// A text box on the filter bar after the department box; read only at 汇总.
QLineEdit* AddFilterBox(TRegisterListForm& l, const QString& label, const QString& name);
QString FilterBoxText(const TRegisterListForm& l, const QString& name);
// A record list over ReadRecordList: period (short dates, from the first of the session's month),
// "部    门：", and the boxes Edit1 (the piece's code) and Edit2 (its name) with their labels. The
// caller gives code, captions, table, date column and label, print name, columns, edit window.
RegisterDescription RecordListDescription(const RecordListQuery& q, const QString& codeLabel, const QString& nameLabel);

// A record window's description to start from: no department of its own, the operator's name at
// 保存, and the piece shown again after each load.
RegisterDescription LedgerRecordDescription();

// Registers the equipment and instrument windows (ledgers, record lists, edit windows).
void RegisterLedgerWindows();
QStringList LedgerWindowClasses();

}  // namespace gsp
