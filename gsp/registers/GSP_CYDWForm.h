// 承运单位管理, 司机信息管理, 车辆信息管理: who carries the medicines. Three registers without period,
// department or conditions; every row listed, narrowed as the user types. Drivers and vehicles
// belong to a carrier by DWID (its ID) and are listed with its name, of one carrier when chosen.
#pragma once

#include "RegisterForms.h"

class QComboBox;

namespace gsp {

const RegisterDescription& CarrierRegister();
const RegisterDescription& DriverRegister();
const RegisterDescription& VehicleRegister();

// The message a carrier that drivers or vehicles still name is refused with.
extern const char* const kCarrierInUse;

class TFormGSP_CYDW_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_CYDW_List(QWidget* owner, TFormDM& dm);
};

// The driver and vehicle lists: the carrier box "承运单位：" beside the filter.
class TCarrierMemberList : public TRegisterListForm {
    Q_OBJECT
public:
    TCarrierMemberList(QWidget* owner, TFormDM& dm, const RegisterDescription& d);
    // "%" for every carrier, else the chosen carrier's ID as text.
    QString carrierKey() const;

    QComboBox* DBLookupComboboxEh_DW;

private:
    RowSet carriers_;  // SQL_BM_DW
};

class TFormGSP_SJXX_List : public TCarrierMemberList {
    Q_OBJECT
public:
    TFormGSP_SJXX_List(QWidget* owner, TFormDM& dm);
};

class TFormGSP_CLXX_List : public TCarrierMemberList {
    Q_OBJECT
public:
    TFormGSP_CLXX_List(QWidget* owner, TFormDM& dm);
};

class TFormGSP_CYDW_Add : public TRegisterEditForm {
    Q_OBJECT
public:
    TFormGSP_CYDW_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent);
};

class TFormGSP_SJXX_Add : public TRegisterEditForm {
    Q_OBJECT
public:
    TFormGSP_SJXX_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent);
};

class TFormGSP_CLXX_Add : public TRegisterEditForm {
    Q_OBJECT
public:
    TFormGSP_CLXX_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent);
};

}  // namespace gsp
