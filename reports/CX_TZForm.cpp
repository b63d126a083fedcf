/*
 * Shows the stock ledger of one medicine and batch, and offers two corrections based on it. The
 * search box fills drugs_, the current medicine fills batches_, and tbHZClick combines both lists
 * with the department, warehouse and date boxes into a request whose ledger the frame shows in
 * pages. state_ describes the last ledger that opened and is handed to both corrections. A run
 * that fails leaves the earlier state_ in place but empties the table, so the corrections test the
 * table as well.
 */
#include "CX_TZForm.h"

#include "StockLedgerCorrections.h"
#include "StockReportFilters.h"

#include "session/DMForm.h"
#include "ui/WindowRegistry.h"
#include "lists/ListPaging.h"
#include "lists/Pickers.h"
#include "report/ResultTable.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "docs/Rounding.h"
#include "ui/InputQueryText.h"
#include "ui/MsgUtils.h"
#include "docs/Balances.h"  // PostingError
#include "session/Rights.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>

using reports::LedgerRow;

namespace {
// Marks "all" both as the data of the entries in the department and warehouse boxes and as the
// value sent in the request.
const QString kAll = QStringLiteral("%");
const QString kCaption = QStringLiteral("药品进销存台帐");

// The medicine list's columns: shown with their titles; the others are read but hidden.
const QList<QPair<QString, QString>>& drugColumns()
{
    // Supplies titles and visibility only. The constructor walks the grid's own columns and looks
    // each one up here, so the order of this list does not move a column.
    static const QList<QPair<QString, QString>> c = {
        {"BM", "药品编码"}, {"TM", "药品条码"}, {"MC", "药品名称"}, {"GG", "规格"},
        {"JXMC", "剂型"},   {"SCCJ", "生产厂家"}, {"JLDW", "单位"},
    };
    return c;
}

// Makes a list that selects whole rows and cannot be edited, which leaves the double click free to
// run the query.
DataGrid* listGrid(QWidget* parent, const char* name, const QString& hint)
{
    auto* g = new DataGrid(parent);
    g->setObjectName(QLatin1String(name));
    g->view()->setToolTip(hint);
    g->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    return g;
}
}  // namespace


