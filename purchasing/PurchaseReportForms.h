// The purchase report windows, each one declaration on the line report window: 采购订单汇总表,
// 采购订单明细表, 采购开单汇总表, 采购开单明细表 (menu CG_DD_HZB, CG_DD_MXB, CG_KD_HZB, CG_KD_MXB).
#pragma once

#include "report/LineReportForm.h"

namespace purchasing {

class TFormCG001 : public TLineReportForm {
    Q_OBJECT
public:
    TFormCG001(QWidget* owner, TFormDM& dm);
};

class TFormCG002 : public TLineReportForm {
    Q_OBJECT
public:
    TFormCG002(QWidget* owner, TFormDM& dm);
};

class TFormCG101 : public TLineReportForm {
    Q_OBJECT
public:
    TFormCG101(QWidget* owner, TFormDM& dm);
};

class TFormCG102 : public TLineReportForm {
    Q_OBJECT
public:
    TFormCG102(QWidget* owner, TFormDM& dm);
};

}  // namespace purchasing
