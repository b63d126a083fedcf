#include "NationDistrict.h"

#include "session/InsuranceModules.h"

namespace nation {

using T = TransportKind;
using R = ReaderKind;

// The rows' order gives the order of the list texts made from the columns; the among tests of names
// do not depend on it.
const QList<DistrictProfile>& DistrictTable()
{
    using S = SettingsRule;
    static const QList<DistrictProfile> table = {
        // name, transport, reader, readerAlways, settings, needsCardAddress, needsECCode, batch
        {"重庆", T::Chongqing, R::ChongqingLibrary, true, S::NoAppKeys, false, false, false},
        {"山西", T::Ferrox, R::ShanxiReader, false, S::NoAppKeys, false, true, false},
        {"陕西", T::Ferrox, R::ShaanxiLibrary, false, S::NoAppKeys, false, false, true},
        {"黑龙江", T::Ferrox, R::HeilongjiangReader, false, S::NoAppKeys, false, true, false},
        {"四川", T::Ferrox, R::SichuanReader, false, S::NoAppKeys, false, false, false},
        {"安徽", T::Ferrox, R::CardDriver, false, S::NoAppKeys, false, true, false},
        {"河南", T::Ferrox, R::CardDriver, false, S::NoAppKeys, false, true, false},
        {"广西", T::Ferrox, R::GuangxiReader, true, S::NoAppKeys, false, false, false},
        {"河北", T::Ferrox, R::None, false, S::NoAppKeys, false, false, false},
        {"云南", T::Ferrox, R::None, true, S::NoAppKeys, false, false, false},
        {"贵州", T::Ferrox, R::None, true, S::NoAppKeys, false, false, false},
        {"广东", T::Ferrox, R::CardLibrary, false, S::AppKeys, true, false, false},
        {"甘肃", T::Ferrox, R::CardLibrary, false, S::AppKeys, true, true, false},
        {"内蒙古", T::Ferrox, R::NeimengguLibrary, false, S::NoAppKeysButCard, false, true, true},
        {"湖南", T::Ferrox, R::CardLibrary, false, S::NoAppKeysButCard, true, true, true},
        {"湖北", T::Hubei, R::HubeiServer, true, S::SecretOnly, false, false, false},
        {"江西", T::Jiangxi, R::JiangxiLibrary, true, S::AppKeys, false, false, false},
        {"山东", T::Ferrox, R::CardLibrary, false, S::AppKeys, false, false, false},
        {"湖南-停用", T::Ferrox, R::CardDriverModes, false, S::AppKeys, false, false, false},
    };
    return table;
}

QString District::Key() const
{
    const qsizetype dash = text_.indexOf(u'-');
    return dash < 0 ? text_ : text_.left(dash);
}

// The same test decides the checkout's insured share by region, so both read one rule.
bool District::Among(const QString& listText) const { return insurance::InRegion(text_, listText); }

const DistrictProfile* District::Profile() const
{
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

}  // namespace nation
