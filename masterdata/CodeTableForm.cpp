/*
 * Puts a code table on screen as a grid over its row set, with a tree, a pager and a filter box
 * where the description asks for them. start() reads the rows, makes the model, shapes the grid
 * and fills the tree. From then on a change of node, page or chooser search first offers to save,
 * then has the table read again and the model and pager follow. The free functions work on the
 * grid and table handed to them and keep no state. In the window, switching_ mutes node changes
 * while code moves the tree, and announcing_ marks the signal of its own save.
 */
#include "CodeTableForm.h"

#include "session/DMForm.h"
#include "lists/ListPaging.h"
#include "print/TablePrint.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace masterdata {

namespace {

const QString kHint = QStringLiteral("提示：");

// The level of a tree node: 0 for the root, 1 for a top-level category …
int depthOf(const QTreeWidgetItem* item)
{
    // Counts the parents above the item, so a child of a top-level category gives 2. A null item
    // gives 0, the same as the root.
    int depth = 0;
    for (const QTreeWidgetItem* p = item ? item->parent() : nullptr; p; p = p->parent())
        ++depth;
    return depth;
}

// The code a node carries in its user role; a null item gives an empty string, so callers need no
// check of their own.
QString nodeData(const QTreeWidgetItem* item) { return item ? item->data(0, Qt::UserRole).toString() : QString(); }

}  // namespace

// Keys are upper-case column names, so a lookup must upper-case its name too. A column with an
// empty SM gets no entry, which lets the caller fall back on another title.
QHash<QString, QString> CatalogueTitles(db::Connection& c, const db::Name& table)
{
    QHash<QString, QString> titles;
    db::Query q(c, QStringLiteral("SELECT MC, SM FROM GG_TB_MX WHERE TableName=:t"));
    q.bind(QStringLiteral("t"), table.text()).exec();
    while (q.next())
        if (!q.value(1).toString().isEmpty())
            titles.insert(q.value(0).toString().toUpper(), q.value(1).toString());
    return titles;
}

void ExportGridToExcel(QWidget* owner, DataGrid& grid, const QString& title)
{
    ExcelExportOptions options;
    options.Title = title;
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    options.Columns = VisibleColumns(*grid.view());
    // Zero is a real setting (no decimals) and is passed on; a negative value is left out.
    for (int i = 0; i < grid.columns().size(); ++i)
        if (grid.columns()[i].decimals >= 0)
            options.Decimals.insert(i, grid.columns()[i].decimals);
    ExportDataSetToExcel(owner, *grid.model(), options);
}

// ---- model

CodeTableModel::CodeTableModel(CodeTable& table, QWidget* owner, bool greyDisabled)
    : RowSetModel(table.rows(), owner), table_(table), owner_(owner), grey_(greyDisabled)
{
}

QVariant CodeTableModel::data(const QModelIndex& index, int role) const
{
    // Only "T" counts as enabled: a row with an empty QY_FLAG is greyed as well.
    if (grey_ && role == Qt::ForegroundRole && index.isValid() &&
        table_.rows().value(index.row(), QStringLiteral("QY_FLAG")).toString() != QLatin1String("T"))
        return QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText);
    // Always eight stars, so the length of the value does not show either; an empty value stays
    // empty, so the user can see that nothing is set.
    if (role == Qt::DisplayRole && index.isValid() && secret_.contains(index.column())) {
        const QString value = RowSetModel::data(index, Qt::EditRole).toString();
        return value.isEmpty() ? QString() : QString(8, QChar(u'*'));
    }
    return RowSetModel::data(index, role);
}

bool CodeTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    RowSet& rows = table_.rows();
    const QString column = rows.columns()[index.column()].name;
    // A code has checks of its own, so it goes through setCode() and not through the general path
    // below. The view hears of a change only when the row took the code.
    if (role == Qt::EditRole && column.compare(QLatin1String("BM"), Qt::CaseInsensitive) == 0) {
        PendingMessage refusal;
        const bool taken = table_.setCode(index.row(), value.toString(), refusal);
        MsgBox(owner_, refusal);
        if (taken)
            Q_EMIT dataChanged(index, index);
        return taken;
    }
    // Edits that derive other values (initials, display columns) go through the table.
    const CodeTableDescription& d = table_.description();
    // The tick of a display column arrives as a check state but is stored as text: Qt::Checked
    // becomes "T", any other state "F". Ticks on the table's own columns go on to the base model.
    const bool shownTick = role == Qt::CheckStateRole && table_.displayColumn(column);
    const QVariant v = shownTick ? QVariant(value.toInt() == Qt::Checked ? QStringLiteral("T") : QStringLiteral("F")) : value;
    if (shownTick || (role == Qt::EditRole && (!d.pinyinColumns.isEmpty() || !d.displayColumns.isEmpty()))) {
        // This path never reaches the base setData(), so beforeEdit is asked here. It gets the
        // converted value, "T" or "F" for a tick.
        if (beforeEdit && !beforeEdit(index.row(), index.column(), v))
            return false;
        table_.setValue(index.row(), column, v);
        // The edited cell first, for a window that follows one column; then the row's derived values.
        Q_EMIT dataChanged(index, index);
        // Initials and display values may stand in any column, so the whole row is reported from
        // the first column to the last.
        Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
        return true;
    }
    return RowSetModel::setData(index, value, role);
}

