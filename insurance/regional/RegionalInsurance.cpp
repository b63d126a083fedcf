#include "RegionalInsurance.h"

#include "YB_HgdForm.h"
#include "YB_YinhaiForm.h"

#include "session/DMForm.h"
#include "session/InsuranceModules.h"

void RegisterRegionalInsurance()
{
    InsuranceModules::Register(insurance::kYinhai, [] { return std::make_unique<TFormYB_Yinhai>(*FormDM); });
    InsuranceModules::Register(QStringLiteral("哈工大"), [] { return std::make_unique<TFormYB_Hgd>(*FormDM); });
}
