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

// One side of a balance-sheet row: its layout and, once computed, its figures.
struct SheetSide {
    QString accounts;  // KMBM: codes separated by ","
    QString caption;   // KMMC
    int line = 0;      // HC; 0: no line number
    QString formula;   // GS
    QString direction;  // FX, from the last account matched
    std::optional<qint64> opening, debit, credit, closing;  // NC, JF, DF, YE: empty for zero
};
struct SheetRow {
    SheetSide left, right;
};
// Fills the figures at the cut-off date: the year's opening and the movements from 1 January on
// (close vouchers counted), each voucher group on the first row listing its level-1, else its
// level-2, else its level-3 code, an account's opening on the first row listing it (not again
// when the row lists one of its parents too); codes compared whole. Then the lines in row order,
// left before right: an account line closes by its direction, a formula adds or subtracts lines
// of its side computed so far. A formula term that is no line number stops it: the message.
std::optional<QString> BalanceSheet(db::Connection& c, const QDate& cutOff, QList<SheetRow>& rows);

}  // namespace books
