// 重点养护品种: the key maintenance varieties, the medicines a department maintains more often
// (every 15 days against the routine 30). One row per department and medicine in GSP_ZDYHPZ,
// entered in the edit window or generated from the medicines whose maintenance kind BM_YP.BYFS is
// "重点养护". The maintenance plans, records and start-up reminders read the table.
//
// What generation promises: it adds one row per enabled key-maintenance medicine that the
// department (or one below it) does not hold with a decision date in the period, all in one
// transaction or none; every value reaches SQL bound, the department's code pattern escaped.
#pragma once

#include "RegisterForms.h"

#include <QDate>
#include <QString>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace db {
class Connection;
}

namespace gsp {

const RegisterDescription& KeyVarieties();

// One generation: the chosen department (code and plain name), the list's period, the day and the
// operator the rows are made by.
struct KeyVarietyGeneration {
    QString department;
    QString departmentName;
    QDate from, to;
    QDate today;
    QString operatorName;
};
// Adds the candidates' rows in one transaction; their number. Throws db::DbError (and its kinds)
// after the rollback: nothing was added then.
int GenerateKeyVarieties(db::Connection& c, const KeyVarietyGeneration& g);

class TFormGSP_ZDYHPZ_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_ZDYHPZ_List(QWidget* owner, TFormDM& dm);

    // 自动生成重点养护品种 for the department box's department and the period shown.
    void tbGenerateClick();

    QPushButton* tbGenerate;
};

class TFormGSP_ZDYHPZ_Add : public TRegisterEditForm {
    Q_OBJECT
public:
    TFormGSP_ZDYHPZ_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent);

    QLineEdit* DBEdit_BM;
    QLineEdit* DBEdit_MC;
    QDateEdit* DateTimePicker1;
    QComboBox* DBComboBox_QDLY;
    QLineEdit* DBEdit_YHZD;
    QComboBox* DBComboBox1;  // 养护人
    QComboBox* DBComboBox2;  // 审核人
};

// The list and edit windows into the window registry.
void RegisterKeyVarietyWindows();

}  // namespace gsp
