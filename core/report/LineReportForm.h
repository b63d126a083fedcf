// The window of a LineReportDeclaration on the filtered report strip: period with presets,
// department (permitted ones, 全部), the grouping "汇总方式：" of a summary or the category
// "药品类别：" of a detail, 图表 (summaries), 条件 (the conditions dialog of the declared set, kept
// until confirmed again), 导出, 打印, 格式, 退出. A detail's double click shows the medicine's
// picture.
#pragma once

#include "db/RowSet.h"
#include "report/FilterReportForm.h"
#include "report/LineReport.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class TLineReportForm : public TFilterReportForm {
    Q_OBJECT
public:
    TLineReportForm(QWidget* owner, TFormDM& dm, const report::LineReportDeclaration& declaration);

    void ComboBox1Change();
    void tbChartClick();
    void tbTJClick();
    // The ranking chosen applied to the rows shown (the totals row first).
    void RadioGroup1Click();
    // The typed manufacturer: by code or initials; one found is taken, several go to the picker.
    void Edit_SCCJExit();
    const SqlFilter& condition() const { return condition_; }
    const report::LineReportDeclaration& declaration() const { return decl_; }

    QComboBox* ComboBox1 = nullptr;                 // 汇总方式, summaries
    QComboBox* DBLookupComboboxEh_LB = nullptr;     // 药品类别, details
    QComboBox* ComboBox_YXFL = nullptr;             // 营销分类
    QComboBox* DBLookupComboboxEh_HYJB = nullptr;   // 会员级别
    QLineEdit* Edit_SCCJ = nullptr;                 // 生产厂家: code box, picker, name
    QPushButton* btChoiceSCCJ = nullptr;
    QLabel* stSCCJ = nullptr;
    QGroupBox* RadioGroup1 = nullptr;               // 排行榜类型
    QPushButton* tbChart = nullptr;
    QPushButton* tbTJ = nullptr;                    // with a conditions set

protected:
    // For a window that adds boxes of its own after the declared ones: it calls finishLineReport()
    // at the end of its constructor.
    enum class Finish { Now, Later };
    TLineReportForm(QWidget* owner, TFormDM& dm, const report::LineReportDeclaration& declaration, Finish finish);
    void finishLineReport();
    // The window's own filters into those of the run.
    virtual void addFilters(report::LineReportFilters&) {}
    bool checkFilters() override;
    void summarise(const report::ReportScope& scope) override;

private:
    const report::LineGrouping* currentGrouping() const;
    QString groupingText() const;
    QString rankingField() const;
    void addManufacturerBox();

    report::LineReportDeclaration decl_;
    SqlFilter condition_;
    RowSet categories_;
    RowSet levels_;
    QButtonGroup* rankButtons_ = nullptr;
};
