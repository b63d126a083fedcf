#include "report/LineReportForm.h"

#include "base/Prompter.h"
#include "lists/Pickers.h"
#include "lists/QueryConditionsForm.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>

namespace {
const QString kAll = QStringLiteral("%");

QPushButton* toolButton(QWidget* parent, const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setFlat(true);
    b->setAutoDefault(false);
    return b;
}
}  // namespace

TLineReportForm::TLineReportForm(QWidget* owner, TFormDM& dm, const report::LineReportDeclaration& declaration)
    : TFilterReportForm(owner, dm, declaration.objectName, declaration.caption,
                        {declaration.printKey, FilterReportOptions::Period::Range, true}),
      decl_(declaration), categories_(dm.MainConnection)
{
    if (decl_.summary()) {
        tbChart = toolButton(this, QStringLiteral("图表[&C]"), "tbChart");
        frame->addButton(tbChart, tbDC);
        connect(tbChart, &QPushButton::clicked, this, &TLineReportForm::tbChartClick);
    }
    tbTJ = toolButton(this, QStringLiteral("条件[&T]"), "tbTJ");
    frame->addButton(tbTJ, tbDC);
    connect(tbTJ, &QPushButton::clicked, this, &TLineReportForm::tbTJClick);

    if (decl_.summary()) {
        ComboBox1 = new QComboBox(this);
        ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
        for (const report::LineGrouping& g : decl_.groupings)
            ComboBox1->addItem(g.choice);
        frame->addBox(QStringLiteral("汇总方式："), ComboBox1);
    } else {
        DBLookupComboboxEh_LB = new QComboBox(this);
        DBLookupComboboxEh_LB->setObjectName(QStringLiteral("DBLookupComboboxEh_LB"));
        IndentTreeLookup(categories_, QStringLiteral("select * from BM_YPLB where QY_FLAG='T' order by BM"),
                         QStringLiteral("ALL"));
        FillLookupBox(DBLookupComboboxEh_LB, categories_, QStringLiteral("BM"), QStringLiteral("MC"));
        DBLookupComboboxEh_LB->setCurrentIndex(std::max(0, DBLookupComboboxEh_LB->findData(kAll)));
        frame->addBox(QStringLiteral("药品类别："), DBLookupComboboxEh_LB);
        DBGridEh1->view()->setToolTip(QStringLiteral("双击－显示药品图例(片)"));
        connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
            if (table().isTotalsRow(index.row()))
                return;
            const QString code = table().value(index.row(), QStringLiteral("YPBM")).toString();
            if (!code.isEmpty())
                ShowDrugPicture(this, code, QString());
        });
    }
    table().AddColumns(decl_.columnsFor(decl_.grouping(decl_.defaultGrouping)));
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 0;
    frame->printOptions.TitleAlign = 0;
    frame->printOptions.HeaderAlign = 0;
    frame->printVariables = [this](const report::VariableRequest& r) -> std::optional<QVariant> {
        if (r.name == QStringLiteral("起始日期"))
            return FDateFrom;
        if (r.name == QStringLiteral("截止日期"))
            return FDateTo;
        if (r.name == QStringLiteral("名称") && decl_.summary())
            return groupingText();
        if (r.name == QStringLiteral("部门"))
            return departmentName();
        return std::nullopt;
    };
    finishCreation();
    if (ComboBox1) {
        ComboBox1->setCurrentIndex(ComboBox1->findText(decl_.defaultGrouping));
        ComboBox1Change();
        connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    }
}

const report::LineGrouping* TLineReportForm::currentGrouping() const
{
    return ComboBox1 ? decl_.grouping(ComboBox1->currentText()) : nullptr;
}

QString TLineReportForm::groupingText() const { return ComboBox1 ? ComboBox1->currentText() : QString(); }

void TLineReportForm::ComboBox1Change()
{
    table().Clear();
    if (const report::LineGrouping* g = currentGrouping()) {
        for (const ResultColumn& c : decl_.columnsFor(g))
            table().Relabel(c.field, c.title, c.shown);
        if (g->key == report::LineGrouping::Key::Month) {
            // The month's first ten days, the preset list's ninth entry.
            ComboBox_sd->setCurrentIndex(8);
            ComboBox_sdChange();
        }
    }
    frame->showTable();
    table().ApplyTo(*DBGridEh1, dm_, frame->layoutKey);
}

bool TLineReportForm::checkFilters()
{
    if (!ComboBox1)
        return true;
    const report::LineGrouping* g = currentGrouping();
    if (!g) {
        MsgBox(this, decl_.noGroupingMessage, QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return false;
    }
    if (!decl_.departmentNeededFor.isEmpty() && g->choice == decl_.departmentNeededFor && departmentCode() == kAll) {
        MsgBox(this, QStringLiteral("请选择[部门]！"), QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return false;
    }
    return true;
}

void TLineReportForm::summarise(const report::ReportScope& base)
{
    report::ReportScope scope = base;
    scope.extra = condition_;
    QString category = kAll;
    if (DBLookupComboboxEh_LB) {
        category = DBLookupComboboxEh_LB->currentData().toString();
        if (category.isEmpty())
            category = kAll;
    }
    const report::LineGrouping* g = currentGrouping();
    const QString title = decl_.titleWithGrouping && g ? windowTitle() + QStringLiteral("-") + g->choice : QString();
    frame->printOptions.Title = title;
    frame->exportTitle = title;
    frame->printOptions.PageHeader = decl_.pageHeaderLabel +
                                     (decl_.pageHeaderDays ? FDateFrom.left(10) + QStringLiteral("至") + FDateTo.left(10)
                                                           : FDateFrom + QStringLiteral("至") + FDateTo);
    report::RunLineReport(dm_, decl_, g, scope, category, table());
}

void TLineReportForm::tbChartClick()
{
    frame->ShowChart(decl_.chartTitle, QStringLiteral("MC"), decl_.chartField, QStringLiteral("BM<>'合计' and MC<>'合计'"));
}

void TLineReportForm::tbTJClick()
{
    TFormCX_TJ d(dm_, dm_.MainConnection, qApp->activeWindow(), decl_.conditionSet);
    if (d.exec() == QDialog::Accepted)
        condition_ = d.Condition;
}
