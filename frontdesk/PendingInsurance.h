// At the till's start: the insurance settlements left pending (documents::InsuranceJournal::
// Unreconciled, a sale or return never stored and approved after money may have moved at the
// insurer) are shown one by one, "未完成的医保结算" with kind, number, person and the insured
// amount (TCZF + GRZF). A sale's is offered for undoing at the insurer (Yes: the module's
// CancelCheckout, the row reversed; refused, it stays pending) or kept (No); a return's is only
// told, as giving a sale back again is not the way to undo a refund. Only while the running module
// settles at the insurer. Outside any transaction.
#pragma once

class QWidget;
class TFormDM;

// True when a row was shown.
bool TellPendingInsurance(QWidget* owner, TFormDM& dm);
