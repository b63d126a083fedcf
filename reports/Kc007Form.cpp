#include "Kc007Form.h"

#include "StockReportFilters.h"
#include "base/DateHelpers.h"
#include "base/Prompter.h"
#include "docs/DocumentHelpers.h"
#include "lists/Pickers.h"
#include "print/PrintFormatForms.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using reports::MovementSumMode;

namespace {
const QString kAll = QStringLiteral("%");
const QString kHint = QStringLiteral("提示：");
const QString kFormat = QStringLiteral("KC007");
const QString kCaption = QStringLiteral("药品增减变动情况表");

QString code(const QComboBox* box) { return box->currentIndex() < 0 ? kAll : box->currentData().toString(); }
}  // namespace

TFormKc007::TFormKc007(QWidget* owner, TFormDM& dm)
    : TReportForm(owner, dm, QStringLiteral("FormKc007"), kCaption), dm_(dm), departments_(dm.MainConnection),
      warehouses_(dm.MainConnection), categories_(dm.MainConnection)
{
    tbHZ = frame->btRun;
    tbPrint = frame->btPrint;
    tbDC = frame->btExport;
    tbExit = frame->btExit;
    tbPrintFormat = reports::ReportButton(this, QStringLiteral("格式[&G]"), "tbPrintFormat");
    frame->addButton(tbPrintFormat);
    DBGridEh1 = frame->grid;

    DateTimePicker1 = reports::DateBox(this, "DateTimePicker1");
    DateTimePicker2 = reports::DateBox(this, "DateTimePicker2");
    ComboBox_sd = reports::NamedCombo(this, "ComboBox_sd");
    DBLookupComboboxEh_BM = reports::NamedCombo(this, "DBLookupComboboxEh_BM");
    DBLookupComboboxEh_CK = reports::NamedCombo(this, "DBLookupComboboxEh_CK");
    DBLookupComboboxEh_LB = reports::NamedCombo(this, "DBLookupComboboxEh_LB");
    auto* group = new QGroupBox(QStringLiteral("汇总方式"), this);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    auto* groupLayout = new QHBoxLayout(group);
    mode_ = new QButtonGroup(this);
    const char16_t* modes[] = {u"按数量汇总", u"按金额汇总"};
    for (int i = 0; i < 2; ++i) {
        RadioGroup1[i] = new QRadioButton(QString::fromUtf16(modes[i]), group);
        mode_->addButton(RadioGroup1[i], i);
        groupLayout->addWidget(RadioGroup1[i]);
    }
    RadioGroup1[0]->setChecked(true);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, reports::kMovementSteps);
    ProgressBar1->setValue(0);

    frame->addBox(QStringLiteral("日期范围："), DateTimePicker1);
    frame->addBox(QStringLiteral("至"), DateTimePicker2);
    frame->boxes->addWidget(ComboBox_sd);
    frame->addBox(QStringLiteral("部    门："), DBLookupComboboxEh_BM);
    frame->addBox(QStringLiteral("仓    库："), DBLookupComboboxEh_CK);
    frame->addBox(QStringLiteral("药品类别："), DBLookupComboboxEh_LB);
    frame->boxes->addWidget(group);
    frame->boxes->addWidget(ProgressBar1);
    frame->boxes->addStretch();

    // No per-operator layout for this grid: the columns stand as made.
    frame->table().AddColumns(reports::StockMovementColumns());
    frame->showTable();
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setToolTip(QStringLiteral("双击－显示药品图例(片)"));
    frame->printKey = kFormat;
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 1;
    frame->printOptions.TitleAlign = 0;
    frame->printOptions.HeaderAlign = 0;
    frame->printOptions.PageHeader = QStringLiteral("日期范围:至");
    frame->exportTitle = kCaption;
    frame->printVariables = [this](const report::VariableRequest& r) { return PrintValue(r.name); };

    const QDate today = dm.SessionDate.isValid() ? dm.SessionDate : QDate::currentDate();
    DateTimePicker1->setDate(QDate(today.year(), today.month(), 1));
    DateTimePicker2->setDate(today);
    DateHelpers::FillDatePresets(ComboBox_sd);
    LoadDepartmentLookup(dm, departments_, true, true, QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_BM, departments_, QStringLiteral("BM"), QStringLiteral("MC"));
    DBLookupComboboxEh_BM->setCurrentIndex(DBLookupComboboxEh_BM->findData(kAll));
    departmentChanged();
    IndentTreeLookup(categories_, QStringLiteral("select * from BM_YPLB where QY_FLAG='T' order by BM"),
                     QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_LB, categories_, QStringLiteral("BM"), QStringLiteral("MC"));
    DBLookupComboboxEh_LB->setCurrentIndex(DBLookupComboboxEh_LB->findData(kAll));

    QObject::disconnect(tbPrint, nullptr, frame, nullptr);
    connect(tbPrint, &QPushButton::clicked, this, &TFormKc007::tbPrintClick);
    connect(tbPrintFormat, &QPushButton::clicked, this, &TFormKc007::tbPrintFormatClick);
    connect(DBLookupComboboxEh_BM, &QComboBox::currentIndexChanged, this, &TFormKc007::departmentChanged);
    connect(ComboBox_sd, &QComboBox::activated, this, [this] {
        DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), dm_.SessionDate, DateTimePicker1, DateTimePicker2);
    });
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        const QString c = frame->table().value(index.row(), QStringLiteral("YPBM")).toString();
        if (!c.isEmpty())
            ShowDrugPicture(this, c, QString());
    });
}

