/*
 * Hooks the account-set window into the login form, runs the registrations of the back office's
 * modules and hands over to the shared start-up as 后台, whose result becomes the exit code. Unlike
 * the front-desk program it adds the two Gsp registrations, leaves out the front-desk one and
 * passes no main window of its own.
 */
#include "app/LoginForm.h"
#include "app/MainSequence.h"
#include "YB_CodeTableForms.h"
#include "AdminWindows.h"
#include "BookkeepingWindows.h"
#include "ClinicWindows.h"
#include "GspApprovalWindows.h"
#include "GspRegisterWindows.h"
#include "InventoryWindows.h"
#include "MasterDataWindows.h"
#include "PosWindows.h"
#include "PurchasingWindows.h"
#include "ReportWindows.h"
#include "SalesWindows.h"
#include "SettlementWindows.h"
#include "RegionalInsurance.h"
#include "YB_Nation.h"
#include "ZT_SetupForm.h"

int main(int argc, char** argv)
{
    TFormLogin::ShowAccountSetWindow = [] {
        TFormZT_Setup window;
        window.exec();
    };
    // The registrations come first because RunMainSequence returns only with the program's exit
    // code.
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
    RegisterGspRegisterWindows();
    RegisterGspApprovalWindows();
    RegisterNationalCodeTableWindows();
    RegisterNationalInsurance();
    RegisterRegionalInsurance();
    return RunMainSequence(argc, argv, QStringLiteral("后台"));
}
