/*
 * Enters the quality windows in the window registry under their class names, so that they can be
 * opened by name. Some groups are entered through their own registration functions, the others by
 * the factories written here.
 */
#include "GspQualityWindows.h"

#include "GSP_DocForm.h"
#include "GSP_JXQYPGZJLForm.h"
#include "GSP_JYPZForm.h"
#include "GSP_JgmQueryForm.h"
#include "GSP_RYZZForm.h"
#include "GSP_SJXGJLForm.h"
#include "GSP_TraceCodeUploadForm.h"
#include "GSP_ZJGQTXForm.h"
#include "GSP_ZLDAForm.h"

#include "session/DMForm.h"
#include "ui/WindowRegistry.h"

namespace gsp {

void RegisterGspQualityWindows()
{
    RegisterNearExpiryWindows();
    RegisterDataChangeWindows();
    // The factory runs when the window is asked for, so FormDM has to be set by then but not yet
    // at registration. The arguments are ignored, as in the other factories of this function; a
    // new window gets only its owner and the data module.
    WindowRegistry::Register(QStringLiteral("TFormGSP_TraceCodeUpload"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormGSP_TraceCodeUpload(owner, *FormDM);
    });
    RegisterQualityFileWindows();
    RegisterSupplierStaffWindows();
    RegisterSupplierVarietyWindows();
    WindowRegistry::Register(QStringLiteral("TFormGSP_JgmQuery"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormGSP_JgmQuery(owner, *FormDM);
    });
    WindowRegistry::Register(QStringLiteral("TFormGSP_ZJGQTX_QY"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormGSP_ZJGQTX_QY(owner, *FormDM);
    });
    WindowRegistry::Register(QStringLiteral("TFormGSP_ZJGQTX_BM"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormGSP_ZJGQTX_BM(owner, *FormDM);
    });
    WindowRegistry::Register(QStringLiteral("TFormGSP_Doc"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormGSP_Doc(owner, *FormDM);
    });
}

}  // namespace gsp
