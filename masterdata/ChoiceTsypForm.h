// The special-medicine class picker (BM_TSFL): the classes named in a text pre-ticked, the ticked
// names returned joined by "、" (registry argument and result "text").
#pragma once

#include "TickNamesPicker.h"

class TFormChoiceTsyp : public TTickNamesPicker {
    Q_OBJECT
public:
    TFormChoiceTsyp(QWidget* owner, TFormDM& dm, const QString& currentText);
};

namespace masterdata {
// Makes TFormChoiceTsyp the registry's picker of that name.
void RegisterSpecialClassPicker();
}  // namespace masterdata
