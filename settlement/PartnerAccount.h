// A partner's running account, read without a window: every approved document that moved the
// partner's receivable (YS), payable (YF), advance received (US) or advance paid (UF), one row
// per document with its increase (_ZJ) and decrease (_JS) of each account, the account's balance
// after the row (_YE) on the accounts the row moves, and the document's open amount as stored
// now (BDWJS). Rows before the start date go into the opening line; the period's and the
// cumulative lines follow. Zero amounts stay empty.
//
// Reading starts on 1 January of the end date's year when an approved opening partner-balance
// document is dated in that year (the opening documents stand for everything earlier, and a
// period across years is refused), else on 1899-01-01. Every department of the partner counts.
#pragma once

#include "report/ResultTable.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace db {
class Connection;
}

namespace settlement {

// The order of the account's and the analyses' rows: by date (an undated row first), then the
// kind's sort key, then the number in byte order.
bool ListedBefore(const QDateTime& rqA, int sortA, const QString& idA, const QDateTime& rqB, int sortB, const QString& idB);

// The result's columns in their order: SORT (hidden), RQ, LX, ID, ZY, the four accounts' ZJ, JS,
// YE, then BDWJS.
QList<ResultColumn> PartnerAccountColumns();

// The four accounts' field prefixes in the columns' order: "YS_", "YF_", "US_", "UF_".
const QStringList& PartnerAccountPrefixes();

// The summary lines' kinds (LX) and sort keys.
inline constexpr int kAccountOpeningSort = 0, kAccountPeriodSort = 88, kAccountTotalSort = 99;

struct PartnerAccountRequest {
    QDate from, to;   // the period shown; reading starts earlier (see above)
    QString partner;  // the partner's code as typed; empty: every partner together
    QDate today;      // the date of the period's and the cumulative lines
};

struct PartnerAccountResult {
    bool crossesYear = false;  // refused: the period spans two years while the end's year has an opening
    double netBalance = 0;     // receivable − payable − advance received + advance paid, at the end
    QDate readFrom;            // the first day read
};

// Whether the period is refused: it spans two years while the end's year has an approved opening
// partner-balance document.
bool PartnerAccountCrossesYear(db::Connection& c, const QDate& from, const QDate& to);

// Fills the emptied table (made with PartnerAccountColumns) in the order RQ, SORT, ID, the opening
// line (no date) first. A refused period leaves the table empty. Database errors reach the caller
// with the table empty.
PartnerAccountResult ReadPartnerAccount(db::Connection& c, ResultTable& out, const PartnerAccountRequest& request);

}  // namespace settlement
