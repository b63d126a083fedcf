// The year-end carry-forward and the clearing of the carried year, without windows.
//
// The carry turns the closing state of a year Y into approved opening documents dated 1 January
// of Y + 1 (stock per department, account balances, open receivables and payables, member
// values) and moves the books' period to January. It changes no stock row, no partner and no
// document of Y. What it promises:
// - one run is one transaction: every section of the mode, their document numbers and the period
//   reset commit together or not at all, so a run that fails or is killed leaves no document, no
//   counter advanced and the period as it was, and the next run starts afresh;
// - it refuses (before writing anything, and again inside its transaction) a year with
//   unapproved documents, with approved documents of the booked kinds not yet booked while the
//   books are on, and a section already carried for that year;
// - the year is a date range on RQ, every value is bound.
// The clearing empties the tables the set's catalogue marks IsEnd, keeps prepaid expenses still
// to amortise and the new year's openings, and removes the openings of the years before; it
// refuses unless the year was carried and a backup was made since the new year began, and runs
// in one transaction.
#pragma once

#include "docs/Numbering.h"

#include "db/Db.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

namespace yearend {

// The carry modes: the whole carry-forward, or one section.
inline const QString kAll = QStringLiteral("all");
inline const QString kStock = QStringLiteral("kcye");
inline const QString kAccounts = QStringLiteral("kmye");
inline const QString kOpenItems = QStringLiteral("ysyf");
inline const QString kMembers = QStringLiteral("wlye");
inline const QString kPeriod = QStringLiteral("kjqj");

// The summaries of the documents a carry writes; an opening document whose summary begins with
// kCarrySummary posted nothing, so it cannot be unapproved.
inline const QString kCarrySummary = QStringLiteral("年初结转");
inline const QString kOpenItemsSummary = QStringLiteral("年初结转-应收应付");

// A refusal of the carry or the clearing: nothing was written.
class Refused : public std::runtime_error {
public:
    explicit Refused(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// The year typed into the window: the refusal of an empty or unreadable one, else 0 and the year.
QString ReadYear(const QString& text, int* year);

struct CarryContext {
    NumberingContext numbering;  // its connection is the set's; the documents' numbers come from it
    QString operatorName;        // the approver SHR (the maker ZDR is the numbering's operator code)
    bool booksEnabled = false;   // QYBJ: approved documents of the booked kinds must be booked
};

// What keeps the year from being carried in the mode (empty: nothing): its unapproved documents
// and, with the books on, its unbooked ones, by kind and count; a section already carried.
QString CarryRefusal(db::Connection& c, int year, const QString& mode, bool booksEnabled);

// What a carry wrote.
struct CarryOutcome {
    QStringList documents;  // the numbers, in the order written
};

// The carry-forward of the year in the mode, in one transaction. Throws Refused (CarryRefusal
// inside the transaction), db::DbError or PostingError; nothing is then written.
CarryOutcome CarryForward(CarryContext& ctx, int year, const QString& mode);

// Tests: called inside the carry's transaction after each section's rows were written, with the
// section's mode; what it throws fails the carry. Empty: none.
void SetSectionHookForTests(std::function<void(const QString& section)> hook);
// Tests: how many lines a document sends at a time (0: the usual).
void SetLinesPerWriteForTests(int lines);

// The clearing of the carried year.
struct ClearedTable {
    QString table;
    QString caption;   // the catalogue's DisplayName
    int rows = 0;      // that go
    int newYear = 0;   // of them, dated on or after 1 January of Y + 1
};
struct ClearingPlan {
    int year = 0;
    QList<ClearedTable> tables;    // the IsEnd tables in the catalogue's ID order
    QList<ClearedTable> openings;  // the opening documents dated before 1 January of Y + 1
    QString refusal;               // not empty: the clearing may not run
};
// Reads what the clearing of the year would remove.
ClearingPlan PlanClearing(db::Connection& c, int year);
// The question the window asks before the clearing: the year, each table with the rows that go.
QString ClearingQuestion(const ClearingPlan& plan);
// Empties the plan's tables and removes the old openings in one transaction (the refusal checked
// again inside it). Throws Refused or db::DbError.
void ClearCarriedYear(db::Connection& c, int year);

}  // namespace yearend
