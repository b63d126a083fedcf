#include "RegionalInsurance.h"

#include "YB_HgdForm.h"
#include "YB_ArmyForm.h"
#include "YB_HuaBeiForm.h"
#include "YB_NeimengguForm.h"
#include "YB_WondersForm.h"
#include "YB_Wonders_JxcForm.h"
#include "YB_YinhaiForm.h"
#include "YB_YinhaiReportForms.h"
#include "YB_InSoftForm.h"
#include "YB_ChinaSoftForm.h"
#include "YB_NeuSoftForm.h"
#include "YB_NeuSoftReportForms.h"
#include "YB_YLZForm.h"
#include "YB_QrcodeForm.h"

#include "session/DMForm.h"
#include "session/InsuranceModules.h"

void RegisterRegionalInsurance()
{
    InsuranceModules::Register(insurance::kYinhai, [] { return std::make_unique<TFormYB_Yinhai>(*FormDM); });
    InsuranceModules::Register(QStringLiteral("哈工大"), [] { return std::make_unique<TFormYB_Hgd>(*FormDM); });
    InsuranceModules::Register(QStringLiteral("浙大网新"), [] { return std::make_unique<TFormYB_InSoft>(*FormDM); });
    InsuranceModules::Register(QStringLiteral("中软"), [] { return std::make_unique<TFormYB_ChinaSoft>(*FormDM); });
    InsuranceModules::Register(QStringLiteral("东软(兵团)"), [] { return std::make_unique<TFormYB_Army>(*FormDM); });
    InsuranceModules::Register(QStringLiteral("东软(赤峰)"), [] { return std::make_unique<TFormYB_Neimenggu>(*FormDM); });
    InsuranceModules::Register(QStringLiteral("华倍"), [] { return std::make_unique<TFormYB_HuaBei>(*FormDM); });
    InsuranceModules::Register(QStringLiteral("万达"), [] { return std::make_unique<TFormYB_Wonders>(*FormDM); });
    InsuranceModules::Register(QStringLiteral("东软(重庆)"), [] { return std::make_unique<TFormYB_NeuSoft>(*FormDM); });
    InsuranceModules::Register(QStringLiteral("易联众"), [] {
        auto module = std::make_unique<TFormYB_YLZ>(*FormDM);
        module->Init();
        return module;
    });
    RegisterQrcodeWindow();
    RegisterYinhaiReportWindows();
    RegisterNeuSoftReportWindows();
    RegisterWondersJxcWindow();
}
