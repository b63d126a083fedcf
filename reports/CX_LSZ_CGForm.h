// 药品采购流水帐 (menu CX_LSZ_CG): the journal window over the stock-in and purchase-return lines.
#pragma once

#include "JournalForm.h"

class TFormCX_LSZ_CG : public TJournalForm {
    Q_OBJECT
public:
    TFormCX_LSZ_CG(QWidget* owner, TFormDM& dm);
};
