// The borrowing reports as line-report declarations: 借入药品明细表 (goods borrowed in and given
// back) and 借出药品明细表 (goods lent out and taken back), per medicine the period's and the
// cumulative quantities and what is still outstanding. Read from the approved other inbound and
// outbound documents by their LX; the stock rows are not read.
#pragma once

#include "report/LineReport.h"

namespace reports {

const report::LineReportDeclaration& BorrowedInReport();
const report::LineReportDeclaration& LentOutReport();

}  // namespace reports
