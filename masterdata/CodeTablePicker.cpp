/*
 * Builds a modal dialog that lists a code table, lets the user edit it, and hands back one row's
 * code and name in ChosenCode and ChosenName. The constructor only lays out and connects the
 * controls; start() must follow, because it opens the rows and creates model_, on which the reload
 * paths depend. A tree node, page or search change then runs the same course: SaveFirst, the new
 * condition into table_, the rows reopened, model_ refreshed, listOpened and the pager label.
 * Choosing goes through takeRow to accept(), and done() has the last word on closing while edits
 * are pending.
 */
#include "CodeTablePicker.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "base/IniFile.h"
#include "lists/ListPaging.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace masterdata {

namespace {
const QString kHint = QStringLiteral("提示：");
// No item gives an empty code, so callers need no null test of their own.
QString nodeData(const QTreeWidgetItem* item) { return item ? item->data(0, Qt::UserRole).toString() : QString(); }
}  // namespace

TCodeTablePicker::TCodeTablePicker(QWidget* owner, TFormDM& dm, CodeTableDescription description,
                                   QList<FilterField> filterFields)
    : QDialog(owner), dm_(dm), table_(dm.MainConnection, std::move(description)), filterFields_(std::move(filterFields))
{
    // The description was moved into table_ by the initialiser list, so it is read back from
    // there; the parameter no longer holds it.
    const CodeTableDescription& d = table_.description();
    setObjectName(d.componentName);
    tbSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    tbChoice = new QPushButton(QStringLiteral("选中[&O]"), this);
    tbJP = new QPushButton(QStringLiteral("简拼[&J]"), this);
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    toolbar_ = new QHBoxLayout;
    for (auto* b : {tbSave, tbChoice, tbJP, tbExit}) {
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
        // one. Here Enter belongs to the filter box and to moving between controls.
        b->setAutoDefault(false);
        toolbar_->addWidget(b);
    }
    toolbar_->addStretch();

    auto* filterBar = new QHBoxLayout;
    filterBar->addWidget(new QLabel(QStringLiteral("过滤："), this));
    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    for (const FilterField& f : filterFields_)
        ComboBox_FilterItems->addItem(f.caption);
    filterBar->addWidget(ComboBox_FilterItems);
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    filterBar->addWidget(Edit_FilterContent, 1);
    // Holds the addresses of the member pointers, so the loop below can create each button and
    // store it in its member at once.
    const struct {
        QPushButton** button;
        const char* text;
        const char* hint;
    } nav[] = {{&nvFirst, "|<", "首行"}, {&nvPrior, "<", "上行"}, {&nvNext, ">", "下行"}, {&nvLast, ">|", "尾行"}};
    for (const auto& n : nav) {
        *n.button = new QPushButton(QString::fromLatin1(n.text), this);
        (*n.button)->setToolTip(QString::fromUtf8(n.hint));
    }
    // Named, not "+": the window's "+" key chooses, as its hint says.
    nvInsert = new QPushButton(QStringLiteral("增加"), this);
    nvInsert->setToolTip(QStringLiteral("增加"));
    nvDelete = new QPushButton(QStringLiteral("删除"), this);
    nvDelete->setToolTip(QStringLiteral("删除"));
    for (auto* b : {nvFirst, nvPrior, nvNext, nvLast, nvInsert, nvDelete}) {
        b->setAutoDefault(false);
        filterBar->addWidget(b);
    }
    cbDoubleClick = new QCheckBox(QStringLiteral("双击选中"), this);
    cbDoubleClick->setChecked(true);
    filterBar->addWidget(cbDoubleClick);

    DBGridEh1 = new DataGrid(this);
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(filterBar);
    rightLayout->addWidget(DBGridEh1, 1);
    if (d.paging) {
        const CodeTablePager pager = CodeTablePager::Make(this);
        Edit_PageSize = pager.size;
        btFirstPage = pager.first;
        btPriorPage = pager.prior;
        btNextPage = pager.next;
        btLastPage = pager.last;
        lbPageTotal = pager.total;
        rightLayout->addLayout(pager.layout);
        // The pager struct is a local that ends with this block; the widgets live on in the
        // members above, and showPager puts the struct together again from them.
        pager.connectTo(this, table_, [this] { return SaveFirst(); }, [this](int page) { toPage(page); });
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar_);
    // Only a table with categories gets a tree. start() and the F3 key test tv before using it,
    // and new code must do the same.
    if (d.kind != CodeTableKind::Flat) {
        tv = new QTreeWidget(this);
        tv->setHeaderHidden(true);
        auto* split = new QSplitter(Qt::Horizontal, this);
        split->addWidget(tv);
        split->addWidget(right);
        split->setStretchFactor(1, 1);
        layout->addWidget(split, 1);
        connect(tv, &QTreeWidget::currentItemChanged, this, &TCodeTablePicker::nodeChanged);
        // Children are read on the first click rather than with the whole tree. The root is left
        // out because it has no parent. A node that turns out to have no subcategories keeps a
        // child count of 0, so it is queried again on its next click.
        connect(tv, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
            if (item->parent() && item->childCount() == 0) {
                loadChildren(item);
                item->setExpanded(true);
            }
        });
    } else {
        layout->addWidget(right, 1);
    }

    connect(tbSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(tbChoice, &QPushButton::clicked, this, &TCodeTablePicker::Choose);
    connect(tbExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(tbJP, &QPushButton::clicked, this, &TCodeTablePicker::RegenerateInitials);
    connect(nvFirst, &QPushButton::clicked, this, [this] { setCurrentRow(0); });
    // On the first row this passes -1, just as the last-row button does on an empty list. Bounds
    // are left to SetCurrentTableRow.
    connect(nvPrior, &QPushButton::clicked, this, [this] { setCurrentRow(currentRow() - 1); });
    connect(nvNext, &QPushButton::clicked, this, [this] { setCurrentRow(currentRow() + 1); });
    connect(nvLast, &QPushButton::clicked, this, [this] { setCurrentRow(table_.rows().count() - 1); });
    connect(nvInsert, &QPushButton::clicked, this, &TCodeTablePicker::AddRow);
    connect(nvDelete, &QPushButton::clicked, this, &TCodeTablePicker::DeleteRow);
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, &TCodeTablePicker::filterTextChanged);
    // Another search field makes the typed text meaningless, so it is dropped. Clearing a box that
    // is already empty emits no textChanged, hence the explicit call, which makes the new field
    // count in that case too.
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this, [this] {
        Edit_FilterContent->clear();
        filterTextChanged(QString());
    });
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, [this] {
        if (cbDoubleClick->isChecked())
            Choose();
    });
    // Installed again with the other children in start(). Qt does not register the same filter
    // twice on an object, so a key is still handled once.
    Edit_FilterContent->installEventFilter(this);
}

