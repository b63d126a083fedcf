// The till sale's document kind: the delivery note (tables XSD_ZB, XSD_MX, XSD_JS, its trace codes
// and insurance row by DJLX "XSD", its day counter and rights of "XSD") shown by the till window,
// whose line layout, hot keys and print formats are those of "XSD_POS".
#pragma once

#include "DocumentKinds.h"

namespace till {

const DocumentKindDecl& TillSaleKind();

}  // namespace till
