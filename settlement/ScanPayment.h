// The scan payments of the till's checkout (Alipay F6, WeChat Pay F5) over the checkout and the
// Paxlo exchange: the checks, the payment code asked, the journaled run and the paid line.
//
// Promises: Paxlo runs with no transaction open, after a pending journal row was committed, and the
// row is completed whatever the answer; a line already paid is refused before Paxlo runs, and a
// sale with a scan that may have taken money is paid again only after the cashier said so; only a
// paid answer fills the line, with the amount that was sent.
#pragma once

#include "CheckoutPayment.h"
#include "Paxlo.h"

#include <QString>
#include <functional>

class QWidget;

namespace settlement {

struct ScanContext {
    db::Connection* connection = nullptr;  // the journal's (null: no scan payment)
    QString programFolder;
    QString machine;
    QString operatorCode;
    QString operatorName;
    // The payment code typed or scanned; false when cancelled (the input box when empty).
    std::function<bool(const QString& caption, QString& code)> askCode;
};

class ScanPayment {
public:
    ScanPayment(QWidget* owner, CheckoutPayment& payment, ScanContext context);
    // True when the line was paid.
    bool Pay(paxlo::Method method);
    // At opening: money a scan took for this sale that no line shows any more (the sale read again
    // after a failed posting) goes back on its method's line, so it is neither lost nor taken twice.
    void RestorePaid();
    // At opening: this workstation's scans of sales not approved (but the current one), named with
    // number, method and amount; Yes marks them reconciled.
    void NameUnsettled();

private:
    void warn(const QString& text) const;
    QWidget* owner_;
    CheckoutPayment& payment_;
    ScanContext context_;
};

}  // namespace settlement
