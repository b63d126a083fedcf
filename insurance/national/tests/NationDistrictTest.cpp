#include "NationDistrict.h"
#include "NationFixture.h"

#include "session/InsuranceModules.h"

#include <gtest/gtest.h>

using nation::District;
using namespace nationtest;

TEST(NationDistrict, TheThreeTestsAndTheKey)
{
    const struct {
        const char* setting;
        const char* key;
        bool isHunan;        // Is("湖南")
        bool amongCentral;   // Among("山西,湖北,湖南")
        bool containsHunan;  // Contains("湖南")
    } cases[] = {
        {"湖南", "湖南", true, true, true},
        {"湖南-停用", "湖南", false, false, true},
        {"湖北", "湖北", false, true, false},
        {"", "", false, false, false},  // an empty setting is among none
        {"南", "南", false, true, false},  // a part of a name is among the list
        {"广州-东软-2", "广州", false, false, false},
    };
    for (const auto& c : cases) {
        const District d(QString::fromUtf8(c.setting));
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(d.Key(), QString::fromUtf8(c.key));
        EXPECT_EQ(d.Is(QStringLiteral("湖南")), c.isHunan);
        EXPECT_EQ(d.Among(QStringLiteral("山西,湖北,湖南")), c.amongCentral);
        EXPECT_EQ(d.Contains(QStringLiteral("湖南")), c.containsHunan);
        // The checkout's region test is the same rule.
        EXPECT_EQ(insurance::InRegion(d.text(), QStringLiteral("山西,湖北,湖南")), c.amongCentral);
    }
}

TEST(NationDistrict, TransportAndProfileByTheWholeSetting)
{
    EXPECT_EQ(District(QStringLiteral("湖北")).Transport(), nation::TransportKind::Hubei);
    EXPECT_EQ(District(QStringLiteral("重庆")).Transport(), nation::TransportKind::Chongqing);
    EXPECT_EQ(District(QStringLiteral("江西")).Transport(), nation::TransportKind::Jiangxi);
    EXPECT_EQ(District(QStringLiteral("湖北-武汉")).Transport(), nation::TransportKind::Ferrox);
    EXPECT_EQ(District(QStringLiteral("浙江")).Profile(), nullptr);
    ASSERT_NE(District(QStringLiteral("湖南-停用")).Profile(), nullptr);
    EXPECT_EQ(District(QStringLiteral("湖南-停用")).Profile()->reader, nation::ReaderKind::CardDriverModes);
}

// Each list text the among tests read names the table's districts whose column holds, so the two
// cannot drift apart.
TEST(NationDistrict, EachListTextNamesItsColumnsDistricts)
{
    using P = const nation::DistrictProfile&;
    using S = nation::SettingsRule;
    const struct {
        const char* name;
        const QString& text;
        QString generated;
        QChar separator;
    } cases[] = {
        {"ready always", nation::lists::ReadyAlways,
         District::ListOf([](P p) { return p.reader == nation::ReaderKind::None && p.readerAlways; }), u','},
        {"card driver", nation::lists::CardDriver,
         District::ListOf([](P p) { return p.reader == nation::ReaderKind::CardDriver; }), u','},
        {"no app keys", nation::lists::NoAppKeys, District::ListOf([](P p) { return p.settings == S::NoAppKeys; }), u','},
        {"no app keys but card", nation::lists::NoAppKeysButCard,
         District::ListOf([](P p) { return p.settings == S::NoAppKeysButCard; }), u','},
        {"card address", nation::lists::CardAddress, District::ListOf([](P p) { return p.needsCardAddress; }, u'，'), u'，'},
        {"e-voucher address", nation::lists::ECCodeAddress, District::ListOf([](P p) { return p.needsECCode; }), u','},
        {"batch", nation::lists::Batch, District::ListOf([](P p) { return p.batch; }), u','},
        {"rule analysis", nation::lists::RuleAnalysis, District::ListOf([](P p) { return p.ruleAnalysis; }), u','},
        {"list levels", nation::lists::ListLevels, District::ListOf([](P p) { return p.provincialCodes; }), u','},
        {"institution types", nation::lists::InstitutionTypes, District::ListOf([](P p) { return p.provincialCodes; }),
         u','},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList listed = c.text.split(c.separator);
        QStringList fromTable = c.generated.split(c.separator);
        listed.sort();
        fromTable.sort();
        EXPECT_EQ(listed, fromTable) << c.text.toStdString();
    }
}

class NationBatch : public NationTest {};

TEST_F(NationBatch, BatchDistrictsAreInnerMongoliaShaanxiAndHunan)
{
    for (const auto& [district, batch] : std::initializer_list<std::pair<const char*, bool>>{
             {"内蒙古", true}, {"陕西", true}, {"湖南", true}, {"湖南-停用", false}, {"山西", false}, {"", false},
             // searched in "内蒙古,陕西,湖南" as written
             {"古,陕", true}, {"西,内", false}}) {
        settings().YB_District = QString::fromUtf8(district);
        EXPECT_EQ(api->IsBatchDistrict(), batch) << district;
    }
}
