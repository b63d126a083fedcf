/*
 * Joins two grids: a filtered medicine list above and, for the list's current medicine, its
 * purchase price lines for a period below. Filter input refills drugs_, which the list shows
 * through drugModel_; a run takes the list's current row, fills the result table and keeps the
 * stock as footer text. Print and export do nothing until a run has set analysed_. The constructor
 * depends on its order: the list is searched before its model exists, and the row-change signal is
 * connected only after the model is set.
 */
#include "CG103Form.h"

#include "PriceAnalysis.h"

#include "base/DateHelpers.h"
#include "docs/Rounding.h"
#include "lists/ListPaging.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>

namespace purchasing {

namespace {
const QString kCaption = QStringLiteral("药品进价分析表");

// Decides what the list shows as well as its titles: the constructor hides each column that has no
// entry here.
const QList<QPair<QString, QString>>& drugColumns()
{
    static const QList<QPair<QString, QString>> c = {
        {"BM", "药品编码"}, {"MC", "药品名称"}, {"GG", "规格"},     {"JXMC", "剂型"}, {"CDMC", "产地"},
        {"SCCJ", "生产厂家"}, {"PZWH", "批准文号"}, {"JLDW", "单位"}, {"LSJ", "零售价"},
    };
    return c;
}
}  // namespace

TFormCG103::TFormCG103(QWidget* owner, TFormDM& dm)
    : TReportForm(owner, dm, QStringLiteral("FormCG103"), kCaption), dm_(dm), drugs_(dm.MainConnection)
{
    tbHZ = frame->btRun;
    tbDC = frame->btExport;
    tbPrint = frame->btPrint;
    tbExit = frame->btExit;
    DBGridEh2 = frame->grid;
    DBGridEh2->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frame->table().AddColumns(PriceHistoryColumns());
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 1;
    frame->printOptions.TitleAlign = 1;
    frame->exportTitle = kCaption;
    frame->printOptions.Title = kCaption;

    // The period starts on 1 January of the session day's year, so a session day in mid-May gives
    // 1 January up to that day. Without a valid session date the computer's own date is used.
    const QDate today = dm.SessionDate.isValid() ? dm.SessionDate : QDate::currentDate();
    DateTimePicker1 = DateHelpers::NewDateBox(this, "DateTimePicker1", QDate(today.year(), 1, 1));
    DateTimePicker2 = DateHelpers::NewDateBox(this, "DateTimePicker2", today);
    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    DateHelpers::FillDatePresets(ComboBox_sd);
    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    ComboBox_FilterItems->setMaxVisibleItems(20);
    ComboBox_FilterItems->setFocusPolicy(Qt::ClickFocus);
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    CheckBox1 = new QCheckBox(QStringLiteral("按[药品名称]分析"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    DBEdit1 = new QLineEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setReadOnly(true);
    DBEdit1->setFocusPolicy(Qt::ClickFocus);
    frame->addBox(QStringLiteral("日期范围："), DateTimePicker1);
    frame->addBox(QStringLiteral("至"), DateTimePicker2);
    frame->boxes->addWidget(ComboBox_sd);
    frame->addBox(QStringLiteral("过    滤："), ComboBox_FilterItems);
    frame->boxes->addWidget(Edit_FilterContent);
    frame->boxes->addWidget(CheckBox1);
    frame->addBox(QStringLiteral("零售价："), DBEdit1);
    frame->boxes->addStretch();

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->view()->setToolTip(QStringLiteral("双击查询"));
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    Splitter1 = new QSplitter(Qt::Vertical, frame);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // replaceWidget hands back the layout item that held the grid, and the caller owns it. The
    // delete frees that item only; the grid itself lives on and moves into the splitter below.
    delete frame->layout()->replaceWidget(DBGridEh2, Splitter1);
    Splitter1->addWidget(DBGridEh1);
    Splitter1->addWidget(DBGridEh2);
    Splitter1->setOpaqueResize(true);
    // Index 1 is the lower grid. The call has no effect for an index without a widget, so it must
    // follow the two addWidget calls.
    Splitter1->setStretchFactor(1, 2);
    frame->showTable();

    FillDrugSearchFields(ComboBox_FilterItems);
    // findText gives -1 when the entry is missing; max turns that into 0, so the first field is
    // chosen instead of none.
    ComboBox_FilterItems->setCurrentIndex(std::max(0, ComboBox_FilterItems->findText(QStringLiteral("全部"))));
    // The first list as if typed: enabled medicines, whatever ForcePage says.
    searchDrugs(2);
    // Made after the first search. Until then searchDrugs sees a null model and leaves the view
    // alone.
    drugModel_ = std::make_unique<RowSetModel>(drugs_);
    DBGridEh1->setModel(drugModel_.get());
    for (GridColumn& c : DBGridEh1->columns()) {
        c.visible = false;
        for (const auto& [field, title] : drugColumns())
            if (c.field.compare(field, Qt::CaseInsensitive) == 0) {
                c.visible = true;
                c.title = title;
            }
    }
    DBGridEh1->applyColumns();
    // Called by hand because the row-change signal is not connected yet; otherwise the price box
    // would start empty.
    currentDrugChanged();

    // Takes the frame's own handlers off the two buttons. Left on, a click would also run the
    // frame's print or export, past the analysed_ check of the handlers connected next.
    disconnect(tbPrint, nullptr, frame, nullptr);
    disconnect(tbDC, nullptr, frame, nullptr);
    connect(tbPrint, &QPushButton::clicked, this, &TFormCG103::tbPrintClick);
    connect(tbDC, &QPushButton::clicked, this, &TFormCG103::tbDCClick);
    connect(ComboBox_sd, &QComboBox::activated, this, [this] { ComboBox_sdChange(); });
    // Clearing emits textChanged only when there was text. Changing the field with an empty box
    // therefore starts no search, and under ForcePage the list stays as it is until Enter.
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this, [this] { Edit_FilterContent->clear(); });
    // This handler and the next read ForcePage when the event comes, so just one of them searches:
    // on each change of the text, or on Enter.
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, [this] {
        if (!dm_.Settings.ForcePage)
            searchDrugs(2);
    });
    connect(Edit_FilterContent, &QLineEdit::returnPressed, this, [this] {
        if (dm_.Settings.ForcePage)
            searchDrugs(0);
    });
    // A view gets a new selection model with setModel, so this connection has to come after it and
    // would be lost if another model were set.
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { currentDrugChanged(); });
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { tbHZClick(); });
}

