// 药品销售流水帐 (menu CX_LSZ_XS): the journal window over the delivery and sales-return lines.
#pragma once

#include "JournalForm.h"

class TFormCX_LSZ_XS : public TJournalForm {
    Q_OBJECT
public:
    TFormCX_LSZ_XS(QWidget* owner, TFormDM& dm);
};
