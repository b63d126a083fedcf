/*
 * Describes the register of expired medicines taken back from customers and supplies its list and
 * edit windows. The description is built on the first call and shared by both windows, which add
 * no behaviour of their own. The medicine copying and the checks start from helpers shared with
 * other books, and are then adjusted here for this register alone.
 */
#include "GSP_GQYPHSDJBForm.h"

namespace gsp {

const RegisterDescription& ExpiredRecoveryRegister()
{
    static const RegisterDescription d = [] {
        RegisterDescription r;
        r.code = QStringLiteral("GQYPHSDJB");
        r.caption = QStringLiteral("过期药品回收登记表");
        r.editCaption = QStringLiteral("过期药品回收登记");
        r.table = "GSP_GQYPHSDJB";
        // The same column is a list column and a date control below; renaming it means changing
        // all three places.
        r.dateColumn = "HSRQ";
        r.dateLabel = QStringLiteral("回收日期：");
        r.printShortName = QStringLiteral("GQYPHSDJB");
        r.conditionCode = QStringLiteral("GSP_GQYPHSDJB");
        r.columns = {
            {"BMMC", QStringLiteral("部门"), 15},     {"HSRQ", QStringLiteral("回收日期"), 10},
            {"YPBM", QStringLiteral("药品编码"), 15}, {"YPMC", QStringLiteral("药品名称"), 15},
            {"TYMC", QStringLiteral("通用名称"), 15}, {"YPGG", QStringLiteral("规格"), 15},
            {"JXMC", QStringLiteral("剂型"), 15},     {"SCCJ", QStringLiteral("生产厂家"), 15},
            {"SCPH", QStringLiteral("生产批号"), 15}, {"YXQZ", QStringLiteral("有效期"), 10},
            {"JLDW", QStringLiteral("单位"), 5, true}, {"SL", QStringLiteral("数量"), 10},
            {"ZSFS", QStringLiteral("折算方式"), 10}, {"JBR", QStringLiteral("经办人"), 10},
            {"YS", QStringLiteral("药师"), 10},       {"DZ", QStringLiteral("店长"), 10},
            {"BZ", QStringLiteral("备注"), 15},       {"CZY", QStringLiteral("操作员"), 10},
        };
        // The department is edited by its code BMBM, while the list shows the name BMMC. The
        // settlement combo ends with an empty item, so the way of settling can be left blank.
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
            // The batch's expiry is often unknown on a returned pack: none is stored unless entered.
            EditControl{.label = QStringLiteral("有效期至："), .column = "YXQZ", .kind = ControlKind::Date, .optional = true},
            EditControl{.label = QStringLiteral("折算方式："),
                        .column = "ZSFS",
                        .kind = ControlKind::Combo,
                        .items = {QStringLiteral("现金结算"), QStringLiteral("药品兑换"), QString()}},
            {QStringLiteral("回收日期："), "HSRQ", ControlKind::Date},
            {QStringLiteral("经 办 人："), "JBR"},
            {QStringLiteral("药    师："), "YS"},
            {QStringLiteral("店    长："), "DZ"},
            {QStringLiteral("备    注："), "BZ"},
        };
        r.medicineCopy = MedicineRowCopy();
        // A fixed value rather than one copied from the medicine: the quantity is given as 1, and
        // its number box still lets the user change it.
        r.medicineSets = {{db::Name("SL"), 1}};
        r.checks = MedicineRowChecks();
        // Relies on the order in which MedicineRowChecks() returns its checks: the flag goes to
        // whichever stands first, and the list must not be empty. If the helper is reordered, this
        // line marks a different check without any error. Only this register's copy is changed.
        r.checks[0].stored = true;
        r.operatorColumns = {"CZY"};
        UseWindowClasses<TFormGSP_GQYPHSDJB_List, TFormGSP_GQYPHSDJB_Add>(r);
        return r;
    }();
    return d;
}

TFormGSP_GQYPHSDJB_List::TFormGSP_GQYPHSDJB_List(QWidget* owner, TFormDM& dm)
    : TRegisterListForm(owner, dm, ExpiredRecoveryRegister())
{
}

// Passes the same static description as the list does, so boxes, checks and columns cannot drift
// apart between the two windows.
TFormGSP_GQYPHSDJB_Add::TFormGSP_GQYPHSDJB_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent)
    : TRegisterEditForm(owner, dm, ExpiredRecoveryRegister(), parent)
{
}

}  // namespace gsp
