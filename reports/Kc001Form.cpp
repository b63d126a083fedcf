/*
 * Shows the stock summary by department, warehouse, category and further filters, and leads from a
 * medicine's row to its ledger and detail windows. Run reads the boxes into a request, sums the
 * whole result once for the footers and then shows it a page at a time. Typing in the search box
 * queries again from lastRequest_, not from the boxes, and keeps those footers. The drill-downs
 * and the ledger use the scope fields Run stored, while the two stock syncs read the department
 * box directly. summarised_ holds back searching, printing and exporting until a summary has
 * succeeded.
 */
#include "Kc001Form.h"

#include "StockReportFilters.h"
#include "StockRowActions.h"

#include "session/DMForm.h"
#include "session/InsuranceModules.h"
#include "session/Rights.h"
#include "ui/WindowRegistry.h"
#include "base/DateHelpers.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "docs/DocumentHelpers.h"
#include "lists/ListPaging.h"
#include "lists/Pickers.h"
#include "net/ApiService.h"
#include "print/PrintFormat.h"
#include "print/PrintFormatForms.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace reports;

namespace {

const QString kHint = QStringLiteral("提示：");
const QString kFormat = QStringLiteral("KC001");
// The extra cost column of the operator's layout.
const QString kExtraCost = QStringLiteral("[MLL]");

// One entry of the grid's context menu. item is both the action's object name and the key
// DrillDown searches by, window is the name in WindowRegistry, and args picks the argument list
// DrillDown builds for that window.
struct Drill {
    const char* item;
    const char16_t* caption;
    const char* window;
    enum Args { Full, Reservation, DeptAndCode, Batches } args;
};
// The menu, its enabling and DrillDown all run over this table, so a new entry needs a line here
// and, if no existing list suits its window, a new Args value with its case. item has to be
// unique: DrillDown stops at the first match.
const Drill kDrills[] = {
    {"RKJL", u"采购记录(&J)", "TFormCX_RKJL", Drill::Full},
    {"YDJL", u"预订记录(&Y)", "TFormCX_YDJL", Drill::Reservation},
    {"XSJL", u"销售记录(&X)", "TFormCX_XSJL", Drill::Full},
    {"JCJL", u"借出记录(&C)", "TFormKc104", Drill::Full},
    {"JRJL", u"借入记录(&R)", "TFormKc103", Drill::Full},
    {"KCFB", u"库存分布(&F)", "TFormKc006", Drill::DeptAndCode},
    {"PHMX", u"批号明细(&P)", "TFormKc004", Drill::Batches},
    {"ZSMMX", u"库存追溯码", "TFormKc009", Drill::Batches},
};

QPushButton* button(QWidget* parent, const char16_t* text, const char* name)
{
    return reports::ReportButton(parent, QString::fromUtf16(text), name);
}

QComboBox* combo(QWidget* parent, const char* name) { return reports::NamedCombo(parent, name); }

// The code of a box filled with names as text and codes as data.
QString code(const QComboBox* box) { return box->currentIndex() < 0 ? QStringLiteral("%") : box->currentData().toString(); }

// The codes are compared exactly, without trimming; this works because fillNames puts the same BM
// values into the box. A code not among the rows, such as "%" where no such row was loaded, gives
// an empty name.
QString trimmedName(const RowSet& rows, const QString& code)
{
    for (int r = 0; r < rows.count(); ++r)
        if (rows.value(r, QStringLiteral("BM")).toString() == code)
            return rows.value(r, QStringLiteral("MC")).toString().trimmed();
    return {};
}

// Clearing loses the previous choice, and the first added row becomes current, so callers select
// the entry they want afterwards.
void fillNames(QComboBox* box, const RowSet& rows)
{
    box->clear();
    for (int r = 0; r < rows.count(); ++r)
        box->addItem(rows.value(r, QStringLiteral("MC")).toString(), rows.value(r, QStringLiteral("BM")));
}

}  // namespace

