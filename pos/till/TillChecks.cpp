/*
 * Checks a till sale and fills in the values that follow from the checks. CheckTillHeader comes
 * first, because it stamps the sale date RQ that CheckTillLines reads back for its near-expiry
 * rule. Each line is judged by judgeLine without being changed, and tidyLine then completes it
 * only if it passed. CheckTillSettlement adds up the payment lines of side 0 and leaves its
 * results in the TillState and the sale's header. CheckPurchaseLimit stands apart and looks at the
 * medicine of one row, comparing this sale plus earlier sales with a limit.
 */
#include "TillChecks.h"

#include "AutoPrescription.h"
#include "GoodsDocument.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"
#include "print/BillPrintValues.h"
#include "ui/BLL_2.h"

#include <QStringList>

#include <cmath>

namespace till {

namespace {

const QString kHint = QStringLiteral("提示：");
// Compared with the TSFL field character for character, and also bound into the query of
// CheckPurchaseLimit, so it must stay equal to the stored class name.
const QString kEphedrine = QStringLiteral("含麻黄碱类复方制剂");

// Settlement method kinds (BM_JSFS.LX) the settlement check knows.
constexpr int kStoredValue = 2;
constexpr int kVoucher = 4;
constexpr int kPointsToCash = 8;

// Null and all-blank values both become an empty string, so a field holding only spaces counts as
// not filled.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Only the first letter decides, in either case: "T", "true" and "yes" are true; "1", an empty
// text and null are false.
bool flag(const QVariant& v)
{
    const QString t = text(v);
    return t.startsWith(u'T', Qt::CaseInsensitive) || t.startsWith(u'Y', Qt::CaseInsensitive);
}

void warn(QWidget* owner, const QString& message) { MsgBox(owner, message, kHint, mb::IconWarning); }

bool yes(QWidget* owner, const QString& question)
{
    // No is the default button, so pressing Enter by habit does not accept. Any answer other than
    // Yes counts as No.
    return MsgBox(owner, question, QStringLiteral("提示"), mb::YesNo | mb::IconQuestion | mb::DefaultButton2) == mb::IdYes;
}

QDateTime serverNow(db::Connection& c)
{
    // The time comes from the database server through the dialect's own expression, so a wrong
    // clock on the till does not matter.
    return db::toDateTime(db::scalar(c, QStringLiteral("SELECT ") + c.dialect().now()));
}

// What a line's rules found; each rule that applies replaces what an earlier one left.
struct LineFinding {
    QString missing;  // the label of a field not filled
    QString error;    // a rule's own text
    bool refused = false;  // a question answered No: the line stops there, nothing more is told
    LineFinding refuse()
    {
        missing.clear();
        error.clear();
        refused = true;
        return *this;
    }
    // Setting one text clears the other, so at most one is filled and CheckTillLines can test them
    // in a fixed order without hiding the later finding.
    void setMissing(const QString& label)
    {
        missing = label;
        error.clear();
    }
    void setError(const QString& text)
    {
        error = text;
        missing.clear();
    }
};

// The rules run on after a finding, so the last one that applies is the one told: a line with no
// warehouse and a past expiry reports the expiry. Only a question answered No ends the judging
// early.
LineFinding judgeLine(GoodsDocument& sale, int row, const QDateTime& picker, const QDateTime& saleTime,
                      const TillCheckOptions& o, QWidget* owner)
{
    const RowSet& lines = sale.lines();
    auto value = [&](const char* c) { return lines.value(row, QString::fromLatin1(c)); };
    auto number = [&](const char* c) { return value(c).toDouble(); };
    LineFinding f;
    const QString cb = text(value("CB"));
    // Anything but "N" counts as stocked, an empty CB included.
    const bool stocked = cb != QLatin1String("N");
    const bool gift = flag(value("ZP"));
    const double SL = number("SL");
    if (stocked && text(value("CKBM")).isEmpty())
        f.setMissing(QStringLiteral("仓库"));
    if (stocked && !gift && SL == 0)
        f.setMissing(QStringLiteral("数量"));
    if (cb == QLatin1String("A") && text(value("SCPH")).isEmpty())
        f.setMissing(QStringLiteral("生产批号"));
    if (text(value("JG")) == QLatin1String("T") && text(value("UID")).isEmpty() && o.traceCodesRequired)
        f.setMissing(QStringLiteral("追溯码"));
    // The expiry rules apply only to a line with a positive YXQX; for others a missing YXQZ is
    // accepted.
    if (value("YXQX").toInt() > 0) {
        const QDateTime expiry = db::toDateTime(value("YXQZ"));
        const int near = value("JXQX").toInt();
        if (!expiry.isValid()) {
            f.setMissing(QStringLiteral("有效期至"));
        } else if (expiry < picker) {
            // The picker's time of day counts: a medicine expiring on the sale's day is past.
            f.setError(QStringLiteral("药品已过期！"));
        } else if (near > 0 && saleTime.isValid() && expiry.addDays(-near) < saleTime) {
            // Whole days plus one, so a started day counts: 36 hours left give 1 + 1 = 2 days.
            const qint64 days = saleTime.secsTo(expiry) / 86400 + 1;
            if (!yes(owner, QStringLiteral("当前行的药品") + QString::number(days) +
                                QStringLiteral("天后即将过期！，您确信要落单吗？")))
                return f.refuse();
        }
    }
    // Gifts and lines with a zero or negative quantity skip all price rules.
    if (SL > 0 && !gift) {
        // Both sides of each comparison are rounded to the same decimals. Otherwise 3 x 0.1, which
        // is slightly more than 0.3 in floating point, would make an amount of 0.3 look too low.
        auto amount = [&o](double v) { return RoundChecked(nullptr, o.amountDecimals, QString(), v); };
        const double JE = amount(number("JE"));
        const double lowest = number("DJ_ZDJ"), highest = number("DJ_ZGJ");
        if (lowest > 0 && JE < amount(SL * lowest))
            f.setError(QStringLiteral("当前行药品的售价低于最低售价(") + FloatToGeneralText(lowest) + QStringLiteral(")！"));
        if (highest > 0 && JE > amount(SL * highest))
            f.setError(QStringLiteral("当前行药品的售价高于最高售价(") + FloatToGeneralText(highest) + QStringLiteral(")！"));
        // Being the last rule, a forbidden sale below cost replaces a price-limit finding. Where
        // it is allowed, answering Yes only lets this rule pass: an earlier finding still stops
        // the line.
        if (JE < amount(SL * number("CBJJ"))) {
            if (!o.mayBelowCost)
                f.setError(QStringLiteral("当前行药品的售价低于成本均价！"));
            else if (o.askBelowCost && !yes(owner, QStringLiteral("当前行药品的售价低于成本均价，您确信要落单吗？")))
                return f.refuse();
        }
    }
    return f;
}

// A line that passed: its number, its receipt batch, the summary of the first and the content
// text of a prescription's sale.
void tidyLine(GoodsDocument& sale, int row, const QString& prescription, const TillCheckOptions& o, QStringList& content)
{
    RowSet& lines = sale.lines();
    auto value = [&](const char* c) { return text(lines.value(row, QString::fromLatin1(c))); };
    // Numbers run from 1 without gaps even after blank rows were removed: 1, 3 becomes 1, 2. A
    // number that is already right is not written again.
    if (lines.value(row, QStringLiteral("NB")).toInt() != row + 1)
        lines.setValue(row, QStringLiteral("NB"), row + 1);
    // Only an empty receipt batch is filled, so one already entered is kept. All lines filled this
    // way in one sale share the same value.
    if (o.autoReceiptBatch && value("CB") == QLatin1String("A") && value("RKPH").isEmpty())
        lines.setValue(row, QStringLiteral("RKPH"), QStringLiteral("XSD_POS") + sale.currentId());
    if (row == 0)
        FillBillSummary(sale.context().connection, QStringLiteral("XSD_POS"), sale.header(), 0, value("YPMC"));
    if (prescription.isEmpty())
        return;
    const QDate expiry = db::toDate(lines.value(row, QStringLiteral("YXQZ")));
    content << value("YPMC") + u' ' + FloatToGeneralText(lines.value(row, QStringLiteral("SL")).toDouble()) +
                   value("JLDW") + u' ' + value("SCPH") + u' ' +
                   (expiry.isValid() ? expiry.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    // The note is rebuilt from all lines passed so far, so it is complete after the last one. If a
    // later line fails, it holds the lines before that.
    sale.setHeaderValue(QStringLiteral("NR"), sales::CutNoteContent(content.join(u';')));
}

}  // namespace

// Returns the column of the first field found empty, or an empty string when the header passes. A
// sale that is not open gives "ID" without a message.
QString CheckTillHeader(GoodsDocument& sale, const QDateTime& picker, const TillCheckOptions& o, QWidget* owner)
{
    if (!sale.isOpen())
        return QStringLiteral("ID");
    sale.setHeaderValue(QStringLiteral("RQ"), o.mayChangeDate ? picker : serverNow(sale.context().connection));
    const QVariant term = sale.headerValue(QStringLiteral("SKQX"));
    // The due date counts from the picker's date, even where RQ took the server's time. A term of
    // 30 gives midnight 30 days later; a null term gives the same day.
    sale.setHeaderValue(QStringLiteral("SKQZ"), QDateTime(picker.date().addDays(term.isNull() ? 0 : term.toInt()), QTime(0, 0)));
    sale.setHeaderValue(QStringLiteral("PJLX"), QStringLiteral("0"));
    static const std::pair<const char*, const char*> required[] = {
        {"DWBM", "客户"}, {"BMBM", "部门"}, {"JBRBM", "营业员"}};
    for (const auto& [column, label] : required) {
        const QString c = QString::fromLatin1(column);
        if (WarnIfEmpty(owner, text(sale.headerValue(c)), QString::fromUtf8(label)))
            return c;
    }
    return {};
}

// Stops at the first line that does not pass and puts its index in row; the lines before it are
// already tidied by then.
TillLinesResult CheckTillLines(GoodsDocument& sale, const QDateTime& picker, const QString& prescription,
                               const TillCheckOptions& o, QWidget* owner)
{
    TillLinesResult result;
    if (!sale.isOpen())
        return result;
    // Cleared first, because tidyLine writes it only for a prescription; otherwise the note of an
    // earlier check would remain.
    sale.setHeaderValue(QStringLiteral("NR"), QString());
    const QDateTime saleTime = db::toDateTime(sale.headerValue(QStringLiteral("RQ")));
    RowSet& lines = sale.lines();
    QStringList content;
    // The loop has no increment of its own: after Remove the next line takes index r, and stepping
    // on would skip it.
    for (int r = 0; r < lines.count();) {
        if (text(lines.value(r, QStringLiteral("YPBM"))).isEmpty()) {
            lines.Remove(r);
            continue;
        }
        const LineFinding f = judgeLine(sale, r, picker, saleTime, o, owner);
        if (!f.missing.isEmpty() || !f.error.isEmpty() || f.refused) {
            // A refused line carries nothing to tell.
            if (!f.missing.isEmpty())
                warn(owner, QStringLiteral("当前行的[") + f.missing + QStringLiteral("]还没有填写呢！"));
            else if (!f.error.isEmpty())
                warn(owner, QStringLiteral("当前行的") + f.error + QStringLiteral("！"));
            result.row = r;
            return result;
        }
        tidyLine(sale, r, prescription, o, content);
        ++r;
    }
    // Tested after the loop, so a sale holding nothing but blank rows is also turned down.
    if (lines.count() == 0) {
        warn(owner, QStringLiteral("还没有填写药品明细呢！"));
        return result;
    }
    result.ok = true;
    return result;
}

bool CheckTillSettlement(GoodsDocument& sale, TillState& state, const TillPointsBase& base,
                         const TillCheckOptions& o, QWidget* owner)
{
    // Cleared before any return, so a check that fails early leaves no numbers from a previous
    // one.
    state.voucherNumbers.clear();
    state.couponCode.clear();
    if (!sale.isOpen())
        return false;
    double storedValue = 0, vouchers = 0, pointsCash = 0, redeemed = 0;
    QStringList numbers;
    if (sale.sideCount() > 0) {
        RowSet& s = sale.side(0);
        for (int r = 0; r < s.count(); ++r) {
            const double amount = s.value(r, QStringLiteral("JSJE")).toDouble();
            // An unused payment line is skipped, so a stored-value line of 0 does not turn away a
            // customer who is not a member.
            if (amount == 0)
                continue;
            const int lx = s.value(r, QStringLiteral("LX")).toInt();
            if (lx == kStoredValue) {
                storedValue += amount;
                if (!state.member) {
                    warn(owner, QStringLiteral("普通客户不能使用[储值卡]结算方式！"));
                    return false;
                }
            } else if (lx == kVoucher) {
                // Vouchers are summed only to be taken off the points base below; where they earn
                // points the sum stays 0.
                if (!o.vouchersEarnPoints)
                    vouchers += amount;
                // A paper voucher's line has no coupon code: it keeps the one a coupon's line gave.
                const QString coupon = text(s.value(r, QStringLiteral("HM")));
                if (!coupon.isEmpty())
                    state.couponCode = coupon;
                const QString number = text(s.value(r, QStringLiteral("PH")));
                if (!number.isEmpty())
                    numbers << number;
            } else if (lx == kPointsToCash) {
                if (state.member && o.pointsPerCash > 0) {
                    // Points already on the line are kept; only a zero is worked out from the
                    // amount.
                    if (s.value(r, QStringLiteral("DXJF")).toDouble() == 0) {
                        // Whole points; the product is rounded first so that 0.29 x 100 stays 29.
                        const double points = std::trunc(RoundChecked(nullptr, 6, QString(), amount * o.pointsPerCash));
                        s.setValue(r, QStringLiteral("DXJF"), points);
                    }
                    pointsCash += amount;
                    redeemed += s.value(r, QStringLiteral("DXJF")).toDouble();
                } else if (o.pointsPerCash <= 0) {
                    warn(owner, QStringLiteral("系统中没有设置积分兑现金的比例，不能使用[积分兑现金]结算方式！"));
                    return false;
                } else {
                    warn(owner, QStringLiteral("普通客户不能使用[积分兑现金]结算方式！"));
                    return false;
                }
            }
        }
    }
    state.voucherNumbers = numbers.join(u',');
    sale.setHeaderValue(QStringLiteral("CZJE"), RoundChecked(nullptr, 2, QString(), storedValue));
    sale.setHeaderValue(QStringLiteral("DXJF"), redeemed);
    // Emptied first, so a non-member or a result of zero or less leaves no points from an earlier
    // check.
    sale.setHeaderValue(QStringLiteral("BCJF"), QVariant());
    // A setting of 0 is taken as 1, which avoids a division by zero.
    const double perPoint = o.amountPerPoint == 0 ? 1 : o.amountPerPoint;
    // An amount of 100 with 20 paid by points, 10 by vouchers and 10 per point gives 70 / 10 = 7;
    // the rule points are added after the rounding.
    double points = RoundChecked(owner, o.pointsDecimals, QString(), (base.amount - pointsCash - vouchers) / perPoint) +
                    base.rulePoints;
    if (state.member && points > 0) {
        // The store-wide factor takes the place of doubling and is not combined with it: 12 points
        // at factor 3 give 36 even if doublePoints is set.
        if (state.storeWide.pointsFactor != 1)
            points *= state.storeWide.pointsFactor;
        else if (state.doublePoints)
            points *= 2;
        sale.setHeaderValue(QStringLiteral("BCJF"), points);
    }
    return true;
}

bool CheckPurchaseLimit(GoodsDocument& sale, int row, bool member, QWidget* owner)
{
    RowSet& lines = sale.lines();
    if (!member || !sale.isOpen() || row < 0 || row >= lines.count())
        return true;
    auto value = [&](const char* c) { return lines.value(row, QString::fromLatin1(c)); };
    // A missing or zero number of days means 1.
    const int days = value("XGTS").toInt() == 0 ? 1 : value("XGTS").toInt();
    double limit = value("XGSL").toDouble();
    const QString medicine = text(value("YPBM"));
    const QString kind = text(value("TSFL"));
    const bool byClass = kind == kEphedrine;
    // The ephedrine class is limited to 2 even when the line sets no limit; for other medicines 0
    // means unlimited.
    if (byClass && limit == 0)
        limit = 2;
    if (limit == 0 || (!byClass && medicine.isEmpty()))
        return true;

    double now = 0;
    // All rows are added up, the given one included, so splitting a quantity over several lines
    // does not get past the limit.
    for (int r = 0; r < lines.count(); ++r) {
        const bool same = byClass ? text(lines.value(r, QStringLiteral("TSFL"))) == kind
                                  : text(lines.value(r, QStringLiteral("YPBM"))) == medicine;
        if (same)
            now += lines.value(r, QStringLiteral("SL")).toDouble();
    }
    // The days count the date boundaries between a sale's date and the server's today, alike on
    // both kinds: 1 is today's sales only.
    db::Connection& c = sale.context().connection;
    QString sql = QStringLiteral("select sum(M.SL) from XSD_MX M join XSD_ZB Z on Z.ID=M.ID where Z.SH=:sh and ") +
                  c.dialect().daysSince(QStringLiteral("Z.RQ")) + QStringLiteral("<:days and ");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("sh"), QStringLiteral("T")}, {QStringLiteral("days"), days}};
    // A class limit follows the buyer's SFZH over all medicines of the class; otherwise the limit
    // follows the customer DWBM and the single medicine.
    if (byClass) {
        sql += QStringLiteral("Z.SFZH=:sfzh and M.TSFL=:tsfl");
        params.append({QStringLiteral("sfzh"), text(sale.headerValue(QStringLiteral("SFZH")))});
        params.append({QStringLiteral("tsfl"), kind});
    } else {
        sql += QStringLiteral("Z.DWBM=:dwbm and M.YPBM=:ypbm");
        params.append({QStringLiteral("dwbm"), text(sale.headerValue(QStringLiteral("DWBM")))});
        params.append({QStringLiteral("ypbm"), medicine});
    }
    const double before = db::scalar(c, sql, params).toDouble();
    const double total = now + before;
    // Reaching the limit exactly is allowed. The rounding drops floating-point remainders, so 0.1
    // + 0.2 against a limit of 0.3 passes.
    if (RoundChecked(nullptr, 6, QString(), total - limit) <= 0)
        return true;

