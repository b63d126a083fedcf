#include "app/LoginForm.h"
#include "app/MainSequence.h"
#include "AdminWindows.h"
#include "MasterDataWindows.h"
#include "PurchasingWindows.h"
#include "ReportWindows.h"
#include "ZT_SetupForm.h"

int main(int argc, char** argv)
{
    TFormLogin::ShowAccountSetWindow = [] {
        TFormZT_Setup window;
        window.exec();
    };
    RegisterAdminWindows();
    RegisterMasterDataWindows();
    RegisterPurchasingWindows();
    RegisterReportWindows();
    return RunMainSequence(argc, argv, QStringLiteral("后台"));
}
