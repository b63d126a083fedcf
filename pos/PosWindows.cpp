#include "PosWindows.h"

#include "XS_THD_POSForm.h"
#include "XS_XSD_POSForm.h"
#include "members/HY_Card_ListForm.h"
#include "members/HY_Card_SaleForm.h"
#include "members/InputCardForm.h"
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
    RegisterVoucherWindows();
    sms::RegisterSmsService();
    RegisterInputCardPicker();
    RegisterCardSaleWindow();
    RegisterCardListWindow();
}
