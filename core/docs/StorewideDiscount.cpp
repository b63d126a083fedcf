/*
 * Loads and saves the discount settings and converts their stored texts to lists and flags and
 * back. AppliesOn decides from a loaded Settings alone, without touching the database, and parses
 * the stored texts anew at each call. The parsers skip blank parts and duplicates, and the day
 * parser also skips what is no day of a month.
 */
#include "docs/StorewideDiscount.h"

#include "db/Db.h"

namespace Storewide {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Monday .. Saturday "1" .. "6", Sunday "0".
QChar weekDigit(int mondayFirstIndex) { return QChar(u'0' + (mondayFirstIndex + 1) % 7); }

}  // namespace

Settings Read(db::Connection& c)
{
    Settings s;
    db::Query q(c, QStringLiteral("select QCDZ_QY, QCDZ_BL, QCDZ_VIP, SYRQ1, SYRQ2, QCDZ_JFBS, SYBM from GG_XTBL "
                                  "order by ID"));
    q.exec();
    // Without a row the defaults stand, and with enabled false AppliesOn then refuses every day.
    if (!q.next())
        return s;
    s.enabled = text(q.value(0)) == QLatin1String("T");
    s.rate = q.value(1);
    s.membersOnly = text(q.value(2)) == QLatin1String("T");
    s.weekDays = text(q.value(3));
    s.monthDays = text(q.value(4));
    s.pointsMultiplier = q.value(5);
    s.departments = text(q.value(6));
    return s;
}

void Write(db::Connection& c, const Settings& s)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); };
    // A blank rate or multiplier is stored as null, not as an empty text.
    const auto number = [](const QVariant& v) { return v.isNull() || text(v).isEmpty() ? QVariant() : v; };
    db::Transaction t(c);
    // The lowest ID is the row Read takes first, so both work on the same one.
    const QVariant id = db::scalar(c, QStringLiteral("select min(ID) from GG_XTBL"));
    db::exec(c,
             QStringLiteral("update GG_XTBL set QCDZ_QY=:qy, QCDZ_BL=:bl, QCDZ_VIP=:vip, SYRQ1=:w, SYRQ2=:m, "
                            "QCDZ_JFBS=:bs, SYBM=:bm where ID=:id"),
             {{QStringLiteral("qy"), flag(s.enabled)},
              {QStringLiteral("bl"), number(s.rate)},
              {QStringLiteral("vip"), flag(s.membersOnly)},
              {QStringLiteral("w"), s.weekDays},
              {QStringLiteral("m"), s.monthDays},
              {QStringLiteral("bs"), number(s.pointsMultiplier)},
              {QStringLiteral("bm"), s.departments},
              {QStringLiteral("id"), id}});
    t.commit();
}

QStringList DepartmentCodes(const QString& SYBM)
{
    QStringList codes;
    for (QString part : SYBM.split(u',', Qt::SkipEmptyParts)) {
        part = part.trimmed();
        // The length check keeps a lone quote, which both starts and ends with itself, from being
        // cut as a pair. '01' with its quotes has size 4 and gives the two characters 01.
        if (part.size() >= 2 && part.startsWith(u'\'') && part.endsWith(u'\''))
            part = part.mid(1, part.size() - 2);
        if (!part.isEmpty() && !codes.contains(part))
            codes << part;
    }
    return codes;
}

QString DepartmentsText(const QStringList& codes)
{
    QStringList quoted;
    for (const QString& code : codes)
        if (!code.isEmpty())
            quoted << u'\'' + code + u'\'';
    return quoted.join(u',');
}

// With '01','03','05' stored, 01 and 03 shown and only 03 ticked, the result is '03','05': 01 was
// shown and unticked, so it goes, while 05 was not shown and stays.
QString MergedDepartments(const QString& stored, const QStringList& shown, const QStringList& ticked)
{
    QStringList kept;
    for (const QString& code : ticked)
        if (!kept.contains(code))
            kept << code;
    for (const QString& code : DepartmentCodes(stored))
        if (!shown.contains(code) && !kept.contains(code))
            kept << code;
    return DepartmentsText(kept);
}

// Flags set for Monday and Sunday give "10", since the digits follow the order of the week and not
// their value.
QString WeekDaysText(const std::array<bool, 7>& mondayFirst)
{
    QString digits;
    for (int i = 0; i < 7; ++i)
        if (mondayFirst[i])
            digits += weekDigit(i);
    return digits;
}

std::array<bool, 7> WeekDaysOf(const QString& SYRQ1)
{
    std::array<bool, 7> days{};
    for (int i = 0; i < 7; ++i)
        days[i] = SYRQ1.contains(weekDigit(i));
    return days;
}

QList<int> MonthDaysOf(const QString& SYRQ2)
{
    QList<int> days;
    for (const QString& part : SYRQ2.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int day = part.trimmed().toInt(&ok);
        // "06,6,32,x" yields the single day 6: the second 6 is a duplicate, 32 is out of range and
        // x is no number.
        if (ok && day >= 1 && day <= 31 && !days.contains(day))
            days << day;
    }
    return days;
}

bool AppliesOn(const Settings& s, const QString& stockDepartment, const QDate& day)
{
    // The validity check must come before the weekday lookup below: an invalid date has
    // dayOfWeek() 0, which would index the array at -1.
    if (!s.enabled || stockDepartment.isEmpty() || !day.isValid() ||
        !DepartmentCodes(s.departments).contains(stockDepartment))
        return false;
    // Qt counts Monday as 1 and Sunday as 7, hence the minus 1 for the Monday-first array.
    return WeekDaysOf(s.weekDays)[day.dayOfWeek() - 1] || MonthDaysOf(s.monthDays).contains(day.day());
}

}  // namespace Storewide
