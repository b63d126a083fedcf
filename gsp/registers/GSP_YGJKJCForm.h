// The staff health checks: the summary 企业员工健康检查汇总表, the personal file
// 企业员工个人健康档案 (one person's checks by the whole name) and their edit window.
#pragma once

#include "QualityBooks.h"

namespace gsp {

class TFormGSP_YGJKJC_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_YGJKJC_List(QWidget* owner, TFormDM& dm);
};

class TFormGSP_YGJKJC_Add : public TRegisterEditForm {
    Q_OBJECT
public:
    TFormGSP_YGJKJC_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent);
};

class TFormGSP_YGJKDA_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_YGJKDA_List(QWidget* owner, TFormDM& dm);
};

}  // namespace gsp
