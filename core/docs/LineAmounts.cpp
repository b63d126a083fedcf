/*
 * Recomputes a document line after one field changed. CalcSaleLine and CalcOrderLine pick the
 * LineCalc method for that field, which settles the prices and the discount; amounts() runs last
 * because it multiplies those prices by the quantity. CalcPurchaseLine takes the same path from a
 * configured price basis instead of an edited field. LineCalc keeps no copy of the line's other
 * fields: each step writes a rounded value and later steps read it back.
 */
#include "docs/LineAmounts.h"

#include "docs/Rounding.h"
#include "session/SystemSettings.h"

#include <QHash>

namespace {

const QString SL = QStringLiteral("SL");
const QString YJ = QStringLiteral("YJ");
const QString YJ_HS = QStringLiteral("YJ_HS");
const QString ZK = QStringLiteral("ZK");
const QString DJ = QStringLiteral("DJ");
const QString DJ_HS = QStringLiteral("DJ_HS");
const QString RT = QStringLiteral("RT");
const QString JE = QStringLiteral("JE");
const QString SE = QStringLiteral("SE");
const QString HJ = QStringLiteral("HJ");
const QString ZP = QStringLiteral("ZP");
const QString XS = QStringLiteral("XS");
const QString WFSL = QStringLiteral("WFSL");
const QString WDSL = QStringLiteral("WDSL");
const QString YDSL = QStringLiteral("YDSL");

// The label an overflow message names for the field being written.
QString labelOf(const QString& field)
{
    static const QHash<QString, QString> labels = {
        {SL, QStringLiteral("实际数量(数量×付数)")},
        {YJ, QStringLiteral("原价")},
        {YJ_HS, QStringLiteral("含税原价")},
        {ZK, QStringLiteral("折扣")},
        {DJ, QStringLiteral("单价")},
        {DJ_HS, QStringLiteral("含税单价")},
        {JE, QStringLiteral("金额")},
        {SE, QStringLiteral("税额")},
        {HJ, QStringLiteral("价税合计")},
    };
    return labels.value(field);
}

// Selects the decimals of JE and HJ, and whether a gift line is zeroed: purchases use 2 decimals
// and ignore ZP.
enum class Amounts { Sale, Purchase };

// One recomputation. The discount d and the tax rate are read once, when it starts, and used
// unchanged even after it writes ZK; every other field is read when it is needed.
class LineCalc {
public:
    // f_ turns a price without tax into one with tax: RT 13 gives 1.13. d_ stays a percentage, so
    // formulas divide by 100 where they use it.
    LineCalc(QWidget* owner, LineFields& line, const LineSettings& settings)
        : owner_(owner), line_(line), s_(settings), d_(line.get(ZK)), f_(1 + line.get(RT) / 100)
    {
    }

    double d() const { return d_; }

    // With YJ 100, RT 13 and ZK 90: YJ_HS becomes 113, DJ 90 and DJ_HS 101.7. With ZK 0 only YJ_HS
    // changes.
    void fromYJ()
    {
        price(YJ_HS, v(YJ) * f_);
        discountedFromYJ();
    }

    void fromDJ()
    {
        price(DJ_HS, v(DJ) * f_);
        // A list price, when there is one, is kept and the discount follows: DJ 80 on YJ 100 gives
        // ZK 80. Without one, the list price is derived from the discount: DJ 80 at ZK 80 gives YJ
        // 100.
        if (v(YJ) != 0)
            write(ZK, s_.DiscountDecimals, v(DJ) / v(YJ) * 100);
        else if (d_ > 0)
            price(YJ, v(DJ) / d_ * 100);
        price(YJ_HS, v(YJ) * f_);
    }

    void fromYJ_HS()
    {
        // The tax is taken out first, then the discount is applied to the price with tax: YJ_HS
        // 113, RT 13 and ZK 90 give YJ 100, DJ_HS 101.7 and DJ 90.
        priceByFactor(YJ, v(YJ_HS));
        if (d_ == 0)
            return;
        price(DJ_HS, v(YJ_HS) * d_ / 100);
        priceByFactor(DJ, v(DJ_HS));
    }

    void saleFromDJ_HS()
    {
        priceByFactor(DJ, v(DJ_HS));
        // The same choice as in fromDJ(), made on the prices with tax; YJ is then brought in line
        // with whichever YJ_HS results.
        if (v(YJ_HS) != 0)
            write(ZK, s_.DiscountDecimals, v(DJ_HS) / v(YJ_HS) * 100);
        else if (d_ > 0)
            price(YJ_HS, v(DJ_HS) / d_ * 100);
        priceByFactor(YJ, v(YJ_HS));
    }

