/*
 * Binds and unbinds medicines to a department's gift scheme and refills the grid from the database
 * after each change. A choice of department, scheme, tab or category ends in btHZClick, which
 * needs DeptCode, SchemeCode and a current tree node before it queries. From there the order is
 * fixed: openList reopens medicines_, computeMargins fills its margin column, and applyFilter
 * filters and redraws the grid. The flag listed_ tells a scheme's list from the empty placeholder;
 * the filter and the binding commands do nothing without it.
 */
#include "PromotionManagerForm.h"
#include "FormHelpers.h"

#include "Promotions.h"
#include "StorewideDiscountForm.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "lists/ListPaging.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace inventory {

namespace {

using namespace helpers;

// The grid's columns and titles, in the order shown.
const std::pair<const char*, const char*> kShown[] = {
    {"BM", "药品编码"},   {"TM", "药品条码"},    {"MC", "药品名称"}, {"GG", "规格"},   {"JXMC", "剂型"},
    {"CDMC", "产地"},     {"SCCJ", "生产厂家"},  {"PZWH", "批准文号"}, {"JLDW", "单位"}, {"JJ", "进价"},
    {"PFJ", "批发价"},    {"LSJ", "零售价"},     {"HYJ", "会员价"},  {"ZP_FLAG", "赠品"}, {"DZ_FLAG", "打折"},
    {"JF_FLAG", "积分"},  {"MLL", "本促销方案毛利率(%)"}};

}  // namespace

