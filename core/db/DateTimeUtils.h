// Date and time texts of the programs: dates "yyyy-mm-dd", times "hh:nn:ss".
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace fmt {
// Qt patterns of the program-wide formats.
inline const QString ShortDate = QStringLiteral("yyyy-MM-dd");
inline const QString LongDate = QStringLiteral("yyyy-MM-dd hh:mm:ss");
inline const QString LongTime = QStringLiteral("hh:mm:ss");
}  // namespace fmt

namespace DateTimeUtils {
// An invalid date-time stands for now (the workstation's clock).
QString FormatDateCompact(const QDateTime& date = {});
// Mode 0: "yyyy-mm-dd hh:nn:ss"; 1: the day's start "… 00:00:00"; other: the day's end "… 23:59:59".
QString FormatDateTimeBound(int mode, const QDateTime& date = {});
// Reads a date, optionally followed by a time, in the program's formats ("2024-05-06",
// "2024-5-6", "2024-05-06 10:11:12", "2024-05-06 10:11"); nothing when the text is no such date.
std::optional<QDateTime> ParseDateTimeText(const QString& text);
// A moment kept as text: "yyyy-mm-dd hh:nn:ss", the date alone when the time is exactly midnight;
// ParseDateTimeText reads it back.
QString DateTimeText(const QDateTime& at);
// The same, the date's parts also separated by "/" or "." ("2024/5/6", "2024.5.6"), as sheets from
// other programs hold them: for what is imported, not for what is typed.
std::optional<QDateTime> ParseImportedDateText(const QString& text);
}  // namespace DateTimeUtils
