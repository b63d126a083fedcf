// The purchaser qualification approval: the sheet TFormGSP_Customer (购货方资质审批表) on the
// partner approval window, and its list tab TFormGSP_Customer_List (购货方资质审批记录).
#pragma once

#include "ApprovalList.h"
#include "GSP_PartnerApprovalForm.h"

namespace gsp {

const PartnerSheetDescription& CustomerSheet();
const ApprovalListDescription& CustomerList();

class TFormGSP_Customer : public TPartnerApprovalForm {
    Q_OBJECT
public:
    // code: the partner to load (empty: an empty sheet for 新增).
    TFormGSP_Customer(QWidget* owner, TFormDM& dm, const QString& code = {});
};

class TFormGSP_Customer_List : public TApprovalListForm {
    Q_OBJECT
public:
    TFormGSP_Customer_List(QWidget* owner, TFormDM& dm);
};

}  // namespace gsp
