/*
 * Lists a supplier's reported bills between the two picked dates and keeps the sender's id of the
 * picked row beside the bill number held by the base.
 */
#include "CX_UperBillForm.h"

#include "net/ApiService.h"

#include <QDateEdit>

namespace purchasing {

TFormCX_UperBill::TFormCX_UperBill(QWidget* owner, TFormDM& dm, const QString& supplierId)
    : TUpstreamBillPicker(owner, dm, QStringLiteral("<<码上放心>>上游企业出库单"), QStringLiteral("FormCX_UperBill"),
                          {{"bill_date", "bill_date", u"单据日期", 160},
                           {"bill_no", "bill_no", u"单据号码", 240},
                           {"from_user_name", "from_user_name", u"发货单位名称", 400},
                           {"from_user_id", "from_user_id", u"发货单位编码", 400}},
                          true),
      supplierId_(supplierId)
{
}

TUpstreamBillPicker::Fetched TFormCX_UperBill::fetch()
{
    // The platform's own message was shown by the client when nothing comes back.
    const std::optional<QJsonValue> data = GetTraceUpoutBills(this, supplierId_, DateTimePicker1->date(), DateTimePicker2->date());
    // A missing value and one that is not an array, JSON null included, both end here without
    // items and without a message of its own.
    if (!data || !data->isArray())
        return {};
    return {data->toArray(), {}};
}

void TFormCX_UperBill::chosen(int row)
{
    // The key must match the from_user_id column declared in the constructor; the value is trimmed
    // before callers read it.
    ChosenFromUserId = bills().value(row, QStringLiteral("from_user_id")).toString().trimmed();
}

}  // namespace purchasing
