/*
 * Holds the voucher rules that need no window: numbering a batch, working out how much vouchers
 * may pay, testing a number at checkout, and saving or deleting a batch. Both allowance routines
 * pick their row through tierReached and count whole multiples through timesOf, but each finds its
 * hint for further spending in its own way. A new batch gets its numbers from BatchNumbers before
 * the transaction opens. Refusals by rule are thrown as VoucherBatchError and database trouble as
 * db::DbError, while CheckVoucher reports a refusal in its result.
 */
#include "VoucherRules.h"

#include "db/Db.h"
#include "db/FixedPoint.h"

#include <QDateTime>
#include <cmath>
#include <limits>

namespace vouchers {

namespace {

// Accepts 1 to 18 digits after trimming, so " 0012 " gives 12, while signs, points and inner
// blanks give nothing. Eighteen digits stay far enough below the 64-bit limit that adding an int
// count cannot overflow.
std::optional<qulonglong> digitsValue(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 18)
        return std::nullopt;
    for (const QChar ch : t)
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
    bool ok = false;
    const qulonglong v = t.toULongLong(&ok);
    return ok ? std::optional<qulonglong>(v) : std::nullopt;
}

// A null or unreadable value becomes an invalid date, which CheckVoucher takes as no limit on that
// side.
QDate dateOf(const QVariant& v)
{
    if (v.isNull())
        return {};
    const QDateTime t = db::toDateTime(v);
    return t.isValid() ? t.date() : QDate();
}

// An invalid date becomes a null that still carries the date-time type.
QVariant dayStart(const QDate& d) { return d.isValid() ? QVariant(d.startOfDay()) : QVariant(QMetaType(QMetaType::QDateTime)); }

}  // namespace

