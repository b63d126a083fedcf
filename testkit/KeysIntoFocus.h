// Keys as the user gives them to a shown document window: the window shown and active, 新增 by
// Alt+A in the number box, and text typed into whatever has the focus then.
#pragma once

#include "GoodsDocumentForm.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace testkit {

// False when the window did not become active (focus and shortcuts need an active window).
inline bool ShowActive(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    return QTest::qWaitForWindowActive(&w);
}

// A modal window made active for the keys that follow (from an onNextModal script); when it does
// not become active the test fails and the window is closed, so that its exec() returns.
inline bool ActivateModal(QWidget* dialog)
{
    if (ShowActive(*dialog))
        return true;
    ADD_FAILURE() << "the modal window did not become active";
    if (auto* d = qobject_cast<QDialog*>(dialog))
        d->reject();
    return false;
}

// Alt+A in the number box; the number the window then shows.
inline QString PressNew(TGoodsDocumentForm& w)
{
    w.Edit_ID->setFocus();
    QTest::keyClick(w.Edit_ID, Qt::Key_A, Qt::AltModifier);
    return w.Edit_ID->text();
}

// Each key to the widget that has the focus when it is pressed, 'end' last.
inline void TypeIntoFocus(const char* text, Qt::Key end)
{
    QTest::keyClicks(static_cast<QWidget*>(nullptr), text);
    QTest::keyClick(static_cast<QWidget*>(nullptr), end);
}

}  // namespace testkit
