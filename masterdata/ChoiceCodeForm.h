// The generic code picker over one simple code table (BM, MC, JP, QY_FLAG: units, dosage forms,
// places of origin …): it picks a code and maintains the table in place.
#pragma once

#include "CodeTablePicker.h"

namespace masterdata {
// The description of a simple code table; the table must be in the set's catalogue (db::DbError
// otherwise), and its columns take their widths from there.
CodeTableDescription SimpleCodeDescription(db::Connection& c, const QString& tableName);
// "全部" (code begins, name or initials contain), "编码", "名称", "简拼".
QList<FilterField> SimpleCodeFilters();
}  // namespace masterdata

class TFormChoiceCode : public masterdata::TCodeTablePicker {
    Q_OBJECT
public:
    TFormChoiceCode(QWidget* owner, TFormDM& dm, const QString& caption, const QString& tableName,
                    const QString& initialText);
};
