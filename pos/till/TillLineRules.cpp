/*
 * Recomputes the derived columns and totals of a till sale, and holds the rules for placing an
 * entered medicine and for real-name registration. SumTillLines goes through the lines once,
 * writes cost, margin and discount columns back, and puts the rounded sums into the header; the
 * totals it returns also carry the points base and are what TillFooters formats. PlaceEntry only
 * reads the lines and names a place, which its caller then carries out. Nothing is kept between
 * calls.
 */
#include "TillLineRules.h"

#include "GoodsDocument.h"
#include "SalesTotals.h"

#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"

#include <QStringList>
#include <algorithm>

namespace till {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Any text beginning with T or t is true; null and empty are false.
bool flag(const QVariant& v) { return text(v).startsWith(u'T', Qt::CaseInsensitive); }

double round2(double v) { return RoundChecked(nullptr, 2, QString(), v); }

// Written only when it reads differently (a null as 0), so a stored sale read again is not edited.
void put(RowSet& rows, int row, const QString& column, const QVariant& value)
{
    const int c = rows.columnIndex(column);
    if (c < 0)
        return;
    // The comparison is numeric, so writing null over a stored 0 leaves the 0, and writing 0 over
    // a null leaves the null.
    if (rows.value(row, c).toDouble() != value.toDouble())
        rows.setValue(row, c, value);
}

FixedSum sumOf(const RowSet& lines, const char* column)
{
    const int c = lines.columnIndex(QString::fromLatin1(column));
    // Sums with the column's own decimals, held between 2 and 8: 0 gives 2, 4 stays 4, 10 gives 8.
    // A missing column sums with 2.
    return FixedSum(std::clamp(c < 0 ? 2 : lines.columns()[c].XSW, 2, 8));
}

}  // namespace

// Numbers run from 1, so row 0 gets NB 1. True only if a number was written; without an NB column
// the loop does not run and the answer is false.
bool NumberLinesAsShown(RowSet& lines)
{
    const int nb = lines.columnIndex(QStringLiteral("NB"));
    bool changed = false;
    for (int r = 0; nb >= 0 && r < lines.count(); ++r)
        if (lines.value(r, nb).isNull() || lines.value(r, nb).toInt() != r + 1) {
            lines.setValue(r, nb, r + 1);
            changed = true;
        }
    return changed;
}

// Sums the values just computed, not those read back, so a column the lines lack still counts in
// the totals. A closed document gives all zeros and is not touched.
TillTotals SumTillLines(GoodsDocument& doc, int pointsDecimals, QWidget* owner)
{
    TillTotals out;
    if (!doc.isOpen())
        return out;
    RowSet& lines = doc.lines();
    FixedSum sl = sumOf(lines, "SL"), js = sumOf(lines, "JS"), ss = sumOf(lines, "SS"), je = sumOf(lines, "JE"),
             se = sumOf(lines, "SE"), hj = sumOf(lines, "HJ"), yjje = sumOf(lines, "YJJE"), lsje = sumOf(lines, "LSJE"),
             zkje = sumOf(lines, "ZKJE"), yhje = sumOf(lines, "YHJE"), xscb = sumOf(lines, "XSCB"),
             xsml = sumOf(lines, "XSML");
    // The derived columns fire the lines' change handlers: they must not recompute the line.
    const bool guard = doc.calcEnabled;
    doc.calcEnabled = false;
    for (int r = 0; r < lines.count(); ++r) {
        // A line without a medicine is neither recomputed nor counted.
        if (text(lines.value(r, QStringLiteral("YPBM"))).isEmpty())
            continue;
        auto value = [&](const char* c) { return lines.value(r, QString::fromLatin1(c)).toDouble(); };
        const double SL = value("SL"), JE = value("JE");
        const bool gift = flag(lines.value(r, QStringLiteral("ZP")));
        double XSCB = 0, XSML = 0;
        // With CB "N" the line carries no cost: the whole amount becomes margin, and the line adds
        // 0 to the cost total.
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
        const double YJJE = round2(SL * value("YJ"));
        const double LSJE = round2(SL * value("DJ_LSJ"));
        // For SL 2, YJ 10, DJ_LSJ 12 and JE 18: YJJE is 20 and ZKJE 2, LSJE is 24 and YHJE 6.
        double ZKJE = round2(YJJE - JE);
        double YHJE = round2(LSJE - JE);
        // Gifts show no discount, nor does a line sold above its original price or with ZK at 100,
        // where a remaining difference is not counted as one.
        if (gift || ZKJE <= 0 || value("ZK") == 100)
            ZKJE = 0;
        if (gift || YHJE <= 0)
            YHJE = 0;
        put(lines, r, QStringLiteral("YJJE"), YJJE);
        put(lines, r, QStringLiteral("LSJE"), LSJE);
        put(lines, r, QStringLiteral("ZKJE"), ZKJE == 0 ? QVariant() : QVariant(ZKJE));
        put(lines, r, QStringLiteral("YHJE"), YHJE == 0 ? QVariant() : QVariant(YHJE));
        // Everything not flagged DZ goes in here, a line with an empty flag included.
        if (!flag(lines.value(r, QStringLiteral("DZ"))))
            out.nonDiscountAmount += JE;
        sl += SL;
        js += value("JS");
        ss += value("SS");
        je += JE;
        se += value("SE");
        hj += value("HJ");
        yjje += YJJE;
        lsje += LSJE;
        zkje += ZKJE;
        yhje += YHJE;
        xscb += XSCB;
        xsml += XSML;
        // A line earns either by its own rule or by its amount, not both: when RulePoints gives no
        // value, JE joins the base for the sale-wide rule.
        if (flag(lines.value(r, QStringLiteral("JF")))) {
            const std::optional<double> p =
                sales::RulePoints(text(lines.value(r, QStringLiteral("JFGZ"))), SL, JE, XSML, pointsDecimals, owner);
            if (p)
                out.rulePoints += *p;
            else
                out.pointsBaseAmount += JE;
        }
    }
    // The former state is restored rather than set to true, as the caller may have had
    // recalculation off already.
    doc.calcEnabled = guard;
    out.SL = sl.value();
    out.JS = js.value();
    out.SS = ss.value();
    out.JE = je.value();
    out.SE = se.value();
    out.HJ = hj.value();
    out.YJJE = yjje.value();
    out.LSJE = lsje.value();
    out.ZKJE = zkje.value();
    out.YHJE = yhje.value();
    out.XSCB = xscb.value();
    out.XSML = xsml.value();

    const struct {
        const char* column;
        const char* label;
        double sum;
    } totals[] = {
        {"ZSL", "总数量", out.SL},  {"ZJS", "总件数", out.JS},  {"ZSS", "总散数", out.SS},   {"ZJE", "总金额", out.JE},
        {"ZSE", "总税额", out.SE},  {"ZHJ", "总合计", out.HJ},  {"ZZK", "总折扣", out.ZKJE}, {"ZCB", "总成本", out.XSCB},
        {"ZML", "总毛利", out.XSML}, {"YHE", "优惠额", out.YHJE},
    };
    // Only the header gets the rounded totals; the returned ones keep the decimals of their sums.
    for (const auto& t : totals)
        put(doc.header(), 0, QString::fromLatin1(t.column), RoundAmountChecked(owner, QString::fromUtf8(t.label), t.sum));
    return out;
}

