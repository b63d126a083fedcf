/*
 * Describes the register kept in GSP_ZDJCKHJL as data, built once on the first call, and hands it
 * to a list and an edit window that add nothing of their own. A change to the columns, the edit
 * controls or the required fields is therefore made in the description alone.
 */
#include "GSP_ZDJCKHJLForm.h"

namespace gsp {

namespace {
// Shared by the five long-text columns, so that they differ in label and column only and all show
// the same line-break hint.
EditControl memo(const QString& label, db::Name column)
{
    return EditControl{.label = label, .column = column, .kind = ControlKind::Memo, .hint = QStringLiteral("Ctrl+Enter 换行")};
}
}  // namespace

const RegisterDescription& RulesInspectionRegister()
{
    static const RegisterDescription d = [] {
        RegisterDescription r;
        r.code = QStringLiteral("ZDJCKHJL");
        r.caption = QStringLiteral("制度检查考核记录");
        r.editCaption = r.caption;
        r.table = "GSP_ZDJCKHJL";
        r.dateColumn = "KHRQ";
        r.dateLabel = QStringLiteral("考核日期：");
        r.printShortName = QStringLiteral("ZDJCKHJL");
        // No conditions: 汇总 is by date and department only.
        r.columns = {
            {"BMMC", QStringLiteral("部门"), 15},         {"KHRQ", QStringLiteral("考核日期"), 10},
            {"ZDMC", QStringLiteral("制度名称"), 15},     {"KHRY", QStringLiteral("考核人员"), 15},
            {"KHBM", QStringLiteral("考核部门"), 15},     {"ZXQK", QStringLiteral("制度执行情况"), 15},
            {"LSQK", QStringLiteral("反馈措施落实情况"), 15}, {"CZWT", QStringLiteral("主要存在问题"), 15},
            {"ZGCS", QStringLiteral("整改措施"), 15},     {"KHJL", QStringLiteral("考核结论"), 15},
            {"CZY", QStringLiteral("操作员"), 10},
        };
        r.controls = {
            {QStringLiteral("部    门："), "BMBM", ControlKind::Department},
            {QStringLiteral("制度名称："), "ZDMC"},
            {QStringLiteral("考核部门："), "KHBM", ControlKind::Combo},
            {QStringLiteral("考核人员："), "KHRY"},
            {QStringLiteral("考核日期："), "KHRQ", ControlKind::Date},
            memo(QStringLiteral("执行情况："), "ZXQK"),
            memo(QStringLiteral("落实情况："), "LSQK"),
            memo(QStringLiteral("存在问题："), "CZWT"),
            memo(QStringLiteral("整改措施："), "ZGCS"),
            memo(QStringLiteral("考核结论："), "KHJL"),
        };
        // Only the department and the name of the rules are required; the findings, measures and
        // conclusion may be left blank and filled in later.
        r.checks = {{"BMBM", QStringLiteral("部门"), CheckKind::NotChosen, true},
                    {"ZDMC", QStringLiteral("制度名称"), CheckKind::Empty}};
        r.operatorColumns = {"CZY"};
        r.listExtras = [](TRegisterListForm& l) { BookListShape(l, false, true); };
        // The constructors of both windows call RulesInspectionRegister(), so no window may be
        // created inside this initializer; the call passes types only.
        UseWindowClasses<TFormGSP_ZDJCKHJL_List, TFormGSP_ZDJCKHJL_Add>(r);
        return r;
    }();
    return d;
}

TFormGSP_ZDJCKHJL_List::TFormGSP_ZDJCKHJL_List(QWidget* owner, TFormDM& dm)
    : TRegisterListForm(owner, dm, RulesInspectionRegister())
{
}

TFormGSP_ZDJCKHJL_Add::TFormGSP_ZDJCKHJL_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent)
    : TRegisterEditForm(owner, dm, RulesInspectionRegister(), parent)
{
}

}  // namespace gsp
