// Which stock rows of a department are due for maintenance or display inspection: the conditions
// the plans, the records and the start-up reminders share, built once so that their day rules
// cannot drift apart.
//
// What it promises: every value (department, category, day counts) is bound; the day rules are
// whole calendar days counted by the database, the same on both kinds; a batch never maintained
// (no YHRQ) is never due; an expired batch is never "near expiry".
#pragma once

#include "session/Rights.h"  // SqlFilter

#include <QString>

#include <optional>

class RowSet;

namespace db {
class Connection;
class Dialect;
}  // namespace db

namespace maintenance {

// Whose key varieties (GSP_ZDYHPZ) a "重点养护药品" condition reads.
enum class KeyVarieties { Any, OfDepartment };

// The conditions, ANDed; each unset one selects every row.
struct StockConditions {
    bool withoutHidden = false;  // never a medicine whose BJ is "*"
    QString category;            // a BM_YPLB code and its sub-categories; empty or "%": all
    std::optional<KeyVarieties> keyVarieties;  // only key varieties
    bool split = false;                        // only split parts of a split rule (YP_SPLIT)
    std::optional<int> expiresWithin;          // expiry from today up to N days ahead
    std::optional<int> inStockOver;            // received more than N days ago
    std::optional<int> routineDueAfter;  // routine medicines last maintained N or more days ago
    std::optional<int> keyDueAfter;      // the department's key varieties maintained N or more days ago
};

// The days of routine and key maintenance.
inline constexpr int kRoutineDays = 30;
inline constexpr int kKeyDays = 15;

// A day count as typed: a whole number, else none.
std::optional<int> DayCount(const QString& text);

// The condition on BM_YP Y and KC_KCDTB K (joined by the caller) for the department's rows,
// without a leading connector. The department is bound as itself.
SqlFilter StockConditionFilter(const db::Dialect& dialect, const QString& department, const StockConditions& conditions);

// The department's stock rows with a quantity above zero that meet the conditions (and, when
// drugCode is given, of that medicine): K.* with the medicine's MC, TYMC, GG, JXMC, CDMC, SCCJ,
// PZWH, JLDW and LB, by category, medicine, expiry and batch.
void ReadConditionStock(db::Connection& c, const QString& department, const StockConditions& conditions,
                        RowSet& rows, const QString& drugCode = {});

// The department's stock rows above zero due for maintenance: routine medicines after 30 days,
// or the department's key varieties after 15 (the start-up reminders).
int CountDueForMaintenance(db::Connection& c, const QString& department, bool keyVarieties);

}  // namespace maintenance
