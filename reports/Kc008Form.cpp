/*
 * Lists the stock rows in scope with totals, and leads from a row to the windows that explain it.
 * Run takes a request from the boxes, sums it, keeps it in lastRequest_ and count_, and lets
 * showResult page the rows; typing a search calls showResult alone, on that same request.
 * summarised_ turns true with the first successful run and stays so; export, print, search and the
 * row actions do nothing before it. The Sel… fields are shared: Run fills them from the boxes,
 * takeCurrentRow from the row, and the drill-downs and the ledger read them right after.
 */
#include "Kc008Form.h"

#include "StockRowActions.h"
#include "base/DateHelpers.h"
#include "base/Prompter.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "docs/DocumentHelpers.h"
#include "lists/ListPaging.h"
#include "lists/Pickers.h"
#include "report/ResultTable.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/MsgUtils.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

using namespace reports;

namespace {

const QString kAll = QStringLiteral("%");
const QString kHint = QStringLiteral("提示：");
const QString kSection = QStringLiteral("FormKc008");

// The pop-up's items: the window each opens (a missing one is named by the item's words) and
// what it is given of the current row.
struct Drill {
    // Serves as the action's object name and as the key that DrillDown and popupItem look up.
    const char* item;
    const char16_t* caption;
    const char16_t* name;
    const char* window;
    // Full passes seven values, Reservation five (no warehouse), DeptAndCode two.
    enum Args { Full, Reservation, DeptAndCode } args;
    bool costs;  // shows costs: nothing under HideCost
};
// The order here is the order in the menu. A new entry needs only a line, provided its window
// takes one of the three argument sets.
const Drill kDrills[] = {
    {"RKJL", u"采购记录(&J)", u"采购记录", "TFormCX_RKJL", Drill::Full, true},
    {"YDJL", u"预订记录(&Y)", u"预订记录", "TFormCX_YDJL", Drill::Reservation, false},
    {"XSJL", u"销售记录(&X)", u"销售记录", "TFormCX_XSJL", Drill::Full, false},
    {"JCJL", u"借出记录(&C)", u"借出记录", "TFormKc104", Drill::Full, false},
    {"JRJL", u"借入记录(&R)", u"借入记录", "TFormKc103", Drill::Full, false},
    {"KCFB", u"库存分布(&F)", u"库存分布", "TFormKc006", Drill::DeptAndCode, false},
    {"KCTZ", u"库存调整(&T)", u"库存调整", "TFormKC_KCTZ", Drill::Full, true},
};

// Copies up to the terminating null, so the table can hold plain literals.
QString text(const char16_t* t) { return QString::fromUtf16(t); }

}  // namespace

