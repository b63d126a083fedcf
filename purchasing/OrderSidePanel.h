// What the order window shows beside its lines for the current line's medicine, without a
// window: its latest purchases, its available stock and its recent sales. The history and the
// sales stay within the operator's departments; every value is bound.
#pragma once

#include "OrderProposals.h"

#include <QDate>
#include <QString>
#include <optional>

class RowSet;
namespace db {
class Connection;
}

namespace purchasing {

struct SidePanelScope {
    db::Connection* connection = nullptr;
    PermittedDepartments permitted;  // the operator's departments (empty: all)
    QString department;              // the stock department when shown per department; empty: all
};

// The ten latest stock-in lines of the medicine, of any supplier and state, newest first: RQ,
// ID, DWMC, SL, DJ, JE, SE, HJ, JBRMC, BZ, with the panel's captions (DJ and JE hidden when
// 'hideCost').
void ReadPurchaseHistory(const SidePanelScope& scope, const QString& code, bool hideCost, RowSet& rows);
// The medicine's available stock KYSL summed.
double AvailableStock(const SidePanelScope& scope, const QString& code);
// The days box's text as a day count: none for an empty text, a non-number, 0 or less.
std::optional<int> SalesDays(const QString& days);
// The medicine's quantity on delivery notes (approved or not) dated within the last 'days'
// calendar days through 'today'.
double RecentSales(const SidePanelScope& scope, const QString& code, int days, const QDate& today);

}  // namespace purchasing
