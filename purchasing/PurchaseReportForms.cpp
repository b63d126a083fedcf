/*
 * Ties each report window to one declaration: the constructors hand owner, dm and the declaration
 * to TLineReportForm and add no behaviour of their own.
 */
#include "PurchaseReportForms.h"

#include "PurchaseReports.h"

namespace purchasing {

TFormCG001::TFormCG001(QWidget* owner, TFormDM& dm) : TLineReportForm(owner, dm, OrderSummaryReport()) {}
TFormCG002::TFormCG002(QWidget* owner, TFormDM& dm) : TLineReportForm(owner, dm, OrderDetailReport()) {}
TFormCG101::TFormCG101(QWidget* owner, TFormDM& dm) : TLineReportForm(owner, dm, PurchaseSummaryReport()) {}
TFormCG102::TFormCG102(QWidget* owner, TFormDM& dm) : TLineReportForm(owner, dm, PurchaseDetailReport()) {}

}  // namespace purchasing
