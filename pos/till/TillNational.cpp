/*
 * Forwards the till's insurance calls to the module that the data module holds for its configured
 * vendor. The functions keep no state of their own: the module is fetched anew on each call, and a
 * null pointer short-circuits to false, or to nothing done for the notice. Arguments and results
 * pass through unchanged.
 */
#include "TillNational.h"

#include "session/DMForm.h"

namespace till::national {

bool Settle(TFormDM& dm, QWidget* owner, const RowSet& header, const RowSet& lines, const QVariantMap& record,
            SettlementOutcome& out)
{
    InsuranceModule* m = dm.Insurance();
    return m && m->Settle(owner, header, lines, record, out);
}

bool ReverseTrans(TFormDM& dm, QWidget* owner, const QVariantMap& record, const QString& businessSequence)
{
    InsuranceModule* m = dm.Insurance();
    return m && m->ReverseSettlement(owner, record, businessSequence);
}

bool RxSaleUpload(TFormDM& dm, QWidget* owner, const QString& rxNumber, const QString& reviewId, const RowSet& header,
                  const RowSet& lines)
{
    InsuranceModule* m = dm.Insurance();
    return m && m->RxSaleUpload(owner, rxNumber, reviewId, header, lines);
}

void NotifyEcSettle(TFormDM& dm, QWidget* owner, const RowSet& header, const QVariantMap& record)
{
    if (InsuranceModule* m = dm.Insurance())
        m->NotifyEcSettle(owner, header, record);
}

bool GetCumulativeInfo(TFormDM& dm, QWidget* owner, const QString& personCode, const QString& settlementDate,
                       QVariantMap& result)
{
    // Emptied before the module is looked up, so a map reused by the caller holds no earlier
    // person's totals when there is no module.
    result.clear();
    InsuranceModule* m = dm.Insurance();
    return m && m->GetCumulativeInfo(owner, personCode, settlementDate, result);
}

}  // namespace till::national
