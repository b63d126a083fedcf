/*
 * Matches the shop's medicines, listed by category in the upper grid, with the insurance catalogue
 * in the lower one, and exchanges matches and catalogue entries with the outside. Choosing a
 * category or a match state reloads yd_, and the three catalogue filters reload yb_; with
 * CheckBox2 on, moving through the medicines also writes those filters. Match changes go to the
 * database first and then into the loaded row. Vendor actions pass through the module named by the
 * insurance vendor setting, while the cloud download and upload run page by page on timers.
 * running_ says which of the two runs is active, both share pageIndex_ and btnCancel, and
 * finishRun ends either.
 */
#include "YB_YPXXForm.h"

#include "NationCatalogue.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "lists/ListPaging.h"
#include "lists/Pickers.h"
#include "net/ApiService.h"
#include "net/Http.h"
#include "session/DMForm.h"
#include "session/InsuranceModules.h"
#include "session/Rights.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"
#include "ui/MsgUtils.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kHint = QStringLiteral("提示：");
// Vendor names as they stand in the insurance vendor setting. They are compared character by
// character, so the spelling and the brackets must stay as they are.
const QString kArmy = QStringLiteral("东软(兵团)");
const QString kChifeng = QStringLiteral("东软(赤峰)");
// Sent to the server as page_size and used again to work out the number of pages, so the two can't
// drift apart.
constexpr int kDownloadPageSize = 1000;
// Used for the page count of the progress caption alone. NextUploadPage takes no size and decides
// for itself how many entries a page holds, so a change of its size has to be followed here.
constexpr int kUploadPageSize = 50;

// Shows the listed columns with their captions in the listed order; the others stay hidden.
void shapeGrid(DataGrid* grid, const QList<nation::CaptionedColumn>& shown, const QStringList& twoPlaces = {})
{
    // Each column is hidden first and shown again if it is listed. Field names are compared
    // without regard to case.
    for (GridColumn& c : grid->columns()) {
        c.visible = false;
        c.readOnly = true;
        for (const auto& [field, title] : shown)
            if (c.field.compare(field, Qt::CaseInsensitive) == 0) {
                c.visible = true;
                c.title = title;
            }
        for (const QString& f : twoPlaces)
            if (c.field.compare(f, Qt::CaseInsensitive) == 0)
                c.decimals = 2;
    }
    // Visibility and titles are applied before the header sections are moved into order.
    grid->applyColumns();
    QHeaderView* header = grid->view()->horizontalHeader();
    int place = 0;
    // place advances for found columns only: with A, B and C listed and B absent from the grid, A
    // goes to place 0 and C to place 1. visualIndex is asked anew each time, because every move
    // can shift the sections after it.
    for (const auto& [field, title] : shown) {
        const int logical = grid->columnOf(field);
        if (logical >= 0)
            header->moveSection(header->visualIndex(logical), place++);
    }
}

QPushButton* button(QWidget* parent, const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Without this Qt could make one of the buttons the default of a dialog, and Enter in a filter
    // field would press it.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

}  // namespace

