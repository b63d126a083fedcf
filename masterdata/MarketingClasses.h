// Marketing classes (BM_YXFL): a medicine names its class in BM_YP.YXFL by the class's name MC.
// Each class carries default commission rates and a points rule that the class window pushes onto
// the medicines filed under its name.
#pragma once

#include "CodeTableDialog.h"

class QPushButton;

namespace masterdata {

CodeTableDescription MarketingClassDescription();

// For every class of the rows (as they stand, saved or not), from the last to the first: its
// non-empty TCL_LR, TCL_JE, TCL_SL and JFGZ onto the medicines whose YXFL is the class's MC; an
// empty value leaves the medicines' own. One transaction that holds those medicines first:
// db::DbError on failure, no medicine changed then. Returns the number of medicines updated.
int PushClassDefaults(db::Connection& c, const RowSet& classes);

}  // namespace masterdata

class TFormZL_YXFL : public masterdata::TCodeTableDialog {
    Q_OBJECT
public:
    TFormZL_YXFL(QWidget* owner, TFormDM& dm);

    // "更新[&U]": asks, pushes the classes' defaults onto their medicines, tells the result.
    void tbUpdateClick();

    QPushButton* tbUpdate;

private:
    TFormDM& dm_;
};
