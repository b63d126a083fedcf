// The pharmacists 药师信息表 and their on-duty service 药师在岗服务记录.
#pragma once

#include "QualityBooks.h"

namespace gsp {

// What sets this window apart lies in PharmacistRegister(), so behaviour is changed there rather
// than by adding members here.
class TFormGSP_YSXX_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_YSXX_List(QWidget* owner, TFormDM& dm);
};

class TFormGSP_YSXX_Add : public TRegisterEditForm {
    Q_OBJECT
public:
    TFormGSP_YSXX_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent);
};

class TFormGSP_YSZGFWJL_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_YSZGFWJL_List(QWidget* owner, TFormDM& dm);
};

// The name lookup is attached by the editExtras hook of OnDutyRegister(), not by this class.
class TFormGSP_YSZGFWJL_Add : public TRegisterEditForm {
    Q_OBJECT
public:
    TFormGSP_YSZGFWJL_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent);
};

}  // namespace gsp
