/*
 * Describes two views of the staff health checks over one table, GSP_YGJKJCJL, and binds them to
 * their windows. Each description is built on the first call of its function and handed out by
 * const reference, while what the user enters stays in the widgets of each window. The check
 * register also supplies the fields, defaults and checks of the edit window. The file register
 * narrows the list to one person: its hooks add a name box, refuse a summary while that is empty,
 * filter by name and department rights, and open the check register's edit window.
 */
#include "GSP_YGJKJCForm.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

namespace gsp {

namespace {
const QStringList kSexes = {QStringLiteral("男"), QStringLiteral("女")};
}  // namespace

const RegisterDescription& HealthCheckRegister()
{
    // The lambda runs for the first caller only; later calls return the same object, which lives
    // until the program ends. Its hook captures nothing and gets the window as an argument, so one
    // description can serve several windows.
    static const RegisterDescription d = [] {
        RegisterDescription r;
        r.code = QStringLiteral("YGJKJC");
        r.caption = QStringLiteral("企业员工健康检查汇总表");
        r.editCaption = QStringLiteral("员工健康检查记录");
        r.table = "GSP_YGJKJCJL";
        r.dateColumn = "JCRQ";
        r.dateLabel = QStringLiteral("检查日期：");
        r.printShortName = QStringLiteral("YGJKJCJL");
        r.conditionCode = QStringLiteral("GSP_YGJKJC");
        // The grid shows BMMC, but the edit control and the check below work on BMBM; the two
        // names are not interchangeable.
        r.columns = {
            {"BMMC", QStringLiteral("部门"), 15},         {"XM", QStringLiteral("姓名"), 15},
            {"XB", QStringLiteral("性别"), 15},           {"NL", QStringLiteral("年龄"), 15},
            {"JCRQ", QStringLiteral("检查日期"), 10},     {"GWZW", QStringLiteral("岗位职务"), 15},
            {"JCXM", QStringLiteral("检查项目"), 15},     {"JCJG", QStringLiteral("检查机构"), 15, true},
            {"JCJL", QStringLiteral("检查结果"), 15},     {"CQCS", QStringLiteral("采取措施"), 15},
            {"XCTJSJ", QStringLiteral("下次体检时间"), 15}, {"CZY", QStringLiteral("操作员"), 10},
            {"BZ", QStringLiteral("备注"), 25},
        };
        r.controls = {
            {QStringLiteral("部    门："), "BMBM", ControlKind::Department},
            {QStringLiteral("姓    名："), "XM"},
            EditControl{.label = QStringLiteral("性    别："), .column = "XB", .kind = ControlKind::Choice, .items = kSexes},
            {QStringLiteral("年    龄："), "NL"},
            {QStringLiteral("检查日期："), "JCRQ", ControlKind::Date},
            {QStringLiteral("岗位职务："), "GWZW", ControlKind::Combo},
            {QStringLiteral("检查项目："), "JCXM", ControlKind::Combo},
            {QStringLiteral("检查机构："), "JCJG", ControlKind::Combo},
            {QStringLiteral("检查结果："), "JCJL"},
            {QStringLiteral("采取措施："), "CQCS"},
            // Below 采取措施 on the window, after the buttons in the tab order. The next check is
            // written as the doctor said it, not a date: it is shown and printed, never reminded.
            EditControl{.label = QStringLiteral("下次体检时间："), .column = "XCTJSJ", .afterButtons = true},
            EditControl{.label = QStringLiteral("备    注："), .column = "BZ", .afterButtons = true},
        };
        // The default has to be one of the strings in kSexes, or the choice would have no item to
        // match it.
        r.defaults = {{db::Name("XB"), QStringLiteral("男")}};
        r.checks = {{"BMBM", QStringLiteral("部门"), CheckKind::NotChosen, true},
                    {"XM", QStringLiteral("姓名"), CheckKind::Empty}};
        r.operatorColumns = {"CZY"};
        r.listExtras = [](TRegisterListForm& l) { BookListShape(l, true, false); };
        UseWindowClasses<TFormGSP_YGJKJC_List, TFormGSP_YGJKJC_Add>(r);
        return r;
    }();
    return d;
}

const RegisterDescription& HealthFileRegister()
{
    static const RegisterDescription d = [] {
        RegisterDescription r;
        r.code = QStringLiteral("YGJKDA");
        r.caption = QStringLiteral("企业员工个人健康档案");
        // Asking for the caption builds the check register first if nobody has yet.
        // HealthCheckRegister must therefore not call back into this function: re-entering a
        // static that is still being initialised is undefined.
        r.editCaption = HealthCheckRegister().editCaption;
        // The same table as the check register, so both lists show the same rows and an edit made
        // from one concerns the other.
        r.table = "GSP_YGJKJCJL";
        r.dateColumn = "JCRQ";
        r.dateLabel = QStringLiteral("检查日期：");
        // No department box: the person is found by name (within the operator's departments).
        r.departmentColumn = {};
        r.printShortName = QStringLiteral("YGJKDA");
        // ID settles the order of checks made on the same day.
        r.orderBy = QStringLiteral("JCRQ, ID");
        r.columns = {
            {"JCRQ", QStringLiteral("检查日期"), 12},     {"JCXM", QStringLiteral("检查项目"), 25},
            {"JCJG", QStringLiteral("检查机构"), 25},     {"JCJL", QStringLiteral("检查结果"), 25},
            {"CQCS", QStringLiteral("采取措施"), 25},     {"XCTJSJ", QStringLiteral("下次体检时间"), 12},
            {"BZ", QStringLiteral("备注"), 25},
            // The file is one person's: the name stays off the export and the print, the rest goes with them.
            RegisterColumn{.field = "XM", .title = QStringLiteral("姓名"), .hidden = true},
            RegisterColumn{.field = "XB", .title = QStringLiteral("性别"), .listOnly = true},
            RegisterColumn{.field = "NL", .title = QStringLiteral("年龄"), .listOnly = true},
            RegisterColumn{.field = "GWZW", .title = QStringLiteral("岗位职务"), .width = 15, .listOnly = true},
            RegisterColumn{.field = "CZY", .title = QStringLiteral("操作员"), .listOnly = true},
        };
        r.listExtras = [](TRegisterListForm& l) {
            BookListShape(l, true, false);
            // Moves the picker back to 1 January of the session year: a session in May starts with
            // the checks since January.
            l.DateTimePicker1->setDate(QDate(l.dm().SessionDate.year(), 1, 1));
            auto* name = new QLineEdit(&l);
            // The hooks below reach this box through NameBox rather than a captured pointer; the
            // object name and the parent are the only handles it gets here. The parent also owns
            // it, so nothing deletes it.
            name->setObjectName(QStringLiteral("Edit1"));
            l.addToPeriodBar(new QLabel(QStringLiteral("姓名："), &l));
            l.addToPeriodBar(name);
        };
        r.beforeSummary = [](TRegisterListForm& l) {
            // WarnIfEmpty answers true when the name is missing; then the box gets the focus and
            // false is returned, so the filter below is not meant to run on an empty name.
            QLineEdit* name = NameBox(l);
            if (!WarnIfEmpty(&l, name->text(), QStringLiteral("姓名")))
                return true;
            name->setFocus();
            return false;
        };
        // The whole name, bound; health data stays within the departments the operator may see.
        r.listFilter = [](TRegisterListForm& l) {
            SqlFilter f;
            f.sql = QStringLiteral("XM=:xm");
            f.params = {{QStringLiteral("xm"), NameBox(l)->text()}};
            // The rights text is appended with nothing put in between, so the call must bring the
            // connector; its parameters have to travel with it, next to xm.
            const SqlFilter rights = GetDepartmentFilterSql(l.dm(), "BMBM", QStringLiteral("and"));
            f.sql += rights.sql;
            f.params += rights.params;
            return f;
        };
        // Without a name there is no person to list again, so an edit then asks for no new query.
        r.requeryAfterEdit = [](TRegisterListForm& l) { return !NameBox(l)->text().isEmpty(); };
        r.reportValue = [](const TRegisterListForm& l, const QString& name) -> std::optional<QVariant> {
            if (name == QStringLiteral("姓名"))
                return QVariant(NameBox(l)->text());
            // An engaged optional holding an empty QVariant: the variable is answered, as blank,
            // because this register has no department box. The nullopt below means the hook does
            // not know the name.
            if (name == QStringLiteral("部门"))
                return QVariant();
            return std::nullopt;
        };
        r.makeList = [](QWidget* owner, TFormDM& dm) -> TRegisterListForm* { return new TFormGSP_YGJKDA_List(owner, dm); };
        // Set by hand because the edit window is the check register's: its constructor passes
        // HealthCheckRegister(), which is why no controls, defaults or checks are described here.
        r.makeEdit = [](QWidget* owner, TFormDM& dm, TRegisterListForm* parent) -> TRegisterEditForm* {
            return new TFormGSP_YGJKJC_Add(owner, dm, parent);
        };
        return r;
    }();
    return d;
}

TFormGSP_YGJKJC_List::TFormGSP_YGJKJC_List(QWidget* owner, TFormDM& dm)
    : TRegisterListForm(owner, dm, HealthCheckRegister())
{
}

// Uses the check register whichever list is the parent, so a new field for either view belongs in
// HealthCheckRegister.
TFormGSP_YGJKJC_Add::TFormGSP_YGJKJC_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent)
    : TRegisterEditForm(owner, dm, HealthCheckRegister(), parent)
{
}

TFormGSP_YGJKDA_List::TFormGSP_YGJKDA_List(QWidget* owner, TFormDM& dm)
    : TRegisterListForm(owner, dm, HealthFileRegister())
{
}

}  // namespace gsp
