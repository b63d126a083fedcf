// 应收应付账款明细表: the partners with their four stored balances and the net balance, narrowed
// by type, debt direction, department and a search text (PartnerBalanceList), a page at a time.
// Every filter change reloads page 1 with the footers summed over the rows shown; a page move or
// a new page size reloads with the footers of every matching partner. The four buttons open the
// partner's open-item analyses, a double click its running account. No 汇总; Escape closes.
#pragma once

#include "PartnerBalanceList.h"
#include "ReceiptsPayments.h"
#include "report/FilterReportForm.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

class TFormJS103 : public TFilterReportForm {
    Q_OBJECT
public:
    TFormJS103(QWidget* owner, TFormDM& dm);

    // Loads the page PageNo: UseQueryTotals false sums the rows loaded, true runs one aggregate.
    void GetTotal(bool UseQueryTotals);
    void Edit_PageSizeExit();
    void spFirstClick();
    void spPriorClick();
    void spNextClick();
    void spLastClick();
    void BitBtnClick(int which);  // 1 receivables … 4 advances paid
    void DBGridEh1DblClick(int row);
    // The total column's text colour of a row (invalid: the grid's own).
    QColor DBGridEh1GetCellParams(int row, const QString& field) const;
    settlement::PartnerBalanceFilter filter() const;

    QRadioButton *RB10, *RB11, *RB12, *RB13, *RB14;
    QRadioButton *RB20, *RB21, *RB22, *RB23;
    QComboBox* ComboBox_FilterItems;
    QLineEdit* Edit_FilterContent;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4;
    QLineEdit* Edit_PageSize;
    QLabel* lbPageTotal;
    QToolButton *spFirst, *spPrior, *spNext, *spLast;

    int PageSize = 0, PageNo = 1, PageCount = 0, RecordCount = 0;

protected:
    void summarise(const report::ReportScope&) override {}
    void departmentChanged() override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A load that failed: no list stands (the paging closes it first), the cursor is back.
    void resumeAfterError() override;

private:
    void filterChanged();
    int debt() const;
    QString currentCode() const;

    RowSet page_;
    bool starting_ = true;
};
