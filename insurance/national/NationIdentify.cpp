// Identifying the insured person: the district's reader for the chosen document, then the
// person query 1101 (or the province client's own person), and the person fields filled from it.
#include "YB_NationService.h"

#include "NationHttp.h"

#include "base/IniFile.h"
#include "ui/MsgUtils.h"
#include "session/DMForm.h"

#include <QJsonArray>
#include <QJsonDocument>

using nation::TextOf;

namespace {

const QString kNeedNumber = QStringLiteral("请填写[就诊凭证编号]!");

// A member that may come as an object or as the JSON text of one.
QJsonObject objectOf(const QJsonValue& value)
{
    if (value.isObject())
        return value.toObject();
    if (value.isString())
        return QJsonDocument::fromJson(value.toString().toUtf8()).object();
    return {};
}

}  // namespace

bool TYB_NationService::needsNumber(QWidget* owner, const QString& certNo) const
{
    if (!certNo.isEmpty())
        return false;
    ShowMessageInfo(owner, kNeedNumber);
    return true;
}

bool TYB_NationService::GetPersonInfo(QWidget* owner, int cardKind, const QString& typedCertNo, const QString& typedName,
                                      const QString& insuplcAdmdvs, QJsonObject& output)
{
    TYB_NationApi& api = *Api;
    output = QJsonObject();
    if (!api.InitInterface(owner, true))
        return false;
    api.InsuplcAdmdvs.clear();
    if (!api.EnsureSignedIn(owner))
        return false;
    CertNo.clear();
    CardNo.clear();
    PsnNo.clear();
    PsnName.clear();
    PsnCertType.clear();
    ResetRuleDtos();
    // A face authorisation belongs to the person it identified: a settlement notice of the next
    // person must never carry it.
    api.EcOutBizNo.clear();
    api.EcAuthNo.clear();

    QString certNo = typedCertNo;
    QJsonObject out;
    bool have = false;
    // The person query with the fields as they stand; its answer is the output.
    const auto query1101 = [&](const QString& place) {
        have = api.QueryPersonInfo(owner, MdtrtCertType, MdtrtCertNo, PsnCertType, certNo, PsnName, CardSn, place, out);
    };
    const auto typeByKind = [cardKind] {
        return cardKind == 0 ? QStringLiteral("01") : cardKind == 1 ? QStringLiteral("02") : QStringLiteral("03");
    };

    const nation::District d = District();
    if (d.Is(QStringLiteral("四川"))) {
        if (!api.SichuanReadCard(owner, QStringLiteral("1101"), MdtrtCertType, MdtrtCertNo, PsnCertType, certNo,
                                 PsnName, CardSn))
            return false;
        query1101(QString());
    } else if (d.Is(QStringLiteral("广西"))) {
        if (!api.GuangxiReadCard(owner, MdtrtCertType, MdtrtCertNo, PsnCertType, certNo, PsnName, CardNo, CardSn))
            return false;
        query1101(QString());
    } else if (d.Is(QStringLiteral("山西"))) {
        if (cardKind == 3) {
            MdtrtCertType = QStringLiteral("01");
            if (!api.EcFaceAuth(owner, MdtrtCertNo, PsnCertType, certNo, PsnName))
                return false;
            query1101(insuplcAdmdvs);
            if (have) {
                const QJsonObject exp = objectOf(out.value(QStringLiteral("baseinfo")).toObject().value(QStringLiteral("exp_content")));
                api.BusinessToken = TextOf(exp.value(QStringLiteral("business_token")));
            }
        } else {
            const QString way = cardKind == 0 ? QStringLiteral("2") : cardKind == 2 ? QStringLiteral("1") : QStringLiteral("3");
            have = api.ShanxiReadCard(owner, way, MdtrtCertType, MdtrtCertNo, out);
        }
    } else if (d.Is(QStringLiteral("重庆"))) {
        if (cardKind == 0) {
            if (!api.ReadEcVoucher1162(owner, PsnCertType, certNo, out))
                return false;
            have = true;
            MdtrtCertType = QStringLiteral("01");
            MdtrtCertNo = certNo;
        } else {
            if (!api.ReadCard1161(owner, PsnCertType, certNo, CardNo, CardSn, out))
                return false;
            have = true;
            if (cardKind == 1) {
                MdtrtCertType = QStringLiteral("02");
                MdtrtCertNo = certNo;
            } else {
                MdtrtCertType = QStringLiteral("03");
                MdtrtCertNo = CardNo;
            }
        }
    } else if (d.Is(QStringLiteral("江西"))) {
        MdtrtCertType = typeByKind();
        if (!api.GetCertJiangxi(owner, MdtrtCertType, MdtrtCertNo, certNo, PsnName, CardSn))
            return false;
        PsnCertType = QStringLiteral("01");
        query1101(QString());
    } else if (d.Is(QStringLiteral("陕西"))) {
        if (cardKind == 0) {
            QString text;
            api.ReadEcVoucherShaanxi(owner, text);
            if (text.isEmpty())
                return false;
            MdtrtCertNo = text;
            MdtrtCertType = QStringLiteral("01");
        } else if (cardKind == 1) {
            if (needsNumber(owner, certNo))
                return false;
            MdtrtCertType = QStringLiteral("02");
            MdtrtCertNo = certNo;
        } else {
            QString text;
            api.ReadSocialCardShaanxi(owner, text);
            if (text.isEmpty())
                return false;
            MdtrtCertNo = text;
            MdtrtCertType = QStringLiteral("03");
        }
        query1101(QString());
    } else if (d.Among(QStringLiteral("安徽,河南"))) {
        if (cardKind == 0) {
            if (!api.EcQuery(owner, MdtrtCertNo, PsnCertType, certNo, PsnName))
                return false;
            MdtrtCertType = QStringLiteral("01");
        } else if (cardKind == 1) {
            if (needsNumber(owner, certNo))
                return false;
            MdtrtCertType = QStringLiteral("02");
            MdtrtCertNo = certNo;
        } else {
            if (!api.ReadSocialCardSSCardDriver(owner, certNo, CardNo, CardSn))
                return false;
            MdtrtCertType = QStringLiteral("03");
            MdtrtCertNo = CardNo;
            PsnCertType = QStringLiteral("01");
        }
        query1101(insuplcAdmdvs);
    } else if (d.Is(QStringLiteral("黑龙江"))) {
        if (cardKind == 0 || cardKind == 3) {
            const bool read = cardKind == 0 ? api.EcQuery(owner, MdtrtCertNo, PsnCertType, certNo, PsnName)
                                            : api.EcFaceAuth(owner, MdtrtCertNo, PsnCertType, certNo, PsnName);
            if (!read)
                return false;
            if (dm_.Settings.YB_TradeType.left(1) == QLatin1String("1") &&
                !api.EcPasswordCheck(owner, MdtrtCertNo, PsnCertType, certNo, PsnName))
                return false;
            MdtrtCertType = QStringLiteral("01");
            query1101(QString());
        } else {
            if (cardKind == 1) {
                if (needsNumber(owner, certNo))
                    return false;
                MdtrtCertType = QStringLiteral("02");
            } else if (cardKind == 2) {
                if (!api.ReadSocialCardHeilongjiang(owner, certNo, CardNo, CardSn, PsnName))
                    return false;
                MdtrtCertType = QStringLiteral("03");
            }
            PsnCertType = QStringLiteral("01");
            QJsonObject auth;
            if (!api.AuthenticateAccount(owner, MdtrtCertType, PsnCertType, certNo, CardNo, CardSn, PsnName, auth) ||
                auth.isEmpty())
                return false;
            const QJsonObject base = auth.value(QStringLiteral("baseinfo")).toObject();
            MdtrtCertType = TextOf(base.value(QStringLiteral("mdtrt_cert_type")));
            MdtrtCertNo = TextOf(base.value(QStringLiteral("mdtrt_cert_no")));
            certNo = TextOf(base.value(QStringLiteral("certno")));
            QJsonArray insu = auth.value(QStringLiteral("insuinfo")).toArray();
            if (insu.isEmpty())
                insu = base.value(QStringLiteral("insuinfo")).toArray();
            const QString place = insu.isEmpty() ? QString()
                                                 : TextOf(insu.first().toObject().value(QStringLiteral("insuplc_admdvs")));
            query1101(place);
        }
    } else if (d.Is(QStringLiteral("河北"))) {
        MdtrtCertType = typeByKind();
        MdtrtCertNo = certNo;
        query1101(QString());
    } else if (d.Is(QStringLiteral("内蒙古"))) {
        if (cardKind == 0) {
            if (!api.EcQuery(owner, MdtrtCertNo, PsnCertType, certNo, PsnName))
                return false;
            MdtrtCertType = QStringLiteral("01");
        } else if (cardKind == 1) {
            if (!api.ReadIdCardHeaSec(owner, certNo, PsnName))
                return false;
            MdtrtCertType = QStringLiteral("02");
            MdtrtCertNo = certNo;
            SettlementType = QStringLiteral("1");
        } else if (cardKind == 2) {
            if (!api.ReadCard1199(owner, certNo, CardSn, CardNo, PsnName))
                return false;
            MdtrtCertType = QStringLiteral("03");
            MdtrtCertNo = CardNo;
        } else if (cardKind == 3) {
            MdtrtCertType = QStringLiteral("01");
            if (!api.EcFaceAuth(owner, MdtrtCertNo, PsnCertType, certNo, PsnName))
                return false;
        }
        PsnCertType = QStringLiteral("01");
        query1101(QString());
    } else if (d.Is(QStringLiteral("湖北"))) {
        have = api.QueryPersonInfo(owner, MdtrtCertType, QString(), QString(), typedCertNo, typedName, QString(),
                                   QString(), out);
    } else {
        if (cardKind == 0) {
            MdtrtCertType = QStringLiteral("01");
            SettlementType = QStringLiteral("1");
            const bool read = d.Among(QStringLiteral("甘肃,湖南"))
                                  ? api.EcQuery(owner, MdtrtCertNo, PsnCertType, certNo, PsnName)
                                  : api.ReadEcVoucher(owner, MdtrtCertNo);
            if (!read)
                return false;
        } else if (cardKind == 2) {
            if (!api.ReadSocialCard(owner, certNo, CardNo, CardSn, PsnName))
                return false;
            PsnCertType = QStringLiteral("01");
            MdtrtCertType = QStringLiteral("03");
            MdtrtCertNo = d.Among(QStringLiteral("广东")) ? certNo : CardNo;
        } else if (cardKind == 3) {
            MdtrtCertType = QStringLiteral("01");
            if (!api.EcFaceAuth(owner, MdtrtCertNo, PsnCertType, certNo, PsnName))
                return false;
        } else {
            if (certNo.isEmpty() && !api.ReadIdCard(owner, certNo))
                return false;
            MdtrtCertType = cardKind == 1 ? QStringLiteral("02") : QStringLiteral("99");
            MdtrtCertNo = certNo;
            SettlementType = QStringLiteral("1");
        }
        query1101(insuplcAdmdvs);
    }
    if (!have)
        return false;
    output = out;
    finishIdentification(cardKind, output);
    return true;
}

