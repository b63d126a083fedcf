/*
 * Builds the batch window and keeps its two grids in step. btRetrieveClick queries the batches of
 * the chosen period and showBatches binds them; a change of the current row or of the display type
 * then leads to showVouchers, which queries that batch's vouchers. Each query fills a new RowSet
 * that is swapped in, and the replaced one has to outlive the model that reads it. Add and edit
 * query again after their dialog, while delete takes the row out of the loaded list. Before the
 * first retrieve there is no batch model, and export, print and goToBatch then do nothing.
 */
#include "DJQ_MainForm.h"

#include "DJQ_AddForm.h"
#include "DJQ_OptionForm.h"
#include "VoucherRules.h"

#include "base/DateHelpers.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "print/TablePrint.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("代金券管理");

struct Title {
    const char* field;
    const char* title;
};
// The order of the entries is the order of the columns on screen; a field missing here stays
// hidden in the batch grid.
const Title kBatchTitles[] = {
    {"PH", "批号"},       {"MC", "代金券名称"}, {"RQ", "发行日期"}, {"SL", "发行数量"}, {"MZ", "面值"},
    {"QH", "起始号码"},   {"ZH", "截止号码"},   {"QQ", "起始效期"}, {"ZQ", "截止效期"}, {"CZY", "操作员"},
    {"BZ", "备注"},
};
const Title kVoucherTitles[] = {{"HM", "代金券编号"}, {"ID", "销售单编号"}};

// Shows the listed columns in order with their titles, the others hidden, dates as dates.
void titleColumns(DataGrid* grid, RowSet& rows, const Title* titles, int count)
{
    // Both grids come through here, so a date field that the row set lacks gives -1 and is passed
    // over.
    for (const char* date : {"RQ", "QQ", "ZQ"})
        if (const int i = rows.columnIndex(QLatin1String(date)); i >= 0) {
            // Edits a copy of the column's display and hands it back, which keeps its other
            // settings.
            RowSet::Column::Display d = rows.columns()[i].display;
            d.format = QStringLiteral("yyyy-MM-dd");
            rows.SetDisplay(i, d);
        }
    QList<GridColumn>& columns = grid->columns();
    // Everything is hidden first, so that only the fields found in titles are shown again below.
    for (GridColumn& c : columns)
        c.visible = false;
    auto* header = grid->view()->horizontalHeader();
    int place = 0;
    for (int k = 0; k < count; ++k) {
        const int i = grid->columnOf(QLatin1String(titles[k].field));
        if (i < 0)
            continue;
        columns[i].title = QString::fromUtf8(titles[k].title);
        columns[i].visible = true;
        columns[i].readOnly = true;
        if (columns[i].field.compare(QLatin1String("MZ"), Qt::CaseInsensitive) == 0)
            columns[i].decimals = 2;
        // moveSection works on visual positions, and each move shifts the sections in between, so
        // the present position is looked up every time. place grows only for fields that were
        // found: without MC, the third entry RQ lands in place 1 and no gap is left.
        header->moveSection(header->visualIndex(i), place++);
    }
    grid->applyColumns();
}

QAction* action(QToolBar* bar, const char* name, const QString& caption)
{
    QAction* a = bar->addAction(caption);
    a->setObjectName(QLatin1String(name));
    return a;
}

}  // namespace

