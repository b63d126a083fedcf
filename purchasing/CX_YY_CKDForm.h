// The pickers of the bills an upstream wholesaler's ERP issued to one department, as the cloud
// service hands them on, one of which the stock-in copies: TFormCX_YY_CKD lists the bills kept in
// 用友软件, its twin TFormCX_DS_CKD (CX_DS_CKDForm.h) those of 舵手软件. An empty reply leaves the
// list; a refused one leaves it and shows the service's reason.
#pragma once

#include "UpstreamBillPicker.h"

#include <QDate>

namespace purchasing {

class TFormCX_YY_CKD : public TUpstreamBillPicker {
    Q_OBJECT
public:
    // The service's list of the department's bills from one day to another (the reply text).
    using ListCall = std::function<QString(const QString& dept, const QDate& from, const QDate& to)>;

    TFormCX_YY_CKD(QWidget* owner, TFormDM& dm, const QString& deptCode);

    QString DeptCode;

protected:
    TFormCX_YY_CKD(QWidget* owner, TFormDM& dm, const QString& caption, const QString& objectName,
                   const QString& deptCode, ListCall list);
    Fetched fetch() override;

private:
    ListCall list_;
};

// Registers both pickers under their class names (argument "DeptCode", result "ID").
void RegisterUpstreamBillPickers();

}  // namespace purchasing