// Builds the controls first, connects them afterwards and loads the catalogue last. Presetting a
// radio button or clearing the tree's current item thus runs no handler.
TFormYB_YPXX::TFormYB_YPXX(QWidget* owner, TFormDM& dm)
    : TChildForm(owner, QStringLiteral("FormYB_YPXX"), QStringLiteral("医保目录对照(对码)")),
      dm_(dm),
      yd_(dm.MainConnection),
      yb_(dm.MainConnection),
      import_(dm.MainConnection)
{
    btnMatch = button(this, QStringLiteral("确认对码"), "btnMatch");
    btnUploadCheck = button(this, QStringLiteral("上传目录对照"), "btnUploadCheck");
    btnExit = button(this, QStringLiteral("退出[&E]"), "btnExit");
    btnDisMatch = button(this, QStringLiteral("取消对码"), "btnDisMatch");
    btnBatchMatch = button(this, QStringLiteral("批量对码"), "btnBatchMatch");
    btnBatchUpdate = button(this, QStringLiteral("批量更新"), "btnBatchUpdate");
    btnDownloadCheck = button(this, QStringLiteral("下载对照结果"), "btnDownloadCheck");
    BtnExportCheck = button(this, QStringLiteral("导出目录对照"), "BtnExportCheck");
    auto* actions = new QHBoxLayout;
    for (QPushButton* b : {btnMatch, btnUploadCheck, btnExit, btnDisMatch, btnBatchMatch, btnBatchUpdate, btnDownloadCheck,
                           BtnExportCheck})
        actions->addWidget(b);
    actions->addStretch();

    Edit_FilterContent1 = edit(this, "Edit_FilterContent1");
    rbAll = new QRadioButton(QStringLiteral("全部"), this);
    rbMatched = new QRadioButton(QStringLiteral("已对码"), this);
    rbUnmatched = new QRadioButton(QStringLiteral("未对码"), this);
    rbAll->setChecked(true);
    auto* states = new QButtonGroup(this);
    for (QRadioButton* r : {rbAll, rbMatched, rbUnmatched})
        states->addButton(r);
    CheckBox1 = new QCheckBox(QStringLiteral("仅显示有库存药品"), this);
    Edit_Count = edit(this, "Edit_Count");
    Edit_Count->setReadOnly(true);
    auto* medicineFilter = new QHBoxLayout;
    medicineFilter->addWidget(new QLabel(QStringLiteral("药店药品过滤(F1)："), this));
    medicineFilter->addWidget(Edit_FilterContent1);
    for (QWidget* w : std::initializer_list<QWidget*>{rbAll, rbMatched, rbUnmatched, CheckBox1})
        medicineFilter->addWidget(w);
    medicineFilter->addWidget(new QLabel(QStringLiteral("记录数："), this));
    medicineFilter->addWidget(Edit_Count);

    // The lists stay empty until a category is chosen.
    yd_.Open(QStringLiteral("select * from BM_YP where 1=0"));
    // The query above brings columns but no rows. shapeGrid needs those columns, so the set is
    // opened before the model and the grid are made.
    ydModel_ = new RowSetModel(yd_, this);
    DBGridYD = new DataGrid(this);
    DBGridYD->setObjectName(QStringLiteral("DBGridYD"));
    DBGridYD->setModel(ydModel_);
    // The three fields in the last list are shown with two decimals.
    shapeGrid(DBGridYD, nation::MedicineListColumns(), {QStringLiteral("PFJ"), QStringLiteral("LSJ"), QStringLiteral("HYJ")});
    PopupMenu1 = new QMenu(this);
    PopupMenu1_Match = PopupMenu1->addAction(QStringLiteral("确认对码"));
    PopupMenu1_DisMatch = PopupMenu1->addAction(QStringLiteral("取消对码"));
    PopupMenu1_UploadCheck = PopupMenu1->addAction(QStringLiteral("上传目录对照"));
    PopupMenu1_CancelCheck = PopupMenu1->addAction(QStringLiteral("撤销目录对照"));
    // For a scroll area such as the table view Qt gives the menu position in viewport coordinates,
    // hence the mapping through the viewport and not through the view.
    DBGridYD->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridYD->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGridYD->view()->viewport()->mapToGlobal(at)); });

    Edit_Name = edit(this, "Edit_Name");
    Edit_Factory = edit(this, "Edit_Factory");
    Edit_Approval = edit(this, "Edit_Approval");
    CheckBox2 = new QCheckBox(QStringLiteral("自动添加过滤条件"), this);
    auto* catalogueFilter = new QHBoxLayout;
    catalogueFilter->addWidget(new QLabel(QStringLiteral("医保药品过滤 =>"), this));
    catalogueFilter->addWidget(new QLabel(QStringLiteral("药品名称(F2)："), this));
    catalogueFilter->addWidget(Edit_Name);
    catalogueFilter->addWidget(new QLabel(QStringLiteral("生产厂家(F3)："), this));
    catalogueFilter->addWidget(Edit_Factory);
    catalogueFilter->addWidget(new QLabel(QStringLiteral("批准文号(F4)："), this));
    catalogueFilter->addWidget(Edit_Approval);
    catalogueFilter->addWidget(CheckBox2);

    // Opened without rows to give the grid its columns; ReloadCatalogue at the end of the
    // constructor does the first real load.
    yb_.Open(QStringLiteral("select * from YB_YPXX where 1=0"));
    ybModel_ = new RowSetModel(yb_, this);
    DBGridYB = new DataGrid(this);
    DBGridYB->setObjectName(QStringLiteral("DBGridYB"));
    DBGridYB->setModel(ybModel_);
    DBGridYB->setToolTip(QStringLiteral("双击－对码"));
    shapeGrid(DBGridYB, nation::CatalogueListColumns());

    btnDownloadDrug = button(this, QStringLiteral("下载医保药品"), "btnDownloadDrug");
    btnImport = button(this, QStringLiteral("导入医保药品"), "btnImport");
    btnClear = button(this, QStringLiteral("清空医保药品"), "btnClear");
    btnUploadDrug = button(this, QStringLiteral("上传医保药品"), "btnUploadDrug");
    btnCancel = button(this, QStringLiteral("中止"), "btnCancel");
    // Visible during a cloud run only: startDownload and startUpload show it and finishRun hides
    // it.
    btnCancel->hide();
    auto* catalogueButtons = new QHBoxLayout;
    for (QPushButton* b : {btnDownloadDrug, btnImport, btnClear, btnUploadDrug, btnCancel})
        catalogueButtons->addWidget(b);
    catalogueButtons->addStretch();

    // The hidden import list: the catalogue's columns, the sheet's thirty shown to the import.
    import_.Open(QStringLiteral("select * from YB_YPXX where 1=0"), {}, db::Name("YB_YPXX"));
    // The sheet import writes into this grid's set, so the grid has to exist although it is never
    // shown.
    importModel_ = new RowSetModel(import_, this);
    DBGridImport = new DataGrid(this);
    DBGridImport->setObjectName(QStringLiteral("DBGridImport"));
    DBGridImport->setModel(importModel_);
    shapeGrid(DBGridImport, nation::CatalogueImportColumns());
    DBGridImport->hide();

    tv_lb = new QTreeWidget(this);
    tv_lb->setObjectName(QStringLiteral("tv_lb"));
    tv_lb->setHeaderHidden(true);
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(actions);
    rightLayout->addLayout(medicineFilter);
    rightLayout->addWidget(DBGridYD, 1);
    rightLayout->addLayout(catalogueFilter);
    rightLayout->addWidget(DBGridYB, 1);
    rightLayout->addLayout(catalogueButtons);
    rightLayout->addWidget(DBGridImport);
    auto* split = new QSplitter(this);
    split->addWidget(tv_lb);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);

    // The vendor actions only where a vendor offers them.
    const QString vendor = dm_.Settings.InsuranceVendor;
    // finishRun repeats this test when it enables btnDownloadDrug again. A vendor added here must
    // be added there and in PopupMenu1_UploadCheckClick.
    const bool exchanges = vendor == insurance::kNational || vendor == kArmy || vendor == kChifeng;
    btnUploadCheck->setEnabled(exchanges);
    btnDownloadDrug->setEnabled(exchanges);
    btnDownloadCheck->setEnabled(vendor == kChifeng);

    connect(btnMatch, &QPushButton::clicked, this, &TFormYB_YPXX::btnMatchClick);
    connect(btnUploadCheck, &QPushButton::clicked, this, &TFormYB_YPXX::btnUploadCheckClick);
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(btnDisMatch, &QPushButton::clicked, this, &TFormYB_YPXX::DisMatchClick);
    connect(btnBatchMatch, &QPushButton::clicked, this, &TFormYB_YPXX::btnBatchMatchClick);
    connect(btnBatchUpdate, &QPushButton::clicked, this, &TFormYB_YPXX::btnBatchUpdateClick);
    connect(btnDownloadCheck, &QPushButton::clicked, this, &TFormYB_YPXX::btnDownloadCheckClick);
    connect(BtnExportCheck, &QPushButton::clicked, this, &TFormYB_YPXX::BtnExportCheckClick);
    connect(btnDownloadDrug, &QPushButton::clicked, this, &TFormYB_YPXX::btnDownloadDrugClick);
    connect(btnImport, &QPushButton::clicked, this, &TFormYB_YPXX::btnImportClick);
    connect(btnClear, &QPushButton::clicked, this, &TFormYB_YPXX::btnClearClick);
    connect(btnUploadDrug, &QPushButton::clicked, this, &TFormYB_YPXX::btnUploadDrugClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFormYB_YPXX::btnCancelClick);
    connect(PopupMenu1_Match, &QAction::triggered, this, &TFormYB_YPXX::btnMatchClick);
    connect(PopupMenu1_DisMatch, &QAction::triggered, this, &TFormYB_YPXX::DisMatchClick);
    connect(PopupMenu1_UploadCheck, &QAction::triggered, this, &TFormYB_YPXX::PopupMenu1_UploadCheckClick);
    connect(PopupMenu1_CancelCheck, &QAction::triggered, this, &TFormYB_YPXX::PopupMenu1_CancelCheckClick);
    connect(DBGridYB->view(), &QAbstractItemView::doubleClicked, this, [this] { btnBatchMatchClick(); });
    // Changing the choice emits toggled twice, once for the button that goes off and once for the
    // one that goes on. Acting on the second alone gives one reload per change.
    for (QRadioButton* r : {rbAll, rbMatched, rbUnmatched})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                ReloadMedicines();
        });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { ReloadMedicines(); });
    // This filter works on the rows already loaded. The three catalogue filters below run their
    // query again at each change of text.
    connect(Edit_FilterContent1, &QLineEdit::textChanged, this, [this] { applyMedicineFilter(); });
    for (QLineEdit* e : {Edit_Name, Edit_Factory, Edit_Approval})
        connect(e, &QLineEdit::textChanged, this, [this] { ReloadCatalogue(); });
    // A click empties the name and maker filters; the approval number stays.
    connect(CheckBox2, &QCheckBox::clicked, this, [this] {
        // Clearing a field that holds text emits textChanged, so the catalogue is reloaded through
        // the connection above and needs no call here.
        Edit_Name->clear();
        Edit_Factory->clear();
    });
    // Must follow setModel, which gives the view a new selection model; a connection made earlier
    // would hang on the old one.
    connect(DBGridYD->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { medicineChanged(); });
    // A model reset drops the current row without currentRowChanged, so the reset is listened to
    // as well.
    connect(ydModel_, &QAbstractItemModel::modelReset, this, [this] { medicineChanged(); });

    BuildCategoryTree(dm_.MainConnection, tv_lb, QStringLiteral("%"), QStringLiteral("药品类别"), QStringLiteral("*"), true,
                      false, db::Name("BM_YPLB"));
    if (QTreeWidgetItem* root = tv_lb->topLevelItem(0))
        root->setExpanded(true);
    // The current item is cleared before currentItemChanged is connected. Building the tree
    // therefore doesn't count as a choice, and the medicine list stays empty until the user makes
    // one.
    tv_lb->setCurrentItem(nullptr);
    // Subcategories are loaded when a node without children is clicked, and not for the whole tree
    // at the start. A node that has none is asked for again at the next click.
    connect(tv_lb, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
        if (node && node->childCount() == 0)
            LoadSubCategories(dm_.MainConnection, false, tv_lb, node->data(0, Qt::UserRole).toString(), true,
                              db::Name("BM_YPLB"));
    });
    connect(tv_lb, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { CategoryChosen(node); });
    ReloadCatalogue();
    resize(1100, 700);
}

