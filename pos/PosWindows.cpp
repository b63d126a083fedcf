#include "PosWindows.h"

#include "XS_THD_POSForm.h"
#include "XS_XSD_POSForm.h"
#include "members/HY_Card_ListForm.h"
#include "members/HY_Card_SaleForm.h"
#include "devices/Capture.h"
#include "devices/FingerprintForm.h"
#include "devices/SignForm.h"
#include "members/HY_DFDForm.h"
#include "members/HYForm.h"
#include "members/InputCardForm.h"
#include "shift/XS201Form.h"
#include "shift/XS202Form.h"
#include "shift/XS203Form.h"
#include "shift/XS204Form.h"
#include "shift/XS_JBDForm.h"
#include "sms/SendSMSForm.h"
#include "sms/SmsService.h"
#include "vouchers/DJQ_MainForm.h"

#include "session/DMForm.h"
#include "ui/WindowRegistry.h"

// Each window of this library registers here as it is built; until then its menu items stay disabled.
void RegisterPosWindows()
{
    // Arguments after the owner: the sale's number (CreateWithID), or an empty number and the
    // prescription a new sale starts from (CreateForPrescription).
    WindowRegistry::Register(QStringLiteral("TFormXS_XSD_POS"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        if (!a.value(0).trimmed().isEmpty())
            return TFormXS_XSD_POS::CreateWithID(owner, *FormDM, a.value(0));
        if (!a.value(1).trimmed().isEmpty())
            return TFormXS_XSD_POS::CreateForPrescription(owner, *FormDM, a.value(1));
        return new TFormXS_XSD_POS(owner, *FormDM);
    });
    // The till return: a number (CreateWithID, the shift lists), else a new return.
    WindowRegistry::Register(QStringLiteral("TFormXS_THD_POS"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        if (!a.value(0).trimmed().isEmpty())
            return TFormXS_THD_POS::CreateWithID(owner, *FormDM, a.value(0));
        return new TFormXS_THD_POS(owner, *FormDM);
    });
    // The handover's place ("后台" from the menu, "前台" from the front desk) goes into its log texts.
    WindowRegistry::Register(QStringLiteral("TFormXS_JBD"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        return TFormXS_JBD::CreateFor(owner, a.value(0).isEmpty() ? QStringLiteral("后台") : a.value(0));
    });
    WindowRegistry::Register(QStringLiteral("TFormXS201"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormXS201(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormXS202"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormXS202(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormXS203"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormXS203(owner, *FormDM); });
    RegisterShiftBreakdown();
    RegisterSignDialog();
    capture::RegisterCapture();
    RegisterFingerprintDialog();
    RegisterVoucherWindows();
    sms::RegisterSmsService();
    RegisterSendSmsWindows();
    RegisterInputCardPicker();
    RegisterCardSaleWindow();
    RegisterCardListWindow();
    RegisterRedemptionWindow();
    RegisterMembersWindow();
}