// Builds in dependency order: the condition boxes before openList reads them, an opened list
// before the model and grid, the signals after the widgets their handlers touch, and the
// department and tree data last. dm is kept by reference, so it has to outlive the form.
TFormZpcxManager::TFormZpcxManager(QWidget* owner, TFormDM& dm, bool asTab)
    : TChildForm(owner, QStringLiteral("FormZpcxManager"), QStringLiteral("赠品促销管理"), asTab),
      dm_(dm),
      departments_(std::make_unique<RowSet>(dm.MainConnection)),
      schemes_(std::make_unique<RowSet>(dm.MainConnection)),
      medicines_(std::make_unique<RowSet>(dm.MainConnection))
{
    btModify = new QPushButton(QStringLiteral("编辑赠品促销方案[&B]"), this);
    btModify->setObjectName(QStringLiteral("btModify"));
    btAll = new QPushButton(QStringLiteral("编辑全场打折方案[&B]"), this);
    btAll->setObjectName(QStringLiteral("btAll"));
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    btExit->setObjectName(QStringLiteral("btExit"));
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    DBLookupComboboxEh_BM->setMinimumWidth(160);
    DBLookupComboboxEh_FA = new QComboBox(this);
    DBLookupComboboxEh_FA->setObjectName(QStringLiteral("DBLookupComboboxEh_FA"));
    DBLookupComboboxEh_FA->setMinimumWidth(200);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("适用部门：")));
    top->addWidget(DBLookupComboboxEh_BM);
    top->addWidget(new QLabel(QStringLiteral("赠品促销方案：")));
    top->addWidget(DBLookupComboboxEh_FA);
    top->addStretch();
    for (QPushButton* b : {btModify, btAll, btExit})
        top->addWidget(b);

    tv_lb = new QTreeWidget(this);
    tv_lb->setObjectName(QStringLiteral("tv_lb"));
    tv_lb->setHeaderHidden(true);
    TC = new QTabBar(this);
    TC->setObjectName(QStringLiteral("TC"));
    TC->addTab(QStringLiteral("&1.当前方案适用药品"));
    TC->addTab(QStringLiteral("&2.待添加药品"));

    Panel_TJ = new QWidget(this);
    Panel_TJ->setObjectName(QStringLiteral("Panel_TJ"));
    // Without the fill the panel would not paint the Window colour by which TCChange tells the two
    // tabs apart.
    Panel_TJ->setAutoFillBackground(true);
    ComboBox_FilterItems = new QComboBox(Panel_TJ);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    Edit_FilterContent = new QLineEdit(Panel_TJ);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    Edit_FilterContent->setMinimumWidth(120);
    auto* filter = new QHBoxLayout(Panel_TJ);
    filter->addWidget(new QLabel(QStringLiteral("过滤(F1)：")));
    filter->addWidget(ComboBox_FilterItems);
    filter->addWidget(Edit_FilterContent);
    filter->addWidget(new QLabel(QStringLiteral("汇总条件：")));
    // The labels follow the operators in OpenSchemeMedicines by position (=, >, <), so the two
    // arrays must be reordered together.
    const char* const comparisons[] = {"等于", "大于", "小于"};
    for (int i = 0; i < 3; ++i) {
        ComboBox_JG[i] = new QComboBox(Panel_TJ);
        ComboBox_JG[i]->setObjectName(QStringLiteral("ComboBox_JG%1").arg(i + 1));
        ComboBox_JG[i]->addItems(PromotionPriceItems());
        // Index 2 is the retail price, LSJ in PromotionPriceColumn. A row whose number is left
        // empty adds no condition, so the preset alone filters nothing.
        ComboBox_JG[i]->setCurrentIndex(2);
        Edit_JG[i] = new QLineEdit(Panel_TJ);
        Edit_JG[i]->setObjectName(QStringLiteral("Edit_JG%1").arg(i + 1));
        Edit_JG[i]->setMaximumWidth(70);
        filter->addWidget(ComboBox_JG[i]);
        filter->addWidget(new QLabel(QString::fromUtf8(comparisons[i])));
        filter->addWidget(Edit_JG[i]);
    }
    btHZ = new QPushButton(QStringLiteral("汇总[&H]"), Panel_TJ);
    btHZ->setObjectName(QStringLiteral("btHZ"));
    // Created without a caption, because the caption depends on the tab; the TCChange(0) below
    // supplies it.
    btAddOrMoveAll = new QPushButton(Panel_TJ);
    btAddOrMoveAll->setObjectName(QStringLiteral("btAddOrMoveAll"));
    filter->addWidget(btHZ);
    filter->addWidget(btAddOrMoveAll);
    filter->addStretch();
    FillDrugSearchFields(ComboBox_FilterItems);

    // Opened once with no scheme, so that the columns exist when the model and shapeGrid look for
    // them.
    openList(QString(), true);
    model_ = new RowSetModel(*medicines_, this);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_);
    shapeGrid();

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(TC);
    rightLayout->addWidget(Panel_TJ);
    rightLayout->addWidget(DBGridEh1, 1);
    auto* split = new QSplitter(this);
    split->addWidget(tv_lb);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);

    connect(btModify, &QPushButton::clicked, this, [this] { btModifyClick(); });
    connect(btAll, &QPushButton::clicked, this, [this] { btAllClick(); });
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    connect(btHZ, &QPushButton::clicked, this, [this] {
        Operation op(this, kOperationFailed);
        btHZClick();
    });
    connect(btAddOrMoveAll, &QPushButton::clicked, this, [this] { btAddOrMoveAllClick(); });
    // Qt emits activated only for a choice made by the user, so filling the boxes or calling
    // setCurrentIndex from code starts no query. Code that changes a box therefore calls
    // DepartmentChosen or SchemeChosen itself.
    connect(DBLookupComboboxEh_BM, &QComboBox::activated, this,
            [this] { DepartmentChosen(DBLookupComboboxEh_BM->currentData().toString()); });
    connect(DBLookupComboboxEh_FA, &QComboBox::activated, this,
            [this] { SchemeChosen(DBLookupComboboxEh_FA->currentData().toString()); });
    // Connected only now because a QTabBar already signals currentChanged for its first addTab,
    // when the button and grid that TCChange uses did not exist yet.
    connect(TC, &QTabBar::currentChanged, this, [this](int index) { TCChange(index); });
    connect(tv_lb, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { CategoryChosen(node); });
    // Subcategories are loaded on demand: a click on a node without children asks for them by the
    // node's code. A true leaf stays childless, so it is asked again at each click.
    connect(tv_lb, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
        if (node && node->childCount() == 0)
            LoadSubCategories(dm_.MainConnection, false, tv_lb, node->data(0, Qt::UserRole).toString(), true,
                              db::Name("BM_YPLB"));
    });
    // The row of the clicked index is used as it is as a row number of medicines_.
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { DBGridEh1DblClick(index.row()); });
    // Typing filters the rows already loaded; only btHZClick goes back to the database.
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this, [this] { Edit_FilterContent->clear(); });
    // Another price column only clears the filter text here. The condition itself takes effect at
    // the next btHZClick, when openList reads the boxes.
    for (QComboBox* box : ComboBox_JG)
        connect(box, &QComboBox::currentIndexChanged, this, [this] { Edit_FilterContent->clear(); });

    LoadDepartmentLookup(dm, *departments_, true, true, QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_BM, *departments_, QStringLiteral("BM"), QStringLiteral("MC"));
    // findData gives -1 when the list has no "%" entry; max turns that into the first entry
    // instead of an empty box.
    DBLookupComboboxEh_BM->setCurrentIndex(std::max(0, DBLookupComboboxEh_BM->findData(QStringLiteral("%"))));
    // Called by hand, since the bar already stands on tab 0 and will not signal. Its btHZClick
    // returns at once because DeptCode is still empty.
    TCChange(0);
    BuildCategoryTree(dm.MainConnection, tv_lb, QStringLiteral("%"), QStringLiteral("药品类别"), QStringLiteral("*"), true,
                      false, db::Name("BM_YPLB"));
    // The selected root gives btHZClick the node it requires. The selection signal arrives while
    // DeptCode is still empty, so it runs no query.
    if (QTreeWidgetItem* root = tv_lb->topLevelItem(0)) {
        root->setExpanded(true);
        tv_lb->setCurrentItem(root);
    }
    // Sets DeptCode to "ALL" and loads that department's schemes. No scheme is chosen, so the grid
    // stays empty until the user picks one.
    DepartmentChosen(QStringLiteral("%"));
    resize(1000, 600);
}