// Nothing is queried here: both row sets are created unopened, and the grids get their models only
// from showBatches and showVouchers.
TFormDJQ_Main::TFormDJQ_Main(QWidget* owner, TFormDM& dm)
    : TChildForm(owner, QStringLiteral("FormDJQ_Main"), kCaption), dm_(dm),
      batches_(std::make_unique<RowSet>(dm.MainConnection)), vouchers_(std::make_unique<RowSet>(dm.MainConnection))
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btRetrieve = action(ToolBar1, "btRetrieve", QStringLiteral("汇总[&H]"));
    btAdd = action(ToolBar1, "btAdd", QStringLiteral("新增[&A]"));
    btEdit = action(ToolBar1, "btEdit", QStringLiteral("编辑[&E]"));
    btDelete = action(ToolBar1, "btDelete", QStringLiteral("删除[&D]"));
    btOption = action(ToolBar1, "btOption", QStringLiteral("选项[X]"));
    btExport = action(ToolBar1, "btExport", QStringLiteral("导出[&O]"));
    btPrint = action(ToolBar1, "btPrint", QStringLiteral("打印[&P]"));
    btExit = action(ToolBar1, "btExit", QStringLiteral("退出[&E]"));

    // Without a session date the computer's date stands in. The period starts as 1 January of that
    // year up to that day, for instance 2024-01-01 to 2024-05-17.
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* p = new QHBoxLayout(panel);
    p->addWidget(new QLabel(QStringLiteral("发行日期："), panel));
    DateTimePicker1 = DateHelpers::NewDateBox(panel, "DateTimePicker1", QDate(today.year(), 1, 1));
    p->addWidget(DateTimePicker1);
    p->addWidget(new QLabel(QStringLiteral("至"), panel));
    DateTimePicker2 = DateHelpers::NewDateBox(panel, "DateTimePicker2", today);
    p->addWidget(DateTimePicker2);
    ComboBox_sd = new QComboBox(panel);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    DateHelpers::FillDatePresets(ComboBox_sd);
    p->addWidget(ComboBox_sd);
    p->addSpacing(16);
    p->addWidget(new QLabel(QStringLiteral("显示类型："), panel));
    cbType = new QComboBox(panel);
    cbType->setObjectName(QStringLiteral("cbType"));
    // showVouchers filters by the index of these entries (1 unused, 2 used), so their order must
    // not change without it.
    cbType->addItems({QStringLiteral("全部"), QStringLiteral("未使用"), QStringLiteral("已使用")});
    p->addWidget(cbType);
    p->addStretch(1);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // With cell editing off, a double click is free to open the edit dialog.
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* right = new QWidget(this);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    Label_Total = new QLabel(right);
    Label_Total->setObjectName(QStringLiteral("Label_Total"));
    DBGridEh2 = new DataGrid(right);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh2->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    rl->addWidget(Label_Total);
    rl->addWidget(DBGridEh2, 1);
    auto* split = new QSplitter(this);
    split->addWidget(DBGridEh1);
    split->addWidget(right);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ToolBar1);
    layout->addWidget(panel);
    layout->addWidget(split, 1);
    mnemonics()->addToolBar(ToolBar1);

    // Connected after the boxes are filled, because adding the first item to an empty combo box
    // already changes its index and would start showVouchers during construction.
    connect(ComboBox_sd, &QComboBox::currentIndexChanged, this, &TFormDJQ_Main::ComboBox_sdChange);
    connect(cbType, &QComboBox::currentIndexChanged, this, &TFormDJQ_Main::showVouchers);
    connect(btRetrieve, &QAction::triggered, this, &TFormDJQ_Main::btRetrieveClick);
    connect(btAdd, &QAction::triggered, this, &TFormDJQ_Main::btAddClick);
    connect(btEdit, &QAction::triggered, this, &TFormDJQ_Main::btEditClick);
    connect(btDelete, &QAction::triggered, this, &TFormDJQ_Main::btDeleteClick);
    connect(btOption, &QAction::triggered, this, &TFormDJQ_Main::btOptionClick);
    connect(btExport, &QAction::triggered, this, &TFormDJQ_Main::btExportClick);
    connect(btPrint, &QAction::triggered, this, &TFormDJQ_Main::btPrintClick);
    connect(btExit, &QAction::triggered, this, &QWidget::close);
    // The clicked index is dropped; btEditClick asks currentBatch for the row.
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { btEditClick(); });
}

// Defined here because the header only declares RowSet, and unique_ptr needs the full type to
// delete it.
TFormDJQ_Main::~TFormDJQ_Main() = default;

void TFormDJQ_Main::ComboBox_sdChange()
{
    // Both pickers are handed over for the preset's range; the batch list itself waits for the
    // next btRetrieveClick.
    const QDate session = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), session, DateTimePicker1, DateTimePicker2);
}

