// The first-time supplier approval: the sheet TFormGSP_FirstEnterPrise (首营企业审批表) on the
// partner approval window, and its list tab TFormGSP_FirstEnterPrise_List (首营企业审批记录).
#pragma once

#include "ApprovalList.h"
#include "GSP_PartnerApprovalForm.h"

namespace gsp {

const PartnerSheetDescription& FirstEnterpriseSheet();
const ApprovalListDescription& FirstEnterpriseList();

class TFormGSP_FirstEnterPrise : public TPartnerApprovalForm {
    Q_OBJECT
public:
    // code: the partner to load (empty: an empty sheet for 新增).
    TFormGSP_FirstEnterPrise(QWidget* owner, TFormDM& dm, const QString& code = {});
};

class TFormGSP_FirstEnterPrise_List : public TApprovalListForm {
    Q_OBJECT
public:
    TFormGSP_FirstEnterPrise_List(QWidget* owner, TFormDM& dm);
};

}  // namespace gsp