TFormCX_TZ::TFormCX_TZ(QWidget* owner, TFormDM& dm)
    : TReportForm(owner, dm, QStringLiteral("FormCX_TZ"), kCaption), dm_(dm), departments_(dm.MainConnection),
      warehouses_(dm.MainConnection), drugs_(dm.MainConnection), batches_(dm.MainConnection)
{
    DBGridEh2 = frame->grid;
    DBGridEh2->view()->setToolTip(QStringLiteral("双击－打开单据"));
    DBGridEh2->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frame->table().AddColumns(reports::StockLedgerColumns());
    // A tab's window is the main window: the print names the ledger itself.
    frame->printOptions.Title = kCaption;
    frame->printOptions.PaperSize = 8;
    frame->printOptions.Orientation = 1;
    frame->printOptions.TitleAlign = 1;
    frame->printOptions.HeaderAlign = 0;
    frame->exportTitle = kCaption;

    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    DBLookupComboboxEh_CK = new QComboBox(this);
    DBLookupComboboxEh_CK->setObjectName(QStringLiteral("DBLookupComboboxEh_CK"));
    DateTimePicker1 = reports::DateBox(this, "DateTimePicker1");
    DateTimePicker2 = reports::DateBox(this, "DateTimePicker2");
    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Only the ends of the range are used: 1 when a run starts and 16 when it is complete. A
    // failed or refused run leaves the bar at 1.
    ProgressBar1->setRange(1, 16);
    ProgressBar1->setValue(1);
    tbUpdateKC = reports::ReportButton(this, QStringLiteral("更新库存[&U]"), "tbUpdateKC");
    tbUpdateCB = reports::ReportButton(this, QStringLiteral("重摊成本[&C]"), "tbUpdateCB");
    for (QPushButton* b : {tbUpdateKC, tbUpdateCB})
        frame->addButton(b);
    connect(tbUpdateKC, &QPushButton::clicked, this, &TFormCX_TZ::tbUpdateKCClick);
    connect(tbUpdateCB, &QPushButton::clicked, this, &TFormCX_TZ::tbUpdateCBClick);
    QHBoxLayout* boxes = frame->boxes;
    frame->addBox(QStringLiteral("部门："), DBLookupComboboxEh_BM);
    frame->addBox(QStringLiteral("仓库："), DBLookupComboboxEh_CK);
    frame->addBox(QStringLiteral("日期："), DateTimePicker1);
    frame->addBox(QStringLiteral("至"), DateTimePicker2);
    frame->addBox(QStringLiteral("查找："), ComboBox_FilterItems);
    boxes->addWidget(Edit_FilterContent);
    boxes->addWidget(ProgressBar1);
    boxes->addStretch();

    // The medicine and batch lists beside the ledger.
    DBGridEh1 = listGrid(this, "DBGridEh1", QStringLiteral("双击查询"));
    DBGridEh3 = listGrid(this, "DBGridEh3", QStringLiteral("双击查询"));
    auto* lists = new QSplitter(Qt::Vertical, this);
    lists->addWidget(DBGridEh1);
    lists->addWidget(DBGridEh3);
    auto* split = new QSplitter(Qt::Horizontal, frame);
    split->addWidget(lists);
    // replaceWidget puts the splitter in the grid's place and returns the old layout item, which
    // the caller has to delete. The grid itself survives and moves into the splitter on the next
    // line.
    delete frame->layout()->replaceWidget(DBGridEh2, split);
    split->addWidget(DBGridEh2);
    // Pane 1 is the ledger, so it gets the extra width when the window grows.
    split->setStretchFactor(1, 3);

    // The session's date goes before the computer's clock. A day of 17 May opens the ledger for 1
    // to 17 May.
    const QDate today = dm.SessionDate.isValid() ? dm.SessionDate : QDate::currentDate();
    DateTimePicker1->setDate(QDate(today.year(), today.month(), 1));
    DateTimePicker2->setDate(today);

    LoadDepartmentLookup(dm, departments_, true, true, QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_BM, departments_, QStringLiteral("BM"), QStringLiteral("MC"));
    DBLookupComboboxEh_BM->setCurrentIndex(DBLookupComboboxEh_BM->findData(kAll));
    // Called by hand because the signal is connected only afterwards; it fills the warehouse box
    // for the first time.
    departmentChanged();
    connect(DBLookupComboboxEh_BM, &QComboBox::currentIndexChanged, this, [this] { departmentChanged(); });

    frame->showTable();

    // This list has no query behind it to bring columns, so they are declared here under the names
    // currentDrugChanged uses when it appends rows.
    for (const char* f : {"RKPH", "SCPH"}) {
        ResultColumn c;
        c.field = QString::fromLatin1(f);
        batches_.AddColumn(c);
    }
    batchModel_ = std::make_unique<RowSetModel>(batches_.rows());
    DBGridEh3->setModel(batchModel_.get());
    for (GridColumn& c : DBGridEh3->columns())
        c.title = c.field == QLatin1String("RKPH") ? QStringLiteral("入库批号") : QStringLiteral("生产批号");
    DBGridEh3->applyColumns();

    FillDrugSearchFields(ComboBox_FilterItems);
    // This first search runs while drugModel_ is still null. It only fills drugs_, so that the
    // model and the grid find their columns, and searchDrugs returns before touching the grid.
    searchDrugs();
    drugModel_ = std::make_unique<RowSetModel>(drugs_);
    DBGridEh1->setModel(drugModel_.get());
    for (GridColumn& c : DBGridEh1->columns()) {
        // Hidden unless listed: fields such as CB_FLAG are needed by the code but are not in
        // drugColumns().
        c.visible = false;
        for (const auto& [field, title] : drugColumns())
            if (c.field.compare(field, Qt::CaseInsensitive) == 0) {
                c.visible = true;
                c.title = title;
            }
    }
    DBGridEh1->applyColumns();
    currentDrugChanged();

    // The old text was meant for another field. Clearing it also searches again at once, unless
    // ForcePage makes the search wait for Enter.
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this, [this] { Edit_FilterContent->clear(); });
    // Exactly one of the next two handlers acts: with ForcePage off each change of the text
    // searches, with it on only Enter does.
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, [this] {
        if (!dm_.Settings.ForcePage)
            searchDrugs();
    });
    connect(Edit_FilterContent, &QLineEdit::returnPressed, this, [this] {
        if (dm_.Settings.ForcePage)
            searchDrugs();
    });
    // Must follow setModel, which gives the view a new selection model. Setting another model
    // later would lose this connection.
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { currentDrugChanged(); });
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { tbHZClick(); });
    connect(DBGridEh3->view(), &QTableView::doubleClicked, this, [this] { tbHZClick(); });
    connect(DBGridEh2->view(), &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { ledgerDoubleClicked(index.row()); });
}

