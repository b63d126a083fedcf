// The storewide discount (全场打折) of an account set: columns of its one GG_XTBL row. The stored
// forms stay those the sales read: SYBM the department codes each in single quotes joined by ","
// ('01','03'), SYRQ1 the digits of the weekdays Monday "1" .. Saturday "6" and Sunday "0" last,
// SYRQ2 the days of the month as typed, separated by commas. Every reader takes them apart into
// whole codes and numbers here: "01" never matches "0101", "5" never matches the 15th, and no
// stored text ever becomes part of a statement.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

namespace db {
class Connection;
}

namespace Storewide {

struct Settings {
    bool enabled = false;       // QCDZ_QY "T"
    QVariant rate;              // QCDZ_BL, the percentage paid (null: empty)
    bool membersOnly = false;   // QCDZ_VIP "T"
    QString weekDays;           // SYRQ1
    QString monthDays;          // SYRQ2
    QVariant pointsMultiplier;  // QCDZ_JFBS, percent (null: empty)
    QString departments;        // SYBM
};

// The set's row (defaults when it has none).
Settings Read(db::Connection& c);
// Writes these columns of the set's row and nothing else, in one transaction (the caller's when
// one is open). Throws db::DbError.
void Write(db::Connection& c, const Settings& s);

// The whole codes of SYBM, in stored order.
QStringList DepartmentCodes(const QString& SYBM);
// SYBM of the codes: each quoted, joined by "," without blanks; empty for none.
QString DepartmentsText(const QStringList& codes);
// What a save keeps: the ticked codes in the order shown, then the stored codes the operator was
// not shown (a department outside the operator's rights keeps its place).
QString MergedDepartments(const QString& stored, const QStringList& shown, const QStringList& ticked);

// SYRQ1 of seven flags, Monday first.
QString WeekDaysText(const std::array<bool, 7>& mondayFirst);
std::array<bool, 7> WeekDaysOf(const QString& SYRQ1);
// The days of SYRQ2 that are numbers ("06" is the 6th); anything else is skipped.
QList<int> MonthDaysOf(const QString& SYRQ2);

// Whether the discount applies to the stock department on the day: enabled, the department among
// SYBM, and the day's weekday in SYRQ1 or its day of the month in SYRQ2.
bool AppliesOn(const Settings& s, const QString& stockDepartment, const QDate& day);

}  // namespace Storewide