QMap<QString, QString> TillFooters(const TillTotals& t, int qtyDecimals)
{
    QMap<QString, QString> f;
    auto two = [](double v) { return FormatFloatText(12, 2, false, round2(v)); };
    // The XS column's footer shows the sum of SL, with the quantity decimals; the other footers
    // have two.
    f.insert(QStringLiteral("XS"), FormatFloatText(12, qtyDecimals, false, t.SL));
    const std::pair<const char*, double> money[] = {{"JE", t.JE},     {"SE", t.SE},     {"HJ", t.HJ},   {"YJJE", t.YJJE},
                                                    {"LSJE", t.LSJE}, {"ZKJE", t.ZKJE}, {"YHJE", t.YHJE}, {"XSCB", t.XSCB},
                                                    {"XSML", t.XSML}, {"JS", t.JS},     {"SS", t.SS}};
    for (const auto& [column, sum] : money)
        f.insert(QString::fromLatin1(column), two(sum));
    return f;
}

// Finds the place without changing the lines. With current row 3 filled, mode 2 gives Current 3;
// mode 3 gives AddUp on the first matching line if addUp is set, else Insert at 3.
EntryPlace PlaceEntry(const RowSet& lines, int current, int mode, bool addUp, const QString& medicine,
                      const QString& batch, const QString& receiptBatch)
{
    EntryPlace p;
    const bool inRange = current >= 0 && current < lines.count();
    // These modes overwrite the current line even if it holds a medicine.
    if (mode <= 2) {
        p.action = inRange ? EntryPlace::Current : EntryPlace::Append;
        p.row = inRange ? current : -1;
        return p;
    }
    if (addUp) {
        auto same = [&](int r, const char* column, const QString& wanted) {
            return text(lines.value(r, QString::fromLatin1(column))).compare(wanted, Qt::CaseInsensitive) == 0;
        };
        for (int r = 0; r < lines.count(); ++r) {
            // Receipt batch and batch narrow the match only when given; without them the first
            // line of the medicine is taken, whatever its batch.
            if (!same(r, "YPBM", medicine) || (!receiptBatch.isEmpty() && !same(r, "RKPH", receiptBatch)) ||
                (!batch.isEmpty() && !same(r, "SCPH", batch)))
                continue;
            p.action = EntryPlace::AddUp;
            p.row = r;
            return p;
        }
        // Not found: a line of its own at the end, also below an empty current line (which the
        // save's line check drops).
        p.action = EntryPlace::Append;
        return p;
    }
    if (!inRange) {
        p.action = EntryPlace::Append;
        return p;
    }
    p.row = current;
    // An empty current line is used up; a filled one keeps its content and the new line goes
    // before it.
    p.action = text(lines.value(current, QStringLiteral("YPBM"))).isEmpty() ? EntryPlace::Current : EntryPlace::Insert;
    return p;
}

// The class must match one of these names exactly; an empty class needs no registration.
bool NeedsRealNameRegistration(const QString& specialClass)
{
    static const QStringList classes{QStringLiteral("含麻黄碱类复方制剂"), QStringLiteral("感冒药"), QStringLiteral("四类药品")};
    return classes.contains(specialClass);
}

QString RegistrationNotice(const QString& medicineName, const QString& specialClass, double limit, const QString& unit)
{
    QString notice = QStringLiteral("该笔销售单中\"") + medicineName + QStringLiteral("\"属于") + specialClass;
    // The limit is named for the ephedrine class alone; a limit of 2 prints as "2", without
    // decimals, followed by the unit.
    if (IsEphedrineClass(specialClass))
        notice += QStringLiteral("，限购") + QString::number(limit, 'g', 15) + unit;
    return notice + QStringLiteral("，需实名登记并按当地主管部门要求在相应的系统中登记。");
}

}  // namespace till
