/*
 * Shows the GSP reminder settings in a dialog and stores them again when confirmed.
 * GspReminderSettings carries the values between the ini file and the controls: the constructor
 * fills the controls from Read, and btSureClick checks the four days, collects the controls into a
 * new object and calls Write. Cancelling only closes the dialog. Both directions use the data
 * module's IniDefault, which may be null: the dialog then opens with the defaults but cannot save.
 */
#include "GSP_ConifgForm.h"

#include "base/IniFile.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/HotKeys.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gsp {

namespace {
// Read and Write share the section but spell out the key names separately, so a renamed key has to
// be changed in both.
const QString kSection = QStringLiteral("GSP");

QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
}  // namespace

GspReminderSettings GspReminderSettings::Read(const IniFile& ini)
{
    GspReminderSettings s;
    auto on = [&](const char* key) { return ini.ReadBool(kSection, QString::fromLatin1(key), false); };
    // Days travel as text and are not checked on reading, so a stored value that is not a number
    // still reaches the edit box, where confirming checks it.
    auto day = [&](const char* key, const QString& absent) {
        return ini.ReadString(kSection, QString::fromLatin1(key), absent);
    };
    s.executeRepairPlan = on("ExecuteRepairPlan");
    // The fallbacks 1 and 15 repeat the member defaults of the struct. Keep them equal, or the
    // dialog would show different days for a missing key and for a missing ini object.
    s.repairPlanDay = day("RepairPlan_Alert_Days", QStringLiteral("1"));
    s.executeRepair = on("ExecuteRepair");
    s.repairDay = day("Repair_Alert_Days", QStringLiteral("15"));
    s.repairCommon = on("RepairCommon");
    s.repairImportant = on("RepairImportant");
    s.executeCheckPlan = on("ExecuteCheckPlan");
    s.checkPlanDay = day("CheckPlan_Alert_Days", QStringLiteral("1"));
    s.executeCheck = on("ExecuteCheck");
    s.checkDay = day("Check_Alert_Days", QStringLiteral("15"));
    return s;
}

void GspReminderSettings::Write(IniFile& ini) const
{
    auto key = [](const char* name, const QString& value) {
        return IniFile::Change{kSection, QString::fromLatin1(name), value};
    };
    // Collected into a single Apply call rather than ten writes, so a failure cannot leave some
    // keys new and others old.
    ini.Apply({key("ExecuteRepairPlan", flag(executeRepairPlan)), key("ExecuteRepair", flag(executeRepair)),
               key("RepairPlan_Alert_Days", repairPlanDay), key("Repair_Alert_Days", repairDay),
               key("RepairCommon", flag(repairCommon)), key("RepairImportant", flag(repairImportant)),
               key("ExecuteCheckPlan", flag(executeCheckPlan)), key("ExecuteCheck", flag(executeCheck)),
               key("CheckPlan_Alert_Days", checkPlanDay), key("Check_Alert_Days", checkDay)});
}

