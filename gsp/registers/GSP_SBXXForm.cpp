/*
 * Describes the equipment ledger and its usage and repair records as data, and supplies the
 * windows that run on those descriptions. Each description is built on its first call, by a lambda
 * whose result goes into a function-local static, and later calls return that same object.
 * EquipmentLedger ties the parts together: it points at the equipment register and at the two
 * record windows' descriptions, so asking for it builds those three. The Register functions for
 * usage and repair describe lists joined over two tables, while the Record functions describe the
 * edit window of a single row. The constructors at the end only pass the matching description to
 * the base class.
 */
#include "GSP_SBXXForm.h"

#include "session/DMForm.h"

#include <QComboBox>
#include <QLabel>

namespace gsp {

namespace {
const QString kDate = QStringLiteral("yyyy/MM/dd");
// The entry of the status filter that means no filter. It is never a stored state, so it stays out
// of kStates.
const QString kAll = QStringLiteral("全部");
// One list serves the edit window's choice, the list's filter and the default of a new piece,
// which is the first entry. The list is built at program start, so no other file's static
// initialiser may ask for a description that uses it.
const QStringList kStates = {QStringLiteral("使用中"), QStringLiteral("未使用"), QStringLiteral("不需用")};

// Designated initialisers set the format by name, without spelling out the members between width
// and format. With kDate, 5 March 2024 reads 2024/03/05.
RegisterColumn dateColumn(const db::Name& field, const QString& title)
{
    return RegisterColumn{.field = field, .title = title, .width = 10, .format = kDate};
}

// The box starts with one empty entry. The columns given here are named again in usageChoice and
// repairChoice, so a new employee box needs its column in both places.
EditControl employees(const QString& label, const db::Name& column)
{
    // The department's employees, offered after each department change; any text is taken.
    return EditControl{.label = label, .column = column, .kind = ControlKind::Combo, .items = {QString()}};
}
}  // namespace

// The ledger's own list and edit window. EquipmentLedger calls this function while it is being
// built, so this description may name EquipmentLedger only inside lambdas that run later. A direct
// call during the building would re-enter a static that is still being initialised.
const RegisterDescription& EquipmentRegister()
{
    static const RegisterDescription d = [] {
        RegisterDescription r;
        r.code = QStringLiteral("SBXX");
        r.caption = QStringLiteral("设备台账");
        r.editCaption = QStringLiteral("设备信息");
        r.table = "GSP_SBXX";
        r.printShortName = QStringLiteral("SBTZ");
        r.listValues = false;
        r.reportValue = DepartmentOnly;
        // The list shows the department through BMMC, whereas the edit window below chooses it
        // through BMBM.
        r.columns = {
            {"BMMC", QStringLiteral("部门"), 15},     {"SBBH", QStringLiteral("设备编号"), 12},
            {"SBMC", QStringLiteral("设备名称"), 15}, {"XHGG", QStringLiteral("型号规格"), 12},
            {"SCCJ", QStringLiteral("生产厂家"), 15}, {"GZJG", QStringLiteral("购置价格"), 10},
            {"GZRQ", QStringLiteral("购置日期"), 10}, {"QYRQ", QStringLiteral("启用日期"), 10},
            {"PZDD", QStringLiteral("配置地点"), 12}, {"SBYT", QStringLiteral("设备用途"), 12},
            {"SYZT", QStringLiteral("使用状态"), 8},  {"FZR", QStringLiteral("负责人"), 8},
            {"CZY", QStringLiteral("操作员"), 8},     {"BZ", QStringLiteral("备注"), 15},
        };
        r.controls = {
            {QStringLiteral("部    门："), "BMBM", ControlKind::Department},
            {QStringLiteral("设备编号："), db::Name("SBBH")},
            {QStringLiteral("设备名称："), db::Name("SBMC")},
            {QStringLiteral("型号规格："), db::Name("XHGG")},
            {QStringLiteral("生产厂家："), db::Name("SCCJ")},
            {QStringLiteral("购置日期："), db::Name("GZRQ")},
            {QStringLiteral("启用日期："), db::Name("QYRQ")},
            {QStringLiteral("配置地点："), db::Name("PZDD")},
            {QStringLiteral("设备用途："), db::Name("SBYT")},
            {QStringLiteral("购置价格："), db::Name("GZJG")},
            {QStringLiteral("负 责 人："), db::Name("FZR")},
            EditControl{.label = QStringLiteral("使用状态："), .column = "SYZT", .kind = ControlKind::Choice, .items = kStates},
            {QStringLiteral("备    注："), db::Name("BZ")},
        };
        // A new piece starts as 使用中, because that is the first of kStates. Reordering the states
        // changes this default too.
        r.defaults = {{db::Name("SYZT"), kStates.first()}};
        // The department is picked from a box, so it is checked as a choice, while the number and
        // the name are typed and checked for emptiness.
        r.checks = {{"BMBM", QStringLiteral("部门"), CheckKind::NotChosen},
                    {"SBBH", QStringLiteral("设备编号"), CheckKind::Empty},
                    {"SBMC", QStringLiteral("设备名称"), CheckKind::Empty}};
        // CZY has a list column but no edit control, so the window does not offer it for typing.
        r.operatorColumns = {"CZY"};
        // The object names given to the boxes here are the keys by which listFilter finds them
        // again, so a rename has to be made in both lambdas.
        r.listExtras = [](TRegisterListForm& l) {
            LedgerListShape(l);
            AddFilterBox(l, QStringLiteral("设备编号："), QStringLiteral("Edit1"));
            AddFilterBox(l, QStringLiteral("设备名称："), QStringLiteral("Edit2"));
            // The list window is the parent: it frees the box, and findChild can reach it.
            auto* status = new QComboBox(&l);
            status->setObjectName(QStringLiteral("ComboBox1"));
            status->setEditable(false);
            // 全部 goes in first, and a combo box that was empty selects its first entry, so the
            // list opens without a status condition.
            status->addItems(QStringList{kAll} + kStates);
            l.addToPeriodBar(new QLabel(QStringLiteral("使用状态："), &l));
            l.addToPeriodBar(status);
        };
        // Joins up to three conditions into one filter. Each has its own parameter name (sbbh,
        // sbmc, syzt), since they end up in the same statement and must not share a value.
        r.listFilter = [](TRegisterListForm& l) {
            const db::Dialect& d = l.dm().MainConnection.dialect();
            SqlFilter f = BothFilters(ContainsFilter(d, "SBBH", QStringLiteral("sbbh"), FilterBoxText(l, QStringLiteral("Edit1"))),
                                      ContainsFilter(d, "SBMC", QStringLiteral("sbmc"), FilterBoxText(l, QStringLiteral("Edit2"))));
            // The result is used without a null test, so listExtras must have built the box before
            // this filter runs.
            const QString status = l.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->currentText();
            // With 全部 the two text filters stand alone, and with 未使用 a third condition on SYZT
            // joins them. None of the three states is part of another's text, so a contains match
            // on one does not pick up the others; a state added later should keep to that.
            if (status != kAll)
                f = BothFilters(f, ContainsFilter(d, "SYZT", QStringLiteral("syzt"), status));
            return f;
        };
        // A piece with records stays: deleted, its records would be in no list.
        r.deleteRow = [](db::Connection& c, qint64 id, const QString&) { DeletePiece(c, EquipmentLedger(), id); };
        // The list's constructor asks for EquipmentLedger, which in turn needs this description
        // finished. Inside the lambda that happens only when a window is opened.
        r.makeList = [](QWidget* owner, TFormDM& dm) -> TRegisterListForm* { return new TFormGSP_SBXX_List(owner, dm); };
        r.makeEdit = [](QWidget* owner, TFormDM& dm, TRegisterListForm* parent) -> TRegisterEditForm* {
            return new TFormGSP_SBXX_Add(owner, dm, parent);
        };
        return r;
    }();
    return d;
}

// Starts from the common ledger record description and replaces what is particular to usage. Code
// and table must agree with UsageRegister, which lists the same rows.
const RegisterDescription& UsageRecord()
{
    static const RegisterDescription d = [] {
        RegisterDescription r = LedgerRecordDescription();
        r.code = QStringLiteral("SBSYJL");
        r.caption = QStringLiteral("设备使用记录");
        r.editCaption = r.caption;
        r.table = "GSP_SBSYJL";
        // No control stands here for the piece itself: the window gets its equipment box from
        // usageChoice, handed over beside this description. The start and stop times are DateTime
        // controls marked asText, and their list columns accordingly carry no date format.
        r.controls = {
            {QStringLiteral("记录日期："), "JLRQ", ControlKind::Date},
            EditControl{.label = QStringLiteral("开始时间："), .column = "KSSJ", .kind = ControlKind::DateTime, .asText = true},
            EditControl{.label = QStringLiteral("停止时间："), .column = "TZSJ", .kind = ControlKind::DateTime, .asText = true},
            employees(QStringLiteral("操 作 人："), "CZR"),
            {QStringLiteral("使用原因："), db::Name("SYYY")},
            {QStringLiteral("运转情况："), db::Name("YZQK")},
            {QStringLiteral("备    注："), db::Name("BZ")},
        };
        return r;
    }();
    return d;
}

// Built like UsageRecord, on the repair table. A repair names two people, the repairer in WXR and
// the checker in FCR, and both columns recur in repairChoice.
const RegisterDescription& RepairRecord()
{
    static const RegisterDescription d = [] {
        RegisterDescription r = LedgerRecordDescription();
        r.code = QStringLiteral("SBJXWHJL");
        r.caption = QStringLiteral("设备检修维护记录");
        r.editCaption = r.caption;
        r.table = "GSP_SBJXWHJL";
        r.controls = {
            {QStringLiteral("维修日期："), "WXRQ", ControlKind::Date},
            {QStringLiteral("维修原因："), db::Name("WXYY")},
            {QStringLiteral("维修内容："), db::Name("WXNR")},
            {QStringLiteral("维修结果："), db::Name("WXJG")},
            employees(QStringLiteral("维 修 人："), "WXR"),
            employees(QStringLiteral("复 查 人："), "FCR"),
            {QStringLiteral("备    注："), db::Name("BZ")},
        };
        return r;
    }();
    return d;
}

// The usage records of all pieces in one list. In the query S stands for the record table and T
// for the equipment table. The prefixes are needed because both tables have columns such as CZY
// and BZ.
const RegisterDescription& UsageRegister()
{
    static const RegisterDescription d = [] {
        RecordListQuery q;
        q.pieceTable = "GSP_SBXX";
        q.recordTable = "GSP_SBSYJL";
        // SBID is the record's column that refers to the piece. EquipmentLedger names the same
        // link for its tabs.
        q.link = "SBID";
        q.date = "S.JLRQ";
        // The department comes from the equipment row, not from the record. A piece moved to
        // another department therefore takes its earlier records along in this list.
        q.department = "T.BMBM";
        // Each field in r.columns below must be selected here under the same name after its
        // prefix: T.SBMC feeds the column SBMC. CZY and BZ are taken from S, so they show the
        // record's operator and remark, not those of the piece.
        q.select = {"S.JLRQ", "T.BMMC", "T.SBBH", "T.SBMC", "S.KSSJ", "S.TZSJ", "S.SYYY",
                    "S.YZQK", "S.CZR",  "T.XHGG", "T.SCCJ", "T.PZDD", "S.CZY",  "S.BZ"};
        q.codeFilter = "T.SBBH";
        q.nameFilter = "T.SBMC";
        // The query must be complete before this call, because the description is made from it.
        // The lines after it fill in what the query does not carry.
        RegisterDescription r = RecordListDescription(q, QStringLiteral("设备编号："), QStringLiteral("设备名称："));
        r.code = QStringLiteral("SBSYJL");
        r.caption = QStringLiteral("设备使用记录");
        r.editCaption = r.caption;
        r.table = "GSP_SBSYJL";
        r.dateColumn = "JLRQ";
        r.dateLabel = QStringLiteral("记录日期：");
        r.printShortName = QStringLiteral("SBSYJL");
        r.columns = {
            dateColumn("JLRQ", QStringLiteral("记录日期")), {"BMMC", QStringLiteral("部门"), 15},
            {"SBBH", QStringLiteral("设备编号"), 12},       {"SBMC", QStringLiteral("设备名称"), 15},
            {"KSSJ", QStringLiteral("开始时间"), 16},       {"TZSJ", QStringLiteral("停止时间"), 16},
            {"SYYY", QStringLiteral("使用原因"), 15},       {"YZQK", QStringLiteral("运转情况"), 15},
            {"CZR", QStringLiteral("操作人"), 8},           {"XHGG", QStringLiteral("型号规格"), 12},
            {"SCCJ", QStringLiteral("生产厂家"), 15},       {"PZDD", QStringLiteral("配置地点"), 12},
            {"CZY", QStringLiteral("操作员"), 8},           {"BZ", QStringLiteral("备注"), 15},
        };
        r.makeList = [](QWidget* owner, TFormDM& dm) -> TRegisterListForm* { return new TFormGSP_SBSYJL_List(owner, dm); };
        // From this list no piece has been settled, so no ledger id is given. The tab in
        // EquipmentLedger opens the same window with the id of its piece.
        r.makeEdit = [](QWidget* owner, TFormDM& dm, TRegisterListForm* parent) -> TRegisterEditForm* {
            return new TFormGSP_SBSYJL_Add(owner, dm, parent, QString());
        };
        return r;
    }();
    return d;
}

// The repair counterpart of UsageRegister: the same join and the same piece columns, with WXRQ as
// the date. A change to the shared piece columns belongs in both functions.
const RegisterDescription& RepairRegister()
{
    static const RegisterDescription d = [] {
        RecordListQuery q;
        q.pieceTable = "GSP_SBXX";
        q.recordTable = "GSP_SBJXWHJL";
        q.link = "SBID";
        q.date = "S.WXRQ";
        q.department = "T.BMBM";
        // As in UsageRegister, these names and the fields of r.columns have to be kept in step.
        q.select = {"S.WXRQ", "T.BMMC", "T.SBBH", "T.SBMC", "S.WXYY", "S.WXNR", "S.WXJG",
                    "S.WXR",  "S.FCR",  "T.XHGG", "T.SCCJ", "T.PZDD", "S.CZY",  "S.BZ"};
        q.codeFilter = "T.SBBH";
        q.nameFilter = "T.SBMC";
        RegisterDescription r = RecordListDescription(q, QStringLiteral("设备编号："), QStringLiteral("设备名称："));
        r.code = QStringLiteral("SBJXWHJL");
        r.caption = QStringLiteral("设备检修维护记录");
        r.editCaption = r.caption;
        r.table = "GSP_SBJXWHJL";
        r.dateColumn = "WXRQ";
        r.dateLabel = QStringLiteral("维修日期：");
        r.printShortName = QStringLiteral("SBJXWHJL");
        r.columns = {
            dateColumn("WXRQ", QStringLiteral("维修日期")), {"BMMC", QStringLiteral("部门"), 15},
            {"SBBH", QStringLiteral("设备编号"), 12},       {"SBMC", QStringLiteral("设备名称"), 15},
            {"WXYY", QStringLiteral("维修原因"), 15},       {"WXNR", QStringLiteral("维修内容"), 15},
            {"WXJG", QStringLiteral("维修结果"), 15},       {"WXR", QStringLiteral("维修人"), 8},
            {"FCR", QStringLiteral("复查人"), 8},           {"XHGG", QStringLiteral("型号规格"), 12},
            {"SCCJ", QStringLiteral("生产厂家"), 15},       {"PZDD", QStringLiteral("配置地点"), 12},
            {"CZY", QStringLiteral("操作员"), 8},           {"BZ", QStringLiteral("备注"), 15},
        };
        r.makeList = [](QWidget* owner, TFormDM& dm) -> TRegisterListForm* { return new TFormGSP_SBJXWHJL_List(owner, dm); };
        r.makeEdit = [](QWidget* owner, TFormDM& dm, TRegisterListForm* parent) -> TRegisterEditForm* {
            return new TFormGSP_SBJXWHJL_Add(owner, dm, parent, QString());
        };
        return r;
    }();
    return d;
}

// Joins the pieces with the two kinds of record kept about them. The ledger window is built from
// it, and the delete action of EquipmentRegister passes it to DeletePiece.
const LedgerDescription& EquipmentLedger()
{
    static const LedgerDescription d = [] {
        LedgerDescription l;
        // Only the address is kept. That holds because the description is a function-local static
        // that lives until the program ends; a local copy must not be put here.
        l.pieces = &EquipmentRegister();
        // The wording names usage and repair records, so a third kind added to l.records would
        // need a new text.
        l.inUseMessage = QStringLiteral("该设备已有使用或检修记录，不能删除！");
        LedgerRecords usage;
        usage.records = &UsageRecord();
        usage.link = "SBID";
        usage.tab = QStringLiteral("设备使用记录");
        usage.gridName = QStringLiteral("DBGridEh2");
        usage.menuName = QStringLiteral("PopupMenu1");
        // The tab shows only the record's own columns. The piece columns that UsageRegister takes
        // from T are left out.
        usage.columns = {
            dateColumn("JLRQ", QStringLiteral("记录日期")), {"KSSJ", QStringLiteral("开始时间"), 16},
            {"TZSJ", QStringLiteral("停止时间"), 16},       {"SYYY", QStringLiteral("使用原因"), 15},
            {"YZQK", QStringLiteral("运转情况"), 15},       {"CZR", QStringLiteral("操作人"), 8},
            {"BZ", QStringLiteral("备注"), 15},             {"CZY", QStringLiteral("操作员"), 8, false, true},
        };
        usage.makeEdit = [](QWidget* owner, TFormDM& dm, RegisterRows* rows, const QString& ledgerId) -> QDialog* {
            return new TFormGSP_SBSYJL_Add(owner, dm, rows, ledgerId);
        };
        LedgerRecords repairs;
        repairs.records = &RepairRecord();
        repairs.link = "SBID";
        repairs.tab = QStringLiteral("设备检修维护记录");
        repairs.gridName = QStringLiteral("DBGridEh3");
        repairs.menuName = QStringLiteral("PopupMenu2");
        repairs.columns = {
            dateColumn("WXRQ", QStringLiteral("维修日期")), {"WXYY", QStringLiteral("维修原因"), 15},
            {"WXNR", QStringLiteral("维修内容"), 15},       {"WXJG", QStringLiteral("维修结果"), 15},
            {"WXR", QStringLiteral("维修人"), 8},           {"FCR", QStringLiteral("复查人"), 8},
            {"CZY", QStringLiteral("操作员"), 8},           {"BZ", QStringLiteral("备注"), 15},
        };
        repairs.makeEdit = [](QWidget* owner, TFormDM& dm, RegisterRows* rows, const QString& ledgerId) -> QDialog* {
            return new TFormGSP_SBJXWHJL_Add(owner, dm, rows, ledgerId);
        };
        // The two are copied in here, so everything about them must be set before this line.
        l.records = {usage, repairs};
        return l;
    }();
    return d;
}

// How a record window lets its piece be chosen, and which of the piece's fields it shows beside
// the choice. Employee columns are not set here, because they differ between usage and repair.
const PieceChoice& EquipmentChoice()
{
    static const PieceChoice p = [] {
        PieceChoice c;
        c.table = "GSP_SBXX";
        c.code = "SBBH";
        c.link = "SBID";
        c.departmentLabel = QStringLiteral("部    门：");
        c.codeLabel = QStringLiteral("设备编号：");
        c.label = QStringLiteral("设备");
        c.boxName = QStringLiteral("DBLookupComboboxEh_SB");
        c.shown = {{QStringLiteral("设备名称："), db::Name("SBMC")},
                   {QStringLiteral("型号规格："), db::Name("XHGG")},
                   {QStringLiteral("生产厂家："), db::Name("SCCJ")},
                   {QStringLiteral("配置地点："), db::Name("PZDD")}};
        return c;
    }();
    return p;
}

namespace {
// Works on a copy, so the shared EquipmentChoice stays without employees and the usage and repair
// windows cannot affect each other.
PieceChoice withEmployees(std::initializer_list<db::Name> columns)
{
    PieceChoice c = EquipmentChoice();
    c.employees = columns;
    return c;
}
const PieceChoice& usageChoice()
{
    static const PieceChoice c = withEmployees({"CZR"});
    return c;
}
const PieceChoice& repairChoice()
{
    static const PieceChoice c = withEmployees({"WXR", "FCR"});
    return c;
}
}  // namespace

// Gets the whole ledger, not just EquipmentRegister, since the window also needs the record tabs;
// the register is reached through l.pieces.
TFormGSP_SBXX_List::TFormGSP_SBXX_List(QWidget* owner, TFormDM& dm) : TLedgerListForm(owner, dm, EquipmentLedger()) {}

TFormGSP_SBXX_Add::TFormGSP_SBXX_Add(QWidget* owner, TFormDM& dm, RegisterRows* parent)
    : TRegisterEditForm(owner, dm, EquipmentRegister(), parent)
{
}

TFormGSP_SBSYJL_List::TFormGSP_SBSYJL_List(QWidget* owner, TFormDM& dm) : TRegisterListForm(owner, dm, UsageRegister()) {}

// Uses UsageRecord, the window's description, and not UsageRegister, which describes the joined
// list.
TFormGSP_SBSYJL_Add::TFormGSP_SBSYJL_Add(QWidget* owner, TFormDM& dm, RegisterRows* parent, const QString& ledgerId)
    : TLedgerRecordForm(owner, dm, UsageRecord(), usageChoice(), parent, ledgerId)
{
}

TFormGSP_SBJXWHJL_List::TFormGSP_SBJXWHJL_List(QWidget* owner, TFormDM& dm)
    : TRegisterListForm(owner, dm, RepairRegister())
{
}

// As for usage, with the choice that names both WXR and FCR as employee columns.
TFormGSP_SBJXWHJL_Add::TFormGSP_SBJXWHJL_Add(QWidget* owner, TFormDM& dm, RegisterRows* parent, const QString& ledgerId)
    : TLedgerRecordForm(owner, dm, RepairRecord(), repairChoice(), parent, ledgerId)
{
}

}  // namespace gsp
