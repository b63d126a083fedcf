// The disease picker: diseases of BM_JB browsed by the enabled disease categories (BM_JBLB), added,
// edited and removed in place. The list stays empty until a category (or the root) is chosen; new
// diseases go only under a category without sub-categories, coded category + "0001" on; a disease
// another table keeps under JBBM is not removed. As every editing picker, a chosen row is stored.
#pragma once

#include "CodeTablePicker.h"

namespace masterdata {
// BM_JB under BM_JBLB, codes from "0001" in the category, 编码 and 类别 required, the live filter.
CodeTableDescription DiseasePickerDescription();
}  // namespace masterdata

class TFormChoiceJB : public masterdata::TCodeTablePicker {
    Q_OBJECT
public:
    TFormChoiceJB(QWidget* owner, TFormDM& dm, const QString& searchText);

    QPushButton* tbColumns;
    QPushButton* tbHelp;

private:
    bool browsed_ = false;
};