TFormYB_YPXX::~TFormYB_YPXX() = default;

// The second button, No, is the default, so a hasty Enter declines.
bool TFormYB_YPXX::ask(const QString& question)
{
    return MsgBox(this, question, kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) == mb::IdYes;
}

// The setting serves as the key of the module and as the name passed along with it. The result can
// be null, so callers test it before use.
InsuranceModule* TFormYB_YPXX::vendorModule()
{
    const QString vendor = dm_.Settings.InsuranceVendor;
    return insurance::Require(dm_.Insurance(), vendor, vendor, this);
}

// The row of the current medicine, or -1. An invalid index has row -1, and the upper bound covers
// an index beyond the rows now in the set.
int TFormYB_YPXX::currentMedicine() const
{
    const int row = DBGridYD->view()->currentIndex().row();
    return row >= 0 && row < yd_.count() ? row : -1;
}

// The row's new code shown, the current row kept.
void TFormYB_YPXX::showMedicineRow(int row)
{
    // dataChanged from the first to the last column repaints the row without a modelReset, which
    // would run medicineChanged.
    Q_EMIT ydModel_->dataChanged(ydModel_->index(row, 0), ydModel_->index(row, ydModel_->columnCount() - 1));
}

// The same rule as currentMedicine, for the catalogue grid.
int TFormYB_YPXX::currentEntry() const
{
    const int row = DBGridYB->view()->currentIndex().row();
    return row >= 0 && row < yb_.count() ? row : -1;
}

