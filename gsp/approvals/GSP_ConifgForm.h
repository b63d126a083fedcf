// GSP提醒设置: the workstation's GSP reminder settings, section [GSP] of Default.ini. The start-up
// task of the main window and the account set's options window read and write the same keys.
//
// The keys' contract: booleans are "1"/"0" (absent: off); the four day keys hold the day of the
// month as typed, a whole number. This dialog shows an absent plan day as "1" and an absent
// execution day as "15"; the start-up task reads any absent day as 1. Confirming writes all ten
// keys at once or, when a day is not a whole number, none.
#pragma once

#include <QDialog>
#include <QString>

class IniFile;
class QCheckBox;
class QLineEdit;
class QPushButton;
class TFormDM;

namespace gsp {

// The ten keys as the dialog holds them.
struct GspReminderSettings {
    bool executeRepairPlan = false;
    QString repairPlanDay = QStringLiteral("1");
    bool executeRepair = false;
    QString repairDay = QStringLiteral("15");
    bool repairCommon = false;
    bool repairImportant = false;
    bool executeCheckPlan = false;
    QString checkPlanDay = QStringLiteral("1");
    bool executeCheck = false;
    QString checkDay = QStringLiteral("15");

    static GspReminderSettings Read(const IniFile& ini);
    // All ten keys in one replacement of the file, in the dialog's order. Throws IniError.
    void Write(IniFile& ini) const;
};

class TFormGSP_Conifg : public QDialog {
    Q_OBJECT
public:
    TFormGSP_Conifg(QWidget* owner, TFormDM& dm);

    // The days checked in order, the first that is not a whole number told with the focus on it;
    // then the keys written and the dialog closed with OK.
    void btSureClick();

    QCheckBox* CheckBox1;
    QLineEdit* Edit_RepairPlan_Day;
    QCheckBox* CheckBox2;
    QLineEdit* Edit_Repair_Day;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox4;
    QCheckBox* CheckBox5;
    QLineEdit* Edit_CheckPlan_Day;
    QCheckBox* CheckBox6;
    QLineEdit* Edit_Check_Day;
    QPushButton* btSure;
    QPushButton* btExit;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TFormDM& dm_;
};

// TFormGSP_Conifg into the window registry (opened modally by the plan and record windows).
void RegisterGspConfigWindow();

}  // namespace gsp