// ---- what both code-table windows do

CodeTablePager CodeTablePager::Make(QWidget* parent)
{
    CodeTablePager p;
    // Made without a parent: the caller has to add it to a layout of its own, which then owns it.
    p.layout = new QHBoxLayout;
    p.layout->addWidget(new QLabel(QStringLiteral("每页显示行数："), parent));
    p.size = new QLineEdit(parent);
    p.size->setObjectName(QStringLiteral("Edit_PageSize"));
    p.size->setToolTip(QStringLiteral("值为[0]时不分页"));
    p.size->setFixedWidth(60);
    p.layout->addWidget(p.size);
    p.first = new QPushButton(QStringLiteral("首页"), parent);
    p.prior = new QPushButton(QStringLiteral("上页"), parent);
    p.next = new QPushButton(QStringLiteral("下页"), parent);
    p.last = new QPushButton(QStringLiteral("尾页"), parent);
    for (auto* b : {p.first, p.prior, p.next, p.last}) {
        // In a dialog, Qt makes push buttons auto-default, and Enter in a field would then press
        // one of them.
        b->setAutoDefault(false);
        p.layout->addWidget(b);
    }
    p.total = new QLabel(parent);
    p.total->setObjectName(QStringLiteral("lbPageTotal"));
    p.layout->addWidget(p.total);
    p.layout->addStretch();
    return p;
}

// The lambdas hold the table by reference, so it must live as long as context, whose end also ends
// the connections. saveFirst and toPage are copied, and the pager itself may be a temporary.
void CodeTablePager::connectTo(QObject* context, CodeTable& table, std::function<bool()> saveFirst,
                                std::function<void(int)> toPage) const
{
    QLineEdit* box = size;
    QObject::connect(box, &QLineEdit::editingFinished, context, [box, &table, saveFirst, toPage] {
        // Text that is no number counts as 0, which turns paging off: "20" gives pages of 20 rows,
        // "abc" the whole list. The box then shows the size the table took. When saveFirst()
        // fails, the table keeps its size and page.
        bool ok = false;
        const int typed = box->text().trimmed().toInt(&ok);
        if (!saveFirst())
            return;
        table.setPageSize(ok ? typed : 0);
        box->setText(QString::number(table.pageSize()));
        toPage(1);
    });
    QObject::connect(first, &QPushButton::clicked, context, [toPage] { toPage(1); });
    // On page 1 this asks for page 0, and the next button can ask for one past the last;
    // goToPage() brings both back within the pages.
    QObject::connect(prior, &QPushButton::clicked, context, [&table, toPage] { toPage(table.page() - 1); });
    QObject::connect(next, &QPushButton::clicked, context, [&table, toPage] { toPage(table.page() + 1); });
    QObject::connect(last, &QPushButton::clicked, context, [&table, toPage] { toPage(table.pageCount()); });
}

void CodeTablePager::show(const CodeTable& table) const
{
    // A table without paging has no pager widgets, and the missing label stands for all of them.
    // Windows can therefore call this without asking first.
    if (total)
        UpdatePager(first, prior, next, last, total, table.pageSize(), table.page(), table.pageCount(),
                    table.recordCount());
}

// Hides all columns, then brings back the listed ones under their titles. A listed field the grid
// does not have is passed over, and the order of the list does not move any column.
void ShowGridColumns(DataGrid& grid, const QList<QPair<QString, QString>>& shown, bool readOnly)
{
    for (GridColumn& c : grid.columns()) {
        c.visible = false;
        // The argument can only add the lock: a column that is read-only already stays so when
        // false is passed.
        c.readOnly = c.readOnly || readOnly;
        for (const auto& [field, title] : shown)
            if (c.field.compare(field, Qt::CaseInsensitive) == 0) {
                c.title = title;
                c.visible = true;
            }
    }
}

