// What the reminder window counts, without a window: stock about to expire, partner and department
// certificates about to run out, members with a birthday, unsettled sales and slow-moving stock.
//
// Promises: every count is one statement with every value bound; "today" is the session date,
// never the computer's clock; a day window is a range of whole days. A department code counts
// itself and the codes below it, its "%" and "_" matching themselves; "%" counts the departments
// the operator may see. Each throws db::DbError.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

class TFormDM;

// Stock rows with available stock of medicines that have a shelf life, expiring from today to
// today + days, both included.
int CountStockNearExpiry(TFormDM& dm, const QString& department, int days);
// Suppliers' and purchasers' first-trade records with a certificate dated from today up to, not
// including, today + days: the records the partner certificate warning lists (CertificatesDue.h).
int CountPartnerCertificatesDue(TFormDM& dm, int days);
// The same over the enabled departments' three certificates.
int CountDepartmentCertificatesDue(TFormDM& dm, int days);
// Members whose birthday text ends with the lunar "mmdd" or the solar "mm-dd" of today + days:
// that one day, not the days up to it.
int CountMemberBirthdays(TFormDM& dm, int days);

struct UnsettledSales {
    int count = 0;      // approved sales with an open amount
    double amount = 0;  // their open amounts
    int days = 0;       // whole days from the oldest of them to today; 0 when there is none
};
// Approved sales with an open amount; those of the session's year only when that year has an
// approved opening stock document.
UnsettledSales ReadUnsettledSales(TFormDM& dm, const QString& department);

// Enabled medicines in stock whose approved sales of the last days (since today − days) are none
// or at most the threshold.
int CountSlowMovers(TFormDM& dm, const QString& department, int days, double threshold);
