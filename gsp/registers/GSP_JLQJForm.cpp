/*
 * Describes the ledger of measuring instruments and the calibrations recorded for each.
 * InstrumentLedger() ties the instrument register to its calibration records through QJID, and the
 * ledger window is built from it. The same calibration window is opened in two ways: from the
 * ledger, with the ID of the instrument, or from the list of all calibrations, with an empty ID.
 * The descriptions refer to each other, so each is a function-local static built on first use.
 */
#include "GSP_JLQJForm.h"

#include "session/DMForm.h"

namespace gsp {

namespace {
// Shared by the ledger's calibration tab and the separate calibration list, so the date has the
// same title, width and format in both.
RegisterColumn calibrationDate()
{
    return RegisterColumn{.field = "JDRQ", .title = QStringLiteral("检定日期"), .width = 10, .format = QStringLiteral("yyyy/MM/dd")};
}

const PieceChoice& calibrationChoice()
{
    static const PieceChoice c = [] {
        // Works on a copy, so InstrumentChoice() itself stays without an employee column. JYY has
        // to be the column of the 检 验 员 combo in CalibrationRecord(), whose own items hold just an
        // empty entry.
        PieceChoice p = InstrumentChoice();
        p.employees = {"JYY"};
        return p;
    }();
    return c;
}
}  // namespace

const RegisterDescription& InstrumentRegister()
{
    static const RegisterDescription d = [] {
        RegisterDescription r;
        r.code = QStringLiteral("JLQJ");
        r.caption = QStringLiteral("计量器具台账");
        r.editCaption = QStringLiteral("计量器具");
        r.table = "GSP_JLQJ";
        r.printShortName = QStringLiteral("JLQJTZ");
        r.listValues = false;
        r.reportValue = DepartmentOnly;
        r.columns = {
            {"BMMC", QStringLiteral("部门"), 15},       {"QJBH", QStringLiteral("器具编号"), 12},
            {"QJMC", QStringLiteral("器具名称"), 15},   {"XHGG", QStringLiteral("型号规格"), 12},
            {"SCCJ", QStringLiteral("生产厂家"), 15},   {"CLFW", QStringLiteral("测量范围"), 12},
            {"FDZ", QStringLiteral("分度值"), 8},       {"ZQDDJ", QStringLiteral("准确度等级"), 10},
            {"JDZQ", QStringLiteral("检定周期"), 10},   {"JDDW", QStringLiteral("检定单位"), 15},
            {"CZY", QStringLiteral("操作员"), 8},
        };
        r.controls = {
            {QStringLiteral("使用部门："), "BMBM", ControlKind::Department},
            {QStringLiteral("器具编号："), db::Name("QJBH")},
            {QStringLiteral("器具名称："), db::Name("QJMC")},
            {QStringLiteral("型号规格："), db::Name("XHGG")},
            {QStringLiteral("生产厂家："), db::Name("SCCJ")},
            {QStringLiteral("测量范围："), db::Name("CLFW")},
            {QStringLiteral("准确度等级："), db::Name("ZQDDJ")},
            {QStringLiteral("分 度 值："), db::Name("FDZ")},
            {QStringLiteral("检定周期："), db::Name("JDZQ")},
            {QStringLiteral("检定单位："), db::Name("JDDW")},
        };
        // The department is picked, hence NotChosen; number and name are typed, hence Empty. The
        // remaining boxes are not checked here.
        r.checks = {{"BMBM", QStringLiteral("部门"), CheckKind::NotChosen},
                    {"QJBH", QStringLiteral("器具编号"), CheckKind::Empty},
                    {"QJMC", QStringLiteral("器具名称"), CheckKind::Empty}};
        r.operatorColumns = {"CZY"};
        // The object names Edit1 and Edit2 are the only link between these boxes and listFilter
        // below, which finds their text by name. Rename one in both places, or the filter no
        // longer reads its box.
        r.listExtras = [](TRegisterListForm& l) {
            LedgerListShape(l);
            AddFilterBox(l, QStringLiteral("器具编号："), QStringLiteral("Edit1"));
            AddFilterBox(l, QStringLiteral("器具名称："), QStringLiteral("Edit2"));
        };
        r.listFilter = [](TRegisterListForm& l) {
            // The two filters end up in one condition, so each has its own parameter name, qjbh
            // and qjmc; with a shared name one box's text could stand in for the other's.
            const db::Dialect& d = l.dm().MainConnection.dialect();
            return BothFilters(ContainsFilter(d, "QJBH", QStringLiteral("qjbh"), FilterBoxText(l, QStringLiteral("Edit1"))),
                               ContainsFilter(d, "QJMC", QStringLiteral("qjmc"), FilterBoxText(l, QStringLiteral("Edit2"))));
        };
        // An instrument with calibrations stays: deleted, they would be in no list.
        r.deleteRow = [](db::Connection& c, qint64 id, const QString&) { DeletePiece(c, InstrumentLedger(), id); };
        r.makeList = [](QWidget* owner, TFormDM& dm) -> TRegisterListForm* { return new TFormGSP_JLQJ_List(owner, dm); };
        // The edit window takes a RegisterRows parent, which the list converts to, so it is not
        // tied to being opened from a list form.
        r.makeEdit = [](QWidget* owner, TFormDM& dm, TRegisterListForm* parent) -> TRegisterEditForm* {
            return new TFormGSP_JLQJ_Add(owner, dm, parent);
        };
        return r;
    }();
    return d;
}

// Describes a single calibration for its edit window, while CalibrationRegister() describes the
// list; both use the table GSP_JLQJJDJL. The instrument is not among the controls, as it comes
// from calibrationChoice() or from the ledger ID given to the window.
const RegisterDescription& CalibrationRecord()
{
    static const RegisterDescription d = [] {
        RegisterDescription r = LedgerRecordDescription();
        r.code = QStringLiteral("JLQJJDJL");
        r.caption = QStringLiteral("计量器具检定记录");
        r.editCaption = r.caption;
        r.table = "GSP_JLQJJDJL";
        r.controls = {
            {QStringLiteral("检定日期："), "JDRQ", ControlKind::Date},
            {QStringLiteral("原始记录编号："), db::Name("YSJLH")},
            {QStringLiteral("检修简介："), db::Name("JXJJ")},
            {QStringLiteral("检修结论："), db::Name("JXJL")},
            EditControl{.label = QStringLiteral("检 验 员："), .column = "JYY", .kind = ControlKind::Combo, .items = {QString()}},
        };
        return r;
    }();
    return d;
}

const RegisterDescription& CalibrationRegister()
{
    // The query is filled in completely before RecordListDescription() receives it. In its column
    // names T is the instrument and S the calibration.
    static const RegisterDescription d = [] {
        RecordListQuery q;
        q.pieceTable = "GSP_JLQJ";
        q.recordTable = "GSP_JLQJJDJL";
        q.link = "QJID";
        q.date = "S.JDRQ";
        q.department = "T.BMBM";
        // The names match the fields of r.columns below, so a column added there needs its source
        // here. Instrument data is read from T, so a corrected instrument name also shows beside
        // old calibrations. Both tables have a CZY; S.CZY takes the operator of the calibration,
        // not of the instrument.
        q.select = {"S.JDRQ", "T.BMMC", "T.QJBH", "T.QJMC", "T.XHGG", "T.SCCJ",
                    "S.YSJLH", "S.JXJJ", "S.JXJL", "S.JYY", "S.CZY"};
        q.codeFilter = "T.QJBH";
        q.nameFilter = "T.QJMC";
        RegisterDescription r = RecordListDescription(q, QStringLiteral("器具编号："), QStringLiteral("器具名称："));
        // Set after the helper has returned its description, so these values replace whatever it
        // put in the same members.
        r.code = QStringLiteral("JLQJJDJL");
        r.caption = QStringLiteral("计量器具检定记录");
        r.editCaption = r.caption;
        r.table = "GSP_JLQJJDJL";
        r.dateColumn = "JDRQ";
        r.dateLabel = QStringLiteral("检定日期：");
        r.printShortName = QStringLiteral("JLQJJDJL");
        r.columns = {
            calibrationDate(),
            {"BMMC", QStringLiteral("部门"), 15},           {"QJBH", QStringLiteral("器具编号"), 12},
            {"QJMC", QStringLiteral("器具名称"), 15},       {"XHGG", QStringLiteral("型号规格"), 12},
            {"SCCJ", QStringLiteral("生产厂家"), 15},       {"YSJLH", QStringLiteral("原始记录编号"), 12},
            {"JXJJ", QStringLiteral("检修简介"), 15},       {"JXJL", QStringLiteral("检修结论"), 15},
            {"JYY", QStringLiteral("检验员"), 8},           {"CZY", QStringLiteral("操作员"), 8},
        };
        r.makeList = [](QWidget* owner, TFormDM& dm) -> TRegisterListForm* { return new TFormGSP_JLQJJDJL_List(owner, dm); };
        // An empty ledger ID is passed because this list spans all instruments and no particular
        // one is given.
        r.makeEdit = [](QWidget* owner, TFormDM& dm, TRegisterListForm* parent) -> TRegisterEditForm* {
            return new TFormGSP_JLQJJDJL_Add(owner, dm, parent, QString());
        };
        return r;
    }();
    return d;
}

// Building this calls InstrumentRegister(), whose deleteRow in turn calls InstrumentLedger(). That
// works because the delete runs later, when both statics are finished. Calling this function
// directly while the register is being built would re-enter an unfinished initialization, which is
// undefined behaviour.
const LedgerDescription& InstrumentLedger()
{
    static const LedgerDescription d = [] {
        LedgerDescription l;
        // A pointer is enough, since the description is a static that outlives the ledger's users;
        // the same holds for the record description below.
        l.pieces = &InstrumentRegister();
        l.inUseMessage = QStringLiteral("该计量器具已有检定记录，不能删除！");
        LedgerRecords calibrations;
        calibrations.records = &CalibrationRecord();
        // The calibration's column holding the instrument's ID. It must equal the link in
        // CalibrationRegister()'s query and in InstrumentChoice(), or the tab, the list and the
        // window would follow different columns.
        calibrations.link = "QJID";
        calibrations.tab = QStringLiteral("计量器具检定记录");
        calibrations.gridName = QStringLiteral("DBGridEh2");
        calibrations.menuName = QStringLiteral("PopupMenu1");
        calibrations.columns = {
            calibrationDate(),
            {"YSJLH", QStringLiteral("原始记录编号"), 12}, {"JXJJ", QStringLiteral("检修简介"), 15},
            {"JXJL", QStringLiteral("检修结论"), 15},      {"JYY", QStringLiteral("检验员"), 8},
            {"CZY", QStringLiteral("操作员"), 8},
        };
        // Here the ID of the ledger's instrument is passed on, unlike in the calibration list.
        calibrations.makeEdit = [](QWidget* owner, TFormDM& dm, RegisterRows* rows, const QString& ledgerId) -> QDialog* {
            return new TFormGSP_JLQJJDJL_Add(owner, dm, rows, ledgerId);
        };
        l.records = {calibrations};
        return l;
    }();
    return d;
}

// Describes how a calibration gets its instrument: by department and number, with name, model and
// maker shown to confirm it. QJID is the column that keeps the choice.
const PieceChoice& InstrumentChoice()
{
    static const PieceChoice p = [] {
        PieceChoice c;
        c.table = "GSP_JLQJ";
        c.code = "QJBH";
        c.link = "QJID";
        c.departmentLabel = QStringLiteral("使用部门：");
        c.codeLabel = QStringLiteral("器具编号：");
        c.label = QStringLiteral("器具");
        c.boxName = QStringLiteral("DBLookupComboboxEh_QJ");
        c.shown = {{QStringLiteral("器具名称："), db::Name("QJMC")},
                   {QStringLiteral("型号规格："), db::Name("XHGG")},
                   {QStringLiteral("生产厂家："), db::Name("SCCJ")}};
        return c;
    }();
    return p;
}

// Receives the ledger and not the register; the instrument register is reached through the
// ledger's pieces pointer.
TFormGSP_JLQJ_List::TFormGSP_JLQJ_List(QWidget* owner, TFormDM& dm) : TLedgerListForm(owner, dm, InstrumentLedger()) {}

TFormGSP_JLQJ_Add::TFormGSP_JLQJ_Add(QWidget* owner, TFormDM& dm, RegisterRows* parent)
    : TRegisterEditForm(owner, dm, InstrumentRegister(), parent)
{
}

TFormGSP_JLQJJDJL_List::TFormGSP_JLQJJDJL_List(QWidget* owner, TFormDM& dm)
    : TRegisterListForm(owner, dm, CalibrationRegister())
{
}

// Serves both callers: ledgerId is the instrument's ID from the ledger, or empty from the
// calibration list.
TFormGSP_JLQJJDJL_Add::TFormGSP_JLQJJDJL_Add(QWidget* owner, TFormDM& dm, RegisterRows* parent, const QString& ledgerId)
    : TLedgerRecordForm(owner, dm, CalibrationRecord(), calibrationChoice(), parent, ledgerId)
{
}

}  // namespace gsp