// With no current cell the first row stands in for it, so a save or deletion right after opening
// has a row to work on; an empty set without a current cell gives -1.
int CurrentTableRow(const DataGrid& grid, const CodeTable& table)
{
    const int row = grid.view()->currentIndex().row();
    return row >= 0 ? row : (table.rows().count() > 0 ? 0 : -1);
}

void SetCurrentTableRow(DataGrid& grid, const CodeTable& table, int row)
{
    const int n = table.rows().count();
    if (n == 0 || !grid.model())
        return;
    // A row outside the set goes to the nearest end: with 5 rows, -1 becomes 0 and 9 becomes 4.
    // The previous and next buttons rely on this, as does a deletion at the end of the list.
    row = std::clamp(row, 0, n - 1);
    // The cursor stays in the column it was in. Without a current cell it goes to BM, and to
    // column 0 when the lookup finds none.
    int column = grid.view()->currentIndex().column();
    if (column < 0)
        column = std::max(0, grid.columnOf(QStringLiteral("BM")));
    grid.view()->setCurrentIndex(grid.model()->index(row, column));
}

void AddTableRow(QWidget* owner, DataGrid& grid, CodeTable& table)
{
    PendingMessage refusal;
    const int row = table.addRow(refusal);
    if (row < 0) {
        MsgBox(owner, refusal);
        return;
    }
    // The row was added to the set directly, so the model is refreshed before it is asked for an
    // index there. The order matters in the window too: its handler for a model reset moves to row
    // 0, which would undo an earlier choice of the new row.
    grid.model()->refresh();
    SetCurrentTableRow(grid, table, row);
    // The new row is typed into at once: the keyboard leaves the "+" (or wherever it was) for the
    // grid, which hands it to the part showing the current cell.
    grid.view()->setFocus();
}

void DeleteTableRow(QWidget* owner, DataGrid& grid, CodeTable& table)
{
    const int row = CurrentTableRow(grid, table);
    if (row < 0)
        return;
    PendingMessage refusal;
    if (!table.removeRow(row, refusal)) {
        MsgBox(owner, refusal);
        return;
    }
    grid.model()->refresh();
    // The index is kept, so the cursor lands on the row that took the deleted one's place, or on
    // the last row when the index is past the end.
    SetCurrentTableRow(grid, table, row);
}

bool SaveTable(QWidget* owner, DataGrid& grid, CodeTable& table, bool silent)
{
    // An open cell editor gives its text first (the save key leaves the focus in it).
    grid.commitEdit();
    RowSet& rows = table.rows();
    const int position = CurrentTableRow(grid, table);
    // The index of a row may change in the save, its serial finds it again afterwards. 0 stands
    // for no current row.
    const quint64 serial = position >= 0 ? rows.rowSerial(position) : 0;
    const CodeTable::SaveResult result = table.save();
    // Done after a failure as well, and before the cursor is set, since a model reset loses the
    // current cell.
    grid.model()->refresh();
    if (!result.saved) {
        const CodeTableDescription& d = table.description();
        // A row number means that a check refused this row: the cursor goes there so the user can
        // fill in what the message names. Without one the failure belongs to no row, and the
        // cursor returns to its old place.
        if (result.row >= 0) {
            SetCurrentTableRow(grid, table, result.row);
            MsgBox(owner, result.message, d.checkCaption, mb::Ok | mb::IconWarning);
        } else {
            SetCurrentTableRow(grid, table, position);
            if (d.failureInErrorBox)
                ShowSaveFailed(owner, result.reason);
            else
                MsgBoxWithReason(owner, result.message, result.reason, kHint, mb::Ok | mb::IconWarning);
        }
        return false;
    }
    // Back on the row that was current.
    for (int r = 0; r < rows.count(); ++r)
        if (rows.rowSerial(r) == serial)
            SetCurrentTableRow(grid, table, r);
    // silent holds back only the success message, for callers that still have work to do before
    // it; failures are shown either way.
    if (!silent)
        MsgBox(owner, result.message, kHint, mb::Ok);
    return true;
}

// True means that the caller may go on: nothing was pending, the user said no, or the save worked.
// After a no the edits are still pending, and it is the caller's next read that drops them.
bool AskSaveFirst(QWidget* owner, const CodeTable& table, const std::function<bool()>& save)
{
    if (!table.hasPendingUpdates())
        return true;
    if (MsgBox(owner, QStringLiteral("数据没有保存，现在保存吗？"), QStringLiteral("提示"), mb::YesNo | mb::IconQuestion) !=
        mb::IdYes)
        return true;
    return save();
}

// ---- window

