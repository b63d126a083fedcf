// Which certificates are about to run out or have run out: the one rule that the certificate
// warning windows list by and the start-up reminder counts by, so that a count and the list it
// opens always agree.
//
// A certificate's expiry is a text column: a date ("2024-05-09", also "2024-5-9": read as the
// document-entry check reads it), "长期" (never expires), "-" (none) or nothing. Only a text that
// reads as a date ever counts; "today" is the session's business date. Every value is bound.
#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace db {
class Connection;
}
class TFormDM;

struct CertificateWindow {
    QDate today;
    int days = 30;       // the not-expired list: from today up to, not including, today + days
    bool limited = true;  // false: no upper bound (every certificate not yet expired)
    bool expired = false; // true: dated before today
};

// Whether one certificate text falls in the window.
bool CertificateDue(const QString& text, const CertificateWindow& window);

// One certificate of a partner or department in the window.
struct DueCertificate {
    QString table;  // "GSP_FirstEnterprise", "GSP_Customer", "BM_BM": whose record it is
    QString BM, MC, DZ, DH, LXR;
    QString ZJLX;  // the certificate's name
    QString ZJXQ;  // its column's text
};

// The suppliers' certificates (GSP_FirstEnterprise), then the purchasers' (GSP_Customer), each in
// the column order XQ1..XQ9, XQ0, XQ10; a record whose partner is gone is not read. Partners of
// any state, kind or flag.
QList<DueCertificate> PartnerCertificatesDue(db::Connection& c, const CertificateWindow& window);
// The enabled departments' certificates, by XQ1, XQ2, XQ3.
QList<DueCertificate> DepartmentCertificatesDue(db::Connection& c, const CertificateWindow& window);

// The names of the certificate columns, as the warning windows show them.
QString PartnerCertificateName(const QString& column);
QString DepartmentCertificateName(const QString& column);

// The reminder's window: not expired, from the session date for the days given.
CertificateWindow ReminderWindow(const TFormDM& dm, int days);
