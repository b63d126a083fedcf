// Fixed-asset categories (FA_Type): a flat code table whose enabled rows the asset card offers.
// The card lives in bookkeeping and opens this window by its class name.
#pragma once

#include "CodeTableDialog.h"

namespace masterdata {

CodeTableDescription AssetCategoryDescription();

}  // namespace masterdata

class TFormFA_Type : public masterdata::TCodeTableDialog {
    Q_OBJECT
public:
    TFormFA_Type(QWidget* owner, TFormDM& dm);
};
