// The vouchers of an approved payroll month without a window: the accrual ("JTGZ": net pay as
// wage expense against wages payable, income tax as tax expense against tax payable) and the
// payment ("ZFGZ": wages payable against the chosen cash or bank account), both approved and
// numbered with the source digit "3", and their deletion in reverse order. Each is one
// transaction that first claims the month header by its flags, so a second workstation writes
// nothing.
#pragma once

#include "Payroll.h"

#include <QDate>
#include <QList>
#include <QString>

namespace payroll {

struct VoucherRequest {
    QString year, month;  // the texts of the month's header
    QDate today;          // the session date
    QString operatorCode, operatorName;
};

// The account the payment is made from (a BM_KM row).
struct PaymentAccount {
    QString path;      // ID: level codes separated by ","
    QString code;      // BM
    QString fullName;  // QC
};

struct VoucherOutcome : Outcome {
    QString number;
};

// The month's last day, or today when that is earlier.
QDate AccrualDate(const QString& year, const QString& month, const QDate& today);

VoucherOutcome MakeAccrual(db::Connection& c, const VoucherRequest& request);
VoucherOutcome MakePayment(db::Connection& c, const VoucherRequest& request, const PaymentAccount& account);

// Why the voucher cannot be deleted now (the payment voucher first, a voucher gone); empty when
// the deletion may be asked for.
QString AccrualDeletionRefusal(db::Connection& c, const QString& year, const QString& month);
QString PaymentDeletionRefusal(db::Connection& c, const QString& year, const QString& month);
Outcome DeleteAccrual(db::Connection& c, const QString& year, const QString& month);
Outcome DeletePayment(db::Connection& c, const QString& year, const QString& month);

// KMBM of line 2 of the month's payment voucher (the account paid from); empty when none.
QString PaidFromAccount(db::Connection& c, const QString& paymentNumber);

}  // namespace payroll
