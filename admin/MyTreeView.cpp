/*
 * Keeps a tree of check boxes consistent by sending the user's clicks through one routine.
 * itemChanged reaches changed, which hands the node's new state to CheckClick; the writes made
 * there and in AddNode and SetChecked raise loading_ first, so the signals they cause are ignored.
 * Stored states can thus be loaded exactly as they are, while clicks and SetAll apply the tree
 * rules.
 */
#include "MyTreeView.h"

#include <functional>

TMyTreeView::TMyTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemChanged, this, &TMyTreeView::changed);
}

QTreeWidgetItem* TMyTreeView::AddNode(QTreeWidgetItem* parent, const QString& text, const QString& key)
{
    // The node is already in the tree when its text and state are set, so each step emits
    // itemChanged. Without the count, adding a first, still unchecked child under a checked parent
    // would uncheck that parent.
    ++loading_;
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    node->setText(0, text);
    node->setData(0, Qt::UserRole, key);
    node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
    node->setCheckState(0, Qt::Unchecked);
    --loading_;
    return node;
}

QString TMyTreeView::Key(const QTreeWidgetItem* node)
{
    return node ? node->data(0, Qt::UserRole).toString() : QString();
}

bool TMyTreeView::GetChecked(const QTreeWidgetItem* node)
{
    return node && node->checkState(0) == Qt::Checked;
}

void TMyTreeView::SetChecked(QTreeWidgetItem* node, bool checked)
{
    if (!node)
        return;
    ++loading_;
    node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    --loading_;
}

void TMyTreeView::CheckClick(QTreeWidgetItem* node, bool checked)
{
    if (!node)
        return;
    ++loading_;
    const std::function<void(QTreeWidgetItem*)> down = [&](QTreeWidgetItem* n) {
        n->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        for (int i = 0; i < n->childCount(); ++i)
            down(n->child(i));
    };
    down(node);
    // With B and C under A, unchecking B while C is checked stops at A. Unchecking C as well
    // clears A, and the loop goes on to A's parent.
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent()) {
        if (checked) {
            p->setCheckState(0, Qt::Checked);
            continue;
        }
        bool any = false;
        for (int i = 0; i < p->childCount() && !any; ++i)
            any = GetChecked(p->child(i));
        if (any)
            break;
        p->setCheckState(0, Qt::Unchecked);
    }
    --loading_;
}

void TMyTreeView::SetAll(bool checked)
{
    // The roots are enough, since CheckClick passes the state down to every descendant.
    for (int i = 0; i < topLevelItemCount(); ++i)
        CheckClick(topLevelItem(i), checked);
}

QStringList TMyTreeView::CheckedKeys() const
{
    QStringList keys;
    const std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* n) {
        if (GetChecked(n))
            keys << Key(n);
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i));
    };
    for (int i = 0; i < topLevelItemCount(); ++i)
        walk(topLevelItem(i));
    return keys;
}

QTreeWidgetItem* TMyTreeView::Find(const QString& key) const
{
    QTreeWidgetItem* found = nullptr;
    const std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* n) {
        if (!found && Key(n) == key)
            found = n;
        for (int i = 0; i < n->childCount() && !found; ++i)
            walk(n->child(i));
    };
    for (int i = 0; i < topLevelItemCount() && !found; ++i)
        walk(topLevelItem(i));
    return found;
}

void TMyTreeView::changed(QTreeWidgetItem* node, int column)
{
    // Only the user's click on a box: loading and the rules set states themselves.
    if (loading_ || column != 0)
        return;
    CheckClick(node, GetChecked(node));
}
