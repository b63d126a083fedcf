// The staff training plan 员工培训计划一览表 and the training record 员工培训记录.
#pragma once

#include "QualityBooks.h"

namespace gsp {

// Window classes that add no members beyond their constructors: a list and an edit window for each
// of the two registers. An edit window also receives the list that opened it, as its parent
// argument.
class TFormGSP_YGPXJHYLB_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_YGPXJHYLB_List(QWidget* owner, TFormDM& dm);
};

class TFormGSP_YGPXJHYLB_Add : public TRegisterEditForm {
    Q_OBJECT
public:
    TFormGSP_YGPXJHYLB_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent);
};

class TFormGSP_YGPXJL_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_YGPXJL_List(QWidget* owner, TFormDM& dm);
};

class TFormGSP_YGPXJL_Add : public TRegisterEditForm {
    Q_OBJECT
public:
    TFormGSP_YGPXJL_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent);
};

}  // namespace gsp
