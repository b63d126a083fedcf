// The prescription assistant: the function expander's actions for the outside prescription
// platform named by [YB] RxPlatform (submit a prescription, the code a patient scans, the platform
// prescription's pictures). It works whichever insurance vendor is configured, so it is not a
// vendor module's call: the national client registers the one assistant at start and callers look
// it up here.
#pragma once

#include "session/InsuranceModules.h"

#include <functional>
#include <memory>

class PrescriptionAssistant {
public:
    virtual ~PrescriptionAssistant() = default;
    // Each is true when an answer came back; the answer's code "0" is the platform's success.
    // Never inside a transaction.
    // "TrxSubmit": sends the prescription.
    virtual bool MiTrxSubmit(const QString& prescriptionNumber, AssistantAnswer& answer) = 0;
    // "TrxCreateQrcode": the code for the patient to scan, by prescription and department.
    virtual bool MiTrxCreateQrcode(const QString& prescriptionNumber, const QString& deptCode,
                                   AssistantAnswer& answer) = 0;
    // "TrxDownloadImage": the platform prescription's pictures, by its number (hi_rxno).
    virtual bool MiTrxDownloadImage(const QString& hiRxno, AssistantAnswer& answer) = 0;
};

namespace PrescriptionAssistants {
using Factory = std::function<std::unique_ptr<PrescriptionAssistant>()>;
void Register(Factory factory);
void Unregister();
// The registered assistant, or null when none is.
std::unique_ptr<PrescriptionAssistant> Create();
// The same, telling the owner "处方助手尚未提供！" when none is registered.
std::unique_ptr<PrescriptionAssistant> Require(QWidget* owner);
}  // namespace PrescriptionAssistants
