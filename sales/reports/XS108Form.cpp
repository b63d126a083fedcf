/*
 * Reports one day's sales by hour, optionally ranked by quantity, amount, margin or margin rate. A
 * run copies the scope, narrows it to the single date and passes the category and ranking field to
 * the reader. Changing the ranking afterwards reorders the rows already in the table without
 * reading again. The chart and the print variables take their values from the same frame and the
 * last run's dates.
 */
#include "XS108Form.h"

#include "HourlySales.h"

#include "lists/Pickers.h"
#include "report/Ranking.h"
#include "report/ReportForm.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>

namespace sales {

namespace {
// Caption and field of each ranking. The position in this list is also the button's id, so
// rankingField can index it directly.
const QList<QPair<QString, QString>> kRankings{{QStringLiteral("销售数量排行榜"), QStringLiteral("SXSL")},
                                               {QStringLiteral("销售金额排行榜"), QStringLiteral("SXJE")},
                                               {QStringLiteral("销售毛利排行榜"), QStringLiteral("XSML")},
                                               {QStringLiteral("销售毛利率排行榜"), QStringLiteral("XSMLL")}};
}  // namespace

TFormXS108::TFormXS108(QWidget* owner, TFormDM& dm)
    : TFilterReportForm(owner, dm, QStringLiteral("FormXS108"), QStringLiteral("销售开单日报表"),
                        {QStringLiteral("XS108"), FilterReportOptions::Period::OneDate, true, QStringLiteral("部    门："),
                         false, QStringLiteral("开单日期：")}),
      categories_(dm.MainConnection)
{
    tbChart = new QPushButton(QStringLiteral("图表[&C]"), this);
    tbChart->setObjectName(QStringLiteral("tbChart"));
    tbChart->setFlat(true);
    tbChart->setAutoDefault(false);
    frame->addButton(tbChart, tbDC);
    connect(tbChart, &QPushButton::clicked, this, &TFormXS108::tbChartClick);

    DBLookupComboboxEh_LB = new QComboBox(this);
    DBLookupComboboxEh_LB->setObjectName(QStringLiteral("DBLookupComboboxEh_LB"));
    IndentTreeLookup(categories_, QStringLiteral("select * from BM_YPLB where QY_FLAG='T' order by BM"), QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_LB, categories_, QStringLiteral("BM"), QStringLiteral("MC"));
    // If no entry carries "%", findData gives -1 and max picks the first entry.
    DBLookupComboboxEh_LB->setCurrentIndex(std::max(0, DBLookupComboboxEh_LB->findData(QStringLiteral("%"))));
    frame->addBox(QStringLiteral("药品类别："), DBLookupComboboxEh_LB);

    RadioGroup1 = new QGroupBox(QStringLiteral("排行榜类型"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* grid = new QGridLayout(RadioGroup1);
    rankButtons_ = new QButtonGroup(RadioGroup1);
    // The loop runs one step past the list on purpose, adding a last button for no ranking. With 4
    // rankings the ids are 0 to 4, laid out three to a row: id 2 lands at row 0, column 2, and id
    // 4 at row 1, column 1.
    for (int i = 0; i <= kRankings.size(); ++i) {
        auto* b = new QRadioButton(i < kRankings.size() ? kRankings[i].first : QStringLiteral("不使用排行榜功能"), RadioGroup1);
        rankButtons_->addButton(b, i);
        grid->addWidget(b, i / 3, i % 3);
    }
    // Checked from code, which doesn't fire idClicked, so nothing is sorted while the form is
    // still being built.
    rankButtons_->button(int(kRankings.size()))->setChecked(true);
    frame->boxes->addWidget(RadioGroup1);
    connect(rankButtons_, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });

    table().AddColumns(HourlySalesColumns());
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 0;
    frame->printOptions.TitleAlign = 0;
    frame->printOptions.HeaderAlign = 0;
    // Evaluated when a print asks for a variable, so it gives the date of the last run and not the
    // one at creation; names not handled here return nullopt.
    frame->printVariables = [this](const report::VariableRequest& r) -> std::optional<QVariant> {
        if (r.name == QStringLiteral("开单日期"))
            return FDateFrom;
        if (r.name == QStringLiteral("部门"))
            return departmentName();
        return std::nullopt;
    };
    finishCreation();
}

QString TFormXS108::rankingField() const
{
    const int id = rankButtons_->checkedId();
    // The no-ranking button (id 4) and no checked button (-1) both fall outside the list and give
    // an empty field.
    return id >= 0 && id < kRankings.size() ? kRankings[id].second : QString();
}

void TFormXS108::summarise(const report::ReportScope& base)
{
    report::ReportScope scope = base;
    // The form has one date picker in use, so both ends of the copied scope are set to its day.
    scope.from = scope.to = DateTimePicker1->date();
    FDateFrom = scope.from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    FDateTo = scope.to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    frame->printOptions.PageHeader = QStringLiteral("开单日期:") + FDateFrom;
    QString category = DBLookupComboboxEh_LB->currentData().toString();
    if (category.isEmpty())
        category = QStringLiteral("%");
    ReadHourlySales(dm_, scope, category, rankingField(), table());
}

void TFormXS108::RadioGroup1Click()
{
    const QString field = rankingField();
    // With no ranking, the rows go back to the order of the hour code SDBM.
    if (field.isEmpty())
        report::OrderBy(table(), QStringLiteral("SDBM"));
    else
        report::RankBy(table(), field);
    frame->showTable();
    table().ApplyTo(*DBGridEh1, dm_, frame->layoutKey);
}

void TFormXS108::tbChartClick()
{
    // The condition leaves out the row labelled 合计; its total would otherwise be drawn as one more
    // hour and dwarf the others.
    frame->ShowChart(QStringLiteral("销售开单情况"), QStringLiteral("YYSD"), QStringLiteral("SXJE"), QStringLiteral("YYSD<>'合计'"));
}

}  // namespace sales
