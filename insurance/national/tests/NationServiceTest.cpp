/*
 * Checks how the service classifies trades, medical types, list levels and insured places, and
 * what it reads from the database when it is constructed. The first test keeps one service from
 * the fixture and rewrites the district and user type between questions, so the answers have to
 * follow the settings at the moment of the call. The parameterised test works the other way round:
 * it fills the tables and settings first, constructs its own service after that, and then reads
 * the results from the service's Api.
 */
#include "NationServiceFixture.h"

#include "db/Db.h"

#include <gtest/gtest.h>

using namespace nationtest;

namespace {

class NationServicePredicates : public NationServiceTest {};

TEST_F(NationServicePredicates, PredicatesAndListLevelsFollowTheDistrict)
{
    struct Row {
        const char* district;
        const char* userType;
        const char* medType;
        bool pharmacy;
        bool chronic;
    };
    // The same type changes meaning with the district: 1401 is chronic in 安徽 but not in 浙江, where
    // 14 is, and 陕西 takes 9929 but not 14. User type 1 is no pharmacy trade even with 41, and 湖南
    // does not count 11 as one although 黑龙江 does.
    const Row rows[] = {
        {"湖南", "0", "11", false, false},
        {"湖南", "0", "41", true, false},
        {"湖南", "1", "41", false, false},
        {"浙江", "1", "41", false, false},
        {"浙江", "0", "14", true, true},
        {"浙江", "0", "1401", true, false},
        {"安徽", "0", "1401", true, true},
        {"安徽", "0", "41", true, false},
        {"黑龙江", "0", "140104", true, true},
        {"黑龙江", "0", "14", true, true},  // it occurs in the list text
        {"黑龙江", "0", "11", true, false},
        {"黑龙江", "0", "", true, false},  // no type is no chronic type
        {"陕西", "0", "9929", true, true},
        {"陕西", "0", "14", true, false},
        {"", "0", "14", true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.district) + " " + r.userType + " " + r.medType);
        settings().YB_District = QString::fromUtf8(r.district);
        settings().YB_UserType = QString::fromUtf8(r.userType);
        EXPECT_EQ(service->IsPharmacyTrade(QString::fromUtf8(r.medType)), r.pharmacy);
        EXPECT_EQ(service->IsChronicMedType(QString::fromUtf8(r.medType)), r.chronic);
    }

    struct Level {
        const char* district;
        const char* text;
        const char* code;
    };
    // 山西 and 陕西 answer with one digit, 浙江 and 湖北 with two. A text that names none of the three
    // classes falls to the first level: an empty one gives 1 in 陕西, and 自费 gives 01 in 湖北.
    const Level levels[] = {
        {"山西", "甲类", "1"}, {"山西", "乙类", "2"}, {"陕西", "丙类", "3"}, {"陕西", "", "1"},
        {"浙江", "甲类", "01"}, {"浙江", "乙类", "02"}, {"湖北", "丙类", "03"}, {"湖北", "自费", "01"},
    };
    for (const Level& l : levels) {
        settings().YB_District = QString::fromUtf8(l.district);
        EXPECT_EQ(service->ListLevelCode(QString::fromUtf8(l.text)), QString::fromUtf8(l.code)) << l.district << l.text;
    }

    // The local test is a text test over the list; an empty place is never local.
    service->Api->LocalAdmdvs = QStringLiteral("420105,420100,420105|武汉");
    // 4201 is no entry of the list but occurs inside 420105, so it counts as local. An empty text
    // occurs in every text, which is why it needs its own refusal.
    const std::pair<const char*, bool> places[] = {{"420100", true}, {"4201", true}, {"430100", false}, {"", false}};
    for (const auto& [place, local] : places) {
        service->Api->InsuplcAdmdvs = QString::fromUtf8(place);
        EXPECT_EQ(service->IsLocalInsured(), local) << place;
    }
}

class NationServiceTables : public NationOnBothKinds {};

TEST_P(NationServiceTables, LocalDivisionsAndPresetStaffComeFromTheAccountSet)
{
    const auto division = [this](const char* id, const char* code, int use, int local) {
        db::exec(conn(),
                 QStringLiteral("insert into BM_XZQH (id, sn, code, name, pid, layer, is_use, is_local) "
                                "values (:id, :sn, :code, :name, '0', 1, :use, :local)"),
                 {{"id", QString::fromLatin1(id)}, {"sn", QString::fromLatin1(id).toInt()}, {"code", QString::fromLatin1(code)},
                  {"name", QStringLiteral("区") + QString::fromLatin1(code)}, {"use", use}, {"local", local}});
    };
    division("1", "420100", 1, 1);
    division("2", "420105", 1, 1);
    division("3", "420200", 1, 0);  // not local
    division("4", "420300", 0, 1);  // not in use
    dm->Settings.YB_CenterCode = QStringLiteral("420105|武汉");

    db::exec(conn(), QStringLiteral("insert into CFD_ZB (ID, CFYS, SFYS) values ('CF01', :d, :p)"),
             {{"d", QStringLiteral("张医生")}, {"p", QStringLiteral("李药师")}});
    db::exec(conn(), QStringLiteral("insert into BM_YG (BM, MC, SFZH, GJBM) values ('01', :n, '4201D', 'D001')"),
             {{"n", QStringLiteral("张医生")}});
    // Selects the prescription whose two staff names are loaded, so it has to be set before the
    // service is constructed.
    dm->Settings.YB_PreId = QStringLiteral("CF01");

    TYB_NationService service(*dm);
    const QStringList codes = service.Api->LocalAdmdvs.split(u',');
    // Two rows pass both filters, 420100 and 420105. The centre code is added whole, text
    // included, although 420105 is already there, and that makes three.
    EXPECT_EQ(codes.size(), 3) << service.Api->LocalAdmdvs.toStdString();
    EXPECT_TRUE(codes.contains("420100"));
    EXPECT_TRUE(codes.contains("420105"));
    EXPECT_EQ(codes.last(), QStringLiteral("420105|武汉"));
    // The login state keeps the same list.
    EXPECT_EQ(dm->LocalAdmdvs, service.Api->LocalAdmdvs);
    service.Api->InsuplcAdmdvs = QStringLiteral("420200");
    EXPECT_FALSE(service.IsLocalInsured());
    service.Api->InsuplcAdmdvs = QStringLiteral("420100");
    EXPECT_TRUE(service.IsLocalInsured());

    TYB_NationApi& api = *service.Api;
    EXPECT_EQ((QStringList{api.DoctorCertType, api.DoctorCertNo, api.DoctorCode, api.DoctorName}),
              (QStringList{"01", "4201D", "D001", QStringLiteral("张医生")}));
    // A pharmacist with no employee row keeps the name, without number and code.
    EXPECT_EQ((QStringList{api.PharmacistCertType, api.PharmacistCertNo, api.PharmacistCode, api.PharmacistName}),
              (QStringList{"01", "", "", QStringLiteral("李药师")}));
}

INSTANTIATE_BOTH_KINDS(NationServiceTables);

}  // namespace
