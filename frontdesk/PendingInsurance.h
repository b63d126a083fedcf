// At the till's start: the insurance settlements left pending (documents::InsuranceJournal::
// Unreconciled, a sale or return never stored and approved after money may have moved at the
// insurer) are listed once, so the cashier checks them with the insurer. Only while the running
// module settles at the insurer. Outside any transaction.
#pragma once

class QWidget;
class TFormDM;

// True when a list was shown.
bool TellPendingInsurance(QWidget* owner, TFormDM& dm);
