/*
 * Builds the register descriptions of two parallel registers and the list and edit forms that run
 * on them. Both descriptions come from describe(), which takes a Member with the differing values
 * and fills in the columns, controls, checks and defaults. RecallRegister() and
 * RetrievalRegister() add factories for their own forms to that result and keep it in a
 * function-local static. The form constructors fetch the same static and hand it to the shared
 * base classes, so the forms here hold no logic of their own.
 */
#include "GSP_YPZHJLForm.h"

namespace gsp {

namespace {

// What sets the two registers apart.
struct Member {
    // Also serves as the print short name and, behind "GSP_", as the condition code: "YPZHJL2"
    // gives "GSP_YPZHJL2".
    QString code;
    QString caption;
    // Spliced into labels, headings and check messages, so one column such as SL reads 召回数量 in one
    // register and 追回数量 in the other.
    QString word;  // "召回" or "追回"
    db::Name table;
    // The column holding the enterprise: ZHQY in one table and DWMC in the other. The list, the
    // edit control and the optional check must name the same one, so they take it from here.
    db::Name enterprise;
    bool enterpriseRequired;
};

// Assembles what both registers share. A change here reaches both of them, so a column named
// directly in this function has to exist in both tables. The factories stay unset and are added by
// the callers.
RegisterDescription describe(const Member& m)
{
    RegisterDescription r;
    const QString& w = m.word;
    r.code = m.code;
    r.caption = m.caption;
    r.editCaption = m.caption;
    r.table = m.table;
    // The column name is the same in both tables; only its label follows the word.
    r.dateColumn = "ZHRQ";
    r.dateLabel = w + QStringLiteral("日期：");
    r.printShortName = m.code;
    r.conditionCode = QStringLiteral("GSP_") + m.code;
    r.columns = {
        {"BMMC", QStringLiteral("部门"), 15},
        {"ZHRQ", w + QStringLiteral("日期"), 10},
        {"YPBM", QStringLiteral("药品编码"), 15},
        {"YPMC", QStringLiteral("药品名称"), 15},
        {"TYMC", QStringLiteral("通用名称"), 15},
        {"BZGG", QStringLiteral("包装规格"), 15},
        {"PZWH", QStringLiteral("批准文号"), 15},
        {"SCCJ", QStringLiteral("生产厂家"), 15},
        {"SCPH", QStringLiteral("生产批号"), 15},
        {"YXQZ", QStringLiteral("有效期"), 10},
        {"JLDW", QStringLiteral("单位"), 5, true},
        {"SL", w + QStringLiteral("数量"), 10},
        {m.enterprise, w + QStringLiteral("企业"), 15},
        {"ZHYY", w + QStringLiteral("原因"), 15},
        {"WZHSL", QStringLiteral("未") + w + QStringLiteral("数量"), 10},
        {"WZHYY", QStringLiteral("未") + w + QStringLiteral("原因"), 15},
        {"XSSL", QStringLiteral("销售数量"), 10},
        {"XSRQ", QStringLiteral("销售日期"), 10},
        {"GMR", QStringLiteral("购买人"), 10},
        {"SFZCYLSG", QStringLiteral("是否造成医疗事故"), 18, true},
        {"CZY", QStringLiteral("操作员"), 10},
    };
    // Built apart from the list below because its items have to be filled in before it is copied
    // into the controls.
    EditControl accident{QStringLiteral("是否造成医疗事故："), "SFZCYLSG", ControlKind::Combo};
    accident.items = {QStringLiteral("否"), QStringLiteral("是")};
    r.controls = {
        {QStringLiteral("部    门："), "BMBM", ControlKind::Department},
        {QStringLiteral("药品编码："), "YPBM", ControlKind::MedicineCode},
        {QStringLiteral("通用名称："), "TYMC"},
        {QStringLiteral("药品名称："), "YPMC"},
        {QStringLiteral("包装规格："), "BZGG"},
        {QStringLiteral("批准文号："), "PZWH"},
        {QStringLiteral("生产厂家："), "SCCJ"},
        {QStringLiteral("单    位："), "JLDW"},
        {w + QStringLiteral("数量："), "SL", ControlKind::Number},
        {QStringLiteral("生产批号："), "SCPH"},
        {QStringLiteral("有效期至："), "YXQZ", ControlKind::Date},
        {w + QStringLiteral("日期："), "ZHRQ", ControlKind::Date},
        {w + QStringLiteral("企业："), m.enterprise},
        {w + QStringLiteral("原因："), "ZHYY"},
        {QStringLiteral("未") + w + QStringLiteral("数量："), "WZHSL", ControlKind::Number},
        {QStringLiteral("未") + w + QStringLiteral("原因："), "WZHYY"},
        {QStringLiteral("销售数量："), "XSSL", ControlKind::Number},
        {QStringLiteral("销售日期："), "XSRQ"},
        {QStringLiteral("购买人："), "GMR"},
        accident,
    };
    // Must be spelled exactly like one of the combo's items above, or a new record would start
    // with a value the box doesn't offer.
    r.defaults = {{db::Name("SFZCYLSG"), QStringLiteral("否")}};
    using N = db::Name;
    // Pairs a register column with a column of the medicine: YPBM goes with BM and YPMC with MC,
    // while the others bear one name on both sides.
    r.medicineCopy = {{N("YPBM"), N("BM")}, {N("YPMC"), N("MC")},     {N("BZGG"), N("BZGG")}, {N("PZWH"), N("PZWH")},
                      {N("SCCJ"), N("SCCJ")}, {N("TYMC"), N("TYMC")}, {N("JLDW"), N("JLDW")}};
    // Pairs the quantity with 1, a value that the Zero check on SL below accepts.
    r.medicineSets = {{N("SL"), 1}};
    r.checks = {{"BMBM", QStringLiteral("部门"), CheckKind::NotChosen, true},
                {"YPBM", QStringLiteral("药品编码"), CheckKind::Empty},
                {"YPMC", QStringLiteral("药品名称"), CheckKind::Empty},
                {"TYMC", QStringLiteral("通用名称"), CheckKind::Empty},
                {"BZGG", QStringLiteral("包装规格"), CheckKind::Empty},
                {"PZWH", QStringLiteral("批准文号"), CheckKind::Empty},
                {"SL", w + QStringLiteral("数量"), CheckKind::Zero}};
    // Appended between the fixed checks and the reason to keep the order of the fields on the
    // form. With the enterprise required there are nine checks, without it eight.
    if (m.enterpriseRequired)
        r.checks.append({m.enterprise, w + QStringLiteral("企业"), CheckKind::Empty});
    r.checks.append({"ZHYY", w + QStringLiteral("原因"), CheckKind::Empty});
    r.operatorColumns = {"CZY"};
    return r;
}

}  // namespace

const RegisterDescription& RecallRegister()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid for forms that hold it.
    static const RegisterDescription d = [] {
        RegisterDescription r = describe({QStringLiteral("YPZHJL"), QStringLiteral("药品召回记录"), QStringLiteral("召回"),
                                          "GSP_YPZHJL", "ZHQY", true});
        // The factories may run only once this initializer has finished: the form's constructor
        // calls RecallRegister() itself, and a call from in here would re-enter the static while
        // it is being built.
        r.makeList = [](QWidget* owner, TFormDM& dm) -> TRegisterListForm* { return new TFormGSP_YPZHJL_List(owner, dm); };
        r.makeEdit = [](QWidget* owner, TFormDM& dm, TRegisterListForm* parent) -> TRegisterEditForm* {
            return new TFormGSP_YPZHJL_Add(owner, dm, parent);
        };
        return r;
    }();
    return d;
}

