// Undoes RegisterGspRegisterWindows() for the register tests: a test that registers the windows
// leaves the registry as it found it, so that the next test (and the other database kind) starts
// with no GSP window registered.
#pragma once

#include "GSP_CYDWForm.h"
#include "GSP_YPJSBGDForm.h"
#include "GSP_YSDForm.h"
#include "GSP_ZYYPZDFHJLForm.h"
#include "LedgerForms.h"
#include "QualityBooks.h"
#include "RecordView.h"
#include "RegisterFrame.h"
#include "ui/WindowRegistry.h"

#include <QString>

namespace registerwindows {

// Every class RegisterGspRegisterWindows() registers: each register's list and edit, the month
// sheet and the records.
inline QStringList GspRegisterWindowClasses()
{
    using namespace gsp;
    QStringList out;
    for (const RegisterDescription* d : {&DestructionRegister(), &LossApprovalRegister(), &HandlingRegister(),
                                         &RecallRegister(), &RetrievalRegister(), &CollectionRegister(),
                                         &RejectionReport(), &CarrierRegister(), &DriverRegister(),
                                         &VehicleRegister(), &TransportNoteList(), &BinFillingRegister(),
                                         &BinClearingRegister()})
        out << d->listClass() << d->editClass();
    out << QStringLiteral("TFormGSP_WSDJLB_List");
    out << QualityBookWindowClasses();
    out << LedgerWindowClasses();
    for (const RecordDescription* r : PurchaseRecords())
        out << r->listClass();
    for (const RecordDescription* r : TransferRecords())
        out << r->listClass();
    out << QStringLiteral("TFormGSP_YPCLXSJL_List");
    for (const RecordDescription* r : SalesRecords())
        out << r->listClass();
    return out;
}

inline void UnregisterGspRegisterWindows()
{
    for (const QString& c : GspRegisterWindowClasses())
        WindowRegistry::Unregister(c);
}

}  // namespace registerwindows