TCodeTableForm::TCodeTableForm(QWidget* owner, TFormDM& dm, CodeTableDescription description, CodeTableLook look,
                               CodeTableHooks hooks)
    : TChildForm(owner, description.componentName, description.caption, look.asTab),
      dm_(dm),
      table_(dm.MainConnection, std::move(description), std::move(hooks)),
      look_(std::move(look))
{
    // Taken from table_ because the parameter has been moved from by now. The base class comes
    // first in the initialisation, so it could still read description and look whole.
    const CodeTableDescription& d = table_.description();
    tbSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    tbDC = new QPushButton(QStringLiteral("导出[&O]"), this);
    tbPrint = new QPushButton(QStringLiteral("打印[&P]"), this);
    // Stays null without operatorLayout, so each later use tests it first.
    if (look_.operatorLayout)
        tbBL = new QPushButton(QStringLiteral("表栏[&B]"), this);
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    toolbar_ = new QHBoxLayout;
    for (auto* b : {tbSave, tbDC, tbPrint})
        toolbar_->addWidget(b);
    if (tbBL)
        toolbar_->addWidget(tbBL);
    toolbar_->addWidget(tbExit);
    toolbar_->addStretch();

    // Each entry holds the address of a button member, and the loop below puts the new button
    // straight into that member.
    const struct {
        QPushButton** button;
        const char* text;
        const char* hint;
    } nav[] = {{&nvFirst, "|<", "首行"}, {&nvPrior, "<", "上行"},   {&nvNext, ">", "下行"},
               {&nvLast, ">|", "尾行"},  {&nvInsert, "+", "增加"}, {&nvDelete, "-", "删除"}};
    filterBar_ = new QHBoxLayout;
    if (d.filter != FilterKind::None) {
        lbFilter = new QLabel(QStringLiteral("过滤(F1)："), this);
        filterBar_->addWidget(lbFilter);
        if (d.filter == FilterKind::Chooser) {
            ComboBox_FilterItems = new QComboBox(this);
            ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
            filterBar_->addWidget(ComboBox_FilterItems);
        }
        Edit_FilterContent = new QLineEdit(this);
        Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
        filterBar_->addWidget(Edit_FilterContent);
    }
    for (const auto& n : nav) {
        *n.button = new QPushButton(QString::fromUtf8(n.text), this);
        (*n.button)->setToolTip(QString::fromUtf8(n.hint));
        (*n.button)->setFixedWidth(32);
        filterBar_->addWidget(*n.button);
    }
    filterBar_->addStretch();

    DBGridEh1 = new DataGrid(this);
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(filterBar_);
    rightLayout->addWidget(DBGridEh1, 1);
    bottom_ = new QVBoxLayout;
    // The pager's widgets are kept in members, and a CodeTablePager is put together from them
    // again whenever one is needed. Without paging they stay null.
    if (d.paging) {
        const CodeTablePager pager = CodeTablePager::Make(this);
        Edit_PageSize = pager.size;
        btFirstPage = pager.first;
        btPriorPage = pager.prior;
        btNextPage = pager.next;
        btLastPage = pager.last;
        lbPageTotal = pager.total;
        bottom_->addLayout(pager.layout);
    }
    rightLayout->addLayout(bottom_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar_);
    if (d.kind != CodeTableKind::Flat) {
        tv = new QTreeWidget(this);
        tv->setObjectName(QStringLiteral("tv_lb"));
        tv->setHeaderHidden(true);
        tv->setIndentation(19);
        tv->setRootIsDecorated(false);
        auto* split = new QSplitter(Qt::Horizontal, this);
        split->addWidget(tv);
        split->addWidget(right);
        // Extra width goes to the list alone; the tree keeps its own.
        split->setStretchFactor(1, 1);
        split->setSizes({220, 800});
        layout->addWidget(split, 1);
    } else {
        layout->addWidget(right, 1);
    }

    for (auto* b : {tbSave, tbDC, tbPrint, tbExit, nvFirst, nvPrior, nvNext, nvLast, nvInsert, nvDelete})
        b->setAutoDefault(false);
    connect(tbSave, &QPushButton::clicked, this, &TCodeTableForm::Save);
    connect(tbDC, &QPushButton::clicked, this, &TCodeTableForm::Export);
    connect(tbPrint, &QPushButton::clicked, this, &TCodeTableForm::Print);
    // In a dialog the window must be closed, not the frame: the dialog's done() closes the frame
    // in turn and that asks about unsaved edits. Closing only the frame would leave an empty
    // dialog behind.
    connect(tbExit, &QPushButton::clicked, this, [this] { look_.asTab ? close() : window()->close(); });
    if (tbBL)
        connect(tbBL, &QPushButton::clicked, this, [this] {
            OpenColumnStyleDialog(*DBGridEh1, table_.description().componentName, look_.extraCostColumns);
            layoutChanged();
        });
    connect(nvFirst, &QPushButton::clicked, this, [this] { setCurrentRow(0); });
    connect(nvPrior, &QPushButton::clicked, this, [this] { setCurrentRow(currentRow() - 1); });
    connect(nvNext, &QPushButton::clicked, this, [this] { setCurrentRow(currentRow() + 1); });
    connect(nvLast, &QPushButton::clicked, this, [this] { setCurrentRow(table_.rows().count() - 1); });
    connect(nvInsert, &QPushButton::clicked, this, &TCodeTableForm::AddRow);
    connect(nvDelete, &QPushButton::clicked, this, &TCodeTableForm::DeleteRow);
    if (d.paging) {
        // A temporary is enough, since connectTo() copies the pointers it needs. The null at the
        // end is the layout, which it does not use.
        CodeTablePager{Edit_PageSize, btFirstPage, btPriorPage, btNextPage, btLastPage, lbPageTotal, nullptr}.connectTo(
            this, table_, [this] { return SaveFirst(); }, [this](int page) { toPage(page); });
    }
    if (Edit_FilterContent) {
        connect(Edit_FilterContent, &QLineEdit::textChanged, this, &TCodeTableForm::filterTextChanged);
        connect(Edit_FilterContent, &QLineEdit::returnPressed, this, &TCodeTableForm::filterEntered);
    }
    // clear() goes through textChanged like typing, so without paging the list is read again at
    // once. Qt sends no signal for a box that is already empty, and then nothing is read.
    if (ComboBox_FilterItems)
        connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this, [this] { Edit_FilterContent->clear(); });
    if (tv) {
        // Categories saved in another window show in this tree at once.
        connect(&dm_, &TFormDM::TableChanged, this, [this](const QString& changed) {
            const db::Name& tree = table_.description().treeTable;
            // The window's own save sends this signal too; announcing_ skips it, because Save()
            // has reloaded the children by then.
            if (!announcing_ && !tree.isEmpty() && changed.compare(tree.text(), Qt::CaseInsensitive) == 0)
                followTreeTable();
        });
        connect(tv, &QTreeWidget::currentItemChanged, this, &TCodeTableForm::nodeChanged);
        connect(tv, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
            // A window can claim the click for itself, for a command node for instance; true ends
            // the handling here.
            if (nodeClicked(item))
                return;
            const CodeTableDescription& d = table_.description();
            // The mouse press has already made the item current, which ran nodeChanged(). If the
            // item is not current now, a failed save has put the tree back, and no children are
            // loaded. The root is left out because it has no parent.
            if (tv->currentItem() == item && item->parent())
                LoadSubCategories(dm_.MainConnection, true, tv, nodeData(item), d.treeEnabledOnly, d.treeTable,
                                  d.treeCondition);
        });
    }
    // The grid takes keys before the window would see them, so Enter and Ctrl+Delete are caught on
    // its way.
    DBGridEh1->view()->installEventFilter(this);
}

