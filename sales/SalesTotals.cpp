/*
 * Sums the lines of a sales document into its header totals, deriving each line's cost, margin and
 * discount on the way for notes and returns. For an edited note line the promotion hooks run
 * first, so the lines they add or remove are in the sums, and the daily limit can then stop the
 * run. The sums reach the caller and the header only after the whole loop, and the totalChanged
 * hook comes last, when the header already holds the new totals. SalesFooters formats the same
 * sums for display and works on no document.
 */
#include "SalesTotals.h"

#include "GoodsDocument.h"

#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"

#include <algorithm>

namespace sales {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A "T"/"F" column read as a flag.
bool flag(const QVariant& v)
{
    const QString t = text(v);
    return t.startsWith(u'T', Qt::CaseInsensitive) || t.startsWith(u'Y', Qt::CaseInsensitive);
}

double round2(double v) { return RoundChecked(nullptr, 2, QString(), v); }

// Writes a line or header value only when it changes (a null counting as 0, as in the sums), so a
// stored document read again is not taken for an edited one.
void put(RowSet& rows, int row, const QString& column, const QVariant& value)
{
    const int c = rows.columnIndex(column);
    // A column the set lacks is skipped. Both sides are compared as numbers, so this suits numeric
    // columns only, and writing null over a stored 0 leaves the 0.
    if (c >= 0 && rows.value(row, c).toDouble() != value.toDouble())
        rows.setValue(row, c, value);
}

// An exact sum at the scale of its line column (at least cents, at most what 64 bits keep).
FixedSum sumOf(const RowSet& lines, const char* column)
{
    const int c = lines.columnIndex(QString::fromLatin1(column));
    const int scale = c < 0 ? 2 : lines.columns()[c].XSW;
    return FixedSum(std::clamp(scale, 2, 8));
}

}  // namespace

std::optional<double> RulePoints(const QString& rule, double SL, double JE, double XSML, int pointsDecimals,
                                 QWidget* owner)
{
    // No value and 0 differ for the caller: without a dash the line's amount joins
    // pointsBaseAmount, while a rule with an unusable rate or an unknown kind earns nothing and
    // stays out of that base too.
    if (!rule.contains(u'-'))
        return std::nullopt;
    bool ok = false;
    // The kind is the first character and the rate starts at the third, so "1-10" gives kind 1 and
    // rate 10. The rate test below also keeps the division by it from meeting zero.
    const double rate = rule.mid(2, 10).trimmed().toDouble(&ok);
    if (!ok || rate <= 0)
        return 0.0;
    const QChar kind = rule.at(0);
    const QString label = QStringLiteral("积分合计");
    // Kind 1 divides: an amount of 250 at rate 10 gives 25 points. Kind 2 multiplies the quantity,
    // and kinds 3 and 4 take the rate as a percentage of the amount and of the margin: 250 at rate
    // 2 under kind 3 gives 5.
    if (kind == u'1')
        return RoundChecked(owner, pointsDecimals, QString(), JE / rate);
    if (kind == u'2')
        return RoundChecked(owner, pointsDecimals, label, SL * rate);
    if (kind == u'3')
        return RoundChecked(owner, pointsDecimals, label, JE * rate / 100);
    if (kind == u'4')
        return RoundChecked(owner, pointsDecimals, label, XSML * rate / 100);
    return 0.0;
}

