// 药品拒收报告单: the drug rejection report, a register with three password signatures in a fixed
// order (the acceptance person, the business department's head, the quality head). Signing and
// withdrawing change the row in the window only; 保存 stores them.
#pragma once

#include "RegisterForms.h"

class QLineEdit;
class QPushButton;

namespace gsp {

// The report's register description.
const RegisterDescription& RejectionReport();

class TFormGSP_YPJSBGD_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_YPJSBGD_List(QWidget* owner, TFormDM& dm);
};

class TFormGSP_YPJSBGD_Add : public TRegisterEditForm {
    Q_OBJECT
public:
    TFormGSP_YPJSBGD_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent);

    // Signs slot 1, 2 or 3, or withdraws the operator's own signature there.
    void SignAs(int slot);

    // A slot's controls (slot 1 to 3): the opinion, the signer, the date and the "签字" button.
    QLineEdit* opinionEdit(int slot) const;
    QLineEdit* signerEdit(int slot) const;
    QLineEdit* dateEdit(int slot) const;
    QPushButton* signButton(int slot) const;
};

}  // namespace gsp