const RegisterDescription& RetrievalRegister()
{
    // A static of its own, so changing one register's description after describe() leaves the
    // other untouched. The same ban on creating a form during initialization applies.
    static const RegisterDescription d = [] {
        RegisterDescription r = describe({QStringLiteral("YPZHJL2"), QStringLiteral("药品追回记录"), QStringLiteral("追回"),
                                          "GSP_YPZHJL2", "DWMC", false});
        r.makeList = [](QWidget* owner, TFormDM& dm) -> TRegisterListForm* { return new TFormGSP_YPZHJL2_List(owner, dm); };
        r.makeEdit = [](QWidget* owner, TFormDM& dm, TRegisterListForm* parent) -> TRegisterEditForm* {
            return new TFormGSP_YPZHJL2_Add(owner, dm, parent);
        };
        return r;
    }();
    return d;
}

// The description is fixed here and not passed in, so a list can't be opened over the other
// register's table.
TFormGSP_YPZHJL_List::TFormGSP_YPZHJL_List(QWidget* owner, TFormDM& dm) : TRegisterListForm(owner, dm, RecallRegister()) {}

TFormGSP_YPZHJL_Add::TFormGSP_YPZHJL_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent)
    : TRegisterEditForm(owner, dm, RecallRegister(), parent)
{
}

TFormGSP_YPZHJL2_List::TFormGSP_YPZHJL2_List(QWidget* owner, TFormDM& dm)
    : TRegisterListForm(owner, dm, RetrievalRegister())
{
}

TFormGSP_YPZHJL2_Add::TFormGSP_YPZHJL2_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent)
    : TRegisterEditForm(owner, dm, RetrievalRegister(), parent)
{
}

}  // namespace gsp