QString TFormKc007::department() const { return code(DBLookupComboboxEh_BM); }

QString TFormKc007::warehouse() const { return department() == kAll ? kAll : code(DBLookupComboboxEh_CK); }

QString TFormKc007::modeText() const { return RadioGroup1[std::max(0, mode_->checkedId())]->text(); }

void TFormKc007::departmentChanged()
{
    reports::LoadWarehouseBox(DBLookupComboboxEh_CK, warehouses_,
                              DBLookupComboboxEh_BM->currentIndex() < 0 ? kAll : DBLookupComboboxEh_BM->currentData().toString());
}

void TFormKc007::Run()
{
    const auto mode = MovementSumMode(std::max(0, mode_->checkedId()) + 1);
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
    r.hideMarked = CheckOtherRight(dm_, nullptr, QStringLiteral("SEE_ALL_YP"));
    r.mode = mode;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    ProgressBar1->setValue(0);
    frame->table().Clear();
    shownMode_ = mode;
    QString failure;
    try {
        result_ = reports::ReportStockMovements(dm_.MainConnection, dm_, r,
                                                [this](int step) { ProgressBar1->setValue(step); });
    } catch (const db::DbError& e) {
        result_ = {};
        failure = e.message();
    }
    QApplication::restoreOverrideCursor();
    showResult();
    if (!failure.isEmpty()) {
        ShowErrorBox(this, failure);
        return;
    }
    if (!result_.message.isEmpty()) {
        MsgBox(this, result_.message, kHint, mb::IconWarning);
        return;
    }
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    frame->printOptions.PageHeader =
        QStringLiteral("日期范围:") + result_.periodStartText + QStringLiteral("至") + result_.periodEndText;
    frame->printOptions.FooterText = QStringLiteral("制表日期：") + DateHelpers::FormatDateDash(QDateTime(today, {}));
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
    for (GridColumn& c : DBGridEh1->columns())
        if (const ResultColumn* r = t.column(c.field); r && r->type == QLatin1String("numeric"))
            c.decimals = places;
    DBGridEh1->applyColumns();
}

void TFormKc007::tbPrintClick()
{
    frame->printOptions.Title = kCaption + QStringLiteral("-") + modeText();
    if (frame->Print())
        MsgBox(this, QStringLiteral("打印完成！"), kHint, mb::Ok);
}

void TFormKc007::tbPrintFormatClick() { OpenPrintFormatSetup(dm_, QStringLiteral("BB"), kFormat); }

std::optional<QVariant> TFormKc007::PrintValue(const QString& name) const
{
    if (name == u"起始日期")
        return result_.periodStartText;
    if (name == u"截止日期")
        return result_.periodEndText;
    if (name == u"部门")
        return reports::NameOfCode(departments_, DBLookupComboboxEh_BM->currentData().toString()).trimmed();
    if (name == u"仓库")
        return reports::NameOfCode(warehouses_, DBLookupComboboxEh_CK->currentData().toString());
    if (name == u"汇总方式")
        return modeText();
    return std::nullopt;
}

void TFormKc007::keyPressEvent(QKeyEvent* event)
{
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TReportForm::keyPressEvent(event);
}