TFormCX_TZ::~TFormCX_TZ()
{
    // The lists' grids go before their models and rows.
    delete DBGridEh1;
    delete DBGridEh3;
}

QString TFormCX_TZ::department() const
{
    const QString d = DBLookupComboboxEh_BM->currentData().toString();
    // A box without a current entry has empty data and counts as all departments.
    return d.isEmpty() ? kAll : d;
}

QString TFormCX_TZ::warehouse() const
{
    const QString w = DBLookupComboboxEh_CK->currentData().toString();
    // Without a department a warehouse has no meaning: department "%" with warehouse "01" still
    // gives "%".
    return department() == kAll || w.isEmpty() ? kAll : w;
}

void TFormCX_TZ::departmentChanged()
{
    const QString dept = department();
    // The loader takes an empty code, not "%", for all departments.
    LoadWarehouseLookup(warehouses_, dept == kAll ? QString() : dept, QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_CK, warehouses_, QStringLiteral("BM"), QStringLiteral("MC"));
    // The list has just been replaced, so the earlier warehouse is dropped and "all" is chosen.
    // Whoever sets both boxes must set the department first.
    DBLookupComboboxEh_CK->setCurrentIndex(DBLookupComboboxEh_CK->findData(kAll));
    DBLookupComboboxEh_CK->setEnabled(dept != kAll);
}

void TFormCX_TZ::searchDrugs()
{
    SearchDrugs(dm_, drugs_, ComboBox_FilterItems->currentText(), Edit_FilterContent->text(), 0);
    // True only during construction, before the grid has its model.
    if (!drugModel_)
        return;
    drugModel_->refresh();
    if (drugs_.count() > 0)
        DBGridEh1->view()->setCurrentIndex(drugModel_->index(0, 0));
    // The row can stay 0 while another medicine has moved into it, and then the selection signal
    // may not come. When the signal did come, the repeated call finds the same code and normally
    // returns early.
    currentDrugChanged();
}

int TFormCX_TZ::currentDrug() const
{
    const int row = DBGridEh1->view()->currentIndex().row();
    if (row >= 0 && row < drugs_.count())
        return row;
    // With rows but no current one the first medicine counts, and -1 means only that the list is
    // empty. Clearing the grid's selection is therefore not enough to stop a run.
    return drugs_.count() > 0 ? 0 : -1;
}

int TFormCX_TZ::currentBatch() const
{
    const int row = DBGridEh3->view()->currentIndex().row();
    // Falls back to the last row, the entry for all batches. With no rows this gives 0 - 1 = -1,
    // which tbHZClick takes as no batch.
    return row >= 0 && row < batches_.count() ? row : batches_.count() - 1;
}

