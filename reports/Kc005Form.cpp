/*
 * Computes a stock analysis for a period and shows as much of it as the chosen display type lets
 * through. Run stores the whole analysis in result_, and RadioGroup1Click rebuilds the grid from
 * it, so changing the display type needs no database access. Printing and export are held back
 * while result_ has no period text, which is the state before the first run and after a failed
 * one. The ledger button passes the current medicine on to another window.
 */
#include "Kc005Form.h"

#include "StockReportFilters.h"
#include "base/DateHelpers.h"
#include "base/Prompter.h"
#include "docs/DocumentHelpers.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/DataGrid.h"
#include "ui/MsgUtils.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTreeWidget>

using reports::AnalysisRow;

namespace {
const QString kAll = QStringLiteral("%");
const QString kHint = QStringLiteral("提示：");
const QString kFormat = QStringLiteral("KC005");
const QString kCaption = QStringLiteral("药品库存分析表");

}  // namespace

TFormKc005::TFormKc005(QWidget* owner, TFormDM& dm)
    : TPeriodStockReportForm(owner, dm, QStringLiteral("FormKc005"), kCaption, kFormat)
{
    tbTZ = reports::ReportButton(this, QStringLiteral("台帐[&T]"), "tbTZ");
    for (QPushButton* b : {tbTZ, tbPrintFormat})
        frame->addButton(b);
    addPeriodBoxes();
    addDepartmentBoxes(QStringLiteral("部    门："), QStringLiteral("仓    库："), true);
    ComboBox_YXFL = reports::NamedCombo(this, "ComboBox_YXFL");
    frame->addBox(QStringLiteral("营销分类："), ComboBox_YXFL);
    FillClassComboForFilter(dm, ComboBox_YXFL, QStringLiteral("药品营销分类"));
    ComboBox_YXFL->setCurrentIndex(0);
    // RadioGroup1Click casts the id of the checked button straight to AnalysisDisplay, so the
    // order of these texts and the values of that type have to be changed together.
    display_ = addRadioGroup(QStringLiteral("显示类型"),
                             {QStringLiteral("全部显示"), QStringLiteral("不显示库存数量为零的药品"),
                              QStringLiteral("仅显示库存数量有差异的药品")},
                             1, RadioGroup1);
    addProgressBar(reports::kAnalysisSteps);
    // The category is taken at the next computation, as every filter but the display type.
    tv_lb = reports::AddCategoryTree(this, dm, [this](const QString& c) { category_ = c.isEmpty() ? kAll : c; });

    frame->layoutKey = objectName();
    frame->table().AddColumns(reports::StockAnalysisColumns());
    frame->showTable();
    readOnlyGrid(QStringLiteral("YPBM"));
    frame->printOptions.Title = kCaption;
    frame->printVariables = [this](const report::VariableRequest& r) { return PrintValue(r.name); };

    connect(tbPrint, &QPushButton::clicked, this, &TFormKc005::tbPrintClick);
    // Drops the button's connection to the frame so that export runs only through the test below,
    // not a second time without it.
    QObject::disconnect(tbDC, nullptr, frame, nullptr);
    connect(tbDC, &QPushButton::clicked, this, [this] {
        if (!result_.periodStartText.isEmpty())
            frame->Export();
    });
    connect(tbTZ, &QPushButton::clicked, this, &TFormKc005::tbTZClick);
    connect(display_, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
}

void TFormKc005::Run()
{
    reports::StockAnalysisRequest r;
    r.from = DateTimePicker1->date();
    r.to = DateTimePicker2->date();
    r.department = department();
    r.warehouse = warehouse();
    r.category = category_;
    // The first entry, or no selection at all, means all classes. Any other entry is passed on by
    // its displayed text, not by a code.
    r.marketingClass = ComboBox_YXFL->currentIndex() <= 0 ? reports::kAllMarketingClasses : ComboBox_YXFL->currentText();
    // CheckOtherRight returns true when the right is missing, hence true asks for hiding.
    r.hideMarked = CheckOtherRight(dm_, nullptr, QStringLiteral("SEE_ALL_YP"));
    r.today = today();
    r.priceDecimals = dm_.Settings.PriceDecimals;
    r.qtyDecimals = dm_.Settings.QtyDecimals;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    ProgressBar1->setValue(0);
    // The grid is emptied before the computation, so a failure or a refusal leaves no rows of an
    // earlier period beside the new filters.
    frame->table().Clear();
    frame->showTable();
    QString failure;
    try {
        result_ = reports::AnalyseStock(dm_.MainConnection, dm_, r, [this](int step) { ProgressBar1->setValue(step); });
        from_ = r.from;
        to_ = r.to;
    } catch (const db::DbError& e) {
        // The old result is discarded as well. Otherwise a click on a display type would bring its
        // rows back, and printing and export would still find a period text.
        result_ = {};
        failure = e.message();
    }
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty()) {
        ShowErrorBox(this, failure);
        return;
    }
    // The analysis can also end with a message instead of an exception; the message is shown and
    // the grid stays empty.
    if (!result_.message.isEmpty()) {
        MsgBox(this, result_.message, kHint, mb::IconWarning);
        return;
    }
    frame->printOptions.PageHeader =
        QStringLiteral("日期范围:") + result_.periodStartText + QStringLiteral("至") + result_.periodEndText;
    frame->printOptions.FooterText = QStringLiteral("制表日期：") + DateHelpers::FormatDateDash(QDateTime(r.today, {}));
    RadioGroup1Click();
    ProgressBar1->setValue(reports::kAnalysisSteps);
}

