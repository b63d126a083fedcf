// The sales windows in the window registry (and their document openers), and the customer
// dialogs of other subsystems that the sales windows open through it.
#pragma once

#include <QString>

class QWidget;

void RegisterSalesWindows();

namespace sales {
// The customer's overdue unpaid items (TFormCX_CQWFKJL), shown only when it has rows: true when
// the sale may go on (no rows, no such dialog, or the user chose to continue).
bool ShowOverdueItems(QWidget* owner, const QString& customerCode, const QString& customerName);
// The customer's consumption history (TFormCX_XFJL), read-only.
void ShowConsumptionHistory(QWidget* owner, const QString& customerCode);
}  // namespace sales
