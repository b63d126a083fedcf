// 中药饮片装斗复核记录 and 中药饮片清斗复核记录: a decoction piece's batch filled into its bin, and a
// bin cleared, each reviewed by a second person. Two registers of the frame whose medicine lookup
// also takes the batch, its supplier and (filling) its quantity from the department's stock; a
// double click on a filling starts the clearing of that bin.
#pragma once

#include "RegisterForms.h"

class QPushButton;
class QStatusBar;

namespace gsp {

const RegisterDescription& BinFillingRegister();
const RegisterDescription& BinClearingRegister();

// The batch a bin takes from the department's stock of the row's piece: the batches with
// available quantity by expiry, batch and stock quantity (largest first), the first or, with
// PH_Auto and two or more, the one chosen in the batch chooser. SCPH, GJQY (the supplier's name)
// and ZDSL (when the register has it) from it; none: empty, empty and 0.
void TakeBinBatch(TRegisterEditForm& form);
// The batches TakeBinBatch chooses from, in its order.
void BinBatches(db::Connection& c, const QString& department, const QString& piece, RowSet& rows);

class TFormGSP_ZYYPZDFHJL_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_ZYYPZDFHJL_List(QWidget* owner, TFormDM& dm);
    // A clearing entry of the current filling (nothing on an empty list; the list is not read again).
    void DBGridEh1DblClick();

    QStatusBar* StatusBar1;
};

class TFormGSP_ZYYPQDFHJL_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_ZYYPQDFHJL_List(QWidget* owner, TFormDM& dm);
};

class TFormGSP_ZYYPZDFHJL_Add : public TRegisterEditForm {
    Q_OBJECT
public:
    TFormGSP_ZYYPZDFHJL_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent);
};

class TFormGSP_ZYYPQDFHJL_Add : public TRegisterEditForm {
    Q_OBJECT
public:
    TFormGSP_ZYYPQDFHJL_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent);
    // A new clearing of the bin a filling row filled: its department, piece, batch and supplier,
    // "是" thorough, today; no 上移/下移 and the plain caption.
    static TFormGSP_ZYYPQDFHJL_Add* CreateFrom(QWidget* owner, TFormDM& dm, const RowSet& source, int row);
};

}  // namespace gsp
