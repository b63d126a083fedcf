// The consultation desk's lists, without a window: the registrations (GHD_ZB) and the
// prescriptions (CFD_ZB) of a period with their state names, and what the desk lets a row do.
// Every typed value is bound; name, address and telephone match anywhere in the text.
#pragma once

#include <QDate>
#include <QString>

class RowSet;
class TFormDM;

namespace clinic {

enum class DeskList { Registrations, Prescriptions };

struct DeskFilter {
    QDate from;
    QDate to;
    QString dept = QStringLiteral("%");     // "%": the operator's departments, else the code and those below
    QString section = QStringLiteral("%");  // "%": any
    QString number;                         // exact
    QString name, address, phone;           // contained
    int approval = 0;                       // 0 all, 1 unapproved, 2 approved
    int state = 0;                          // KF (registrations) or YY (prescriptions): 0 all, 1 "F", 2 "T"
};

// The list of the filter ordered by RQ and ID, every column of the table with SHMC and KFMC
// (registrations) or YYMC (prescriptions).
void OpenDeskList(TFormDM& dm, RowSet& rows, DeskList list, const DeskFilter& filter);

// 开方: a registration not yet prescribed. 发药: an approved prescription not yet dispensed.
bool CanPrescribe(const RowSet& registrations, int row);
bool CanDispense(const RowSet& prescriptions, int row);

}  // namespace clinic
