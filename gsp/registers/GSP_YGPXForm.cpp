/*
 * Describes the training plan and the training record, each over its own table, and ties each to a
 * list window and an edit window. The window constructors do nothing but pass the matching
 * description to the shared base classes, so the behaviour of a window is changed in its
 * description. A description is built on first use and then shared by const reference. The record
 * differs from the plan by a name box in its period bar and a filter hook that reads it back when
 * the list is queried.
 */
#include "GSP_YGPXForm.h"

#include <QLabel>
#include <QLineEdit>

namespace gsp {

const RegisterDescription& TrainingPlanRegister()
{
    // Built once, by the first caller, and constant from then on; a later change would have to be
    // made inside this lambda.
    static const RegisterDescription d = [] {
        RegisterDescription r;
        r.code = QStringLiteral("YGPXJHYLB");
        r.caption = QStringLiteral("员工培训计划一览表");
        // Copies the caption, so it has to follow the line that sets it; placed before, it would
        // copy an empty string.
        r.editCaption = r.caption;
        r.table = "GSP_YGPXJHYLB";
        // PXSJ has three roles that must agree: the date the period works on, a grid column and a
        // Date control in the edit window.
        r.dateColumn = "PXSJ";
        r.dateLabel = QStringLiteral("培训时间：");
        r.printShortName = QStringLiteral("YGPXJHYLB");
        r.columns = {
            {"BMMC", QStringLiteral("部门"), 15},     {"PXNR", QStringLiteral("培训内容"), 20},
            {"PXFS", QStringLiteral("培训方式"), 20}, {"PXSJ", QStringLiteral("培训时间"), 10},
            {"PXDX", QStringLiteral("培训对象"), 20}, {"SKR", QStringLiteral("授课人"), 15},
            {"KHFS", QStringLiteral("考核方式"), 15}, {"BZ", QStringLiteral("备注"), 20},
            {"CZY", QStringLiteral("操作员"), 10},
        };
        // The grid column BMMC has no control of its own: the department is chosen through BMBM,
        // the column the first check tests.
        r.controls = {
            {QStringLiteral("部    门："), "BMBM", ControlKind::Department},
            {QStringLiteral("培训内容："), "PXNR"},
            {QStringLiteral("培训方式："), "PXFS"},
            {QStringLiteral("培训时间："), "PXSJ", ControlKind::Date},
            {QStringLiteral("培训对象："), "PXDX"},
            {QStringLiteral("授 课 人："), "SKR"},
            // Between 授课人 and 备注 on the window, after the buttons in the tab order.
            EditControl{.label = QStringLiteral("考核方式："),
                        .column = "KHFS",
                        .kind = ControlKind::Combo,
                        .items = {QStringLiteral("口试"), QStringLiteral("面试")},
                        .afterButtons = true},
            {QStringLiteral("备    注："), "BZ"},
        };
        r.checks = {{"BMBM", QStringLiteral("部门"), CheckKind::NotChosen, true},
                    {"PXNR", QStringLiteral("培训内容"), CheckKind::Empty}};
        r.operatorColumns = {"CZY"};
        r.listExtras = [](TRegisterListForm& l) { BookListShape(l, true, false); };
        // Takes the place of the separate makeList and makeEdit hooks; the list class comes first,
        // the edit class second.
        UseWindowClasses<TFormGSP_YGPXJHYLB_List, TFormGSP_YGPXJHYLB_Add>(r);
        return r;
    }();
    return d;
}

const RegisterDescription& TrainingRecordRegister()
{
    // Independent of the plan's description: the two share no table and refer to each other
    // nowhere, so they can be built in either order.
    static const RegisterDescription d = [] {
        RegisterDescription r;
        r.code = QStringLiteral("YGPXJL");
        r.caption = QStringLiteral("员工培训记录");
        r.editCaption = r.caption;
        r.table = "GSP_YGPXJL";
        r.dateColumn = "PXSJ";
        r.dateLabel = QStringLiteral("培训时间：");
        r.printShortName = QStringLiteral("YGPXJL");
        r.columns = {
            {"BMMC", QStringLiteral("部门"), 15},     {"XM", QStringLiteral("姓名"), 15},
            {"XB", QStringLiteral("性别"), 15},       {"NL", QStringLiteral("年龄"), 15},
            {"JSZC", QStringLiteral("技术职称"), 20}, {"KSCJ", QStringLiteral("考试成绩"), 20},
            {"SKR", QStringLiteral("授课人"), 15},    {"PXXS", QStringLiteral("培训形式"), 20},
            {"PXNR", QStringLiteral("培训内容"), 20}, {"PXSJ", QStringLiteral("培训时间"), 10},
            {"PXDW", QStringLiteral("培训单位"), 20}, {"CZY", QStringLiteral("操作员"), 10},
        };
        r.controls = {
            {QStringLiteral("部    门："), "BMBM", ControlKind::Department},
            {QStringLiteral("姓    名："), "XM"},
            EditControl{.label = QStringLiteral("性    别："),
                        .column = "XB",
                        .kind = ControlKind::Choice,
                        .items = {QStringLiteral("男"), QStringLiteral("女")}},
            {QStringLiteral("年    龄："), "NL"},
            {QStringLiteral("技术职称："), "JSZC"},
            {QStringLiteral("考试成绩："), "KSCJ"},
            {QStringLiteral("授 课 人："), "SKR"},
            {QStringLiteral("培训形式："), "PXXS"},
            {QStringLiteral("培训时间："), "PXSJ", ControlKind::Date},
            {QStringLiteral("培训内容："), "PXNR"},
            {QStringLiteral("培训单位："), "PXDW"},
        };
        // Has to equal one of the two items of the XB choice above, character for character.
        r.defaults = {{db::Name("XB"), QStringLiteral("男")}};
        // Only the department and the name are checked; age, title and score are plain typed
        // fields with no check on their form.
        r.checks = {{"BMBM", QStringLiteral("部门"), CheckKind::NotChosen, true},
                    {"XM", QStringLiteral("姓名"), CheckKind::Empty}};
        r.operatorColumns = {"CZY"};
        r.listExtras = [](TRegisterListForm& l) {
            BookListShape(l, true, false);
            auto* name = new QLineEdit(&l);
            // The filter below finds the box through NameBox, not through a captured pointer, so
            // keep this object name as it is. The window is the parent and deletes the box with
            // itself.
            name->setObjectName(QStringLiteral("Edit1"));
            l.addToPeriodBar(new QLabel(QStringLiteral("姓名："), &l));
            l.addToPeriodBar(name);
        };
        // A name given: that whole name, bound, besides the period and department.
        r.listFilter = [](TRegisterListForm& l) {
            // Stays without text and parameters when the box is empty, which leaves the list
            // unfiltered by name. An empty name is allowed here, so there is no beforeSummary hook
            // to refuse it.
            SqlFilter f;
            if (const QString name = NameBox(l)->text(); !name.isEmpty()) {
                // Compares for equality, without wildcards: typing only a surname finds nobody
                // with a longer name. The placeholder :xm and the parameter name xm below must
                // stay the same.
                f.sql = QStringLiteral("XM=:xm");
                f.params = {{QStringLiteral("xm"), name}};
            }
            return f;
        };
        UseWindowClasses<TFormGSP_YGPXJL_List, TFormGSP_YGPXJL_Add>(r);
        return r;
    }();
    return d;
}

TFormGSP_YGPXJHYLB_List::TFormGSP_YGPXJHYLB_List(QWidget* owner, TFormDM& dm)
    : TRegisterListForm(owner, dm, TrainingPlanRegister())
{
}

// The edit window takes the same description as its list, so the fields, checks and grid columns
// of the plan are kept in one place.
TFormGSP_YGPXJHYLB_Add::TFormGSP_YGPXJHYLB_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent)
    : TRegisterEditForm(owner, dm, TrainingPlanRegister(), parent)
{
}

TFormGSP_YGPXJL_List::TFormGSP_YGPXJL_List(QWidget* owner, TFormDM& dm)
    : TRegisterListForm(owner, dm, TrainingRecordRegister())
{
}

// Passing the plan's description here would compile just as well but edit the wrong table; the
// class and its register are matched only by this argument.
TFormGSP_YGPXJL_Add::TFormGSP_YGPXJL_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent)
    : TRegisterEditForm(owner, dm, TrainingRecordRegister(), parent)
{
}

}  // namespace gsp