QString AmountText(double value)
{
    // Two places are all an amount has; this drops the ones that are zero.
    QString s = QString::number(value, 'f', 2);
    if (s.contains(u'.')) {
        // The loop stops at the decimal point, so zeros of the whole part survive: 100.00 becomes
        // "100." and then "100", and 12.50 becomes "12.5".
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    // A tiny negative such as -0.001 is formatted as "-0.00" and would otherwise show a minus
    // sign.
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

std::optional<QString> LastNumber(const QString& first, int count)
{
    const auto q = digitsValue(first);
    if (!q || count < 1)
        return std::nullopt;
    // The first number counts itself: first 98 with count 5 ends at 102.
    return QString::number(*q + qulonglong(count) - 1);
}

bool LastNumberTooLong(const QString& last) { return last.size() > kMaxNumberLength; }

QString TooLongText()
{
    // One arg call fills both %1 marks.
    return QStringLiteral("[截止号码]超过%1位！代金券编号最多%1位，请减小起始号码或发行数量。").arg(kMaxNumberLength);
}

QString UsedBatchText() { return QStringLiteral("该代金券已有使用记录，不能删除！"); }

QStringList BatchNumbers(const QString& first, int count)
{
    const auto q = digitsValue(first);
    if (!q)
        throw VoucherBatchError(QStringLiteral("[起止号码]必须为数字！"));
    if (count < 1)
        throw VoucherBatchError(QStringLiteral("[发行数量]不能为零！"));
    // The dereference holds because the digits and the count were checked just above.
    const QString last = *LastNumber(first, count);
    if (LastNumberTooLong(last))
        throw VoucherBatchError(TooLongText());
    QStringList numbers;
    numbers.reserve(count);
    // The width comes from the last number, not from the first one as typed: "0098" with count 5
    // gives 098, 099, 100, 101, 102. All numbers thus have equal length, and sorting them as text
    // keeps their order.
    const int width = int(last.size());
    for (int i = 0; i < count; ++i)
        numbers << QString::number(*q + qulonglong(i)).rightJustified(width, u'0');
    return numbers;
}

Thresholds ReadThresholds(db::Connection& c)
{
    // Starts as all zeros, so a missing row reads as no threshold in use.
    Thresholds rows{};
    db::Query q(c, QStringLiteral("select DJQ_MZJE1, DJQ_MZJE2, DJQ_MZJE3, DJQ_MZJE4, DJQ_MZJE5, "
                                  "DJQ_DKJE1, DJQ_DKJE2, DJQ_DKJE3, DJQ_DKJE4, DJQ_DKJE5 from GG_XTBL"));
    q.exec();
    // The query lists five spends and then five deductions, so the pair of row i sits in columns i
    // and i + 5.
    if (q.next())
        for (int i = 0; i < 5; ++i)
            rows[size_t(i)] = {q.value(i).toDouble(), q.value(i + 5).toDouble()};
    return rows;
}

namespace {

// The row reached by the amount: the first from 5 down to 1 in use and not above it; -1 for none.
int tierReached(const Thresholds& rows, double amount)
{
    for (int i = 4; i >= 0; --i) {
        const Threshold& r = rows[size_t(i)];
        // The small margin lets an amount count as reached when floating-point error leaves it a
        // hair below the spend.
        if (r.spend > 0 && r.spend <= amount + 1e-9)
            return i;
    }
    return -1;
}

// Whole multiples: 250 over 100 is two, also where 2.5 would round up.
double timesOf(double amount, double spend) { return std::floor(amount / spend + 1e-9); }

bool anyInUse(const Thresholds& rows)
{
    for (const Threshold& r : rows)
        if (r.spend > 0)
            return true;
    return false;
}

// The allowance alone, and whether any row is in use.
double allowedAt(const Thresholds& rows, double amount, bool& inUse)
{
    inUse = anyInUse(rows);
    if (!inUse)
        return amount;
    const int tier = tierReached(rows, amount);
    if (tier < 0)
        return 0;
    const Threshold& r = rows[size_t(tier)];
    // With rows 100 for 10 and 300 for 40, an amount of 650 reaches the second row twice and
    // allows 80; the remaining 50 earns nothing from the first row.
    return timesOf(amount, r.spend) * r.deduct;
}

QString reachedText(double amount, double allowed)
{
    return QStringLiteral(" 消费已满") + AmountText(amount) + QStringLiteral("元，可抵扣代金券") + AmountText(allowed) +
           QStringLiteral("元。");
}

}  // namespace

Allowance AllowanceFor(const Thresholds& rows, double amount)
{
    Allowance a;
    bool inUse = false;
    a.allowed = allowedAt(rows, amount, inUse);
    a.reached = reachedText(amount, a.allowed);
    if (!inUse)
        return a;
    // The nearest amount above this one at which a row allows more: the next multiple of each row.
    double best = std::numeric_limits<double>::infinity();
    double bestAllowed = 0;
    for (const Threshold& r : rows) {
        if (r.spend <= 0)
            continue;
        // With rows 100 for 10 and 300 for 40, an amount of 250 allows 20. Both rows propose 300,
        // where 40 is allowed, so the hint names 50 more for 40.
        const double step = (std::floor(amount / r.spend + 1e-9) + 1) * r.spend;
        bool unused = false;
        const double then = allowedAt(rows, step, unused);
        // A step counts only if it really allows more. With 100 for 50 and 300 for 60, an amount
        // of 250 allows 100 but 300 only 60, so no hint is given.
        if (then > a.allowed + 1e-9 && step < best) {
            best = step;
            bestAllowed = then;
        }
    }
    if (std::isfinite(best))
        a.next = QStringLiteral("若再消费") + AmountText(best - amount) + QStringLiteral("元，即可抵扣代金券") +
                 AmountText(bestAllowed) + QStringLiteral("元。");
    return a;
}

CheckoutAllowance AllowanceAtCheckout(const Thresholds& rows, double base)
{
    CheckoutAllowance a;
    a.tierDefined = anyInUse(rows);
    const int tier = tierReached(rows, base);
    if (tier < 0) {
        // With no row in use the whole amount; with rows in use but none reached, nothing.
        if (!a.tierDefined) {
            a.allowed = base;
            a.reached = reachedText(base, base);
        }
        return a;
    }
    const Threshold& r = rows[size_t(tier)];
    a.threshold = r.spend;
    // The threshold is reported all the same, with nothing allowed and both texts empty.
    if (r.deduct == 0)
        return a;
    const double times = timesOf(base, r.spend);
    a.allowed = times * r.deduct;
    a.reached = reachedText(base, a.allowed);
    // The next step: the next row when one more multiple of this one would reach it, else one
    // more multiple of this row; named only while it is less than this row's spend away.
    double nextAllowed = 0;
    double further = 0;
    const Threshold* following = tier < 4 ? &rows[size_t(tier + 1)] : nullptr;
    // With rows 100 for 10 and 250 for 30, a base of 230 has two multiples; a third would be at
    // 300, past 250, so the hint is 20 more for 30. Without the second row it would be 70 more for
    // 30.
    if (following && following->spend > 0 && following->spend <= (times + 1) * r.spend + 1e-9) {
        nextAllowed = following->deduct;
        further = following->spend - base;
    } else {
        nextAllowed = RoundHalf(2, (times + 1) * r.deduct);
        further = RoundHalf(2, (times + 1) * r.spend - base);
    }
    // On an exact multiple the next one is a full spend away, so a base of 200 over 100 gets no
    // hint.
    if (further < r.spend - 1e-9)
        a.next = QStringLiteral("若再消费") + AmountText(further) + QStringLiteral("元，即可抵扣代金券") +
                 AmountText(nextAllowed) + QStringLiteral("元。");
    return a;
}

VoucherCheck CheckVoucher(db::Connection& c, const QString& number, const QDate& day)
{
    VoucherCheck check;
    const QString named = QStringLiteral("代金券编号(") + number + u')';
    // The join means that a voucher whose batch row is missing is reported as not existing.
    db::Query q(c, QStringLiteral("select Z.MZ, Z.QQ, Z.ZQ, M.ZT from DJQ_ZB Z, DJQ_MX M where Z.PH=M.PH and M.HM=:hm"));
    q.bind(QStringLiteral("hm"), number).exec();
    if (!q.next()) {
        check.message = named + QStringLiteral("不存在！");
        return check;
    }
    const double value = q.value(0).toDouble();
    const QDate from = dateOf(q.value(1));
    const QDate to = dateOf(q.value(2));
    // Use is tested before the dates, so a used voucher that has also expired is reported as used.
    // Both end days are still valid, and a limit without a date is not tested.
    if (q.value(3).toInt() == 1)
        check.message = named + QStringLiteral("已使用！");
    else if (from.isValid() && day < from)
        check.message = named + QStringLiteral("尚未到使用期！");
    else if (to.isValid() && day > to)
        check.message = named + QStringLiteral("已过期！");
    else {
        // The face value is handed out only here; a refused voucher keeps value 0.
        check.accepted = true;
        check.value = value;
    }
    return check;
}

bool BatchExists(db::Connection& c, const QString& batchNumber)
{
    return db::scalar(c, QStringLiteral("select count(*) from DJQ_ZB where PH=:ph"), {{QStringLiteral("ph"), batchNumber}})
               .toInt() > 0;
}

bool BatchHasUsedVoucher(db::Connection& c, const QString& batchNumber)
{
    return db::scalar(c, QStringLiteral("select count(*) from DJQ_MX where PH=:ph and ZT=1"),
                      {{QStringLiteral("ph"), batchNumber}})
               .toInt() > 0;
}

void SaveVoucherBatch(db::Connection& c, const VoucherBatch& b, bool isNew)
{
    QStringList numbers;
    if (isNew)
        numbers = BatchNumbers(b.QH, b.SL);  // refused here, before the transaction
    // Shared by insert and update. The update leaves out SL, QH and ZH, since the numbers already
    // issued must go on matching the batch.
    const QList<QPair<QString, QVariant>> values{
        {QStringLiteral("ph"), b.PH},           {QStringLiteral("mc"), b.MC},           {QStringLiteral("mz"), b.MZ},
        {QStringLiteral("rq"), dayStart(b.RQ)}, {QStringLiteral("qq"), dayStart(b.QQ)}, {QStringLiteral("zq"), dayStart(b.ZQ)},
        {QStringLiteral("czy"), b.CZY},         {QStringLiteral("bz"), b.BZ},
    };
    db::Transaction t(c);
    if (isNew) {
        db::Query v(c, QStringLiteral("insert into DJQ_MX (PH, HM, ZT) values (:ph, :hm, 0)"));
        for (const QString& hm : numbers)
            v.bind(QStringLiteral("ph"), b.PH).bind(QStringLiteral("hm"), hm).exec();
        QList<QPair<QString, QVariant>> all = values;
        // ZH is worked out again instead of being read from b. QH keeps its typed zeros but ZH has
        // none: "0098" with count 5 is stored as 0098 and 102.
        all += {{QStringLiteral("sl"), b.SL}, {QStringLiteral("qh"), b.QH.trimmed()}, {QStringLiteral("zh"), *LastNumber(b.QH, b.SL)}};
        db::exec(c,
                 QStringLiteral("insert into DJQ_ZB (PH, MC, MZ, SL, QH, ZH, RQ, QQ, ZQ, CZY, BZ) "
                                "values (:ph, :mc, :mz, :sl, :qh, :zh, :rq, :qq, :zq, :czy, :bz)"),
                 all);
    } else {
        const int changed = db::exec(c,
                                     QStringLiteral("update DJQ_ZB set MC=:mc, MZ=:mz, RQ=:rq, QQ=:qq, ZQ=:zq, CZY=:czy, BZ=:bz "
                                                    "where PH=:ph"),
                                     values);
        // No matching row means that the batch has gone since it was loaded; the throw skips the
        // commit.
        if (changed != 1)
            throw db::DbError(QStringLiteral("批号(%1)的代金券已被其他用户删除！").arg(b.PH));
    }
    t.commit();
}

void DeleteVoucherBatch(db::Connection& c, const QString& batchNumber)
{
    db::Transaction t(c);
    // Asked again inside: a sale may have taken one of its vouchers since the window looked.
    if (BatchHasUsedVoucher(c, batchNumber))
        throw VoucherBatchError(UsedBatchText());
    // Reached only when the batch has no used voucher; the vouchers go before the batch row they
    // refer to by PH.
    db::exec(c, QStringLiteral("delete from DJQ_MX where PH=:ph"), {{QStringLiteral("ph"), batchNumber}});
    db::exec(c, QStringLiteral("delete from DJQ_ZB where PH=:ph"), {{QStringLiteral("ph"), batchNumber}});
    t.commit();
}

}  // namespace vouchers
