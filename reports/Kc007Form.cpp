/*
 * Sums the stock movements of a period per medicine, by quantity or by amount, and shows and
 * prints them. The constructor builds the filter boxes, the mode buttons and the columns; Run
 * gathers the boxes into one request and stores the answer in result_. showResult then fills the
 * grid from result_ and shownMode_, so both have to be set before it is called. The print methods
 * take the period texts from result_ as well, which keeps the printed dates those of the last
 * query and not of the date boxes.
 */
#include "Kc007Form.h"

#include "StockReportFilters.h"
#include "base/DateHelpers.h"
#include "base/Prompter.h"
#include "docs/DocumentHelpers.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/DataGrid.h"
#include "ui/MsgUtils.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

using reports::MovementSumMode;

namespace {
const QString kAll = QStringLiteral("%");
const QString kHint = QStringLiteral("提示：");
const QString kFormat = QStringLiteral("KC007");
const QString kCaption = QStringLiteral("药品增减变动情况表");

// A box without a selection counts as "%", the same as choosing all.
QString code(const QComboBox* box) { return box->currentIndex() < 0 ? kAll : box->currentData().toString(); }
}  // namespace

TFormKc007::TFormKc007(QWidget* owner, TFormDM& dm)
    : TPeriodStockReportForm(owner, dm, QStringLiteral("FormKc007"), kCaption, kFormat), categories_(dm.MainConnection)
{
    exportBeforePrint();
    frame->addButton(tbPrintFormat);
    addPeriodBoxes();
    addDepartmentBoxes(QStringLiteral("部    门："), QStringLiteral("仓    库："), true);
    DBLookupComboboxEh_LB = reports::NamedCombo(this, "DBLookupComboboxEh_LB");
    frame->addBox(QStringLiteral("药品类别："), DBLookupComboboxEh_LB);
    IndentTreeLookup(categories_, QStringLiteral("select * from BM_YPLB where QY_FLAG='T' order by BM"),
                     QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_LB, categories_, QStringLiteral("BM"), QStringLiteral("MC"));
    // If no entry carries "%", findData gives -1 and the box stands empty; code() still reads that
    // as "%".
    DBLookupComboboxEh_LB->setCurrentIndex(DBLookupComboboxEh_LB->findData(kAll));
    mode_ = addRadioGroup(QStringLiteral("汇总方式"), {QStringLiteral("按数量汇总"), QStringLiteral("按金额汇总")}, 0,
                          RadioGroup1);
    addProgressBar(reports::kMovementSteps);

    // No per-operator layout for this grid: the columns stand as made.
    frame->table().AddColumns(reports::StockMovementColumns());
    frame->showTable();
    readOnlyGrid(QStringLiteral("YPBM"));
    frame->printVariables = [this](const report::VariableRequest& r) { return PrintValue(r.name); };
    connect(tbPrint, &QPushButton::clicked, this, &TFormKc007::tbPrintClick);
}

// checkedId() is -1 when no button is checked; the max turns that into the first button, so the
// index stays valid.
QString TFormKc007::modeText() const { return RadioGroup1[std::max(0, mode_->checkedId())]->text(); }

void TFormKc007::Run()
{
    // Button ids count from 0 and the mode values from 1: the second button, id 1, becomes 2.
    const auto mode = MovementSumMode(std::max(0, mode_->checkedId()) + 1);
    // Refused before anything is touched: the rows, the titles and result_ of the previous run
    // stay together.
    if (mode == MovementSumMode::Amount && dm_.Settings.HideCost) {
        MsgBox(this, QStringLiteral("不好意思，您没有[成本查看权],不能查看[按金额汇总]的数据！"), kHint, mb::IconWarning);
        return;
    }
    reports::StockMovementRequest r;
    r.from = DateTimePicker1->date();
    r.to = DateTimePicker2->date();
    r.department = department();
    r.warehouse = warehouse();
    r.category = code(DBLookupComboboxEh_LB);
    // CheckOtherRight answers true when the right is missing, so the flag is set for operators
    // without SEE_ALL_YP.
    r.hideMarked = CheckOtherRight(dm_, nullptr, QStringLiteral("SEE_ALL_YP"));
    r.mode = mode;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    ProgressBar1->setValue(0);
    frame->table().Clear();
    // Kept apart from the buttons, so that titles and decimals follow the rows shown even if
    // another mode is picked later.
    shownMode_ = mode;
    QString failure;
    try {
        result_ = reports::ReportStockMovements(dm_.MainConnection, dm_, r,
                                                [this](int step) { ProgressBar1->setValue(step); });
    } catch (const db::DbError& e) {
        // Dropping the old result empties the grid and the period texts, so that nothing of an
        // earlier run is shown or printed as this one. The message waits in failure until the
        // cursor is restored.
        result_ = {};
        failure = e.message();
    }
    QApplication::restoreOverrideCursor();
    // Called after a failure or a refusal too, so the grid matches result_ in each case.
    showResult();
    if (!failure.isEmpty()) {
        ShowErrorBox(this, failure);
        return;
    }
    if (!result_.message.isEmpty()) {
        MsgBox(this, result_.message, kHint, mb::IconWarning);
        return;
    }
    ProgressBar1->setValue(reports::kMovementSteps);
}

void TFormKc007::showResult()
{
    ResultTable& t = frame->table();
    t.Relabel(QStringLiteral("QC"), reports::OpeningTitle(shownMode_), true);
    t.Relabel(QStringLiteral("QM"), reports::ClosingTitle(shownMode_), true);
    t.Clear();
    for (const reports::MovementRow& row : result_.rows) {
        if (row.total)
            t.AppendTotalsRow(reports::MovementRowValues(row));
        else
            t.AppendRow(reports::MovementRowValues(row));
    }
    frame->showTable();
    // Every figure to the quantity's places by quantity, to the unit price's by amount.
    const int places = shownMode_ == MovementSumMode::Quantity ? dm_.Settings.QtyDecimals : dm_.Settings.PriceDecimals;
    // Only columns that the table knows as numeric are changed; the text columns keep their
    // settings. With QtyDecimals 3, a quantity run gives each numeric column three places.
    for (GridColumn& c : DBGridEh1->columns())
        if (const ResultColumn* r = t.column(c.field); r && r->type == QLatin1String("numeric"))
            c.decimals = places;
    DBGridEh1->applyColumns();
}

void TFormKc007::tbPrintClick()
{
    // The period of the last run, a refused one too; before the first, "日期范围:至".
    frame->printOptions.Title = kCaption + QStringLiteral("-") + modeText();
    frame->printOptions.PageHeader =
        QStringLiteral("日期范围:") + result_.periodStartText + QStringLiteral("至") + result_.periodEndText;
    // The empty time becomes midnight, since Qt completes a valid date that way; only the date is
    // wanted.
    frame->printOptions.FooterText = QStringLiteral("制表日期：") + DateHelpers::FormatDateDash(QDateTime(today(), {}));
    printAndConfirm();
}

// Answers the mode itself and leaves the other names to the period form's own look-up.
std::optional<QVariant> TFormKc007::PrintValue(const QString& name) const
{
    if (name == u"汇总方式")
        return modeText();
    return periodPrintValue(name, result_.periodStartText, result_.periodEndText);
}

