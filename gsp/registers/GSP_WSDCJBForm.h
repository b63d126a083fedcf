// 温湿度采集表: the temperature and humidity collection, one reading a row, typed by hand. Its own
// department, operator and time columns; the list in the order the samples were taken.
#pragma once

#include "RegisterForms.h"

namespace gsp {

class TFormGSP_WSDCJB_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_WSDCJB_List(QWidget* owner, TFormDM& dm);
};

class TFormGSP_WSDCJB_Add : public TRegisterEditForm {
    Q_OBJECT
public:
    TFormGSP_WSDCJB_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent);
    // The areas stored for the chosen department and its store keepers, offered again.
    void fillDepartmentOffers();

private:
    RowSet employees_;  // SQL_BM_YG: behind the recorder box
};

}  // namespace gsp
