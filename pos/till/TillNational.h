// The till's calls on the national medical-insurance platform, through the insurance module of
// the configured vendor; without a module each answers as a module that offers nothing would
// (false, nothing done). None of them may run inside a database transaction.
#pragma once

#include "session/InsuranceModules.h"

#include <QString>
#include <QVariantMap>

class QWidget;
class RowSet;
class TFormDM;

namespace till::national {

// The final settlement of the pre-settled sale (record: its YB_JSXX row), the module's Settle.
bool Settle(TFormDM& dm, QWidget* owner, const RowSet& header, const RowSet& lines, const QVariantMap& record,
            SettlementOutcome& out);
// Reverses an earlier settlement by its message ID (the settlement's BusinessSequence), the
// module's ReverseSettlement; record carries the person (PersonCode).
bool ReverseTrans(TFormDM& dm, QWidget* owner, const QVariantMap& record, const QString& businessSequence);
// The sale's detail for its e-prescription before the settlement.
bool RxSaleUpload(TFormDM& dm, QWidget* owner, const QString& rxNumber, const QString& reviewId, const RowSet& header,
                  const RowSet& lines);
// The e-voucher's settlement notice after a settled sale.
void NotifyEcSettle(TFormDM& dm, QWidget* owner, const RowSet& header, const QVariantMap& record);
// The insured person's yearly totals; false (result empty) when there are none.
bool GetCumulativeInfo(TFormDM& dm, QWidget* owner, const QString& personCode, const QString& settlementDate,
                       QVariantMap& result);

}  // namespace till::national
