// "兑现积分历程": every use of one member's points: approved sales and sales returns that paid with
// points ("用积分兑换现金") and approved points redemptions, by date and number, with the total
// last. Read-only (TFormHY_Dxjf, from the redemption window's 兑现历程).
#pragma once

#include "report/ReportForm.h"

#include <QDate>
#include <QList>

namespace db {
class Connection;
}

namespace members {

struct PointsUse {
    QDate RQ;
    QString LX, ID, DXNR, JBRMC, BZ;
    double DXJF = 0;
};
// The member's uses, ordered by RQ then ID.
QList<PointsUse> PointsHistory(db::Connection& c, const QString& memberCode);

}  // namespace members

class TFormHY_Dxjf : public TReportDialog {
    Q_OBJECT
public:
    TFormHY_Dxjf(QWidget* owner, TFormDM& dm, const QString& memberCode, const QString& memberName);

    DataGrid* DBGridEh1;
};
