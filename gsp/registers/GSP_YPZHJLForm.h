// 药品召回记录 and 药品追回记录: the drug recall and retrieval records, one design over two tables
// that differ in their captions, their enterprise column and whether it is required.
#pragma once

#include "RegisterForms.h"

namespace gsp {

class TFormGSP_YPZHJL_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_YPZHJL_List(QWidget* owner, TFormDM& dm);
};

class TFormGSP_YPZHJL_Add : public TRegisterEditForm {
    Q_OBJECT
public:
    TFormGSP_YPZHJL_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent);
};

class TFormGSP_YPZHJL2_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_YPZHJL2_List(QWidget* owner, TFormDM& dm);
};

class TFormGSP_YPZHJL2_Add : public TRegisterEditForm {
    Q_OBJECT
public:
    TFormGSP_YPZHJL2_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent);
};

}  // namespace gsp
