// 借入药品明细表 and 借出药品明细表 (menu KC_JRMXB, KC_JCMXB): the borrowing declarations on the line
// report window (period, permitted departments, category, 条件, export, the plain A4 print, the
// picture on a double click).
#pragma once

#include "report/LineReportForm.h"

class TFormKc101 : public TLineReportForm {
    Q_OBJECT
public:
    TFormKc101(QWidget* owner, TFormDM& dm);
};

class TFormKc102 : public TLineReportForm {
    Q_OBJECT
public:
    TFormKc102(QWidget* owner, TFormDM& dm);
};