    // The list prices stay, so the list price without tax needs no recomputation.
    void purchaseFromDJ_HS()
    {
        priceByFactor(DJ, v(DJ_HS));
        if (v(YJ_HS) != 0) {
            // Purchases round the discount to 2 decimals whatever DiscountDecimals says: DJ_HS 100
            // on YJ_HS 150 gives 66.67.
            write(ZK, 2, v(DJ_HS) / v(YJ_HS) * 100);
        } else if (d_ > 0) {
            price(YJ_HS, v(DJ_HS) / d_ * 100);
            priceByFactor(YJ, v(YJ_HS));
        }
    }

    // Also the recomputation of a basis that is no price field.
    void discountedFromYJ()
    {
        if (d_ == 0)
            return;
        price(DJ, v(YJ) * d_ / 100);
        price(DJ_HS, v(DJ) * f_);
    }

    // A sales line keeps its prices with tax, a purchase line its prices without.
    void saleFromRT()
    {
        // DJ_HS 113 stays when the rate becomes 13, and DJ becomes 100. purchaseFromRT() goes the
        // other way: DJ 100 stays and DJ_HS becomes 113.
        priceByFactor(YJ, v(YJ_HS));
        priceByFactor(DJ, v(DJ_HS));
    }

    void purchaseFromRT()
    {
        price(YJ_HS, v(YJ) * f_);
        price(DJ_HS, v(DJ) * f_);
    }

    // HJ is the operator's; it is never written back.
    void fromHJ(Amounts kind)
    {
        // Works back from the total: HJ 226, SL 2 and RT 13 give DJ_HS 113, DJ 100, JE 200 and SE
        // 26. With SL 0 the unit price with tax is kept and the other prices follow from it.
        if (v(SL) != 0)
            price(DJ_HS, v(HJ) / v(SL));
        priceByFactor(DJ, v(DJ_HS));
        if (d_ != 0)
            price(YJ_HS, v(DJ_HS) / d_ * 100);
        priceByFactor(YJ, v(YJ_HS));
        if (f_ != 0)
            write(JE, kind == Amounts::Sale ? s_.AmountDecimals : 2, v(HJ) / f_);
        write(SE, 2, v(HJ) - v(JE));
    }

    void amounts(const QString& changedField, Amounts kind)
    {
        // An edited amount or tax changes only the total; going on would overwrite the operator's
        // figure with price times quantity.
        if (changedField == JE || changedField == SE) {
            write(HJ, 2, v(JE) + v(SE));
            return;
        }
        // fromHJ() has already written JE and SE.
        if (changedField == HJ)
            return;
        // A gift line keeps its prices and quantity; only its amounts become 0.
        if (kind == Amounts::Sale && v(ZP) != 0) {
            line_.set(JE, 0);
            line_.set(SE, 0);
            line_.set(HJ, 0);
            return;
        }
        const int places = kind == Amounts::Sale ? s_.AmountDecimals : 2;
        // JE and HJ are rounded separately and SE takes the difference, so the three agree: DJ
        // 8.85, DJ_HS 10 and SL 3 give JE 26.55, HJ 30 and SE 3.45.
        write(JE, places, v(DJ) * v(SL));
        write(HJ, places, v(DJ_HS) * v(SL));
        write(SE, 2, v(HJ) - v(JE));
    }

    // Must run before amounts(), which reads SL: XS 10 with 7 doses gives SL 70.
    void quantityFromDoses(double doses) { write(SL, s_.QtyDecimals, v(XS) * doses); }

private:
    double v(const QString& field) const { return line_.get(field); }

    void write(const QString& field, int decimals, double value)
    {
        // A field written here without an entry in labelOf() would pass an empty label to the
        // rounding.
        line_.set(field, RoundChecked(owner_, decimals, labelOf(field), value));
    }

    void price(const QString& field, double value) { write(field, s_.PriceDecimals, value); }

    // A tax rate of -100 makes the factor 0: the price it would divide stays as it was.
    void priceByFactor(const QString& field, double numerator)
    {
        if (f_ != 0)
            price(field, numerator / f_);
    }

    QWidget* owner_;
    LineFields& line_;
    const LineSettings& s_;
    const double d_;
    const double f_;
};

// Clears the window's guard for one recomputation and sets it again however it ends.
class GuardScope {
public:
    explicit GuardScope(bool& enabled) : enabled_(enabled) { enabled_ = false; }
    // Sets true instead of restoring an earlier value, so a scope may be opened only after the
    // guard was found true.
    ~GuardScope() { enabled_ = true; }
    GuardScope(const GuardScope&) = delete;
    GuardScope& operator=(const GuardScope&) = delete;

private:
    bool& enabled_;
};

}  // namespace