// Defaulted here and not in the header, where RowSet is only forward-declared: unique_ptr needs
// the complete type to delete it.
TFormZpcxManager::~TFormZpcxManager() = default;

// Sets visibility, titles and check boxes by field name, so the order of the query's columns does
// not matter. applyFilter calls it again after each refresh of the model.
void TFormZpcxManager::shapeGrid()
{
    QHash<QString, QString> titles;
    for (const auto& [field, title] : kShown)
        titles.insert(QString::fromLatin1(field), QString::fromUtf8(title));
    for (GridColumn& c : DBGridEh1->columns()) {
        const QString field = c.field.toUpper();
        // Columns without a title, such as P1 to P5, LB and JP, are loaded but stay hidden. PZWH
        // has a title and is hidden all the same, and JJ disappears when the HideCost setting is
        // on.
        c.visible = titles.contains(field) && field != QLatin1String("PZWH") &&
                    !(field == QLatin1String("JJ") && dm_.Settings.HideCost);
        c.title = titles.value(field, c.field);
        c.readOnly = true;
        if (field == QLatin1String("MLL"))
            c.decimals = 2;
    }
    for (const char* flag : {"ZP_FLAG", "DZ_FLAG", "JF_FLAG"})
        if (const int i = medicines_->columnIndex(QString::fromLatin1(flag)); i >= 0)
            model_->setCheckColumn(i, true);
    DBGridEh1->applyColumns();
}

void TFormZpcxManager::loadSchemes()
{
    // Matches the department code exactly, so schemes stored under "ALL" are offered only while
    // "ALL" is chosen, not in addition to a single department's own. Disabled schemes are left
    // out.
    schemes_->Open(QStringLiteral("select * from BM_ZPCX where BMBM=:dept and QY_FLAG=:qy order by BM"),
                   {{QStringLiteral("dept"), DeptCode}, {QStringLiteral("qy"), QStringLiteral("T")}});
    DBLookupComboboxEh_FA->clear();
    for (int r = 0; r < schemes_->count(); ++r)
        DBLookupComboboxEh_FA->addItem(text(schemes_->value(r, QStringLiteral("MC"))),
                                       text(schemes_->value(r, QStringLiteral("BM"))));
    // Qt selects the first item added to an empty box; -1 takes that back, so the box shows no
    // scheme that SchemeCode does not hold.
    DBLookupComboboxEh_FA->setCurrentIndex(-1);
}

// The scheme is dropped with the department, because a scheme code kept from the old one would be
// queried and bound under the new DeptCode.
void TFormZpcxManager::DepartmentChosen(const QString& code)
{
    DeptCode = PromotionDepartment(code);
    loadSchemes();
    SchemeChosen(QString());
}

