// "供货商 - " + medicine: the suppliers whose stock-ins (approved or not) hold a line of the
// medicine. Read-only.
#pragma once

#include "report/ReportForm.h"

class TFormCX_GHS : public TReportDialog {
    Q_OBJECT
public:
    TFormCX_GHS(QWidget* owner, TFormDM& dm, const QString& medicineCode, const QString& medicineName);
    static TFormCX_GHS* CreateFor(QWidget* owner, const QString& medicineCode, const QString& medicineName);

    DataGrid* DBGridEh1;
};
