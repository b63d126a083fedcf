/*
 * Formats and parses date texts, works out period presets and adjusts typing in date boxes. The
 * preset names serve both as the entries of the combo box and as the keys that PresetRange
 * compares, so the two lists must agree. GetPresetDateRange carries a chosen range into a pair of
 * date boxes. The typing filter sits on the application object and works for every QDateTimeEdit
 * without the windows doing anything.
 */
#include "base/DateHelpers.h"

#include "db/DateTimeUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QRegularExpression>

namespace DateHelpers {

namespace {
QDateTime orNow(const QDateTime& d) { return d.isValid() ? d : QDateTime::currentDateTime(); }

// Remembers, in a property on the box itself, which section was current before the last digit. The
// next key compares that with the current section to tell whether the digit moved the box on.
class DateBoxTyping : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* box = qobject_cast<QDateTimeEdit*>(watched);
        if (!box)
            return false;
        const char* const sectionBefore = "DateBoxSectionBeforeDigit";
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1 && text[0].isDigit()) {
            // The filter sees the key before the box does, so this is the index before the digit
            // takes effect. Typing the last 6 of 2026 stores 0 for the year; the box then moves to
            // 1, the month.
            box->setProperty(sectionBefore, box->currentSectionIndex());
            return false;
        }
        const QVariant before = box->property(sectionBefore);
        // Any key other than a digit clears the note, so at most one separator is swallowed per
        // digit. A second one reaches the box as usual.
        box->setProperty(sectionBefore, QVariant());
        // Any printable character that is neither letter nor digit counts, so a slash, a dot or a
        // blank works like the hyphen. Returning true below keeps it from the box: after 2026 the
        // stored 0 differs from 1, and the hyphen is dropped.
        const bool separator = text.size() == 1 && text[0].isPrint() && !text[0].isLetterOrNumber();
        // The digit moved the box on to this section already.
        return separator && before.isValid() && before.toInt() != box->currentSectionIndex();
    }
};
}  // namespace

void InstallDateBoxTyping()
{
    // Repeated calls install one filter only. A call before the application exists does nothing
    // and may be repeated later.
    static DateBoxTyping* filter = nullptr;
    if (!filter && qApp) {
        filter = new DateBoxTyping(qApp);
        qApp->installEventFilter(filter);
    }
}

QString FormatDateDash(const QDateTime& date) { return orNow(date).toString(fmt::ShortDate); }
QString FormatDateCompact(const QDateTime& date) { return DateTimeUtils::FormatDateCompact(date); }
QString FormatDateTimeCompact(const QDateTime& date) { return orNow(date).toString(QStringLiteral("yyyyMMddhhmmss")); }

// Does not check that the result is a real date. Texts without a hyphen must have exactly eight
// characters; others give an empty string.
QString NormalizeDateText(const QString& text)
{
    if (text.contains(u'-')) {
        // Parts at hyphens and blanks; a double quote groups a part.
        QStringList parts;
        QString cur;
        bool quoted = false;
        for (const QChar c : text) {
            if (c == u'"') {
                quoted = !quoted;
            } else if (!quoted && (c == u'-' || c == u' ')) {
                parts << cur;
                cur.clear();
            } else {
                cur += c;
            }
        }
        parts << cur;
        // Parts after the third are dropped, which removes a time: "2023-07-05 10:20" gives
        // "2023-07-05". Parts are not padded, so "2023-7" becomes "2023-7-01".
        QString out = parts.value(0);
        if (parts.size() >= 2) {
            out += u'-' + parts[1];
            out += parts.size() >= 3 ? u'-' + parts[2] : QStringLiteral("-01");
        } else {
            out += QStringLiteral("-01-01");
        }
        return out;
    }
    if (text.size() == 8)
        return text.left(4) + u'-' + text.mid(4, 2) + u'-' + text.mid(6, 2);
    return {};
}