TCodeTablePicker::~TCodeTablePicker()
{
    // The grid's model is a child, so it would outlive the rows it shows (members end before the
    // dialog's base, whose end hides a shown dialog and has the grid ask for its rows once more).
    delete model_;
}

// The order matters: page size and search go in before the rows are opened, the model is made once
// the columns are known, and the initial text is set last because filterTextChanged ignores text
// while there is no model.
void TCodeTablePicker::start(const QString& initialText)
{
    const CodeTableDescription& d = table_.description();
    if (d.paging) {
        // Without an ini file or a stored entry this is 0, and EffectivePageSize settles what is
        // used. The box then shows the resulting size, not the stored one.
        const int stored = dm_.IniDefault ? dm_.IniDefault->ReadInteger(pagingSection, QStringLiteral("PageSize"), 0) : 0;
        table_.setPageSize(CodeTable::EffectivePageSize(stored, dm_.Settings.ForcePage, pageCap));
        Edit_PageSize->setText(QString::number(table_.pageSize()));
    }
    table_.setSearch(searchCondition());
    table_.reopen();
    model_ = makeModel();
    // A table without this column gives a negative index and simply gets no check boxes.
    if (const int i = table_.rows().columnIndex(QStringLiteral("QY_FLAG")); i >= 0)
        model_->setCheckColumn(i, true);
    DBGridEh1->setModel(model_);
    // A view receives a new selection model along with its model, so this connection has to come
    // after setModel.
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { currentMoved(current.isValid() ? current.row() : -1); });
    // A model reset clears the view's current index, so the first row is made current again; an
    // empty list is left without one.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        if (table_.rows().count() > 0)
            setCurrentRow(0);
    });
    // Every child's keys pass here first: "+" belongs to the window.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // Must stay behind the creation of model_: selecting the root runs nodeChanged, which
    // refreshes the model without a null test.
    if (tv)
        BuildTree();
    listOpened();
    showPager();
    // An empty initial text changes nothing in the empty box and so triggers no filtering; any
    // other text filters or searches as if typed.
    Edit_FilterContent->setText(initialText.trimmed());
    if (table_.rows().count() > 0)
        setCurrentRow(0);
}