// The order matters: the boxes exist before the tree's callback can read them, the stock right is
// known before the department list is loaded, and the boxes' signals are connected only after they
// are filled, so that filling them starts no search.
TFormKc001::TFormKc001(QWidget* owner, TFormDM& dm)
    : TReportForm(owner, dm, QStringLiteral("FormKc001"), QStringLiteral("药品库存汇总表")),
      dm_(dm), departments_(dm.MainConnection), warehouses_(dm.MainConnection)
{
    // These four are the frame's own buttons under this window's names, not new ones. Print and
    // export are given other handlers further down.
    tbHZ = frame->btRun;
    tbPrint = frame->btPrint;
    tbDC = frame->btExport;
    tbExit = frame->btExit;
    tbTZ = button(this, u"台帐[&T]", "tbTZ");
    tbBH = button(this, u"补货[&B]", "tbBH");
    tbDelete = button(this, u"删除[&D]", "tbDelete");
    tbPrintFormat = button(this, u"格式[&G]", "tbPrintFormat");
    tbBL = button(this, u"表栏[&B]", "tbBL");
    btnSyncStore = button(this, u"同步网店库存", "btnSyncStore");
    btnSyncInsure = button(this, u"同步医保库存", "btnSyncInsure");
    for (QPushButton* b : {tbTZ, tbBH, tbDelete, tbPrintFormat, tbBL, btnSyncStore, btnSyncInsure})
        frame->addButton(b);
    DBGridEh1 = frame->grid;

    DBLookupComboboxEh_BM = combo(this, "DBLookupComboboxEh_BM");
    DBLookupComboboxEh_CK = combo(this, "DBLookupComboboxEh_CK");
    ComboBox1 = combo(this, "ComboBox1");
    ComboBox_CCTJ = combo(this, "ComboBox_CCTJ");
    ComboBox_YXFL = combo(this, "ComboBox_YXFL");
    ComboBox_FilterItems = combo(this, "ComboBox_FilterItems");
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    QHBoxLayout* boxes = frame->boxes;
    const auto labelled = [this](const char16_t* label, QWidget* w) { frame->addBox(QString::fromUtf16(label), w); };
    labelled(u"部门：", DBLookupComboboxEh_BM);
    labelled(u"仓库：", DBLookupComboboxEh_CK);
    labelled(u"显示类型：", ComboBox1);
    labelled(u"存储条件：", ComboBox_CCTJ);
    labelled(u"营销分类：", ComboBox_YXFL);
    supplier_ = reports::AddSupplierBox(this, dm);
    Edit_GHSBM = supplier_.Edit_GHSBM;
    btChoiceGHS = supplier_.btChoiceGHS;
    stGHSMC = supplier_.stGHSMC;
    labelled(u"过滤：", ComboBox_FilterItems);
    boxes->addWidget(Edit_FilterContent);
    boxes->addStretch();

    // 7. The category tree beside the frame, filled without a summary.
    tv_lb = reports::AddCategoryTree(this, dm, [this](const QString& code) {
        // Must be stored before Run, which picks it up through request().
        CategoryCode = code;
        Run();
    });

    // 2. The operator's layout, with MLL among the cost columns; the empty result shows at once.
    frame->layoutKey = objectName();
    frame->table().AddColumns(StockSummaryColumns());
    frame->showTable();
    hideUnlaidColumns();
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setToolTip(QStringLiteral("双击－显示药品图例(片)"));
    // Default totals give the footers a form before the first summary; Run replaces them.
    frame->setFooters(StockSummaryFooters({}, dm.Settings.QtyDecimals));

    // 3. The print format; 4. the stock right.
    frame->printKey = kFormat;
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 1;
    frame->printVariables = [this](const report::VariableRequest& r) { return PrintValue(r.name); };
    loadPrintFormat();
    // Read before the next steps because both rights_ and the department list depend on it.
    AllStockDenied = CheckOtherRight(dm, nullptr, QStringLiteral("SEE_ALL_KC"));
    rights_ = MakeStockSummaryRights(dm, AllStockDenied);

    // 5. Departments; 6. the fixed lists.
    LoadDepartmentLookup(dm, departments_, true, AllStockDenied, QStringLiteral("ALL"));
    fillNames(DBLookupComboboxEh_BM, departments_);
    ComboBox1->addItems(StockSummaryDisplayTypes());
    // The index itself is sent as displayType, so the order of StockSummaryDisplayTypes is part of
    // its meaning; the window starts with the second type.
    ComboBox1->setCurrentIndex(1);
    // The first entry has to stay first: request() takes index 0 as no restriction and sends the
    // text of the later ones as the condition.
    ComboBox_CCTJ->addItems({QStringLiteral("全部"), QStringLiteral("常温"), QStringLiteral("阴凉"), QStringLiteral("冷藏"),
                             QStringLiteral("冷冻")});
    FillClassComboForFilter(dm, ComboBox_YXFL, QStringLiteral("药品营销分类"));
    ComboBox_YXFL->setCurrentIndex(0);
    FillDrugSearchFields(ComboBox_FilterItems);
    ComboBox_FilterItems->setCurrentIndex(0);

    PopupMenu1 = new QMenu(this);
    for (const Drill& d : kDrills) {
        const QString item = QLatin1String(d.item);
        // item is captured by value, since the loop's string is gone by the time the action is
        // triggered.
        QAction* a = PopupMenu1->addAction(QString::fromUtf16(d.caption), this, [this, item] { DrillDown(item); });
        a->setObjectName(item);
    }
    // Asked each time the menu opens: an entry whose window is not registered is greyed out rather
    // than failing on the click.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
        for (const Drill& d : kDrills)
            popupItem(QLatin1String(d.item))->setEnabled(WindowRegistry::Has(QLatin1String(d.window)));
    });
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area such as this view reports the position in viewport coordinates, so it is
    // mapped through the viewport; mapping through the view would shift the menu by the headers.
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGridEh1->view()->viewport()->mapToGlobal(at)); });
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        ShowDrugPicture(this, frame->table().value(index.row(), QStringLiteral("BM")).toString(), QString());
    });

    // There may be no insurance module at all, so the pointer is tested before it is asked.
    InsuranceModule* module = dm.Insurance();
    btnSyncInsure->setEnabled(module && module->OffersStockSync());

    // The print: the frame's plain table or the format, with the notice after a direct print.
    QObject::disconnect(tbPrint, nullptr, frame, nullptr);
    // The frame's own handler was disconnected just before; with both connected, one click would
    // print twice.
    connect(tbPrint, &QPushButton::clicked, this, &TFormKc001::tbPrintClick);
    // The export is wired again for the sake of the guard: before the first summary the click does
    // nothing.
    QObject::disconnect(tbDC, nullptr, frame, nullptr);
    connect(tbDC, &QPushButton::clicked, this, [this] {
        if (summarised_)
            frame->Export();
    });
    connect(tbTZ, &QPushButton::clicked, this, &TFormKc001::tbTZClick);
    connect(tbBH, &QPushButton::clicked, this, &TFormKc001::tbBHClick);
    connect(tbDelete, &QPushButton::clicked, this, &TFormKc001::tbDeleteClick);
    connect(tbPrintFormat, &QPushButton::clicked, this, &TFormKc001::tbPrintFormatClick);
    connect(tbBL, &QPushButton::clicked, this, &TFormKc001::tbBLClick);
    connect(btnSyncStore, &QPushButton::clicked, this, &TFormKc001::btnSyncStoreClick);
    connect(btnSyncInsure, &QPushButton::clicked, this, &TFormKc001::btnSyncInsureClick);
    connect(DBLookupComboboxEh_BM, &QComboBox::currentIndexChanged, this, &TFormKc001::departmentChanged);
    // Text typed for one field seldom suits another. Clearing a filled box also emits textChanged,
    // so searchChanged brings back the whole summary; an already empty box causes no query.
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, Edit_FilterContent, &QLineEdit::clear);
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, &TFormKc001::searchChanged);
    // If the list has no "%" entry, findData returns -1 and the box is left without a choice,
    // which code() also reads as "%".
    DBLookupComboboxEh_BM->setCurrentIndex(DBLookupComboboxEh_BM->findData(QStringLiteral("%")));
    // Called directly because setCurrentIndex emits nothing when the entry was already current,
    // and the warehouse box would then stay empty.
    departmentChanged();
}