TFormGSP_Conifg::TFormGSP_Conifg(QWidget* owner, TFormDM& dm) : QDialog(owner), dm_(dm)
{
    setObjectName(QStringLiteral("FormGSP_Conifg"));
    setWindowTitle(QStringLiteral("GSP提醒设置"));
    auto* layout = new QVBoxLayout(this);
    // Builds one "day of the month" row: check box, narrow edit, explanatory text. The box and the
    // edit are references to pointers, so the call sets the dialog's own members, such as
    // CheckBox1 and Edit_RepairPlan_Day.
    auto monthly = [this](QGridLayout* g, int row, QCheckBox*& box, QLineEdit*& day, const QString& after) {
        box = new QCheckBox(QStringLiteral("每月"), this);
        day = new QLineEdit(this);
        day->setMaximumWidth(48);
        g->addWidget(box, row, 0);
        g->addWidget(day, row, 1);
        g->addWidget(new QLabel(after, this), row, 2);
    };

    auto* repair = new QGroupBox(QStringLiteral("养护提醒"), this);
    auto* rg = new QGridLayout(repair);
    monthly(rg, 0, CheckBox1, Edit_RepairPlan_Day, QStringLiteral("号提醒制作养护计划"));
    monthly(rg, 1, CheckBox2, Edit_Repair_Day, QStringLiteral("号提醒进行药品养护(执行养护计划)"));
    // The 30 and 15 days in these two captions are plain text; the settings hold only whether the
    // reminder is on.
    CheckBox3 = new QCheckBox(QStringLiteral("每天提醒距上次养护日期>=30天的常规药品"), this);
    CheckBox4 = new QCheckBox(QStringLiteral("每天提醒距上次养护日期>=15天的重点养护药品"), this);
    rg->addWidget(CheckBox3, 2, 0, 1, 3);
    rg->addWidget(CheckBox4, 3, 0, 1, 3);
    layout->addWidget(repair);

    auto* check = new QGroupBox(QStringLiteral("陈列药品检查提醒"), this);
    auto* cg = new QGridLayout(check);
    monthly(cg, 0, CheckBox5, Edit_CheckPlan_Day, QStringLiteral("号提醒制作陈列药品检查计划"));
    monthly(cg, 1, CheckBox6, Edit_Check_Day, QStringLiteral("号提醒进行陈列药品检查(执行陈列药品检查计划)"));
    layout->addWidget(check);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btSure = new QPushButton(QStringLiteral("确定(&O)"), this);
    btExit = new QPushButton(QStringLiteral("取消(&C)"), this);
    for (QPushButton* b : {btSure, btExit}) {
        // Push buttons in a QDialog are auto-default, so Enter in an edit could press one. Here
        // Enter is meant to move to the next control, see keyPressEvent.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(btSure, &QPushButton::clicked, this, &TFormGSP_Conifg::btSureClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    new WindowMnemonics(this);

    // Read needs an ini object; without one the struct's own defaults are shown.
    const GspReminderSettings s = dm.IniDefault ? GspReminderSettings::Read(*dm.IniDefault) : GspReminderSettings{};
    CheckBox1->setChecked(s.executeRepairPlan);
    Edit_RepairPlan_Day->setText(s.repairPlanDay);
    CheckBox2->setChecked(s.executeRepair);
    Edit_Repair_Day->setText(s.repairDay);
    CheckBox3->setChecked(s.repairCommon);
    CheckBox4->setChecked(s.repairImportant);
    CheckBox5->setChecked(s.executeCheckPlan);
    Edit_CheckPlan_Day->setText(s.checkPlanDay);
    CheckBox6->setChecked(s.executeCheck);
    Edit_Check_Day->setText(s.checkDay);
    // Comes after the controls are built, since the table copies the pointers as they are at this
    // point.
    const std::pair<QWidget*, const char*> names[] = {
        {CheckBox1, "CheckBox1"}, {Edit_RepairPlan_Day, "Edit_RepairPlan_Day"}, {CheckBox2, "CheckBox2"},
        {Edit_Repair_Day, "Edit_Repair_Day"}, {CheckBox3, "CheckBox3"}, {CheckBox4, "CheckBox4"},
        {CheckBox5, "CheckBox5"}, {Edit_CheckPlan_Day, "Edit_CheckPlan_Day"}, {CheckBox6, "CheckBox6"},
        {Edit_Check_Day, "Edit_Check_Day"}, {btSure, "btSure"}, {btExit, "btExit"}};
    for (const auto& [w, name] : names)
        w->setObjectName(QString::fromLatin1(name));
}

void TFormGSP_Conifg::btSureClick()
{
    const struct {
        QLineEdit* edit;
        const char* label;
    } days[] = {{Edit_RepairPlan_Day, "养护计划制作日期"},
                {Edit_Repair_Day, "养护计划执行日期"},
                {Edit_CheckPlan_Day, "陈列药品检查计划制作日期"},
                {Edit_Check_Day, "陈列药品检查计划执行日期"}};
    // Stops at the first bad day, before anything is collected or written. With "abc" as the
    // second day, the focus goes to Edit_Repair_Day and the last two are not looked at. A day is
    // checked even when its reminder is switched off.
    for (const auto& d : days)
        if (!IsValidIntText(this, d.edit->text(), QString::fromUtf8(d.label))) {
            d.edit->setFocus();
            return;
        }
    // Starts from a fresh object and sets all ten members, because Write stores every one of them.
    // The days stay as typed and are not converted to numbers.
    GspReminderSettings s;
    s.executeRepairPlan = CheckBox1->isChecked();
    s.repairPlanDay = Edit_RepairPlan_Day->text();
    s.executeRepair = CheckBox2->isChecked();
    s.repairDay = Edit_Repair_Day->text();
    s.repairCommon = CheckBox3->isChecked();
    s.repairImportant = CheckBox4->isChecked();
    s.executeCheckPlan = CheckBox5->isChecked();
    s.checkPlanDay = Edit_CheckPlan_Day->text();
    s.executeCheck = CheckBox6->isChecked();
    s.checkDay = Edit_Check_Day->text();
    // The dialog stays open here, so what was typed is not lost.
    if (!dm_.IniDefault) {
        MsgBox(this, QStringLiteral("保存失败！"), QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return;
    }
    try {
        s.Write(*dm_.IniDefault);
    } catch (const IniError& e) {
        // Nothing was written; the dialog stays for another try.
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), QString::fromStdString(e.what()), QStringLiteral("提示："),
                         mb::IconWarning);
        return;
    }
    // Reached only after Write has returned, so an accepted result tells the caller that the
    // settings are stored.
    accept();
}

void TFormGSP_Conifg::keyPressEvent(QKeyEvent* event)
{
    // A key that moved the focus is used up here. Others go on to QDialog, which closes the dialog
    // on Escape.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

void RegisterGspConfigWindow()
{
    // FormDM is dereferenced when the window is opened, not when it is registered, so registration
    // may come before the data module exists. The argument list is not used.
    WindowRegistry::Register(QStringLiteral("TFormGSP_Conifg"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormGSP_Conifg(owner, *FormDM);
    });
}

}  // namespace gsp
