/*
 * Shows the department pricing window: a category tree, search and price conditions, a percentage
 * panel and an editable grid, with the pricing work left to the functions of PriceManager.
 * Choosing a category or department, or pressing the sum button, runs btSumClick, which reloads
 * medicines_, overlays the department's prices, and then filters and shapes the grid. Typing in
 * the grid and btAdjustClick change that same row set in memory, and btSaveClick writes it for the
 * department then selected. The chosen department and the percentage texts are read from the ini
 * file on opening and written back on closing.
 */
#include "PriceManagerForm.h"
#include "FormHelpers.h"

#include "PriceManager.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"
#include "lists/ListPaging.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace inventory {

namespace {

using namespace helpers;

// The constructor reads and closeEvent writes under this one section; with a different name the
// remembered department and percentages would no longer be found.
const QString kSection = QStringLiteral("PriceManager");

// The grid's columns and titles, in the order shown; read-only ones and those hidden by default.
const std::pair<const char*, const char*> kShown[] = {
    {"BM", "药品编码"}, {"TM", "药品条码"},  {"MC", "药品名称"}, {"GG", "规格"},     {"JXMC", "剂型"},
    {"CDMC", "产地"},   {"SCCJ", "生产厂家"}, {"PZWH", "批准文号"}, {"JLDW", "单位"}, {"JJ", "进价"},
    {"PFJ", "批发价"},  {"LSJ", "零售价"},   {"HYJ", "会员价"},   {"P1", "售价一"},   {"P2", "售价二"},
    {"P3", "售价三"},   {"P4", "售价四"},    {"P5", "售价五"},    {"GZJ", "跟踪价"},  {"ZP_FLAG", "赠品"},
    {"DZ_FLAG", "打折"}, {"JF_FLAG", "积分"}};
// Names here and in kShown have to be upper case, because shapeGrid folds the grid's field names
// to upper case and then compares exactly.
const QStringList kReadOnly{"BM", "MC", "GG", "JXMC", "CDMC", "SCCJ", "PZWH", "JLDW", "GZJ"};
// Hidden is not the same as read-only: P1 to P5 start out of sight but remain editable and keep
// their titles.
const QStringList kHidden{"PZWH", "P1", "P2", "P3", "P4", "P5", "GZJ"};

}  // namespace

