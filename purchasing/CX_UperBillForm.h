// "<<码上放心>>上游企业出库单": the bills a supplier reported to the trace platform as shipped to
// this enterprise (GetTraceUpoutBills), picked as every upstream bill is (UpstreamBillPicker.h).
// The platform's refusal is its own message; the list is then empty.
#pragma once

#include "UpstreamBillPicker.h"

namespace purchasing {

class TFormCX_UperBill : public TUpstreamBillPicker {
    Q_OBJECT
public:
    // supplierId: the supplier's platform id (BM_WLDW.DWBH).
    TFormCX_UperBill(QWidget* owner, TFormDM& dm, const QString& supplierId);
    // ChosenBillNo is the bill_no; this its from_user_id.
    QString ChosenFromUserId;

protected:
    Fetched fetch() override;
    void chosen(int row) override;

private:
    QString supplierId_;
};

}  // namespace purchasing
