// Paper vouchers without a window: the numbers of a batch, the allowance of the spend thresholds,
// the test of a typed voucher number, and the batch's save and delete. The checkout's voucher entry
// and the postings call the same routines the voucher windows use.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <stdexcept>

namespace db {
class Connection;
}

namespace vouchers {

// A voucher number of more characters is read as a WeChat coupon code at checkout, and DJQ_MX.HM
// holds no more.
constexpr int kMaxNumberLength = 10;

// A batch refused before anything is written; the text is what the operator is told.
class VoucherBatchError : public std::runtime_error {
public:
    explicit VoucherBatchError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// The last number of a batch: count + first - 1 as a decimal text (leading zeros of the first
// number are not kept). Nothing when first is not a whole number of digits or count is below 1.
std::optional<QString> LastNumber(const QString& first, int count);
// True when the last number would not fit a voucher number.
bool LastNumberTooLong(const QString& last);
QString TooLongText();  // what the operator is told then
// The numbers of a batch in order, each with leading zeros to the width of the last number.
// Throws VoucherBatchError for a first number that is no number, a count below 1, or a last
// number longer than kMaxNumberLength.
QStringList BatchNumbers(const QString& first, int count);

// One row of the spend thresholds (GG_XTBL DJQ_MZJE1..5 and DJQ_DKJE1..5); spend 0 = not in use.
struct Threshold {
    double spend = 0;
    double deduct = 0;
};
using Thresholds = std::array<Threshold, 5>;
Thresholds ReadThresholds(db::Connection& connection);

struct Allowance {
    double allowed = 0;  // what vouchers may pay of the amount
    QString reached;     // " 消费已满…元，可抵扣代金券…元。"
    QString next;        // "若再消费…元，即可抵扣代金券…元。"; empty without a further step
};
// The first row from 5 down to 1 whose spend is above 0 and not above the amount gives its
// deduction once per whole multiple of its spend. No row in use: the whole amount; rows in use
// but none reached: nothing. The next step is the smallest spend above the amount that allows more.
Allowance AllowanceFor(const Thresholds& rows, double amount);

// The checkout's allowance of a sale's base amount: the row reached as AllowanceFor finds it, its
// deduction once per whole multiple; no row in use gives the whole base, rows in use but none
// reached (or a row without deduction) nothing and no texts. The next step is the next row when one
// more multiple of the reached one would reach it, else one more multiple, and is named only while
// the further spend is below the reached row's spend.
struct CheckoutAllowance {
    bool tierDefined = false;
    double threshold = 0;
    double allowed = 0;
    QString reached;
    QString next;
};
CheckoutAllowance AllowanceAtCheckout(const Thresholds& rows, double base);

// A typed voucher number tested for the checkout: it exists with its batch, is not used, and day
// lies within the batch's QQ..ZQ. value is the batch's face value MZ.
struct VoucherCheck {
    bool accepted = false;
    double value = 0;
    QString message;  // why not: "代金券编号(…)不存在！", …已使用！, …尚未到使用期！, …已过期！
};
VoucherCheck CheckVoucher(db::Connection& connection, const QString& number, const QDate& day);

// A batch as the batch dialog saves it (DJQ_ZB).
struct VoucherBatch {
    QString PH, MC;
    double MZ = 0;
    int SL = 0;
    QString QH, ZH;
    QDate RQ, QQ, ZQ;
    QString CZY, BZ;
};
// One transaction. A new batch writes its SL vouchers (not used) and then the batch row; an
// existing batch changes only its name, face value, dates, note and operator, never its vouchers.
// A new batch's numbers are checked before anything is written (VoucherBatchError); a database
// failure throws db::DbError and leaves nothing written.
void SaveVoucherBatch(db::Connection& connection, const VoucherBatch& batch, bool isNew);
bool BatchExists(db::Connection& connection, const QString& batchNumber);
bool BatchHasUsedVoucher(db::Connection& connection, const QString& batchNumber);
QString UsedBatchText();  // "该代金券已有使用记录，不能删除！"
// The batch's vouchers, then the batch, in one transaction; VoucherBatchError (UsedBatchText) when
// one of its vouchers is used by then.
void DeleteVoucherBatch(db::Connection& connection, const QString& batchNumber);

// A number in the voucher texts: plain decimals, no thousands separator, no trailing zeros.
QString AmountText(double value);

}  // namespace vouchers