// The order inside matters: the row set is opened before the model and the grid are built on it,
// and the lookup boxes are filled before the tree, whose selection triggers a load that reads
// them.
TFormPriceManager::TFormPriceManager(QWidget* owner, TFormDM& dm, bool asTab)
    : TChildForm(owner, QStringLiteral("FormPriceManager"), QStringLiteral("定价管理"), asTab),
      dm_(dm),
      departments_(std::make_unique<RowSet>(dm.MainConnection)),
      medicines_(std::make_unique<RowSet>(dm.MainConnection))
{
    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // In a dialog Qt lets Enter press an auto-default button. With that off, Enter is left to
        // keyPressEvent, which moves the focus on.
        b->setAutoDefault(false);
        return b;
    };
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    DBLookupComboboxEh_BM->setMinimumWidth(160);
    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    ComboBox_YXFL = new QComboBox(this);
    ComboBox_YXFL->setObjectName(QStringLiteral("ComboBox_YXFL"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("部门(F1)："), this));
    top->addWidget(DBLookupComboboxEh_BM);
    top->addWidget(new QLabel(QStringLiteral("过滤(F2)："), this));
    top->addWidget(ComboBox_FilterItems);
    top->addWidget(Edit_FilterContent);
    top->addWidget(new QLabel(QStringLiteral("营销分类："), this));
    top->addWidget(ComboBox_YXFL);
    top->addStretch();

    auto* conditions = new QGroupBox(QStringLiteral("汇总条件"), this);
    auto* condLayout = new QHBoxLayout(conditions);
    // Same order as the operators in OpenPriceList (=, >, <), since the boxes are passed on by
    // position only.
    const char* const comparisons[] = {"等于", "大于", "小于"};
    for (int i = 0; i < 3; ++i) {
        ComboBox_JG[i] = new QComboBox(conditions);
        ComboBox_JG[i]->setObjectName(QStringLiteral("ComboBox_JG%1").arg(i + 1));
        ComboBox_JG[i]->addItems(PromotionPriceItems());
        // The item's position is what the query receives as its column, so the item list and
        // PromotionPriceColumn have to stay in step.
        ComboBox_JG[i]->setCurrentIndex(2);
        Edit_JG[i] = new QLineEdit(conditions);
        Edit_JG[i]->setObjectName(QStringLiteral("Edit_JG%1").arg(i + 1));
        Edit_JG[i]->setMaximumWidth(70);
        condLayout->addWidget(ComboBox_JG[i]);
        condLayout->addWidget(new QLabel(QString::fromUtf8(comparisons[i]), conditions));
        condLayout->addWidget(Edit_JG[i]);
    }
    ComboBox_JZJ = new QComboBox(this);
    ComboBox_JZJ->setObjectName(QStringLiteral("ComboBox_JZJ"));
    ComboBox_JZJ->addItems(PromotionPriceItems());
    // The first item is the purchase price, so an adjustment starts from cost unless another base
    // is picked.
    ComboBox_JZJ->setCurrentIndex(0);

    auto* percents = new QGroupBox(QStringLiteral("在[基准价格]基础上的调价幅度(%)"), this);
    auto* pctLayout = new QGridLayout(percents);
    for (int i = 0; i < 8; ++i) {
        Edit_Percent[i] = new QLineEdit(percents);
        Edit_Percent[i]->setObjectName(QStringLiteral("Edit_") + QString::fromLatin1(SalePriceColumns()[i]));
        Edit_Percent[i]->setMaximumWidth(60);
        // Four prices to a row, each taking a label cell and an edit cell: i = 5 goes to row 1,
        // columns 2 and 3.
        pctLayout->addWidget(new QLabel(QString::fromUtf8(SalePriceLabels()[i]) + QStringLiteral("："), percents), i / 4,
                             (i % 4) * 2);
        pctLayout->addWidget(Edit_Percent[i], i / 4, (i % 4) * 2 + 1);
    }
    spClear = button("spClear", "清空幅度[&C]");
    // Column 8 is the first one free after four pairs, and the button spans both rows.
    pctLayout->addWidget(spClear, 0, 8, 2, 1);

    btSum = button("btSum", "汇总[&H]");
    btAdjust = button("btAdjust", "调价[&T]");
    btSave = button("btSave", "保存[&S]");
    btColumn = button("btColumn", "表栏[&B]");
    btExit = button("btExit", "退出[&E]");
    auto* middle = new QHBoxLayout;
    middle->addWidget(conditions);
    middle->addWidget(new QLabel(QStringLiteral("基准价格："), this));
    middle->addWidget(ComboBox_JZJ);
    middle->addWidget(percents);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btSum, btAdjust, btSave, btColumn, btExit})
        buttons->addWidget(b);

    tv_lb = new QTreeWidget(this);
    tv_lb->setObjectName(QStringLiteral("tv_lb"));
    tv_lb->setHeaderHidden(true);
    // Empty until a category is chosen, with the list's columns.
    medicines_->Open(QStringLiteral("select * from BM_YP where 1=0"), {}, db::Name("BM_YP"));
    // The model is built over this one row set. Later loads reopen the same object instead of
    // replacing it, so model and grid stay connected.
    model_ = new RowSetModel(*medicines_, this);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_);
    shapeGrid();

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(middle);
    rightLayout->addLayout(buttons);
    rightLayout->addWidget(DBGridEh1, 1);
    auto* split = new QSplitter(this);
    split->addWidget(tv_lb);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);

    connect(btSum, &QPushButton::clicked, this, [this] {
        Operation op(this, kOperationFailed);
        btSumClick();
    });
    connect(btAdjust, &QPushButton::clicked, this, [this] { btAdjustClick(); });
    connect(btSave, &QPushButton::clicked, this, [this] { btSaveClick(); });
    connect(spClear, &QPushButton::clicked, this, [this] { spClearClick(); });
    connect(btColumn, &QPushButton::clicked, this, [this] { btColumnClick(); });
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    // The activated signal comes from a user's choice only, so restoring the saved department
    // further down does not start a load.
    connect(DBLookupComboboxEh_BM, &QComboBox::activated, this, [this] { DepartmentChosen(); });
    // Reacts to the current item, not to a click, so moving through the tree with the keyboard
    // loads the lists as well.
    connect(tv_lb, &QTreeWidget::currentItemChanged, this, [this] { btSumClick(); });
    // Subcategories are fetched on the first click on a node. The child count keeps a filled node
    // from being loaded twice; a node with nothing below it is asked again at each click.
    connect(tv_lb, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
        if (node && node->childCount() == 0)
            LoadSubCategories(dm_.MainConnection, false, tv_lb, node->data(0, Qt::UserRole).toString(), true,
                              db::Name("BM_YPLB"));
    });
    // Filtering follows each keystroke and works on the rows already loaded, without a new query.
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    // A search text belongs to the field it was typed for. Clearing it fires textChanged, which
    // lifts the old filter; the price condition boxes below do the same.
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this, [this] { Edit_FilterContent->clear(); });
    for (QComboBox* box : ComboBox_JG)
        connect(box, &QComboBox::currentIndexChanged, this, [this] { Edit_FilterContent->clear(); });

    // Typed prices pass the numeric checks, named by their column's title.
    SetBcdFieldsOnSetText(*DBGridEh1, this);
    FillDrugSearchFields(ComboBox_FilterItems);
    LoadDepartmentLookup(dm, *departments_, true, true, QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_BM, *departments_, QStringLiteral("BM"), QStringLiteral("MC"));
    const QString last = dm.IniDefault->ReadString(kSection, QStringLiteral("MRBM"), QStringLiteral("%"));
    const int at = DBLookupComboboxEh_BM->findData(last);
    // Falls back in steps: the saved department, then "%", then the first entry. findData gives -1
    // for a department that is gone, and the max turns a second -1 into 0.
    DBLookupComboboxEh_BM->setCurrentIndex(at >= 0 ? at : std::max(0, DBLookupComboboxEh_BM->findData(QStringLiteral("%"))));
    // OpenPriceList compares with this exact text to mean "no class condition", so the two
    // literals have to agree.
    ComboBox_YXFL->addItem(QStringLiteral("全部"));
    {
        // The names are loaded, not the codes, because the query compares YXFL with the text shown
        // in the box.
        db::Query q(dm.MainConnection, QStringLiteral("select MC from BM_YXFL where QY_FLAG=:qy order by BM"));
        q.bind(QStringLiteral("qy"), QStringLiteral("T")).exec();
        while (q.next())
            ComboBox_YXFL->addItem(text(q.value(0)));
    }
    ComboBox_YXFL->setCurrentIndex(0);
    // The texts come back as they were typed; they are checked only when btAdjustClick parses
    // them.
    for (int i = 0; i < 8; ++i)
        Edit_Percent[i]->setText(dm.IniDefault->ReadString(kSection, QString::fromLatin1(SalePriceColumns()[i]), QString()));
    // Built last because a node becoming current runs btSumClick, which needs the department,
    // class and condition boxes ready.
    BuildCategoryTree(dm.MainConnection, tv_lb, QStringLiteral("%"), QStringLiteral("药品类别"), QStringLiteral("*"), true,
                      false, db::Name("BM_YPLB"));
    if (QTreeWidgetItem* root = tv_lb->topLevelItem(0))
        root->setExpanded(true);
    resize(1100, 640);
}