void TYB_NationService::finishIdentification(int cardKind, const QJsonObject& output)
{
    const bool hubei = District().Among(QStringLiteral("湖北"));
    if (hubei)
        RegSn = TextOf(output.value(QStringLiteral("regSninfo")).toObject().value(QStringLiteral("regSn")));
    if (!output.value(QStringLiteral("baseinfo")).isObject())
        return;
    const QJsonObject base = output.value(QStringLiteral("baseinfo")).toObject();
    CertNo = TextOf(base.value(QStringLiteral("certno")));
    PsnNo = TextOf(base.value(QStringLiteral("psn_no")));
    PsnName = TextOf(base.value(QStringLiteral("psn_name")));
    if (!hubei)
        return;
    PsnCertType = TextOf(base.value(QStringLiteral("psn_cert_type")));
    if (base.contains(QStringLiteral("exp_content"))) {
        const QJsonObject exp = objectOf(base.value(QStringLiteral("exp_content")));
        MdtrtCertType = TextOf(exp.value(QStringLiteral("mdtrt_cert_type")));
        MdtrtCertNo = TextOf(exp.value(QStringLiteral("mdtrt_cert_no")));
        EcToken = TextOf(exp.value(QStringLiteral("ecToken")));
    } else if (cardKind == 2) {
        MdtrtCertType = QStringLiteral("03");
        MdtrtCertNo = PsnNo;
    } else {
        MdtrtCertType = QStringLiteral("02");
        MdtrtCertNo = CertNo;
    }
}

void TYB_NationService::ReadEcQrcode(QWidget* owner, QString& ecToken)
{
    if (!Api->InitInterface(owner, true))
        return;
    if (!District().Among(QStringLiteral("内蒙古,黑龙江,甘肃,湖北,山西,安徽,湖南")))
        return;
    if (Api->EcQuery(owner, MdtrtCertNo, PsnCertType, CertNo, PsnName))
        ecToken = MdtrtCertNo;
}

void TYB_NationService::ChangeCardPassword(QWidget* owner)
{
    if (!Api->InitInterface(owner, true))
        return;
    const nation::District d = District();
    if (d.Is(QStringLiteral("湖北")))
        Api->SendYH04(owner);
    else if (d.Is(QStringLiteral("重庆")))
        Api->ChangePassword1163(owner);
    else if (d.Is(QStringLiteral("黑龙江")))
        Api->ChangePasswordHeilongjiang(owner);
    else if (d.Is(QStringLiteral("安徽")))
        Api->ChangePasswordSSCardDriver(owner);
    else if (d.Is(QStringLiteral("广东")))
        Api->ChangeVoucherPassword(owner, CardNo, PsnName);
    else
        Api->ChangeVoucherPassword(owner, CertNo, PsnName);
}