void TCodeTableForm::start()
{
    const CodeTableDescription& d = table_.description();
    if (d.paging) {
        const int stored = dm_.IniDefault ? dm_.IniDefault->ReadInteger(d.componentName, QStringLiteral("PageSize"), 0) : 0;
        // Set before the first read, which would otherwise fetch the whole table. Without an ini
        // file the stored size counts as 0, and the ForcePage rule still applies to it.
        table_.setPageSize(
            CodeTable::EffectivePageSize(stored, dm_.Settings.ForcePage, dm_.Settings.*look_.forcedPageSize));
        Edit_PageSize->setText(QString::number(table_.pageSize()));
    }
    // The rows come before the model, since the check and secret columns below are looked up by
    // index in the opened set. A column that the set does not have is skipped.
    table_.reopen();
    model_ = new CodeTableModel(table_, this, look_.greyDisabled);
    for (const QString& c : look_.checkColumns)
        if (const int i = table_.rows().columnIndex(c); i >= 0)
            model_->setCheckColumn(i, true);
    for (const QString& c : look_.secretColumns)
        if (const int i = table_.rows().columnIndex(c); i >= 0)
            model_->setSecretColumn(i);
    DBGridEh1->setModel(model_);
    // A view gets a new selection model with setModel(), so this connection cannot be made
    // earlier.
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { currentMoved(current.isValid() ? current.row() : -1); });
    // Qt clears the current cell on a reset without a signal for it. The window therefore chooses
    // row 0 itself, and reports -1 for an empty list so that whatever follows the current row can
    // clear.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        if (table_.rows().count() > 0)
            setCurrentRow(0);
        else
            currentMoved(-1);
    });
    shapeGrid();
    // Needs the model: choosing the root leads to nodeChanged(), which reads the list for that
    // node and refreshes model_.
    if (tv)
        BuildTree();
    listOpened();
    showPager();
}

