/*
 * Turns date-times into fixed texts and reads such texts back. The two Format functions put the
 * current time in place of an invalid date-time; DateTimeText does not. The parsers differ only in
 * their pattern and share parseDateTime.
 */
#include "db/DateTimeUtils.h"

#include <QRegularExpression>

namespace DateTimeUtils {

namespace {
QDateTime orNow(const QDateTime& d) { return d.isValid() ? d : QDateTime::currentDateTime(); }
}  // namespace

QString FormatDateCompact(const QDateTime& date)
{
    return orNow(date).toString(QStringLiteral("yyyyMMdd"));
}

QString FormatDateTimeBound(int mode, const QDateTime& date)
{
    const QDateTime d = orNow(date);
    if (mode == 0)
        return d.toString(fmt::LongDate);
    return d.toString(fmt::ShortDate) + (mode == 1 ? QStringLiteral(" 00:00:00") : QStringLiteral(" 23:59:59"));
}

namespace {
// Captures: year, separator, month, day, then hours, minutes, seconds.
std::optional<QDateTime> parseDateTime(const QRegularExpression& re, const QString& text)
{
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The patterns check digit counts only: 2024-02-30 matches and is turned down here.
    const QDate d(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    if (!d.isValid())
        return std::nullopt;
    QTime t(0, 0, 0);
    // A date alone reads as midnight, "10:11" as 10:11:00.
    if (!m.captured(5).isEmpty()) {
        t = QTime(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).isEmpty() ? 0 : m.captured(7).toInt());
        if (!t.isValid())
            return std::nullopt;
    }
    return QDateTime(d, t);
}
}  // namespace

std::optional<QDateTime> ParseDateTimeText(const QString& text)
{
    // The hyphen is captured to keep the group numbers parseDateTime relies on.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d{4})(-)(\d{1,2})-(\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    return parseDateTime(re, text);
}

QString DateTimeText(const QDateTime& at)
{
    // Compared to the millisecond: half a second past midnight is written with 00:00:00.
    if (at.time() == QTime(0, 0))
        return at.date().toString(fmt::ShortDate);
    return at.toString(fmt::LongDate);
}

// "2024/5-6" gives nothing, since \2 must repeat the first separator.
std::optional<QDateTime> ParseImportedDateText(const QString& text)
{
    // One separator throughout.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d{4})([-/.])(\d{1,2})\2(\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    return parseDateTime(re, text);
}

}  // namespace DateTimeUtils
