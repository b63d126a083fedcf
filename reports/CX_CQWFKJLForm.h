// "客户超期未付款记录": the customer's overdue unpaid receivables, built when a sale takes the
// customer and shown only when it found some (HasRows). 继续销售 (OK, offered only with the right
// CQWFKKHXS) takes the customer; 停止销售, Esc or closing does not. Read-only.
#pragma once

#include "report/ReportForm.h"

class TFormCX_CQWFKJL : public TReportDialog {
    Q_OBJECT
    Q_PROPERTY(bool HasRows MEMBER HasRows)
public:
    TFormCX_CQWFKJL(QWidget* owner, TFormDM& dm, const QString& customerCode, const QString& customerName);
    static TFormCX_CQWFKJL* CreateFor(QWidget* owner, const QString& customerCode, const QString& customerName);

    bool HasRows = false;
    QPushButton* BitBtn1;  // 继续销售(&O)
    QPushButton* BitBtn2;  // 停止销售(&C)
    DataGrid* DBGridEh1;
};
