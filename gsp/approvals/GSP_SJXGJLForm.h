// 数据修改记录, 数据修改申请 and 数据修改审批: the data-change requests of GSP_SJXGJL on the register
// frame. The request window names its target by one of five kinds (a medicine, a first-time
// medicine approval, a partner, a first-time supplier approval, a business document), each with
// its own code, name and item boxes; the approval list agrees or refuses the pending requests
// through DecideDataChange (DataChangeRequest.h).
#pragma once

#include "RegisterForms.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace gsp {

const RegisterDescription& DataChangeRequests();
const RegisterDescription& DataChangeApprovals();

class TFormGSP_SJXGJL_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_SJXGJL_List(QWidget* owner, TFormDM& dm);

    QRadioButton* RB1;  // 同意
    QRadioButton* RB2;  // 不同意
    QRadioButton* RB0;  // 全部
};

// The request window. Its five target groups are laid out by the description's extras; the
// pointers below are the window's, in the order of the kinds (medicine, first-time medicine,
// partner, first-time supplier, business data).
class TFormGSP_SJXGJL_Add : public TRegisterEditForm {
    Q_OBJECT
public:
    TFormGSP_SJXGJL_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent);

    // The code a choose button gave (typed false) or the text typed into the code box.
    void BMSetText(const QString& text, bool typed);
    // The checked kind: 0 (RB1) to 4 (RB5).
    int checkedKind() const;

    QList<QRadioButton*> radios;  // RB1 … RB5
    QList<QLineEdit*> codes;      // DBEdit_YPBM1, DBEdit_YPBM2, DBEdit_DWBM1, DBEdit_DWBM2, DBEdit_DJBH
    QList<QLineEdit*> names;      // DBEdit_YPMC1 … DBEdit_DJRQ
    QList<QComboBox*> items;      // DBComboBox_YPXM1 … DBComboBox_DJLX
    QList<QPushButton*> chooses;  // btChoiceYPZL1, btChoiceYPZL2, btChoiceWLDW1, btChoiceWLDW2
    QLineEdit* DBEdit_SQR;
    QLineEdit* DBEdit_YNR;
    QLineEdit* DBEdit_XNR;
    QLineEdit* DBEdit_BGYY;
    QCheckBox* DBCheckBox1;
};

class TFormGSP_SJXGJL_Audit : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_SJXGJL_Audit(QWidget* owner, TFormDM& dm);

    void BitBtn1Click();  // 同意
    void BitBtn2Click();  // 不同意

    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

private:
    void decide(bool agree);
};

// The three windows into the window registry.
void RegisterDataChangeWindows();

}  // namespace gsp
