// 单品销售汇总表 (menu XS_KD_DP_HZB): per medicine, the period's sales and the stock now of each
// store the operator may see, as column pairs under the store's name, with five text filters; a
// click on a column title sorts by it (ascending, then descending) and runs again.
#pragma once

#include "SingleItems.h"

#include "report/FilterReportForm.h"

#include <QMap>

class QLineEdit;

namespace sales {

class TFormXS114 : public TFilterReportForm {
    Q_OBJECT
public:
    TFormXS114(QWidget* owner, TFormDM& dm);

    void DBGridEh1TitleClick(const QString& field);
    const QList<Store>& stores() const { return stores_; }
    QString sortField() const { return sortField_; }
    bool sortDescending() const { return descending_; }

    QLineEdit* Edit_YPBM;
    QLineEdit* Edit_YPMC;
    QLineEdit* Edit_YPJP;
    QLineEdit* Edit_SCCJ;
    QLineEdit* Edit_YPTM;

protected:
    void summarise(const report::ReportScope& scope) override;

private:
    QList<Store> stores_;
    QString sortField_;
    bool descending_ = false;
    QMap<QString, bool> arrowsUp_;  // the columns clicked, their arrows up (else down)
};

}  // namespace sales
