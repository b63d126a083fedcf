/*
 * Lists the certificates of partners and departments that have run out or soon will, and gives the
 * display name of an expiry column. Both list functions read their rows in code order, test the
 * expiry texts with CertificateDue and collect the hits in one list per column, so the result runs
 * by certificate first and by code within it.
 */
#include "docs/CertificatesDue.h"

#include "db/DateTimeUtils.h"
#include "db/Db.h"
#include "db/SqlText.h"
#include "session/DMForm.h"

#include <QSet>

namespace {

struct Column {
    const char* name;
    const char* partner;     // the enterprise window's name
    const char* department;  // the department window's; null: departments have none
};
// The order is relied on twice: readPartners takes entry i from result column 5+i, so XQ0 and XQ10
// stand last as in its SELECT, and DepartmentCertificatesDue takes the first three by index
// without testing for a null department name.
const Column kColumns[] = {
    {"XQ1", "药品生产/经营许可证", "药品经营许可证"},
    {"XQ2", "GSP/GMP认证证书", "GSP认证证书"},
    {"XQ3", "工商营业执照", "工商营业执照"},
    {"XQ4", "消毒产品生产企业卫生许可证", nullptr},
    {"XQ5", "食品生产许可证", nullptr},
    {"XQ6", "质量保证协议书", nullptr},
    {"XQ7", "法人授权委托书", nullptr},
    {"XQ8", "医疗器械生产/经营许可证", nullptr},
    {"XQ9", "蛋白同化制剂、肽类激素批发经营批准文件", nullptr},
    {"XQ0", "食品流通许可证", nullptr},
    {"XQ10", "企业年度报告", nullptr},
};

// The partners' records, each read once; the certificates taken in column order.
void readPartners(db::Connection& c, const db::Name& t, const CertificateWindow& w, QList<DueCertificate>& out)
{
    const QString table = t.text();
    // The join drops a partner without a record in this table, and a record whose DWBM matches no
    // partner.
    db::Query q(c, QStringLiteral("select W.BM,W.MC,W.DZ,W.DH,W.LXR,F.XQ1,F.XQ2,F.XQ3,F.XQ4,F.XQ5,F.XQ6,F.XQ7,F.XQ8,F.XQ9,"
                                  "F.XQ0,F.XQ10 from BM_WLDW W, ") +
                       t.sql(c.dialect()) + QStringLiteral(" F where W.BM=F.DWBM order by W.BM"));
    q.exec();
    QList<QList<DueCertificate>> byColumn(std::size(kColumns));
    while (q.next())
        for (int i = 0; i < int(std::size(kColumns)); ++i) {
            const QString text = q.value(5 + i).toString();
            if (!CertificateDue(text, w))
                continue;
            byColumn[i].append({table, q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString(), q.value(4).toString(), QString::fromUtf8(kColumns[i].partner), text});
        }
    for (const auto& rows : byColumn)
        out += rows;
}

}  // namespace

bool CertificateDue(const QString& text, const CertificateWindow& w)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QStringLiteral("长期") || t == QLatin1String("-"))
        return false;
    const auto expiry = DateTimeUtils::ParseDateTimeText(t);
    // A text that does not read as a date is no date that runs out.
    if (!expiry || !expiry->date().isValid())
        return false;
    const QDate d = expiry->date();
    // Expired and upcoming are disjoint: a certificate ending today is not yet expired and falls
    // in the upcoming window.
    if (w.expired)
        return d < w.today;
    if (d < w.today)
        return false;
    // The end is exclusive: with today 1 March and 30 days, 30 March is due and 31 March is not.
    // Without a limit, any later date counts.
    return !w.limited || d < w.today.addDays(w.days);
}

QList<DueCertificate> PartnerCertificatesDue(db::Connection& c, const CertificateWindow& window)
{
    QList<DueCertificate> out;
    // A partner recorded in both tables can be listed twice; the table name in the entry tells the
    // two apart.
    readPartners(c, "GSP_FirstEnterprise", window, out);
    readPartners(c, "GSP_Customer", window, out);
    return out;
}

QList<DueCertificate> DepartmentCertificatesDue(db::Connection& c, const CertificateWindow& window)
{
    db::Query q(c, QStringLiteral("select BM,MC,DZ,DH,ZLFZR,XQ1,XQ2,XQ3 from BM_BM where QY_FLAG=:qy order by BM"));
    q.bind(QStringLiteral("qy"), QStringLiteral("T")).exec();
    QList<QList<DueCertificate>> byColumn(3);
    while (q.next())
        for (int i = 0; i < 3; ++i) {
            const QString text = q.value(5 + i).toString();
            if (!CertificateDue(text, window))
                continue;
            byColumn[i].append({QStringLiteral("BM_BM"), q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString(), q.value(4).toString(), QString::fromUtf8(kColumns[i].department),
                                text});
        }
    QList<DueCertificate> out;
    for (const auto& rows : byColumn)
        out += rows;
    return out;
}

QString PartnerCertificateName(const QString& column)
{
    for (const Column& c : kColumns)
        if (column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(c.partner);
    return {};
}

QString DepartmentCertificateName(const QString& column)
{
    // A column departments do not have, such as XQ4, gives an empty name just as an unknown one
    // does.
    for (const Column& c : kColumns)
        if (c.department && column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(c.department);
    return {};
}

CertificateWindow ReminderWindow(const TFormDM& dm, int days)
{
    CertificateWindow w;
    // The session's date comes first, so reminders follow the day being worked on; the system date
    // serves only when that is invalid.
    w.today = dm.SessionDate.isValid() ? dm.SessionDate : QDate::currentDate();
    w.days = days;
    return w;
}
