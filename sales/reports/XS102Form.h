// 销售开单明细表 (menu XS_KD_MXB): per medicine with the available stock, ranking; the line report window over its declaration (SalesReports.h).
#pragma once

#include "report/LineReportForm.h"

namespace sales {

class TFormXS102 : public TLineReportForm {
    Q_OBJECT
public:
    TFormXS102(QWidget* owner, TFormDM& dm);
};

}  // namespace sales
