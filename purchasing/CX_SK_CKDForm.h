// "参考时空软件上游企业出库单": the bills of the 时空软件 wholesaler to a department (GetSkBills
// for the caller's stock department), picked as every upstream bill is (UpstreamBillPicker.h). An
// empty answer leaves the list; a department without customer number is told so.
#pragma once

#include "UpstreamBillPicker.h"

namespace purchasing {

class TFormCX_SK_CKD : public TUpstreamBillPicker {
    Q_OBJECT
public:
    TFormCX_SK_CKD(QWidget* owner, TFormDM& dm, const QString& dept);

protected:
    Fetched fetch() override;

private:
    QString dept_;
};

// Both pickers in the picker registry: "TFormCX_SK_CKD" (argument "Dept"; result "ID", the
// wholesaler's bill number djbh) and "TFormCX_UperBill" (argument "SupplierId"; results "BillNo",
// "FromUserId").
void RegisterOutboundBillPickers();

}  // namespace purchasing
