/*
 * Hands SalesSummaryReport() to the line report base class and adds nothing else.
 */
#include "XS101Form.h"

#include "SalesReports.h"

namespace sales {

TFormXS101::TFormXS101(QWidget* owner, TFormDM& dm) : TLineReportForm(owner, dm, SalesSummaryReport()) {}

}  // namespace sales
