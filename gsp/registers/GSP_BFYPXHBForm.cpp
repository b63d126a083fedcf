/*
 * Describes the destruction register as data and gives it a list window and an edit window with no
 * behaviour of their own. DestructionRegister() builds the description on first use, and both
 * constructors hand that same object to the frame's base classes. A change to a column, control or
 * check therefore belongs in the description, not in the window classes.
 */
#include "GSP_BFYPXHBForm.h"

namespace gsp {

const RegisterDescription& DestructionRegister()
{
    // A function-local static is built once, on the first call, and lives until the program ends,
    // so the returned reference stays valid for every window.
    static const RegisterDescription d = [] {
        RegisterDescription r;
        r.code = QStringLiteral("BFYPXHB");
        r.caption = QStringLiteral("报废药品销毁表");
        r.editCaption = QStringLiteral("报废药品销毁表基本信息");
        r.table = "GSP_BFYPXHB";
        r.dateColumn = "XHRQ";
        r.dateLabel = QStringLiteral("销毁日期：");
        r.printShortName = QStringLiteral("BFYPXHB");
        r.conditionCode = QStringLiteral("GSP_BFYPXHB");
        r.columns = {
            {"BMMC", QStringLiteral("部门"), 15},       {"YPBM", QStringLiteral("药品编码"), 15},
            {"YPMC", QStringLiteral("药品名称"), 15},   {"TYMC", QStringLiteral("通用名称"), 15},
            {"YPGG", QStringLiteral("规格"), 15},       {"JXMC", QStringLiteral("剂型"), 15},
            {"SCCJ", QStringLiteral("生产厂家"), 15},   {"SCPH", QStringLiteral("生产批号"), 15},
            {"YXQZ", QStringLiteral("有效期"), 10},     {"JLDW", QStringLiteral("单位"), 5, true},
            {"SL", QStringLiteral("数量"), 10},         {"XHFS", QStringLiteral("销毁方式"), 15},
            {"XHRQ", QStringLiteral("销毁日期"), 10},   {"XHDD", QStringLiteral("销毁地点"), 15},
            {"XHRY", QStringLiteral("销毁人员"), 10},   {"JDRY", QStringLiteral("监督人员"), 10},
            {"CZY", QStringLiteral("操作员"), 10},
        };
        // The window edits the department through BMBM, while the list shows BMMC. CZY is a column
        // without a control, because operatorColumns names it instead.
        r.controls = {
            {QStringLiteral("部    门："), "BMBM", ControlKind::Department},
            {QStringLiteral("药品编码："), "YPBM", ControlKind::MedicineCode},
            {QStringLiteral("通用名称："), "TYMC"},
            {QStringLiteral("药品名称："), "YPMC"},
            {QStringLiteral("规    格："), "YPGG"},
            {QStringLiteral("剂    型："), "JXMC"},
            {QStringLiteral("生产厂家："), "SCCJ"},
            {QStringLiteral("单    位："), "JLDW"},
            {QStringLiteral("数    量："), "SL", ControlKind::Number},
            {QStringLiteral("生产批号："), "SCPH"},
            {QStringLiteral("有效期至："), "YXQZ", ControlKind::Date},
            {QStringLiteral("销毁方式："), "XHFS", ControlKind::Combo},
            {QStringLiteral("销毁日期："), "XHRQ", ControlKind::Date},
            {QStringLiteral("销毁地点："), "XHDD"},
            {QStringLiteral("销毁人员："), "XHRY"},
            {QStringLiteral("监督人员："), "JDRY"},
        };
        r.medicineCopy = MedicineRowCopy();
        // SL is the quantity, so a medicine copied into the row comes with a quantity of 1.
        r.medicineSets = {{db::Name("SL"), 1}};
        r.checks = MedicineRowChecks();
        r.operatorColumns = {"CZY"};
        // The classes are only named here. Building a window inside this lambda would call
        // DestructionRegister() again while d is still being initialised.
        UseWindowClasses<TFormGSP_BFYPXHB_List, TFormGSP_BFYPXHB_Add>(r);
        return r;
    }();
    return d;
}

TFormGSP_BFYPXHB_List::TFormGSP_BFYPXHB_List(QWidget* owner, TFormDM& dm)
    : TRegisterListForm(owner, dm, DestructionRegister())
{
}

TFormGSP_BFYPXHB_Add::TFormGSP_BFYPXHB_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent)
    : TRegisterEditForm(owner, dm, DestructionRegister(), parent)
{
}

}  // namespace gsp
