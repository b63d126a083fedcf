// ARTH_DLL (Match2Fp) and eAlgDLL (CharMatch), the fingerprint matchers: SIM_MATCH names the entry
// point. options: "score" (default 100). Each call logs the first bytes of both templates.
#include "CardSim.h"

#define SIM_NAME_(x) #x
#define SIM_NAME(x) SIM_NAME_(x)

SIM_EXPORT int SIM_MATCH(const unsigned char* live, const unsigned char* stored)
{
    return call(SIM_NAME(SIM_MATCH), int(option("score", 100)), nullptr, "%s,%s", hexOf(live, 2).c_str(),
                hexOf(stored, 2).c_str());
}