// Defined here, where RowSet is a complete type, as the unique_ptr members need for deleting it.
TFormPriceManager::~TFormPriceManager() = default;

// With nothing selected the answer is "%", so loading shows the common prices and saving writes to
// BM_YP.
QString TFormPriceManager::departmentCode() const
{
    return DBLookupComboboxEh_BM->currentIndex() >= 0 ? DBLookupComboboxEh_BM->currentData().toString()
                                                      : QStringLiteral("%");
}

// Runs on the empty list and again after each load, setting every column from the tables above. A
// field missing from kShown is hidden, made read-only and titled with its own name.
void TFormPriceManager::shapeGrid()
{
    QHash<QString, QString> titles;
    for (const auto& [field, title] : kShown)
        titles.insert(QString::fromLatin1(field), QString::fromUtf8(title));
    const bool hideCost = dm_.Settings.HideCost;
    for (GridColumn& c : DBGridEh1->columns()) {
        const QString field = c.field.toUpper();
        const bool cost = field == QLatin1String("JJ") || field == QLatin1String("GZJ");
        // The cost test stands apart from kHidden because it depends on the settings: JJ is
        // normally visible but disappears when HideCost is on.
        c.visible = titles.contains(field) && !kHidden.contains(field) && !(cost && hideCost);
        // Without the cost right the cost columns are never offered.
        if (cost && hideCost)
            c.tag = 1;
        c.title = titles.value(field, c.field);
        c.readOnly = !titles.contains(field) || kReadOnly.contains(field);
        // Blue titles mark the columns that can be edited; the invalid QColor leaves the others in
        // the default colour.
        c.titleColor = c.readOnly ? QColor() : QColor(Qt::blue);
        // Covers the two cost columns and the eight sale prices. This concerns the grid column;
        // AdjustPrices rounds the values themselves by Settings.PriceDecimals.
        if (field == QLatin1String("JJ") || field == QLatin1String("GZJ") || SalePriceColumns().end() !=
                std::find_if(SalePriceColumns().begin(), SalePriceColumns().end(),
                             [&](const char* p) { return field == QLatin1String(p); }))
            c.decimals = 2;
    }
    // The flag columns become check boxes, and one that the table does not have is passed over.
    for (const char* flag : {"ZP_FLAG", "DZ_FLAG", "JF_FLAG"})
        if (const int i = medicines_->columnIndex(QString::fromLatin1(flag)); i >= 0)
            model_->setCheckColumn(i, true);
    DBGridEh1->applyColumns();
}

