// 制度检查考核记录: the rules inspection and assessment record.
#pragma once

#include "QualityBooks.h"

namespace gsp {

class TFormGSP_ZDJCKHJL_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_ZDJCKHJL_List(QWidget* owner, TFormDM& dm);
};

class TFormGSP_ZDJCKHJL_Add : public TRegisterEditForm {
    Q_OBJECT
public:
    TFormGSP_ZDJCKHJL_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent);
};

}  // namespace gsp
