// The voucher side of the till's checkout, without a window: the allowance worked out at opening
// under the spend-threshold promotion, the rules for typing on the voucher row, and the entry of a
// paper voucher or the sale's one WeChat coupon. It edits the checkout's lines only through the
// checkout, so every accepted entry ends in one recalculation.
//
// Promises: the voucher row never receives more than the allowance; a refused entry leaves every
// row unchanged; a paper voucher number is on the row at most once and a coupon code once per sale,
// and entering one kind keeps the other's numbers, so the posting marks every voucher the amount
// counts. Boxes go to the owner, outside any transaction (none is open here).
#pragma once

#include "CheckoutPayment.h"
#include "lists/CheckoutVouchers.h"

#include <QString>

class RowSet;

namespace settlement {

namespace method_kind {
constexpr int Voucher = 4;
}

class CheckoutVouchers {
public:
    CheckoutVouchers(QWidget* owner, CheckoutPayment& payment, CheckoutVoucherServices services);

    // At opening, at the till: options is the GG_XTBL row (DJQ_QY, DJQ_DZ, DJQ_HY, DJQ_BH).
    void Open(const RowSet* options, bool isMember, double nonDiscountAmount);
    bool on() const { return on_; }
    bool numbersIgnored() const { return numbersIgnored_; }
    bool buttonEnabled() const { return buttonEnabled_; }
    double allowance() const { return allowance_; }
    // The hints for the message line (empty: none).
    const QString& hint() const { return hint_; }

    // A received amount typed on a line: false when the voucher row refuses it (told); true lets
    // the checkout take it as on any row.
    bool ReceivedTyped(int row, const QString& text) const;
    // A bill number typed on a line: false when the voucher row refuses it (told).
    bool NumberTyped(int row) const;
    // F7, before the input box: the voucher row, -1 after the message when there is none.
    int VoucherRow() const;
    // The code typed into the box on the voucher row; true when the row took it.
    bool Enter(int row, const QString& code);

private:
    void warn(const QString& text) const;
    QWidget* owner_;
    CheckoutPayment& payment_;
    CheckoutVoucherServices services_;
    bool on_ = false;
    bool numbersIgnored_ = false;
    bool buttonEnabled_ = false;
    double allowance_ = 0;
    QString hint_;
};

}  // namespace settlement
