// Which members a list shows, without a window: a group (a category by code prefix), a birthday
// on one day (solar or lunar, as birthdays are typed into SR), and value conditions on a column
// (等于, 大于, 小于). Every part comes back as a SqlFilter whose values are all bound; a part
// with nothing to test (no group, an empty or invalid value) is an empty filter, so a caller joins
// only what it got. Used by the members window and the bulk-SMS window.
#pragma once

#include "session/Rights.h"  // SqlFilter
#include "db/SqlText.h"

#include <QDate>
#include <QList>
#include <QString>

class RowSet;
namespace db {
class Dialect;
}

namespace members {

// Appends part to f as " and (part)"; an empty part changes nothing. f may start empty, then it
// becomes "(part)".
void AndFilter(SqlFilter& f, const SqlFilter& part);

// The group: the column begins with code (a category and the categories under it). The root
// codes "%" and "*" and an empty code: no condition. The nodes of unclassified members ("??": no
// category, "@@": the category "%") list exactly those.
SqlFilter GroupFilter(const db::Dialect& d, const QString& code, const db::Name& column = db::Name("LB"),
                      const QString& prefix = QStringLiteral("grp"));

// The look-ahead of a birthday search as typed: a text that is no whole number counts 0.
int BirthdayDays(const QString& text);
// The one day a birthday search looks for: today plus days.
inline QDate BirthdayDay(const QDate& today, int days) { return today.addDays(days); }
// Members whose birthday text ends with the day's month and day: solar "mm-dd" (SR "1990-06-01"),
// or lunar "mmdd" (SR "19900415" typed as the lunar date). A day outside the lunar table tests
// the solar form alone.
SqlFilter BirthdayFilter(const db::Dialect& d, const QDate& day, const db::Name& column = db::Name("SR"),
                         const QString& prefix = QStringLiteral("sr"));

// A value condition as the user picks it: column, operator and the typed value.
enum class ValueKind { Number, Date };
struct ValueCondition {
    db::Name column;
    QString op;     // "等于", "大于", "小于" (or "=", ">", "<")
    QString value;  // as typed
    ValueKind kind = ValueKind::Number;
};
// A date as typed into a value box ("2026-3-1", "2026/3/1", "2026.3.1", "20260301", with or
// without a time); invalid when it is none.
QDate TypedDate(const QString& text);
// The SQL operator of a picked one ("等于" → "="); empty for any other.
QString ValueOperator(const QString& op);
// "column op :value": a number must be one (digits, an optional sign and point), a date a date
// (TypedDate) taken as the whole day: 等于 within it, 大于 after it, 小于 before it (the columns
// hold a time of day). An empty value, an invalid one or an unknown operator: empty (the condition
// is left out).
SqlFilter ValueFilter(const db::Dialect& d, const ValueCondition& c, const QString& param);

// The whole selection, joined with " and " in the order: group, birthday, values.
struct MemberFilter {
    QString group;                          // category code; "%", "*" or empty: all
    db::Name groupColumn = db::Name("LB");
    bool birthday = false;                  // only members whose birthday is birthdayDay
    QDate birthdayDay;
    db::Name birthdayColumn = db::Name("SR");
    QList<ValueCondition> values;
    // Placeholders start with prefix, so two filters can share a statement.
    SqlFilter toSql(const db::Dialect& d, const QString& prefix = QStringLiteral("mf")) const;
};

// One page of member cards (HY_CARD C joined to its member BM_WLDW B, in C.CARD order; page n
// begins above the largest card number of the pages before it), with the counts as
// OpenPagedQuery gives them. where: an expression over C and B, or empty; pageSize 0: one page.
void OpenCardPage(RowSet& rows, const QString& columns, const SqlFilter& where, int pageSize, int pageNo, int& pageCount,
                  int& recordCount);

}  // namespace members
