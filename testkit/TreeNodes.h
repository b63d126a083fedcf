// Finding a category tree's nodes in tests.
#pragma once

#include <QTreeWidget>

namespace testnodes {

// The node whose data is code, found anywhere in the tree.
inline QTreeWidgetItem* node(QTreeWidget* tree, const QString& code)
{
    QList<QTreeWidgetItem*> todo;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        todo << tree->topLevelItem(i);
    while (!todo.isEmpty()) {
        QTreeWidgetItem* item = todo.takeFirst();
        if (item->data(0, Qt::UserRole).toString() == code)
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            todo << item->child(i);
    }
    return nullptr;
}

// Clicks the way down to the node (a node's children load when it is clicked) and selects it.
inline void select(QTreeWidget* tree, const QString& code)
{
    for (int n = 2; n < code.size() && !node(tree, code); n += 2)
        if (QTreeWidgetItem* parent = node(tree, code.left(n))) {
            tree->setCurrentItem(parent);
            Q_EMIT tree->itemClicked(parent, 0);
        }
    if (QTreeWidgetItem* item = node(tree, code)) {
        tree->setCurrentItem(item);
        Q_EMIT tree->itemClicked(item, 0);
    }
}

}  // namespace testnodes
