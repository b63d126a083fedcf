// 销售补货明细表 (menu XS_BH_MXB): the approved replenishment requests of the period per medicine
// with its last supplier, the totals row last; the line report window over its declaration.
#pragma once

#include "report/LineReportForm.h"

namespace sales {

class TFormXS111 : public TLineReportForm {
    Q_OBJECT
public:
    TFormXS111(QWidget* owner, TFormDM& dm);
};

}  // namespace sales