void TFormCX_TZ::currentDrugChanged()
{
    const int row = currentDrug();
    const QString code = row >= 0 ? drugs_.value(row, QStringLiteral("BM")).toString() : QString();
    // Keeps the chosen batch when the same medicine is reported again. An empty batch list is
    // always read again.
    if (code == shownDrug_ && batches_.count() > 0)
        return;
    shownDrug_ = code;
    // Emptied even when no medicine is left, so that batches of the previous one cannot be chosen.
    batches_.Clear();
    if (row >= 0)
        for (const reports::LedgerBatch& b :
             reports::LedgerBatches(dm_.MainConnection, code, drugs_.value(row, QStringLiteral("CB_FLAG")).toString()))
            batches_.AppendRow({{QStringLiteral("RKPH"), b.receiptBatch}, {QStringLiteral("SCPH"), b.batch}});
    if (!batchModel_)
        return;
    batchModel_->refresh();
    // Starts on the last entry, the same one currentBatch falls back to.
    if (batches_.count() > 0)
        DBGridEh3->view()->setCurrentIndex(batchModel_->index(batches_.count() - 1, 0));
}

void TFormCX_TZ::tbHZClick()
{
    const int drug = currentDrug();
    if (drug < 0)
        return;
    reports::StockLedgerRequest req;
    req.medicine = drugs_.value(drug, QStringLiteral("BM")).toString();
    // Without a batch row both batch fields keep the request's defaults.
    if (const int b = currentBatch(); b >= 0) {
        req.receiptBatch = batches_.value(b, QStringLiteral("RKPH")).toString();
        req.batch = batches_.value(b, QStringLiteral("SCPH")).toString();
    }
    req.department = department();
    req.warehouse = warehouse();
    req.from = DateTimePicker1->date();
    req.to = DateTimePicker2->date();

    // Both ways out below restore the cursor, and before any message box. An early return added in
    // between would need its own restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ProgressBar1->setValue(1);
    // The old ledger goes before the read, so a failed or refused run leaves no rows and the
    // correction buttons do nothing.
    frame->table().Clear();
    frame->showTable();
    QString message;
    // A failed read ends the run with the driver's text; the ledger stays empty.
    try {
        auto ledger = std::make_shared<const reports::StockLedger>(dm_.MainConnection, dm_, req,
                                                                   dm_.Settings.PriceDecimals);
        message = ledger->message();
        if (message.isEmpty()) {
            // Copied first, because the next call moves the ledger pointer away and leaves it
            // null.
            const reports::StockLedgerState state = ledger->state();
            // A busy medicine's ledger is read as the grid scrolls, not whole.
            frame->showPages(std::make_unique<reports::LedgerPages>(std::move(ledger)));
            // Set only once the new ledger is on screen; a refusal or an exception before this
            // point leaves the earlier state.
            state_ = state;
            frame->printOptions.PageHeader = QStringLiteral("药品编码：") + req.medicine + QStringLiteral("  药品名称：") +
                                             drugs_.value(drug, QStringLiteral("MC")).toString();
            frame->printOptions.FooterText =
                QStringLiteral("日期:") + state_.startText + QStringLiteral("至") + state_.endText;
        }
    } catch (const db::DbError& e) {
        QApplication::restoreOverrideCursor();
        frame->table().Clear();
        frame->showTable();
        ShowErrorBox(this, e.message());
        return;
    }
    QApplication::restoreOverrideCursor();
    if (!message.isEmpty()) {
        MsgBox(this, message, QStringLiteral("提示："), mb::IconWarning);
        return;
    }
    if (frame->model() && frame->model()->rowCount() > 0)
        DBGridEh2->view()->setCurrentIndex(frame->model()->index(0, 0));
    ProgressBar1->setValue(16);
}

void TFormCX_TZ::keyPressEvent(QKeyEvent* event)
{
    // Enter moves on (after the search box has searched on it).
    if (EnterToNextControl(this, focusWidget(), event->key(), dm_.HotKeyCommand))
        return;
    TReportForm::keyPressEvent(event);
}

void TFormCX_TZ::ledgerDoubleClicked(int row)
{
    const ResultTable& t = frame->table();
    // A totals row belongs to no document, and a row outside the table has nothing to open.
    if (row < 0 || row >= t.count() || t.isTotalsRow(row))
        return;
    WindowRegistry::OpenBillForm(t.value(row, QStringLiteral("LX")).toString(), t.value(row, QStringLiteral("ID")).toString(),
                                 0);
}

