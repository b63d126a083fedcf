// The GSP register books: each is one table GSP_<X> with a list tab and a modal edit window, both
// driven by one description of the register. This header holds the description and the two
// GUI-free cores the windows (RegisterForms.h) stand on: the list query and the one-row record.
//
// What they promise: every value reaches SQL bound (period, departments, conditions, the row's ID,
// typed medicine text); table and column names come only from a description, which is code. A
// row is written in one transaction or not at all, and a failed write leaves the row's entries as
// the user made them, to be saved again. A delete removes exactly the row of its ID, in one
// transaction.
#pragma once

#include "db/RowSet.h"
#include "db/SqlText.h"
#include "lists/QueryConditionsForm.h"  // QueryCondition
#include "session/Rights.h"             // SqlFilter

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QWidget;
class TFormDM;

namespace gsp {

class TRegisterListForm;
class TRegisterEditForm;
class RegisterRecord;
struct RegisterListScope;

// A column of the list's grid: its field, its title ("A|B": A spans B), its width in characters.
struct RegisterColumn {
    db::Name field;
    QString title;
    int width = 10;
    bool centred = false;
    bool hidden = false;  // fetched (for a template or an extra), never shown, printed or exported
    QString format = {};  // a date-time's pattern ("yyyy-MM-dd hh:mm:ss"); empty: the grid's own
    // A list field without a grid column: not shown, yet exported and printed after the grid's columns.
    bool listOnly = false;
};

// An entry control of the edit window, in tab order.
enum class ControlKind {
    Department,    // the department box over BMBM, the read-only name BMMC beside it
    MedicineCode,  // the medicine code edit with the lookup, and the picker button
    Text,
    Number,
    Date,          // a picker, loaded from and written to its column by code
    Combo,         // free text offering every non-empty value already stored in the column
    DateTime,      // a date picker and an "HH:mm" time picker beside it; each change goes to the column
    Lookup,        // a box of listed keys only (EditControl::lookup): the chosen BM goes to the column
    Memo,          // several lines with a scroll bar; Enter moves on (Ctrl+Enter breaks the line with a hint)
    Choice,        // a drop-down of its items only: the chosen text goes to the column, any other shows none
};

struct EditControl {
    QString label;
    db::Name column;
    ControlKind kind = ControlKind::Text;
    int tag = 0;  // 8: Enter does not move on from it
    bool optional = false;  // a date box that may hold no date: shown blank, stored null
    QStringList items = {};  // a combo's fixed offers instead of the stored values (typed text still taken)
    // A lookup box's rows (BM the key as text, MC the shown name), read when the window is made.
    std::function<void(TFormDM&, RowSet&)> lookup = {};
    // Tabbed to after the window's buttons, wherever it stands.
    bool afterButtons = false;
    // A memo's tool tip; given, Ctrl+Enter starts a new line (without one it moves on as Enter does).
    QString hint = {};
    // Where it stands: the window's left (0) or right (1) column, and a group box titled so, or a
    // page "Control|Page" of a page control; empty: the column's plain part above the groups.
    int side = 0;
    QString group = {};
    // A date-and-time kept in a text column (DateTimeUtils::DateTimeText), read back by the same rule.
    bool asText = false;
};

enum class CheckKind {
    NotChosen,  // "请先选择[label]！"
    Empty,      // "请先填写[label]！"
    Zero,       // "[label]不能为零！"
};

// A check on 保存: the value of the column (the department box's text for BMBM); focus goes to
// the column's control when it fails.
struct RequiredCheck {
    db::Name column;
    QString label;
    CheckKind kind = CheckKind::Empty;
    bool stored = false;  // the row's own value, also for the department (not the box's key)
    // Checked only while this holds (unset: always), for a register whose entries depend on a
    // choice of the window's own; and the control that gets the focus when it fails (unset: the
    // column's control).
    std::function<bool(TRegisterEditForm&)> when = {};
    std::function<QWidget*(TRegisterEditForm&)> focus = {};
};

struct RegisterDescription {
    QString code;  // "BFYPXHB": the classes are TFormGSP_<code>_List and TFormGSP_<code>_Add
    QString caption;      // of the list, and the menu's item
    QString editCaption;  // of the edit window, before "－新增" / "－编辑"
    db::Name table;
    db::Name dateColumn;  // of the period; empty: no period bar
    QString dateLabel;    // "销毁日期："
    // Empty: the register has no department (no box, label, filter or default).
    db::Name departmentColumn = "BMBM";
    db::Name departmentNameColumn = "BMMC";  // takes the chosen department's plain name
    bool withClinics = false;  // the department boxes list clinic sections too
    // The period as whole days (from 00:00:00 to 23:59:59 of the last day), or as the bare dates
    // (a column that holds dates only, compared from the first day to the last at midnight).
    bool dayBounds = true;
    QString printShortName;  // of the GSP print formats
    QString conditionCode;   // of the conditions dialog (GG_CXXM.BB)
    QString orderBy = QStringLiteral("ID");  // the list's order: column names of the table
    bool titleSorting = true;  // a click on a list title sorts the fetched rows
    QString costColumns;       // of the column setup and dialog: columns only cost viewers see

