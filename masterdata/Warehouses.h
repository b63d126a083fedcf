// Warehouses (BM_CK) of the departments that may hold stock: never of a clinic section, and only
// of the departments the operator may see.
#pragma once

#include "CodeTableForm.h"

namespace masterdata {
CodeTableDescription WarehouseDescription(const TFormDM& dm);
}  // namespace masterdata

class TFormZL_CK : public masterdata::TCodeTableForm {
    Q_OBJECT
public:
    TFormZL_CK(QWidget* owner, TFormDM& dm);

protected:
    void layoutChanged() override;
};
