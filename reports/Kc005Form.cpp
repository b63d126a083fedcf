#include "Kc005Form.h"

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
#include "ui/WindowRegistry.h"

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
#include <QTreeWidget>

using reports::AnalysisRow;

namespace {
const QString kAll = QStringLiteral("%");
const QString kHint = QStringLiteral("提示：");
const QString kFormat = QStringLiteral("KC005");
const QString kCaption = QStringLiteral("药品库存分析表");

QString code(const QComboBox* box) { return box->currentIndex() < 0 ? kAll : box->currentData().toString(); }
}  // namespace

TFormKc005::TFormKc005(QWidget* owner, TFormDM& dm)
    : TReportForm(owner, dm, QStringLiteral("FormKc005"), kCaption), dm_(dm), departments_(dm.MainConnection),
      warehouses_(dm.MainConnection)
{
    tbHZ = frame->btRun;
    tbPrint = frame->btPrint;
    tbDC = frame->btExport;
    tbExit = frame->btExit;
    tbTZ = reports::ReportButton(this, QStringLiteral("台帐[&T]"), "tbTZ");
    tbPrintFormat = reports::ReportButton(this, QStringLiteral("格式[&G]"), "tbPrintFormat");
    for (QPushButton* b : {tbTZ, tbPrintFormat})
        frame->addButton(b);
    DBGridEh1 = frame->grid;

    DateTimePicker1 = reports::DateBox(this, "DateTimePicker1");
    DateTimePicker2 = reports::DateBox(this, "DateTimePicker2");
    ComboBox_sd = reports::NamedCombo(this, "ComboBox_sd");
    DBLookupComboboxEh_BM = reports::NamedCombo(this, "DBLookupComboboxEh_BM");
    DBLookupComboboxEh_CK = reports::NamedCombo(this, "DBLookupComboboxEh_CK");
    ComboBox_YXFL = reports::NamedCombo(this, "ComboBox_YXFL");
    auto* group = new QGroupBox(QStringLiteral("显示类型"), this);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    auto* groupLayout = new QHBoxLayout(group);
    display_ = new QButtonGroup(this);
    const char16_t* types[] = {u"全部显示", u"不显示库存数量为零的药品", u"仅显示库存数量有差异的药品"};
    for (int i = 0; i < 3; ++i) {
        RadioGroup1[i] = new QRadioButton(QString::fromUtf16(types[i]), group);
        display_->addButton(RadioGroup1[i], i);
        groupLayout->addWidget(RadioGroup1[i]);
    }
    RadioGroup1[1]->setChecked(true);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, reports::kAnalysisSteps);
    ProgressBar1->setValue(0);

    frame->addBox(QStringLiteral("日期范围："), DateTimePicker1);
    frame->addBox(QStringLiteral("至"), DateTimePicker2);
    frame->boxes->addWidget(ComboBox_sd);
    frame->addBox(QStringLiteral("部    门："), DBLookupComboboxEh_BM);
    frame->addBox(QStringLiteral("仓    库："), DBLookupComboboxEh_CK);
    frame->addBox(QStringLiteral("营销分类："), ComboBox_YXFL);
    frame->boxes->addWidget(group);
    frame->boxes->addWidget(ProgressBar1);
    frame->boxes->addStretch();
    // The category is taken at the next computation, as every filter but the display type.
    tv_lb = reports::AddCategoryTree(this, dm, [this](const QString& c) { category_ = c.isEmpty() ? kAll : c; });

    frame->layoutKey = objectName();
    frame->table().AddColumns(reports::StockAnalysisColumns());
    frame->showTable();
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setToolTip(QStringLiteral("双击－显示药品图例(片)"));
    frame->printKey = kFormat;
    frame->printOptions.Title = kCaption;
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 1;
    frame->printOptions.TitleAlign = 0;
    frame->printOptions.HeaderAlign = 0;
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
    FillClassComboForFilter(dm, ComboBox_YXFL, QStringLiteral("药品营销分类"));
    ComboBox_YXFL->setCurrentIndex(0);

    QObject::disconnect(tbPrint, nullptr, frame, nullptr);
    connect(tbPrint, &QPushButton::clicked, this, &TFormKc005::tbPrintClick);
    QObject::disconnect(tbDC, nullptr, frame, nullptr);
    connect(tbDC, &QPushButton::clicked, this, [this] {
        if (!result_.periodStartText.isEmpty())
            frame->Export();
    });
    connect(tbTZ, &QPushButton::clicked, this, &TFormKc005::tbTZClick);
    connect(tbPrintFormat, &QPushButton::clicked, this, &TFormKc005::tbPrintFormatClick);
    connect(display_, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    connect(DBLookupComboboxEh_BM, &QComboBox::currentIndexChanged, this, &TFormKc005::departmentChanged);
    connect(ComboBox_sd, &QComboBox::activated, this, [this] {
        DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), dm_.SessionDate, DateTimePicker1, DateTimePicker2);
    });
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        const QString c = frame->table().value(index.row(), QStringLiteral("YPBM")).toString();
        if (!c.isEmpty())
            ShowDrugPicture(this, c, QString());
    });
}

