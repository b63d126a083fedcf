/*
 * Fills the window registry with the purchasing windows, so that the program can open one by its
 * class name held as text. Three kinds of entry go in: a factory for normal use, a review creator
 * that takes the id of one document (TFormCG_THD and TFormCG_DHD), and a bill opener for each
 * purchase document kind. The registry is handed functions to call later, so nothing here builds a
 * window. Two sets of bill pickers are registered in the same pass.
 */
#include "PurchasingWindows.h"

#include "CG103Form.h"
#include "CG_CJDForm.h"
#include "CG_DHDForm.h"
#include "CG_RKDForm.h"
#include "CG_YSDForm.h"
#include "CX_YY_CKDForm.h"
#include "CG_SHDForm.h"
#include "CG_THDForm.h"
#include "CX_SK_CKDForm.h"
#include "PurchaseKinds.h"
#include "PurchaseReportForms.h"
#include "QC_KCDForm.h"
#include "SK_YPXXForm.h"

#include "session/DMForm.h"
#include "ui/WindowRegistry.h"

#include <QLineEdit>
#include <QPushButton>

// FormDM is dereferenced inside the lambdas, when a window is built, so the data module must exist
// by the time the first window opens but is not needed during registration. The names are plain
// text: a misspelt one compiles and shows up only as a window that cannot be found.
void RegisterPurchasingWindows()
{
    purchasing::RegisterUpstreamBillPickers();
    WindowRegistry::Register(QStringLiteral("TFormCG_DHD"),
                             [](QWidget* owner, const QStringList&) { return new purchasing::TFormCG_DHD(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormCG_SHD"),
                             [](QWidget* owner, const QStringList&) { return new purchasing::TFormCG_SHD(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormCG_RKD"),
                             [](QWidget* owner, const QStringList&) { return new purchasing::TFormCG_RKD(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormCG_YSD"),
                             [](QWidget* owner, const QStringList&) { return new purchasing::TFormCG_YSD(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormQC_KCD"),
                             [](QWidget* owner, const QStringList&) { return new purchasing::TFormQC_KCD(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormCG_THD"),
                             [](QWidget* owner, const QStringList&) { return new purchasing::TFormCG_THD(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormCG_CJD"),
                             [](QWidget* owner, const QStringList&) { return new purchasing::TFormCG_CJD(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormCG001"),
                             [](QWidget* owner, const QStringList&) { return new purchasing::TFormCG001(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormCG002"),
                             [](QWidget* owner, const QStringList&) { return new purchasing::TFormCG002(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormCG101"),
                             [](QWidget* owner, const QStringList&) { return new purchasing::TFormCG101(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormCG102"),
                             [](QWidget* owner, const QStringList&) { return new purchasing::TFormCG102(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormCG103"),
                             [](QWidget* owner, const QStringList&) { return new purchasing::TFormCG103(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormSK_YPXX"),
                             [](QWidget* owner, const QStringList&) { return new purchasing::TFormSK_YPXX(owner, *FormDM); });
    // TFormCG_THD is registered twice under one name, for two uses: the factory above ignores its
    // string list, while this entry hands the document's id to CreateForCheck. A window that is to
    // be opened for review needs both entries.
    WindowRegistry::RegisterReviewWindow(QStringLiteral("TFormCG_THD"), [](QWidget* owner, const QString& id) {
        return purchasing::TFormCG_THD::CreateForCheck(owner, *FormDM, id);
    });
    WindowRegistry::RegisterReviewWindow(QStringLiteral("TFormCG_DHD"), [](QWidget* owner, const QString& id) {
        return purchasing::TFormCG_DHD::CreateForCheck(owner, *FormDM, id);
    });
    purchasing::RegisterOutboundBillPickers();
    // Each kind's window opens its documents by the kind's entry of the opener's table.
    for (const DocumentKindDecl* k : purchasing::PurchaseKinds())
        WindowRegistry::RegisterBillOpener(k->windowClass, &TGoodsDocumentForm::OpenBill);
}
