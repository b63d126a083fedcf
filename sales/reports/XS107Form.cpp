/*
 * Reports commission per salesperson and opens a detail window for the current one. summarise
 * fills the table and remembers the department it ran with; the button and a double click share
 * one handler, which passes that department on with the row's code and the dates. The rates are
 * read once at construction and used for each run while the form is open.
 */
#include "XS107Form.h"

#include "report/ReportForm.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QTableView>

namespace sales {

TFormXS107::TFormXS107(QWidget* owner, TFormDM& dm)
    : TFilterReportForm(owner, dm, QStringLiteral("FormXS107"), QStringLiteral("员工提成明细表"),
                        {QString(), FilterReportOptions::Period::Range, true}),
      rates_(CommissionRatesSetting(dm))
{
    BitBtn_FX = new QPushButton(QStringLiteral("提成分析[&F]"), this);
    BitBtn_FX->setObjectName(QStringLiteral("BitBtn_FX"));
    BitBtn_FX->setAutoDefault(false);
    frame->boxes->addWidget(BitBtn_FX);
    connect(BitBtn_FX, &QPushButton::clicked, this, &TFormXS107::BitBtn_FXClick);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { BitBtn_FXClick(); });
    table().AddColumns(StaffCommissionColumns());
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 0;
    frame->printOptions.TitleAlign = 0;
    frame->printOptions.HeaderAlign = 0;
    finishCreation();
    frame->printOptions.PageHeader.clear();
}

void TFormXS107::summarise(const report::ReportScope& scope)
{
    // "%" is the wildcard for all departments in the scope, while the analysis window expects an
    // empty text for the same choice.
    lastDepartment_ = scope.department == QStringLiteral("%") ? QString() : scope.department;
    ReadStaffCommission(dm_, scope, rates_, table());
}

void TFormXS107::BitBtn_FXClick()
{
    const int row = DBGridEh1->view()->currentIndex().row();
    // Leaves when no cell is current (row -1), when the row lies outside the table, or on the
    // totals row, which belongs to no salesperson.
    if (row < 0 || row >= table().count() || table().isTotalsRow(row))
        return;
    const QString code = table().value(row, QStringLiteral("BM")).toString();
    if (code.isEmpty())
        return;
    const QString window = QStringLiteral("TFormCX_TCFX");
    if (!WindowRegistry::Require(window, QStringLiteral("提成分析"), this))
        return;
    // The arguments go by position: salesperson code, start, end, department. The end carries
    // 23:59:59 so that the last day counts in full.
    WindowRegistry::RunModal(window, qApp->activeWindow(),
                             {code, DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"),
                              DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59"),
                              lastDepartment_});
}

}  // namespace sales