void TFormYB_YPXX::CategoryChosen(QTreeWidgetItem* node)
{
    // The tree passes null when it loses its current item; the last category and its list then
    // stay.
    if (!node)
        return;
    CurrentCategory = node->data(0, Qt::UserRole).toString();
    // A separate flag, so that the test in ReloadMedicines doesn't depend on what the category
    // code looks like.
    categoryChosen_ = true;
    ReloadMedicines();
}

// Runs the query for category, match state, stock box and the SEE_ALL_YP right, then lays the
// typed filter over the result. Until a category was chosen it does nothing, so the radio buttons
// and CheckBox1 can call it at any time.
void TFormYB_YPXX::ReloadMedicines()
{
    if (!categoryChosen_)
        return;
    // Override cursors stack in Qt, so each set needs its restore. That is why the catch block
    // restores before it throws the error on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const nation::MatchState state = rbMatched->isChecked()     ? nation::MatchState::Matched
                                     : rbUnmatched->isChecked() ? nation::MatchState::Unmatched
                                                                : nation::MatchState::All;
    try {
        yd_.ClearFilter();
        nation::OpenCategoryMedicines(yd_, CurrentCategory, state, CheckBox1->isChecked(),
                                      CheckOtherRight(dm_, nullptr, QStringLiteral("SEE_ALL_YP")));
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    // Taken before the typed filter is applied, so the number is that of the loaded medicines and
    // doesn't change while the user types.
    Edit_Count->setText(QString::number(yd_.count()));
    applyMedicineFilter();
    // The current row is set after the filter, so that it is a row still shown. It also fires
    // medicineChanged. If the BM column isn't found, columnOf gives -1 and column 0 is used.
    if (yd_.count() > 0)
        DBGridYD->view()->setCurrentIndex(ydModel_->index(0, std::max(0, DBGridYD->columnOf(QStringLiteral("BM")))));
    QApplication::restoreOverrideCursor();
}

void TFormYB_YPXX::applyMedicineFilter()
{
    const QString text = Edit_FilterContent1->text();
    if (text.isEmpty())
        yd_.ClearFilter();
    else
        yd_.SetFilter([text](const RowSet& rows, int row) { return nation::MedicineMatchesFilter(rows, row, text); });
    ydModel_->refresh();
}

// Copies name, maker and approval number of the current medicine into the catalogue filters. With
// CheckBox2 off, or without a current row, the filters keep what the user typed.
void TFormYB_YPXX::medicineChanged()
{
    const int row = currentMedicine();
    if (!CheckBox2->isChecked() || row < 0)
        return;
    // One reload for the three filters written together.
    for (QLineEdit* e : {Edit_Name, Edit_Factory, Edit_Approval})
        e->blockSignals(true);
    Edit_Name->setText(yd_.value(row, QStringLiteral("MC")).toString());
    Edit_Factory->setText(yd_.value(row, QStringLiteral("SCCJ")).toString());
    Edit_Approval->setText(yd_.value(row, QStringLiteral("PZWH")).toString());
    for (QLineEdit* e : {Edit_Name, Edit_Factory, Edit_Approval})
        e->blockSignals(false);
    ReloadCatalogue();
}

// Queries yb_ with the three filter texts as they stand, empty ones included, and selects the
// first entry, so a match can be confirmed without a click in the lower grid.
void TFormYB_YPXX::ReloadCatalogue()
{
    nation::OpenCatalogueEntries(yb_, Edit_Name->text(), Edit_Factory->text(), Edit_Approval->text());
    ybModel_->refresh();
    if (yb_.count() > 0)
        DBGridYB->view()->setCurrentIndex(ybModel_->index(0, std::max(0, DBGridYB->columnOf(QStringLiteral("YbCode")))));
}

// Links the current rows of the two grids, without a question. The database is written first;
// after an error the method leaves, and the list keeps showing the old code.
void TFormYB_YPXX::btnMatchClick()
{
    const int row = currentMedicine();
    const int entry = currentEntry();
    if (row < 0 || entry < 0)
        return;
    const QString code = yb_.value(entry, QStringLiteral("YbCode")).toString();
    try {
        nation::MatchMedicine(dm_.MainConnection, yd_.value(row, QStringLiteral("BM")).toString(), code);
    } catch (const db::DbError& e) {
        ShowErrorBox(this, QStringLiteral("对码失败"), QString::fromUtf8(e.what()));
        return;
    }
    // The new code is put into the loaded row instead of running the query again. A medicine
    // loaded under rbUnmatched thus isn't dropped by that choice until the next ReloadMedicines.
    yd_.SetStoredValue(row, QStringLiteral("YBBM"), code);
    showMedicineRow(row);
}

// Removes the match here first and then revokes it on the platform.
void TFormYB_YPXX::DisMatchClick()
{
    if (!ask(QStringLiteral("您确信要取消对码吗?")))
        return;
    const int row = currentMedicine();
    if (row < 0)
        return;
    // Both codes are read before the row is changed: YBBM is emptied below, and the revocation
    // still needs the old value.
    const QString drug = yd_.value(row, QStringLiteral("BM")).toString();
    const QString code = yd_.value(row, QStringLiteral("YBBM")).toString();
    try {
        nation::UnmatchMedicine(dm_.MainConnection, drug);
    } catch (const db::DbError& e) {
        // Nothing is revoked on the platform while the match is still held here.
        ShowErrorBox(this, QStringLiteral("取消对码失败"), QString::fromUtf8(e.what()));
        return;
    }
    yd_.SetStoredValue(row, QStringLiteral("YBBM"), QVariant());
    showMedicineRow(row);
    // Other vendors have no revocation at this point. The local match is already gone by now and
    // isn't restored, whatever the module does.
    if (dm_.Settings.InsuranceVendor == insurance::kNational)
        if (InsuranceModule* module = vendorModule())
            module->RevokeCatalogueMatch(this, drug, code);
}

// Works on the whole database, not on the selected rows, and reloads neither list; new codes show
// at the next ReloadMedicines.
void TFormYB_YPXX::btnBatchMatchClick()
{
    if (!ask(QStringLiteral("您确信要根据批准文号和包装规格进行批量对码吗?")))
        return;
    try {
        nation::BatchMatchByApproval(dm_.MainConnection);
    } catch (const db::DbError& e) {
        ShowErrorBox(this, QStringLiteral("批量对码失败"), QString::fromUtf8(e.what()));
    }
}

// Two independent updates, each with its own question and its own error box. Declining the first,
// or its failure, doesn't skip the second.
void TFormYB_YPXX::btnBatchUpdateClick()
{
    if (ask(QStringLiteral("您确信要用医保药品对已对码的药店药品的基本信息进行批量更新吗?\r更新前务必做好数据备份！！"))) {
        try {
            nation::UpdateMedicinesFromCatalogue(dm_.MainConnection);
        } catch (const db::DbError& e) {
            ShowErrorBox(this, QStringLiteral("批量更新失败"), QString::fromUtf8(e.what()));
        }
    }
    // Asked whatever became of the first.
    if (!ask(QStringLiteral("您需要根据药店药品的剂型名称与剂型资料中名称的对应关系更新药店药品的剂型编码吗?")))
        return;
    try {
        nation::UpdateDosageFormCodes(dm_.MainConnection);
    } catch (const db::DbError& e) {
        ShowErrorBox(this, QStringLiteral("更新剂型编码失败"), QString::fromUtf8(e.what()));
    }
}

void TFormYB_YPXX::BtnExportCheckClick()
{
    if (!ask(QStringLiteral("您确信要导出药品目录对照信息吗?")))
        return;
    RowSet pairs(dm_.MainConnection);
    nation::OpenMatchExport(pairs);
    // Returns the text shown at the end and works on pairs itself, so it runs before the sheet is
    // written.
    const QString lines = nation::NumberMatchExport(pairs);
    // Without matches there is neither a sheet nor a closing message.
    if (pairs.count() == 0)
        return;
    RowSetModel model(pairs);
    ExcelExportOptions options;
    options.Title = dm_.Settings.DWMC + QStringLiteral("_药品目录对照信息");
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    QList<int> columns;
    // The list gives both the order and the headings of the sheet's columns. A field that the
    // query didn't bring is passed over, and the others keep their order.
    for (const auto& [field, caption] : nation::MatchExportColumns()) {
        const int c = pairs.columnIndex(field);
        if (c < 0)
            continue;
        model.setHeaderData(c, Qt::Horizontal, caption, Qt::DisplayRole);
        columns << c;
    }
    options.Columns = columns;
    ExportDataSetToExcel(this, model, options);
    ShowLongMessage(QStringLiteral("提示"), QStringLiteral("目录对照结果："), lines);
}

void TFormYB_YPXX::btnUploadCheckClick()
{
    if (!ask(QStringLiteral("您确信要上传医保目录对照吗?")))
        return;
    // Sends an empty medicine code, where the menu command sends the BM of the current row.
    if (InsuranceModule* module = vendorModule())
        module->UploadCatalogueMatches(this, QString());
}

void TFormYB_YPXX::PopupMenu1_UploadCheckClick()
{
    // The menu entries are not disabled by vendor as btnUploadCheck is, so the vendor is tested
    // here, before the question is asked.
    const QString vendor = dm_.Settings.InsuranceVendor;
    if (vendor != insurance::kNational && vendor != kArmy && vendor != kChifeng)
        return;
    if (!ask(QStringLiteral("您确信要上传医保目录对照吗?")))
        return;
    const int row = currentMedicine();
    if (row < 0)
        return;
    if (InsuranceModule* module = vendorModule())
        module->UploadCatalogueMatches(this, yd_.value(row, QStringLiteral("BM")).toString());
}

// Revokes on the platform alone: YBBM stays in the database and in the list. DisMatchClick is the
// command that removes both.
void TFormYB_YPXX::PopupMenu1_CancelCheckClick()
{
    if (!ask(QStringLiteral("您确信要撤销目录对照吗?")))
        return;
    const int row = currentMedicine();
    if (row < 0 || dm_.Settings.InsuranceVendor != insurance::kNational)
        return;
    if (InsuranceModule* module = vendorModule())
        module->RevokeCatalogueMatch(this, yd_.value(row, QStringLiteral("BM")).toString(),
                                     yd_.value(row, QStringLiteral("YBBM")).toString());
}

void TFormYB_YPXX::btnDownloadCheckClick()
{
    if (!ask(QStringLiteral("您确信要下载定点目录对照审批结果吗?")))
        return;
    if (dm_.Settings.InsuranceVendor != kChifeng)
        return;
    if (InsuranceModule* module = vendorModule())
        module->DownloadMatchApprovals(this);
}

// Takes one of two ways after the question. The national vendor starts a paged cloud run and
// returns at once, so a reload here would come too early. For the others the module, if any, is
// called directly and the list is reloaded right after it.
void TFormYB_YPXX::btnDownloadDrugClick()
{
    if (!ask(QStringLiteral("您确信要下载医保药品吗?")))
        return;
    const QString vendor = dm_.Settings.InsuranceVendor;
    if (vendor == insurance::kNational) {
        startDownload();  // the list is reloaded when the run ends
        return;
    }
    if (vendor == kArmy || vendor == kChifeng)
        if (InsuranceModule* module = vendorModule())
            module->DownloadCatalogue(this);
    ReloadCatalogue();
}

// Moves sheet rows through the hidden grid's set into the catalogue table.
void TFormYB_YPXX::btnImportClick()
{
    // Opened anew without rows, so that nothing from an earlier import is stored a second time.
    import_.Open(QStringLiteral("select * from YB_YPXX where 1=0"), {}, db::Name("YB_YPXX"));
    importModel_->refresh();
    ImportSheetRows(this, *DBGridImport, QStringLiteral("FormYB_YPXX"));
    QApplication::processEvents();
    QString error;
    nation::ImportCatalogueRows(dm_.MainConnection, import_, error);
    // Emptied again after the import, whether or not it succeeded.
    import_.Open(QStringLiteral("select * from YB_YPXX where 1=0"), {}, db::Name("YB_YPXX"));
    importModel_->refresh();
    ReloadCatalogue();
    // Told after the reload, so the list behind the box already shows what the table holds.
    if (!error.isEmpty())
        ShowErrorBox(this, QStringLiteral("导入医保药品失败"), error);
}

void TFormYB_YPXX::btnClearClick()
{
    if (!ask(QStringLiteral("您确信要清空医保药品信息吗?")))
        return;
    try {
        nation::ClearCatalogue(dm_.MainConnection);
    } catch (const db::DbError& e) {
        ShowErrorBox(this, QStringLiteral("清空失败"), QString::fromUtf8(e.what()));
        // Reloaded after a failure too, so the grid shows the table's real state and not the one
        // before the attempt.
        ReloadCatalogue();
        return;
    }
    ReloadCatalogue();
    MsgBox(this, QStringLiteral("清空成功！"), kHint, mb::Ok);
}

// ---- The cloud's catalogue exchange: one page, then a pause on a timer, until done or stopped.

void TFormYB_YPXX::showProgress(int page, int pages)
{
    // Whole-number division cuts the fraction: page 3 of 7 gives 300 / 7 = 42. With no pages the
    // result is 0 and nothing is divided.
    const int percent = pages > 0 ? page * 100 / pages : 0;
    btnCancel->setText(QStringLiteral("停止(第") + QString::number(page) + u'/' + QString::number(pages) +
                       QStringLiteral("页,完成") + QString::number(percent) + QStringLiteral("%)"));
}

void TFormYB_YPXX::btnUploadDrugClick() { startUpload(); }

// Sets up the shared run state and leaves the work to downloadPage. Both cloud buttons are
// disabled, because the two runs use the same pageIndex_, StopRequested and btnCancel.
void TFormYB_YPXX::startDownload()
{
    if (CloudRunning())
        return;
    running_ = Run::Download;
    btnDownloadDrug->setEnabled(false);
    btnUploadDrug->setEnabled(false);
    StopRequested = false;
    btnCancel->setText(QStringLiteral("停止"));
    btnCancel->show();
    // The server's pages are counted from 1 here; an upload starts at 0, because there the index
    // counts pages already sent.
    pageIndex_ = 1;
    // Page numbers make sense against one fixed min_id. Read again after page 1 was merged, the
    // largest id would have grown, and page 2 counted from it would pass entries over.
    minId_ = nation::LargestCatalogueId(dm_.MainConnection);  // fixed for the run
    // A delay of 0 returns to the event loop first, so the changed buttons can be painted before
    // the first request.
    QTimer::singleShot(0, this, &TFormYB_YPXX::downloadPage);
}

// Fetches one page and returns the reply's data object. nullopt means failure, with the reason in
// failure; exceptions from the request end up there too, so the caller has one failure path.
std::optional<QJsonObject> TFormYB_YPXX::GetCataloguePage(const QString& minId, int pageIndex, int pageSize,
                                                          QString& failure)
{
    try {
        const QString reply =
            ApiGet(QStringLiteral("api"), QStringLiteral("mi/GetPage"),
                   QStringLiteral("min_id=") + net::UrlEncodeUtf8(minId) + QStringLiteral("&page_index=") +
                       QString::number(pageIndex) + QStringLiteral("&page_size=") + QString::number(pageSize));
        // A reply that isn't a JSON object parses to an empty one. Its code then reads as 0, which
        // takes the failure branch.
        const QJsonObject o = QJsonDocument::fromJson(reply.toUtf8()).object();
        if (o.value(QStringLiteral("code")).toInt() == 200)
            return o.value(QStringLiteral("data")).toObject();
        failure = o.value(QStringLiteral("message")).toString();
        // The text about an unreadable reply is for an empty object. A readable reply with another
        // code and no message leaves failure empty.
        if (failure.isEmpty() && o.isEmpty())
            failure = QStringLiteral("回复无法读取");
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

void TFormYB_YPXX::downloadPage()
{
    // Ends a timer call that belongs to a run no longer active, such as one cut off by closeEvent.
    if (running_ != Run::Download)
        return;
    QString failure;
    const std::optional<QJsonObject> data = GetCataloguePage(minId_, pageIndex_, kDownloadPageSize, failure);
    if (!data) {
        finishRun(true, failure);
        return;
    }
    const QJsonArray list = data->value(QStringLiteral("list")).toArray();
    // The end of the run is an empty page, not a count. A reply without a list ends it in the same
    // way.
    if (list.isEmpty()) {
        finishRun(false, {});
        return;
    }
    nation::MergeCatalogueEntries(dm_.MainConnection, list);
    // Rounded up for the caption: a total of 2500 gives (2500 + 999) / 1000 = 3 pages. Without a
    // total the caption stays as it was.
    const int total = data->value(QStringLiteral("total")).toInt();
    if (total > 0)
        showProgress(pageIndex_, (total + kDownloadPageSize - 1) / kDownloadPageSize);
    ++pageIndex_;
    // A stop takes effect after the pause, between two pages, so a page is merged whole or not
    // requested. With this as the timer's context, Qt drops the call if the window is destroyed
    // first.
    QTimer::singleShot(PauseMs, this, [this] {
        if (StopRequested)
            finishRun(false, {});
        else
            downloadPage();
    });
}

// Posts one page as {"list":[...]}. True requires code 200 in the reply; otherwise failure is
// filled by the same rules as in GetCataloguePage.
bool TFormYB_YPXX::UploadCataloguePage(const QJsonArray& page, QString& failure)
{
    try {
        const QString body =
            QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("list"), page}}).toJson(QJsonDocument::Compact));
        const QString reply = ApiPost(QStringLiteral("api"), QStringLiteral("hi/Upload"), body, QStringLiteral("application/json"));
        const QJsonObject o = QJsonDocument::fromJson(reply.toUtf8()).object();
        if (o.value(QStringLiteral("code")).toInt() == 200)
            return true;
        failure = o.value(QStringLiteral("message")).toString();
        if (failure.isEmpty() && o.isEmpty())
            failure = QStringLiteral("回复无法读取");
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    return false;
}