QDateTime UnixMillisToDateTime(qint64 millis)
{
    // The wall-clock time of UTC+8, as a plain local date-time.
    const QDateTime utc8 = QDateTime::fromSecsSinceEpoch(millis / 1000 + 28800, Qt::UTC);
    // Rebuilding from date and time removes the UTC mark, so later conversions do not shift the
    // value again.
    return QDateTime(utc8.date(), utc8.time());
}

const QStringList& PresetNames()
{
    static const QStringList names = QStringLiteral(
        "时段选择,今天,昨天,前天,本周,上周,本月,上月,上旬,中旬,下旬,近七天,近一个月,今年,去年").split(u',');
    return names;
}

// Both ends are inclusive. Periods named as current end on s, while the three parts of the month
// have fixed ends that may lie after s.
bool PresetRange(const QString& preset, const QDate& s, QDate& from, QDate& to)
{
    const int y = s.year(), m = s.month();
    const int w = s.dayOfWeek();  // Monday 1 … Sunday 7
    const QDate first(y, m, 1);
    if (preset == QStringLiteral("今天")) {
        from = to = s;
    } else if (preset == QStringLiteral("昨天")) {
        from = to = s.addDays(-1);
    } else if (preset == QStringLiteral("前天")) {
        from = to = s.addDays(-2);
    } else if (preset == QStringLiteral("本周")) {
        // For Wednesday 2024-05-15 w is 3, so the week starts two days back, on Monday the 13th.
        // The previous week runs from nine days back, the 6th, to three days back, Sunday the
        // 12th.
        from = s.addDays(1 - w);
        to = s;
    } else if (preset == QStringLiteral("上周")) {
        from = s.addDays(1 - w - 7);
        to = s.addDays(-w);
    } else if (preset == QStringLiteral("本月")) {
        from = first;
        to = s;
    } else if (preset == QStringLiteral("上月")) {
        // The end is found first and its year and month give the start, which carries January over
        // to December of the year before.
        to = first.addDays(-1);
        from = QDate(to.year(), to.month(), 1);
    } else if (preset == QStringLiteral("上旬")) {
        from = first;
        to = first.addDays(9);
    } else if (preset == QStringLiteral("中旬")) {
        from = QDate(y, m, 11);
        to = QDate(y, m, 20);
    } else if (preset == QStringLiteral("下旬")) {
        from = QDate(y, m, 21);
        // The day before the next month's first is the month's last day, whatever its length: 29
        // in February 2024.
        to = first.addMonths(1).addDays(-1);
    } else if (preset == QStringLiteral("近七天")) {
        from = s.addDays(-7);
        to = s;
    } else if (preset == QStringLiteral("近一个月")) {
        from = s.addDays(-30);
        to = s;
    } else if (preset == QStringLiteral("今年")) {
        from = QDate(y, 1, 1);
        to = s;
    } else if (preset == QStringLiteral("去年")) {
        to = QDate(y, 1, 1).addDays(-1);
        from = QDate(to.year(), 1, 1);
    } else {
        return false;
    }
    return true;
}

void FillDatePresets(QComboBox* combo)
{
    combo->clear();
    combo->addItems(PresetNames());
    combo->setCurrentIndex(0);
    combo->setMaxVisibleItems(20);
}

void GetPresetDateRange(const QString& preset, const QDate& session, QDateEdit* from, QDateEdit* to)
{
    // Both dates go through locals, so the placeholder entry leaves the boxes as the user set
    // them.
    QDate f, t;
    if (!PresetRange(preset, session, f, t))
        return;
    from->setDate(f);
    to->setDate(t);
}

QDateEdit* NewDateBox(QWidget* parent, const char* name, const QDate& date)
{
    auto* box = new QDateEdit(parent);
    if (name)
        box->setObjectName(QLatin1String(name));
    // Without a valid date the box keeps Qt's own default date, not today.
    if (date.isValid())
        box->setDate(date);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return box;
}

}  // namespace DateHelpers
