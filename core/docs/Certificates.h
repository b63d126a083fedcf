// The GSP checks at document entry: approved suppliers, approved purchasers, approved medicines,
// with every certificate still valid on the document's date. True means the document must refuse
// the partner or medicine (the user has been told why, or, with 'pending', the message is kept
// there for the window to show after the posting's rollback).
#pragma once

#include "db/Db.h"

#include <QDate>
#include <QString>

class QWidget;
struct PendingMessage;

struct CertificateCheck {
    db::Connection& connection;
    bool gspCheck;    // the account set's strict GSP option: a missing approval refuses too
    QWidget* owner;
    PendingMessage* pending = nullptr;  // inside a posting: where the refusal is kept instead of shown
};

bool CheckSupplierCertificates(const CertificateCheck& c, const QString& partnerCode, int partnerType, const QDate& documentDate);
bool CheckCustomerCertificates(const CertificateCheck& c, const QString& partnerCode, int partnerType, const QDate& documentDate);
bool CheckFirstMedicineApproval(const CertificateCheck& c, const QString& drugCode, bool needsApproval);
