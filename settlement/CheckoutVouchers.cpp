/*
 * Limits what vouchers may pay on a checkout and enters them on its voucher line. Open works out
 * the allowance from the sale's total and the options, and the other checks depend on the state it
 * leaves, so the payment must be opened before it. Typed edits pass through ReceivedTyped and
 * NumberTyped, where true lets the edit go on. Enter checks one code with the services, caps the
 * amount at the allowance and hands it to CheckoutPayment, which updates the totals.
 */
#include "CheckoutVouchers.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"
#include "ui/MsgUtils.h"

#include <cmath>

namespace settlement {

namespace {

const QString kHint = QStringLiteral("提示：");
constexpr int kMaxVoucherNumber = 10;  // a longer code is a WeChat coupon

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
// Missing options or an empty row set count as switched off.
bool flag(const RowSet* options, const char* column)
{
    return options && options->count() > 0 &&
           text(options->value(0, QLatin1String(column))).compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;
}
// Amounts are compared as whole cents, so the noise of doubles cannot decide whether a limit is
// passed.
qint64 cents(double v) { return qint64(std::llround(RoundToScale(kAmountScale, v) * 100)); }

}  // namespace

CheckoutVouchers::CheckoutVouchers(QWidget* owner, CheckoutPayment& payment, CheckoutVoucherServices services)
    : owner_(owner), payment_(payment), services_(std::move(services))
{
}

void CheckoutVouchers::warn(const QString& t) const { MsgBox(owner_, t, kHint, mb::IconWarning); }

void CheckoutVouchers::Open(const RowSet* options, bool isMember, double nonDiscountAmount)
{
    // Cleared first, so an early return leaves no allowance or hint from a previous sale.
    on_ = false;
    buttonEnabled_ = false;
    allowance_ = 0;
    hint_.clear();
    if (!services_.isSet() || !flag(options, "DJQ_QY") || payment_.readOnly())
        return;
    // Set before the member and threshold tests: a sale that fails them keeps the typing checks,
    // with an allowance of 0.
    on_ = true;
    numbersIgnored_ = flag(options, "DJQ_BH");
    double base = payment_.header().value(0, QStringLiteral("ZJE")).toDouble();
    // With a total of 200 of which 50 is non-discount, the allowance is asked for 150.
    if (flag(options, "DJQ_DZ"))
        base = FixedSum(kAmountScale).add(base).subtract(nonDiscountAmount).value();
    const CheckoutVoucherAllowance a = services_.allowance(base);
    if (flag(options, "DJQ_HY") && !isMember)
        return;
    if (base < a.threshold)
        return;
    buttonEnabled_ = !numbersIgnored_;
    allowance_ = a.allowed;
    hint_ = a.reached + a.next;
}

bool CheckoutVouchers::ReceivedTyped(int row, const QString& typed) const
{
    if (!on_ || row < 0 || row >= payment_.lines().count() ||
        payment_.lines().value(row, QStringLiteral("LX")).toInt() != method_kind::Voucher)
        return true;
    if (!numbersIgnored_) {
        warn(QStringLiteral("当前结算方式不能直接输入[收款]！"));
        return false;
    }
    const QString t = typed.trimmed();
    // With an allowance of 50, 50.00 passes and 50.01 is refused. Text that is no number is let
    // through here.
    if (IsNumber(t) && cents(t.toDouble()) > cents(allowance_)) {
        warn(QStringLiteral("当前结算方式的[收款]不能大于可抵扣代金券金额(") + FloatToGeneralText(allowance_) + QStringLiteral(")！"));
        return false;
    }
    return true;
}

bool CheckoutVouchers::NumberTyped(int row) const
{
    if (!on_ || numbersIgnored_ || row < 0 || row >= payment_.lines().count() ||
        payment_.lines().value(row, QStringLiteral("LX")).toInt() != method_kind::Voucher)
        return true;
    warn(QStringLiteral("不能在[票据号码]中直接填写代金券的号码！"));
    return false;
}

int CheckoutVouchers::VoucherRow() const
{
    const int row = payment_.rowOfKind(method_kind::Voucher);
    if (row < 0)
        warn(QStringLiteral("没有找到与[代金券]相对应的结算方式！"));
    return row;
}

bool CheckoutVouchers::Enter(int row, const QString& typed)
{
    RowSet& lines = payment_.lines();
    if (row < 0 || row >= lines.count() || payment_.readOnly())
        return false;
    const QString code = typed.trimmed();
    if (code.isEmpty())
        return false;
    const QString named = QStringLiteral("代金券编号(") + code + u')';
    // Ten characters are still a voucher number; eleven make a coupon. Coupons are kept in HM,
    // voucher numbers in PH.
    const bool coupon = code.length() > kMaxVoucherNumber;
    double value = 0;
    if (coupon) {
        if (!text(lines.value(row, QStringLiteral("HM"))).isEmpty()) {
            warn(QStringLiteral("一次交易只能使用一张微信代金券！"));
            return false;
        }
        // A service that does not answer is told as a coupon not found.
        bool found = false;
        try {
            found = services_.couponValue && services_.couponValue(code, value);
        } catch (const std::exception&) {
            found = false;
        }
        if (!found) {
            warn(named + QStringLiteral("不存在或已经核销！"));
            return false;
        }
    } else {
        // PH holds the numbers used so far, separated by commas; an empty PH gives an empty list.
        const QStringList entered = text(lines.value(row, QStringLiteral("PH"))).split(u',', Qt::SkipEmptyParts);
        if (entered.contains(code)) {
            warn(named + QStringLiteral("已使用！"));
            return false;
        }
        CheckoutVoucherCheck check;
        try {
            check = services_.checkVoucher ? services_.checkVoucher(code) : CheckoutVoucherCheck{};
        } catch (const db::DbError& e) {
            // The dialog stays open; the cashier hears why.
            ShowErrorBox(owner_, e.message());
            return false;
        }
        if (!check.accepted) {
            warn(check.message.isEmpty() ? named + QStringLiteral("不存在！") : check.message);
            return false;
        }
        value = check.value;
    }
    const double received = lines.value(row, QStringLiteral("SK")).toDouble();
    double amount = FixedSum(kAmountScale).add(received).add(value).value();
    if (cents(amount) > cents(allowance_)) {
        // A voucher that would add nothing is refused; one that would go beyond fills the allowance.
        if (cents(amount) - cents(allowance_) >= cents(value)) {
            warn(QStringLiteral("[代金券]用多了！"));
            return false;
        }
        amount = allowance_;
    }
    // Both columns kept: the vouchers counted stay named for the posting to mark.
    if (coupon) {
        // The first write to the line: a refusal above leaves its codes and amount as they were.
        lines.setValue(row, QStringLiteral("HM"), code);
    } else {
        const QString ph = text(lines.value(row, QStringLiteral("PH")));
        lines.setValue(row, QStringLiteral("PH"), ph.isEmpty() ? code : ph + u',' + code);
    }
    // Takes the line's new total, not the value of this voucher alone, because PayOnRow replaces
    // SK.
    payment_.PayOnRow(row, amount);
    return true;
}

}  // namespace settlement
