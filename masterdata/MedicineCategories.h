// Medicine categories (BM_YPLB): the category window of the code-table frame, and the push of a
// category's margins, commissions and points rule into the medicines under it.
#pragma once

#include "CodeTableForm.h"

class RowSet;
namespace db {
class Connection;
}

namespace masterdata {
// One update of BM_YP: its assignments with their values, and which medicines it reaches.
struct MedicineUpdate {
    QStringList assignments;
    QList<QPair<QString, QVariant>> setParams;
    QString where;
    QList<QPair<QString, QVariant>> whereParams;
};
// Runs the updates in order in one transaction that first holds every medicine they reach, in
// the order stock-in approvals take them. DbError on failure, nothing changed then. Returns the
// number of rows updated.
int UpdateMedicinesTogether(db::Connection& c, const QList<MedicineUpdate>& updates);

// Writes each listed category's non-empty values (margins, commissions, points rule) into the
// medicines whose LB begins with its code, walking the rows from the last to the first, so a
// listed parent's values win over a listed child's. All in one transaction; DbError on failure,
// nothing changed then. Returns the number of medicines updated.
int PushCategoryValues(db::Connection& c, const RowSet& categories);
}  // namespace masterdata

class TFormZL_YPLB : public masterdata::TCodeTableForm {
    Q_OBJECT
public:
    TFormZL_YPLB(QWidget* owner, TFormDM& dm);

    // "更新[&U]": asks, needs YPTZ, pushes, tells the result.
    void tbUpdateClick();

    QPushButton* tbUpdate;
};