    const QString unit = text(value("JLDW"));
    auto n = [](double v) { return FloatToGeneralText(RoundChecked(nullptr, 6, QString(), v)); };
    const QString d = QString::number(days);
    QString message = u'[' + text(value("YPMC")) + u']' + (byClass ? QStringLiteral("属于含麻黄碱类复方制剂,") : QString()) +
                      u'\n' + d + QStringLiteral("天内限购") + n(limit) + unit + QStringLiteral("，实际购买") + n(total) + unit +
                      QStringLiteral("。") + u'\n' + QStringLiteral("其中：") + d + QStringLiteral("天内已购买") + n(before) +
                      unit + QStringLiteral("，本次购买") + n(now) + unit + QStringLiteral("。") + u'\n';
    // Leaves out this sale's own quantity, as it tells what the sale may hold in total: limit 5, 3
    // bought before and 4 now exceed it, and 2 are still allowed.
    const double left = RoundChecked(nullptr, 6, QString(), limit - before);
    message += left > 0 ? QStringLiteral("本次最多允许购买") + n(left) + unit + QStringLiteral("。")
                        : QStringLiteral("本次已不能再购买该药品。");
    warn(owner, message);
    // Calculation is switched off while the two quantities are emptied, then set back to what it
    // was, which may have been off already. Other rows of the same medicine keep their quantities.
    const bool calc = sale.calcEnabled;
    sale.calcEnabled = false;
    lines.setValue(row, QStringLiteral("XS"), QVariant());
    lines.setValue(row, QStringLiteral("SL"), QVariant());
    sale.calcEnabled = calc;
    return false;
}

}  // namespace till
