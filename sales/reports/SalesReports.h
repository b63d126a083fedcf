// The sales reports as declarations of the line report, over the approved sales delivery notes
// (till and back office alike), less the approved sales returns of the same period where a report
// nets them, and the approved sales orders. GUI-free; the windows (XS101Form.h …) are thin.
#pragma once

#include "report/LineReport.h"

namespace sales {

const report::LineReportDeclaration& SalesSummaryReport();  // 销售开单汇总表 (TFormXS101)
const report::LineReportDeclaration& SalesDetailReport();   // 销售开单明细表 (TFormXS102)
const report::LineReportDeclaration& SalesOrderDetailReport();  // 销售订单明细表 (TFormXS002)
const report::LineReportDeclaration& PrescriptionSalesReport();  // 处方销售明细表 (TFormXS103)
const report::LineReportDeclaration& ReplenishmentDetailReport();  // 销售补货明细表 (TFormXS111)

}  // namespace sales