TFormKc008::TFormKc008(QWidget* owner, TFormDM& dm)
    : TStockReportForm(owner, dm, QStringLiteral("FormKc008"), QStringLiteral("药品库存明细表"), QStringLiteral("KC008"))
{
    tbTZ = ReportButton(this, QStringLiteral("台帐[&T]"), "tbTZ");
    tbBH = ReportButton(this, QStringLiteral("补货[&B]"), "tbBH");
    tbDelete = ReportButton(this, QStringLiteral("删除[&D]"), "tbDelete");
    tbBL = ReportButton(this, QStringLiteral("表栏[&B]"), "tbBL");
    for (QPushButton* b : {tbTZ, tbBH, tbDelete, tbPrintFormat, tbBL})
        frame->addButton(b);

    // True when the operator lacks SEE_ALL_KC. It has to be known before the department boxes are
    // made, as they are built with it.
    LimitDepartments = CheckOtherRight(dm, nullptr, QStringLiteral("SEE_ALL_KC"));
    rights_ = MakeStockDetailRights(dm);
    addDepartmentBoxes(QStringLiteral("部门："), QStringLiteral("仓库："), LimitDepartments);
    ComboBox1 = NamedCombo(this, "ComboBox1");
    ComboBox1->addItems(StockSummaryDisplayTypes());
    ComboBox1->setCurrentIndex(1);
    frame->addBox(QStringLiteral("报表显示类型："), ComboBox1);
    // The supplier controls are made together in supplier_; the public pointers below are only
    // second names for them.
    supplier_ = AddSupplierBox(this, dm);
    Edit_GHSBM = supplier_.Edit_GHSBM;
    btChoiceGHS = supplier_.btChoiceGHS;
    stGHSMC = supplier_.stGHSMC;
    ComboBox_YXFL = NamedCombo(this, "ComboBox_YXFL");
    FillClassComboForFilter(dm, ComboBox_YXFL, QStringLiteral("药品营销分类"));
    // Entry 0 means no filter in this box and in the storage box below; request() passes a text on
    // only from entry 1.
    ComboBox_YXFL->setCurrentIndex(0);
    frame->addBox(QStringLiteral("营销分类："), ComboBox_YXFL);
    ComboBox_CCTJ = NamedCombo(this, "ComboBox_CCTJ");
    ComboBox_CCTJ->addItems({QStringLiteral("全部"), QStringLiteral("常温"), QStringLiteral("阴凉"), QStringLiteral("冷藏"),
                             QStringLiteral("冷冻")});
    frame->addBox(QStringLiteral("存储条件："), ComboBox_CCTJ);
    CheckBox_Price = new QCheckBox(QStringLiteral("分部门显示售价"), this);
    CheckBox_Price->setObjectName(QStringLiteral("CheckBox_Price"));
    CheckBox_Price->setChecked(dm.IniDefault->ReadBool(kSection, QStringLiteral("DJ"), false));
    frame->boxes->addWidget(CheckBox_Price);
    ComboBox_FilterItems = NamedCombo(this, "ComboBox_FilterItems");
    FillDrugSearchFields(ComboBox_FilterItems);
    ComboBox_FilterItems->setCurrentIndex(0);
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    frame->addBox(QStringLiteral("过滤："), ComboBox_FilterItems);
    frame->boxes->addWidget(Edit_FilterContent);
    // The legend of the expiry colours.
    frame->boxes->addWidget(new QLabel(QStringLiteral("近效期警示色："), this));
    // The legend is written out by hand, while the rows get their colours from StockRowColour; a
    // change to the limits or colours there has to be repeated here.
    const QPair<const char16_t*, QColor> legend[] = {
        {u"< 60天", QColor(Qt::green)}, {u"< 90天", QColor(0, 128, 0)}, {u"< 180天", QColor(Qt::blue)}};
    for (const auto& [days, colour] : legend) {
        auto* l = new QLabel(text(days), this);
        // name() gives the "#rrggbb" form a style sheet reads: QColor(0, 128, 0) becomes
        // "#008000".
        l->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
        frame->boxes->addWidget(l);
    }
    frame->boxes->addStretch();
    // Picking a category runs the report at once, without the button. A node without a code stands
    // for all and becomes "%".
    tv_lb = AddCategoryTree(this, dm, [this](const QString& code) {
        CategoryCode = code.isEmpty() ? kAll : code;
        Run();
    });

    frame->layoutKey = objectName();
    frame->table().AddColumns(StockDetailColumns());
    frame->showTable();
    // Read before applyColumnRules, which decides by it whether the designed hidden columns apply.
    layoutStored_ = operatorLayoutStored();
    applyColumnRules();
    readOnlyGrid(QStringLiteral("BM"));
    // Zero totals until the first run.
    frame->setFooters(StockDetailFooters({}, dm.Settings.QtyDecimals));
    frame->printOptions.PaperSize = 9;
    frame->printVariables = [this](const report::VariableRequest& r) { return PrintValue(r.name); };

    PopupMenu1 = new QMenu(this);
    for (const Drill& d : kDrills) {
        const QString item = QLatin1String(d.item);
        // item is captured by value because it is a local of the loop; a reference would dangle by
        // the time the menu is used.
        QAction* a = PopupMenu1->addAction(text(d.caption), this, [this, item] { DrillDown(item); });
        a->setObjectName(item);
    }
    // Qt sends customContextMenuRequested only under this policy.
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the position counts from the viewport, not from the outer frame, so it is
    // the viewport that maps it to the screen.
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGridEh1->view()->viewport()->mapToGlobal(at)); });

    connect(tbPrint, &QPushButton::clicked, this, &TFormKc008::tbPrintClick);
    // Cuts the frame's own export from the button; otherwise a click would export through it as
    // well, without the check for a run below.
    QObject::disconnect(tbDC, nullptr, frame, nullptr);
    connect(tbDC, &QPushButton::clicked, this, [this] {
        if (summarised_)
            frame->Export();
    });
    connect(tbTZ, &QPushButton::clicked, this, &TFormKc008::tbTZClick);
    connect(tbBH, &QPushButton::clicked, this, &TFormKc008::tbBHClick);
    connect(tbDelete, &QPushButton::clicked, this, &TFormKc008::tbDeleteClick);
    connect(tbBL, &QPushButton::clicked, this, &TFormKc008::tbBLClick);
    // The search text belongs to the field it was typed for. Clearing a non-empty text also fires
    // textChanged, which brings the unsearched rows back.
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, Edit_FilterContent, &QLineEdit::clear);
    // Each change of the text queries again, but on lastRequest_; boxes altered since the run have
    // no effect until the next one.
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, [this] {
        if (!summarised_)
            return;
        try {
            showResult();
        } catch (const db::DbError& e) {
            ShowErrorBox(this, e.message());
            return;
        }
        frame->setFooters(footers_);  // a search narrows the rows, not the sums
    });
}