// drugModel_ and drugs_ are members and are destroyed right after this body, while child widgets
// go later, in the QObject base. The explicit delete keeps the grid from outliving the model it
// points to.
TFormCG103::~TFormCG103()
{
    // The list's grid goes before its model and rows.
    delete DBGridEh1;
}

void TFormCG103::ComboBox_sdChange()
{
    DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), dm_.SessionDate, DateTimePicker1, DateTimePicker2);
}

void TFormCG103::searchDrugs(int mode)
{
    SearchDrugs(dm_, drugs_, ComboBox_FilterItems->currentText(), Edit_FilterContent->text(), mode);
    if (!drugModel_)
        return;
    drugModel_->refresh();
    if (drugs_.count() > 0)
        DBGridEh1->view()->setCurrentIndex(drugModel_->index(0, 0));
    // Called directly as well, so that the price box is blanked when the search found nothing and
    // no row is made current.
    currentDrugChanged();
}

int TFormCG103::currentDrug() const
{
    // A row outside drugs_ falls back to the first one: a current row of 7 with 5 medicines gives
    // 0, and an empty list gives -1.
    const int row = DBGridEh1->view()->currentIndex().row();
    if (row >= 0 && row < drugs_.count())
        return row;
    return drugs_.count() > 0 ? 0 : -1;
}

void TFormCG103::currentDrugChanged()
{
    const int row = currentDrug();
    DBEdit1->setText(row >= 0 ? QString::number(drugs_.value(row, QStringLiteral("LSJ")).toDouble(), 'f', 2) : QString());
}

void TFormCG103::tbHZClick()
{
    const int row = currentDrug();
    const QString code = row >= 0 ? drugs_.value(row, QStringLiteral("BM")).toString() : QString();
    const QString name = row >= 0 ? drugs_.value(row, QStringLiteral("MC")).toString() : QString();
    {
        WaitCursor wait;
        table().Clear();
        // Back to the price order after a title click sorted the last one.
        table().rows().Sort(QString(), Qt::AscendingOrder);
        ReadPriceHistory(dm_, code, name, CheckBox1->isChecked(), DateTimePicker1->date(), DateTimePicker2->date(),
                         table());
        // The stock is looked up by code alone. It ignores the period, and it stays the chosen
        // medicine's stock when CheckBox1 widens the analysis to the name.
        stockFooter_ = FormatFloatText(12, dm_.Settings.QtyDecimals, false, AvailableStock(dm_, code)).trimmed();
        // Reached only when both reads have returned, so a first run that throws leaves print and
        // export off.
        analysed_ = true;
    }
    frame->showTable();
    frame->setFooters({{QStringLiteral("SL"), stockFooter_}});
}

void TFormCG103::tbPrintClick()
{
    if (!analysed_)
        return;
    // Put together at each print, so it carries the session date of the printing and not of the
    // run.
    frame->printOptions.FooterText = QStringLiteral("制表日期：") +
        (dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate()).toString(QStringLiteral("yyyy-MM-dd"));
    frame->Print();
}

void TFormCG103::tbDCClick()
{
    if (analysed_)
        frame->Export();
}

void TFormCG103::keyPressEvent(QKeyEvent* event)
{
    // A true result means the key was used to move the focus, so the base class must not see it
    // again.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TReportForm::keyPressEvent(event);
}

}  // namespace purchasing