// Switches the list to the selected node. If pending edits could not be saved, the selection goes
// back to the previous node, with switching_ set so that the signal from moving back does not
// enter here again and repeat the question.
void TCodeTablePicker::nodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (switching_ || !current)
        return;
    if (!SaveFirst()) {
        switching_ = true;
        tv->setCurrentItem(previous);
        switching_ = false;
        return;
    }
    {
        const WaitCursor wait;
        table_.setSearch(searchCondition());
        // The node's depth is the level of the rows listed under it (CC of a category table).
        int depth = 0;
        // Counts the ancestors: the root has none and gives 0, a node directly under it gives 1,
        // and one below that gives 2.
        for (const QTreeWidgetItem* p = current->parent(); p; p = p->parent())
            ++depth;
        table_.selectNode(nodeData(current), depth, current->text(0));
    }
    // The live filter outlives the reopen.
    if (table_.description().filter == FilterKind::Live)
        filterTextChanged(Edit_FilterContent->text());
    model_->refresh();
    listOpened();
    showPager();
}

void TCodeTablePicker::fillTree()
{
    const CodeTableDescription& d = table_.description();
    BuildCategoryTree(dm_.MainConnection, tv, treeRootCode, treeRootText, QStringLiteral("*"), d.treeEnabledOnly, false,
                      d.treeTable);
}

void TCodeTablePicker::loadChildren(QTreeWidgetItem* item)
{
    const CodeTableDescription& d = table_.description();
    LoadSubCategories(dm_.MainConnection, true, tv, nodeData(item), d.treeEnabledOnly, d.treeTable);
}

void TCodeTablePicker::BuildTree()
{
    // Filling the tree can change its current item many times. The flag keeps those signals from
    // asking about saving or loading lists for half-built nodes.
    switching_ = true;
    fillTree();
    switching_ = false;
    if (QTreeWidgetItem* root = tv->topLevelItem(0)) {
        root->setExpanded(true);
        tv->setCurrentItem(root);
        // Called directly because setCurrentItem emits nothing when filling has already made the
        // root current, and the list would then not be loaded for it.
        nodeChanged(root, nullptr);
    }
}

// True means the caller may go on. When mayAskToSave refuses, that holds without a question and
// without a save, so the reload that follows drops the edits.
bool TCodeTablePicker::SaveFirst()
{
    if (!mayAskToSave())
        return true;
    return AskSaveFirst(this, table_, [this] { return Save(); });
}

// Starts over at page 1, since the old page number belongs to the previous condition and may lie
// beyond the new result.
void TCodeTablePicker::RefreshList()
{
    if (!SaveFirst())
        return;
    toPage(1);
}

void TCodeTablePicker::toPage(int page)
{
    // The pager and filter box are connected in the constructor, so their signals can arrive
    // before start() has made the model.
    if (!model_)
        return;
    if (!SaveFirst())
        return;
    {
        const WaitCursor wait;
        // The condition is taken from the controls anew for each page, so the page is cut from the
        // list that the search box describes now.
        table_.setSearch(searchCondition());
        table_.goToPage(page);
    }
    model_->refresh();
    listOpened();
    showPager();
}

