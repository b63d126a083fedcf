/*
 * Decides whether a document must refuse a partner or medicine, from the approval rows and the
 * expiry texts stored in them. The two partner checks differ only in the Kind they hand to
 * checkPartner; the medicine check looks at the approval alone and reads no dates. The first
 * failing test reports through refuse and ends the check, so later failures are not shown.
 */
#include "docs/Certificates.h"

#include "ui/BLL_2.h"
#include "db/DateTimeUtils.h"
#include "db/SqlText.h"

namespace {

// Indexed by the digit of the XQ column: XQ0 takes the first name and XQ9 the last, so the order
// must follow the SELECT in checkPartner.
const char* const kCertificates[] = {
    "食品流通许可证",   "药品生产/经营许可证", "药品GSP/GMP认证证书",   "工商营业执照",
    "消毒产品生产企业卫生许可证", "食品生产许可证", "质量保证协议书", "法人授权委托书",
    "医疗器械生产/经营许可证", "蛋白同化制剂、肽类激素批发经营批准文件",
};

// Returns true in every case, so a caller can report and refuse in one statement.
bool refuse(const CertificateCheck& c, const QString& text)
{
    MsgBoxOrKeep(c.owner, c.pending, text, QStringLiteral("提示"), mb::IconWarning);
    return true;
}

struct Kind {
    db::Name table;
    int typeNeedingApproval;
    const char* missing;
    const char* unapproved;
    bool purchaser;
};

bool checkPartner(const CertificateCheck& c, const Kind& k, const QString& code, int partnerType, const QDate& date)
{
    db::Query q(c.connection, QStringLiteral("SELECT XQ0,XQ1,XQ2,XQ3,XQ4,XQ5,XQ6,XQ7,XQ8,XQ9,SHR FROM ") +
                                  k.table.sql(c.connection.dialect()) + QStringLiteral(" WHERE DWBM=:dwbm"));
    q.bind(QStringLiteral("dwbm"), code).exec();
    if (!q.next()) {
        // Without a row, only the strict option together with this table's partner type refuses;
        // any other partner passes.
        if (c.gspCheck && partnerType == k.typeNeedingApproval)
            return refuse(c, QString::fromUtf8(k.missing));
        return false;
    }
    // A row with an empty SHR refuses even when gspCheck is off.
    if (q.value(10).toString().isEmpty())
        return refuse(c, QString::fromUtf8(k.unapproved));
    for (int i = 0; i < 10; ++i) {
        if (k.purchaser && (i == 4 || i == 5))
            continue;
        const QString text = q.value(i).toString().trimmed();
        if (text.isEmpty() || text == QStringLiteral("长期") || text == QLatin1String("-"))
            continue;
        const QString name = QString::fromUtf8(kCertificates[i]);
        const auto expiry = DateTimeUtils::ParseDateTimeText(text);
        // A date that does not read as a date cannot show the certificate valid.
        if (!expiry)
            return refuse(c, QStringLiteral("该单位的[") + name + QStringLiteral("]效期不是合法的日期！"));
        // The expiry day itself still counts as valid: 31 May passes a document of 31 May and
        // refuses one of 1 June.
        if (expiry->date() < date)
            return refuse(c, QStringLiteral("该单位的[") + name + QStringLiteral("]已经过期！"));
    }
    return false;
}

}  // namespace

bool CheckSupplierCertificates(const CertificateCheck& c, const QString& code, int partnerType, const QDate& date)
{
    static const Kind supplier{"GSP_FirstEnterprise", 1, "该单位还没有进行首营企业审批！", "该单位在首营企业审批表中还没有审核通过！", false};
    return checkPartner(c, supplier, code, partnerType, date);
}

bool CheckCustomerCertificates(const CertificateCheck& c, const QString& code, int partnerType, const QDate& date)
{
    static const Kind purchaser{"GSP_Customer", 2, "该单位还没有进行购货方资质审批！", "该单位在购货方资质审批表中还没有审核通过！", true};
    return checkPartner(c, purchaser, code, partnerType, date);
}

bool CheckFirstMedicineApproval(const CertificateCheck& c, const QString& drugCode, bool needsApproval)
{
    db::Query q(c.connection, QStringLiteral("SELECT SHR FROM GSP_FirstMedicine WHERE YPBM=:ypbm"));
    q.bind(QStringLiteral("ypbm"), drugCode).exec();
    if (!q.next()) {
        if (c.gspCheck && needsApproval)
            return refuse(c, QStringLiteral("该药品还没有进行首营品种审批！"));
        return false;
    }
    if (q.value(0).toString().isEmpty())
        return refuse(c, QStringLiteral("该药品在首营品种审批表中还没有审核通过！"));
    return false;
}
