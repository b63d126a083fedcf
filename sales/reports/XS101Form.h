// 销售开单汇总表 (menu XS_KD_HZB): nine groupings, ranking, chart; the line report window over its declaration (SalesReports.h).
#pragma once

#include "report/LineReportForm.h"

namespace sales {

class TFormXS101 : public TLineReportForm {
    Q_OBJECT
public:
    TFormXS101(QWidget* owner, TFormDM& dm);
};

}  // namespace sales
