/*
 * Sets up the service around one shared TFormDM, then answers small questions about the district,
 * the medical type and the insured place. The constructor creates the Api first, since the preset
 * staff and the local division list are both written onto it. The classification methods change
 * nothing: they read the settings and the Api's fields on each call, so their answers follow the
 * current values.
 */
#include "YB_NationService.h"

#include "base/Prompter.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "session/DMForm.h"
#include "ui/WindowRegistry.h"

#include <QDialog>

using nation::District;

// Api is declared before dm_ in the class and is therefore initialised first, so it must be given
// the parameter dm; dm_ is not bound yet at that point.
TYB_NationService::TYB_NationService(TFormDM& dm, std::shared_ptr<nation::ProvinceInterfaces> province)
    : Api(std::make_unique<TYB_NationApi>(dm, std::move(province))), dm_(dm)
{
    if (!dm_.Settings.YB_PreId.isEmpty()) {
        try {
            LoadPresetStaff();
        } catch (const db::DbError&) {
            // Without the staff the settlement inputs carry empty names; nothing else depends on it.
        }
    }
    dm_.LocalAdmdvs = BuildLocalAdmdvs(dm_);
    Api->LocalAdmdvs = dm_.LocalAdmdvs;
}

TYB_NationService::~TYB_NationService() = default;

nation::District TYB_NationService::District() const { return nation::District(dm_.Settings.YB_District); }

void TYB_NationService::SetDataSets(RowSet* header, RowSet* lines)
{
    HeaderDataSet = header;
    LinesDataSet = lines;
}

void TYB_NationService::LoadPresetStaff()
{
    QString doctor, pharmacist;
    {
        // The inner block destroys this query before the employee lookups run on the same
        // connection.
        db::Query q(dm_.MainConnection, QStringLiteral("select CFYS, SFYS from CFD_ZB where ID=:id"));
        q.bind(QStringLiteral("id"), dm_.Settings.YB_PreId).exec();
        if (q.next()) {
            doctor = q.value(0).toString();
            pharmacist = q.value(1).toString();
        }
    }
    const auto staff = [this](const QString& name, QString& certType, QString& certNo, QString& code, QString& named) {
        certType = QStringLiteral("01");
        // Cleared first so that a name without an employee row keeps no number or code from an
        // earlier load; the name itself is still set.
        certNo.clear();
        code.clear();
        named = name;
        db::Query q(dm_.MainConnection, QStringLiteral("select SFZH, GJBM from BM_YG where MC=:mc"));
        q.bind(QStringLiteral("mc"), name).exec();
        if (q.next()) {
            certNo = q.value(0).toString();
            code = q.value(1).toString();
        }
    };
    staff(doctor, Api->DoctorCertType, Api->DoctorCertNo, Api->DoctorCode, Api->DoctorName);
    staff(pharmacist, Api->PharmacistCertType, Api->PharmacistCertNo, Api->PharmacistCode, Api->PharmacistName);
}

QString TYB_NationService::BuildLocalAdmdvs(TFormDM& dm)
{
    QString list;
    try {
        db::Query q(dm.MainConnection, QStringLiteral("select code from BM_XZQH where is_use=1 and is_local=1"));
        q.exec();
        while (q.next())
            list += q.value(0).toString() + u',';
    } catch (const db::DbError&) {
        // Drops the codes read before the failure, so a partial list is never returned.
        list.clear();
    }
    return list + dm.Settings.YB_CenterCode;
}

bool TYB_NationService::IsPharmacyTrade(const QString& medType) const
{
    if (dm_.Settings.YB_UserType == QLatin1String("1"))
        return false;
    if (District().Is(QStringLiteral("湖南")))
        return medType == QLatin1String("41");
    return true;
}

// For example, "140104" is chronic under Prefix14 but not under Fourteen, which takes "14" alone.
bool TYB_NationService::IsChronicMedType(const QString& medType) const
{
    switch (District().Chronic()) {
    case nation::ChronicRule::AmongHeilongjiang:
        // A text search for nothing finds nothing: an empty type is no chronic type.
        return !medType.isEmpty() && QStringLiteral("140201,140104").contains(medType);
    case nation::ChronicRule::Prefix14:
        return medType.left(2) == QLatin1String("14");
    case nation::ChronicRule::Type9929:
        return medType == QLatin1String("9929");
    case nation::ChronicRule::Fourteen:
        break;
    }
    return medType == QLatin1String("14");
}

bool TYB_NationService::IsLocalInsured() const
{
    const QString& place = Api->InsuplcAdmdvs;
    // QString::contains is true for an empty text, so without the first test a person with no
    // place would count as local.
    return !place.isEmpty() && Api->LocalAdmdvs.contains(place);
}

// Any other text, an empty one included, counts as level 1. 乙类 gives "2" in the ListLevels
// districts and "02" elsewhere.
QString TYB_NationService::ListLevelCode(const QString& classText) const
{
    const bool short_ = District().Among(nation::lists::ListLevels);
    QString level = QStringLiteral("1");
    if (classText == QStringLiteral("乙类"))
        level = QStringLiteral("2");
    else if (classText == QStringLiteral("丙类"))
        level = QStringLiteral("3");
    return short_ ? level : u'0' + level;
}

QDialog* TYB_NationService::CreateDialog(const QString& className, QWidget* owner)
{
    QWidget* window = WindowRegistry::Has(className) ? WindowRegistry::Create(className, owner) : nullptr;
    auto* dialog = qobject_cast<QDialog*>(window);
    if (!dialog) {
        // A registered window that is not a QDialog ends here too and must be freed; deleting null
        // does nothing.
        delete window;
        WindowRegistry::SayMissing(owner, className);
        return nullptr;
    }
    return dialog;
}