void TFormYB_YPXX::startUpload()
{
    if (CloudRunning())
        return;
    running_ = Run::Upload;
    btnUploadDrug->setEnabled(false);
    btnDownloadDrug->setEnabled(false);
    StopRequested = false;
    btnCancel->setText(QStringLiteral("停止"));
    btnCancel->show();
    // Counts the pages sent so far. The total below is rounded up: 120 waiting entries give (120 +
    // 49) / 50 = 3 pages.
    pageIndex_ = 0;
    // The pages counted at the start; the caption counts the pages sent of them.
    pagesTotal_ = (nation::CountNotUploaded(dm_.MainConnection) + kUploadPageSize - 1) / kUploadPageSize;
    QTimer::singleShot(0, this, &TFormYB_YPXX::uploadPage);
}

// Takes the next entries not yet uploaded, sends them and flags them, in that order. No page
// number is needed, because flagged entries drop out of the next selection.
void TFormYB_YPXX::uploadPage()
{
    if (running_ != Run::Upload)
        return;
    QStringList ids;
    QJsonArray page;
    try {
        page = nation::NextUploadPage(dm_.MainConnection, ids);
    } catch (const db::DbError& e) {
        finishRun(true, QString::fromUtf8(e.what()));
        return;
    }
    if (page.isEmpty()) {
        finishRun(false, {});
        return;
    }
    QString failure;
    // Flagging comes after a confirmed upload, so entries of a failed page stay unflagged and are
    // taken again by the next run.
    if (!UploadCataloguePage(page, failure)) {
        finishRun(true, failure);
        return;
    }
    try {
        nation::FlagUploaded(dm_.MainConnection, ids);
    } catch (const db::DbError& e) {
        // The run must end here: with the flags not written, the next call would pick the same
        // entries and send them again.
        finishRun(true, QString::fromUtf8(e.what()));
        return;
    }
    ++pageIndex_;
    // The total was counted at the start, and the run may need more pages than that. With 3
    // counted and a fourth sent, max shows 4/4 instead of 4/3.
    showProgress(pageIndex_, std::max(pagesTotal_, pageIndex_));
    QTimer::singleShot(PauseMs, this, [this] {
        if (StopRequested)
            finishRun(false, {});
        else
            uploadPage();
    });
}