// Looks for the layout under objectName(), the value given to frame->layoutKey. One stored row
// leaves the visibility to the operator's layout; without it the default columns are hidden again.
void TFormKc001::hideUnlaidColumns()
{
    const int stored = db::scalar(dm_.MainConnection,
                                  QStringLiteral("SELECT COUNT(*) FROM GG_TB_GS WHERE CZYBM=:c AND BBName=:b"),
                                  {{QStringLiteral("c"), dm_.OperatorCode}, {QStringLiteral("b"), objectName()}})
                           .toInt();
    if (stored != 0)
        return;
    for (const QString& field : StockSummaryHiddenColumns())
        if (const int i = DBGridEh1->columnOf(field); i >= 0)
            DBGridEh1->columns()[i].visible = false;
    DBGridEh1->applyColumns();
}

// Both Run and searchChanged show their rows through here, so the hidden defaults hold after
// either. A db::DbError passes through; both callers catch it.
void TFormKc001::showResult(const PagedQuery& query)
{
    // The grid's columns are laid anew over each result.
    frame->showPaged(query);
    hideUnlaidColumns();
}

// A key that EnterToNextControl has used to move the focus stops here; the others go on to the
// base class.
void TFormKc001::keyPressEvent(QKeyEvent* event)
{
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TReportForm::keyPressEvent(event);
}

