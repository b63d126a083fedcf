/*
 * Passes the replenishment declaration to the line report base, adding nothing else.
 */
#include "XS111Form.h"

#include "SalesReports.h"

namespace sales {

TFormXS111::TFormXS111(QWidget* owner, TFormDM& dm) : TLineReportForm(owner, dm, ReplenishmentDetailReport()) {}

}  // namespace sales
