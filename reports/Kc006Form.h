// 药品库存分布: the available quantity of one medicine per department and warehouse; the medicine
// and the department can be changed in the window.
#pragma once

#include "db/RowSet.h"
#include "report/ReportForm.h"

class DrugCodeBox;
class QComboBox;
class QLineEdit;

class TFormKc006 : public TReportDialog {
    Q_OBJECT
public:
    // dept: a code or "%" for all.
    TFormKc006(QWidget* owner, TFormDM& dm, const QString& dept, const QString& drugCode);
    static TFormKc006* CreateFor(QWidget* owner, const QString& dept, const QString& drugCode);

    // The medicine box's look-up: byUser adds barcode, initials, name and approval number and
    // tells when nothing matches.
    void FindDrug(bool byUser);
    void Refresh();
    void btTSClick();
    QString department() const;

    bool AllStockDenied = false;
    QLineEdit* Edit_YPBM;
    QPushButton* btTS;
    QLineEdit* Edit_YPMC;
    QLineEdit* Edit_YPGG;
    QLineEdit* Edit_JXMC;
    QLineEdit* Edit_SCCJ;
    QLineEdit* Edit_JLDW;
    QComboBox* DBLookupComboboxEh_BM;
    DataGrid* DBGridEh1;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TFormDM& dm_;
    RowSet departments_;
    DrugCodeBox* drug_;
};
