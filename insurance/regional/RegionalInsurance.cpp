#include "RegionalInsurance.h"

#include "YB_WondersForm.h"
#include "YB_YinhaiForm.h"

#include "session/DMForm.h"
#include "session/InsuranceModules.h"

void RegisterRegionalInsurance()
{
    InsuranceModules::Register(insurance::kYinhai, [] { return std::make_unique<TFormYB_Yinhai>(*FormDM); });
    InsuranceModules::Register(QStringLiteral("万达"), [] { return std::make_unique<TFormYB_Wonders>(*FormDM); });
}