    QList<RegisterColumn> columns;
    // A "过滤(F1)：" box narrowing the fetched rows as the user types (no query), with the record
    // navigator beside it: the first column begins with the text, the others contain it. Empty:
    // no box.
    QList<db::Name> filterColumns;
    // The plain print's date-range header and a format's 起始日期, 截止日期 and 部门; false: the
    // print has no page header and the window answers no variable.
    bool listValues = true;
    QList<EditControl> controls;
    // Values a new row starts with besides its department (the operator's) and its dates (the
    // server date).
    QList<QPair<db::Name, QVariant>> defaults;
    // Where a chosen medicine goes: register column <- BM_YP column; then the fixed values.
    QList<QPair<db::Name, db::Name>> medicineCopy;
    // Stock entry (the records of the plans): the medicine comes from the record department's
    // stock (FindDepartmentStockDrugs, the stock picker) and the record takes its first batch
    // with stock: register column <- column of the stock row as DepartmentStockRows names them.
    // Empty: any medicine of BM_YP through medicineCopy.
    QList<QPair<db::Name, db::Name>> stockCopy;
    QList<QPair<db::Name, QVariant>> medicineSets;
    // The columns of BM_YP a typed medicine text may be contained in (besides the exact code and
    // barcode).
    QList<db::Name> medicineContains = {"JP", "MC"};
    QList<RequiredCheck> checks;
    // Columns that take the operator's name on 保存.
    QList<db::Name> operatorColumns;

