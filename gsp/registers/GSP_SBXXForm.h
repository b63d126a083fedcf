// The equipment ledger 设备台账 with its usage records 设备使用记录 and repair records
// 设备检修维护记录: the ledger window, the two record lists and the three edit windows.
#pragma once

#include "LedgerForms.h"

namespace gsp {

const RegisterDescription& EquipmentRegister();  // 设备台账, 设备信息
const RegisterDescription& UsageRegister();      // 设备使用记录 (the list)
const RegisterDescription& RepairRegister();     // 设备检修维护记录 (the list)
const RegisterDescription& UsageRecord();        // a usage record's window
const RegisterDescription& RepairRecord();       // a repair record's window
const LedgerDescription& EquipmentLedger();
const PieceChoice& EquipmentChoice();

class TFormGSP_SBXX_List : public TLedgerListForm {
    Q_OBJECT
public:
    TFormGSP_SBXX_List(QWidget* owner, TFormDM& dm);
};

class TFormGSP_SBXX_Add : public TRegisterEditForm {
    Q_OBJECT
public:
    TFormGSP_SBXX_Add(QWidget* owner, TFormDM& dm, RegisterRows* parent);
};

class TFormGSP_SBSYJL_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_SBSYJL_List(QWidget* owner, TFormDM& dm);
};

class TFormGSP_SBSYJL_Add : public TLedgerRecordForm {
    Q_OBJECT
public:
    TFormGSP_SBSYJL_Add(QWidget* owner, TFormDM& dm, RegisterRows* parent, const QString& ledgerId);
};

class TFormGSP_SBJXWHJL_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_SBJXWHJL_List(QWidget* owner, TFormDM& dm);
};

class TFormGSP_SBJXWHJL_Add : public TLedgerRecordForm {
    Q_OBJECT
public:
    TFormGSP_SBJXWHJL_Add(QWidget* owner, TFormDM& dm, RegisterRows* parent, const QString& ledgerId);
};

}  // namespace gsp
