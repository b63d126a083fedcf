#include "SettlementWindows.h"

// Each window of this library registers here as it is built; until then its menu items stay disabled.
void RegisterSettlementWindows() {}
