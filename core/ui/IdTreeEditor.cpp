#include "ui/IdTreeEditor.h"

#include "docs/DataUtils.h"
#include "docs/IdTreeTable.h"
#include "print/TablePrint.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/MsgUtils.h"
#include "ui/WaitCursor.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

#include <algorithm>

IdTreeEditor::IdTreeEditor(QWidget* owner, IdTreeTable& table, QTreeWidget* tree, DataGrid* grid, Setup setup)
    : QObject(owner), owner_(owner), table_(table), tree_(tree), grid_(grid), setup_(std::move(setup))
{
    connect(tree_, &QTreeWidget::currentItemChanged, this, &IdTreeEditor::nodeChanged);
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { nodeClicked(item); });
}

void IdTreeEditor::shapeGrid(const QHash<QString, QString>& upperFieldTitles, const QStringList& tickFields)
{
    table_.open(table_.rootId(), 0);
    model_ = new RowSetModel(table_.rows(), this);
    grid_->setModel(model_);
    for (GridColumn& c : grid_->columns()) {
        c.title = upperFieldTitles.value(c.field.toUpper(), c.field);
        c.visible = upperFieldTitles.contains(c.field.toUpper());
        if (tickFields.contains(c.field, Qt::CaseInsensitive)) {
            c.tick = true;
            c.checkedValue = QStringLiteral("1");
            c.uncheckedValue = QStringLiteral("0");
        }
    }
    SetFieldDisplayFormats(table_.connection(), *grid_);
    grid_->applyColumns();
    grid_->view()->installEventFilter(this);
}

void IdTreeEditor::makeNavigator(QWidget* parent, QBoxLayout* layout, const std::array<QPushButton**, 6>& buttons)
{
    const struct {
        const char* name;
        const char* text;
        const char* hint;
    } nav[] = {{"nvFirst", "|<", "首行"}, {"nvPrior", "<", "上行"},   {"nvNext", ">", "下行"},
               {"nvLast", ">|", "尾行"},  {"nvInsert", "+", "增加"}, {"nvDelete", "-", "删除"}};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const auto& n = nav[i];
        auto* b = new QPushButton(QString::fromUtf8(n.text), parent);
        b->setObjectName(QLatin1String(n.name));
        b->setToolTip(QString::fromUtf8(n.hint));
        b->setFixedWidth(32);
        b->setAutoDefault(false);
        layout->addWidget(b);
        *buttons[i] = b;
    }
    connect(*buttons[0], &QPushButton::clicked, this, [this] { setCurrentRow(0); });
    connect(*buttons[1], &QPushButton::clicked, this, [this] { setCurrentRow(currentRow() - 1); });
    connect(*buttons[2], &QPushButton::clicked, this, [this] { setCurrentRow(currentRow() + 1); });
    connect(*buttons[3], &QPushButton::clicked, this, [this] { setCurrentRow(table_.rows().count() - 1); });
    connect(*buttons[4], &QPushButton::clicked, this, &IdTreeEditor::addRow);
    connect(*buttons[5], &QPushButton::clicked, this, &IdTreeEditor::deleteRow);
}

void IdTreeEditor::reloadTree()
{
    switching_ = true;
    const QString root = table_.rootId();
    BuildIdTree(table_.connection(), tree_, root, setup_.rootText, root, table_.table().text(), false, false,
                table_.filter());
    switching_ = false;
    listNode(tree_->currentItem());
}

void IdTreeEditor::listNode(QTreeWidgetItem* item)
{
    if (!item || !model_)
        return;
    {
        const WaitCursor wait;
        table_.open(IdTreeNodeId(item), IdTreeNodeDepth(item));
    }
    model_->refresh();
    if (table_.rows().count() > 0)
        setCurrentRow(0);
}

