// 报废药品销毁表: the scrapped-drug destruction register, the plainest register on the frame.
#pragma once

#include "RegisterForms.h"

namespace gsp {

class TFormGSP_BFYPXHB_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_BFYPXHB_List(QWidget* owner, TFormDM& dm);
};

class TFormGSP_BFYPXHB_Add : public TRegisterEditForm {
    Q_OBJECT
public:
    TFormGSP_BFYPXHB_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent);
};

}  // namespace gsp
