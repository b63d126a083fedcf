// 药品不良反应/事件报告: the adverse drug reaction/event report, a large edit window of
// groups and two page controls of medicines.
#pragma once

#include "QualityBooks.h"

namespace gsp {

class TFormGSP_YPBLFYBG_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_YPBLFYBG_List(QWidget* owner, TFormDM& dm);
};

class TFormGSP_YPBLFYBG_Add : public TRegisterEditForm {
    Q_OBJECT
public:
    TFormGSP_YPBLFYBG_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent);
};

}  // namespace gsp
