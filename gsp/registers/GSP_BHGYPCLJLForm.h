// 不合格药品处理记录: the unqualified-drug handling record, a medicine from the catalogue with its
// batch, dates and decision typed by hand.
#pragma once

#include "RegisterForms.h"

namespace gsp {

class TFormGSP_BHGYPCLJL_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_BHGYPCLJL_List(QWidget* owner, TFormDM& dm);
};

class TFormGSP_BHGYPCLJL_Add : public TRegisterEditForm {
    Q_OBJECT
public:
    TFormGSP_BHGYPCLJL_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent);
};

}  // namespace gsp
