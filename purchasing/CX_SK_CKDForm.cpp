/*
 * Fetches a department's outbound bills for the two picked dates and sorts the answer into three
 * outcomes: items, nothing, or an error text. The registration function at the end lets callers
 * open this picker and the trace platform one by name, passing arguments in a map and getting the
 * chosen bill back as another map.
 */
#include "CX_SK_CKDForm.h"

#include "UpstreamBills.h"
#include "CX_UperBillForm.h"

#include "BLL_3.h"

#include "lists/Pickers.h"
#include "session/DMForm.h"

#include <QDateEdit>
#include <QJsonDocument>

namespace purchasing {

TFormCX_SK_CKD::TFormCX_SK_CKD(QWidget* owner, TFormDM& dm, const QString& dept)
    : TUpstreamBillPicker(owner, dm, QStringLiteral("参考时空软件上游企业出库单"), QStringLiteral("FormCX_SK_CKD"),
                          {{"RQ", "rq", u"单据日期", 160}, {"ID", "djbh", u"单据号码", 160}}),
      dept_(dept)
{
}

TUpstreamBillPicker::Fetched TFormCX_SK_CKD::fetch()
{
    const QString answer = BLL_3::GetSkBills(dm_, dept_, DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")),
                                             DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd")));
    // Read as the stock-in reads the bill's lines: an answer that is no array is said.
    const UpstreamReply reply = ReadSkBillReply(answer);
    // Checked before the general test below, so that an empty answer returns without items and
    // without the error text.
    if (reply.status == UpstreamReply::Status::Empty)
        return {};
    if (reply.status != UpstreamReply::Status::Items)
        return {std::nullopt, QStringLiteral("上游企业出库单列表的返回内容无法识别！")};
    return {reply.items, {}};
}

void RegisterOutboundBillPickers()
{
    // The return type is spelled out because nullptr and the picker pointer would otherwise deduce
    // to different types.
    Pickers::Register(QStringLiteral("TFormCX_SK_CKD"), [](QWidget* owner, Pickers::Request& r) -> std::unique_ptr<Pickers::Picker> {
        if (!FormDM)
            return nullptr;
        return RegistryBillPicker(std::make_unique<TFormCX_SK_CKD>(owner, *FormDM, r.args.value(QStringLiteral("Dept")).toString()),
                                  [](const TUpstreamBillPicker& w) { return QVariantMap{{QStringLiteral("ID"), w.ChosenBillNo}}; });
    });
    Pickers::Register(QStringLiteral("TFormCX_UperBill"), [](QWidget* owner, Pickers::Request& r) -> std::unique_ptr<Pickers::Picker> {
        if (!FormDM)
            return nullptr;
        return RegistryBillPicker(
            std::make_unique<TFormCX_UperBill>(owner, *FormDM, r.args.value(QStringLiteral("SupplierId")).toString()),
            [](const TUpstreamBillPicker& w) {
                // The cast is unchecked and holds because this factory creates a TFormCX_UperBill
                // just above; ChosenFromUserId does not exist on the base type.
                return QVariantMap{{QStringLiteral("BillNo"), w.ChosenBillNo},
                                   {QStringLiteral("FromUserId"), static_cast<const TFormCX_UperBill&>(w).ChosenFromUserId}};
            });
    });
}

}  // namespace purchasing
