// Permission groups (BM_QXZ): a flat window of the code-table frame over their codes, names and
// enabled flags. Their rights texts are edited by the rights editor, not here.
#pragma once

#include "CodeTableForm.h"

class TFormZL_QXZ : public masterdata::TCodeTableForm {
    Q_OBJECT
public:
    TFormZL_QXZ(QWidget* owner, TFormDM& dm);
};
