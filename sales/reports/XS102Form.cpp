/*
 * Hands SalesDetailReport() to the line report base class and adds nothing else.
 */
#include "XS102Form.h"

#include "SalesReports.h"

namespace sales {

TFormXS102::TFormXS102(QWidget* owner, TFormDM& dm) : TLineReportForm(owner, dm, SalesDetailReport()) {}

}  // namespace sales
