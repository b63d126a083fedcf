/*
 * Answers three questions about one medicine code from the database and parses the text of the
 * days box. No state is kept between calls: the scope passed in carries the connection, the
 * permission callback and the optional department. The history and the sales append the permission
 * filter's SQL and parameters to their own, while the stock sum narrows by department alone.
 * SalesDays yields the day count that RecentSales takes.
 */
#include "OrderSidePanel.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"

namespace purchasing {

namespace {

// The operator's departments on the delivery note's or stock-in's header.
SqlFilter permittedOn(const SidePanelScope& scope)
{
    // Without a callback the filter is empty and adds nothing. Otherwise its text brings its own
    // leading "and", since the callers append it straight after a finished condition.
    return scope.permitted ? scope.permitted(db::Name("Z.BMBM"), QStringLiteral("and"), QStringLiteral("own")) : SqlFilter{};
}

}  // namespace

void ReadPurchaseHistory(const SidePanelScope& scope, const QString& code, bool hideCost, RowSet& rows)
{
    const SqlFilter mine = permittedOn(scope);
    QList<QPair<QString, QVariant>> params{{QStringLiteral("ypbm"), code}};
    params += mine.params;
    // The limit counts lines, not documents: a stock-in holding the medicine on twelve lines fills
    // all ten places alone. ID settles the order within one date.
    rows.Open(QStringLiteral("select Z.RQ,Z.ID,Z.DWMC,M.SL,M.DJ,M.JE,M.SE,M.HJ,Z.JBRMC,Z.BZ from RKD_ZB Z,RKD_MX M "
                             "where Z.ID=M.ID and M.YPBM=:ypbm") +
                  mine.sql + QStringLiteral(" order by Z.RQ desc,Z.ID desc limit 10"),
              params);
    struct Shown {
        const char* column;
        const char16_t* caption;
        int width;
    };
    static const Shown shown[] = {{"DWMC", u"供货商", 20}, {"SL", u"数量", 8},   {"DJ", u"单价", 8},
                                  {"JE", u"金额", 10},     {"JBRMC", u"经办人", 8}, {"ID", u"单号", 16},
                                  {"RQ", u"日期", 10},     {"BZ", u"备注", 20}};
    // Each column starts hidden and is shown only if the table above lists it, so SE and HJ are
    // read but stay out of sight.
    for (int c = 0; c < int(rows.columns().size()); ++c) {
        RowSet::Column::Display d = rows.columns()[c].display;
        d.visible = false;
        const QString name = rows.columns()[c].name.toUpper();
        for (const Shown& s : shown)
            if (name == QLatin1String(s.column)) {
                d.caption = QString::fromUtf16(s.caption);
                d.width = s.width;
                d.visible = !(hideCost && (name == QLatin1String("DJ") || name == QLatin1String("JE")));
                if (name == QLatin1String("RQ"))
                    d.format = QStringLiteral("yyyy/MM/dd");
            }
        rows.SetDisplay(c, d);
    }
}

double AvailableStock(const SidePanelScope& scope, const QString& code)
{
    // A sum over no rows is null, which converts to 0.
    QString sql = QStringLiteral("select sum(KYSL) from KC_KCDTB where YPBM=:ypbm");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("ypbm"), code}};
    if (!scope.department.isEmpty()) {
        sql += QStringLiteral(" and BMBM=:bmbm");
        params.append({QStringLiteral("bmbm"), scope.department});
    }
    return db::scalar(*scope.connection, sql, params).toDouble();
}

std::optional<int> SalesDays(const QString& days)
{
    bool ok = false;
    // Fractions are cut off, not rounded: " 7.9 " gives 7, while "0.5" is below 1 and gives none.
    const double d = days.trimmed().toDouble(&ok);
    if (!ok || d < 1)
        return std::nullopt;
    return int(d);
}

double RecentSales(const SidePanelScope& scope, const QString& code, int days, const QDate& today)
{
    const SqlFilter mine = permittedOn(scope);
    QString sql = QStringLiteral("select sum(M.SL) from XSD_ZB Z,XSD_MX M where Z.ID=M.ID and M.YPBM=:ypbm "
                                 "and Z.RQ>=:from and Z.RQ<:to");
    // The upper bound is the midnight after today and exclusive, so a note dated today at 18:30
    // still counts.
    QList<QPair<QString, QVariant>> params{{QStringLiteral("ypbm"), code},
                                           {QStringLiteral("from"), QDateTime(today.addDays(-days), QTime(0, 0))},
                                           {QStringLiteral("to"), QDateTime(today.addDays(1), QTime(0, 0))}};
    if (!scope.department.isEmpty()) {
        sql += QStringLiteral(" and Z.BMBM=:bmbm");
        params.append({QStringLiteral("bmbm"), scope.department});
    }
    sql += mine.sql;
    params += mine.params;
    return db::scalar(*scope.connection, sql, params).toDouble();
}

}  // namespace purchasing
