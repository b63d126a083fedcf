// The manufacturer picker: manufacturers of BM_SCCJ by region (the BM_DQ tree, a region and the
// regions below it, disabled manufacturers too), a live search, adding in a region without
// sub-regions and saving in place.
#pragma once

#include "CodeTablePicker.h"

namespace masterdata {
CodeTableDescription ManufacturerDescription();
// "全部" (code begins, name, address, telephone or initials contain), "编码", "名称", "地址", "电话", "简拼".
QList<FilterField> ManufacturerFilters();
// A region and those below it; at the root every manufacturer that has a region.
SqlFilter ManufacturerRegionCondition(const db::Dialect& d, const QString& region);
}  // namespace masterdata

class TFormChoiceSCCJ : public masterdata::TCodeTablePicker {
    Q_OBJECT
public:
    TFormChoiceSCCJ(QWidget* owner, TFormDM& dm, const QString& searchText);
};
