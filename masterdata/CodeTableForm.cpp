#include "CodeTableForm.h"

#include "app/DMForm.h"
#include "lists/ListPaging.h"
#include "print/TablePrint.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"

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
    int depth = 0;
    for (const QTreeWidgetItem* p = item ? item->parent() : nullptr; p; p = p->parent())
        ++depth;
    return depth;
}

QString nodeData(const QTreeWidgetItem* item) { return item ? item->data(0, Qt::UserRole).toString() : QString(); }

// Column titles from the set's catalogue (GG_TB_MX.SM), "Top|Sub" where it has two levels.
QHash<QString, QString> catalogueTitles(db::Connection& c, const db::Name& table)
{
    QHash<QString, QString> titles;
    db::Query q(c, QStringLiteral("SELECT MC, SM FROM GG_TB_MX WHERE TableName=:t"));
    q.bind(QStringLiteral("t"), table.text()).exec();
    while (q.next())
        if (!q.value(1).toString().isEmpty())
            titles.insert(q.value(0).toString().toUpper(), q.value(1).toString());
    return titles;
}

}  // namespace

// ---- model

CodeTableModel::CodeTableModel(CodeTable& table, QWidget* owner, bool greyDisabled)
    : RowSetModel(table.rows(), owner), table_(table), owner_(owner), grey_(greyDisabled)
{
}

QVariant CodeTableModel::data(const QModelIndex& index, int role) const
{
    if (grey_ && role == Qt::ForegroundRole && index.isValid() &&
        table_.rows().value(index.row(), QStringLiteral("QY_FLAG")).toString() != QLatin1String("T"))
        return QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText);
    return RowSetModel::data(index, role);
}

bool CodeTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    RowSet& rows = table_.rows();
    const QString column = rows.columns()[index.column()].name;
    if (role == Qt::EditRole && column.compare(QLatin1String("BM"), Qt::CaseInsensitive) == 0) {
        PendingMessage refusal;
        const bool taken = table_.setCode(index.row(), value.toString(), refusal);
        MsgBox(owner_, refusal);
        if (taken)
            Q_EMIT dataChanged(index, index);
        return taken;
    }
    if (role == Qt::EditRole && !table_.description().pinyinColumns.isEmpty()) {
        if (beforeEdit && !beforeEdit(index.row(), index.column(), value))
            return false;
        table_.setValue(index.row(), column, value);
        Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
        return true;
    }
    return RowSetModel::setData(index, value, role);
}

// ---- window

