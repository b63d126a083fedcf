// How the book-keeping windows read the books, without a window: which vouchers count (approved;
// close vouchers "JZ" counted unless the caller leaves them out), an account's lines by its level
// (KM1BM/KM2BM/KM3BM by CC) and its chosen item, the year opening from the approved opening
// account-balance documents (NC + LJ of the account's own line, code plus item), the position
// before a range, the balance with its direction word, the one-year range rule and the current
// period. Every sum is read in whole cents from the database, one statement each.
#pragma once

#include "vouchers/VoucherEntry.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace db {
class Connection;
}

namespace books {

// The refusal of a range over two calendar years.
QString CrossYearMessage();
bool SpansYears(const QDate& from, const QDate& to);

struct Amounts {
    qint64 debit = 0, credit = 0;  // cents
    Amounts& operator+=(const Amounts& o)
    {
        debit += o.debit;
        credit += o.credit;
        return *this;
    }
    friend Amounts operator+(Amounts a, const Amounts& b) { return a += b; }
    bool operator==(const Amounts&) const = default;
};

// An account as the books read it, with the item chosen for it (kind None: the whole account).
struct LedgerAccount {
    QString code;       // BM
    QString name;       // MC
    QString fullName;   // QC
    int level = 0;      // CC: 0, 1 or 2
    QString direction;  // FX: "借" or "贷"
    vouchers::ItemKind offered = vouchers::ItemKind::None;  // by the flags, employee first
    vouchers::ItemKind itemKind = vouchers::ItemKind::None;
    QString itemCode;
    bool debitSide() const { return direction == QStringLiteral("借"); }
    // The line column of the account's level ("KM1BM" …, "KMBM" below the third).
    QString levelColumn() const;
};
std::optional<LedgerAccount> AccountOf(db::Connection& c, const QString& code);

// Which vouchers count: close vouchers with or without.
enum class CloseVouchers { Counted, LeftOut };

// Rule 4: the year opening of the account (its own opening line) in 'year'.
Amounts YearOpening(db::Connection& c, const LedgerAccount& a, int year);
// The counting movement of the account on the days from … to (both included).
Amounts Movement(db::Connection& c, const LedgerAccount& a, const QDate& from, const QDate& to,
                 CloseVouchers close = CloseVouchers::Counted);
// Rule 5: the year opening plus the movement from 1 January to the day before 'from'.
Amounts PositionBefore(db::Connection& c, const LedgerAccount& a, const QDate& from);

// Rule 6: the signed balance on the account's side and its word ("借", "贷"; "平" for 0).
struct Balance {
    qint64 amount = 0;
    QString word;
};
Balance BalanceOf(const QString& direction, const Amounts& a);

// The movement per day (date order) and per line (date, voucher ID, XH) in the range.
struct DayRow {
    QDate day;
    Amounts amounts;
};
QList<DayRow> DailyMovement(db::Connection& c, const LedgerAccount& a, const QDate& from, const QDate& to);
struct LineRow {
    QDate day;
    QString id;
    int xh = 0;
    QString summary, sourceName, sourceId, sourceKind;  // ZY, DJMC, DJID, DJLX
    Amounts amounts;
};
QList<LineRow> LedgerLines(db::Connection& c, const LedgerAccount& a, const QDate& from, const QDate& to);

// The year's lines of the approved opening documents by their code KMBM (an account's own line,
// or an account code plus an item): the year opening NC and the year's movement LJ before the books.
struct OpeningLine {
    Amounts nc, lj;
};
QMap<QString, OpeningLine> OpeningLines(db::Connection& c, int year);
// The counting movement on the days from … to, grouped by the three level codes of the lines.
struct LevelMovement {
    QString km1, km2, km3;
    Amounts amounts;
};
QList<LevelMovement> MovementByLevels(db::Connection& c, const QDate& from, const QDate& to,
                                      CloseVouchers close = CloseVouchers::Counted);

// Rule 8: the period of the year's month, first to last day.
struct Period {
    int year = 0, month = 0;
    QDate first, last;
};
Period CurrentPeriod(int year, int month);

}  // namespace books
