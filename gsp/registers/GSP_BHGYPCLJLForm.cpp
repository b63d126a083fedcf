/*
 * Describes the handling register for unqualified drugs and supplies its two windows, which add
 * nothing to the frame's behaviour. HandlingRegister() starts from the shared medicine copy list
 * and checks, then extends them for the extra fields this register keeps. The constructors pass
 * the finished description to the base classes, so what the windows show and check is decided
 * here.
 */
#include "GSP_BHGYPCLJLForm.h"

namespace gsp {

const RegisterDescription& HandlingRegister()
{
    static const RegisterDescription d = [] {
        RegisterDescription r;
        r.code = QStringLiteral("BHGYPCLJL");
        r.caption = QStringLiteral("不合格药品处理记录");
        // Reads the caption set on the line above, so the order of the two matters.
        r.editCaption = r.caption;
        r.table = "GSP_BHGYPCLJL";
        r.dateColumn = "CLRQ";
        r.dateLabel = QStringLiteral("处理日期：");
        r.printShortName = QStringLiteral("BHGYPCLJL");
        r.conditionCode = QStringLiteral("GSP_BHGYPCLJL");
        r.columns = {
            {"BMMC", QStringLiteral("部门"), 15},     {"YPBM", QStringLiteral("药品编码"), 15},
            {"YPMC", QStringLiteral("药品名称"), 15}, {"TYMC", QStringLiteral("通用名称"), 15},
            {"YPGG", QStringLiteral("规格"), 15},     {"JXMC", QStringLiteral("剂型"), 15},
            {"CDMC", QStringLiteral("产地"), 15},     {"SCCJ", QStringLiteral("生产厂家"), 15},
            {"PZWH", QStringLiteral("批准文号"), 15}, {"GHDW", QStringLiteral("供货单位"), 15},
            {"CPBZ", QStringLiteral("产品包装"), 15}, {"JLDW", QStringLiteral("单位"), 5, true},
            {"SL", QStringLiteral("数量"), 10},       {"SCPH", QStringLiteral("生产批号"), 15},
            {"YXQZ", QStringLiteral("有效期"), 10},   {"SCRQ", QStringLiteral("生产日期"), 10},
            {"GJRQ", QStringLiteral("购进日期"), 10}, {"CLRQ", QStringLiteral("处理日期"), 10},
            {"CLYY", QStringLiteral("处理原因"), 15}, {"CLYJ", QStringLiteral("处理意见"), 15},
            {"FZR", QStringLiteral("负责人"), 10},    {"JBR", QStringLiteral("经办人"), 10},
            {"CZY", QStringLiteral("操作员"), 10},
        };
        // BMBM, not the listed BMMC, is edited for the department. The operator's CZY is listed
        // but has no control.
        r.controls = {
            {QStringLiteral("部    门："), "BMBM", ControlKind::Department},
            {QStringLiteral("药品编码："), "YPBM", ControlKind::MedicineCode},
            {QStringLiteral("通用名称："), "TYMC"},
            {QStringLiteral("药品名称："), "YPMC"},
            {QStringLiteral("规    格："), "YPGG"},
            {QStringLiteral("剂    型："), "JXMC"},
            {QStringLiteral("产品包装："), "CPBZ"},
            {QStringLiteral("单    位："), "JLDW"},
            {QStringLiteral("产    地："), "CDMC"},
            {QStringLiteral("生产厂家："), "SCCJ"},
            {QStringLiteral("批准文号："), "PZWH"},
            {QStringLiteral("供货单位："), "GHDW"},
            {QStringLiteral("生产批号："), "SCPH"},
            {QStringLiteral("数    量："), "SL", ControlKind::Number},
            {QStringLiteral("有效期至："), "YXQZ", ControlKind::Date},
            {QStringLiteral("生产日期："), "SCRQ", ControlKind::Date},
            {QStringLiteral("购进日期："), "GJRQ", ControlKind::Date},
            {QStringLiteral("处理日期："), "CLRQ", ControlKind::Date},
            {QStringLiteral("处理原因："), "CLYY"},
            {QStringLiteral("处理意见："), "CLYJ"},
            {QStringLiteral("负 责 人："), "FZR"},
            {QStringLiteral("经 办 人："), "JBR"},
        };
        using N = db::Name;
        r.medicineCopy = MedicineRowCopy();
        // Adds to the shared list, so it must follow the assignment above. In each pair the
        // register's column comes first and the medicine's second: a medicine's BZGG lands in
        // CPBZ, and its GHSMC in GHDW.
        r.medicineCopy += {{N("CDMC"), N("CDMC")}, {N("CPBZ"), N("BZGG")}, {N("PZWH"), N("PZWH")},
                           {N("GHDW"), N("GHSMC")}};
        r.medicineSets = {{N("SL"), 1}};
        r.checks = MedicineRowChecks();
        // Relies on the department's check being the first one MedicineRowChecks() gives. Another
        // order there would set the flag on a different check without any error. The flag changes
        // this register's own list of checks.
        r.checks[0].stored = true;  // the department as the row holds it, whatever the box lists
        r.operatorColumns = {"CZY"};
        // Both window classes have to match this description, since their constructors call
        // HandlingRegister() themselves.
        UseWindowClasses<TFormGSP_BHGYPCLJL_List, TFormGSP_BHGYPCLJL_Add>(r);
        return r;
    }();
    return d;
}

TFormGSP_BHGYPCLJL_List::TFormGSP_BHGYPCLJL_List(QWidget* owner, TFormDM& dm)
    : TRegisterListForm(owner, dm, HandlingRegister())
{
}

// The parent is the list window this edit window belongs to; it is passed on to the base
// unchanged.
TFormGSP_BHGYPCLJL_Add::TFormGSP_BHGYPCLJL_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent)
    : TRegisterEditForm(owner, dm, HandlingRegister(), parent)
{
}

}  // namespace gsp