// checkedId is -1 when no button is checked, and max turns that into the first display type.
// Before the first run result_ has no rows, so a click merely shows an empty grid.
void TFormKc005::RadioGroup1Click()
{
    const auto display = reports::AnalysisDisplay(std::max(0, display_->checkedId()));
    ResultTable& t = frame->table();
    t.Clear();
    for (const AnalysisRow& row : result_.rows)
        if (reports::Shown(row, display)) {
            // Totals go in through their own call, so that the table can tell them from medicine
            // rows; they pass the same display test first.
            if (row.total)
                t.AppendTotalsRow(reports::AnalysisRowValues(row));
            else
                t.AppendRow(reports::AnalysisRowValues(row));
        }
    frame->showTable();
}

QString TFormKc005::currentCode() const
{
    const int row = DBGridEh1->view()->currentIndex().row();
    if (row < 0 || row >= frame->table().count())
        return {};
    return frame->table().value(row, QStringLiteral("YPBM")).toString();
}

// Department, warehouse and dates are taken from the boxes as they stand now, which may differ
// from those of the last computation. Without the menu right or a current medicine nothing opens.
void TFormKc005::tbTZClick()
{
    if (!MenuItemPermitted(dm_, QStringLiteral("KC_TZ")))
        return;
    const QString drug = currentCode();
    if (drug.isEmpty())
        return;
    // The values go by position: department, warehouse, first date, last date, medicine, then "%".
    // Create can return null, in which case there is no window to show or activate.
    QWidget* w = WindowRegistry::Create(
        QStringLiteral("TFormCX_TZ"), dm_.MainForm,
        {department(), warehouse(), DateHelpers::FormatDateDash(QDateTime(DateTimePicker1->date(), {})),
         DateHelpers::FormatDateDash(QDateTime(DateTimePicker2->date(), {})), drug, kAll});
    if (!w)
        return;
    w->show();
    dm_.ActivateChildTab(w);
    QApplication::processEvents();
}

void TFormKc005::tbPrintClick()
{
    if (result_.periodStartText.isEmpty())
        return;
    printAndConfirm();
}

std::optional<QVariant> TFormKc005::PrintValue(const QString& name) const
{
    return periodPrintValue(name, result_.periodStartText, result_.periodEndText);
}
