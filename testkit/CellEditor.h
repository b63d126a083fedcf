// A grid cell's editor opened as a user opens it: the view focused, the cell current, the editor
// made and focused, its text selected so that typing replaces it.
#pragma once

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>

namespace testkit {

// The editor, or nullptr when none opened.
inline QWidget* OpenCellEditor(QTableView* view, const QModelIndex& cell)
{
    view->setFocus();
    view->setCurrentIndex(cell);
    view->edit(cell);
    QCoreApplication::processEvents();
    QWidget* editor = QApplication::focusWidget();
    if (!editor || editor == view || !view->isAncestorOf(editor)) {
        // A window not active keeps the focus elsewhere: the editor is found and focused.
        editor = view->viewport()->findChild<QLineEdit*>();
        if (editor)
            editor->setFocus();
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor))
        spin->selectAll();
    return editor;
}

}  // namespace testkit
