/*
 * Reports customer flow over a period, per day or per handler, with an explanatory note below the
 * frame. RB2 alone decides the grouping, which every run, the XM column's title and the print
 * variable for the item ask for anew. Changing it clears the rows, and they come back with the
 * next run.
 */
#include "XS110Form.h"

#include "report/ReportForm.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace sales {

namespace {
const QString kCaption = QStringLiteral("销售客流分析表");
}  // namespace

TFormXS110::TFormXS110(QWidget* owner, TFormDM& dm)
    : TFilterReportForm(owner, dm, QStringLiteral("FormXS110"), kCaption,
                        {QStringLiteral("XS110"), FilterReportOptions::Period::Range, true, QStringLiteral("部门：")})
{
    const QDate today = DateTimePicker2->date();
    // The period starts on the first of the end date's month.
    DateTimePicker1->setDate(QDate(today.year(), today.month(), 1));
    auto* label = new QLabel(QStringLiteral("汇总方式："), this);
    label->setObjectName(QStringLiteral("lbSumType"));
    frame->boxes->addWidget(label);
    RB1 = new QRadioButton(QStringLiteral("按日期汇总"), this);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB2 = new QRadioButton(QStringLiteral("按经办人汇总"), this);
    RB2->setObjectName(QStringLiteral("RB2"));
    RB1->setChecked(true);
    frame->boxes->addWidget(RB1);
    frame->boxes->addWidget(RB2);
    // No button group is needed: radio buttons with the same parent exclude each other by default.
    // clicked fires on the user's action and not on setChecked, so the setting above triggers
    // nothing.
    connect(RB1, &QRadioButton::clicked, this, [this] { RB1Click(); });
    connect(RB2, &QRadioButton::clicked, this, [this] { RB1Click(); });

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(CustomerFlowNote().join(u'\n'));
    Memo1->setMaximumHeight(120);
    layout()->addWidget(Memo1);

    table().AddColumns(CustomerFlowColumns(FlowGroup::Day));
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 0;
    frame->printOptions.TitleAlign = 0;
    frame->printOptions.HeaderAlign = 0;
    frame->printOptions.Title = kCaption;
    frame->exportTitle = kCaption;
    // Looked up at print time, so dates, department and grouping title are the ones current then;
    // nullopt marks a name not handled here.
    frame->printVariables = [this](const report::VariableRequest& r) -> std::optional<QVariant> {
        if (r.name == QStringLiteral("起始日期"))
            return FDateFrom;
        if (r.name == QStringLiteral("截止日期"))
            return FDateTo;
        if (r.name == QStringLiteral("部门"))
            return departmentName();
        if (r.name == QStringLiteral("项目"))
            return FlowGroupTitle(grouping());
        return std::nullopt;
    };
    finishCreation();
    // Called once by hand, after the frame is complete, to title the XM column for the initial
    // grouping and show the empty table.
    RB1Click();
}

FlowGroup TFormXS110::grouping() const { return RB2->isChecked() ? FlowGroup::Handler : FlowGroup::Day; }

void TFormXS110::RB1Click()
{
    // Rows read by day make no sense under a handler title, or the reverse, so they go before the
    // column is renamed.
    table().Clear();
    table().Relabel(QStringLiteral("XM"), FlowGroupTitle(grouping()), true);
    frame->showTable();
    table().ApplyTo(*DBGridEh1, dm_, frame->layoutKey);
}

void TFormXS110::summarise(const report::ReportScope& scope)
{
    frame->printOptions.PageHeader = QStringLiteral("开单日期:") + FDateFrom;
    ReadCustomerFlow(dm_, scope, grouping(), table());
}

}  // namespace sales
