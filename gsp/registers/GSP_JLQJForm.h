// The measuring-instrument ledger 计量器具台账 with its calibration records 计量器具检定记录:
// the equipment ledger's design with one kind of record.
#pragma once

#include "LedgerForms.h"

namespace gsp {

const RegisterDescription& InstrumentRegister();   // 计量器具台账, 计量器具
const RegisterDescription& CalibrationRegister();  // 计量器具检定记录 (the list)
const RegisterDescription& CalibrationRecord();    // a calibration record's window
const LedgerDescription& InstrumentLedger();
const PieceChoice& InstrumentChoice();

class TFormGSP_JLQJ_List : public TLedgerListForm {
    Q_OBJECT
public:
    TFormGSP_JLQJ_List(QWidget* owner, TFormDM& dm);
};

class TFormGSP_JLQJ_Add : public TRegisterEditForm {
    Q_OBJECT
public:
    TFormGSP_JLQJ_Add(QWidget* owner, TFormDM& dm, RegisterRows* parent);
};

class TFormGSP_JLQJJDJL_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_JLQJJDJL_List(QWidget* owner, TFormDM& dm);
};

class TFormGSP_JLQJJDJL_Add : public TLedgerRecordForm {
    Q_OBJECT
public:
    TFormGSP_JLQJJDJL_Add(QWidget* owner, TFormDM& dm, RegisterRows* parent, const QString& ledgerId);
};

}  // namespace gsp
