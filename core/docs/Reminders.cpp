/*
 * Counts what the reminder window shows, mostly by assembling one SQL statement with named
 * parameters and reading a single number from it. The department choice becomes a condition that
 * is spliced into the statement, and its parameters are added to the same list. Dates are worked
 * out from one reference day and passed as ranges that include their start and exclude their end.
 * The two certificate counts differ: they take lists from the certificate queries and count
 * distinct records in memory.
 */
#include "docs/Reminders.h"

#include "docs/CertificatesDue.h"

#include "base/Lunar.h"
#include "db/Db.h"
#include "db/SqlText.h"
#include "session/DMForm.h"
#include "session/Rights.h"

#include <QSet>
#include <QStringList>

namespace {

using Params = QList<QPair<QString, QVariant>>;

// An invalid session date falls back to the computer's current date, so the day ranges below
// always have a valid start.
QDate today(const TFormDM& dm) { return dm.SessionDate.isValid() ? dm.SessionDate : QDate::currentDate(); }

// The chosen department and those below it, or for "%" the operator's departments.
SqlFilter departmentFilter(TFormDM& dm, const db::Name& column, const QString& department, const QString& prefix)
{
    // The returned condition begins with "and", so it can only follow another condition. The
    // prefix names its parameters; two filters in one statement need different prefixes, as in
    // CountSlowMovers. An empty code is treated like "%".
    const QString code = department.trimmed();
    if (code.isEmpty() || code == QLatin1String("%"))
        return GetDepartmentFilterSql(dm, column, QStringLiteral("and"), prefix);
    const db::TextCondition c = db::MatchCodePrefix(dm.MainConnection.dialect(), column, prefix, code);
    return {QStringLiteral(" and ") + c.sql, {{c.param, c.value}}};
}

int count(db::Connection& c, const QString& sql, const Params& params) { return db::scalar(c, sql, params).toInt(); }

}  // namespace

int CountStockNearExpiry(TFormDM& dm, const QString& department, int days)
{
    const SqlFilter d = departmentFilter(dm, "K.BMBM", department, QStringLiteral("dept"));
    // The upper bound is the start of the day after the last one counted, so any time of day on
    // that last day is included. From 1 May with 30 days the range ends before 1 June 00:00, and
    // 31 May still counts.
    const QDate t = today(dm);
    Params params{{QStringLiteral("expires_from"), t.startOfDay()},
                  {QStringLiteral("expires_before"), t.addDays(qint64(days) + 1).startOfDay()}};
    params += d.params;
    return count(dm.MainConnection,
                 QStringLiteral("select count(*) from KC_KCDTB K, BM_YP Y where K.YPBM=Y.BM and Y.YXQX>0 and K.KYSL>0") + d.sql +
                     QStringLiteral(" and K.YXQZ>=:expires_from and K.YXQZ<:expires_before"),
                 params);
}

int CountPartnerCertificatesDue(TFormDM& dm, int days)
{
    // Each record once, however many of its certificates are due: the partners the warning lists.
    QSet<QString> records;
    // The table is part of the key because two tables may use the same BM. The line break keeps
    // the parts apart: "ab" with "c" and "a" with "bc" stay different.
    for (const DueCertificate& c : PartnerCertificatesDue(dm.MainConnection, ReminderWindow(dm, days)))
        records.insert(c.table + u'\n' + c.BM);
    return int(records.size());
}

int CountDepartmentCertificatesDue(TFormDM& dm, int days)
{
    QSet<QString> departments;
    for (const DueCertificate& c : DepartmentCertificatesDue(dm.MainConnection, ReminderWindow(dm, days)))
        departments.insert(c.BM);
    return int(departments.size());
}

