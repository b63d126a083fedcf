/*
 * Fetches a department's bills through a list call handed in at construction, so one fetch serves
 * two services. The public constructor binds one service's call; the derived twin passes another
 * through the protected constructor. Replies go through a shared reader, and the registration
 * function makes both pickers available by name.
 */
#include "CX_YY_CKDForm.h"

#include "CX_DS_CKDForm.h"
#include "UpstreamBills.h"

#include "lists/Pickers.h"
#include "net/ApiService.h"
#include "session/DMForm.h"

namespace purchasing {

TFormCX_YY_CKD::TFormCX_YY_CKD(QWidget* owner, TFormDM& dm, const QString& deptCode)
    : TFormCX_YY_CKD(owner, dm, QStringLiteral("参考用友软件上游企业出库单"), QStringLiteral("FormCX_YY_CKD"), deptCode,
                     &GetYonyouSalesOutList)
{
}

TFormCX_YY_CKD::TFormCX_YY_CKD(QWidget* owner, TFormDM& dm, const QString& caption, const QString& objectName,
                               const QString& deptCode, ListCall list)
    : TUpstreamBillPicker(owner, dm, caption, objectName,
                          {{"RQ", "bill_date", u"单据日期", 160}, {"ID", "bill_no", u"单据号码", 160}}),
      DeptCode(deptCode), list_(std::move(list))
{
}

TUpstreamBillPicker::Fetched TFormCX_YY_CKD::fetch()
{
    const UpstreamReply r = ReadSalesOutReply(list_(DeptCode, DateTimePicker1->date(), DateTimePicker2->date()));
    if (r.status == UpstreamReply::Status::Items)
        return {r.items, {}};
    // Every status other than Items comes here: no items are handed back, only the reader's
    // message, which tells the user why.
    return {std::nullopt, r.message};
}

void RegisterUpstreamBillPickers()
{
    // Both factories capture this lambda by value, since they are called after this function has
    // returned and a reference to the local would dangle.
    const auto number = [](const TUpstreamBillPicker& w) { return QVariantMap{{QStringLiteral("ID"), w.ChosenBillNo}}; };
    Pickers::Register(QStringLiteral("TFormCX_YY_CKD"), [number](QWidget* owner, Pickers::Request& r) {
        return RegistryBillPicker(
            std::make_unique<TFormCX_YY_CKD>(owner, *FormDM, r.args.value(QStringLiteral("DeptCode")).toString()), number);
    });
    Pickers::Register(QStringLiteral("TFormCX_DS_CKD"), [number](QWidget* owner, Pickers::Request& r) {
        return RegistryBillPicker(
            std::make_unique<TFormCX_DS_CKD>(owner, *FormDM, r.args.value(QStringLiteral("DeptCode")).toString()), number);
    });
}

}  // namespace purchasing
