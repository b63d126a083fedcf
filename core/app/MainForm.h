// The back office's main window: the menu of every function, the quick buttons, the tab strip of
// open windows, the status bar, the start-up tasks and the close sequence.
#pragma once

#include "app/NavigatorForm.h"

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <functional>

class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolBar;

// One item of the main menu as shipped in the menu table.
struct MenuEntry {
    QString Item;     // component name; also the item's right in the rights text
    QString Parent;   // empty for the top-level items
    QString Caption;
    int Tag = 0;      // 1: retail only (hidden in wholesale mode)
    QString ShortCut;
    QString Class;    // the window class it opens
    QString Mode;     // submenu, child, modal, modalmain, command, insurance
    bool Guard = true;
    QStringList Args;
};
const QList<MenuEntry>& MainMenuEntries();

class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormMain(const QString& programKind = QStringLiteral("后台"));
    ~TFormMain() override;

    // The menu item (an action; a submenu's heading action) by its component name.
    QAction* Item(const QString& name) const;

    void SetupMainWindow();
    void ApplyMenuRights();
    void SetInsuranceMenusVisible(const QString& vendor, bool visible);
    void HideTaggedMenuItems(const QString& name);
    void RunStartupTasks();
    // The navigator in the first page, made afresh (an old one is replaced); the first tab selected.
    void CreateNavigator();
    TFormNavigator* Navigator() const { return navigator_.data(); }
    void Timer3Timer();

    // Runs a menu command as its handler does: a guarded command does nothing while its item is
    // disabled, whoever calls it (menu, quick button, keyboard action, start-up task).
    void RunCommand(const QString& item);
    // The commands of the main window itself that this build carries out.
    static const QStringList& OwnCommands();
    // The open child window of a command, if any.
    QWidget* OpenWindow(const QString& item) const;

    // Commands that refresh the login state after their dialog (set by later subsystems' windows);
    // each gets the dialog (null when none was made), closed and not yet freed.
    QMap<QString, std::function<void(QWidget* dialog)>> AfterDialog;

    QTabBar* Pc;
    QStackedWidget* ChildArea;
    QToolBar* ToolBar2;
    QLabel* StatusPanels[4];
    QTimer* Timer3;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void buildToolBar();
    bool closeChildWindows();
    bool closeQuery();
    void formClose();
    bool isDatabaseServer() const;
    void runOwnCommand(const QString& item);
    QString windowKey(const MenuEntry& e) const;
    // The command's window (or own handler, or review view) is not in this build.
    bool commandMissing(const MenuEntry& e) const;
    static QString plainCaption(const MenuEntry& e);

    QString programKind_;
    QMap<QString, QAction*> actions_;
    QMap<QString, MenuEntry> entries_;
    QMap<QString, QPointer<QWidget>> windows_;  // one per window class (or per command with arguments)
    QWidget* navigatorPage_;
    QPointer<TFormNavigator> navigator_;
    bool closing_ = false;
    int updateTag_ = 0;  // 88 once the upgrade command asked for the updater
};
