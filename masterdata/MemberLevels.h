// Member levels (BM_HYJB) and stored-value top-up types (BM_CZLX): two flat code tables kept in
// modal dialogs. A member (BM_WLDW) carries a copy of its level's terms; the level window pushes
// the terms as the grid shows them onto the members of each level, all levels or none.
#pragma once

#include "CodeTableDialog.h"

class QPushButton;

namespace masterdata {

CodeTableDescription MemberLevelDescription();
CodeTableDescription TopUpTypeDescription();

// For every level of the rows (as they stand, saved or not), from the last to the first: the
// members whose HYJB is the level's BM get its ZK as SYZK, JG as SYJG, SB_FLAG and SJ_FLAG
// (full_discount is not copied). One transaction: db::DbError on failure, no member changed then.
// Returns the number of members updated.
int PushLevelTerms(db::Connection& c, const RowSet& levels);

}  // namespace masterdata

class TFormZL_HYJB : public masterdata::TCodeTableDialog {
    Q_OBJECT
public:
    TFormZL_HYJB(QWidget* owner, TFormDM& dm);

    // "更新[&U]": asks, pushes the levels' terms onto their members, tells the result.
    void tbUpdateClick();

    QPushButton* tbUpdate;

private:
    TFormDM& dm_;
};

class TFormZL_CZLX : public masterdata::TCodeTableDialog {
    Q_OBJECT
public:
    TFormZL_CZLX(QWidget* owner, TFormDM& dm);
};
