// The purchase reports as declarations of the line report: the order summary and detail over
// approved orders (DHD), the purchase summary and detail over approved stock-ins less approved
// purchase returns (RKD, THD). GUI-free; PurchaseReportForms.h gives them their windows.
#pragma once

#include "report/LineReport.h"

namespace purchasing {

const report::LineReportDeclaration& OrderSummaryReport();     // 采购订单汇总表 (TFormCG001)
const report::LineReportDeclaration& OrderDetailReport();      // 采购订单明细表 (TFormCG002)
const report::LineReportDeclaration& PurchaseSummaryReport();  // 采购开单汇总表 (TFormCG101)
const report::LineReportDeclaration& PurchaseDetailReport();   // 采购开单明细表 (TFormCG102)

}  // namespace purchasing
