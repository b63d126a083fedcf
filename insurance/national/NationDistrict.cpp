/*
 * Holds the per-district data of the client and answers a district's questions from it. The
 * setting text is looked up in one table by exact name, and the getters return one column of the
 * row found. A setting without a row takes a fixed default in each getter, so callers need not
 * handle a missing profile. Beside the table stand the list texts for Among, which repeat some
 * columns as text; a district added to the table or changed there must be carried into the
 * matching lists by hand, since nothing here derives one from the other.
 */
#include "NationDistrict.h"

#include "session/InsuranceModules.h"

namespace nation {

using T = TransportKind;
using R = ReaderKind;

namespace lists {
const QString ReadyAlways = QStringLiteral("云南,贵州");
const QString CardDriver = QStringLiteral("安徽,河南");
const QString NoAppKeys = QStringLiteral("重庆,山西,陕西,黑龙江,四川,安徽,河南,广西,河北,云南,贵州");
const QString NoAppKeysButCard = QStringLiteral("内蒙古,湖南");
// The separators here are full-width commas, unlike the other lists. A single name such as "湖南" is
// found either way, but the setting "甘肃,湖南" occurs in ECCodeAddress and not here.
const QString CardAddress = QStringLiteral("广东，甘肃，湖南");
const QString ECCodeAddress = QStringLiteral("甘肃,湖南,黑龙江,安徽,河南,内蒙古,山西");
const QString Batch = QStringLiteral("内蒙古,陕西,湖南");
// This order is not the table's, so ListOf over the ruleAnalysis column gives the same seven names
// in another sequence and cannot stand in for this text.
const QString RuleAnalysis = QStringLiteral("湖北,安徽,甘肃,陕西,湖南,山西,黑龙江");
// ListLevels and InstitutionTypes name the same two districts in opposite order; merging them
// would change the answer for a setting that spans the comma.
const QString ListLevels = QStringLiteral("山西,陕西");
const QString InstitutionTypes = QStringLiteral("陕西,山西");
}  // namespace lists

const QList<DistrictProfile>& DistrictTable()
{
    using S = SettingsRule;
    using E = SettleExtra;
    using P = PasswordCheck;
    using V = VisitLetter;
    using L = StockLineVariant;
    using C = ChronicRule;
    // Built once on the first call and never changed afterwards, so the pointers Profile hands out
    // stay valid. The rows are filled by position: a field added to DistrictProfile or moved there
    // must be placed alike in each row, and neighbouring bools that are swapped still compile.
    static const QList<DistrictProfile> table = {
        // name, transport, reader, readerAlways, settings, needsCardAddress, needsECCode, batch,
        // settleExtra, password, pharmacySettleB, visitLetter, stockLine, ruleAnalysis, chronic,
        // provincialCodes, plainEncounterKey
        {"重庆", T::Chongqing, R::ChongqingLibrary, true, S::NoAppKeys, false, false, false, E::None, P::None, false, V::Never, L::IdXh, false, C::Fourteen, false, false},
        {"山西", T::Ferrox, R::ShanxiReader, false, S::NoAppKeys, false, true, false, E::BusinessToken, P::None, false, V::Never, L::Shanxi, true, C::Fourteen, true, false},
        {"陕西", T::Ferrox, R::ShaanxiLibrary, false, S::NoAppKeys, false, false, true, E::SignedCertNo, P::Shaanxi, false, V::Never, L::IdXh, true, C::Type9929, true, true},
        {"黑龙江", T::Ferrox, R::HeilongjiangReader, false, S::NoAppKeys, false, true, false, E::None, P::None, false, V::Never, L::IdXh, true, C::AmongHeilongjiang, false, true},
        {"四川", T::Ferrox, R::SichuanReader, false, S::NoAppKeys, false, false, false, E::CardToken, P::Sichuan, false, V::Never, L::IdXh, false, C::Fourteen, false, false},
        {"安徽", T::Ferrox, R::CardDriver, false, S::NoAppKeys, false, true, false, E::None, P::Anhui, true, V::Never, L::IdXh, true, C::Prefix14, false, false},
        {"河南", T::Ferrox, R::CardDriver, false, S::NoAppKeys, false, true, false, E::None, P::None, false, V::Never, L::IdXh, false, C::Fourteen, false, false},
        {"广西", T::Ferrox, R::GuangxiReader, true, S::NoAppKeys, false, false, false, E::QrCode, P::Guangxi, false, V::Never, L::IdXh, false, C::Fourteen, false, false},
        {"河北", T::Ferrox, R::None, false, S::NoAppKeys, false, false, false, E::None, P::Hebei, false, V::Never, L::IdXh, false, C::Fourteen, false, false},
        {"云南", T::Ferrox, R::None, true, S::NoAppKeys, false, false, false, E::None, P::None, false, V::Never, L::IdXh, false, C::Fourteen, false, false},
        {"贵州", T::Ferrox, R::None, true, S::NoAppKeys, false, false, false, E::None, P::None, false, V::Never, L::IdXh, false, C::Fourteen, false, false},
        {"广东", T::Ferrox, R::CardLibrary, false, S::AppKeys, true, false, false, E::None, P::Guangdong, false, V::Never, L::IdXh, false, C::Fourteen, false, false},
        {"甘肃", T::Ferrox, R::CardLibrary, false, S::AppKeys, true, true, false, E::None, P::Gansu, false, V::Never, L::IdXh, true, C::Fourteen, false, false},
        {"内蒙古", T::Ferrox, R::NeimengguLibrary, false, S::NoAppKeysButCard, false, true, true, E::None, P::None, false, V::Always, L::IdXh, false, C::Fourteen, false, false},
        {"湖南", T::Ferrox, R::CardLibrary, false, S::NoAppKeysButCard, true, true, true, E::None, P::None, false, V::PharmacyType11, L::Hunan, true, C::Fourteen, false, false},
        {"湖北", T::Hubei, R::HubeiServer, true, S::SecretOnly, false, false, false, E::EmptyKeys, P::None, false, V::Never, L::IdXh, true, C::Fourteen, false, false},
        {"江西", T::Jiangxi, R::JiangxiLibrary, true, S::AppKeys, false, false, false, E::None, P::None, false, V::Never, L::IdXh, false, C::Fourteen, false, false},
        {"山东", T::Ferrox, R::CardLibrary, false, S::AppKeys, false, false, false, E::None, P::None, false, V::Never, L::Shandong, false, C::Fourteen, false, false},
        {"湖南-停用", T::Ferrox, R::CardDriverModes, false, S::AppKeys, false, false, false, E::None, P::None, false, V::Never, L::IdXh, false, C::Fourteen, false, false},
    };
    return table;
}

QString District::Key() const
{
    // Without a dash indexOf gives -1 and the whole text is returned; a dash in first place gives
    // an empty key.
    const qsizetype dash = text_.indexOf(u'-');
    return dash < 0 ? text_ : text_.left(dash);
}

// The same test decides the checkout's insured share by region, so both read one rule.
bool District::Among(const QString& listText) const { return insurance::InRegion(text_, listText); }

const DistrictProfile* District::Profile() const
{
    // The comparison takes the whole setting, not its Key: "湖南-停用" finds its own row with other
    // reader and settings values than "湖南", while "湖南-" plus some other suffix finds none and
    // falls to the defaults.
    for (const DistrictProfile& p : DistrictTable())
        if (text_ == QString::fromUtf8(p.name))
            return &p;
    return nullptr;
}

TransportKind District::Transport() const
{
    const DistrictProfile* p = Profile();
    return p ? p->transport : TransportKind::Ferrox;
}

SettleExtra District::Extra() const
{
    const DistrictProfile* p = Profile();
    return p ? p->settleExtra : SettleExtra::None;
}

PasswordCheck District::Password() const
{
    const DistrictProfile* p = Profile();
    return p ? p->password : PasswordCheck::None;
}

bool District::PharmacySettleB() const
{
    // No row counts as false, so the pharmacy settlement then goes out under its plain number.
    const DistrictProfile* p = Profile();
    return p && p->pharmacySettleB;
}

VisitLetter District::Visit() const
{
    const DistrictProfile* p = Profile();
    return p ? p->visitLetter : VisitLetter::Never;
}

StockLineVariant District::StockLine() const
{
    const DistrictProfile* p = Profile();
    return p ? p->stockLine : StockLineVariant::IdXh;
}

ChronicRule District::Chronic() const
{
    // An unlisted district recognises the chronic type as "14", the rule most rows of the table
    // carry.
    const DistrictProfile* p = Profile();
    return p ? p->chronic : ChronicRule::Fourteen;
}

bool District::PlainEncounterKey() const
{
    const DistrictProfile* p = Profile();
    return p && p->plainEncounterKey;
}

}  // namespace nation
