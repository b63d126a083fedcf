// 根据库存设置生成补货单(在销售日期范围内必须有销售记录): the replenishment proposal of a period,
// department and category (ReplenishmentProposal), shown for the operator to confirm; the request
// takes the rows as lines when the window closes with OK.
#pragma once

#include "ReplenishmentProposal.h"

#include "db/RowSet.h"
#include "report/ReportForm.h"

class QComboBox;
class QDateEdit;

namespace sales {

class TFormXS_BHDGenerate : public TReportDialog {
    Q_OBJECT
public:
    // dept: the request's stock department, chosen at first when it is one of the operator's.
    TFormXS_BHDGenerate(QWidget* owner, TFormDM& dm, const QString& dept);

    void tbGenerateClick();
    void tbOKClick() { accept(); }
    void tbExitClick() { reject(); }
    void ComboBox_sdChange();
    const QList<ProposalRow>& proposal() const { return proposal_; }

    QComboBox* DBLookupComboboxEh_LB;
    QComboBox* DBLookupComboboxEh_BM;
    QComboBox* ComboBox_sd;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QPushButton* tbGenerate;
    QPushButton* tbOK;
    QPushButton* tbExit;
    DataGrid* DBGridEh1;

protected:
    void Run() override { tbGenerateClick(); }

private:
    TFormDM& dm_;
    RowSet categories_;
    RowSet departments_;
    QList<ProposalRow> proposal_;
};

}  // namespace sales