void TCodeTablePicker::showPager()
{
    CodeTablePager{Edit_PageSize, btFirstPage, btPriorPage, btNextPage, btLastPage, lbPageTotal, nullptr}.show(table_);
}

void TCodeTablePicker::filterTextChanged(const QString& text)
{
    if (!model_)
        return;
    FilterTextChanged(
        table_,
        [&] {
            // An empty combo box reports -1, which becomes 0; with no filter fields the test 0 < 0
            // then fails and the rows stay unfiltered instead of reading past the list.
            const int kind = std::max(0, ComboBox_FilterItems->currentIndex());
            if (kind < filterFields_.size())
                ApplyLiveFilter(table_.rows(), filterFields_[kind], text);
            model_->refresh();
        },
        [this] { RefreshList(); });
}

// Enter in the filter box has three outcomes: a paged chooser requeries, an empty box passes the
// focus on, and otherwise the current row is chosen. Typing a code and pressing Enter twice is
// therefore not needed on an unpaged list.
void TCodeTablePicker::filterEntered()
{
    if (FilterEntered(table_, [this] { RefreshList(); }))
        return;
    if (Edit_FilterContent->text().isEmpty())
        focusNextChild();
    else
        Choose();
}

int TCodeTablePicker::currentRow() const { return CurrentTableRow(*DBGridEh1, table_); }

void TCodeTablePicker::setCurrentRow(int row) { SetCurrentTableRow(*DBGridEh1, table_, row); }

void TCodeTablePicker::AddRow() { AddTableRow(this, *DBGridEh1, table_); }

void TCodeTablePicker::DeleteRow() { DeleteTableRow(this, *DBGridEh1, table_); }

bool TCodeTablePicker::Save(bool silent)
{
    if (!mayWrite() || !SaveTable(this, *DBGridEh1, table_, silent))
        return false;
    // Announced only after a successful save, with the table's name, so that listeners read stored
    // rows and can tell whether the table concerns them.
    Q_EMIT dm_.TableChanged(table_.description().table.text());
    return true;
}

bool TCodeTablePicker::mayWrite()
{
    // CheckMenuRight answers true when the right is refused, hence the negation. With no keeper
    // item set, no right is asked for.
    return keeperItem_.isEmpty() || !CheckMenuRight(dm_, this, keeperItem_, keeperCaption_);
}

// Ties editing to the right of another menu item. Call it once the grid's columns exist, because
// only the present columns are made read-only. Disabling the buttons is not the whole barrier:
// Choose can save as well, and that path is stopped by mayWrite through the remembered item.
void TCodeTablePicker::rowsKeptBy(const QString& menuItem, const QString& caption)
{
    keeperItem_ = menuItem;
    keeperCaption_ = caption;
    if (!CheckMenuRight(dm_, nullptr, menuItem, caption))
        return;
    for (QPushButton* b : {nvInsert, nvDelete, tbSave, tbJP})
        b->setEnabled(false);
    for (GridColumn& c : DBGridEh1->columns())
        c.readOnly = true;
    DBGridEh1->applyColumns();
}

CodeTableModel* TCodeTablePicker::makeModel() { return new CodeTableModel(table_, this, true); }