// The list's own columns, with the margin; no scheme lists nothing.
void TFormZpcxManager::openList(const QString& scheme, bool bound)
{
    // Reads the three conditions as they stand in the boxes; the loop stops at a box that has not
    // been created.
    std::array<PriceCondition, 3> conditions;
    for (int i = 0; i < 3 && ComboBox_JG[i]; ++i)
        conditions[i] = {ComboBox_JG[i]->currentIndex(), Edit_JG[i]->text()};
    OpenSchemeMedicines(*medicines_, DeptCode, scheme, scheme.isEmpty() ? QStringLiteral("%") : CategoryCode, conditions,
                        bound);
    // The query does not select MLL, so the column is added after each opening and stays empty
    // until computeMargins fills it.
    medicines_->AddColumn(RowSet::Column{QStringLiteral("MLL"), QStringLiteral("numeric"), 2});
    listed_ = !scheme.isEmpty();
}

// Empties the grid before it takes the new code. If btHZClick then returns early, for example
// without a current tree node, no medicines of the previous scheme remain on screen under the new
// one.
void TFormZpcxManager::SchemeChosen(const QString& code)
{
    openList(QString(), true);
    applyFilter();
    SchemeCode = code;
    if (!SchemeCode.isEmpty())
        btHZClick();
}

void TFormZpcxManager::TCChange(int index)
{
    // The tab of the scheme's medicines on the button face, the one of the others in shadow.
    QPalette p = Panel_TJ->palette();
    // Tab 0 lists bound medicines and removes them, tab 1 lists the others and adds them. Colour,
    // caption and tooltip change together so that they match what change() will do, which reads
    // the same tab index.
    p.setColor(QPalette::Window, index == 0 ? palette().color(QPalette::Button) : palette().color(QPalette::Dark));
    Panel_TJ->setPalette(p);
    btAddOrMoveAll->setText(index == 0 ? QStringLiteral("全部移出[&Y]") : QStringLiteral("全部添加[&T]"));
    DBGridEh1->setToolTip(index == 0 ? QStringLiteral("双击=>将本品移出当前方案") : QStringLiteral("双击=>将本品添加到当前方案"));
    btHZClick();
}

void TFormZpcxManager::CategoryChosen(QTreeWidgetItem* node)
{
    Q_UNUSED(node);
    btHZClick();
}

// Without department, scheme or node it returns and leaves the grid as it was. CategoryCode has to
// be set before openList, which reads it for the query.
void TFormZpcxManager::btHZClick()
{
    QTreeWidgetItem* node = tv_lb->currentItem();
    if (DeptCode.isEmpty() || SchemeCode.isEmpty() || !node)
        return;
    CategoryCode = node->data(0, Qt::UserRole).toString();
    {
        const WaitCursor wait;
        openList(SchemeCode, TC->currentIndex() == 0);
        computeMargins();
    }
    applyFilter();
}

// Looks up the chosen scheme's row in schemes_ and computes one margin per medicine. If the scheme
// is not among the loaded ones, the margins stay empty.
void TFormZpcxManager::computeMargins()
{
    int s = -1;
    for (int r = 0; r < schemes_->count(); ++r)
        if (text(schemes_->value(r, QStringLiteral("BM"))) == SchemeCode)
            s = r;
    if (s < 0)
        return;
    const auto number = [&](const char* column) { return schemes_->value(s, QString::fromLatin1(column)).toDouble(); };
    SchemeTerms terms;
    terms.LX = text(schemes_->value(s, QStringLiteral("LX")));
    terms.MZSL = number("MZSL");
    terms.MZJE = number("MZJE");
    terms.ZSSL = number("ZSSL");
    terms.ZSJE = number("ZSJE");
    terms.ZSZK = number("ZSZK");
    terms.ZPSL = number("ZPSL");
    terms.ZPBM = text(schemes_->value(s, QStringLiteral("ZPBM")));
    // The gift's cost is the same for each row, so it is looked up once before the loop, and only
    // when the scheme names a gift product.
    const double giftCost = terms.ZPBM.isEmpty() ? 0 : GetDrugFieldValue(dm_, QStringLiteral("JJ"), terms.ZPBM);
    for (int r = 0; r < medicines_->count(); ++r) {
        const std::optional<double> margin =
            SchemeMargin(terms, medicines_->value(r, QStringLiteral("JJ")).toDouble(),
                         medicines_->value(r, QStringLiteral("LSJ")).toDouble(), giftCost, dm_.Settings.QtyDecimals);
        // A scheme type without a margin leaves the cell null, which keeps it apart from a
        // computed margin of 0.
        medicines_->setValue(r, QStringLiteral("MLL"), margin ? QVariant(*margin) : QVariant());
    }
}

