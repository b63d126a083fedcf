#include "CX_UperBillForm.h"

#include "db/RowSet.h"
#include "net/ApiService.h"

#include <QDateEdit>

namespace purchasing {

TFormCX_UperBill::TFormCX_UperBill(QWidget* owner, TFormDM& dm, const QString& supplierId)
    : TOutboundBillPicker(owner, dm, QStringLiteral("<<码上放心>>上游企业出库单"),
                          {{"bill_date", "bill_date", u"单据日期", 20},
                           {"bill_no", "bill_no", u"单据号码", 30},
                           {"from_user_name", "from_user_name", u"发货单位名称", 50},
                           {"from_user_id", "from_user_id", u"发货单位编码", 50}}),
      supplierId_(supplierId)
{
    setObjectName(QStringLiteral("FormCX_UperBill"));
}

std::optional<QJsonArray> TFormCX_UperBill::fetch()
{
    // The platform's own message was shown by the client when nothing comes back.
    const std::optional<QJsonValue> data = GetTraceUpoutBills(this, supplierId_, DateFrom->date(), DateTo->date());
    if (!data || !data->isArray())
        return std::nullopt;
    return data->toArray();
}

bool TFormCX_UperBill::choose(int row)
{
    ChosenBillNo = list().value(row, QStringLiteral("bill_no")).toString().trimmed();
    ChosenFromUserId = list().value(row, QStringLiteral("from_user_id")).toString().trimmed();
    return !ChosenBillNo.isEmpty();
}

}  // namespace purchasing