QString TFormKc005::department() const { return code(DBLookupComboboxEh_BM); }

QString TFormKc005::warehouse() const
{
    return department() == kAll ? kAll : code(DBLookupComboboxEh_CK);
}

void TFormKc005::departmentChanged()
{
    reports::LoadWarehouseBox(DBLookupComboboxEh_CK, warehouses_,
                              DBLookupComboboxEh_BM->currentIndex() < 0 ? kAll : DBLookupComboboxEh_BM->currentData().toString());
}

void TFormKc005::Run()
{
    reports::StockAnalysisRequest r;
    r.from = DateTimePicker1->date();
    r.to = DateTimePicker2->date();
    r.department = department();
    r.warehouse = warehouse();
    r.category = category_;
    r.marketingClass = ComboBox_YXFL->currentIndex() <= 0 ? reports::kAllMarketingClasses : ComboBox_YXFL->currentText();
    r.hideMarked = CheckOtherRight(dm_, nullptr, QStringLiteral("SEE_ALL_YP"));
    r.today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    r.priceDecimals = dm_.Settings.PriceDecimals;
    r.qtyDecimals = dm_.Settings.QtyDecimals;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    ProgressBar1->setValue(0);
    frame->table().Clear();
    frame->showTable();
    QString failure;
    try {
        result_ = reports::AnalyseStock(dm_.MainConnection, dm_, r, [this](int step) { ProgressBar1->setValue(step); });
        from_ = r.from;
        to_ = r.to;
    } catch (const db::DbError& e) {
        result_ = {};
        failure = e.message();
    }
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty()) {
        ShowErrorBox(this, failure);
        return;
    }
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

void TFormKc005::RadioGroup1Click()
{
    const auto display = reports::AnalysisDisplay(std::max(0, display_->checkedId()));
    ResultTable& t = frame->table();
    t.Clear();
    for (const AnalysisRow& row : result_.rows)
        if (reports::Shown(row, display)) {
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

void TFormKc005::tbTZClick()
{
    if (!MenuItemPermitted(dm_, QStringLiteral("KC_TZ")))
        return;
    const QString drug = currentCode();
    if (drug.isEmpty())
        return;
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
    if (frame->Print())
        MsgBox(this, QStringLiteral("打印完成！"), kHint, mb::Ok);
}

void TFormKc005::tbPrintFormatClick() { OpenPrintFormatSetup(dm_, QStringLiteral("BB"), kFormat); }

std::optional<QVariant> TFormKc005::PrintValue(const QString& name) const
{
    if (name == u"起始日期")
        return result_.periodStartText;
    if (name == u"截止日期")
        return result_.periodEndText;
    if (name == u"部门")
        return reports::NameOfCode(departments_, DBLookupComboboxEh_BM->currentData().toString());
    if (name == u"仓库")
        return reports::NameOfCode(warehouses_, DBLookupComboboxEh_CK->currentData().toString());
    return std::nullopt;
}

void TFormKc005::keyPressEvent(QKeyEvent* event)
{
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TReportForm::keyPressEvent(event);
}