// The empty placeholder list is not searched, but the model is still refreshed so that the grid
// drops its old rows.
void TFormZpcxManager::applyFilter()
{
    if (listed_)
        SearchDrugs(*medicines_, ComboBox_FilterItems->currentText(), Edit_FilterContent->text(), 1, false);
    model_->refresh();
    shapeGrid();
}

// Adds or removes the codes according to the tab. The error text is kept aside so that the list
// can be rebuilt first; behind the message the grid then shows what is stored, after a failure as
// well as after a success.
bool TFormZpcxManager::change(const QStringList& codes)
{
    const bool adding = TC->currentIndex() == 1;
    QString failure;
    try {
        if (adding)
            BindMedicines(dm_.MainConnection, DeptCode, SchemeCode, codes);
        else
            UnbindMedicines(dm_.MainConnection, DeptCode, codes);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    btHZClick();
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, adding ? QStringLiteral("添加失败！") : QStringLiteral("移出失败！"), failure, kHint,
                         mb::IconWarning);
        return false;
    }
    return true;
}

void TFormZpcxManager::DBGridEh1DblClick(int row)
{
    if (!listed_ || row < 0 || row >= medicines_->count())
        return;
    const QString code = text(medicines_->value(row, QStringLiteral("BM")));
    if (code.isEmpty())
        return;
    const QString question = TC->currentIndex() == 0 ? QStringLiteral("您确信要将本品移出当前方案吗?")
                                                     : QStringLiteral("您确信要将本品添加到当前方案吗?");
    // No is the default button, so pressing Enter by reflex after a double click changes nothing.
    if (MsgBox(this, question, kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    change({code});
}

void TFormZpcxManager::btAddOrMoveAllClick()
{
    if (!listed_)
        return;
    const QString question = TC->currentIndex() == 0 ? QStringLiteral("您确信要将全部商品移出当前方案吗?")
                                                     : QStringLiteral("您确信要将全部商品添加到当前方案吗?");
    if (MsgBox(this, question, kHint, mb::YesNo | mb::IconQuestion) != mb::IdYes)
        return;
    // The medicines listed now, as one snapshot.
    QStringList codes;
    // The codes are copied out first because change() reopens medicines_ through btHZClick. Rows
    // without a code are passed over, and an empty result starts no transaction.
    for (int r = 0; r < medicines_->count(); ++r)
        if (const QString code = text(medicines_->value(r, QStringLiteral("BM"))); !code.isEmpty())
            codes << code;
    if (!codes.isEmpty())
        change(codes);
}

void TFormZpcxManager::btModifyClick()
{
    // The editor may have changed the terms of the chosen scheme, so schemes_ is reloaded and
    // SchemeChosen recomputes the margins from it. A scheme that was deleted or disabled is no
    // longer found (-1), and the list is emptied.
    WindowRegistry::RunModal(QStringLiteral("TFormZL_ZPCX"), this);
    // New and changed schemes are listed; the chosen one stays chosen while it is there.
    const QString chosen = SchemeCode;
    loadSchemes();
    const int at = chosen.isEmpty() ? -1 : DBLookupComboboxEh_FA->findData(chosen);
    DBLookupComboboxEh_FA->setCurrentIndex(at);
    SchemeChosen(at >= 0 ? chosen : QString());
}

void TFormZpcxManager::btAllClick()
{
    {
        // The inner scope destroys the dialog before the settings are loaded again, which happens
        // however the dialog was closed.
        TFormZpcx_All settings(this, dm_);
        settings.exec();
    }
    dm_.LoadSystemSettings();
}

void TFormZpcxManager::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        Edit_FilterContent->setFocus();
        return;
    }
    // The keypad modifier is masked out, so Enter on the number pad moves the focus like the main
    // one. With Ctrl, Shift or Alt held the key goes to the base class.
    if (!(event->modifiers() & ~Qt::KeypadModifier) && EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TChildForm::keyPressEvent(event);
}

}  // namespace inventory
