// "客户消费记录": one customer's or member's approved top-ups, sales, returns and points
// redemptions of the period with the total first, the lines of the sale or return under the
// cursor, and the accumulated consumption, points and card summaries over the carried-over
// opening values. Read-only; Esc closes.
#pragma once

#include "report/ReportForm.h"

#include <memory>

class QLabel;
class QPlainTextEdit;
class RowSetModel;

class TFormCX_XFJL : public TReportDialog {
    Q_OBJECT
public:
    TFormCX_XFJL(QWidget* owner, TFormDM& dm, const QString& customerCode);
    static TFormCX_XFJL* CreateFor(QWidget* owner, const QString& customerCode);

    // The lower list follows the upper list's row.
    void ClientDataSet1AfterScroll(int row);
    ResultTable& lines() { return *lines_; }

    QLabel* lbLJXF;
    QPlainTextEdit* Memo1;
    QPlainTextEdit* Memo2;
    DataGrid* DBGridEh1;
    DataGrid* DBGridEh2;

private:
    TFormDM& dm_;
    std::unique_ptr<ResultTable> lines_;
    RowSetModel* linesModel_ = nullptr;
};