void TFormCX_TZ::ShowForMedicine(const QString& department, const QString& warehouse, const QDate& from,
                                 const QDate& to, const QString& drugCode, const QString& batch)
{
    // Every box takes the caller's value, "%" too: an open ledger keeps nothing of its last run.
    const QString dept = department.isEmpty() ? kAll : department;
    // Goes before the warehouse, since a changed department refills that box and sets it back to
    // "all".
    DBLookupComboboxEh_BM->setCurrentIndex(DBLookupComboboxEh_BM->findData(dept));
    // For all departments the warehouse box is disabled and warehouse() answers "%" anyway.
    if (dept != kAll)
        DBLookupComboboxEh_CK->setCurrentIndex(DBLookupComboboxEh_CK->findData(warehouse.isEmpty() ? kAll : warehouse));
    // An invalid date leaves the box as it was.
    if (from.isValid())
        DateTimePicker1->setDate(from);
    if (to.isValid())
        DateTimePicker2->setDate(to);
    // Comes before the text, because changing the field clears the search box.
    ComboBox_FilterItems->setCurrentIndex(ComboBox_FilterItems->findText(QStringLiteral("编码")));
    Edit_FilterContent->setText(drugCode);
    // With ForcePage off, setText has already searched through textChanged; with it on, nothing
    // has searched yet.
    if (dm_.Settings.ForcePage)
        searchDrugs();
    // The medicine of that code, though the search also finds codes that contain it; without it
    // (beyond the page, or hidden from the operator) nothing runs rather than another medicine.
    int found = -1;
    // Looks for the exact code: for 100 among the rows 2100, 1005, 100 it stops with found = 2.
    for (int r = 0; r < drugs_.count() && found < 0; ++r)
        if (drugs_.value(r, QStringLiteral("BM")).toString() == drugCode)
            found = r;
    if (found < 0) {
        // Returns without a run, because tbHZClick would fall back to the first row of the list.
        DBGridEh1->view()->setCurrentIndex({});
        return;
    }
    DBGridEh1->view()->setCurrentIndex(drugModel_->index(found, 0));
    // Needed when the row was already current and no signal came; the batches must be those of
    // this medicine before one is looked up.
    currentDrugChanged();
    int entry = batches_.count() - 1;  // "全部"
    // The first row with this batch wins. With four rows entry starts at 3; a match in row 1 makes
    // it 1, and no match leaves the ledger on all batches.
    if (!batch.isEmpty() && batch != kAll)
        for (int r = 0; r < batches_.count(); ++r)
            if (batches_.value(r, QStringLiteral("SCPH")).toString().compare(batch, Qt::CaseInsensitive) == 0) {
                entry = r;
                break;
            }
    if (entry >= 0)
        DBGridEh3->view()->setCurrentIndex(batchModel_->index(entry, 0));
    tbHZClick();
}

namespace {
const QString kHint = QStringLiteral("提示：");
}

void TFormCX_TZ::tbUpdateKCClick()
{
    // state_ is empty until a ledger has opened, and the table is empty after a run that failed.
    if (state_.medicine.isEmpty() || frame->table().count() == 0)
        return;
    // A true result means stop: the operator may not make this correction.
    if (CheckOtherRight(dm_, this, QStringLiteral("KCTZ")))
        return;
    const int drug = currentDrug();
    const QString costMethod = drug >= 0 ? drugs_.value(drug, QStringLiteral("CB_FLAG")).toString() : QString();
    // Asked before the confirmation, so nobody confirms an update that would be refused.
    if (const QString refusal = reports::OverwriteRefusal(state_, costMethod); !refusal.isEmpty()) {
        MsgBox(this, refusal, kHint, mb::IconWarning);
        return;
    }
    // The second button, No, is the default, so a stray Enter does not overwrite stock.
    if (MsgBox(this, QStringLiteral("您确信要以台帐中的结存数量.均价.金额更新库存明细(动态)表吗?"), kHint,
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    QString log, refusal;
    try {
        log = reports::OverwriteStockRow(dm_.MainConnection, dm_.Settings.PriceDecimals, state_,
                                         DBLookupComboboxEh_CK->currentText());
    } catch (const PostingError& e) {
        // Only kept here and shown further down, because a message box inside the handler would
        // come before the common end of the attempt.
        refusal = e.text();
    } catch (const db::DbError& e) {
        ShowErrorBox(this, e.message());
        return;
    }
    // Told after the transaction has ended.
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, kHint, mb::IconWarning);
        return;
    }
    // Reached only after the stock row was written, so refused and failed attempts leave no entry
    // here.
    dm_.WriteSystemLog(log);
}

