#include "RegionalInsurance.h"

#include "YB_ArmyForm.h"
#include "YB_HuaBeiForm.h"
#include "YB_NeimengguForm.h"
#include "YB_YinhaiForm.h"

#include "session/DMForm.h"
#include "session/InsuranceModules.h"

void RegisterRegionalInsurance()
{
    InsuranceModules::Register(insurance::kYinhai, [] { return std::make_unique<TFormYB_Yinhai>(*FormDM); });
    InsuranceModules::Register(QStringLiteral("东软(兵团)"), [] { return std::make_unique<TFormYB_Army>(*FormDM); });
    InsuranceModules::Register(QStringLiteral("东软(赤峰)"), [] { return std::make_unique<TFormYB_Neimenggu>(*FormDM); });
    InsuranceModules::Register(QStringLiteral("华倍"), [] { return std::make_unique<TFormYB_HuaBei>(*FormDM); });
}
