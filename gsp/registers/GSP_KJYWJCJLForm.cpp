/*
 * Describes the register of visible-particle inspections of medicines, with its list and edit
 * windows. One description, built on first use, holds the columns, boxes, checks and medicine
 * copying, and both windows are constructed from it. A row carries the first inspection and, when
 * one was made, the re-inspection with its own person, date and result.
 */
#include "GSP_KJYWJCJLForm.h"

namespace gsp {

const RegisterDescription& ForeignMatterRegister()
{
    static const RegisterDescription d = [] {
        using N = db::Name;
        RegisterDescription r;
        r.code = QStringLiteral("KJYWJCJL");
        r.caption = QStringLiteral("可见异物检查记录");
        r.editCaption = r.caption;
        r.table = "GSP_KJYWJCJL";
        r.dateColumn = "JCRQ";
        r.dateLabel = QStringLiteral("检查日期：");
        r.printShortName = QStringLiteral("KJYWJCJL");
        r.conditionCode = QStringLiteral("GSP_KJYWJCJL");
        // The list shows the department's name BMMC, whereas the edit window below works with its
        // code BMBM.
        r.columns = {
            {"BMMC", QStringLiteral("部门"), 15},     {"YPBM", QStringLiteral("药品编码"), 15},
            {"YPMC", QStringLiteral("药品名称"), 15}, {"YPGG", QStringLiteral("规格"), 15},
            {"JXMC", QStringLiteral("剂型"), 15},     {"SCCJ", QStringLiteral("生产厂家"), 15},
            {"JLDW", QStringLiteral("单位"), 5, true}, {"SCPH", QStringLiteral("生产批号"), 15},
            {"QYS", QStringLiteral("取样数"), 10},    {"GZD", QStringLiteral("光照度"), 10},
            {"BHGS", QStringLiteral("不合格数"), 10}, {"JCR", QStringLiteral("检查人"), 10},
            {"JCRQ", QStringLiteral("检查日期"), 10}, {"JCJG", QStringLiteral("检查结果"), 15},
            {"FCR", QStringLiteral("复查人"), 10},    {"FCRQ", QStringLiteral("复查日期"), 10},
            {"FCJG", QStringLiteral("复查结果"), 15}, {"CLYJ", QStringLiteral("处理意见"), 15},
            {"CZY", QStringLiteral("操作员"), 10},
        };
        r.controls = {
            {QStringLiteral("部    门："), "BMBM", ControlKind::Department},
            {QStringLiteral("药品编码："), "YPBM", ControlKind::MedicineCode},
            {QStringLiteral("药品名称："), "YPMC"},
            {QStringLiteral("规    格："), "YPGG"},
            {QStringLiteral("剂    型："), "JXMC"},
            {QStringLiteral("单    位："), "JLDW"},
            {QStringLiteral("生产厂家："), "SCCJ"},
            {QStringLiteral("生产批号："), "SCPH"},
            // Counts as the inspector writes them, letters included.
            {QStringLiteral("取 样 数："), "QYS"},
            {QStringLiteral("光 照 度："), "GZD"},
            {QStringLiteral("不合格数："), "BHGS"},
            {QStringLiteral("检 查 人："), "JCR"},
            {QStringLiteral("检查日期："), "JCRQ", ControlKind::Date},
            {QStringLiteral("检查结果："), "JCJG"},
            {QStringLiteral("复 查 人："), "FCR"},
            // A re-inspection not made has no date: none is stored until one is entered.
            EditControl{.label = QStringLiteral("复查日期："), .column = "FCRQ", .kind = ControlKind::Date, .optional = true},
            {QStringLiteral("复查结果："), "FCJG"},
            {QStringLiteral("处理意见："), "CLYJ"},
        };
        // Each pair has this register's column first and the medicine's second: the medicine's BM
        // goes to YPBM, its MC to YPMC and its GG to YPGG, while the other three have the same
        // name on both sides. All six have a box above, so a new pair should get one too. There is
        // no pair for TYMC, as this register has no such column.
        r.medicineCopy = {{N("YPBM"), N("BM")},     {N("YPMC"), N("MC")},     {N("YPGG"), N("GG")},
                          {N("JXMC"), N("JXMC")}, {N("SCCJ"), N("SCCJ")}, {N("JLDW"), N("JLDW")}};
        // Written out here instead of taken from the shared helper. Inspection and re-inspection
        // fields are not checked, so a row can be entered before its results are known.
        r.checks = {{"BMBM", QStringLiteral("部门"), CheckKind::NotChosen, true},
                    {"YPBM", QStringLiteral("药品编码"), CheckKind::Empty},
                    {"YPMC", QStringLiteral("药品名称"), CheckKind::Empty}};
        r.operatorColumns = {"CZY"};
        r.listExtras = [](TRegisterListForm& l) { BookListShape(l, true, true); };
        // Both classes pass ForeignMatterRegister() to their base, so they belong to this
        // description and to no other.
        UseWindowClasses<TFormGSP_KJYWJCJL_List, TFormGSP_KJYWJCJL_Add>(r);
        return r;
    }();
    return d;
}

TFormGSP_KJYWJCJL_List::TFormGSP_KJYWJCJL_List(QWidget* owner, TFormDM& dm)
    : TRegisterListForm(owner, dm, ForeignMatterRegister())
{
}

// The description is already complete when a window is constructed, since windows are made from it
// and not during its building.
TFormGSP_KJYWJCJL_Add::TFormGSP_KJYWJCJL_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent)
    : TRegisterEditForm(owner, dm, ForeignMatterRegister(), parent)
{
}

}  // namespace gsp
