// Where one medicine went, without a window: every approved sales line of it in a period (a batch
// of it, when given) in the operator's departments, with the customer's address and telephones
// from the partner list (a customer not listed there is left out), newest first.
#pragma once

#include "report/ResultTable.h"

#include <QDate>

class TFormDM;

namespace sales {

// RQ, ID, DWBM … BMMC; XSCB and XSML are cost columns.
QList<ResultColumn> MedicineFlowColumns();
// medicine empty: nothing; batch empty or "全部": every batch.
void ReadMedicineFlow(TFormDM& dm, const QDate& from, const QDate& to, const QString& medicine, const QString& batch,
                      ResultTable& out);

}  // namespace sales
