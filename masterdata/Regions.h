// Regions (BM_DQ) and the manufacturers filed under them (BM_SCCJ), two windows of the code-table
// frame. The manufacturer window numbers, refuses and fills new rows by the rule of the
// manufacturer picker (ManufacturerDescription), so a manufacturer is the same whichever made it.
#pragma once

#include "CodeTableForm.h"

namespace masterdata {
// The region tree as a category window: every region (stopped ones too), codes the node's code and
// "001" on (scope "fl"), no level column written, no deletion while sub-regions exist.
CodeTableDescription RegionDescription();
// The manufacturers on a code table of BM_SCCJ: a region and those below it, listed by code.
void InstallManufacturerHooks(CodeTable& table);
}  // namespace masterdata

class TFormZL_DQ : public masterdata::TCodeTableForm {
    Q_OBJECT
public:
    TFormZL_DQ(QWidget* owner, TFormDM& dm);
};

class TFormZL_SCCJ : public masterdata::TCodeTableForm {
    Q_OBJECT
public:
    TFormZL_SCCJ(QWidget* owner, TFormDM& dm);

    // "导入[&I]": the Excel import into the list (key "FormZL_SCCJ"), refused where a new row is;
    // each imported row then gets a new row's code, region and flag where the sheet gave none,
    // and its initials from the name. The rows stay pending until the save.
    void Import();

    QPushButton* tbImport;
    QPushButton* tbJP;

protected:
    void listOpened() override;

private:
    void applyFilter();
};