bool CalcSalesTotals(GoodsDocument& doc, int editedLine, const SalesLineRules& rules, int pointsDecimals,
                     SalesSums& sums, QWidget* owner)
{
    if (!doc.isOpen())
        return true;
    const QString& k = doc.kind().K;
    const bool note = k == QLatin1String("XSD");
    const bool ret = k == QLatin1String("XTD");
    const bool order = k == QLatin1String("XDD");
    const bool request = k == QLatin1String("BHD");
    // The request sums only while its line handlers would run.
    if (request && !doc.calcEnabled)
        return true;
    RowSet& lines = doc.lines();
    if (note && editedLine >= 0 && editedLine < lines.count()) {
        int row = editedLine;
        // A hook can change the number of lines, so the row is checked against the current count
        // before each call.
        for (const auto* step : {&rules.giftPromotion, &rules.amountPromotion, &rules.bundle})
            if (*step && row >= 0 && row < lines.count())
                (*step)(doc, row, owner);
        // A refusal leaves sums and header totals as they were, but what the promotion hooks did
        // to the lines stays.
        if (rules.dailyLimit && row >= 0 && row < lines.count() && !rules.dailyLimit(doc, row, owner))
            return false;
    }
    const bool derived = note || ret;
    const bool points = note || ret;
    FixedSum sl = sumOf(lines, "SL"), js = sumOf(lines, "JS"), ss = sumOf(lines, "SS"), je = sumOf(lines, "JE"),
             se = sumOf(lines, "SE"), hj = sumOf(lines, "HJ"), zkje = sumOf(lines, "ZKJE"), xscb = sumOf(lines, "XSCB"),
             xsml = sumOf(lines, "XSML"), yhe = sumOf(lines, "JE");
    SalesSums out;
    // The derived columns fire the lines' change handlers: they must not recompute the line.
    const bool guard = doc.calcEnabled;
    doc.calcEnabled = false;
    for (int r = 0; r < lines.count(); ++r) {
        // A note line without a product is left out of every sum and gets no derived values.
        if (note && text(lines.value(r, QStringLiteral("YPBM"))).isEmpty())
            continue;
        auto value = [&](const char* c) { return lines.value(r, QString::fromLatin1(c)).toDouble(); };
        const double SL = value("SL"), JE = value("JE");
        double XSCB = 0, XSML = 0;
        QVariant ZKJE;
        if (derived) {
            // A line marked "N" carries no cost, so its whole amount is margin; otherwise 10
            // pieces at a CBJJ of 3.5 cost 35, and an amount of 50 leaves 15.
            if (text(lines.value(r, QStringLiteral("CB"))) == QLatin1String("N")) {
                put(lines, r, QStringLiteral("CBJJ"), QVariant());
                put(lines, r, QStringLiteral("XSCB"), QVariant());
                XSML = JE;
            } else {
                XSCB = RoundAmountChecked(owner, QStringLiteral("销售成本"), SL * value("CBJJ"));
                XSML = RoundAmountChecked(owner, QStringLiteral("销售毛利"), JE - XSCB);
                put(lines, r, QStringLiteral("XSCB"), XSCB);
            }
            put(lines, r, QStringLiteral("XSML"), XSML);
            const double discount = round2(SL * value("YJ")) - JE;
            // 10 pieces at a YJ of 6 sold for 50 give a discount of 10. Gift lines, lines at a ZK
            // of 100 and lines sold at or above YJ get null, which replaces an earlier discount
            // and adds 0 to the sum.
            if (!flag(lines.value(r, QStringLiteral("ZP"))) && value("ZK") != 100 && discount > 0)
                ZKJE = discount;
            put(lines, r, QStringLiteral("ZKJE"), ZKJE);
        }
        if (note && !flag(lines.value(r, QStringLiteral("DZ"))))
            out.nonDiscountAmount += JE;
        sl += SL;
        js += value("JS");
        ss += value("SS");
        je += JE;
        if (!request) {
            se += value("SE");
            hj += value("HJ");
        }
        if (derived) {
            zkje += ZKJE.toDouble();
            xscb += XSCB;
            xsml += XSML;
        }
        if (order) {
            out.YFSL += value("YFSL");
            out.WFSL += value("WFSL");
        }
        // Unlike ZKJE this also counts gift lines, and an amount above the DJ_LSJ value lowers the
        // sum.
        if (note)
            yhe += round2(SL * value("DJ_LSJ")) - JE;
        if (points && flag(lines.value(r, QStringLiteral("JF")))) {
            // Points are rounded line by line before they are added, so with no decimals two lines
            // of 1.4 are not the same as 2.8 rounded once.
            const std::optional<double> p =
                RulePoints(text(lines.value(r, QStringLiteral("JFGZ"))), SL, JE, XSML, pointsDecimals, owner);
            if (p)
                out.rulePoints += *p;
            else
                out.pointsBaseAmount += JE;
        }
    }
    // Restored before the header is written, because a settlement routine such as NoteTotalChanged
    // ignores a new total while the guard is off.
    doc.calcEnabled = guard;
    out.SL = sl.value();
    out.JS = js.value();
    out.SS = ss.value();
    out.JE = je.value();
    out.SE = se.value();
    out.HJ = hj.value();
    out.ZKJE = zkje.value();
    out.XSCB = xscb.value();
    out.XSML = xsml.value();
    out.YHE = yhe.value();
    sums = out;

    struct Total {
        const char* column;
        const char* label;
        double sum;
        bool written;
    };
    // The last member keeps a kind from writing totals it did not sum: a request has no tax or
    // ZHJ, and only a note writes YHE.
    const Total totals[] = {
        {"ZSL", "总数量", out.SL, true},       {"ZJS", "总件数", out.JS, true},
        {"ZSS", "总散数", out.SS, true},       {"ZJE", "总金额", out.JE, true},
        {"ZSE", "总税额", out.SE, !request},   {"ZHJ", "总合计", out.HJ, !request},
        {"ZZK", "总折扣", out.ZKJE, derived},  {"ZCB", "总成本", out.XSCB, derived},
        {"ZML", "总毛利", out.XSML, derived},  {"YHE", "优惠额", out.YHE, note},
    };
    // ZHJ goes through the header's own write, which the settlement fields follow.
    for (const Total& t : totals)
        if (t.written)
            put(doc.header(), 0, QString::fromLatin1(t.column),
                RoundAmountChecked(owner, QString::fromUtf8(t.label), t.sum));
    // Every run: the settlement fields compare what is due with the total themselves, so a
    // deduction typed since is taken up by the next line edit even when the total stays.
    if (rules.totalChanged)
        rules.totalChanged(doc, owner);
    return true;
}

QMap<QString, QString> SalesFooters(const QString& kind, const SalesSums& sums, int qtyDecimals)
{
    QMap<QString, QString> f;
    auto two = [](double v) { return FormatFloatText(12, 2, false, round2(v)); };
    auto qty = [qtyDecimals](double v) { return FormatFloatText(12, qtyDecimals, false, v); };
    const bool request = kind == QLatin1String("BHD");
    const bool order = kind == QLatin1String("XDD");
    // The quantity footer sits under SL for orders and requests and under XS for the other kinds;
    // it uses the quantity decimals, the amounts always two.
    f.insert(order || request ? QStringLiteral("SL") : QStringLiteral("XS"), qty(sums.SL));
    f.insert(QStringLiteral("JE"), two(sums.JE));
    f.insert(QStringLiteral("JS"), two(sums.JS));
    f.insert(QStringLiteral("SS"), two(sums.SS));
    if (request)
        return f;
    f.insert(QStringLiteral("SE"), two(sums.SE));
    f.insert(QStringLiteral("HJ"), two(sums.HJ));
    if (order) {
        f.insert(QStringLiteral("YFSL"), qty(sums.YFSL));
        f.insert(QStringLiteral("WFSL"), qty(sums.WFSL));
        return f;
    }
    f.insert(QStringLiteral("ZKJE"), two(sums.ZKJE));
    f.insert(QStringLiteral("XSCB"), two(sums.XSCB));
    f.insert(QStringLiteral("XSML"), two(sums.XSML));
    return f;
}

}  // namespace sales
