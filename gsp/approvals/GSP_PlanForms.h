// The maintenance plan (药品养护计划, GSP_YHJH_ZB/_MX) and the display inspection plan (陈列药品检查计划,
// GSP_JCJH_ZB/_MX): numbered documents on the document frame (GspDocumentForm.h) whose new plans
// are generated from the department's stock by the shared conditions (docs/MaintenanceStock.h).
#pragma once

#include "GspDocumentForm.h"
#include "docs/MaintenanceStock.h"

class QCheckBox;

namespace gsp {

const GspDocumentDescription& MaintenancePlan();
const GspDocumentDescription& InspectionPlan();

// The reminder settings dialog (TFormGSP_Conifg), modal; its absence is told by name.
void OpenReminderSettings(QWidget* owner);

// What a plan's generation panel asks for, as typed.
struct PlanPanel {
    QString category;  // "%": all
    bool keyVarieties = false;
    bool split = false;
    bool nearExpiry = false;
    QString expiryDays;
    bool longInStock = false;
    QString stockDays;
};

// The conditions of a plan's panel; none when a ticked day count is no whole number (generation
// then does nothing). Hidden medicines never; the key varieties of the department (maintenance)
// or of any department (inspection).
std::optional<maintenance::StockConditions> PlanConditions(const PlanPanel& panel, maintenance::KeyVarieties keys);

class TPlanForm : public TGspDocumentForm {
    Q_OBJECT
public:
    TPlanForm(QWidget* owner, TFormDM& dm, const GspDocumentDescription& d, TRegisterListForm* list);

    void btGetDataClick();
    void btRemindClick() { OpenReminderSettings(this); }

    QComboBox* DBLookupComboboxEh_LB;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox4;
    QLineEdit* Edit_GQTS;
    QLineEdit* Edit_ZKTS;
    QPushButton* btGetData;
    QPushButton* btRemind;

protected:
    void done(int result) override;

private:
    TFormDM& session_;
    QString section_;  // of Default.ini: the kind
    RowSet categories_;
};

class TFormGSP_YHJH_Add : public TPlanForm {
    Q_OBJECT
public:
    TFormGSP_YHJH_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* list);
};

class TFormGSP_JCJH_Add : public TPlanForm {
    Q_OBJECT
public:
    TFormGSP_JCJH_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* list);
};

void RegisterPlanWindows();

}  // namespace gsp
