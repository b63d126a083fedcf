// The GSP record views: read-only lists of approved document lines (orders, returns, receipts,
// acceptances, sales, stock-outs, prescriptions, splits and transfers) in the layout the drug
// regulation asks for. They keep no table of their own: each member is one RecordDescription of a
// header table Z, the rows it lists (by default its line table M joined by Z.ID=M.ID), the fields it
// shows and the medicine class it narrows to. The list window is the register frame's list without
// 新增, 编辑, 删除 or edit window; it reads through the GUI-free RecordStatement below.
//
// What they promise: only rows of approved documents (Z.SH = 'T') dated in the whole-day period,
// of the chosen department and those under it (the operator's permitted ones for "%"). Every value
// is bound (period, department, class, conditions, a member's own filter); column names come only
// from the description, which is code. Nothing is kept or written: each 汇总 reads the documents'
// state of that moment.
//
// The description's defaults, and the fields a member changes them by: the medicine BM_YP Y joined
// and hidden medicines (Y.BJ = '*') left out (withMedicine), ordered by date, document and line
// (orderBy), titles that do not sort (titleSorting), the lines M joined by their ID (linesAlias and
// headerKey: a sale's prescription CFD_ZB C joined by Z.ID_CFD=C.ID).
#pragma once

#include "RegisterForms.h"

#include <functional>
#include <optional>

namespace gsp {

class TRecordViewForm;

enum class FieldKind {
    Text,
    Date,      // a date-time shown as the date alone
    DateTime,  // shown with the time of day
    Decimal,   // 12 digits, 2 decimals
};

// One field of a record row: its name in the row, the column it is read from ("Z.RQ"), its
// caption, kind, width in characters and place in the grid (1…; 0: read, but never shown, printed
// or exported).
struct RecordField {
    db::Name name;
    db::Name source;
    QString caption;
    FieldKind kind = FieldKind::Text;
    int width = 10;
    int grid = 0;
    bool centred = false;
    // Set: the field's value is this SQL over Z, M and Y (its values bound by its parameters)
    // instead of the source column.
    SqlFilter expression = {};
    // A fixed text shown where the source holds nothing (null or empty); empty: the source as it is.
    QString whenEmpty = {};
};

// How the medicine's acceptance class (Y.YSSX) narrows the rows.
struct ClassFilter {
    enum class Match { Any, Contains, Exact };
    Match match = Match::Any;
    QString value;
    QStringList excluded;  // classes left out although they match ("非药品" holds "药品")
    db::Name column = "Y.YSSX";  // the medicine's class it tests (the special class is Y.TSFL)
};

struct RecordDescription {
    QString code;     // "YPCGJL": the window class TFormGSP_<code>_List
    QString caption;  // of the window and its menu item
    db::Name header;  // Z
    db::Name lines;   // M, joined by Z.ID=M.ID
    // The lines' alias and the header's column that names their ID: a sale's prescription is
    // CFD_ZB C joined by Z.ID_CFD=C.ID.
    db::Name linesAlias = "M";
    db::Name headerKey = "ID";
    // BM_YP Y joined by M.YPBM=Y.BM; hidden medicines are then never listed.
    bool withMedicine = true;
    db::Name dateColumn = "Z.RQ";  // of the period, as whole days
    QString dateLabel = QStringLiteral("日期范围：");
    db::Name departmentColumn = "Z.BMBM";  // of the department box
    ClassFilter classFilter;
    QString orderBy = QStringLiteral("Z.RQ,Z.ID,M.XH");  // column names of the three aliases
    QList<RecordField> fields;
    QString printShortName;
    QString conditionCode = QStringLiteral("GSP_YP");
    QString costColumns = QStringLiteral("[DJ][JE]");  // fields only cost viewers see
    bool withClinics = true;    // the department box offers the clinic sections
    bool titleSorting = false;  // a click on a title sorts the fetched rows
    // The register list's arrangement: the tool bar on Panel1, the period bar on Panel2 below it
    // (else ToolBar1 over the period bar Panel1). An empty conditionCode leaves 条件 out.
    bool registerArrangement = false;
    // Report variables beyond "起始日期", "截止日期" and "部门" (or in their place).
    std::function<std::optional<QVariant>(const TRegisterListForm&, const QString& name)> reportValue;
    // A member's own additions: controls on the list, and the filter they make (parameter names
    // apart from the statement's: "rq1", "rq2", "sh", "bj", "cls*", "we_*", "scope_*", "cx*").
    std::function<void(TRegisterListForm&)> listExtras;
    std::function<SqlFilter(TRegisterListForm&)> listFilter;
    // Before 汇总 closes the grid: false ends it, the earlier rows kept (the hook said why).
    std::function<bool(TRegisterListForm&)> beforeSummary;
    // The member a 汇总 of the window reads instead (another document kind chosen on the window);
    // its fields are this one's names, kinds and order. Unset: this member.
    std::function<const RecordDescription&(const TRegisterListForm&)> variant;
    // A window class of the member's own (its own controls on the frame's list); unset: the frame's.
    std::function<TRecordViewForm*(QWidget* owner, TFormDM& dm)> makeWindow;

    QString listClass() const { return QStringLiteral("TFormGSP_") + code + QStringLiteral("_List"); }
    // The fields in grid order, then those without a place.
    QList<RecordField> fieldsInOrder() const;
};

// The 汇总 select of a member over a scope (period, department, held conditions, its own filter).
RegisterStatement RecordStatement(TFormDM& dm, const RecordDescription& r, const RegisterListScope& scope);
// The row set's columns of a member, typed by field and in grid order, without rows.
void AddRecordColumns(const RecordDescription& r, RowSet& rows);
// Reads the member's rows into the set (its columns as AddRecordColumns makes them). Read-only.
void ReadRecordRows(TFormDM& dm, const RecordDescription& r, const RegisterListScope& scope, RowSet& rows);

// The register frame's description of a member's list; lives as long as the member.
const RegisterDescription& RecordViewOf(const RecordDescription& r);

// The record view window of a member: the frame's list, read-only.
class TRecordViewForm : public TRegisterListForm {
    Q_OBJECT
public:
    TRecordViewForm(QWidget* owner, TFormDM& dm, const RecordDescription& r);
    const RecordDescription& record() const { return r_; }

protected:
    // The fields without a grid place: read for the row, never printed or exported.
    QStringList unprintedFields() const override;

private:
    const RecordDescription& r_;
};

// ---- The members ------------------------------------------------------------------------------

// The purchase, return and receiving records, then the six acceptance records.
const QList<const RecordDescription*>& PurchaseRecords();
// The transferred-drug acceptance and the transfer delivery records.
const QList<const RecordDescription*>& TransferRecords();
// The sales, sales-return, stock-out and outbound review records, the prescription-drug record
// and the two special-class sales registers.
const QList<const RecordDescription*>& SalesRecords();
const RecordDescription* FindRecord(const QString& code);

// Registers every member's window class with the window registry.
void RegisterRecordViewWindows();

}  // namespace gsp
