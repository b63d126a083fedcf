// The customer flow of a period per day or per handler name, without a window: approved sales
// less approved returns by their headers (ZJE, ZCB, ZML) and their counts (one document, one
// visit), the members' part (customers of DWLX 3), average tickets, the members' share and the
// margin rate; the totals row "合计" sorts by its text among the rows.
#pragma once

#include "report/ReportScope.h"
#include "report/ResultTable.h"

class TFormDM;

namespace sales {

enum class FlowGroup { Day, Handler };
// "销售日期" or "经办人": the item column's title.
QString FlowGroupTitle(FlowGroup group);
// XM … MLE; ZCB, MLL and MLE are cost columns.
QList<ResultColumn> CustomerFlowColumns(FlowGroup group);
// The seven lines of the window's note, which define the columns.
QStringList CustomerFlowNote();
void ReadCustomerFlow(TFormDM& dm, const report::ReportScope& scope, FlowGroup group, ResultTable& out);

}  // namespace sales