// A failed page is told as a failure, never followed by the completion message.
void TFormYB_YPXX::finishRun(bool failed, const QString& failure)
{
    // Kept in a local variable, because running_ is reset at once while the reload and the
    // messages below still depend on the kind of run.
    const Run run = running_;
    running_ = Run::None;
    const QString vendor = dm_.Settings.InsuranceVendor;
    btnDownloadDrug->setEnabled(vendor == insurance::kNational || vendor == kArmy || vendor == kChifeng);
    btnUploadDrug->setEnabled(true);
    btnCancel->hide();
    btnCancel->setText(QStringLiteral("中止"));
    // Also after a failure or a stop, since the pages merged before it stay in the table.
    if (run == Run::Download)
        ReloadCatalogue();
    // Three endings: a failure shows its text, a run that finished by itself shows the completion
    // message, and a stopped run shows nothing.
    if (failed)
        ShowErrorBox(this, run == Run::Download ? QStringLiteral("下载失败") : QStringLiteral("上传失败"), failure);
    else if (!StopRequested)
        ShowMessageInfo(this, run == Run::Download ? QStringLiteral("下载完成！") : QStringLiteral("上传完成！"));
}

// Ends a run left standing by an exception, for example from MergeCatalogueEntries, which
// downloadPage calls outside a try block. Until running_ is reset, no new run can start. Without
// an active run it does nothing.
void TFormYB_YPXX::resumeAfterError()
{
    if (CloudRunning())
        finishRun(true, QString());
}

// Resetting running_ first makes a page call still waiting on its timer return at once, so it
// doesn't work on the closed window.
void TFormYB_YPXX::closeEvent(QCloseEvent* event)
{
    running_ = Run::None;
    yd_.Close();
    yb_.Close();
    TChildForm::closeEvent(event);
}

// Esc and F1 to F4 are used up here, the function keys as named in the filter labels. Esc goes
// through close and so through closeEvent, which ends a cloud run.
void TFormYB_YPXX::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_F1:
        Edit_FilterContent1->setFocus();
        return;
    case Qt::Key_F2:
        Edit_Name->setFocus();
        return;
    case Qt::Key_F3:
        Edit_Factory->setFocus();
        return;
    case Qt::Key_F4:
        Edit_Approval->setFocus();
        return;
    default:
        TChildForm::keyPressEvent(event);
    }
}

// FormDM is read when the window is opened, not when it is registered, so it must be set by then.
void RegisterNationalCatalogueWindow()
{
    WindowRegistry::Register(QStringLiteral("TFormYB_YPXX"),
                             [](QWidget* owner, const QStringList&) { return new TFormYB_YPXX(owner, *FormDM); });
}