bool TCodeTablePicker::RegenerateInitials()
{
    if (!mayWrite())
        return false;
    if (MsgBox(this, QStringLiteral("您确信要重新生成简拼吗？"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return false;
    // Through the frame's setter (initials cut to the column) and its save (right and checks).
    RowSet& rows = table_.rows();
    const QStringList& sources = table_.description().pinyinColumns;
    // Writing the first source column's own value back is what makes the setter derive the
    // initials again. Only the rows now loaded are covered, not other pages; without source
    // columns the loop does nothing.
    for (int r = rows.count() - 1; r >= 0 && !sources.isEmpty(); --r)
        table_.setValue(r, sources.first(), rows.value(r, sources.first()));
    const CodeTable::SaveResult result = table_.save();
    model_->refresh();
    if (!result.saved) {
        // A row number of 0 or more points at the row that was refused, which is made current
        // before its message is shown. A negative one means the failure belongs to no single row,
        // so the general text with the reason is given.
        if (result.row >= 0) {
            setCurrentRow(result.row);
            MsgBox(this, result.message, kHint, mb::Ok | mb::IconWarning);
        } else {
            MsgBoxWithReason(this, QStringLiteral("生成简拼失败！"), result.reason, kHint, mb::Ok | mb::IconWarning);
        }
        return false;
    }
    MsgBox(this, QStringLiteral("生成简拼成功！"), kHint, mb::Ok);
    return true;
}

// A negative row leaves the previous choice untouched. A row with an empty code is refused too,
// but by then both fields have been overwritten, so they count only when this returns true.
bool TCodeTablePicker::takeRow(int row)
{
    if (row < 0)
        return false;
    ChosenCode = table_.rows().value(row, QStringLiteral("BM")).toString();
    ChosenName = table_.rows().value(row, QStringLiteral("MC")).toString();
    return !ChosenCode.isEmpty();
}

void TCodeTablePicker::Choose()
{
    RowSet& rows = table_.rows();
    const int row = currentRow();
    if (row < 0) {
        if (takeRow(-1))
            accept();
        return;
    }
    // Row numbers may shift during the save, so the row is remembered by its serial and looked up
    // afterwards. If it is no longer in the list, nothing is chosen and the dialog stays open.
    if (rows.state(row) != RowSet::State::Unchanged) {
        // The row is not stored as shown: store it first, or stay.
        const quint64 serial = rows.rowSerial(row);
        if (!Save(true))
            return;
        for (int r = 0; r < rows.count(); ++r)
            if (rows.rowSerial(r) == serial) {
                setCurrentRow(r);
                if (takeRow(r))
                    accept();
                return;
            }
        return;
    }
    // Looks only at the current row's state. Edits pending on other rows are not saved here;
    // accept() leads to done(), which asks about them.
    if (takeRow(row))
        accept();
}

// QDialog sends accept, reject and the window's close button through here, so one check covers
// every way out. Any answer but Yes keeps the dialog open, and No is the default button. The page
// size is stored only once closing is certain.
void TCodeTablePicker::done(int result)
{
    if (table_.hasPendingUpdates() &&
        MsgBox(this, closeQuestion, QStringLiteral("提示"), mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
            mb::IdYes)
        return;
    if (table_.description().paging && dm_.IniDefault && !pagingSection.isEmpty())
        dm_.IniDefault->WriteInteger(pagingSection, QStringLiteral("PageSize"), table_.pageSize());
    QDialog::done(result);
}

bool TCodeTablePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Tested before anything else and consumed, so a plus sign cannot be typed into the filtered
    // controls, the filter box included.
    if (key->key() == Qt::Key_Plus) {
        Choose();
        return true;
    }
    if (watched == Edit_FilterContent) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            filterEntered();
            return true;
        }
        // Moves the grid's row while the focus stays in the filter box, so the user can type, step
        // to a row and press Enter without leaving it.
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            setCurrentRow(currentRow() + (key->key() == Qt::Key_Up ? -1 : 1));
            return true;
        }
    }
    if (key->key() == Qt::Key_F1) {
        Edit_FilterContent->setFocus();
        return true;
    }
    if (key->key() == Qt::Key_F2) {
        DBGridEh1->view()->setFocus();
        return true;
    }
    if (key->key() == Qt::Key_F3 && tv) {
        tv->setFocus();
        return true;
    }
    // Only the focused control moves on, not the parents the key climbs to.
    if (watched == focusWidget() && EnterToNextControl(this, focusWidget(), key->key(), 0))
        return true;
    return QDialog::eventFilter(watched, event);
}

}  // namespace masterdata