// Null when no item has that name.
QAction* TFormKc008::popupItem(const QString& name) const { return PopupMenu1->findChild<QAction*>(name); }

// A snapshot of the boxes and of the category last picked. Filters left at their first entry keep
// the request's default value.
StockDetailRequest TFormKc008::request() const
{
    StockDetailRequest r;
    r.deptCode = department();
    r.deptName = departmentName();
    r.warehouseCode = warehouse();
    r.warehouseName = warehouseName();
    r.displayType = ComboBox1->currentIndex();
    r.categoryCode = CategoryCode;
    if (ComboBox_YXFL->currentIndex() > 0)
        r.salesClass = ComboBox_YXFL->currentText();
    r.supplierCode = Edit_GHSBM->text().trimmed();
    if (ComboBox_CCTJ->currentIndex() > 0)
        r.storageCondition = ComboBox_CCTJ->currentText();
    r.departmentPrices = CheckBox_Price->isChecked();
    return r;
}

// Sums first, then shows the rows. After a database error the method ends early, leaving the
// titles, totals and footers of the previous run in place.
void TFormKc008::Run()
{
    WaitCursor busy;
    const StockDetailRequest r = request();
    StockSummaryTotals totals;
    try {
        // The footers over every row of the run; a search typed then narrows the rows shown only.
        totals = SumStockDetail(dm_.MainConnection, rights_,
                                StockDetailQuery(dm_.MainConnection, rights_, r, ComboBox_FilterItems->currentText()));
        // Set only once the sums have succeeded, and before showResult, which builds its query
        // from both.
        lastRequest_ = r;
        count_ = totals.count;
        showResult();
    } catch (const db::DbError& e) {
        ShowErrorBox(this, e.message());
        return;
    }
    summarised_ = true;
    ReportTitle = StockDetailTitle(r);
    SelDept = r.deptCode;
    SelDeptName = r.deptName;
    // Without a single department a warehouse choice has no meaning, so with "%" the warehouse is
    // recorded as "%" and 全部 whatever its box holds.
    SelWarehouse = r.deptCode == kAll ? kAll : r.warehouseCode;
    SelWarehouseName = r.deptCode == kAll ? QStringLiteral("全部") : r.warehouseName;
    TotalKCJE = totals.KCJE;
    TotalPFJE = totals.PFJE;
    TotalLSJE = totals.LSJE;
    TotalHYJE = totals.HYJE;
    footers_ = StockDetailFooters(totals, dm_.Settings.QtyDecimals);
    // Set after showResult, in the same order as the search handler.
    frame->setFooters(footers_);
    frame->printOptions.Title = ReportTitle;
    frame->printOptions.FooterText = QStringLiteral("制表日期:") + DateHelpers::FormatDateDash(QDateTime(dm_.SessionDate, {}));
    // Gives the row actions a current row from the start; an empty table has none to select.
    if (frame->table().count() > 0)
        DBGridEh1->view()->setCurrentIndex(frame->model()->index(0, 0));
}

