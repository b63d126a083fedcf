// The 舵手软件 twin of the 用友软件 bill picker (CX_YY_CKDForm.h).
#pragma once

#include "CX_YY_CKDForm.h"

namespace purchasing {

class TFormCX_DS_CKD : public TFormCX_YY_CKD {
    Q_OBJECT
public:
    TFormCX_DS_CKD(QWidget* owner, TFormDM& dm, const QString& deptCode);
};

}  // namespace purchasing
