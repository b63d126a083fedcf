/*
 * Shows a filterable report grouped by whichever mode is chosen in a combo box. Choosing a mode
 * empties the table and renames the report and its grouping column. A run passes checkFilters,
 * then summarise reads the rows for that mode and scope and sets the page header. Printing asks
 * PrintValue for the dates, mode and department by name.
 */
#include "JS101Form.h"

#include "base/Prompter.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>

using namespace settlement;

TFormJS101::TFormJS101(QWidget* owner, TFormDM& dm)
    : TFilterReportForm(owner, dm, QStringLiteral("FormJS101"), QStringLiteral("收款付款情况汇总表"),
                            {QStringLiteral("JS101")})
{
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(SummaryModes());
    frame->addBox(QStringLiteral("汇总方式："), ComboBox1);
    table().AddColumns(SummaryColumns(QStringLiteral("日期")));
    frame->printOptions.PaperSize = 9;
    frame->printVariables = [this](const report::VariableRequest& r) { return PrintValue(r.name); };
    finishCreation();
    ComboBox1->setCurrentIndex(ComboBox1->findText(QStringLiteral("日期")));
    // The signal is connected only on the next line, so the opening mode is applied here by hand,
    // once.
    ComboBox1Change();
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
}

void TFormJS101::ComboBox1Change()
{
    const QString mode = ComboBox1->currentText();
    if (mode == QStringLiteral("年月")) {
        // Signals stay blocked while the text is set, so this change is handled by the direct call
        // below, which also runs when the box already showed 今年.
        const QSignalBlocker quiet(ComboBox_sd);
        ComboBox_sd->setCurrentText(QStringLiteral("今年"));
        ComboBox_sdChange();
    }
    // A table never mixes two groupings: empty until the next Summarise.
    table().Clear();
    const QString title = windowTitle() + QStringLiteral("-") + mode;
    frame->printOptions.Title = title;
    frame->exportTitle = title;
    table().Relabel(QStringLiteral("MC"), mode, true);
    table().ApplyTo(*DBGridEh1, dm_, frame->layoutKey);
    frame->showTable();
}

bool TFormJS101::checkFilters()
{
    if (SummaryModes().contains(ComboBox1->currentText()))
        return true;
    MsgBox(this, QStringLiteral("请选择汇总方式！"), QStringLiteral("提示："), mb::Ok | mb::IconWarning);
    return false;
}

void TFormJS101::summarise(const report::ReportScope& scope)
{
    const QString mode = ComboBox1->currentText();
    ReadMovementSummary(dm_, table(), mode, scope);
    frame->printOptions.PageHeader = QStringLiteral("日期范围:") + FDateFrom + QStringLiteral("至") + FDateTo;
}

std::optional<QVariant> TFormJS101::PrintValue(const QString& name) const
{
    if (name == QStringLiteral("起始日期"))
        return FDateFrom;
    if (name == QStringLiteral("截止日期"))
        return FDateTo;
    if (name == QStringLiteral("名称"))
        return ComboBox1->currentText();
    if (name == QStringLiteral("部门"))
        return departmentName();
    // Any name other than the four above yields no value from this window.
    return std::nullopt;
}
