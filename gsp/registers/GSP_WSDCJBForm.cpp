/*
 * Describes the register of hand-entered temperature and humidity readings and keeps two boxes of
 * its edit window in step with the department. The description is built once and serves the list
 * and the edit window. The edit window's areas and recorders depend on the record's department, so
 * fillDepartmentOffers runs at the end of construction, after a load and whenever the user picks a
 * department. It only replaces what the boxes offer and leaves the text they show.
 */
#include "GSP_WSDCJBForm.h"

#include "db/Db.h"
#include "docs/DocumentHelpers.h"  // FillComboWithNames
#include "lists/Pickers.h"         // LoadEmployeeLookup
#include "session/DMForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>

namespace gsp {

namespace {
// Gives null while the base constructor is still running, because the object is not yet a
// TFormGSP_WSDCJB_Add at that point. The callers test for it, and the constructor makes up for the
// skipped call.
TFormGSP_WSDCJB_Add* asCollection(TRegisterEditForm& w) { return qobject_cast<TFormGSP_WSDCJB_Add*>(&w); }

// New offers in an editable box; what it shows (the row's value) stays.
void offer(QComboBox* box, const std::function<void()>& fill)
{
    // Read before the refill, since clearing the box would lose it. A recorder who is not among
    // the new offers thus stays in the box.
    const QString text = box->currentText();
    // Keeps the clearing and refilling from being taken for an entry by the user.
    const QSignalBlocker quiet(box);
    fill();
    // Adding to an emptied box selects the first offer, so the former text has to be put back
    // last.
    box->setEditText(text);
}
}  // namespace

const RegisterDescription& CollectionRegister()
{
    static const RegisterDescription d = [] {
        RegisterDescription r;
        r.code = QStringLiteral("WSDCJB");
        r.caption = QStringLiteral("温湿度采集表");
        r.editCaption = QStringLiteral("温湿度采集记录");
        r.table = "GSP_WSDCJB";
        r.dateColumn = "RecordTime";
        r.dateLabel = QStringLiteral("采样日期：");
        r.departmentColumn = "HouseCode";
        r.departmentNameColumn = "HouseName";
        r.printShortName = QStringLiteral("WSDCJB");
        // ID settles the order of readings that have the same sample time.
        r.orderBy = QStringLiteral("RecordTime,ID");
        r.columns = {
            {"HouseName", QStringLiteral("部门"), 20},
            {"DeviceName", QStringLiteral("监控区域"), 15},
            {"RecordTime", QStringLiteral("采样时间"), 17, true, false, QStringLiteral("yyyy-MM-dd hh:mm:ss")},
            {"Temperature", QStringLiteral("温度"), 10},
            {"Humid", QStringLiteral("湿度"), 10},
            {"Measure", QStringLiteral("处理措施"), 26},
            {"Recorder", QStringLiteral("记录员"), 10},
            {"Operator", QStringLiteral("操作员"), 10},
        };
        EditControl area{QStringLiteral("监控区域："), "DeviceName", ControlKind::Combo};
        area.items = {QString()};  // the department's own, filled after each load
        EditControl measure{QStringLiteral("处理措施："), "Measure", ControlKind::Combo};
        measure.items = {QStringLiteral("无"), QStringLiteral("通风"), QStringLiteral("排气"),
                         QStringLiteral("吸湿"), QStringLiteral("降温"), QStringLiteral("升温")};
        EditControl recorder{QStringLiteral("记 录 员："), "Recorder", ControlKind::Combo};
        recorder.items = {QString()};
        r.controls = {
            {QStringLiteral("部    门："), "HouseCode", ControlKind::Department},
            area,
            {QStringLiteral("采样时间："), "RecordTime", ControlKind::DateTime},
            {QStringLiteral("温    度："), "Temperature", ControlKind::Number},
            {QStringLiteral("湿    度："), "Humid", ControlKind::Number},
            measure,
            recorder,
        };
        // 0 is a reading: only an empty value stops the save.
        r.checks = {{"HouseCode", QStringLiteral("部门"), CheckKind::NotChosen},
                    {"DeviceName", QStringLiteral("监控区域"), CheckKind::Empty},
                    {"Temperature", QStringLiteral("温度"), CheckKind::Empty},
                    {"Humid", QStringLiteral("湿度"), CheckKind::Empty},
                    {"Measure", QStringLiteral("处理措施"), CheckKind::Empty},
                    {"Recorder", QStringLiteral("记录员"), CheckKind::Empty}};
        r.operatorColumns = {"Operator"};
        // The time of entry comes from the server's clock, not from the workstation's, and is
        // separate from the sample time the user gives.
        r.beforeSave = [](RegisterRecord& record) { record.setValue("AddTime", record.dm().GetServerNow()); };
        r.listExtras = [](TRegisterListForm& l) {
            l.tbTJ->hide();
            l.tbEdit->setText(QStringLiteral("编辑[&E]"));
        };
        r.editExtras = [](TRegisterEditForm& w) {
            // Only an operator who may change document dates moves the sample time.
            const bool free = !w.record().dm().Settings.DenyChangeBillDate;
            // One RecordTime control has a date part and a time part. Both are switched, or the
            // time could still be moved when the date could not.
            w.picker(QStringLiteral("RecordTime"))->setEnabled(free);
            w.timePicker(QStringLiteral("RecordTime"))->setEnabled(free);
            // The activated signal comes only from a choice by the user; a department set by
            // loading a row is covered by afterLoad.
            QObject::connect(w.DBLookupComboboxEh_BM, &QComboBox::activated, &w, [&w] {
                if (auto* form = asCollection(w))
                    form->fillDepartmentOffers();
            });
        };
        // During the first load, inside the base constructor, the cast gives null and nothing is
        // filled. That matters, as employees_ does not exist yet.
        r.afterLoad = [](TRegisterEditForm& w) {
            if (auto* form = asCollection(w))
                form->fillDepartmentOffers();
        };
        r.makeList = [](QWidget* owner, TFormDM& dm) -> TRegisterListForm* { return new TFormGSP_WSDCJB_List(owner, dm); };
        r.makeEdit = [](QWidget* owner, TFormDM& dm, TRegisterListForm* parent) -> TRegisterEditForm* {
            return new TFormGSP_WSDCJB_Add(owner, dm, parent);
        };
        return r;
    }();
    return d;
}

TFormGSP_WSDCJB_List::TFormGSP_WSDCJB_List(QWidget* owner, TFormDM& dm) : TRegisterListForm(owner, dm, CollectionRegister())
{
}

TFormGSP_WSDCJB_Add::TFormGSP_WSDCJB_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent)
    : TRegisterEditForm(owner, dm, CollectionRegister(), parent), employees_(dm.MainConnection)
{
    // The base loaded the first row before this window's rows were there.
    fillDepartmentOffers();
}