LineSettings LineSettingsFrom(const SystemSettings& settings)
{
    LineSettings out;
    out.QtyDecimals = settings.QtyDecimals;
    out.PriceDecimals = settings.PriceDecimals;
    out.DiscountDecimals = settings.DiscountDecimals;
    out.AmountDecimals = settings.AmountDecimals;
    out.JJ_GZFS = settings.JJ_GZFS;
    out.SJ_GZFS = settings.SJ_GZFS;
    return out;
}

void CalcSaleLine(QWidget* owner, const QString& changedField, LineFields& line, bool& enabled, double doses,
                  const LineSettings& settings)
{
    // Tested before the scope exists: a nested call that opened one would set the guard to true
    // while the outer call is still writing.
    if (!enabled)
        return;
    GuardScope guard(enabled);
    LineCalc c(owner, line, settings);
    if (changedField == YJ)
        c.fromYJ();
    else if (changedField == DJ)
        c.fromDJ();
    else if (changedField == YJ_HS)
        c.fromYJ_HS();
    else if (changedField == DJ_HS)
        c.saleFromDJ_HS();
    else if (changedField == ZK)
        c.discountedFromYJ();
    else if (changedField == RT)
        c.saleFromRT();
    else if (changedField == HJ)
        c.fromHJ(Amounts::Sale);
    else if (changedField == XS)
        c.quantityFromDoses(doses);
    else if (changedField == QStringLiteral("SL_XD"))
        line.set(WFSL, line.get(SL));
    // A field without a branch above, such as SL or ZP, leaves the prices alone and only has its
    // amounts recomputed.
    c.amounts(changedField, Amounts::Sale);
}

void CalcOrderLine(QWidget* owner, const QString& changedField, LineFields& line, bool& enabled,
                   const LineSettings& settings)
{
    if (!enabled)
        return;
    GuardScope guard(enabled);
    LineCalc c(owner, line, settings);
    // For "SL_DH" the quantity not yet arrived is derived from SL, which must already hold the new
    // quantity: SL 10 with YDSL 4 gives WDSL 6.
    if (changedField == YJ)
        c.fromYJ();
    else if (changedField == DJ)
        c.fromDJ();
    else if (changedField == YJ_HS)
        c.fromYJ_HS();
    else if (changedField == DJ_HS)
        c.purchaseFromDJ_HS();
    else if (changedField == ZK)
        c.discountedFromYJ();
    else if (changedField == RT)
        c.purchaseFromRT();
    else if (changedField == HJ)
        c.fromHJ(Amounts::Purchase);
    else if (changedField == QStringLiteral("SL_DH"))
        line.set(WDSL, line.get(SL) - line.get(YDSL));
    c.amounts(changedField, Amounts::Purchase);
}

void CalcPurchaseLine(QWidget* owner, const QString& mode, LineFields& line, int initMode, double defaultZK,
                      double defaultRT, const LineSettings& settings)
{
    // Stays empty for the discount modes, which therefore match no price field and reach
    // discountedFromYJ() below.
    QString basis;
    if (mode == QStringLiteral("JJ"))
        basis = settings.JJ_GZFS.isEmpty() ? DJ : settings.JJ_GZFS;
    else if (mode == QStringLiteral("SJ"))
        basis = settings.SJ_GZFS.isEmpty() ? DJ : settings.SJ_GZFS;

    // The defaults must be in the line before LineCalc is built, since its constructor reads ZK
    // and RT once.
    if (initMode == 1) {
        line.set(ZK, defaultZK);
        if (defaultRT > 0)
            line.set(RT, defaultRT);
    }

    LineCalc c(owner, line, settings);
    if (basis == YJ)
        c.fromYJ();
    else if (basis == DJ)
        c.fromDJ();
    else if (basis == YJ_HS)
        c.fromYJ_HS();
    else if (basis == DJ_HS)
        c.purchaseFromDJ_HS();
    else
        c.discountedFromYJ();

    const bool sale = mode == QStringLiteral("SJ") || mode == QStringLiteral("ZK_XS");
    // With no field named, neither an edited amount nor an edited total is spared: all three
    // amounts are recomputed.
    c.amounts(QString(), sale ? Amounts::Sale : Amounts::Purchase);
}
