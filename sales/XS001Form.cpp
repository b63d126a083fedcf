/*
 * Shows sales orders summed by one chosen grouping in a report grid, with filter boxes above it.
 * The constructor gives the table its columns once, and a change of grouping only renames, shows
 * or hides them and empties the grid. A run gathers the dates, the department and the stored
 * condition into a ReportScope, and ReadOrderSummary fills the table from it. Dates, department
 * and condition therefore take effect at the next run, not when they are changed.
 */
#include "XS001Form.h"

#include "SalesOrderSummary.h"

#include "base/DateHelpers.h"
#include "base/Prompter.h"
#include "lists/Pickers.h"
#include "lists/QueryConditionsForm.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

namespace sales {

namespace {

// The parent owns the button. autoDefault is switched off because a push button inside a dialog
// would otherwise have it on and could be pressed by Enter, the key that moves between the boxes
// here.
QPushButton* toolButton(QWidget* parent, const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setFlat(true);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// The order matters: the boxes are filled and the first grouping is set before any signal is
// connected, so no handler runs on a half-built window.
TFormXS001::TFormXS001(QWidget* owner, TFormDM& dm)
    : TReportForm(owner, dm, QStringLiteral("FormXS001"), QStringLiteral("销售订单汇总表")), dm_(dm),
      departments_(dm.MainConnection)
{
    // These four are the frame's own buttons under further names, not new ones; only the chart and
    // condition buttons are made here.
    tbHZ = frame->btRun;
    tbPrint = frame->btPrint;
    tbDC = frame->btExport;
    tbExit = frame->btExit;
    tbChart = toolButton(this, QStringLiteral("图表[&C]"), "tbChart");
    tbTJ = toolButton(this, QStringLiteral("条件[&T]"), "tbTJ");
    frame->addButton(tbChart);
    frame->addButton(tbTJ);
    DBGridEh1 = frame->grid;
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);

    ComboBox_HZFS = new QComboBox(this);
    ComboBox_HZFS->setObjectName(QStringLiteral("ComboBox_HZFS"));
    // The shown text is also the key: FindOrderGrouping later gets currentText(), so an entry must
    // be exactly the grouping's choice.
    for (const OrderGrouping& g : OrderGroupings())
        ComboBox_HZFS->addItem(g.choice);
    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    DateHelpers::FillDatePresets(ComboBox_sd);
    // Without a valid session date the computer's date is used. Both date boxes start on it, so
    // the range is this one day until a preset or a date is chosen.
    const QDate today = dm.SessionDate.isValid() ? dm.SessionDate : QDate::currentDate();
    DateTimePicker1 = DateHelpers::NewDateBox(this, "DateTimePicker1", today);
    DateTimePicker2 = DateHelpers::NewDateBox(this, "DateTimePicker2", today);
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    LoadDepartmentLookup(dm, departments_, false, true, QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_BM, departments_, QStringLiteral("BM"), QStringLiteral("MC"));
    // findData gives -1 when no entry carries "%"; max turns that into 0, so the first department
    // is selected instead of none.
    DBLookupComboboxEh_BM->setCurrentIndex(std::max(0, DBLookupComboboxEh_BM->findData(QStringLiteral("%"))));
    frame->addBox(QStringLiteral("汇总方式："), ComboBox_HZFS);
    frame->addBox(QStringLiteral("日期范围："), ComboBox_sd);
    frame->boxes->addWidget(DateTimePicker1);
    frame->addBox(QStringLiteral("至"), DateTimePicker2);
    frame->addBox(QStringLiteral("部门："), DBLookupComboboxEh_BM);
    frame->boxes->addStretch();

    // Every grouping's columns are the same fields; the grouping names them.
    frame->table().AddColumns(OrderSummaryColumns(*FindOrderGrouping(QStringLiteral("日期"))));
    frame->printOptions.PaperSize = 9;
    // The footer's date is set once, when the window is built; the title and the page header are
    // set anew by each run.
    frame->printOptions.FooterText = QStringLiteral("制表日期：") + today.toString(QStringLiteral("yyyy-MM-dd"));
    frame->showTable();
    ComboBox_HZFS->setCurrentIndex(ComboBox_HZFS->findText(QStringLiteral("日期")));
    // Called by hand, since the box is not connected yet and the call above reaches no handler.
    ComboBox_HZFSChange();

    connect(ComboBox_HZFS, &QComboBox::currentIndexChanged, this, [this] { ComboBox_HZFSChange(); });
    // The text signal comes only when the text changes, so picking the preset already shown does
    // not reset dates edited by hand.
    connect(ComboBox_sd, &QComboBox::currentTextChanged, this, [this] { ComboBox_sdChange(); });
    connect(tbChart, &QPushButton::clicked, this, &TFormXS001::tbChartClick);
    connect(tbTJ, &QPushButton::clicked, this, &TFormXS001::tbTJClick);
}

// Rows summed by the former grouping would stand under wrong titles, so the table is emptied
// before the columns are renamed.
void TFormXS001::ComboBox_HZFSChange()
{
    frame->table().Clear();
    const OrderGrouping* g = FindOrderGrouping(ComboBox_HZFS->currentText());
    if (g) {
        for (const ResultColumn& c : OrderSummaryColumns(*g))
            frame->table().Relabel(c.field, c.title, c.shown);
        if (g->choice == QStringLiteral("年月")) {
            // The month's first ten days, as the preset list's ninth entry gives them.
            ComboBox_sd->setCurrentIndex(8);
            // Needed besides the line above, because setCurrentIndex emits nothing when the ninth
            // entry is already selected. If the user picked it earlier and then edited the dates,
            // choosing 年月 still sets them back. When the index does change, the handler runs twice
            // with the same result.
            ComboBox_sdChange();
        }
    }
    frame->showTable();
    // The new titles and the shown or hidden columns are so far in the table only; this carries
    // them to the grid.
    frame->table().ApplyTo(*DBGridEh1, dm_, frame->layoutKey);
}

void TFormXS001::ComboBox_sdChange()
{
    DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), dm_.SessionDate, DateTimePicker1, DateTimePicker2);
}

