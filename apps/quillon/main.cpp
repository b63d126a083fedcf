#include "app/LoginForm.h"
#include "app/MainSequence.h"
#include "YB_CodeTableForms.h"
#include "AdminWindows.h"
#include "BookkeepingWindows.h"
#include "ClinicWindows.h"
#include "FrontDeskWindows.h"
#include "InventoryWindows.h"
#include "MasterDataWindows.h"
#include "PosMainForm.h"
#include "PosWindows.h"
#include "PurchasingWindows.h"
#include "ReportWindows.h"
#include "SalesWindows.h"
#include "SettlementWindows.h"
#include "RegionalInsurance.h"
#include "YB_Nation.h"
#include "ZT_SetupForm.h"

// The front-desk program: the back office's modules and start-up, with the till launcher as its
// main window.
int main(int argc, char** argv)
{
    TFormLogin::ShowAccountSetWindow = [] {
        TFormZT_Setup window;
        window.exec();
    };
    // The same registrations as the back office, so the till windows find the pickers, the
    // payment dialog and the windows they open in turn.
    RegisterAdminWindows();
    RegisterMasterDataWindows();
    RegisterPurchasingWindows();
    RegisterReportWindows();
    RegisterSalesWindows();
    RegisterClinicWindows();
    RegisterPosWindows();
    RegisterInventoryWindows();
    RegisterSettlementWindows();
    RegisterBookkeepingWindows();
    RegisterNationalCodeTableWindows();
    RegisterFrontDeskWindows();
    RegisterNationalInsurance();
    RegisterRegionalInsurance();
    return RunMainSequence(argc, argv, QStringLiteral("前台"),
                           [](TFormDM& dm) { return RunFrontDeskMainWindow(dm, QString::fromUtf8(QUILLON_DOWNLOAD_URL)); });
}
