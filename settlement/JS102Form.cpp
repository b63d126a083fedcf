/*
 * Lists a period's movements per settlement method and leads from a method's row to the analysis
 * window. A run goes through summarise, which reads the table with the staff choices as extra
 * filters. A double click passes this window's current dates, department, staff choices and method
 * to the analysis, reusing an open one before creating another.
 */
#include "JS102Form.h"

#include "JS107Form.h"

#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QPointer>
#include <QTableView>

using namespace settlement;

TFormJS102::TFormJS102(QWidget* owner, TFormDM& dm)
    : TFilterReportForm(owner, dm, QStringLiteral("FormJS102"), QStringLiteral("收款付款情况明细表"),
                            {QStringLiteral("JS102"), FilterReportOptions::Period::Range, true,
                             QStringLiteral("部    门："), true})
{
    table().AddColumns(MethodColumns());
    frame->printOptions.PaperSize = 9;
    frame->printVariables = [this](const report::VariableRequest& r) { return PrintValue(r.name); };
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this,
            [this](const QModelIndex& at) { DBGridEh1DblClick(at.row()); });
    finishCreation();
}

void TFormJS102::summarise(const report::ReportScope& scope)
{
    ReadMovementsByMethod(dm_, table(), scope, StaffMovementFilters(staffFilters()));
    frame->printOptions.Title = windowTitle();
    frame->printOptions.PageHeader = QStringLiteral("日期范围:") + FDateFrom + QStringLiteral("至") + FDateTo;
}

TFormJS107* TFormJS102::DBGridEh1DblClick(int row)
{
    const ResultTable& t = table();
    // The row comes from the view and may be -1, and the totals row stands for no single method.
    if (row < 0 || row >= t.count() || t.isTotalsRow(row))
        return nullptr;
    const QString method = t.value(row, QStringLiteral("BM")).toString();
    if (method.isEmpty())
        return nullptr;
    // A guarded pointer, because the window can be destroyed while events are processed below; it
    // then reads null. With several analyses open, the last in the list is used.
    QPointer<TFormJS107> analysis;
    for (QWidget* w : dm_.ChildWindows())
        if (auto* open = qobject_cast<TFormJS107*>(w))
            analysis = open;
    if (!analysis)
        analysis = new TFormJS107(dm_.MainForm, dm_);
    analysis->show();
    dm_.ActivateChildTab(analysis);
    QApplication::processEvents();
    if (!analysis)
        return nullptr;
    // Pairs a box's code with its name, for the handler, maker and approver alike.
    const auto person = [this](const QComboBox* box) { return TFormJS107::Choice{boxCode(box), staffName(box)}; };
    analysis->openAt(DateTimePicker1->date(), DateTimePicker2->date(), departmentCode(), person(DBLookupComboBox_JBR),
                     person(DBLookupComboBox_ZDR), person(DBLookupComboBox_SHR),
                     {method, t.value(row, QStringLiteral("MC")).toString().trimmed()});
    return analysis;
}

std::optional<QVariant> TFormJS102::PrintValue(const QString& name) const
{
    if (name == QStringLiteral("起始日期"))
        return FDateFrom;
    if (name == QStringLiteral("截止日期"))
        return FDateTo;
    if (name == QStringLiteral("部门"))
        return departmentName();
    return std::nullopt;
}