void TFormKc008::showResult()
{
    PagedQuery q = StockDetailQuery(dm_.MainConnection, rights_, lastRequest_, ComboBox_FilterItems->currentText(),
                                    Edit_FilterContent->text());
    // count_ counts the whole run. With 500 rows in the run and a search that matches 3, passing
    // 500 would announce rows that do not exist, so a searched query goes without a known count.
    if (Edit_FilterContent->text().isEmpty())
        q.knownCount = count_;
    frame->showPaged(q);
    // Repeated after each fill, so that the hidden columns, the supplier's above all, stay hidden
    // with the new rows.
    applyColumnRules();
    // Read as the grid paints, so a title sort keeps each row's colour.
    frame->model()->rowForeground = [this](int row) -> QVariant {
        const ResultTable& t = frame->table();
        // The view may ask for a row that the table does not hold; such a row gets no colour.
        if (row < 0 || row >= t.count())
            return {};
        // A text not in the form yyyy/MM/dd, an empty one included, gives an invalid date, which
        // is handed on as such.
        const QDate expiry = QDate::fromString(t.value(row, QStringLiteral("YXQZ")).toString(), QStringLiteral("yyyy/MM/dd"));
        const std::optional<QColor> c =
            StockRowColour(expiry, t.value(row, QStringLiteral("YXQX")).toInt(), dm_.SessionDate);
        // An empty QVariant leaves the row in the grid's normal text colour.
        return c ? QVariant(*c) : QVariant();
    };
}

// Looks for a layout under the operator's code and this window's object name, so renaming the
// window would lose sight of the stored ones.
bool TFormKc008::operatorLayoutStored() const
{
    return db::scalar(dm_.MainConnection, QStringLiteral("SELECT COUNT(*) FROM GG_TB_GS WHERE CZYBM=:c AND BBName=:b"),
                      {{QStringLiteral("c"), dm_.OperatorCode}, {QStringLiteral("b"), objectName()}})
               .toInt() > 0;
}

// Only hides, never shows a column again. With a stored layout the operator's own choice stands,
// but the supplier column goes regardless when the SEE_GHS right is missing.
void TFormKc008::applyColumnRules()
{
    QStringList hidden = layoutStored_ ? QStringList() : StockDetailHiddenColumns();
    // The suppliers are for those who may see them.
    if (CheckOtherRight(dm_, nullptr, QStringLiteral("SEE_GHS")))
        hidden << QStringLiteral("DWMC");
    // A field that the grid does not have gives a negative index and is passed over.
    for (const QString& field : hidden)
        if (const int i = DBGridEh1->columnOf(field); i >= 0)
            DBGridEh1->columns()[i].visible = false;
    DBGridEh1->applyColumns();
}

// All checks come before the first assignment, so a false answer leaves the Sel… fields as they
// were. Callers must stop on false.
bool TFormKc008::takeCurrentRow()
{
    if (!summarised_)
        return false;
    const int row = DBGridEh1->view()->currentIndex().row();
    const ResultTable& t = frame->table();
    // The row is -1 when nothing is selected; a row without a medicine code has nothing to open.
    if (row < 0 || row >= t.count() || t.value(row, QStringLiteral("BM")).toString().isEmpty())
        return false;
    const auto value = [&](const char* field) { return t.value(row, QLatin1String(field)).toString(); };
    SelDept = value("BMBM");
    SelDeptName = value("BMMC");
    SelWarehouse = value("CKBM");
    SelWarehouseName = value("CKMC");
    SelDrug = value("BM");
    SelDrugName = value("MC");
    SelBatch = value("SCPH");
    return true;
}

