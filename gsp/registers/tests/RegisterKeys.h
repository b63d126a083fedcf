// How the register tests type into a window as a user does.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace registerkeys {

// Types into an edit of a shown window and leaves it with Enter. Chinese text arrives as the
// input method sends it: key events carrying the text.
inline void typeInto(QWidget* edit, const QString& text)
{
    auto* e = qobject_cast<QLineEdit*>(edit);
    ASSERT_NE(e, nullptr);
    e->setFocus();
    e->selectAll();
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(e, &press);
    }
    QTest::keyClick(e, Qt::Key_Return);
}

// Shown and active as a user has it (a list tab: the window that holds it).
inline void shown(QWidget& w)
{
    QWidget* top = w.window();
    top->show();
    w.show();
    top->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));
}

}  // namespace registerkeys
