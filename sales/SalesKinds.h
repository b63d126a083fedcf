// The sales document kinds: the delivery note (XSD), the return (XTD), the sales order (XDD) and
// the replenishment request (BHD), each declared once and registered by its code.
#pragma once

#include "DocumentKinds.h"

#include <QList>

namespace sales {

const DocumentKindDecl& DeliveryNoteKind();
const DocumentKindDecl& SalesReturnKind();
const DocumentKindDecl& SalesOrderKind();
const DocumentKindDecl& ReplenishmentKind();
QList<const DocumentKindDecl*> SalesKinds();

// The refusal of deleting a document that has an insurance settlement record.
extern const QString kInsuranceKeepsDocument;

}  // namespace sales
