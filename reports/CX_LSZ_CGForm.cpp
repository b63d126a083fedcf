/*
 * Binds the shared journal window to the purchase flow; all behaviour is inherited.
 */
#include "CX_LSZ_CGForm.h"

TFormCX_LSZ_CG::TFormCX_LSZ_CG(QWidget* owner, TFormDM& dm) : TJournalForm(owner, dm, journals::Flow::Purchase) {}
