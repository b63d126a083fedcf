// Dates of the business: today comes from the database server; the text forms of dates used in
// SQL, file names and numbers; and the period presets offered beside two date pickers.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

class QComboBox;
class QDateEdit;
class QWidget;

namespace DateHelpers {
// "yyyy-mm-dd", "yyyymmdd", "yyyymmddhhnnss"; an invalid value stands for now.
QString FormatDateDash(const QDateTime& date = {});
QString FormatDateCompact(const QDateTime& date = {});
QString FormatDateTimeCompact(const QDateTime& date = {});
// Imported date texts: "2023-07" → "2023-07-01", "20230705" → "2023-07-05", others as specified.
QString NormalizeDateText(const QString& text);
// Milliseconds since 1970 (UTC) as the local date-time of UTC+8.
QDateTime UnixMillisToDateTime(qint64 millis);

// The preset names in the order offered; the first ("时段选择") is no preset.
const QStringList& PresetNames();
// The range of a preset counted from the session date; false (and nothing set) for no preset.
bool PresetRange(const QString& preset, const QDate& session, QDate& from, QDate& to);
void FillDatePresets(QComboBox* combo);
void GetPresetDateRange(const QString& preset, const QDate& session, QDateEdit* from, QDateEdit* to);
// A date box of a list window's period: "yyyy-MM-dd" with the calendar popup, named when a name
// is given, at the date when one is given.
QDateEdit* NewDateBox(QWidget* parent, const char* name = nullptr, const QDate& date = {});

// Every date box of the application takes a date typed in the program's form ("2026-06-01",
// "2026-6-1") as well as bare digits ("20260601"): a separator typed right after a digit that
// completed a section is skipped, where the box would move on a second time. Once, after the
// application is made.
void InstallDateBoxTyping();
}  // namespace DateHelpers