    // A register's own additions: buttons or boxes on the list, controls on the edit window, and
    // what the edit window enables after each load.
    std::function<void(TRegisterListForm&)> listExtras;
    std::function<void(TRegisterEditForm&)> editExtras;
    std::function<void(TRegisterEditForm&)> afterLoad;
    // Before a medicine text is looked up: false ends the lookup (the hook told why); and after a
    // medicine was taken into the row (typed or picked).
    std::function<bool(TRegisterEditForm&)> beforeDrugLookup;
    std::function<void(TRegisterEditForm&)> afterDrug;
    // A further filter of the list's select beside the period, department and conditions, from
    // the list's own controls; its parameter names must not clash with the frame's ("rq1", "rq2",
    // the scope's and the conditions').
    std::function<SqlFilter(TRegisterListForm&)> listFilter;
    // Before 汇总 closes the list: false ends 汇总 there and the list keeps its rows (the hook told
    // the user why).
    std::function<bool(TRegisterListForm&)> beforeSummary;
    // After 新增 or 编辑 closed its window: false keeps the list as it was, unqueried (unset: 汇总 again).
    std::function<bool(TRegisterListForm&)> requeryAfterEdit;
    // Values the row takes on 保存 before its transaction opens (a server time, a number).
    std::function<void(RegisterRecord&)> beforeSave;
    // After a committed save, before "保存成功！".
    std::function<void(TRegisterEditForm&)> afterSave;
    // Before the delete question: false refuses the delete (the hook says why).
    std::function<bool(TRegisterListForm&, int row)> beforeDelete;
    // The delete of a row inside the frame's transaction (a header and its lines), by the
    // operator named; unset: the table's row of the ID. It throws DeleteRefused when the row as
    // stored now may not go.
    std::function<void(db::Connection&, qint64 id, const QString& operatorName)> deleteRow;
    // A numbered document (plans, notices): ID is its number text, and these are its lines, deleted
    // with the header in one transaction. Empty: a record keyed by an integer ID, unless numbered.
    db::Name linesTable;
    // A numbered document without lines (a notice): ID is its number text all the same.
    bool numbered = false;
    bool numberedDocument() const { return numbered || !linesTable.isEmpty(); }
    // The document kinds whose "Delete" and "Export" rights the list checks before it asks or
    // exports (CheckBillRight tells what is missing); empty: the menu item's right suffices.
    QString deleteRightKind;
    QString exportRightKind;
    // The register's own window classes (TFormGSP_<code>_List and _Add); unset: the frame's.
    std::function<TRegisterListForm*(QWidget* owner, TFormDM& dm)> makeList;
    std::function<TRegisterEditForm*(QWidget* owner, TFormDM& dm, TRegisterListForm* parent)> makeEdit;
    // A list over a select of its own (a record view over documents): its columns, made on an
    // empty set before any query, and the read of its rows into the set with those columns.
    // Unset: the table's columns and ID, read by RegisterListStatement.
    std::function<void(RowSet&)> listColumns;
    std::function<void(TFormDM&, const RegisterListScope&, RowSet&)> readList;
    // Report variables the register answers before the frame's three (or in their place).
    std::function<std::optional<QVariant>(const TRegisterListForm&, const QString& name)> reportValue;
    // A numbered document's edit window (a dialog of its own over the list's current row, or a
    // new document for nullptr); set, it is made instead of the record window.
    std::function<QDialog*(QWidget* owner, TFormDM& dm, TRegisterListForm* parent)> makeDocumentEdit;

    QString listClass() const { return QStringLiteral("TFormGSP_") + code + QStringLiteral("_List"); }
    QString editClass() const { return QStringLiteral("TFormGSP_") + code + QStringLiteral("_Add"); }
    // The list's layout key: the window's component name.
    QString listName() const { return QStringLiteral("FormGSP_") + code + QStringLiteral("_List"); }
    QString editName() const { return QStringLiteral("FormGSP_") + code + QStringLiteral("_Add"); }
    const EditControl* control(const QString& column) const;
    // The column of the medicine code control; empty when the register has none.
    db::Name medicineColumn() const;
    QList<db::Name> dateColumns() const;  // of the edit window's pickers, in tab order
    bool stockEntry() const { return !stockCopy.isEmpty(); }
};

// What most registers of one medicine's row share: the medicine's columns copied on a lookup
// (YPBM, YPMC, YPGG, JXMC, SCCJ, TYMC, JLDW from BM, MC, GG, JXMC, SCCJ, TYMC, JLDW) and the checks
// on 保存 (部门 chosen, 药品编码 and 药品名称 filled, 数量 not zero).
QList<QPair<db::Name, db::Name>> MedicineRowCopy();
QList<RequiredCheck> MedicineRowChecks();
// ---- Stock entry ------------------------------------------------------------------------------

// The department's enabled medicines a typed text names: exact barcode or code, or a pinyin or
// approval number containing it; SL = the department's available stock. Hidden medicines (BJ "*")
// only for an operator who sees all (SEE_ALL_YP). By category, then code.
void FindDepartmentStockDrugs(db::Connection& c, const QString& department, const QString& text, bool seeAll,
                              RowSet& matches);
// The department's stock rows (quantity above zero) of a medicine, by expiry, batch and stock-in:
// K.* with the medicine's MC, TYMC, GG, JXMC, CDMC, SCCJ, PZWH, JLDW and LB.
void DepartmentStockRows(db::Connection& c, const QString& department, const QString& drugCode, RowSet& rows);

// A period list of the GSP approvals and plans: its conditions are the medicine conditions
// ("GSP_BM_YP"); the caller fills in the rest.
RegisterDescription PeriodListDescription();

// ---- The list ---------------------------------------------------------------------------------

// What 汇总 lists: the period, the department box's key ("%": the operator's permitted
// departments; else it and every department whose code begins with it) and the held conditions.
struct RegisterListScope {
    QDate from, to;
    QString department = QStringLiteral("%");
    QList<QueryCondition> conditions;
    SqlFilter extra;  // the register's own filter (RegisterDescription::listFilter)
    const TRegisterListForm* list = nullptr;  // the window that asks (none: a read without one)
};

struct RegisterStatement {
    QString sql;
    QList<QPair<QString, QVariant>> params;
};

// The list's select: the grid's columns in order and ID, of the rows in the scope, in the
// description's order.
RegisterStatement RegisterListStatement(TFormDM& dm, const RegisterDescription& d, const RegisterListScope& scope);
// Reads the list into rows (read-only: a list never writes through its rows).
void ReadRegisterList(TFormDM& dm, const RegisterDescription& d, const RegisterListScope& scope, RowSet& rows);
// A delete the register's rule refuses by the row as stored (the list showed it older): its
// message is the whole answer to the user, shown after the rollback.
class DeleteRefused : public db::DbError {
public:
    using db::DbError::DbError;
};

// Deletes the row of the ID (or what the description's deleteRow deletes) in one transaction;
// db::DbError (DeleteRefused among them) when that fails (nothing deleted).
void DeleteRegisterRow(db::Connection& c, const RegisterDescription& d, qint64 id, const QString& operatorName = QString());
// Deletes a numbered document (its lines if it has any, then its header, by the number) in one transaction;
// db::DbError when that fails (nothing deleted).
void DeleteRegisterDocument(db::Connection& c, const RegisterDescription& d, const QString& number);

// ---- The record -------------------------------------------------------------------------------

// One row of a register as the edit window holds it.
class RegisterRecord {
public:
    RegisterRecord(TFormDM& dm, const RegisterDescription& d);
    TFormDM& dm() const { return dm_; }