// The filter is set on medicines_ itself, so the model has to be refreshed to show the changed
// rows.
void TFormPriceManager::applyFilter()
{
    SearchDrugs(*medicines_, ComboBox_FilterItems->currentText(), Edit_FilterContent->text(), 1, false);
    model_->refresh();
}

// Does nothing until a category is current, so choosing a department first simply waits for the
// tree.
void TFormPriceManager::btSumClick()
{
    QTreeWidgetItem* node = tv_lb->currentItem();
    if (!node)
        return;
    const WaitCursor wait;
    CategoryCode = node->data(0, Qt::UserRole).toString();
    PriceListQuery q;
    q.category = CategoryCode;
    for (int i = 0; i < 3; ++i)
        q.conditions[i] = {ComboBox_JG[i]->currentIndex(), Edit_JG[i]->text()};
    q.seeAll = !CheckOtherRight(dm_, nullptr, QStringLiteral("SEE_ALL_YP"));
    q.salesClass = ComboBox_YXFL->currentText();
    // The old filter goes before the reload and is put back after the overlay, so the department's
    // prices are laid over the whole loaded list and not just over the rows matching the search
    // text.
    medicines_->ClearFilter();
    OpenPriceList(*medicines_, q);
    OverlayDepartmentPrices(*medicines_, departmentCode());
    applyFilter();
    shapeGrid();
    if (medicines_->count() > 0)
        DBGridEh1->view()->setCurrentIndex(model_->index(0, std::max(0, DBGridEh1->columnOf(QStringLiteral("BM")))));
}

// A reload is required here. The overlaid prices are pending edits of the list, and if they stayed
// while the choice moved to "%", SavePrices would write one department's prices into BM_YP.
void TFormPriceManager::DepartmentChosen() { btSumClick(); }

// Works in memory only; the database is untouched until btSaveClick. All texts are parsed before
// the first row changes, so one bad percentage means no price is altered. With every box empty
// nothing changes, yet the success message still appears.
void TFormPriceManager::btAdjustClick()
{
    QStringList texts;
    // Collected in the order of SalePriceColumns, which ParsePercentages and AdjustPrices rely on.
    for (QLineEdit* e : Edit_Percent)
        texts << e->text();
    std::array<std::optional<double>, 8> percentages{};
    if (!ParsePercentages(texts, percentages)) {
        MsgBoxWithReason(this, QStringLiteral("调价失败！"), QStringLiteral("[调价幅度]在转换成数值时出错。"), kHint,
                         mb::IconWarning);
        return;
    }
    AdjustPrices(*medicines_, ComboBox_JZJ->currentIndex(), percentages, dm_.Settings.PriceDecimals, this);
    model_->refresh();
    MsgBox(this, QStringLiteral("调价成功！"), kHint, mb::Ok);
}

void TFormPriceManager::btSaveClick()
{
    // A cell still being typed goes into its row first.
    if (QWidget* f = DBGridEh1->view()->focusWidget(); f && f != DBGridEh1->view())
        DBGridEh1->view()->setFocus();
    try {
        // The target is the department selected now: "%" applies the pending changes to BM_YP,
        // another code writes the eight prices of each listed medicine to YP_PRICE.
        SavePrices(*medicines_, departmentCode());
    } catch (const db::DbError& e) {
        // The grid is left as it is, with the edits still pending, so the user can save again once
        // the cause is dealt with.
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), kHint, mb::IconWarning);
        return;
    }
    model_->refresh();
    MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
}

void TFormPriceManager::spClearClick()
{
    for (QLineEdit* e : Edit_Percent)
        e->clear();
}

void TFormPriceManager::btColumnClick()
{
    OpenColumnStyleDialog(*DBGridEh1, objectName(), QString());
}

// Escape goes through close(), so closeEvent still runs and the settings are kept.
void TFormPriceManager::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_F1:
        DBLookupComboboxEh_BM->setFocus();
        return;
    case Qt::Key_F2:
        Edit_FilterContent->setFocus();
        return;
    default:
        break;
    }
    // Qt marks the Enter of the number pad with KeypadModifier, so that flag is masked out and
    // both Enter keys move the focus. Combinations with Ctrl, Alt or Shift go to the base class.
    if (!(event->modifiers() & ~Qt::KeypadModifier) && EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TChildForm::keyPressEvent(event);
}

// The percentages are stored as text without a check, so an unfinished entry returns on the next
// opening. Writing comes before the base class handles the event.
void TFormPriceManager::closeEvent(QCloseEvent* event)
{
    dm_.IniDefault->WriteString(kSection, QStringLiteral("MRBM"), departmentCode());
    for (int i = 0; i < 8; ++i)
        dm_.IniDefault->WriteString(kSection, QString::fromLatin1(SalePriceColumns()[i]), Edit_Percent[i]->text());
    TChildForm::closeEvent(event);
}

}  // namespace inventory