// Finds the action by the object name set in the constructor; an unknown name gives null.
QAction* TFormKc001::popupItem(const QString& name) const { return PopupMenu1->findChild<QAction*>(name); }

// The department chosen in the box now. DeptCode is a different thing: it is the scope stored by
// the last Run.
QString TFormKc001::deptKey() const { return code(DBLookupComboboxEh_BM); }

// Warehouses belong to one department. Over all departments the box therefore holds the single
// entry "全部" and is locked; for a department such as "01" it is filled with that one's warehouses
// and opened.
void TFormKc001::departmentChanged()
{
    const QString dept = deptKey();
    DBLookupComboboxEh_CK->clear();
    if (dept == QLatin1String("%")) {
        DBLookupComboboxEh_CK->addItem(QStringLiteral("全部"), QStringLiteral("%"));
        DBLookupComboboxEh_CK->setEnabled(false);
    } else {
        LoadWarehouseLookup(warehouses_, dept, QStringLiteral("ALL"));
        fillNames(DBLookupComboboxEh_CK, warehouses_);
        DBLookupComboboxEh_CK->setEnabled(true);
    }
    // Starts again from all warehouses, so a warehouse of the previous department cannot remain in
    // the request. A missing entry leaves no choice, again read as "%".
    DBLookupComboboxEh_CK->setCurrentIndex(DBLookupComboboxEh_CK->findData(QStringLiteral("%")));
}

// Reads the boxes without changing anything; fields left out here keep the defaults of
// StockSummaryRequest.
StockSummaryRequest TFormKc001::request() const
{
    StockSummaryRequest r;
    r.deptCode = deptKey();
    r.deptName = trimmedName(departments_, r.deptCode);
    r.warehouseCode = code(DBLookupComboboxEh_CK);
    r.warehouseName = DBLookupComboboxEh_CK->currentText().trimmed();
    r.displayType = ComboBox1->currentIndex();
    // CategoryCode stays empty until a category is picked in the tree, which means all of them.
    r.categoryCode = CategoryCode.isEmpty() ? QStringLiteral("%") : CategoryCode;
    // Index 0 is the entry without a restriction, and -1 means no choice; both leave salesClass at
    // its default.
    if (ComboBox_YXFL->currentIndex() > 0)
        r.salesClass = ComboBox_YXFL->currentText();
    r.supplierCode = Edit_GHSBM->text().trimmed();
    if (ComboBox_CCTJ->currentIndex() > 0)
        r.storageCondition = ComboBox_CCTJ->currentText();
    return r;
}

