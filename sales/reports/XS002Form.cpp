/*
 * Hands SalesOrderDetailReport() to the line report base class and adds nothing else.
 */
#include "XS002Form.h"

#include "SalesReports.h"

namespace sales {

TFormXS002::TFormXS002(QWidget* owner, TFormDM& dm) : TLineReportForm(owner, dm, SalesOrderDetailReport()) {}

}  // namespace sales
