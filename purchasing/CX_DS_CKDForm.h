// The 舵手软件 twin of the upstream outbound-bill picker (CX_YY_CKDForm.h).
#pragma once

#include "CX_YY_CKDForm.h"

namespace purchasing {

class TFormCX_DS_CKD : public TUpstreamBillPicker {
    Q_OBJECT
public:
    TFormCX_DS_CKD(QWidget* owner, TFormDM& dm, const QString& deptCode);
};

}  // namespace purchasing