void TFormKc001::Run()
{
    WaitCursor busy;
    const StockSummaryRequest r = request();
    const StockSummaryScope scope = StockSummaryScopeOf(r);
    // Kept for the drill-downs, the ledger and the title, so a box changed after the summary does
    // not alter what they open.
    DeptCode = scope.deptCode;
    DeptName = scope.deptName;
    WarehouseCode = scope.warehouseCode;
    WarehouseName = scope.warehouseName;
    ReportTitle = scope.title;
    StockSummaryTotals totals;
    try {
        // The footers from one pass over the whole result, a search typed before or not: they are
        // the summary's, and a search only narrows the rows shown. The grid then reads a page at a time.
        totals = SumStockSummary(dm_.MainConnection, rights_, r, ComboBox_FilterItems->currentText(), QString());
        // Both fields must be set before searched() is called: it builds its query from
        // lastRequest_ and takes the count from summaryCount_.
        lastRequest_ = r;
        summaryCount_ = totals.count;
        showResult(searched());
    } catch (const db::DbError& e) {
        // The driver's text, as the summary's failure; the result stays as it was read.
        ShowErrorBox(this, e.message());
        return;
    }
    // Reached only when the sums and the first page were read. After a failed first attempt
    // searching, printing and exporting stay off; after a later failure they stay on, with the
    // earlier totals and footers.
    summarised_ = true;
    // PrintValue hands these four to the print format, so they are kept as members.
    TotalKCJE = totals.KCJE;
    TotalPFJE = totals.PFJE;
    TotalLSJE = totals.LSJE;
    TotalHYJE = totals.HYJE;
    footers_ = StockSummaryFooters(totals, dm_.Settings.QtyDecimals);
    frame->printOptions.Title = ReportTitle;
    // The session's date is printed, not the computer's.
    frame->printOptions.FooterText = QStringLiteral("制表日期:") + DateHelpers::FormatDateDash(QDateTime(dm_.SessionDate, {}));
    // Set after the result is shown, as searchChanged does too.
    frame->setFooters(footers_);
    if (frame->table().count() > 0)
        DBGridEh1->view()->setCurrentIndex(frame->model()->index(0, 0));
}

// Uses the stored request, so boxes changed since the last Run have no effect on a search. With a
// summary of 320 rows and an empty search box, 320 is passed on and no count is run; with a search
// typed, knownCount keeps its default because fewer rows may match.
PagedQuery TFormKc001::searched() const
{
    PagedQuery q = StockSummaryQuery(dm_.MainConnection, rights_, lastRequest_, ComboBox_FilterItems->currentText(),
                                     Edit_FilterContent->text());
    // Without a search the count is the summary's own (-1: counted anew).
    if (Edit_FilterContent->text().isEmpty())
        q.knownCount = summaryCount_;
    return q;
}

void TFormKc001::searchChanged()
{
    // Before the first summary there is nothing to narrow. The typed text is not lost: Run shows
    // its rows through searched(), which reads it.
    if (!summarised_)
        return;
    // The same summary with the search; the footers keep the sums of the whole result.
    try {
        showResult(searched());
    } catch (const db::DbError& e) {
        ShowErrorBox(this, e.message());
        return;
    }
    // Showing a result comes before its footers, so the stored ones are put back after each
    // search.
    frame->setFooters(footers_);
}

// Stores the code and name of the current row for the calls that follow, so a caller must test the
// result before using them. With no current cell the row is -1; that, a row past the end and an
// empty code all give false.
bool TFormKc001::takeCurrentRow()
{
    const int row = DBGridEh1->view()->currentIndex().row();
    if (row < 0 || row >= frame->table().count())
        return false;
    CurrentYPBM = frame->table().value(row, QStringLiteral("BM")).toString();
    CurrentMC = frame->table().value(row, QStringLiteral("MC")).toString();
    return !CurrentYPBM.isEmpty();
}

