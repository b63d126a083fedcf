// The accounting voucher (JZPZ_ZB header, JZPZ_MX lines) without a window: a
// line's account columns, the complete-voucher test, the machine number and the
// summary phrases.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace db {
class Connection;
}

namespace vouchers {

// Money in whole cents, so sums and differences are exact on both kinds.
qint64 ToCents(double amount);
double FromCents(qint64 cents);

// A BM_KM row as a line books it.
struct Account {
    QString code;      // BM
    QString path;      // ID: the level codes from the top, comma separated
    QString fullName;  // QC
    bool partner = false, department = false,
         employee = false;  // FZ_DW, FZ_BM, FZ_YG
};

enum class ItemKind { None, Partner, Department, Employee };

// The sub-ledger item an account asks for: employee over department over
// partner.
ItemKind ItemKindFor(const Account& account);

struct Item {
    ItemKind kind = ItemKind::None;
    QString code, name;
};

struct AccountColumns {
    QString km1, km2, km3, kmbm, kmqc;
    QString dwbm, bmbm, ygbm;
};

// The account columns of a line booked to the account, with the item (none:
// kind None). On an account of three levels there is no column left for the
// item's level: it goes only into KMBM, KMQC and its own code column.
AccountColumns ColumnsFor(const Account& account, const Item& item = {});

struct LineAmounts {
    QString kmbm, zy;
    qint64 debit = 0, credit = 0;
};

enum class Completeness { Complete, NoLines, NoAccount, NoSummary, OneSide, Unbalanced };

// The first rule the lines break (the line's index in 'line', -1 for the
// voucher as a whole).
Completeness CheckComplete(const QList<LineAmounts>& lines, int* line = nullptr);

// Machine numbers: yymmdd of the date, the operator code's last four characters
// (the whole code when shorter), the source digit, then a five-digit running
// number.
QString MachinePrefix(const QDate& date, const QString& operatorCode, QChar digit);
// The last running number stored under the prefix (0 when none).
int LastRunningNumber(db::Connection& c, const QString& prefix);
QString MachineNumber(const QString& prefix, int running);
// The next number under the prefix, one above the greatest stored.
QString NextMachineNumber(db::Connection& c, const QDate& date, const QString& operatorCode, QChar digit);

// Summary phrases (BM_ZY) whose code is the text or whose initials contain it.
struct Phrase {
    QString code, name;
};
QList<Phrase> MatchingPhrases(db::Connection& c, const QString& text);
// The summary a typed text becomes: kept when no phrase matches, the phrase's
// name for one, the chooser's pick for several (the chooser gets the text; no
// pick keeps 'current').
QString ResolveSummary(db::Connection& c, const QString& text, const QString& current,
                       const std::function<std::optional<QString>(const QString&)>& choose);

}  // namespace vouchers
