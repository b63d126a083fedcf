/*
 * Reads one year's approved payroll straight from the database and returns table rows that end in
 * a "合计" row. The per-person query lets SQL spread the months over columns and adds whole cents;
 * the per-month query takes the totals stored in the headers and sorts them afterwards. Both also
 * append the closing row when no month is approved, so a caller gets at least one row.
 */
#include "PayrollSummary.h"

#include "db/Db.h"
#include "db/FixedPoint.h"

#include <QRegularExpression>
#include <algorithm>

namespace payroll {

namespace {

constexpr int kWidth = 10;

double units(qint64 cents)
{
    return FixedSum(kAmountScale).addUnits(cents).value();
}

}  // namespace

bool IsYearText(const QString& year)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{4}$"));
    return digits.match(year).hasMatch();
}

QString YearRefusal()
{
    return QStringLiteral("请输入年度！");
}

QList<PersonSummaryRow> SummaryByPerson(db::Connection& c, const QString& year)
{
    // Each line rounded to the cent and summed as whole cents, so no month drifts.
    const QString cents = QStringLiteral("cast(round(m.SFGZ*100) as bigint)");
    QString sql = QStringLiteral("select m.BM, m.MC");
    for (int n = 1; n <= 12; ++n)
        sql += QStringLiteral(", sum(case when cast(m.YF as integer)=%1 then %2 else 0 end)").arg(n).arg(cents);
    sql += QStringLiteral(", sum(") + cents +
           QStringLiteral(") from GZ_MX m join GZ_ZB z on z.ND=m.ND and z.YF=m.YF "
                          "where z.ND=:nd and z.SH=:sh and m.ND=:nd2 group by m.BM, m.MC order by m.BM, m.MC");
    db::Query q(c, sql);
    q.bind(QStringLiteral("nd"), year).bind(QStringLiteral("sh"), QStringLiteral("T")).bind(QStringLiteral("nd2"), year);
    q.exec();
    QList<PersonSummaryRow> out;
    std::array<qint64, 13> sums{};
    while (q.next()) {
        PersonSummaryRow r;
        // The cut comes after the grouping, so two names that differ only past the tenth character
        // stay two rows that look alike.
        r.bm = q.value(0).toString().left(kWidth);
        r.mc = q.value(1).toString().left(kWidth);
        // Result columns 2 to 13 are the months and column 14 the year: n = 0 reads January from
        // column 2, n = 12 the total.
        for (int n = 0; n < 13; ++n) {
            const qint64 v = q.value(2 + n).toLongLong();
            sums[n] += v;
            (n < 12 ? r.months[n] : r.total) = units(v);
        }
        out.append(r);
    }
    PersonSummaryRow last;
    last.mc = QStringLiteral("合计");
    last.totals = true;
    for (int n = 0; n < 13; ++n)
        (n < 12 ? last.months[n] : last.total) = units(sums[n]);
    out.append(last);
    return out;
}

QList<MonthSummaryRow> SummaryByMonth(db::Connection& c, const QString& year)
{
    db::Query q(c, QStringLiteral("select YF, ZJE from GZ_ZB where ND=:nd and SH=:sh"));
    q.bind(QStringLiteral("nd"), year).bind(QStringLiteral("sh"), QStringLiteral("T"));
    q.exec();
    QList<MonthSummaryRow> out;
    FixedSum sum(kAmountScale);
    while (q.next()) {
        out.append({q.value(0).toString(), q.value(1).toDouble(), false});
        sum.add(out.last().zje);
    }
    // Months as numbers: 1, 2, … 12.
    std::stable_sort(out.begin(), out.end(), [](const MonthSummaryRow& a, const MonthSummaryRow& b) {
        // As text "10" would sort before "2". A month that is no number reads as 0 and comes
        // first.
        return a.yf.trimmed().toInt() < b.yf.trimmed().toInt();
    });
    out.append({QStringLiteral("合计"), sum.value(), true});
    return out;
}

}  // namespace payroll
