// The purchase order window "采购订货单" (kind DHD) on the purchase frame.
#pragma once

#include "PurchaseFrame.h"

namespace purchasing {

// The order's kind: its tables, labels, quantity name and buyer post.
DocKind PurchaseOrderKind();

class TFormCG_DHD : public TPurchaseDocumentForm {
    Q_OBJECT
public:
    TFormCG_DHD(QWidget* owner, TFormDM& dm, bool asTab = true);
};

}  // namespace purchasing