void TCodeTableForm::shapeGrid()
{
    const CodeTableDescription& d = table_.description();
    auto titles = CatalogueTitles(dm_.MainConnection, d.table);
    // The window's titles are laid over those of the catalogue, under the same upper-case keys. A
    // field found in neither shows its own name.
    for (auto it = look_.titles.begin(); it != look_.titles.end(); ++it)
        titles.insert(it.key().toUpper(), it.value());
    for (GridColumn& c : DBGridEh1->columns()) {
        c.title = titles.value(c.field.toUpper(), c.field);
        const bool hiddenByKind = c.field.compare(QLatin1String("FL"), Qt::CaseInsensitive) == 0 ||
                                  c.field.compare(QLatin1String("CC"), Qt::CaseInsensitive) == 0;
        // FL and CC are hidden only while the window names no columns; a shownColumns list decides
        // alone and may include them.
        c.visible = look_.shownColumns.isEmpty() ? !hiddenByKind : look_.shownColumns.contains(c.field, Qt::CaseInsensitive);
        const DisplayColumn* shown = table_.displayColumn(c.field);
        // A display column without an edit function has nowhere to put a typed value, so it is
        // locked even if the window does not list it.
        c.readOnly = look_.readOnlyColumns.contains(c.field, Qt::CaseInsensitive) || (shown && !shown->edit);
    }
    if (look_.frozenColumns > 0)
        DBGridEh1->setFrozenColumns(look_.frozenColumns);
    if (look_.operatorLayout)
        SetupGridColumns(dm_, *DBGridEh1, d.componentName, look_.extraCostColumns);
    else
        SetFieldDisplayFormats(dm_.MainConnection, *DBGridEh1);
    SetBcdFieldsOnSetText(*DBGridEh1, this);
    layoutChanged();
}

void TCodeTableForm::fillTree()
{
    const CodeTableDescription& d = table_.description();
    // The root's code reaches selectNode() when the root is chosen: "%" lists the rows of all
    // categories in an item window, "*" the top categories in a category window. Callers set
    // switching_ first, because refilling the tree can change its current item.
    BuildCategoryTree(dm_.MainConnection, tv, d.kind == CodeTableKind::Item ? QStringLiteral("%") : QStringLiteral("*"),
                      d.treeCaption, QStringLiteral("*"), d.treeEnabledOnly, look_.treeExtras, d.treeTable,
                      d.treeCondition);
}

void TCodeTableForm::BuildTree()
{
    switching_ = true;
    fillTree();
    switching_ = false;
    if (QTreeWidgetItem* root = tv->topLevelItem(0)) {
        root->setExpanded(true);
        // setCurrentItem() sends no signal for an item that is current already, and the list would
        // not be read; in that case nodeChanged() is called directly. Either way it runs once,
        // after switching_ is off again.
        if (tv->currentItem() == root)
            nodeChanged(root, nullptr);
        else
            tv->setCurrentItem(root);
    }
}

void TCodeTableForm::followTreeTable()
{
    // Down the new tree to the node whose rows are listed, through the nodes whose codes begin
    // its code (a category's code begins with its parent's); the list stays as it is.
    const QString shown = table_.node();
    // Stays on for the whole walk, so that moving through the tree neither asks about pending
    // edits nor reads the list again.
    switching_ = true;
    fillTree();
    QTreeWidgetItem* at = tv->topLevelItem(0);
    while (at && nodeData(at) != shown) {
        QTreeWidgetItem* next = nullptr;
        // With "010203" listed, the walk goes from the root to "01", "0102" and "010203". Each
        // step needs the children loaded by the step before it. When the root itself is listed the
        // loop does not start.
        for (int c = 0; c < at->childCount() && !next; ++c)
            if (const QString code = nodeData(at->child(c)); !code.isEmpty() && shown.startsWith(code))
                next = at->child(c);
        // The category may have been deleted or no longer be shown; the walk then ends at the
        // nearest node above it.
        if (!next)
            break;
        at = next;
        // Must come before the click: the click handler loads children only for the current item.
        tv->setCurrentItem(at);
        Q_EMIT tv->itemClicked(at, 0);  // loads the node's children, as the user's click did
    }
    switching_ = false;
}