    // The row of the ID, or a new row with the defaults when none has it (0 for a new row).
    // Unsaved changes of the row held before are dropped.
    void Load(qint64 id);
    bool isNew() const;
    qint64 id() const;
    RowSet& row() { return row_; }
    QVariant value(const db::Name& column) const;
    void setValue(const db::Name& column, const QVariant& value);
    // As setValue, but a text that is no value of the column is refused (false, nothing changes).
    bool trySetValue(const db::Name& column, const QVariant& value);

    // The medicines a text names: its exact code, and when typed by the user also its exact
    // barcode or a column of medicineContains (pinyin, name) containing it; by category, then code.
    void FindDrugs(const QString& text, bool typed, RowSet& matches) const;
    // Copies the chosen medicine's columns and the fixed values into the row.
    void TakeDrug(const RowSet& matches, int row);
    // Stock entry: the record department's medicines a typed text names (FindDepartmentStockDrugs).
    void FindStockDrugs(const QString& text, bool seeAll, RowSet& matches) const;
    // Stock entry: the first of the department's batches with stock of the medicine copied into
    // the row (stockCopy), then the fixed values. The number of such batches; 0 leaves the row.
    int AddYP(const QString& drugCode);

    // The operator's name into the operator columns, the pickers' dates into their columns, the
    // description's beforeSave, and the row written in one transaction. Throws (db::DbError, ValueOutOfRange, ConcurrentChange)
    // after the rollback; the row then keeps its entries.
    void Save(const QString& operatorName, const QList<QPair<db::Name, QDate>>& dates);

private:
    TFormDM& dm_;
    const RegisterDescription& d_;
    RowSet row_;
};

// ---- The registers ----------------------------------------------------------------------------

// The scrapped-drug destruction register (报废药品销毁表).
const RegisterDescription& DestructionRegister();
// The unqualified-drug loss approval (不合格药品报损审批表).
const RegisterDescription& LossApprovalRegister();
// The unqualified-drug handling record (不合格药品处理记录).
const RegisterDescription& HandlingRegister();
// The drug recall and retrieval records (药品召回记录, 药品追回记录): one design, two tables.
const RegisterDescription& RecallRegister();
const RegisterDescription& RetrievalRegister();
// The temperature and humidity collection (温湿度采集表).
const RegisterDescription& CollectionRegister();

}  // namespace gsp
