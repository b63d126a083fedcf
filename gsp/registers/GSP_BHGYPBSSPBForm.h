// 不合格药品报损审批表: the unqualified-drug loss approval. The responsible person signs a row with
// his password; a row signed by someone other than the operator is closed to the operator: it can
// be viewed and stepped through, not changed, signed again or deleted.
#pragma once

#include "RegisterForms.h"

class QLineEdit;

namespace gsp {

// Whether the operator may change (and delete) a row of this signer: unsigned or his own.
bool OpenToOperator(const QString& signer, const QString& operatorName);

class TFormGSP_BHGYPBSSPB_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_BHGYPBSSPB_List(QWidget* owner, TFormDM& dm);
    QLineEdit* Edit1;  // 负责人: the signer's name contains it
};

class TFormGSP_BHGYPBSSPB_Add : public TRegisterEditForm {
    Q_OBJECT
public:
    TFormGSP_BHGYPBSSPB_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent);
    void btSignClick();
    QPushButton* btSign;
    // After each load and save: a row signed by another is closed, else open.
    void lockSigned();
};

}  // namespace gsp