void TCodeTableForm::nodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    // There is no current item while the tree is being emptied. A command node has no rows, so
    // reaching one leaves the list on the node before it.
    if (switching_ || !current || isCommandNode(current))
        return;
    if (!SaveFirst()) {
        // The save the user asked for failed: stay on the node, edits kept.
        switching_ = true;
        // Without the flag this step back would run nodeChanged() again and ask the same question
        // a second time.
        tv->setCurrentItem(previous);
        switching_ = false;
        return;
    }
    {
        const WaitCursor wait;
        // Drops what is still pending, which is why the question has to come first.
        table_.selectNode(nodeData(current), depthOf(current), current->text(0));
    }
    model_->refresh();
    listOpened();
    showPager();
}

bool TCodeTableForm::isCommandNode(QTreeWidgetItem* item) const
{
    const QString data = nodeData(item);
    return data == kAddNewCode || data == kRefreshTreeView;
}

bool TCodeTableForm::runCommandNode(QTreeWidgetItem* item, const QString& categoryClass,
                                    const std::function<QWidget*()>& make)
{
    // The result tells whether the node was a command, not whether it was carried out: a no gives
    // true as well, so the caller does not go on to treat the item as a category.
    const QString data = nodeData(item);
    if (data == kAddNewCode) {
        if (MsgBox(this, QStringLiteral("您确信要新增类别吗?"), kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) ==
            mb::IdYes)
            ShowSingleChild(categoryClass, make);
        return true;
    }
    if (data == kRefreshTreeView) {
        // Rebuilding refills the tree and may delete the clicked item, so a caller must not touch
        // it after true comes back.
        if (MsgBox(this, QStringLiteral("您确信要刷新列表吗?"), kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) ==
            mb::IdYes)
            BuildTree();
        return true;
    }
    return false;
}

bool TCodeTableForm::SaveFirst()
{
    // When the window says that this is no time for a question, the caller goes on as if nothing
    // were pending.
    if (!mayAskToSave())
        return true;
    return AskSaveFirst(this, table_, [this] { return Save(); });
}

void TCodeTableForm::RefreshList(bool samePage)
{
    if (!SaveFirst())
        return;
    {
        const WaitCursor wait;
        table_.setSearch(searchCondition());
        // A new condition can change the number of pages, so the rows are counted again. With
        // samePage the old number is asked for and kept within the new count: page 7 becomes 3 if
        // only 3 are left.
        table_.goToPage(samePage ? table_.page() : 1, true);
    }
    model_->refresh();
    listOpened();
    showPager();
}

void TCodeTableForm::showPager()
{
    // There is no model before start() has made one, and nothing to show yet.
    if (!model_)
        return;
    model_->refresh();
    CodeTablePager{Edit_PageSize, btFirstPage, btPriorPage, btNextPage, btLastPage, lbPageTotal, nullptr}.show(table_);
}

void TCodeTableForm::toPage(int page)
{
    if (!SaveFirst())
        return;
    // Uses the search as last set. With paging, typed text waits for Enter, so turning the page
    // does not apply a half-typed one.
    table_.goToPage(page);
    listOpened();
    showPager();
}

void FilterTextChanged(const CodeTable& table, const std::function<void()>& applyLive,
                       const std::function<void()>& refresh)
{
    // A live filter works on the rows in memory and needs neither a read nor the question about
    // edits. A chooser search goes to the database, without paging at each change of the text.
    if (table.description().filter == FilterKind::Live)
        applyLive();
    else if (table.pageSize() == 0)  // with paging the search waits for Enter
        refresh();
}

bool FilterEntered(const CodeTable& table, const std::function<void()>& refresh)
{
    // False tells the caller that Enter has no search to start, since the text was applied while
    // it was typed; the window then moves on to the next control.
    if (table.description().filter != FilterKind::Chooser || table.pageSize() <= 0)
        return false;
    refresh();
    return true;
}

void TCodeTableForm::filterTextChanged(const QString& text)
{
    // Both lambdas run before the call returns, so text can be captured by reference.
    FilterTextChanged(
        table_,
        [&] {
            table_.setLiveFilter(text);
            model_->refresh();
        },
        [this] { RefreshList(); });
}

void TCodeTableForm::filterEntered()
{
    if (!FilterEntered(table_, [this] { RefreshList(); }))
        focusNextChild();
}

int TCodeTableForm::currentRow() const { return CurrentTableRow(*DBGridEh1, table_); }

void TCodeTableForm::setCurrentRow(int row) { SetCurrentTableRow(*DBGridEh1, table_, row); }

void TCodeTableForm::AddRow() { AddTableRow(this, *DBGridEh1, table_); }

void TCodeTableForm::DeleteRow() { DeleteTableRow(this, *DBGridEh1, table_); }