// Also what the frame's run button leads to, through the overridden Run.
void TFormXS001::tbHZClick()
{
    const OrderGrouping* g = FindOrderGrouping(ComboBox_HZFS->currentText());
    // This test comes before Clear, so a refused run leaves the rows of the last one standing.
    if (!g) {
        MsgBox(this, QStringLiteral("请选择汇总方式！"), QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return;
    }
    WaitCursor wait;
    frame->table().Clear();
    report::ReportScope scope;
    scope.from = DateTimePicker1->date();
    scope.to = DateTimePicker2->date();
    scope.department = DBLookupComboboxEh_BM->currentData().toString();
    // A box with no selection has no data and gives an empty text; "%" takes its place, the value
    // the constructor looks for as well.
    if (scope.department.isEmpty())
        scope.department = QStringLiteral("%");
    scope.extra = condition_;
    ReadOrderSummary(dm_, frame->table(), *g, scope);
    // With the window title 销售订单汇总表 and the grouping 日期 this gives 销售订单汇总表-日期, for both the print
    // and the export.
    const QString title = windowTitle() + QStringLiteral("-") + g->choice;
    frame->printOptions.Title = title;
    frame->printOptions.PageHeader = QStringLiteral("日期范围:") + scope.from.toString(QStringLiteral("yyyy-MM-dd")) +
                                     QStringLiteral("至") + scope.to.toString(QStringLiteral("yyyy-MM-dd"));
    frame->exportTitle = title;
    frame->showTable();
    DBGridEh1->view()->setCurrentIndex(DBGridEh1->view()->model()->index(0, 0));
}

void TFormXS001::tbChartClick()
{
    // The condition leaves out a row with 合计 in either column. With groups of 100 and 200, the
    // total row of 300 would otherwise be drawn as a third group.
    frame->ShowChart(QStringLiteral("销售订货情况"), QStringLiteral("MC"), QStringLiteral("DHJE"),
                     QStringLiteral("BM<>'合计' and MC<>'合计'"));
}

// Cancelling keeps the former condition; accepting replaces it whole, and the dialog is not given
// the former one to start from.
void TFormXS001::tbTJClick()
{
    TFormCX_TJ d(dm_, dm_.MainConnection, qApp->activeWindow(), QStringLiteral("XS_001"));
    if (d.exec() == QDialog::Accepted)
        condition_ = d.Condition;
}

void TFormXS001::keyPressEvent(QKeyEvent* event)
{
    // True means the key was used to move on, so the base class must not see it again.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TReportForm::keyPressEvent(event);
}

}  // namespace sales