// Takes the department from the record, not from the box, so the record must already hold the new
// choice when this runs.
void TFormGSP_WSDCJB_Add::fillDepartmentOffers()
{
    TFormDM& dm = record().dm();
    const QString dept = record().value("HouseCode").toString();
    QStringList areas;
    {
        // The areas offered are those found in the department's stored readings, so a newly typed
        // area appears here once a reading with it is saved. The block ends the query before the
        // employee lookup uses the same connection.
        db::Query q(dm.MainConnection, QStringLiteral("select distinct DeviceName from GSP_WSDCJB where HouseCode=:dept "
                                                      "order by 1"));
        q.bind(QStringLiteral("dept"), dept).exec();
        while (q.next())
            if (!q.value(0).toString().isEmpty())
                areas << q.value(0).toString();
    }
    auto* area = qobject_cast<QComboBox*>(control(QStringLiteral("DeviceName")));
    offer(area, [&] {
        area->clear();
        area->addItems(areas);
    });
    // Only employees of this department under 库管岗 are asked for.
    LoadEmployeeLookup(dm, employees_, dept, QStringLiteral("库管岗"), QString());
    QList<QVariantMap> staff;
    // The box needs names alone, so only MC is carried over into the maps that FillComboWithNames
    // takes.
    for (int r = 0; r < employees_.count(); ++r)
        staff << QVariantMap{{QStringLiteral("MC"), employees_.value(r, QStringLiteral("MC"))}};
    auto* recorder = qobject_cast<QComboBox*>(control(QStringLiteral("Recorder")));
    offer(recorder, [&] { FillComboWithNames(staff, recorder); });
}

}  // namespace gsp
