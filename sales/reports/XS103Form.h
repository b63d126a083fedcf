// 处方销售明细表 (menu XS_CFMXB): the sales that carry a prescription, per medicine, filtered by the
// prescription's doctor, pharmacist, dispenser, type and source (each an exact equality, bound).
// The doctor and dispenser lists are the department's staff of the post; a refill keeps the text.
#pragma once

#include "report/LineReportForm.h"

namespace sales {

class TFormXS103 : public TLineReportForm {
    Q_OBJECT
public:
    TFormXS103(QWidget* owner, TFormDM& dm);

    QComboBox* ComboBox_CFYS;  // 处方医师
    QComboBox* ComboBox_SFYS;  // 审方药师, typed only
    QComboBox* ComboBox_TPRY;  // 调配人员
    QComboBox* ComboBox_CFLX;  // 处方类型
    QComboBox* ComboBox_CFLY;  // 处方来源

protected:
    void departmentChanged() override;
    void addFilters(report::LineReportFilters& filters) override;

private:
    QComboBox* box(const char* name, const QString& label);
};

// The box's list: the names of the staff whose posts contain post, of the department alone ("%":
// every department), by department and code; the text standing in the box stays.
void FillComboWithStaffOfPost(TFormDM& dm, QComboBox* box, const QString& department, const QString& post);
// The box's list: the entries of a prescription code list (BM_CF) in their order; the text stays.
void FillComboFromPrescriptionCodes(TFormDM& dm, QComboBox* box, const QString& list);

}  // namespace sales
