// The clinic's prescription (kind CFD, written with the medical record): the prescription document
// of the pharmacy with the clinic's rules. It is often written for a registration, whose patient,
// department, section and doctor it takes and whose prescribed flag KF its approval sets; its
// lines count the clinic's numeric frequency codes. The rules here know no widget.
//
// Approval sets SH "T" and SFZT "4", unapproval SH "F" and SFZT "1"; both claim the header's SH
// first and set KF of the registration named by the stored ID_GHD in the same transaction. A
// dispensed prescription (YY "T") is not unapproved: its sale stands on it.
#pragma once

#include "ClinicCascade.h"
#include "PrescriptionLines.h"
#include "Prescription.h"

#include <memory>
#include <optional>

class QWidget;
class TFormDM;

namespace clinic {

// Times a day of a clinic frequency code: "11" to "14" give 1 to 4, any other 0.
int ClinicTimesPerDay(const QString& code);

class ClinicPrescription {
public:
    using LoadResult = GoodsDocument::LoadResult;

    ClinicPrescription(TFormDM& dm, QWidget* owner);
    ClinicPrescription(const ClinicPrescription&) = delete;
    ClinicPrescription& operator=(const ClinicPrescription&) = delete;

    GoodsDocument& document() { return *doc_; }
    ClinicCascade& cascade() { return *cascade_; }
    PrescriptionLines& lines() { return *lines_; }
    // The enabled treatment types (BM_YLLB) by code.
    RowSet& medicalTypes() { return types_; }

    // Loads the number (See; Add for a new one; SEE_ALL_DJ for another maker's). A new one: ZDR,
    // the operator's department, SFZT "1", med_type "11", SH/YY/YJ "F", the server's time, one
    // line; a clinic-section operator's own section with the operator as doctor, else the
    // department's first section and its first doctor. A stored one keeps its values.
    LoadResult Load(const QString& id);
    // The next number of the operator's counter, loaded as a new prescription.
    LoadResult New();
    // A new prescription for the registration: its patient, department, section and doctor through
    // the cascade, and ID_GHD. False when there is no such registration (nothing copied).
    bool TakeRegistration(const QString& registrationId);
    bool isOpen() const { return doc_->isOpen(); }
    bool approved() const { return doc_->approved(); }

    // A department, section or doctor chosen; the stock box's department follows the department.
    void DepartmentChosen(const QString& code);
    // A line's field changed: the total rule for YL, PCBM, PCMC, TS and JL.
    void LineFieldChanged(int row, const QString& field);
    // A code typed into the frequency (PCBM), dose unit (DW) or usage (YF) cell: one match in its
    // table fills the line, else the code picker with the text; an empty frequency empties PCMC.
    // True when the line was filled.
    bool CodeTyped(int row, const QString& field, const QString& typed);
    // The column's button: the code picker without a filter.
    bool CodePicked(int row, const QString& field);

    // The checks (name, sex, telephone, diagnosis, department, section, doctor), empty lines
    // dropped, a line without total refused, lines renumbered; header and lines in one transaction.
    DocResult Save(bool silent, QWidget* owner);
    // The state changes (approval saves first, silently). Failures are told after the rollback.
    DocResult Approve(QWidget* owner);
    DocResult Unapprove(QWidget* owner);

private:
    void newDefaults(GoodsDocument& d);
    DocResult changeState(bool approve, QWidget* owner);

    TFormDM& dm_;
    std::unique_ptr<GoodsDocument> doc_;
    std::unique_ptr<ClinicCascade> cascade_;
    std::unique_ptr<PrescriptionLines> lines_;
    RowSet types_;
};

}  // namespace clinic
