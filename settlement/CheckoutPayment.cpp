/*
 * Turns the amounts received on a sale's settlement lines into change, settled amounts and header
 * totals. Open comes first, since it loads the amount due, the method and the approval into
 * members the other methods rely on. The payment methods write what a line received and leave the
 * rest to Recalculate, which derives change and settled amounts from the lines as they stand and
 * writes them to lines and header. Confirm then drops the empty lines and keeps the result, while
 * Close without a confirmation takes the payment back.
 */
#include "CheckoutPayment.h"

#include "SettlementLines.h"
#include "base/Prompter.h"
#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"

#include <algorithm>
#include <cmath>

namespace settlement {

namespace {

const QString kHint = QStringLiteral("提示：");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
double number(const QVariant& v) { return v.isNull() ? 0 : v.toDouble(); }
// Stores a zero amount as an empty cell; number() reads it back as 0, so the sums do not change.
QVariant emptyWhenZero(double v) { return v == 0 ? QVariant() : QVariant(v); }


// Whole cents of an excess, halves to even. An amount holds no digits below the fourth place, so
// what lies beyond it is the noise of doubles and is dropped before the halves are told apart.
qint64 centsHalfToEven(double excess)
{
    // Counts in units of 0.0001, so an excess of 0.0151 becomes 151 units, split into 1 cent and a
    // rest of 51.
    const qint64 units = std::llround(excess * 10000);
    qint64 cents = units / 100;
    qint64 rest = units % 100;
    // Integer division truncates towards zero, so a negative rest is moved into 0 to 99 at the
    // cost of one cent: -150 units give -1 and -50, then -2 and 50.
    if (rest < 0) {
        rest += 100;
        --cents;
    }
    // A rest of exactly 50 goes to the even cent: 0.005 gives 0 and 0.015 gives 2, while 0.0051 is
    // past the half and gives 1.
    if (rest > 50 || (rest == 50 && cents % 2 != 0))
        ++cents;
    return cents;
}

}  // namespace

CheckoutPayment::CheckoutPayment(QWidget* owner, RowSet& header, RowSet& lines, const RowSet& methods,
                                 RowSet* insurance, CheckoutSettings settings, TotalsCallback onTotals)
    : owner_(owner), header_(header), lines_(lines), methods_(methods), insurance_(insurance),
      settings_(std::move(settings)), onTotals_(std::move(onTotals))
{
}

void CheckoutPayment::Open()
{
    // Read once: typed amounts, points and change are measured against this copy, so a later
    // change of YJS in the header is not seen until the next Open.
    due_ = number(header_.value(0, QStringLiteral("YJS")));
    saleId_ = text(header_.value(0, QStringLiteral("ID")));
    methodCode_ = text(header_.value(0, QStringLiteral("JSFSBM")));
    approved_ = text(header_.value(0, QStringLiteral("SH"))) == QLatin1String("T");
    confirmed_ = false;
    // The totals of an approved sale are taken from its header as stored; returning here keeps
    // Recalculate from writing over them.
    if (approved_) {
        received_ = number(header_.value(0, QStringLiteral("SK")));
        change_ = number(header_.value(0, QStringLiteral("ZL")));
        settled_ = number(header_.value(0, QStringLiteral("XJS")));
        messageShown_ = false;
        return;
    }
    multiCode_.clear();
    for (int m = 0; m < methods_.count(); ++m)
        if (methods_.value(m, QStringLiteral("LX")).toInt() == method_kind::MultiAccount) {
            multiCode_ = text(methods_.value(m, QStringLiteral("BM")));
        }
    const bool first = lines_.count() == 0;
    current_ = 0;
    behindLast_ = false;
    if (first) {
        documents::FillLinesOfEveryMethod(lines_, methods_, saleId_);
        // The replacement is kept in methodCode_, so a later Reset returns the cursor to the same
        // method. A code without a line gives -1, which becomes the first row.
        if (methodCode_.isEmpty() || methodCode_.compare(multiCode_, Qt::CaseInsensitive) == 0)
            methodCode_ = settings_.defaultMethod.trimmed();
        current_ = std::max(0, rowOfMethod(methodCode_));
    } else if (const int r = rowOfKind(method_kind::Insurance); r >= 0) {
        documents::PutIfChanged(lines_, r, QStringLiteral("SK"), 0.0);
        current_ = r;
    }
    locked_ = true;
    Recalculate();

    pointsEnabled_ = false;
    messageShown_ = true;
    if (remainingPoints_ > 0) {
        pointsEnabled_ = settings_.pointsRate > 0 && due_ > 0;
        message_ = QStringLiteral("剩余积分：") + FloatToGeneralText(remainingPoints_);
    } else {
        message_.clear();
        messageShown_ = settings_.till;
    }
    // The text is filled in even when the line is hidden, so messageLine() is not empty after
    // opening an unapproved sale.
    if (message_.isEmpty())
        message_ = QStringLiteral("无提示信息");
}

void CheckoutPayment::setCurrentRow(int row)
{
    current_ = row;
    behindLast_ = false;
}

bool CheckoutPayment::SetReceivedText(int row, const QString& typed)
{
    if (approved_ || row < 0 || row >= lines_.count())
        return false;
    const int column = lines_.columnIndex(QStringLiteral("SK"));
    const QString label = QStringLiteral("收款");
    double value = 0;
    // A true result ends the entry here, before a row is touched.
    if (ParseDecimalText(owner_, NumericFieldInfo{label, lines_.columns()[column].XSW}, typed, label, value))
        return false;
    const int kind = kindOf(row);
    // This looks at one line alone: with 100 due, two non-cash lines of 60 both pass, and it is
    // Confirm that refuses their sum of 120.
    if (kind != method_kind::Cash && value > due_) {
        warn(QStringLiteral("当前结算方式的[收款]不能大于[应收金额]！"));
        return false;
    }
    if (settings_.till && (kind == method_kind::Alipay || kind == method_kind::WeChat)) {
        warn(QStringLiteral("当前结算方式不能直接输入[收款]！"));
        return false;
    }
    // The points of a points line paid this way are worked out again from its amount when the
    // sale is checked before its save.
    const QVariant v = typed.isEmpty() ? QVariant() : QVariant(value);
    documents::PutIfChanged(lines_, row, QStringLiteral("DXJF"), QVariant());
    documents::PutIfChanged(lines_, row, QStringLiteral("JSJE"), v);
    documents::PutIfChanged(lines_, row, QStringLiteral("SK"), v);
    Recalculate();
    return true;
}

void CheckoutPayment::PayWithPoints()
{
    if (approved_ || !pointsEnabled_)
        return;
    const int row = rowOfKind(method_kind::Points);
    if (row < 0) {
        warn(QStringLiteral("没有找到与[积分兑现金]相对应的结算方式！"));
        return;
    }
    setCurrentRow(row);
    const double rate = settings_.pointsRate;
    // pointsEnabled_ ensures a rate above 0 for this division. With 250 points at a rate of 100
    // the worth is 2.50: if 2.00 is due, 200 points pay 2.00; if 10.00 is due, all 250 points pay
    // 2.50.
    const double worth = RoundChecked(owner_, 2, QString(), remainingPoints_ / rate);
    double points = remainingPoints_;
    double paid = worth;
    if (due_ <= worth) {
        // The product is taken at the places it has (0.29 × 100 is 29 points, not the 28.99… of doubles).
        points = std::trunc(RoundHalf(6, due_ * rate));
        paid = due_;
    }
    documents::PutIfChanged(lines_, row, QStringLiteral("DXJF"), points);
    documents::PutIfChanged(lines_, row, QStringLiteral("SK"), paid);
    Recalculate();
    // remainingPoints_ is not reduced, so paying with points again starts from the same balance
    // and replaces the line's values instead of adding to them.
    const double used = number(lines_.value(row, QStringLiteral("DXJF")));
    MsgBox(owner_,
           QStringLiteral("本次共消耗") + FloatToGeneralText(used) + QStringLiteral("点积分，剩余") +
               FloatToGeneralText(remainingPoints_ - used) + QStringLiteral("点积分。"),
           kHint, mb::Ok);
}

QList<QPair<QString, double>> CheckoutPayment::paidScans() const
{
    // Money a scan took stays on its line: neither a reset nor a close gives it back.
    QList<QPair<QString, double>> paid;
    if (!settings_.till)
        return paid;
    for (int r = 0; r < lines_.count(); ++r) {
        const int kind = kindOf(r);
        const double sk = number(lines_.value(r, QStringLiteral("SK")));
        if ((kind == method_kind::Alipay || kind == method_kind::WeChat) && sk > 0)
            paid.append({text(lines_.value(r, QStringLiteral("BM"))), sk});
    }
    return paid;
}

void CheckoutPayment::Reset()
{
    if (approved_)
        return;
    // Must be collected before the refill, because the amounts are read from the lines that are
    // about to start empty again.
    const QList<QPair<QString, double>> paid = paidScans();
    documents::FillLinesOfEveryMethod(lines_, methods_, saleId_);
    for (const auto& [code, sk] : paid)
        if (const int r = rowOfMethod(code); r >= 0)
            documents::PutIfChanged(lines_, r, QStringLiteral("SK"), sk);
    locked_ = true;
    setCurrentRow(std::max(0, rowOfMethod(methodCode_)));
    Recalculate();
}

void CheckoutPayment::PayByInsurance(double insured, double cash)
{
    if (approved_)
        return;
    const int row = rowOfKind(method_kind::Insurance);
    if (row < 0)
        return;
    documents::PutIfChanged(lines_, row, QStringLiteral("SK"), insured);
    setCurrentRow(row);
    // The cash share is written before the single Recalculate, so the totals callback does not
    // report the insured amount alone when there is a cash line.
    if (const int cashRow = rowOfKind(method_kind::Cash); cashRow >= 0) {
        documents::PutIfChanged(lines_, cashRow, QStringLiteral("SK"), cash);
        setCurrentRow(cashRow);
    }
    Recalculate();
}

void CheckoutPayment::PayOnRow(int row, double amount)
{
    if (approved_ || row < 0 || row >= lines_.count())
        return;
    documents::PutIfChanged(lines_, row, QStringLiteral("DXJF"), QVariant());
    // Only SK is written here; Recalculate derives JSJE from it, and ZL as well on a cash line.
    documents::PutIfChanged(lines_, row, QStringLiteral("SK"), emptyWhenZero(RoundToScale(kAmountScale, amount)));
    setCurrentRow(row);
    Recalculate();
}

bool CheckoutPayment::Confirm()
{
    if (approved_) {
        confirmed_ = true;
        return true;
    }
    // Compares the sum of the non-cash lines, as left by the last Recalculate. With nothing or a
    // negative amount due the check does not apply.
    if (due_ > 0 && centsHalfToEven(nonCash_ - due_) > 0) {
        warn(QStringLiteral("所有非现金的[结算方式]，其[实收]合计不能大于[应收金额]！"));
        return false;
    }
    locked_ = false;
    // The index stays put after a removal, because the next line moves into the freed row. Lines
    // receiving 0, 50, 0 and 30 end as two, numbered 1 and 2. The removed lines added nothing, so
    // the totals need no recalculation.
    for (int r = 0; r < lines_.count();) {
        if (number(lines_.value(r, QStringLiteral("SK"))) == 0) {
            lines_.Remove(r);
            continue;
        }
        documents::PutIfChanged(lines_, r, QStringLiteral("XH"), r + 1);
        ++r;
    }
    if (settings_.till) {
        // Runs after the empty lines are gone, so the method is chosen from the lines that
        // received something.
        const auto [code, name] = documents::MethodOfLines(lines_, methods_, settings_.defaultMethod);
        documents::PutIfChanged(header_, 0, QStringLiteral("JSFSBM"), code);
        documents::PutIfChanged(header_, 0, QStringLiteral("JSFSMC"), name);
    }
    setCurrentRow(0);
    confirmed_ = true;
    return true;
}

void CheckoutPayment::Close()
{
    if (approved_)
        return;
    locked_ = false;
    // After a confirmation the lines are the result of the checkout and must stay; only the lock
    // is released.
    if (confirmed_)
        return;
    const QList<QPair<QString, double>> paid = paidScans();
    // Goes backwards so that a removal does not shift the rows still to be visited.
    for (int r = lines_.count() - 1; r >= 0; --r) {
        const QString code = text(lines_.value(r, QStringLiteral("BM")));
        const bool kept = std::any_of(paid.begin(), paid.end(), [&](const auto& p) { return p.first == code; });
        if (!kept)
            lines_.Remove(r);
    }
    for (int r = 0; r < lines_.count(); ++r)
        documents::PutIfChanged(lines_, r, QStringLiteral("XH"), r + 1);
    setCurrentRow(0);
    // Brings the header back in step with what is left: with no lines, received, change and
    // settled are 0 and WJS is the full amount due.
    Recalculate();
}

bool CheckoutPayment::Enter(bool inReceivedColumn)
{
    if (inReceivedColumn && settled_ == due_)
        return true;
    if (behindLast_) {
        setCurrentRow(0);
    } else if (current_ + 1 < lines_.count()) {
        setCurrentRow(current_ + 1);
    } else {
        // current_ stays on the last row; only this flag marks the position behind it, and
        // setCurrentRow clears it.
        behindLast_ = true;
    }
    return false;
}

void CheckoutPayment::Recalculate()
{
    FixedSum received(kAmountScale);
    for (int r = 0; r < lines_.count(); ++r)
        received.add(number(lines_.value(r, QStringLiteral("SK"))));
    received_ = received.value();
    // The change is worked out once and taken from the cash lines as they come (last first),
    // each giving at most what it received: with two cash methods it is not given twice.
    FixedSum excess(kAmountScale);
    // Anything received beyond the amount due is possible change, whichever line it came from; the
    // loop below lets only cash lines give it back.
    excess.add(received_).subtract(due_);
    FixedSum left(kAmountScale);
    left.add(std::max(0.0, excess.value()));
    FixedSum given(kAmountScale);
    FixedSum settled(kAmountScale);
    FixedSum nonCash(kAmountScale);
    for (int r = lines_.count() - 1; r >= 0; --r) {
        const double sk = number(lines_.value(r, QStringLiteral("SK")));
        double rowSettled = sk;
        if (kindOf(r) == method_kind::Cash) {
            // With 100 due and cash lines of 80 and 50, the excess is 30: the last line gives 30
            // and settles 20, the first gives nothing and settles 80. The outer bound keeps a
            // negative cash amount from producing negative change.
            const double change = std::max(0.0, std::min(left.value(), sk));
            left.subtract(change);
            given.add(change);
            rowSettled = FixedSum(kAmountScale).add(sk).subtract(change).value();
            documents::PutIfChanged(lines_, r, QStringLiteral("ZL"), emptyWhenZero(change));
        } else {
            nonCash.add(sk);
        }
        settled.add(rowSettled);
        documents::PutIfChanged(lines_, r, QStringLiteral("JSJE"), emptyWhenZero(rowSettled));
    }
    change_ = given.value();
    settled_ = settled.value();
    nonCash_ = nonCash.value();
    documents::PutIfChanged(header_, 0, QStringLiteral("SK"), received_);
    documents::PutIfChanged(header_, 0, QStringLiteral("ZL"), change_);
    documents::PutIfChanged(header_, 0, QStringLiteral("XJS"), settled_);
    documents::PutIfChanged(header_, 0, QStringLiteral("EJS"), settled_);
    // What is still open: 100 due with 60 settled leaves 40.
    documents::PutIfChanged(header_, 0, QStringLiteral("WJS"), FixedSum(kAmountScale).add(due_).subtract(settled_).value());
    if (onTotals_)
        onTotals_(kTotalReceived, received_);
}

// An empty LX reads as 0, the value of Cash.
int CheckoutPayment::kindOf(int row) const { return lines_.value(row, QStringLiteral("LX")).toInt(); }

int CheckoutPayment::rowOfMethod(const QString& code) const
{
    for (int r = 0; r < lines_.count(); ++r)
        if (text(lines_.value(r, QStringLiteral("BM"))).compare(code, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

int CheckoutPayment::rowOfKind(int kind) const
{
    // The null test keeps a line without a kind from being found as the cash line.
    for (int r = 0; r < lines_.count(); ++r)
        if (!lines_.value(r, QStringLiteral("LX")).isNull() && kindOf(r) == kind)
            return r;
    return -1;
}

void CheckoutPayment::warn(const QString& message) const { MsgBox(owner_, message, kHint, mb::IconWarning); }

}  // namespace settlement