// Takes the row first, then tests costs, right and window in turn; a failed test ends it there. An
// unknown item matches no entry and opens nothing.
void TFormKc008::DrillDown(const QString& item)
{
    if (!takeCurrentRow())
        return;
    for (const Drill& d : kDrills) {
        if (item != QLatin1String(d.item))
            continue;
        // Concerns RKJL and KCTZ, the two entries marked as showing costs; they end without a
        // message here.
        if (d.costs && dm_.Settings.HideCost)
            return;
        // True means the right is missing, hence the return.
        if (item == QLatin1String("KCTZ") && CheckOtherRight(dm_, this, QStringLiteral("KCTZ")))
            return;
        const QString window = QLatin1String(d.window);
        if (!WindowRegistry::Require(window, text(d.name), this))
            return;
        QStringList args;
        // The values go by position and are all strings, so a swapped pair would compile
        // unnoticed. KCFB passes {SelDept, SelDrug}, in the order of TFormKc006::CreateFor's dept
        // and drugCode.
        switch (d.args) {
        case Drill::Full:
            args = {SelDept, SelDeptName, SelWarehouse, SelWarehouseName, SelDrug, SelDrugName, SelBatch};
            break;
        case Drill::Reservation: args = {SelDept, SelDeptName, SelDrug, SelDrugName, SelBatch}; break;
        case Drill::DeptAndCode: args = {SelDept, SelDrug}; break;
        }
        WindowRegistry::RunModal(window, dm_.MainForm, args);
        return;
    }
}

void TFormKc008::tbTZClick()
{
    // Here true means permitted, the reverse of CheckOtherRight. The permission is tested first,
    // so a refusal leaves the Sel… fields alone.
    if (MenuItemPermitted(dm_, QStringLiteral("KC_TZ")) && takeCurrentRow())
        OpenLedgerFor(dm_, this, SelDept, SelWarehouse, SelDrug, SelBatch);
}

// Needs neither a run nor a current row.
void TFormKc008::tbBHClick() { OpenReplenishmentRequest(dm_, this); }

// Limited by the departments in rights_, read once when the window opened.
void TFormKc008::tbDeleteClick() { PurgeEmptyStockAsked(dm_, this, rights_.purgeDepts); }

void TFormKc008::tbPrintClick()
{
    if (summarised_)
        printAndConfirm();
}

void TFormKc008::tbBLClick()
{
    OpenColumnStyleDialog(*DBGridEh1, objectName(), QString());
    layoutStored_ = operatorLayoutStored();  // the dialog may have saved or cleared one
    // The dialog can make the supplier column visible, so it is hidden again at once. The designed
    // hidden columns are not applied here, which would undo what the operator has just chosen.
    if (CheckOtherRight(dm_, nullptr, QStringLiteral("SEE_GHS")))
        if (const int i = DBGridEh1->columnOf(QStringLiteral("DWMC")); i >= 0) {
            DBGridEh1->columns()[i].visible = false;
            DBGridEh1->applyColumns();
        }
}

std::optional<QVariant> TFormKc008::PrintValue(const QString& name) const
{
    if (name == u"部门")
        return departmentName();
    if (name == u"仓库")
        return warehouseName();
    if (name == u"截止日期")
        return DateHelpers::FormatDateDash(QDateTime(dm_.SessionDate, {}));
    // The totals go by position: KCJE, PFJE, LSJE, HYJE. They are zero until a run has filled
    // them.
    return StockTotalValue(dm_, name, {TotalKCJE, TotalPFJE, TotalLSJE, TotalHYJE});
}

// The price option is saved only here, on closing, and read back by the constructor.
void TFormKc008::closeEvent(QCloseEvent* event)
{
    dm_.IniDefault->WriteBool(kSection, QStringLiteral("DJ"), CheckBox_Price->isChecked());
    TStockReportForm::closeEvent(event);
}