void TFormCX_TZ::tbUpdateCBClick()
{
    const ResultTable& t = frame->table();
    if (state_.medicine.isEmpty() || t.count() == 0)
        return;
    if (CheckOtherRight(dm_, this, QStringLiteral("KCTZ")))
        return;
    int row = DBGridEh2->view()->currentIndex().row();
    // Without a usable current row the first ledger row is the target.
    if (row < 0 || row >= t.count())
        row = 0;
    // Names the line by kind, number and batch instead of by row, since row positions may change
    // once the ledger is read again.
    reports::ReapportionTarget target;
    target.LX = t.value(row, QStringLiteral("LX")).toString();
    target.ID = t.value(row, QStringLiteral("ID")).toString();
    target.SCPH = t.value(row, QStringLiteral("SCPH")).toString();
    QString refusal;
    try {
        // Checked before the cost is asked for, so the operator does not type a value for a
        // document that cannot be changed.
        refusal = reports::ReapportionRefusal(dm_.MainConnection, target);
    } catch (const db::DbError& e) {
        ShowErrorBox(this, e.message());
        return;
    }
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, kHint, mb::IconWarning);
        return;
    }
    // Proposes the average cost of the line above: row 5 offers the value of row 4, while row 0
    // has none above and offers its own. A null cost gives an empty box.
    const QVariant above = t.value(row > 0 ? row - 1 : row, QStringLiteral("CBJJ"));
    QString typed = above.isNull() ? QString() : FloatToGeneralText(above.toDouble());
    if (!InputQueryText(QStringLiteral("重新分摊成本"), QStringLiteral("请输入新分摊的成本均价："), false, typed))
        return;
    double cost = 0;
    // Text that is not a number ends the action here, with nothing written.
    if (!TryTextToFloat(this, typed, QStringLiteral("成本均价"), cost))
        return;
    QString log, failure;
    try {
        // Both kinds of exception end up in failure, so a refusal and a database error are told in
        // the same box with their own reason.
        log = reports::ReapportionCost(dm_.MainConnection, dm_.Settings.PriceDecimals, state_, target, cost);
    } catch (const PostingError& e) {
        failure = e.text();
    } catch (const db::DbError& e) {
        failure = e.message();
    }
    // Every box after the transaction has ended.
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("重新分摊成本失败！"), failure, kHint, mb::IconWarning);
        return;
    }
    dm_.WriteSystemLog(log);
    MsgBox(this, QStringLiteral("重新分摊成本成功！"), kHint, 0);
    // The rows on screen still show the old costs, and state_ must be renewed before another
    // correction.
    tbHZClick();
    const ResultTable& again = frame->table();
    // Returns to the first row of the corrected document. If the new ledger does not contain it,
    // the cursor stays where tbHZClick put it.
    for (int r = 0; r < again.count(); ++r)
        if (again.value(r, QStringLiteral("LX")).toString().compare(target.LX, Qt::CaseInsensitive) == 0 &&
            again.value(r, QStringLiteral("ID")).toString().compare(target.ID, Qt::CaseInsensitive) == 0) {
            DBGridEh2->view()->setCurrentIndex(frame->model()->index(r, 0));
            break;
        }
}