TCodeTableForm::TCodeTableForm(QWidget* owner, TFormDM& dm, CodeTableDescription description, CodeTableLook look,
                               CodeTableHooks hooks)
    : TChildForm(owner, description.componentName, description.caption, look.asTab),
      dm_(dm),
      table_(dm.MainConnection, std::move(description), std::move(hooks)),
      look_(std::move(look))
{
    const CodeTableDescription& d = table_.description();
    tbSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    tbDC = new QPushButton(QStringLiteral("导出[&O]"), this);
    tbPrint = new QPushButton(QStringLiteral("打印[&P]"), this);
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
    if (d.paging) {
        auto* pager = new QHBoxLayout;
        pager->addWidget(new QLabel(QStringLiteral("每页显示行数："), this));
        Edit_PageSize = new QLineEdit(this);
        Edit_PageSize->setObjectName(QStringLiteral("Edit_PageSize"));
        Edit_PageSize->setToolTip(QStringLiteral("值为[0]时不分页"));
        Edit_PageSize->setFixedWidth(60);
        pager->addWidget(Edit_PageSize);
        btFirstPage = new QPushButton(QStringLiteral("首页"), this);
        btPriorPage = new QPushButton(QStringLiteral("上页"), this);
        btNextPage = new QPushButton(QStringLiteral("下页"), this);
        btLastPage = new QPushButton(QStringLiteral("尾页"), this);
        for (auto* b : {btFirstPage, btPriorPage, btNextPage, btLastPage})
            pager->addWidget(b);
        lbPageTotal = new QLabel(this);
        lbPageTotal->setObjectName(QStringLiteral("lbPageTotal"));
        pager->addWidget(lbPageTotal);
        pager->addStretch();
        bottom_->addLayout(pager);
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
        connect(Edit_PageSize, &QLineEdit::editingFinished, this, &TCodeTableForm::pageSizeEdited);
        connect(btFirstPage, &QPushButton::clicked, this, [this] { toPage(1); });
        connect(btPriorPage, &QPushButton::clicked, this, [this] { toPage(table_.page() - 1); });
        connect(btNextPage, &QPushButton::clicked, this, [this] { toPage(table_.page() + 1); });
        connect(btLastPage, &QPushButton::clicked, this, [this] { toPage(table_.pageCount()); });
    }
    if (Edit_FilterContent) {
        connect(Edit_FilterContent, &QLineEdit::textChanged, this, &TCodeTableForm::filterTextChanged);
        connect(Edit_FilterContent, &QLineEdit::returnPressed, this, &TCodeTableForm::filterEntered);
    }
    if (ComboBox_FilterItems)
        connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this, [this] { Edit_FilterContent->clear(); });
    if (tv) {
        connect(tv, &QTreeWidget::currentItemChanged, this, &TCodeTableForm::nodeChanged);
        connect(tv, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
            if (nodeClicked(item))
                return;
            const CodeTableDescription& d = table_.description();
            if (tv->currentItem() == item && item->parent())
                LoadSubCategories(dm_.MainConnection, true, tv, nodeData(item), d.treeEnabledOnly, d.treeTable);
        });
    }
    DBGridEh1->view()->installEventFilter(this);
}

void TCodeTableForm::start()
{
    const CodeTableDescription& d = table_.description();
    if (d.paging) {
        const int stored = dm_.IniDefault ? dm_.IniDefault->ReadInteger(d.componentName, QStringLiteral("PageSize"), 0) : 0;
        table_.setPageSize(
            CodeTable::EffectivePageSize(stored, dm_.Settings.ForcePage, dm_.Settings.*look_.forcedPageSize));
        Edit_PageSize->setText(QString::number(table_.pageSize()));
    }
    table_.reopen();
    model_ = new CodeTableModel(table_, this, look_.greyDisabled);
    for (const QString& c : look_.checkColumns)
        if (const int i = table_.rows().columnIndex(c); i >= 0)
            model_->setCheckColumn(i, true);
    DBGridEh1->setModel(model_);
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { currentMoved(current.isValid() ? current.row() : -1); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        if (table_.rows().count() > 0)
            setCurrentRow(0);
        else
            currentMoved(-1);
    });
    shapeGrid();
    if (tv)
        BuildTree();
    listOpened();
    showPager();
}

