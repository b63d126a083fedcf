// The small category trees (diseases, prescriptions, clinic sections) and the diseases filed
// under them. The category windows are one window over a table of BM, MC, FL, CC and QY_FLAG;
// a later small category table needs only its own CategoryTable.
#pragma once

#include "CodeTableForm.h"

namespace masterdata {

// The disease window's description: diseases of the enabled disease categories.
CodeTableDescription DiseaseDescription();

// One category window over the table it is made for.
class TCategoryTableForm : public TCodeTableForm {
    Q_OBJECT
public:
    TCategoryTableForm(QWidget* owner, TFormDM& dm, const CategoryTable& table);
};

}  // namespace masterdata

class TFormZL_JBLB : public masterdata::TCategoryTableForm {
    Q_OBJECT
public:
    TFormZL_JBLB(QWidget* owner, TFormDM& dm);
};

class TFormZL_CFLB : public masterdata::TCategoryTableForm {
    Q_OBJECT
public:
    TFormZL_CFLB(QWidget* owner, TFormDM& dm);
};

class TFormZL_KSLB : public masterdata::TCategoryTableForm {
    Q_OBJECT
public:
    TFormZL_KSLB(QWidget* owner, TFormDM& dm);
};

// Diseases (BM_JB) by disease category.
class TFormZL_JB : public masterdata::TCodeTableForm {
    Q_OBJECT
public:
    TFormZL_JB(QWidget* owner, TFormDM& dm);
};
