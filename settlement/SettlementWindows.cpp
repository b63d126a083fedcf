#include "SettlementWindows.h"

#include "AssignJE1Form.h"
#include "AssignJE2Form.h"

// Each window of this library registers here as it is built; until then its menu items stay disabled.
void RegisterSettlementWindows()
{
    settlement::RegisterCheckoutPayment();
    settlement::RegisterSettlementAllocation();
}