void TFormDJQ_Main::btRetrieveClick()
{
    // Opened apart from batches_, so an exception from the query leaves the shown list as it was.
    auto fresh = std::make_unique<RowSet>(dm_.MainConnection);
    {
        WaitCursor busy;
        // The upper bound is the last second of the second date, so batches stamped during that
        // day are included. btAddClick counts on the order by PH.
        fresh->Open(QStringLiteral("select * from DJQ_ZB where RQ between :rq1 and :rq2 order by PH"),
                    {{QStringLiteral("rq1"), DateTimePicker1->date().startOfDay()},
                     {QStringLiteral("rq2"), QDateTime(DateTimePicker2->date(), QTime(23, 59, 59))}});
    }
    // After the swap, fresh holds the old rows, which the old model still reads until showBatches
    // replaces it. They are freed when this method returns; assigning to batches_ instead would
    // free them too early.
    batches_.swap(fresh);
    showBatches();
}

void TFormDJQ_Main::showBatches()
{
    // The old model is deleted only after the grid has received the new one, so the view is not
    // left with a dangling pointer.
    RowSetModel* old = batchModel_;
    batchModel_ = new RowSetModel(*batches_, this);
    DBGridEh1->setModel(batchModel_);
    delete old;
    titleColumns(DBGridEh1, *batches_, kBatchTitles, int(std::size(kBatchTitles)));
    // Qt gives a view a new selection model along with a new model, so this connection has to be
    // made again each time, and after setModel.
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFormDJQ_Main::showVouchers);
    if (batches_->count() > 0)
        goToBatch(0);
    else
        showVouchers();
}

// Falls back to row 0 when the list has rows but the grid has no current cell.
int TFormDJQ_Main::currentBatch() const
{
    if (batches_->count() == 0)
        return -1;
    const QModelIndex at = DBGridEh1->view()->currentIndex();
    return at.isValid() ? at.row() : 0;
}

void TFormDJQ_Main::goToBatch(int row)
{
    // Callers may pass -1 for an emptied list; the call then changes nothing, the voucher side
    // included.
    if (row < 0 || row >= batches_->count() || !batchModel_)
        return;
    // Column 0 is used if the rows have no MC.
    const int column = std::max(0, DBGridEh1->columnOf(QStringLiteral("MC")));
    DBGridEh1->view()->setCurrentIndex(batchModel_->index(row, column));
    // A move to another row already arrives here through currentRowChanged. The direct call covers
    // the case where the row number stays the same but the batch behind it is a different one.
    showVouchers();
}

void TFormDJQ_Main::showVouchers()
{
    const int row = currentBatch();
    auto fresh = std::make_unique<RowSet>(dm_.MainConnection);
    double faceValue = 0;
    if (row >= 0) {
        // Index 0 of the display type adds no condition and so lists used and unused vouchers
        // alike.
        QString sql = QStringLiteral("select * from DJQ_MX where PH=:ph");
        if (cbType->currentIndex() == 1)
            sql += QStringLiteral("\nand ZT=0");
        else if (cbType->currentIndex() == 2)
            sql += QStringLiteral("\nand ZT=1");
        sql += QStringLiteral("\norder by HM");
        fresh->Open(sql, {{QStringLiteral("ph"), batches_->value(row, QStringLiteral("PH"))}});
        faceValue = batches_->value(row, QStringLiteral("MZ")).toDouble();
    } else {
        // A query without rows still delivers the columns, so the empty grid gets its titles like
        // a filled one.
        fresh->Open(QStringLiteral("select * from DJQ_MX where 1=0"));
    }
    // Same order as for the batches: the old rows live on in fresh until the old model is deleted.
    vouchers_.swap(fresh);
    RowSetModel* old = voucherModel_;
    voucherModel_ = new RowSetModel(*vouchers_, this);
    DBGridEh2->setModel(voucherModel_);
    delete old;
    titleColumns(DBGridEh2, *vouchers_, kVoucherTitles, int(std::size(kVoucherTitles)));
    if (row < 0) {
        Label_Total->clear();
        return;
    }
    // Counts the rows after the display filter, so the total follows cbType: 20 used vouchers of a
    // batch at 50 give "( 共20 张 ; 面值 1000 )".
    const int n = vouchers_->count();
    Label_Total->setText(QStringLiteral("( 共") + QString::number(n) + QStringLiteral(" 张 ; 面值 ") +
                         vouchers::AmountText(n * faceValue) + QStringLiteral(" )"));
}

