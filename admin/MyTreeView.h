// A tree whose nodes carry check boxes, each node keyed by a text (Qt::UserRole). A check the user
// makes runs the tree rules: every descendant takes the new state; a checked node checks all its
// ancestors; an unchecked node unchecks each ancestor left with no checked child, up the chain.
// So no checked item ever sits under an unchecked one (a menu item under a disabled menu).
#pragma once

#include <QTreeWidget>

class TMyTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TMyTreeView(QWidget* parent = nullptr);

    // A node under parent (a root when null), unchecked.
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& text, const QString& key);
    static QString Key(const QTreeWidgetItem* node);
    static bool GetChecked(const QTreeWidgetItem* node);  // false for no node
    // Sets the state of one node only (no rules), as loading does.
    void SetChecked(QTreeWidgetItem* node, bool checked);
    // What a click on the node's box does: the new state with the tree rules.
    void CheckClick(QTreeWidgetItem* node, bool checked);
    // Every node, checked or not, with the rules' result (select all / none of a page).
    void SetAll(bool checked);
    // The keys of the checked nodes in tree order (parents before their children).
    QStringList CheckedKeys() const;
    // The node of a key (first in tree order), or null.
    QTreeWidgetItem* Find(const QString& key) const;

private:
    void changed(QTreeWidgetItem* node, int column);
    int loading_ = 0;
};
