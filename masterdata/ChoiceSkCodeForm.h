// The upstream supplier's item picker: the wholesaler's list SK_YPXX, filtered in memory; the
// result is the item's internal id spid, never empty.
#pragma once

#include "FilterPickerForm.h"

namespace masterdata {
// Item number begins with the text, or name, dosage form or strength (GG) contain it.
void FilterUpstreamItems(RowSet& rows, const QString& text);
}  // namespace masterdata

class TFormChoiceSkCode : public masterdata::TFilterPicker {
    Q_OBJECT
public:
    TFormChoiceSkCode(QWidget* owner, TFormDM& dm, const QString& initialText);
};
