// The actions the stock summary and the stock detail share beside their rows: the replenishment
// request, the purge of empty stock rows, the stock ledger on one medicine and the print values of
// the four amount totals. A window they need and the build lacks is named to the user.
#pragma once

#include "session/Rights.h"

#include <QString>
#include <QVariant>
#include <optional>

class QWidget;
class TFormDM;

namespace reports {

// 补货: the request window on the number kept in [XSD] ID_BHD, which then keeps the one it ends on.
void OpenReplenishmentRequest(TFormDM& dm, QWidget* owner);
// 删除: with the right KCTZ and after the question (No by default), PurgeEmptyStockRows over the
// departments, then "删除成功！"; a database error is shown.
void PurgeEmptyStockAsked(TFormDM& dm, QWidget* owner, const SqlFilter& departments);
// 台帐 of a row: the ledger (an open one reused) on the month so far of the medicine in the
// department, warehouse and batch given, as a tab of the main window. The caller tests the menu right.
void OpenLedgerFor(TFormDM& dm, QWidget* owner, const QString& department, const QString& warehouse,
                   const QString& drugCode, const QString& batch);

struct StockAmountTotals {
    double KCJE = 0, PFJE = 0, LSJE = 0, HYJE = 0;
};
// The print values "库存合计" (empty under HideCost), "批发合计", "零售合计", "会员合计"; none for
// another name.
std::optional<QVariant> StockTotalValue(const TFormDM& dm, const QString& name, const StockAmountTotals& totals);

}  // namespace reports