void IdTreeEditor::nodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (switching_ || !current || tree_->property("Tag").toInt() == 1)
        return;
    // An edit still open in the grid counts among the node's pending ones.
    grid_->commitEdit();
    current = LeaveIdTreeNode(owner_, tree_, current, previous, table_.hasPendingUpdates(), table_.parentId(),
                              setup_.save ? setup_.save : std::function<bool()>([this] { return save(); }), switching_);
    if (current)
        listNode(current);
}

void IdTreeEditor::nodeClicked(QTreeWidgetItem* item)
{
    if (!item || item != tree_->currentItem() || item->childCount() > 0)
        return;
    LoadIdTreeChildren(table_.connection(), tree_, IdTreeNodeId(item), table_.table().text(), true, table_.filter());
}

void IdTreeEditor::reloadChildren()
{
    // The node whose children were saved: when leaving it, the tree's current node is another.
    QTreeWidgetItem* node = FindIdTreeNode(tree_, table_.parentId());
    if (!node)
        return;
    switching_ = true;
    qDeleteAll(node->takeChildren());
    // The root lists every top-level node, as the tree was built; below it those in use.
    LoadIdTreeLevel(table_.connection(), tree_, node, IdTreeNodeId(node), table_.table().text(), false, node->parent() != nullptr,
                    table_.filter());
    node->setExpanded(true);
    switching_ = false;
}

bool IdTreeEditor::save()
{
    grid_->commitEdit();
    RowSet& rows = table_.rows();
    const int position = currentRow();
    const quint64 serial = position >= 0 ? rows.rowSerial(position) : 0;
    const IdTreeTable::SaveResult result = table_.save();
    model_->refresh();
    if (!result.saved) {
        if (result.row >= 0) {
            setCurrentRow(result.row);
            ShowMessageInfo(owner_, result.message);
        } else {
            setCurrentRow(position);
            ShowSaveFailed(owner_, result.reason);
        }
        return false;
    }
    for (int r = 0; r < rows.count(); ++r)
        if (rows.rowSerial(r) == serial)
            setCurrentRow(r);
    reloadChildren();
    if (setup_.saved)
        setup_.saved();
    ShowSaveSucceeded(owner_);
    return true;
}

void IdTreeEditor::addRow()
{
    grid_->commitEdit();
    const int row = table_.addRow();
    model_->refresh();
    setCurrentRow(row);
    const int code = setup_.newRowAtCode ? grid_->columnOf(QStringLiteral("code")) : -1;
    if (code >= 0)
        grid_->view()->setCurrentIndex(model_->index(row, code));
    grid_->view()->setFocus();
}

void IdTreeEditor::deleteRow()
{
    grid_->commitEdit();
    const int row = currentRow();
    if (row < 0)
        return;
    QString refusal;
    if (!table_.removeRow(row, refusal)) {
        if (!refusal.isEmpty())
            ShowWarningBox(owner_, refusal);
        return;
    }
    model_->refresh();
    setCurrentRow(row);
}

void IdTreeEditor::printGrid(const QString& title)
{
    TablePrintOptions options;
    options.Title = title;
    options.PaperSize = 9;
    PrintPreviewDataSet(owner_, options, *grid_);
}

bool IdTreeEditor::mayClose()
{
    grid_->commitEdit();
    if (table_.hasPendingUpdates() && !ConfirmExitUnsaved(owner_))
        return false;
    table_.rows().Close();
    return true;
}

int IdTreeEditor::currentRow() const
{
    const int row = grid_->view()->currentIndex().row();
    return row >= 0 && row < table_.rows().count() ? row : (table_.rows().count() > 0 ? 0 : -1);
}

void IdTreeEditor::setCurrentRow(int row)
{
    const int n = table_.rows().count();
    if (n == 0)
        return;
    row = std::clamp(row, 0, n - 1);
    int column = grid_->view()->currentIndex().column();
    if (column < 0)
        column = std::max(0, grid_->columnOf(QStringLiteral("code")));
    grid_->view()->setCurrentIndex(model_->index(row, column));
}

bool IdTreeEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the grid moves to the next cell, not to the window's next control.
    if (watched == grid_->view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            grid_->moveToNextCell();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