bool TCodeTableForm::Save()
{
    // Asked to be silent, because the success message should come only after the tree and the
    // other windows have followed.
    if (!SaveTable(this, *DBGridEh1, table_, true))
        return false;
    const CodeTableDescription& d = table_.description();
    if (d.kind == CodeTableKind::Category && tv && tv->currentItem()) {
        // The tree shows the saved children of the node.
        switching_ = true;
        // Reloading can move the tree's current item, and with switching_ set that does not read
        // the list again.
        reloadChildren();
        switching_ = false;
    }
    saved();
    // Set only for the length of the signal, which reaches this window's own handler before Q_EMIT
    // returns.
    announcing_ = true;
    Q_EMIT dm_.TableChanged(d.table.text());
    announcing_ = false;
    MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
    return true;
}

void TCodeTableForm::reloadChildren()
{
    const CodeTableDescription& d = table_.description();
    LoadSubCategories(dm_.MainConnection, false, tv, table_.node(), d.treeEnabledOnly, d.treeTable);
}

void TCodeTableForm::Export()
{
    ExcelExportOptions options;
    options.Title = listTitle();
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    options.Columns = VisibleColumns(*DBGridEh1->view());
    // Secret columns are left out altogether, even where the grid shows them as stars.
    options.Columns->removeIf([this](int c) { return model_->isSecretColumn(c); });
    for (int i = 0; i < DBGridEh1->columns().size(); ++i)
        if (DBGridEh1->columns()[i].decimals >= 0)
            options.Decimals.insert(i, DBGridEh1->columns()[i].decimals);
    ExportDataSetToExcel(this, *model_, options);
}

void TCodeTableForm::Print()
{
    TablePrintOptions options;
    options.Title = listTitle();
    options.PaperSize = look_.printPaper;
    QList<TablePrintColumn> columns = TablePrintColumns(*DBGridEh1);
    // Same rule as for the export, with the column number taken from the print column.
    columns.removeIf([this](const TablePrintColumn& c) { return model_->isSecretColumn(c.column); });
    PrintPreviewDataSet(this, options, *model_, columns);
}

void TCodeTableForm::closeEvent(QCloseEvent* event)
{
    const CodeTableDescription& d = table_.description();
    // Ignoring the event makes close() return false, and the dialog relies on that to stay open.
    // No is the default button, so a quick Enter does not lose the edits.
    if (table_.hasPendingUpdates() &&
        MsgBox(this, d.closeQuestion, QStringLiteral("提示"), mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
            mb::IdYes) {
        event->ignore();
        return;
    }
    // Written only once the window is allowed to close, under the section and key that start()
    // reads. Tables without paging leave the ini file alone.
    if (d.paging && dm_.IniDefault)
        dm_.IniDefault->WriteInteger(d.componentName, QStringLiteral("PageSize"), table_.pageSize());
    table_.rows().Close();
    TChildForm::closeEvent(event);
}

void TCodeTableForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Takes the same way out as the exit button, so the question about unsaved edits comes
        // here too.
        look_.asTab ? close() : window()->close();
        return;
    }
    if (event->key() == Qt::Key_F1 && Edit_FilterContent) {
        Edit_FilterContent->setFocus();
        return;
    }
    // The filter box has its own Enter (search or move on); the grid moves by cells.
    if (QWidget* at = focusWidget(); at != Edit_FilterContent && EnterToNextControl(this, at, event->key(), 0))
        return;
    TChildForm::keyPressEvent(event);
}

bool TCodeTableForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1->view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Returning true ends the key here, so neither the grid nor the window's own handling
            // of Enter acts on it as well.
            DBGridEh1->moveToNextCell();
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() & Qt::ControlModifier) {
            // Ctrl+Delete is easily pressed by mistake, so it asks first, with No as the default;
            // the "-" button goes to DeleteRow() without this question.
            if (MsgBox(this, QStringLiteral("删除当前记录吗？"), QStringLiteral("提示"),
                       mb::YesNo | mb::IconQuestion | mb::DefaultButton2) == mb::IdYes)
                DeleteRow();
            return true;
        }
    }
    return TChildForm::eventFilter(watched, event);
}

QWidget* ShowSingleChild(const QString& className, const std::function<QWidget*()>& make)
{
    // className must be the name in Qt's meta-object, namespace included, as in
    // "masterdata::TCodeTableForm". A shorter name would match no open window and make a second
    // one. The first match is brought to the front and make() is not called.
    for (QWidget* w : FormDM->ChildWindows())
        if (QLatin1String(w->metaObject()->className()) == className) {
            w->show();
            FormDM->ActivateChildTab(w);
            return w;
        }
    QWidget* w = make();
    // make() may return null; nothing is shown then, and the caller gets the null.
    if (w) {
        w->show();
        FormDM->ActivateChildTab(w);
    }
    return w;
}

}  // namespace masterdata
