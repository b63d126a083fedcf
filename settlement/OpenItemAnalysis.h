// What makes up one of a partner's four balances, read without a window: the approved opening
// lines and documents of the balance's family still open (ListOpenItems from OpenItemsStart on
// the session date, every department), one row each by date, family and number, after the
// totals row "合  计" of the open amounts. The advances received add every approved top-up
// (CZE), the stored-value-card settlement lines of sales (XFE) and of returns (−XFE), and a
// balance JYE = WJS + CZE − XFE on each row and the total.
#pragma once

#include "report/ResultTable.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <vector>

namespace db {
class Connection;
}

namespace settlement {

struct SettlementFamily;

enum class PartnerBalance { Receivable, Payable, AdvanceReceived, AdvancePaid };

// The write-off's family of documents that carry the balance (ReceivablesFamily …).
const SettlementFamily& FamilyOfBalance(PartnerBalance balance);

// A row of the analyses and the unsettled list before it is placed.
struct ListedRow {
    QDateTime rq;
    int sort = 0;
    QString id;
    QVariantMap values;  // the other fields
};
// The totals row first (undated, unnumbered), then the rows by date, sort key and number.
void AppendListedRows(ResultTable& out, std::vector<ListedRow>& rows, const QVariantMap& totals);

// The columns: SORT (hidden), RQ, LX, ID, YJS, EJS, WJS, (CZE, XFE, JYE for the advances
// received), JBRMC, BZ.
QList<ResultColumn> OpenItemAnalysisColumns(PartnerBalance balance);

void ReadOpenItemAnalysis(db::Connection& c, ResultTable& out, PartnerBalance balance, const QString& partner,
                          const QDate& sessionDate);

}  // namespace settlement
