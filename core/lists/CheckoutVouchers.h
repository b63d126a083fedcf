// What the till hands the checkout payment dialog for its vouchers, among a picker request's
// arguments ("VoucherServices"): the voucher rules and the coupon service live with the till, the
// dialog in the settlement library, so both name this one metatype.
#pragma once

#include <QMetaType>
#include <QString>
#include <functional>

struct CheckoutVoucherAllowance {
    bool tierDefined = false;  // some spend threshold is in use
    double threshold = 0;      // of the tier reached; 0: none reached
    double allowed = 0;        // what vouchers may pay
    QString reached;           // " 消费已满…元，可抵扣代金券…元。"
    QString next;              // "若再消费…元，即可抵扣代金券…元。"; empty without one
};

struct CheckoutVoucherCheck {
    bool accepted = false;
    double value = 0;
    QString message;  // why not
};

struct CheckoutVoucherServices {
    // The allowance of a base amount under the spend thresholds.
    std::function<CheckoutVoucherAllowance(double base)> allowance;
    // A paper voucher number tested for today.
    std::function<CheckoutVoucherCheck(const QString& number)> checkVoucher;
    // A WeChat coupon's value; false when the service gives none.
    std::function<bool(const QString& code, double& value)> couponValue;
    bool isSet() const { return bool(allowance); }
};

Q_DECLARE_METATYPE(CheckoutVoucherServices)
