// Base data from the head office to its stores, and a store's business data to the head office,
// without a window: the exchange window, Quillon's store exchange and its download call these.
//
// Promises: a store's base-data table is replaced in one transaction (wholly old or wholly new,
// whatever stops the run); the promotions of one run are merged in one transaction; a document
// the store already holds is never written again; nothing is read from a file before it verified.
#pragma once

#include "exchange/ExchangeFile.h"
#include "session/Rights.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace exchange {

// The exchange window's lists of GG_TB_ZB.
enum class TableList { Business, Base };

// A row of the list: the table, its name for the log, its flags.
struct ListedTable {
    QString table;
    QString displayName;
    QString upDownFlag;
    bool ticked = false;
};

// The rows of the list in ID order: business data is class "2" with a non-empty UpDownFlag, base
// data classes "1" and "3".
QList<ListedTable> ListTables(db::Connection& set, TableList list);
// The same, only the ticked rows.
QList<ListedTable> TickedTables(db::Connection& set, TableList list);
// "T" or "Y" in either case.
bool IsTicked(const QString& flag);

// What a run did: the log lines, what failed (named for the closing box) and what stopped it.
struct Outcome {
    QStringList log;
    QStringList failed;
    std::optional<Problem> stop;  // the run ended here: a file or table that could not be made or read
    std::optional<Problem> promotions;  // "下载促销单失败！" with the reason

    bool ok() const { return !stop && !promotions && failed.isEmpty(); }
    void logCount(const QString& name, qint64 n);
};

// The seven days of promotions that leave the head office, whole days.
struct DayRange {
    QDate from, to;
    static DayRange PromotionsOf(const QDate& sessionDate) { return {sessionDate.addDays(-7), sessionDate}; }
};

// Which rows of a table with BMBM the operator may download.
struct DepartmentScope {
    bool all = true;    // the administrator
    bool none = false;  // an operator without a department
    SqlFilter filter;   // " where BMBM in (…)" otherwise
    static DepartmentScope Of(const TFormDM& dm);
};

struct SenderInfo {
    QString department;
    QString key;  // the installation's exchange key
};

// Head office: every listed table whole and, with 'promotions', the approved promotions of the
// range with their lines, into a new base-data file.
Outcome ExportBaseData(db::Connection& set, const QString& fileName, const QList<ListedTable>& tables,
                       std::optional<DayRange> promotions, const SenderInfo& sender);

// Store: the file verified, each listed table the file holds replaced (one transaction per table),
// then the file's promotions merged.
Outcome ReceiveBaseData(db::Connection& set, const QString& fileName, const QList<ListedTable>& tables, bool promotions,
                        const QString& key);

// Store: each listed table straight from the head office's database (tables with BMBM by the
// operator's departments; a table the head office cannot return is passed over), then the head
// office's approved promotions of the range merged.
Outcome DownloadBaseData(db::Connection& set, db::Connection& headOffice, const QList<ListedTable>& tables,
                         std::optional<DayRange> promotions, const DepartmentScope& scope);

// Store: the approved documents of the range of each listed kind with their lines, settlement lines
// and insurance rows by the flags; with 'partners' the partners and cards registered in the range.
// 'share' below 1 exports the first whole share of each kind's documents in ID order (all of them
// when that is none).
Outcome ExportBusinessData(db::Connection& set, const QString& fileName, const QList<ListedTable>& tables,
                           const DayRange& range, bool partners, double share, const SenderInfo& sender);

}  // namespace exchange
