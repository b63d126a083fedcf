// What the program's walks start from: a set as a new installation makes it, and the
// administrator logged in to it.
#pragma once

#include "app/Login.h"
#include "catalogue/AccountSetBuilder.h"
#include "session/DMForm.h"
#include "app/MainForm.h"

#include "DataModuleTest.h"
#include "ScriptedPrompter.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWidget>

namespace newset {

// The starting rows a new set gets (the test templates leave them out).
inline void LoadStartingRows(db::Connection& c)
{
    AccountSetBuilder builder(c, Catalogue::builtIn(), [](const QString&) { return false; });
    for (const QString& table : AccountSetBuilder::StartingTables())
        builder.LoadTableBaseData(table, false);
}

// A walk's fixture: the new set's starting rows, on a fixed session day.
class WalkTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        LoadStartingRows(conn());
        dm->SessionDate = QDate(2026, 6, 1);
    }
};

// The built-in administrator, with the settings a login loads.
inline void LogInAdministrator(TFormDM& dm)
{
    OperatorLogin admin;
    admin.admin = true;
    admin.code = QStringLiteral("0000");
    admin.name = QStringLiteral("管理员");
    admin.loginName = QStringLiteral("admin");
    LoginService::ApplyOperator(dm, admin);
    dm.LoadSystemSettings();
}

// The child window a menu command opened, shown and active as the main window shows it; null
// when the command opened none of that class (or it did not come up).
template <class W>
W* OpenFromMenu(TFormDM& dm, TFormMain& main, const QString& command)
{
    main.RunCommand(command);
    W* w = nullptr;
    for (QWidget* child : dm.ChildWindows())
        if (auto* c = qobject_cast<W*>(child))
            w = c;
    if (!w)
        return nullptr;
    QWidget* top = w->window();
    top->show();
    top->activateWindow();
    return QTest::qWaitForWindowActive(top) ? w : nullptr;
}

// Where a key typed now lands: the focused control, else the given window.
inline QWidget* Focused(QWidget* fallback)
{
    QWidget* w = QApplication::focusWidget();
    return w ? w : fallback;
}

// Where a key typed into a dialog lands: its focused control (an offscreen dialog opened over
// another may be active before the application's focus follows it).
inline QWidget* FocusIn(QWidget* window)
{
    QWidget* w = QApplication::focusWidget();
    if (w && w->window() == window)
        return w;
    return window->focusWidget() ? window->focusWidget() : window;
}

// A dialog brought up before the walk goes on in it (an activation of the window below still on
// its way arrives now, not in the middle of the walk).
inline bool Raised(QWidget* dialog)
{
    dialog->activateWindow();
    const bool active = QTest::qWaitForWindowActive(dialog);
    QCoreApplication::processEvents();
    return active && dialog->isActiveWindow();
}

// Held by a walk through a modal window: whatever fails in the walk, the window goes when the
// walk ends (its close question answered Yes), so that the menu command's exec() returns.
struct LeaveModal {
    QWidget* window;
    testkit::ScriptedPrompter& prompter;
    ~LeaveModal()
    {
        auto* d = qobject_cast<QDialog*>(window);
        if (d && d->isVisible()) {
            prompter.answerYes();
            d->reject();
        }
    }
};

}  // namespace newset
