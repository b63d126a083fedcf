// What makes up one of a partner's four balances, read without a window: the approved opening
// lines and documents of the balance's family still open (ListOpenItems from OpenItemsStart on
// the session date, every department), one row each by date, family and number, after the
// totals row "合  计" of the open amounts. The advances received add every approved top-up
// (CZE), the stored-value-card settlement lines of sales (XFE) and of returns (−XFE), and a
// balance JYE = WJS + CZE − XFE on each row and the total.
#pragma once

#include "report/ResultTable.h"

#include <QDate>
#include <QList>
#include <QString>

namespace db {
class Connection;
}

namespace settlement {

enum class PartnerBalance { Receivable, Payable, AdvanceReceived, AdvancePaid };

// The columns: SORT (hidden), RQ, LX, ID, YJS, EJS, WJS, (CZE, XFE, JYE for the advances
// received), JBRMC, BZ.
QList<ResultColumn> OpenItemAnalysisColumns(PartnerBalance balance);

void ReadOpenItemAnalysis(db::Connection& c, ResultTable& out, PartnerBalance balance, const QString& partner,
                          const QDate& sessionDate);

}  // namespace settlement
