/*
 * Creates insurance modules from factories registered by vendor name, and holds the money rules
 * and checks that callers share around them. A vendor must be registered before Create can find
 * it. Settlement amounts pass between record maps and InsuranceShares through one column table,
 * and the checkout and refund rules add up selected shares by vendor and region. The Require
 * checks show a message when they fail, so a caller only has to stop.
 */
#include "session/InsuranceModules.h"

#include "base/NamedRegistry.h"
#include "base/Prompter.h"
#include "db/RowSet.h"

namespace InsuranceModules {

namespace {
NamedRegistry<Factory>& registry()
{
    // Built on the first call, so a Register that runs during another source file's static
    // initialisation still finds a constructed registry.
    static NamedRegistry<Factory> r;
    return r;
}
}  // namespace

void Register(const QString& vendor, Factory factory) { registry().add(vendor, std::move(factory)); }
void Unregister(const QString& vendor) { registry().remove(vendor); }

std::unique_ptr<InsuranceModule> Create(const QString& vendor)
{
    const Factory* f = registry().find(vendor);
    return f ? (*f)() : nullptr;
}

}  // namespace InsuranceModules

namespace insurance {

namespace {

struct ShareColumn {
    const char* name;
    double InsuranceShares::*member;
};

// SharesOf and PutShares both loop over this table, so a share without an entry here would be
// neither read from a record nor written to one.
constexpr ShareColumn kShareColumns[] = {
    {"JBTC", &InsuranceShares::JBTC},   {"DETC", &InsuranceShares::DETC},     {"TCZF", &InsuranceShares::TCZF},
    {"GWYBZ", &InsuranceShares::GWYBZ}, {"JGDZ", &InsuranceShares::JGDZ},     {"FHZC", &InsuranceShares::FHZC},
    {"BCZF", &InsuranceShares::BCZF},   {"DBZF", &InsuranceShares::DBZF},     {"DEZF", &InsuranceShares::DEZF},
    {"YLJZ", &InsuranceShares::YLJZ},   {"QTZF", &InsuranceShares::QTZF},     {"GRZF", &InsuranceShares::GRZF},
    {"GJZF", &InsuranceShares::GJZF},   {"QBZF", &InsuranceShares::QBZF},     {"ZFZF", &InsuranceShares::ZFZF},
    {"GRZHYE", &InsuranceShares::GRZHYE}, {"HJ", &InsuranceShares::HJ},
};

}  // namespace

// Checkout and refund use the same test, so a return refunds what the sale counted as insured.
bool InRegion(const QString& district, const QString& region) { return !district.isEmpty() && region.contains(district); }

double InsuredAtCheckout(const QString& vendor, const QString& district, const InsuranceShares& s)
{
    if (vendor == kNational) {
        // With TCZF 50, GRZF 20, GJZF 5 and QBZF 3 this gives 78; the 广东 case gives 20 and the
        // common rule 70.
        if (InRegion(district, QStringLiteral("甘肃")))
            return s.TCZF + s.GRZF + s.GJZF + s.QBZF;
        if (InRegion(district, QStringLiteral("广东")))
            return s.GRZF;
    }
    return s.TCZF + s.GRZF;
}

double RefundOf(const QString& vendor, const QString& district, const InsuranceShares& s)
{
    // The vendor tests come before the region test, so these vendors refund TCZF + GRZF even when
    // the district is 甘肃.
    if (vendor == kYinhai || vendor == QStringLiteral("中软") || vendor == QStringLiteral("浙大网新"))
        return s.TCZF + s.GRZF;
    if (vendor == QStringLiteral("东软(重庆)") || vendor == QStringLiteral("东软(赤峰)") || vendor == QStringLiteral("万达"))
        return s.TCZF + s.DETC + s.GWYBZ + s.JGDZ + s.GRZF;
    if (InRegion(district, QStringLiteral("甘肃")))
        return s.TCZF + s.GRZF + s.GJZF + s.QBZF;
    return s.TCZF + s.GRZF;
}

// A vendor's module that is not running is named, never a silent refusal.
InsuranceModule* Require(InsuranceModule* running, const QString& runningVendor, const QString& vendor, QWidget* owner)
{
    // The null test must stay first because the last test calls the module.
    if (running && runningVendor == vendor && running->OffersCatalogueExchange())
        return running;
    MsgBox(owner, QStringLiteral("医保接口[") + vendor + QStringLiteral("]没有启动！"), QStringLiteral("提示："),
           mb::Ok | mb::IconWarning);
    return nullptr;
}

InsuranceShares SharesOf(const QVariantMap& record)
{
    InsuranceShares s;
    for (const ShareColumn& c : kShareColumns) {
        // A missing column yields an invalid QVariant, which also counts as null, so absent and
        // null amounts both become 0.
        const QVariant v = record.value(QLatin1String(c.name));
        s.*c.member = v.isNull() ? 0 : v.toDouble();
    }
    return s;
}

void PutShares(QVariantMap& record, const InsuranceShares& s)
{
    // Existing values under these keys are replaced; the record's other columns stay.
    for (const ShareColumn& c : kShareColumns)
        record.insert(QLatin1String(c.name), s.*c.member);
}

QVariantMap RecordOf(const RowSet& rows, int row)
{
    QVariantMap m;
    if (row < 0 || row >= rows.count())
        return m;
    // Map keys are case-sensitive, so SharesOf finds a share only if the column is spelt as in its
    // table. Of two columns with the same name, the later one wins.
    for (int c = 0; c < rows.columns().size(); ++c)
        m.insert(rows.columns()[c].name, rows.value(row, c));
    return m;
}

}  // namespace insurance

namespace insurance {

bool Require(QWidget* owner, const QString& vendor, bool offered, const QString& function)
{
    if (offered)
        return true;
    MsgBox(owner, QStringLiteral("医保接口[") + vendor + QStringLiteral("]不支持[") + function + QStringLiteral("]！"),
           QStringLiteral("提示："), mb::IconWarning);
    return false;
}

}  // namespace insurance

namespace insurance {

bool RequireRunning(QWidget* owner, const QString& vendor, const InsuranceModule* module)
{
    if (module)
        return true;
    MsgBox(owner, QStringLiteral("医保接口[") + vendor + QStringLiteral("]没有启动！"), QStringLiteral("提示："),
           mb::Ok | mb::IconWarning);
    return false;
}

bool RequireRunning(QWidget* owner, const QString& vendor, const InsuranceModule* module, bool offered,
                    const QString& function)
{
    // The && stops after the first failure, so at most one message appears. The argument offered
    // is evaluated before this call, so a caller must guard a null module itself when asking what
    // it offers.
    return RequireRunning(owner, vendor, module) && Require(owner, vendor, offered, function);
}

}  // namespace insurance
