// 可见异物检查记录: the visible foreign matter inspection record.
#pragma once

#include "QualityBooks.h"

namespace gsp {

class TFormGSP_KJYWJCJL_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_KJYWJCJL_List(QWidget* owner, TFormDM& dm);
};

class TFormGSP_KJYWJCJL_Add : public TRegisterEditForm {
    Q_OBJECT
public:
    TFormGSP_KJYWJCJL_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent);
};

}  // namespace gsp
