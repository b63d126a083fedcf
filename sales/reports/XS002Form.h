// 销售订单明细表 (menu XS_DD_MXB): ordered, delivered and open per medicine; the line report window over its declaration (SalesReports.h).
#pragma once

#include "report/LineReportForm.h"

namespace sales {

class TFormXS002 : public TLineReportForm {
    Q_OBJECT
public:
    TFormXS002(QWidget* owner, TFormDM& dm);
};

}  // namespace sales
