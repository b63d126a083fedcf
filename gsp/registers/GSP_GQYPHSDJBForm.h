// 过期药品回收登记表: the expired-drug recovery register.
#pragma once

#include "QualityBooks.h"

namespace gsp {

// Its constructor, like that of the edit window below, passes ExpiredRecoveryRegister() to the
// base, so both share one description.
class TFormGSP_GQYPHSDJB_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_GQYPHSDJB_List(QWidget* owner, TFormDM& dm);
};

class TFormGSP_GQYPHSDJB_Add : public TRegisterEditForm {
    Q_OBJECT
public:
    TFormGSP_GQYPHSDJB_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent);
};

}  // namespace gsp
