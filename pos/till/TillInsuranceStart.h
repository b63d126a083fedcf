// At the till's start: the insurance settlements that may stand at the insurer without a stored
// and approved sale or return (an answer lost after the request went out, a crash, a till closed
// mid-checkout), listed so that the cashier reconciles them with the insurer before settling again.
#pragma once

class QWidget;
class TFormDM;

namespace till {

// Only for a module that settles at the checkout; nothing is shown when none is open. A database
// failure is logged and never stops the till.
void TellUnreconciledSettlements(QWidget* owner, TFormDM& dm);

}  // namespace till
