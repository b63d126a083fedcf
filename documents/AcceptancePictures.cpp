/*
 * Two reads on the caller's connection: the first picks one acceptance line for the medicine and
 * batch, and its ID and XH are the key by which the second fetches the picture row.
 */
#include "AcceptancePictures.h"

#include "db/Db.h"

#include <QByteArray>
#include <QStringList>

std::optional<AcceptancePictures> LatestAcceptancePictures(db::Connection& c, const QString& drug, const QString& batch)
{
    // PostgreSQL sorts nulls first under desc and SQLite sorts them last, so the case expression
    // puts undated acceptances last on both.
    db::Query q(c, QStringLiteral("select Z.ID, Z.SH, M.XH from YSD_ZB Z join YSD_MX M on M.ID=Z.ID "
                                  "where M.YPBM=:yp and M.SCPH=:ph "
                                  "order by case when Z.RQ is null then 1 else 0 end, Z.RQ desc, Z.ID desc, M.XH") +
                       c.dialect().limit(1));
    q.bind(QStringLiteral("yp"), drug).bind(QStringLiteral("ph"), batch).exec();
    if (!q.next())
        return std::nullopt;
    AcceptancePictures out;
    out.id = q.value(0).toString();
    out.approved = q.value(1).toString();
    out.line = q.value(2).toInt();

    constexpr int kSlots = 10;
    QStringList columns;
    for (int slot = 0; slot < kSlots; ++slot)
        columns << QStringLiteral("PIC%1").arg(slot);
    db::Query p(c, QStringLiteral("select ") + columns.join(u',') + QStringLiteral(" from YSD_TP where ID=:id and SN=:sn"));
    p.bind(QStringLiteral("id"), out.id).bind(QStringLiteral("sn"), out.line).exec();
    const bool found = p.next();
    // A missing row gives empty arrays too, so pictures[n] is PICn in either case.
    for (int slot = 0; slot < kSlots; ++slot)
        out.pictures << QVariant(found ? p.value(slot).toByteArray() : QByteArray());
    return out;
}
