// "<<码上放心>>上游企业出库单": the bills a supplier reported to the trace platform as shipped to
// this enterprise (GetTraceUpoutBills), picked as CX_SK_CKDForm.h's pickers are.
#pragma once

#include "CX_SK_CKDForm.h"

namespace purchasing {

class TFormCX_UperBill : public TOutboundBillPicker {
    Q_OBJECT
public:
    // supplierId: the supplier's platform id (BM_WLDW.DWBH).
    TFormCX_UperBill(QWidget* owner, TFormDM& dm, const QString& supplierId);
    QString ChosenBillNo;      // bill_no
    QString ChosenFromUserId;  // from_user_id

protected:
    std::optional<QJsonArray> fetch() override;
    bool emptiedByNothing() const override { return true; }
    bool choose(int row) override;

private:
    QString supplierId_;
};

}  // namespace purchasing