void TCodeTableForm::shapeGrid()
{
    const CodeTableDescription& d = table_.description();
    const auto titles = catalogueTitles(dm_.MainConnection, d.table);
    for (GridColumn& c : DBGridEh1->columns()) {
        c.title = titles.value(c.field.toUpper(), c.field);
        const bool hiddenByKind = c.field.compare(QLatin1String("FL"), Qt::CaseInsensitive) == 0 ||
                                  c.field.compare(QLatin1String("CC"), Qt::CaseInsensitive) == 0;
        c.visible = look_.shownColumns.isEmpty() ? !hiddenByKind : look_.shownColumns.contains(c.field, Qt::CaseInsensitive);
        c.readOnly = look_.readOnlyColumns.contains(c.field, Qt::CaseInsensitive);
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
    BuildCategoryTree(dm_.MainConnection, tv, d.kind == CodeTableKind::Item ? QStringLiteral("%") : QStringLiteral("*"),
                      d.treeCaption, QStringLiteral("*"), d.treeEnabledOnly, look_.treeExtras, d.treeTable);
}

void TCodeTableForm::BuildTree()
{
    switching_ = true;
    fillTree();
    switching_ = false;
    if (QTreeWidgetItem* root = tv->topLevelItem(0)) {
        root->setExpanded(true);
        if (tv->currentItem() == root)
            nodeChanged(root, nullptr);
        else
            tv->setCurrentItem(root);
    }
}

void TCodeTableForm::nodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (switching_ || !current || isCommandNode(current))
        return;
    if (!SaveFirst()) {
        // The save the user asked for failed: stay on the node, edits kept.
        switching_ = true;
        tv->setCurrentItem(previous);
        switching_ = false;
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    table_.selectNode(nodeData(current), depthOf(current), current->text(0));
    QApplication::restoreOverrideCursor();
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
    const QString data = nodeData(item);
    if (data == kAddNewCode) {
        if (MsgBox(this, QStringLiteral("您确信要新增类别吗?"), kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) ==
            mb::IdYes)
            ShowSingleChild(categoryClass, make);
        return true;
    }
    if (data == kRefreshTreeView) {
        if (MsgBox(this, QStringLiteral("您确信要刷新列表吗?"), kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) ==
            mb::IdYes)
            BuildTree();
        return true;
    }
    return false;
}

bool TCodeTableForm::SaveFirst()
{
    if (!table_.hasPendingUpdates() || !mayAskToSave())
        return true;
    if (MsgBox(this, QStringLiteral("数据没有保存，现在保存吗？"), QStringLiteral("提示"), mb::YesNo | mb::IconQuestion) !=
        mb::IdYes)
        return true;
    return Save();
}

void TCodeTableForm::RefreshList(bool samePage)
{
    if (!SaveFirst())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    table_.setSearch(searchCondition());
    table_.goToPage(samePage ? table_.page() : 1, true);
    QApplication::restoreOverrideCursor();
    model_->refresh();
    listOpened();
    showPager();
}

void TCodeTableForm::showPager()
{
    if (!model_)
        return;
    model_->refresh();
    if (lbPageTotal)
        UpdatePager(btFirstPage, btPriorPage, btNextPage, btLastPage, lbPageTotal, table_.pageSize(), table_.page(),
                    table_.pageCount(), table_.recordCount());
}

void TCodeTableForm::toPage(int page)
{
    if (!SaveFirst())
        return;
    table_.goToPage(page);
    listOpened();
    showPager();
}

void TCodeTableForm::pageSizeEdited()
{
    bool ok = false;
    const int size = Edit_PageSize->text().trimmed().toInt(&ok);
    if (!SaveFirst())
        return;
    table_.setPageSize(ok ? size : 0);
    Edit_PageSize->setText(QString::number(table_.pageSize()));
    table_.goToPage(1, true);
    listOpened();
    showPager();
}

void TCodeTableForm::filterTextChanged(const QString& text)
{
    const CodeTableDescription& d = table_.description();
    if (d.filter == FilterKind::Live) {
        table_.setLiveFilter(text);
        model_->refresh();
        return;
    }
    // With paging the search waits for Enter.
    if (table_.pageSize() == 0)
        RefreshList();
}

void TCodeTableForm::filterEntered()
{
    if (table_.description().filter == FilterKind::Chooser && table_.pageSize() > 0) {
        RefreshList();
        return;
    }
    focusNextChild();
}

int TCodeTableForm::currentRow() const
{
    const int row = DBGridEh1->view()->currentIndex().row();
    return row >= 0 ? row : (table_.rows().count() > 0 ? 0 : -1);
}

void TCodeTableForm::setCurrentRow(int row)
{
    const int n = table_.rows().count();
    if (n == 0)
        return;
    row = std::clamp(row, 0, n - 1);
    int column = DBGridEh1->view()->currentIndex().column();
    if (column < 0)
        column = std::max(0, DBGridEh1->columnOf(QStringLiteral("BM")));
    DBGridEh1->view()->setCurrentIndex(model_->index(row, column));
}

void TCodeTableForm::AddRow()
{
    PendingMessage refusal;
    const int row = table_.addRow(refusal);
    if (row < 0) {
        MsgBox(this, refusal);
        return;
    }
    model_->refresh();
    setCurrentRow(row);
}

void TCodeTableForm::DeleteRow()
{
    const int row = currentRow();
    if (row < 0)
        return;
    PendingMessage refusal;
    if (!table_.removeRow(row, refusal)) {
        MsgBox(this, refusal);
        return;
    }
    model_->refresh();
    setCurrentRow(row);
}

bool TCodeTableForm::Save()
{
    const int position = currentRow();
    setEnabled(false);
    const CodeTable::SaveResult result = table_.save();
    setEnabled(true);
    model_->refresh();
    if (!result.saved) {
        if (result.row >= 0) {
            setCurrentRow(result.row);
            MsgBox(this, result.message, kHint, mb::Ok | mb::IconWarning);
        } else {
            setCurrentRow(position);
            MsgBoxWithReason(this, result.message, result.reason, kHint, mb::Ok | mb::IconWarning);
        }
        return false;
    }
    setCurrentRow(position);
    const CodeTableDescription& d = table_.description();
    if (d.kind == CodeTableKind::Category && tv && tv->currentItem()) {
        // The tree shows the saved children of the node.
        switching_ = true;
        LoadSubCategories(dm_.MainConnection, false, tv, table_.node(), d.treeEnabledOnly, d.treeTable);
        switching_ = false;
    }
    saved();
    MsgBox(this, result.message, kHint, mb::Ok);
    return true;
}

void TCodeTableForm::Export()
{
    ExcelExportOptions options;
    options.Title = windowTitle();
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    options.Columns = VisibleColumns(*DBGridEh1->view());
    for (int i = 0; i < DBGridEh1->columns().size(); ++i)
        if (DBGridEh1->columns()[i].decimals >= 0)
            options.Decimals.insert(i, DBGridEh1->columns()[i].decimals);
    ExportDataSetToExcel(this, *model_, options);
}

void TCodeTableForm::Print()
{
    TablePrintOptions options;
    options.Title = windowTitle();
    options.PaperSize = look_.printPaper;
    PrintPreviewDataSet(this, options, *DBGridEh1);
}

void TCodeTableForm::closeEvent(QCloseEvent* event)
{
    const CodeTableDescription& d = table_.description();
    if (table_.hasPendingUpdates() &&
        MsgBox(this, d.closeQuestion, QStringLiteral("提示"), mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
            mb::IdYes) {
        event->ignore();
        return;
    }
    if (d.paging && dm_.IniDefault)
        dm_.IniDefault->WriteInteger(d.componentName, QStringLiteral("PageSize"), table_.pageSize());
    table_.rows().Close();
    TChildForm::closeEvent(event);
}

void TCodeTableForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        look_.asTab ? close() : window()->close();
        return;
    }
    if (event->key() == Qt::Key_F1 && Edit_FilterContent) {
        Edit_FilterContent->setFocus();
        return;
    }
    TChildForm::keyPressEvent(event);
}

bool TCodeTableForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1->view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        QTableView* view = DBGridEh1->view();
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Enter moves on as Tab does.
            const QModelIndex at = view->currentIndex();
            for (int c = at.column() + 1; c < model_->columnCount(); ++c)
                if (!view->isColumnHidden(c)) {
                    view->setCurrentIndex(model_->index(at.row(), c));
                    return true;
                }
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() & Qt::ControlModifier) {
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
    for (QWidget* w : FormDM->ChildWindows())
        if (QLatin1String(w->metaObject()->className()) == className) {
            w->show();
            FormDM->ActivateChildTab(w);
            return w;
        }
    QWidget* w = make();
    if (w) {
        w->show();
        FormDM->ActivateChildTab(w);
    }
    return w;
}

}  // namespace masterdata