void TFormDJQ_Main::btAddClick()
{
    {
        TFormDJQ_Add dialog(this, dm_);
        dialog.exec();
    }
    btRetrieveClick();
    // The list is sorted by PH, so this selects the highest batch number in the period. An empty
    // list gives -1, which goToBatch ignores.
    goToBatch(batches_->count() - 1);
}

void TFormDJQ_Main::btEditClick()
{
    const int row = currentBatch();
    if (row < 0)
        return;
    QString batch;
    {
        TFormDJQ_Add dialog(this, dm_, batches_.get(), row);
        dialog.exec();
        // The dialog is asked for its row again because that may differ from the one it was opened
        // with. PH is kept as text since btRetrieveClick replaces the row set and row numbers may
        // shift.
        batch = batches_->value(dialog.row(), QStringLiteral("PH")).toString();
    }
    btRetrieveClick();
    // A batch whose new issue date lies outside the period is not found, and the first row chosen
    // by showBatches stays current.
    for (int r = 0; r < batches_->count(); ++r)
        if (batches_->value(r, QStringLiteral("PH")).toString() == batch) {
            goToBatch(r);
            break;
        }
}

void TFormDJQ_Main::btDeleteClick()
{
    const int row = currentBatch();
    if (row < 0)
        return;
    const QString batch = batches_->value(row, QStringLiteral("PH")).toString();
    // Asked before the confirmation so that the operator is not made to confirm a delete that will
    // be refused; DeleteVoucherBatch tests it again.
    if (vouchers::BatchHasUsedVoucher(dm_.MainConnection, batch)) {
        MsgBox(this, vouchers::UsedBatchText(), QStringLiteral("提示："), mb::IconWarning);
        return;
    }
    if (MsgBox(this, QStringLiteral("您确信要删除当前行吗?"), QStringLiteral("提示："),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    try {
        vouchers::DeleteVoucherBatch(dm_.MainConnection, batch);
    } catch (const vouchers::VoucherBatchError& e) {
        MsgBox(this, e.text(), QStringLiteral("提示："), mb::IconWarning);
        return;
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("删除失败！"), e.message(), QStringLiteral("提示："), mb::IconWarning);
        return;
    }
    // The database rows are gone by now, so the list is adjusted in place without a new query.
    batches_->Remove(row);
    batches_->MergeChangeLog();
    batchModel_->refresh();
    // Selects the batch that moved up into the gap, or the new last one: deleting row 4 of five
    // rows gives min(4, 3) = 3. When nothing is left this is -1, and the call below clears the
    // voucher side.
    goToBatch(std::min(row, batches_->count() - 1));
    if (batches_->count() == 0)
        showVouchers();
}

void TFormDJQ_Main::btOptionClick()
{
    TFormDJQ_Option dialog(this, dm_);
    dialog.exec();
}

void TFormDJQ_Main::btExportClick()
{
    if (!batchModel_)
        return;
    ExcelExportOptions options;
    options.Title = kCaption;
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    // The export follows the grid, so fields hidden by titleColumns are left out.
    options.Columns = VisibleColumns(*DBGridEh1->view());
    ExportDataSetToExcel(this, *batchModel_, options);
}

void TFormDJQ_Main::btPrintClick()
{
    if (!batchModel_)
        return;
    TablePrintOptions options;
    options.Title = kCaption;
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    options.FooterText = QStringLiteral("制表日期：") + today.toString(QStringLiteral("yyyy-MM-dd"));
    options.PaperSize = 9;
    options.TitleAlign = 1;
    PrintPreviewDataSet(this, options, *DBGridEh1);
}

void RegisterVoucherWindows()
{
    // FormDM is read when a window is opened, not at registration, so it has to be set only by
    // then.
    WindowRegistry::Register(QStringLiteral("TFormDJQ_Main"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormDJQ_Main(owner, *FormDM);
    });
    WindowRegistry::Register(QStringLiteral("TFormDJQ_Add"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormDJQ_Add(owner, *FormDM);
    });
    WindowRegistry::Register(QStringLiteral("TFormDJQ_Option"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormDJQ_Option(owner, *FormDM);
    });
}
