// The account balance table as rows, without a window, over the rules of Books.h. Amounts are
// cents; zero is an empty cell for the window.
#pragma once

#include "Books.h"

#include <optional>

namespace books {

// One enabled account (class rows left out) of the balance table, in code order.
struct BalanceTableRow {
    QString code, name;  // name indented by two blanks per level below level 1
    QString direction;
    int level = 0;  // CC
    // Pairs of debit and credit: the year opening, the year before the range, the range's start,
    // within the range, the range's end and the year up to the end. A balance sits on the
    // account's side (negative when it turned), the other cell of its pair is zero.
    Amounts opening, before, start, moved, end, year;
};
// The range lies within one year (the caller refuses one that does not). Close vouchers count;
// a voucher line adds to the rows of its level-1, level-2 and level-3 codes.
QList<BalanceTableRow> AccountBalanceTable(db::Connection& c, const QDate& from, const QDate& to);

// One line of the income statement's layout, with its figures once computed.
struct IncomeLine {
    QString caption;  // XM
    int line = 0;     // HC
    QString account;  // KMBM
    QString op;       // YSF
    std::optional<qint64> range, year;  // BQ, LJ: empty for zero
};
// Fills every line's figures: an account line its account's movement (close vouchers left out),
// credit-natured with "+", debit-natured otherwise, the year's also with the opening figures; an
// "=" line without account the running results from the top. The range lies within one year;
// a start after the end leaves the range blank.
void IncomeStatement(db::Connection& c, const QDate& from, const QDate& to, QList<IncomeLine>& lines);

}  // namespace books
