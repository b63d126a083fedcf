// The general and detail ledgers and the trial balance as rows, without a window, over the rules
// of Books.h. Amounts are cents; an empty cell is an absent value.
#pragma once

#include "Books.h"

#include <optional>

namespace books {

// A ledger: the opening row ("期初余额", debit and credit side by side), one row per day ("汇总")
// or per counting line, the range's movement and the cumulative totals with the closing balance.
// Each row's direction word and balance follow the running totals (the period row: its own).
struct LedgerRow {
    enum Kind { Opening, Day, Line, Period, Cumulative } kind = Opening;
    QDate day;
    QString voucher;  // the voucher's ID on a line row
    QString summary;
    qint64 debit = 0, credit = 0;
    QString word;
    qint64 balance = 0;
    QString sourceName, sourceId;  // DJMC, DJID of a line row
};
QList<LedgerRow> Ledger(db::Connection& c, const LedgerAccount& account, const QDate& from, const QDate& to,
                        bool perLine);

// One level-1 account of the trial balance (the totals row last: "99999", "合 计").
struct TrialRow {
    QString code, name, direction;
    std::optional<qint64> openingDebit, openingCredit, movedDebit, movedCredit, closingDebit, closingCredit;
};
QList<TrialRow> TrialBalance(db::Connection& c, const QDate& from, const QDate& to);

}  // namespace books