int CountMemberBirthdays(TFormDM& dm, int days)
{
    const db::Dialect& d = dm.MainConnection.dialect();
    const QDate day = today(dm).addDays(days);
    const db::TextCondition solar =
        db::MatchText(d, "SR", QStringLiteral("solar"), day.toString(QStringLiteral("MM-dd")), db::TextMatch::EndsWith);
    // The bracket opened here is closed in the final count call. Without it, the lunar alternative
    // would escape the DWLX condition and count other kinds of partner.
    QString sql = QStringLiteral("select count(*) from BM_WLDW where DWLX=:member and (") + solar.sql;
    Params params{{QStringLiteral("member"), 3}, {solar.param, solar.value}};
    // A day beyond the lunar table has no lunar month and day, and matches by its solar one only.
    if (const QString lunar = LunarDateText(day); !lunar.isEmpty()) {
        // The two forms cannot be confused, because only the solar one has a hyphen: a text ending
        // in "05-12" does not end in "0512".
        const db::TextCondition l = db::MatchText(d, "SR", QStringLiteral("lunar"), lunar.right(4), db::TextMatch::EndsWith);
        sql += QStringLiteral(" or ") + l.sql;
        params.append({l.param, l.value});
    }
    return count(dm.MainConnection, sql + u')', params);
}

// With no opening stock approved this year, the open sales of every year count; with one, the
// year's range applies to the sales too. Both bounds run from 1 January to before the next 1
// January.
UnsettledSales ReadUnsettledSales(TFormDM& dm, const QString& department)
{
    const SqlFilter d = departmentFilter(dm, "BMBM", department, QStringLiteral("dept"));
    const QDate t = today(dm);
    // With an approved opening stock this year the books start there: only this year's sales.
    db::Query q(dm.MainConnection,
                QStringLiteral("select min(RQ), count(*), sum(WJS) from XSD_ZB where SH=:approved") + d.sql +
                    QStringLiteral(" and WJS>0 and (not exists (select 1 from QCKCD_ZB where RQ>=:year_from and "
                                   "RQ<:year_to and SH=:approved) or (RQ>=:year_from and RQ<:year_to))"));
    q.bind(QStringLiteral("approved"), QStringLiteral("T"));
    q.bind(QStringLiteral("year_from"), QDate(t.year(), 1, 1).startOfDay());
    q.bind(QStringLiteral("year_to"), QDate(t.year() + 1, 1, 1).startOfDay());
    d.bindTo(q);
    q.exec();
    UnsettledSales out;
    if (!q.next())
        return out;
    // An aggregate without grouping returns a row even when no sale matches, with count 0 and null
    // for the minimum and the sum. The amount then reads as 0, and days keeps its 0.
    out.count = q.value(1).toInt();
    out.amount = q.value(2).toDouble();
    const QDateTime oldest = db::toDateTime(q.value(0));
    if (out.count > 0 && oldest.isValid())
        out.days = WholeDaysBetween(oldest, t.startOfDay());
    return out;
}

int CountSlowMovers(TFormDM& dm, const QString& department, int days, double threshold)
{
    // The same department choice is needed on two tables: the stock condition goes inside the
    // exists test and the sales condition inside the grouped subquery.
    const SqlFilter stock = departmentFilter(dm, "K.BMBM", department, QStringLiteral("stock_dept"));
    const SqlFilter sales = departmentFilter(dm, "Z.BMBM", department, QStringLiteral("sales_dept"));
    Params params{{QStringLiteral("enabled"), QStringLiteral("T")},
                  {QStringLiteral("sold_since"), today(dm).addDays(-qint64(days)).startOfDay()},
                  {QStringLiteral("approved"), QStringLiteral("T")},
                  {QStringLiteral("threshold"), threshold}};
    params += stock.params;
    params += sales.params;
    // The left join keeps medicines that sold nothing. Their XS_SL is null, and null never
    // satisfies "<=", so it is tested separately. With threshold 5, sales of none, 3 and 5 count,
    // and 6 does not.
    return count(dm.MainConnection,
                 QStringLiteral("select count(1) from (select BM from BM_YP Y where exists (select 1 from KC_KCDTB K "
                                "where K.YPBM=Y.BM and K.KCSL>0") +
                     stock.sql +
                     QStringLiteral(") and QY_FLAG=:enabled) L left join (select M.YPBM, sum(M.SL) as XS_SL from XSD_ZB Z, "
                                    "XSD_MX M where Z.ID=M.ID and Z.RQ>=:sold_since") +
                     sales.sql +
                     QStringLiteral(" and Z.SH=:approved group by M.YPBM) X on L.BM=X.YPBM where X.XS_SL is null or "
                                    "X.XS_SL<=:threshold"),
                 params);
}
