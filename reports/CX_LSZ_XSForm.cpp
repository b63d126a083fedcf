/*
 * Binds the shared journal window to the sales flow; all behaviour is inherited.
 */
#include "CX_LSZ_XSForm.h"

TFormCX_LSZ_XS::TFormCX_LSZ_XS(QWidget* owner, TFormDM& dm) : TJournalForm(owner, dm, journals::Flow::Sales) {}
