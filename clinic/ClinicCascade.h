// What the clinic's registration and prescription share, without a window: the department,
// clinic-section and doctor cascade over a header, and the patient filled from a partner.
//
// The cascade writes only on a user's choice: while a stored header is being loaded it reloads the
// lists for the stored codes and leaves every stored value as it is.
#pragma once

#include "db/RowSet.h"

#include <QString>

class GoodsDocument;
class QWidget;
class TFormDM;

namespace clinic {

struct CascadeOptions {
    bool handlers = false;  // the registration's handlers ("销售岗,结算岗") follow the department
    bool prescriber = false;  // the prescription's CFYS and SFYS follow the doctor
};

class ClinicCascade {
public:
    ClinicCascade(TFormDM& dm, GoodsDocument& doc, CascadeOptions options);

    // The departments the operator may see, clinic sections left out.
    void LoadDepartments();
    // The lists for the stored department and section; nothing written (a load).
    void ReloadLists();

    // A department chosen: sections (and handlers) reloaded; BMMC, the first section and through
    // it the first doctor. The registration's handler is emptied when the code differs. An empty
    // code only reloads the lists.
    void DepartmentChosen(const QString& code);
    // A section chosen: KSMC, KSLB, doctors reloaded and the first of them chosen.
    void SectionChosen(const QString& code);
    // A doctor chosen: YSMC, YSNO (and CFYS, SFYS).
    void DoctorChosen(const QString& code);
    // A handler chosen: JBRMC.
    void HandlerChosen(const QString& code);

    RowSet departments;
    RowSet sections;
    RowSet doctors;
    RowSet handlers;

private:
    void reloadSections(const QString& dept);
    void reloadDoctors(const QString& section);

    TFormDM& dm_;
    GoodsDocument& doc_;
    CascadeOptions options_;
};

// The row of a code in a lookup (BM), or -1.
int FindCode(const RowSet& rows, const QString& code);

// The patient of a partner into the header: BM, XM, XB ("男" when it has none), NL "成人", DZ, and
// DH as its telephone, a blank and its mobile. An unknown code empties code, name and address
// and leaves the telephone a blank.
void FillPatient(GoodsDocument& doc, const QString& partnerCode);

// The partner a typed patient text names: BM equal to it or JP containing it, within the
// operator's departments on LLBM when members are limited to them. None: "无符合条件的客户！"
// and an empty code (found false); several: the match list (cancelled: false, nothing chosen).
// True with the code when one was found or chosen.
bool FindPatient(TFormDM& dm, QWidget* owner, const QString& text, QString& code, bool& found);

}  // namespace clinic
