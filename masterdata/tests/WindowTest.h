// A data module on the test's account set, logged in as "admin", for tests that drive the
// code-table windows offscreen, and the tree clicks those tests make.
#pragma once

#include "CodeTableForm.h"

#include "DataModuleTest.h"
#include "TreeNodes.h"

#include <QTreeWidget>

namespace testkit {

class WindowTest : public DataModuleTest {
protected:
    static QTreeWidgetItem* node(QTreeWidget* tree, const QString& code) { return testnodes::node(tree, code); }
    static QStringList codes(masterdata::TCodeTableForm& w)
    {
        QStringList out;
        for (int r = 0; r < w.table().rows().count(); ++r)
            out << w.table().rows().value(r, "BM").toString();
        return out;
    }
    // Selects and clicks the node, clicking first the ancestors (codes that begin it) the way
    // down: a node's children are loaded when it is clicked.
    static void select(masterdata::TCodeTableForm& w, const QString& code)
    {
        for (int n = 1; n < code.size() && !node(w.tv, code); ++n)
            if (QTreeWidgetItem* parent = node(w.tv, code.left(n))) {
                w.tv->setCurrentItem(parent);
                Q_EMIT w.tv->itemClicked(parent, 0);
            }
        QTreeWidgetItem* item = node(w.tv, code);
        ASSERT_NE(item, nullptr) << code.toStdString();
        w.tv->setCurrentItem(item);
        Q_EMIT w.tv->itemClicked(item, 0);
    }
};

}  // namespace testkit
