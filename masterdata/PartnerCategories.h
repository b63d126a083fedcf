// Partner categories (BM_DWLB): one tree per partner kind, kept on four tabs. A category's code
// begins with its parent's; top-level codes begin with the kind digit.
#pragma once

#include "CodeTableForm.h"

class QTabBar;

namespace masterdata {
CodeTableDescription PartnerCategoryDescription();
}  // namespace masterdata

class TFormZL_DWLB : public masterdata::TCodeTableForm {
    Q_OBJECT
public:
    TFormZL_DWLB(QWidget* owner, TFormDM& dm);

    int Kind() const { return kind_; }
    // A tab's change: asks about unsaved edits (a failed save stays on the tab), then shows the
    // kind's tree from its root.
    void TCChange(int index);

    QTabBar* TC;

protected:
    bool nodeClicked(QTreeWidgetItem* item) override;
    void fillTree() override;
    void reloadChildren() override;
    QString listTitle() const override;

private:
    int kind_ = 1;
};
