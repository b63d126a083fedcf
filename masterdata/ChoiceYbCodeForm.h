// The insurance drug picker: the catalogue YB_YPXX read whole, narrowed in memory as the user
// types; the result is the chosen drug's code YbCode, never empty.
#pragma once

#include "FilterPickerForm.h"

namespace masterdata {
// Code begins with the text, or name or manufacturer contain it; an empty text shows all.
void FilterInsuranceDrugs(RowSet& rows, const QString& text);
}  // namespace masterdata

class TFormChoiceYbCode : public masterdata::TFilterPicker {
    Q_OBJECT
public:
    TFormChoiceYbCode(QWidget* owner, TFormDM& dm, const QString& filterText);
    static TFormChoiceYbCode* CreateFor(QWidget* owner, TFormDM& dm, const QString& filterText);

    QLineEdit* Edit_FilterContent;
};
