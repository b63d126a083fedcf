// The window of a LineReportDeclaration on the filtered report strip: period with presets,
// department (permitted ones, 全部), the grouping "汇总方式：" of a summary or the category
// "药品类别：" of a detail, 图表 (summaries), 条件 (the conditions dialog of the declared set, kept
// until confirmed again), 导出, 打印, 格式, 退出. A detail's double click shows the medicine's
// picture.
#pragma once

#include "db/RowSet.h"
#include "report/FilterReportForm.h"
#include "report/LineReport.h"

class QComboBox;

class TLineReportForm : public TFilterReportForm {
    Q_OBJECT
public:
    TLineReportForm(QWidget* owner, TFormDM& dm, const report::LineReportDeclaration& declaration);

    void ComboBox1Change();
    void tbChartClick();
    void tbTJClick();
    const SqlFilter& condition() const { return condition_; }
    const report::LineReportDeclaration& declaration() const { return decl_; }

    QComboBox* ComboBox1 = nullptr;                 // 汇总方式, summaries
    QComboBox* DBLookupComboboxEh_LB = nullptr;     // 药品类别, details
    QPushButton* tbChart = nullptr;
    QPushButton* tbTJ;

protected:
    bool checkFilters() override;
    void summarise(const report::ReportScope& scope) override;

private:
    const report::LineGrouping* currentGrouping() const;
    QString groupingText() const;

    report::LineReportDeclaration decl_;
    SqlFilter condition_;
    RowSet categories_;
};