void TFormKc001::DrillDown(const QString& item)
{
    if (!takeCurrentRow())
        return;
    // A name not in the table falls through the loop and does nothing.
    for (const Drill& d : kDrills) {
        if (item != QLatin1String(d.item))
            continue;
        // The purchase records show costs.
        if (item == QLatin1String("RKJL") && dm_.Settings.HideCost)
            return;
        // The windows get their arguments by position, so the order in each list is a contract
        // with the window. For PHMX with department 01, warehouse 02 and medicine 1001 the list is
        // 01, 02, 1001 and the medicine's name.
        QStringList args;
        switch (d.args) {
        case Drill::Full:
            args = {DeptCode, DeptName, WarehouseCode, WarehouseName, CurrentYPBM, CurrentMC, QStringLiteral("%")};
            break;
        case Drill::Reservation: args = {DeptCode, DeptName, CurrentYPBM, CurrentMC, QStringLiteral("%")}; break;
        case Drill::DeptAndCode: args = {DeptCode, CurrentYPBM}; break;
        case Drill::Batches: args = {DeptCode, WarehouseCode, CurrentYPBM, CurrentMC}; break;
        }
        WindowRegistry::RunModal(QLatin1String(d.window), dm_.MainForm, args);
        return;
    }
}

void TFormKc001::tbTZClick()
{
    // The scope, the month so far, the medicine and every batch.
    if (MenuItemPermitted(dm_, QStringLiteral("KC_TZ")) && takeCurrentRow())
        OpenLedgerFor(dm_, this, DeptCode, WarehouseCode, CurrentYPBM, QStringLiteral("%"));
}

void TFormKc001::tbBHClick() { OpenReplenishmentRequest(dm_, this); }

// The permitted departments from rights_ go along as the limit of the deletion.
void TFormKc001::tbDeleteClick() { PurgeEmptyStockAsked(dm_, this, rights_.permittedDepts); }

// Called at the start, before each print and after the format setup, so a changed format or
// preview setting is picked up without reopening the window.
void TFormKc001::loadPrintFormat()
{
    const PrintFormats::Lookup look =
        PrintFormats::LookUp(PrintFormats::ContextOf(dm_), PrintFormats::Family::Report, kFormat);
    PrintFormatFile = look.fileName;
    PrintPreview = look.preview;
}

void TFormKc001::tbPrintClick()
{
    if (!summarised_)
        return;
    loadPrintFormat();
    // The notice depends on Print's result: when it returns false, nothing is reported as done.
    if (frame->Print())
        MsgBox(this, QStringLiteral("打印完成！"), kHint, mb::Ok);
}

void TFormKc001::tbPrintFormatClick()
{
    OpenPrintFormatSetup(dm_, QStringLiteral("BB"), kFormat);
    loadPrintFormat();
}

void TFormKc001::tbBLClick()
{
    OpenColumnStyleDialog(*DBGridEh1, objectName(), kExtraCost);
}

// Department and warehouse are the boxes' texts at the time of printing. Names not answered here
// go to StockTotalValue with the totals of the last successful Run.
std::optional<QVariant> TFormKc001::PrintValue(const QString& name) const
{
    if (name == u"部门")
        return DBLookupComboboxEh_BM->currentText().trimmed();
    if (name == u"仓库")
        return DBLookupComboboxEh_CK->currentText();
    if (name == u"截止日期")
        return DateHelpers::FormatDateDash(QDateTime(dm_.SessionDate, {}));
    return StockTotalValue(dm_, name, {TotalKCJE, TotalPFJE, TotalLSJE, TotalHYJE});
}

void TFormKc001::btnSyncStoreClick()
{
    const QString dept = deptKey();
    // The sync works on one department, so "%" is refused with a message. No summary is needed
    // first, since the box is read and not DeptCode.
    if (dept == QLatin1String("%")) {
        MsgBox(this, QStringLiteral("请先选择部门！"), kHint, mb::Ok | mb::IconWarning);
        return;
    }
    SyncAllStoreStock(this, dept);
}

void TFormKc001::btnSyncInsureClick()
{
    const QString dept = deptKey();
    if (dept == QLatin1String("%")) {
        MsgBox(this, QStringLiteral("请先选择部门！"), kHint, mb::Ok | mb::IconWarning);
        return;
    }
    // Asked again at the click, because the button was enabled or disabled once, when the window
    // was built.
    if (InsuranceModule* module = dm_.Insurance(); module && module->OffersStockSync())
        module->SyncStock(this, dept);
}

void TFormKc001::Edit_GHSBMExit() { supplier_.exit(dm_, this); }

void TFormKc001::btChoiceGHSClick() { supplier_.choose(); }
