/*
 * Builds the main window from a shipped menu table and sends each menu item, quick button and
 * start-up prompt through RunCommand. The table rows become actions kept by item name; those
 * actions hold the enabled and visible state that the toolbar copies and RunCommand checks.
 * RunCommand picks a path by the row's mode: a tab window that is kept, a dialog that is run and
 * freed, or a command without a window. Session data and settings live in the shared FormDM, which
 * must exist before the window is constructed. Closing goes through closeEvent, which asks first
 * and cleans up afterwards.
 */
#include "app/MainForm.h"
#include "base/ProgramVersion.h"
#include "app/ChangeZTForm.h"
#include "app/CheckCenterForm.h"
#include "app/NavigatorForm.h"

#include "ui/BLL_2.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "docs/MaintenanceStock.h"
#include "base/Tsv.h"
#include "ui/WindowRegistry.h"
#include "net/ApiService.h"
#include "print/CurrentPrinter.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

// Q_INIT_RESOURCE declares an external function, so it cannot be used inside a namespace; that is
// why this function stands outside the anonymous one below. It has to run before the first read of
// a ":/menu/" path.
static void menuResourceInit()
{
    // The static's initializer does the work, so the resource is registered on the first call and
    // later calls do nothing.
    static const bool once = [] {
        Q_INIT_RESOURCE(menu);
        return true;
    }();
    (void)once;
}

namespace {

const QString kVersion = ProgramVersion();

QString updaterPath()
{
    return QDir(FormDM->ProgramFolder).filePath(QStringLiteral("dovrin"));
}

}  // namespace

// Parses the table on the first call and hands out the same list from then on, so references to
// its entries stay valid for the whole run. Row order matters: buildMenu looks up a row's parent
// among the submenus made so far, so a submenu's row has to come before the rows under it.
const QList<MenuEntry>& MainMenuEntries()
{
    static const QList<MenuEntry> entries = [] {
        menuResourceInit();
        QFile f(QStringLiteral(":/menu/MainMenu.tsv"));
        f.open(QIODevice::ReadOnly);
        const TsvTable t = ParseTsv(f.readAll(), QStringLiteral("MainMenu.tsv"));
        QList<MenuEntry> out;
        for (int r = 0; r < t.rows.size(); ++r) {
            MenuEntry e;
            e.Item = t.text(r, QStringLiteral("Item"));
            e.Parent = t.text(r, QStringLiteral("Parent"));
            e.Caption = t.text(r, QStringLiteral("Caption"));
            // toInt gives 0 for empty or non-numeric text, so a row without a tag counts as
            // untagged.
            e.Tag = t.text(r, QStringLiteral("Tag")).toInt();
            e.ShortCut = t.text(r, QStringLiteral("ShortCut"));
            e.Class = t.text(r, QStringLiteral("Class"));
            e.Mode = t.text(r, QStringLiteral("Mode"));
            // Only the exact text "F" turns the guard off. An empty cell leaves the command
            // guarded.
            e.Guard = t.text(r, QStringLiteral("Guard")) != QLatin1String("F");
            const QString args = t.text(r, QStringLiteral("Args"));
            // Splitting an empty string would give a list with one empty element. Args must stay
            // truly empty here, because windowKey and RunCommand take a non-empty list as the sign
            // of a command with a window of its own. "a|b" gives two arguments.
            if (!args.isEmpty())
                e.Args = args.split(u'|');
            out << e;
        }
        return out;
    }();
    return entries;
}

// The order of the steps matters: widgets first, then the menu, then the toolbar that looks up
// menu actions, then the pointers in FormDM, and last the setup and rights passes that write to
// all of these.
TFormMain::TFormMain(const QString& programKind) : programKind_(programKind)
{
    setObjectName(QStringLiteral("FormMain"));
    resize(1200, 800);
    auto* top = new QWidget(this);
    auto* layout = new QVBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar2 = new QToolBar(top);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    layout->addWidget(ToolBar2);
    Pc = new QTabBar(top);
    Pc->setObjectName(QStringLiteral("Pc"));
    Pc->setDocumentMode(true);
    Pc->addTab(QStringLiteral("导航窗口"));
    Pc->setTabData(0, QStringLiteral("TabSheet1"));
    layout->addWidget(Pc);
    ChildArea = new QStackedWidget(top);
    ChildArea->setObjectName(QStringLiteral("ChildArea"));
    // This page is added to the stack first and so has index 0, the same as the first tab.
    // CreateNavigator relies on both being 0.
    navigatorPage_ = new QWidget(ChildArea);
    navigatorPage_->setObjectName(QStringLiteral("TabSheet1"));
    navigatorPage_->setAutoFillBackground(true);
    QPalette teal = navigatorPage_->palette();
    teal.setColor(QPalette::Window, QColor(0, 128, 128));
    navigatorPage_->setPalette(teal);
    ChildArea->addWidget(navigatorPage_);
    auto* pageLayout = new QVBoxLayout(navigatorPage_);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ChildArea, 1);
    setCentralWidget(top);
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = new QLabel(this);
        StatusPanels[i]->setMinimumWidth(150);
        statusBar()->addWidget(StatusPanels[i]);
    }
    Timer3 = new QTimer(this);
    connect(Timer3, &QTimer::timeout, this, &TFormMain::Timer3Timer);
    // Connected after the first tab was added: adding a tab to an empty bar makes it current and
    // emits currentChanged, which would otherwise reach FormDM before it has been given the tab
    // bar and the page stack.
    connect(Pc, &QTabBar::currentChanged, this, [](int index) { FormDM->ShowTabWindow(index); });
    // The first tab brings the navigator back once it was closed.
    connect(Pc, &QTabBar::tabBarClicked, this, [this](int index) {
        // navigator_ is a QPointer, so it turns null by itself when the navigator is destroyed. A
        // click on the tab while the navigator still exists leaves it as it is.
        if (index == 0 && !navigator_)
            CreateNavigator();
    });

    // The menu has to come before the toolbar, because each quick button looks up its menu action
    // by name to follow its enabled state.
    buildMenu();
    buildToolBar();

    TFormDM& dm = *FormDM;
    // SetupMainWindow and ApplyMenuRights run after this point, once the status labels and menu
    // actions they write to exist.
    dm.MainForm = this;
    dm.MainPageControl = Pc;
    dm.ChildArea = ChildArea;
    SetupMainWindow();
    ApplyMenuRights();

    // What the commands that change the login state refresh after their dialog.
    auto operatorChanged = [this](QWidget*) {
        ApplyMenuRights();
        StatusPanels[1]->setText(QStringLiteral("操作员:") + FormDM->OperatorName);
    };
    // RunCommand stops Timer3 before this dialog opens. SetupMainWindow starts it again here if
    // the freshly loaded settings still ask for the upload, so the settings must be loaded first.
    AfterDialog.insert(QStringLiteral("XT_Option"), [this](QWidget*) {
        FormDM->LoadSystemSettings();
        ApplyMenuRights();
        SetupMainWindow();
        FormDM->StartInsuranceModule();
    });
    AfterDialog.insert(QStringLiteral("XT_ZTQY"), [this](QWidget*) { SetupMainWindow(); });
    // The month-end close moved the period the status bar shows.
    AfterDialog.insert(QStringLiteral("ZW_JZ"), [this](QWidget*) { SetupMainWindow(); });
    AfterDialog.insert(QStringLiteral("XT_JZ"), [this](QWidget*) {
        // The carry-forward may have closed the books.
        try {
            const QString qybj = db::scalar(FormDM->MainConnection, QStringLiteral("SELECT QYBJ FROM GG_XTBL")).toString();
            // Only the first character counts: "True", "y" and "1" mean enabled, "0" and "False"
            // do not. The empty check must come first, since front() needs a non-empty string. If
            // the query throws, the flag keeps its earlier value and the window is still
            // refreshed.
            FormDM->Settings.QYBJ = !qybj.isEmpty() && QStringLiteral("TtYy1").contains(qybj.front());
        } catch (const db::DbError&) {
        }
        SetupMainWindow();
    });
    AfterDialog.insert(QStringLiteral("XT_Restore"), [this](QWidget*) {
        FormDM->LoadSystemSettings();
        SetupMainWindow();
        ApplyMenuRights();
    });
    AfterDialog.insert(QStringLiteral("XT_UpdateDB"), [](QWidget*) { FormDM->LoadSystemSettings(); });
    AfterDialog.insert(QStringLiteral("XT_ReLogin"), operatorChanged);
    AfterDialog.insert(QStringLiteral("FZ_JB"), operatorChanged);
    AfterDialog.insert(QStringLiteral("XT_ChangeZT"), [this](QWidget* dialog) {
        // The cast gives null when no dialog could be made, and the result then falls back to 0,
        // which changes nothing. 2 reloads the settings before the title, menus and rights are
        // worked out from them.
        const auto* d = qobject_cast<const TFormChangeZT*>(dialog);
        const int result = d ? d->SwitchResult() : 0;
        if (result == 2) {
            FormDM->LoadSystemSettings();
            SetupMainWindow();
            ApplyMenuRights();
        } else if (result == 1) {
            // The session has no set to go on with: the program ends without the backup question.
            if (QAction* backup = Item(QStringLiteral("XT_Backup")))
                backup->setEnabled(false);
            // closeEvent still runs in full, but closeQuery returns true at once when the backup
            // item is disabled.
            close();
        }
    });
}

TFormMain::~TFormMain()
{
    // The tab bar and the page stack are children of this window and are destroyed after this body
    // has run. Clearing the shared pointers keeps FormDM from holding on to freed widgets.
    if (FormDM) {
        FormDM->MainPageControl = nullptr;
        FormDM->ChildArea = nullptr;
    }
}

// Makes one action per table row in a single pass and files it under the item name in actions_,
// with the row itself in entries_. A row whose parent is not among the submenus made so far lands
// on the menu bar, which is also how the top-level rows with an empty parent get there.
void TFormMain::buildMenu()
{
    QMap<QString, QMenu*> menus;
    for (const MenuEntry& e : MainMenuEntries()) {
        entries_.insert(e.Item, e);
        QAction* action = nullptr;
        if (e.Mode == QLatin1String("submenu")) {
            QMenu* parentMenu = menus.value(e.Parent);
            QMenu* m = parentMenu ? parentMenu->addMenu(e.Caption) : menuBar()->addMenu(e.Caption);
            m->setObjectName(e.Item);
            menus.insert(e.Item, m);
            // The submenu's heading action is stored like any other, so hiding, disabling and
            // renaming through Item work for whole submenus too.
            action = m->menuAction();
        } else {
            QMenu* parentMenu = menus.value(e.Parent);
            action = parentMenu ? parentMenu->addAction(e.Caption) : menuBar()->addAction(e.Caption);
            const QString item = e.Item;
            connect(action, &QAction::triggered, this, [this, item] { RunCommand(item); });
            if (!e.ShortCut.isEmpty()) {
                action->setShortcut(QKeySequence(e.ShortCut));
                // The default context would tie the shortcut to this window; the application
                // context lets it work while another window of the program is active.
                action->setShortcutContext(Qt::ApplicationShortcut);
            }
        }
        action->setObjectName(e.Item);
        actions_.insert(e.Item, action);
    }
}

void TFormMain::buildToolBar()
{
    struct Button { const char* name; const char* hint; const char* item; };
    static const Button buttons[] = {
        {"TB_RKD", "采购入库单", "CG_RKD"},   {"TB_XSD", "销售出库单", "XS_XSD"},   {"TB_DB", "调拨单", "KC_DBD"},
        {"TB_JZ", "就诊", "MZ_JZ"},           {"TB_KCCX", "库存明细", "KC_KCMX"},   {"TB_KMYE", "科目余额", "ZW_KMYEB"},
        {"TB_YPZL", "药品资料", "ZL_YPZL"},   {"TB_HY", "会员管理", "FZ_HY"},       {"TB_JK", "数据接口", "XT_JK"},
        {"TB_MSG", "公告信息", "FZ_MSG"},     {"TB_Calculate", "计算器", "FZ_JSQ"}, {"TB_Backup", "数据备份", "XT_Backup"},
        {"TB_PrinterSetup", "打印机设置", "XT_PrinterSetup"}, {"TB_Help", "帮助", "Help_Help"}, {"TB_Exit", "退出", "TB_Exit"},
    };
    for (const Button& b : buttons) {
        QAction* a = ToolBar2->addAction(QString::fromUtf8(b.hint));
        a->setObjectName(QString::fromLatin1(b.name));
        a->setToolTip(QString::fromUtf8(b.hint));
        const QString item = QString::fromLatin1(b.item);
        // A quick button is its menu item's second face: enabled exactly when the item is.
        if (QAction* menuItem = Item(item)) {
            // enabledChanged fires only on a change, so the current state is copied once before
            // the connection takes over. Later calls of ApplyMenuRights then reach the button
            // without knowing about it.
            a->setEnabled(menuItem->isEnabled());
            connect(menuItem, &QAction::enabledChanged, a, &QAction::setEnabled);
        }
        connect(a, &QAction::triggered, this, [this, item] {
            if (item == QLatin1String("TB_Exit"))
                close();
            else
                RunCommand(item);
        });
    }
}

// Gives null for an unknown name, so callers that pass fixed names test the result before using
// it.
QAction* TFormMain::Item(const QString& name) const
{
    return actions_.value(name);
}

// Brings title, status bar, menu visibility and upload timer in line with the current settings. It
// runs at construction and again after dialogs that change the set, the period or the options, so
// it must be repeatable and reads everything afresh from FormDM.
void TFormMain::SetupMainWindow()
{
    TFormDM& dm = *FormDM;
    const SystemSettings& s = dm.Settings;
    const QString company = s.DWMC.trimmed();
    setWindowTitle(dm.ProductTitle + u' ' + kVersion + (company.isEmpty() ? QString() : QStringLiteral(" － ") + company));
    StatusPanels[0]->setText(QStringLiteral("账套名称：") + dm.AccountSetName);
    StatusPanels[1]->setText(QStringLiteral("操作员：") + dm.OperatorName);
    StatusPanels[2]->setText(QStringLiteral("机器号：") + dm.ComputerName);
    if (QAction* a = Item(QStringLiteral("XT_ZTQY")))
        a->setText(s.QYBJ ? QStringLiteral("账套取消启用") : QStringLiteral("账套启用"));
    // With QYBJ set, QYND 2024 and DQYF 5 the panel reads "会计期间：2024年5月"; without QYBJ the year
    // and month are left out.
    StatusPanels[3]->setText(s.QYBJ ? QStringLiteral("会计期间：") + QString::number(s.QYND) + QStringLiteral("年") +
                                          QString::number(s.DQYF) + QStringLiteral("月")
                                    : QStringLiteral("会计期间：账套未启用"));
    if (QAction* a = Item(QStringLiteral("Help_About")))
        a->setVisible(!dm.VendorName.isEmpty());
    if (dm.WholesaleMode) {
        if (QAction* a = Item(QStringLiteral("KC_CLD")))
            a->setVisible(false);
        for (const char* m : {"FZ", "GSP_GXGL", "GSP_ZLGL1", "GSP_ZLGL2"})
            HideTaggedMenuItems(QString::fromLatin1(m));
    }
    // Everything is hidden first and the configured vendor's items shown after that. In the other
    // order, or without the first call, the items of a previously chosen vendor would stay visible
    // after a change of settings.
    SetInsuranceMenusVisible(QStringLiteral("all"), false);
    if (s.InsuranceVendor != QStringLiteral("无"))
        SetInsuranceMenusVisible(s.InsuranceVendor, true);
    const bool autoUpload = dm.IniDefault && dm.IniDefault->ReadBool(QStringLiteral("JxcUpload"), QStringLiteral("AutoUpload"), false);
    // The search runs the other way round from the usual: the setting is looked for inside the
    // fixed text, so either name in it, or a part of one, matches. An empty string is contained in
    // every string, hence the separate check. The interval is 3,600,000 ms, one hour, and starting
    // a running timer begins the hour again.
    if (!s.InsuranceVendor.isEmpty() && QStringLiteral("中国医疗保障信息平台,二维码").contains(s.InsuranceVendor) && autoUpload)
        Timer3->start(3600000);
    if (dm.ProductTitle.contains(QStringLiteral("兽")))
        if (QAction* a = Item(QStringLiteral("SK_YPXX")))
            a->setVisible(false);
}

// Sets the visibility of the items that belong to one vendor, or to all of them for "all". YB_YPXX
// is common to the vendors and is set on every call, even for a vendor none of the branches below
// knows.
void TFormMain::SetInsuranceMenusVisible(const QString& vendor, bool visible)
{
    auto set = [this, visible](const char* name) {
        if (QAction* a = Item(QString::fromLatin1(name)))
            a->setVisible(visible);
    };
    set("YB_YPXX");
    const bool all = vendor == QLatin1String("all");
    if (all || vendor == QStringLiteral("银海")) {
        set("YB_Yinhai_Summary");
        set("YB_Yinhai_Detail");
        set("YB_Yinhai_Confirm");
    }
    // The vendor settings name the NeuSoft variants by region: the prefix decides.
    if (all || vendor.startsWith(QStringLiteral("东软"))) {
        set("YB_NeuSoft_Detail");
        set("YB_NeuSoft_Check");
    }
    if (all || vendor == QStringLiteral("万达"))
        set("YB_UploadJXC");
}

// Walks the table from the named submenu downwards. Items tagged 1 are hidden, and nested submenus
// are entered whether or not they carry the tag themselves, so a tagged item is found at any
// depth.
void TFormMain::HideTaggedMenuItems(const QString& name)
{
    for (const MenuEntry& e : MainMenuEntries()) {
        if (e.Parent != name)
            continue;
        if (e.Tag == 1)
            if (QAction* a = Item(e.Item))
                a->setVisible(false);
        if (e.Mode == QLatin1String("submenu"))
            HideTaggedMenuItems(e.Item);
    }
}

// Works out the enabled state of every item below the top level from the operator's rights and
// from what the registry can open. Toolbar buttons follow through enabledChanged, and RunCommand
// reads the result as its guard, so this has to run again whenever operator, rights or settings
// change.
void TFormMain::ApplyMenuRights()
{
    const TFormDM& dm = *FormDM;
    const MenuPermissions rights(dm);
    for (const MenuEntry& e : MainMenuEntries()) {
        if (e.Parent.isEmpty())
            continue;  // the top-level items stay enabled
        // Not tested for null, because buildMenu made an action for every row of the same table.
        // That makes buildMenu a precondition of this method.
        QAction* a = Item(e.Item);
        // A command whose window or service this build does not have yet stays visible and disabled.
        a->setEnabled(rights.permitted(e.Item) && !commandMissing(e));
    }
    // The setting can only take away: an item that the rights pass has just disabled is skipped,
    // so QR_DBD cannot enable what the operator has no right to.
    for (const char* name : {"KC_DRSH", "KC_DRYS"})
        if (QAction* a = Item(QString::fromLatin1(name)))
            if (a->isEnabled())
                a->setEnabled(dm.Settings.QR_DBD);
}

// The result is the key into windows_. Two rows that open the same class without arguments share a
// key and therefore one window; a row with arguments is keyed by its item name.
QString TFormMain::windowKey(const MenuEntry& e) const
{
    // Commands that open one class with their own arguments keep a window each.
    return e.Args.isEmpty() ? e.Class : e.Item;
}

// ApplyMenuRights uses this to disable an item, and RunCommand uses it to tell a missing window,
// which is reported, from a missing right, which is not.
bool TFormMain::commandMissing(const MenuEntry& e) const
{
    if (e.Mode == QLatin1String("child") || e.Mode.startsWith(QLatin1String("modal")) ||
        e.Mode == QLatin1String("insurance"))
        if (!WindowRegistry::Has(e.Class))
            return true;
    // A command counts as present when either OwnCommands or the registry knows it, the same two
    // places RunCommand turns to.
    if (e.Mode == QLatin1String("command") && !OwnCommands().contains(e.Item) && !WindowRegistry::HasCommand(e.Item))
        return true;
    // These two items depend on a review window chosen by their first argument, so finding the
    // class above is not enough. value(0) gives an empty string when there are no arguments.
    if (e.Item == QLatin1String("SP_THD") || e.Item == QLatin1String("SP_DBD"))
        return !WindowRegistry::HasReviewWindow(TFormCheckCenter::ReviewClassOf(e.Args.value(0)));
    return false;
}

QString TFormMain::plainCaption(const MenuEntry& e)
{
    // "前台销售(&X)" and "&1.前台销售" as the user reads them.
    QString caption = e.Caption;
    static const QRegularExpression accelerator(QStringLiteral("\\(&.\\)$"));
    // The bracketed accelerator has to go first, since the pattern needs its '&'. "前台销售(&X)"
    // becomes "前台销售", and "&1.前台销售" becomes "1.前台销售".
    caption.remove(accelerator);
    caption.remove(u'&');
    return caption.trimmed();
}

// Looks up without inserting. A window that has been deleted reads as null here, because the map
// holds QPointers.
QWidget* TFormMain::OpenWindow(const QString& item) const
{
    const auto it = entries_.constFind(item);
    return it == entries_.constEnd() ? nullptr : windows_.value(windowKey(it.value())).data();
}

// Common entry for menu, toolbar, navigator and start-up prompts. Unknown names are ignored, then
// the guard is checked, then the row's mode decides. Each window branch returns by itself, so only
// "command" rows reach the last lines.
void TFormMain::RunCommand(const QString& item)
{
    const auto it = entries_.constFind(item);
    if (it == entries_.constEnd())
        return;
    const MenuEntry& e = it.value();
    QAction* a = Item(item);
    if (e.Guard && a && !a->isEnabled()) {
        // A command disabled for want of its window says so (a reminder's Yes, a detail button);
        // one the operator has no right to stays silent.
        if (commandMissing(e))
            WindowRegistry::SayMissing(this, plainCaption(e));
        return;
    }
    if (e.Mode == QLatin1String("child")) {
        const QString key = windowKey(e);
        // A new key yields a null pointer and a deleted window resets its pointer to null, so both
        // cases lead to a new window below. Otherwise the existing one is shown and its tab
        // brought forward. Rows with arguments skip the search by class name, as a window of the
        // same class may belong to another command.
        QPointer<QWidget>& ref = windows_[key];
        // A window opened from elsewhere (another window's command) is the same one.
        if (!ref && e.Args.isEmpty())
            for (QWidget* w : FormDM->ChildWindows())
                if (QLatin1String(w->metaObject()->className()) == e.Class)
                    ref = w;
        if (!ref) {
            ref = WindowRegistry::Create(e.Class, this, e.Args);
            if (!ref) {
                WindowRegistry::SayMissing(this, plainCaption(e));
                return;
            }
        }
        ref->show();
        FormDM->ActivateChildTab(ref);
        return;
    }
    // Checked before the modal branch, so the switch dialog is not even created while a child
    // window is open.
    if (item == QLatin1String("XT_ChangeZT") && FormDM->ChildWindows().size() > 0) {
        MsgBox(nullptr, QStringLiteral("[切换账套]前，请先关闭所有已打开的窗口!"), QStringLiteral("提示"), mb::IconWarning);
        return;
    }
    if (e.Mode.startsWith(QLatin1String("modal"))) {
        // exec() runs its own event loop, in which the timer would go on firing while the options
        // are being edited. The after-step for this item starts it again.
        if (item == QLatin1String("XT_Option"))
            Timer3->stop();
        // Both modes run as dialogs; "modalmain" makes this window the owner, plain "modal" passes
        // none.
        QWidget* owner = e.Mode == QLatin1String("modalmain") ? this : nullptr;
        std::unique_ptr<QWidget> w(WindowRegistry::Create(e.Class, owner, e.Args));
        // Said, and the after-step still runs (it restarts what was stopped for the dialog).
        if (!w)
            WindowRegistry::SayMissing(this, plainCaption(e));
        if (auto* d = qobject_cast<QDialog*>(w.get()))
            d->exec();
        // The after-step reads what the dialog left before it goes.
        if (const auto after = AfterDialog.value(item))
            after(w.get());
        w.reset();
        return;
    }
    if (e.Mode == QLatin1String("insurance")) {
        // The national platform's windows register under the procedure's name. A dialog is run
        // and freed; any other window is a tab of this one, kept and brought forward as a child
        // command's window is.
        QPointer<QWidget>& ref = windows_[windowKey(e)];
        if (!ref) {
            // The unique_ptr owns the window until its kind is known. A dialog is freed on return,
            // and windows_ keeps a null entry, so the next call creates a new one.
            std::unique_ptr<QWidget> w(WindowRegistry::Create(e.Class, this, e.Args));
            if (!w) {
                WindowRegistry::SayMissing(this, plainCaption(e));
                return;
            }
            if (auto* d = qobject_cast<QDialog*>(w.get())) {
                d->exec();
                return;
            }
            // release() gives up ownership without deleting. The QPointer only watches the window
            // and does not own it.
            ref = w.release();
        }
        ref->show();
        FormDM->ActivateChildTab(ref);
        return;
    }
    // The registry goes first, so a registered handler takes precedence over the built-in one of
    // the same name.
    if (e.Mode == QLatin1String("command") && !WindowRegistry::RunCommand(item, this))
        runOwnCommand(item);
}

// commandMissing reads this list, so a branch added to runOwnCommand also needs its name here;
// otherwise the item stays disabled unless the registry has a command of that name.
const QStringList& TFormMain::OwnCommands()
{
    static const QStringList list = {QStringLiteral("Help_Help"),       QStringLiteral("FZ_JSQ"),   QStringLiteral("XT_Protect"),
                                     QStringLiteral("XT_PrinterSetup"), QStringLiteral("XT_UpdateSoft"), QStringLiteral("GSP_YJJK"),
                                     QStringLiteral("XT_MENU1"),        QStringLiteral("XT_MENU2"), QStringLiteral("XT_MENU3"),
                                     QStringLiteral("FZ_DD")};
    return list;
}

void TFormMain::runOwnCommand(const QString& item)
{
    TFormDM& dm = *FormDM;
    const QDir program(dm.ProgramFolder);
    if (item == QLatin1String("Help_Help")) {
        const QString label = dm.IniDefault ? dm.IniDefault->ReadString(QStringLiteral("Install"), QStringLiteral("ManualLabel"), QString())
                                            : QString();
        // The file name is put together from product title and label: title "P" and label "L" give
        // "P操作手册-L.doc" in the program folder.
        const QString manual = program.filePath(dm.ProductTitle + QStringLiteral("操作手册-") + label + QStringLiteral(".doc"));
        if (!QFileInfo::exists(manual)) {
            MsgBox(this, QStringLiteral("操作手册[") + manual + QStringLiteral("]不存在！"), QStringLiteral("提示："), mb::IconWarning);
            return;
        }
        QDesktopServices::openUrl(QUrl::fromLocalFile(manual));
    } else if (item == QLatin1String("FZ_DD")) {
        // The online store's order page, at the address the installation gives its store.
        QString site = dm.IniDefault ? dm.IniDefault->ReadString(QStringLiteral("Install"), QStringLiteral("StoreWebAddress"), QString()).trimmed()
                                     : QString();
        // The path added below begins with its own slash, so trailing ones are cut off. A value
        // made of slashes alone ends up empty and gets the warning.
        while (site.endsWith(u'/'))
            site.chop(1);
        if (site.isEmpty()) {
            MsgBox(this, QStringLiteral("网店地址没有设置：Default.ini [Install] StoreWebAddress"), QStringLiteral("提示："), mb::IconWarning);
            return;
        }
        QDesktopServices::openUrl(QUrl(site + QStringLiteral("/#/SalesOrderDownload")));
    } else if (item == QLatin1String("FZ_JSQ")) {
        const QString calculator = dm.IniDefault ? dm.IniDefault->ReadString(QStringLiteral("Install"), QStringLiteral("Calculator"),
                                                                              QStringLiteral("gnome-calculator"))
                                                 : QStringLiteral("gnome-calculator");
        // The setting is passed as the program name as a whole, with an empty argument list, so it
        // cannot carry arguments.
        QProcess::startDetached(calculator, {});
    } else if (item == QLatin1String("XT_PrinterSetup")) {
        // The choice holds for the rest of the run: every print without a printer of its own uses it.
        QPrinter printer;
        // Loads the earlier choice into the printer before the dialog opens, so the dialog starts
        // from it. Cancelling leaves that choice untouched.
        report::CurrentPrinter().ApplyTo(printer);
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted)
            report::CurrentPrinter() = report::PrinterChoice::From(printer);
    } else if (item == QLatin1String("XT_Protect")) {
        QProcess::startDetached(QStringLiteral("xdg-screensaver"), {QStringLiteral("activate")});
    } else if (item == QLatin1String("XT_UpdateSoft")) {
        if (MsgBox(this, QStringLiteral("升级前必须先关闭软件。\r\r您确信要升级吗？"), QStringLiteral("提示"),
                   mb::YesNo | mb::IconQuestion | mb::DefaultButton2) == mb::IdNo)
            return;
        // Must be set before close(), because formClose runs inside that call and reads it to
        // decide whether to start the updater.
        updateTag_ = 88;
        close();
    } else if (item == QLatin1String("GSP_YJJK")) {
        const QString uploader = program.filePath(QStringLiteral("sendrik"));
        if (QFileInfo(uploader).isExecutable())
            QProcess::startDetached(uploader, {});
    }
    // The other commands need windows and services that this build does not have yet.
}

// Goes through the reminders in a fixed order, each switched on by its own ini key. Without the
// ini file nothing is asked.
void TFormMain::RunStartupTasks()
{
    TFormDM& dm = *FormDM;
    const IniFile* ini = dm.IniDefault.get();
    if (!ini)
        return;
    const QString gsp = QStringLiteral("GSP");
    const int day = dm.SessionDate.day();
    auto on = [&](const char* key) { return ini->ReadBool(gsp, QString::fromLatin1(key), false); };
    // True when the session date's day of the month equals the key's value, with 1 as the default.
    // A key of 15 asks on the 15th; a missing key asks on the 1st.
    auto dayIs = [&](const char* key) { return day == ini->ReadInteger(gsp, QString::fromLatin1(key), 1); };
    // Asked only when the command's window can open for this operator: a Yes always opens it.
    auto ask = [this](const QString& text, const char* command) {
        const QString item = QString::fromLatin1(command);
        QAction* a = Item(item);
        if (!a || !a->isEnabled())
            return;
        if (MsgBox(nullptr, text, QStringLiteral("提示："), mb::YesNo | mb::IconQuestion | mb::DefaultButton2) == mb::IdYes)
            RunCommand(item);
    };
    // Stock rows of the operator's department not maintained for a while: key drugs after 15 days,
    // common drugs after 30.
    auto dueForMaintenance = [&dm](bool keyDrugs) {
        // Runs a database count, so the callers below test the ini switch first and query only
        // when it is on.
        return maintenance::CountDueForMaintenance(dm.MainConnection, dm.OperatorDept, keyDrugs) > 0;
    };
    try {
        // A new user's guide comes first, the reminder after it has been closed.
        if (!ini->ReadBool(QStringLiteral("Public"), QStringLiteral("ShowOperationGuide"), true))
            RunCommand(QStringLiteral("Help_OperationGuide"));
        if (ini->ReadBool(QStringLiteral("Remind"), QStringLiteral("Show"), true))
            RunCommand(QStringLiteral("FZ_Remind"));
        if (on("ExecuteRepairPlan") && dayIs("RepairPlan_Alert_Days"))
            ask(QStringLiteral("今天该制作养护计划了，您打算现在开始制作吗?"), "GSP_YHJH");
        if (on("ExecuteRepair") && dayIs("Repair_Alert_Days"))
            ask(QStringLiteral("今天该做药品养护了，您打算现在开始养护吗?"), "GSP_YHJL");
        // The common-drug switch takes precedence: while it is on, the key-drug branch is not
        // tried, even if no common drug is due.
        if (on("RepairCommon")) {
            if (dueForMaintenance(false))
                ask(QStringLiteral("今天有需要做养护的常规药品，您打算现在开始养护吗?"), "GSP_YHJL");
        } else if (on("RepairImportant") && dueForMaintenance(true)) {
            ask(QStringLiteral("今天有需要做养护的常规药品，您打算现在开始养护吗?"), "GSP_YHJL");
        }
        if (on("ExecuteCheckPlan") && dayIs("CheckPlan_Alert_Days"))
            ask(QStringLiteral("今天该制作陈列药品检查计划了，您打算现在开始制作吗?"), "GSP_JCJH");
        if (on("ExecuteCheck") && dayIs("Check_Alert_Days"))
            ask(QStringLiteral("今天该做陈列药品检查了，您打算现在开始检查吗?"), "GSP_JCJL");
    } catch (const db::DbError& e) {
        // The remaining prompts are skipped, as after any failed start-up task.
        MsgBox(this, e.message(), QStringLiteral("提示："), mb::IconWarning);
    }
}

// Deleting a null pointer does nothing, so this serves both the first creation and a replacement.
// RunCommand is handed over as a callback, which puts the navigator's commands under the same
// guard as the menu's.
void TFormMain::CreateNavigator()
{
    delete navigator_.data();
    navigator_ = new TFormNavigator(navigatorPage_, *FormDM, [this](const QString& item) { RunCommand(item); });
    navigatorPage_->layout()->addWidget(navigator_);
    navigator_->show();
    // With the tab bar's signals blocked, setCurrentIndex does not call ShowTabWindow, so the page
    // stack has to be moved to index 0 by hand.
    QSignalBlocker block(Pc);
    Pc->setCurrentIndex(0);
    ChildArea->setCurrentIndex(0);
}

void TFormMain::Timer3Timer()
{
    // The hourly upload belongs to the insurance module that offers it; a tick without one, or
    // after the setting was switched off, does nothing.
    TFormDM& dm = *FormDM;
    if (!dm.IniDefault || !dm.IniDefault->ReadBool(QStringLiteral("JxcUpload"), QStringLiteral("AutoUpload"), false))
        return;
    InsuranceModule* module = dm.Insurance();
    if (!module || !module->OffersAutoUpload())
        return;
    module->AutoUploadInvoicing(dm.OperatorDept, dm.SessionDate, dm.SessionDate);
}

// Decides whether closeQuery offers a backup. DBType 0 counts as local without looking at the
// host. Otherwise the host must be a loopback name or this computer's name, compared in lower
// case: host "SHOP1" matches ComputerName "shop1".
bool TFormMain::isDatabaseServer() const
{
    const TFormDM& dm = *FormDM;
    if (dm.DBType == 0)
        return true;
    const QString host = dm.MainConnection.params().host.toLower();
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1") ||
           host == dm.ComputerName.toLower();
}

// Stops at the first window that refuses. Windows closed before it stay closed, although the
// program goes on running.
bool TFormMain::closeChildWindows()
{
    // Each window asks about its unsaved changes before the exit's own question; one that
    // stays open keeps the program running.
    for (QWidget* w : FormDM->ChildWindows())
        if (!w->close())
            return false;
    return true;
}

// Returns true when the program may end. With the backup item missing or disabled it asks nothing;
// on the database machine it offers the backup, elsewhere it only asks for confirmation.
bool TFormMain::closeQuery()
{
    QAction* backup = Item(QStringLiteral("XT_Backup"));
    if (!backup || !backup->isEnabled())
        return true;
    if (isDatabaseServer()) {
        const int answer = MsgBox(this, QStringLiteral("退出时备份数据吗(是-备份；否-不备份；取消-不退出)?"), QStringLiteral("提示"),
                                  mb::YesNoCancel | mb::IconQuestion | mb::DefaultButton2);
        if (answer == mb::IdCancel)
            return false;
        if (answer == mb::IdYes)
            RunCommand(QStringLiteral("XT_Backup"));
        return true;
    }
    return MsgBox(this, QStringLiteral("您确认要退出系统吗?"), QStringLiteral("提示"), mb::YesNo | mb::IconQuestion) == mb::IdYes;
}

// Runs once the exit has been agreed. The order counts: remaining windows are closed before the
// connections they may use, and the updater starts last, after the connections are closed.
void TFormMain::formClose()
{
    TFormDM& dm = *FormDM;
    dm.WriteSystemLog(QStringLiteral("退出[") + programKind_ + u']');
    if (IniFile* ini = dm.IniDefault.get()) {
        try {
            ini->WriteString(QStringLiteral("Update1"), QStringLiteral("Path"),
                             ini->ReadString(QStringLiteral("Update2"), QStringLiteral("Path"), QString()));
            ini->WriteString(QStringLiteral("Update1"), QStringLiteral("FileName3"), QStringLiteral("Resources.dll"));
            ini->WriteString(QStringLiteral("Update2"), QStringLiteral("FileName3"), QStringLiteral("Resources.dll"));
            // The updater downloads from the service line of the set this run used.
            QString download;
            // The outer handler catches only IniError, so an HttpError needs its own handler here.
            // It leaves download empty, and the URL entries are then not overwritten.
            try {
                download = CloudBaseUrl(QStringLiteral("dl"));
            } catch (const net::HttpError&) {
                // No service domain set: the updater keeps the address it has.
            }
            if (!download.isEmpty()) {
                ini->WriteString(QStringLiteral("Update1"), QStringLiteral("URL"), download);
                ini->WriteString(QStringLiteral("Update2"), QStringLiteral("URL"), download);
            }
        } catch (const IniError&) {
        }
    }
    for (QWidget* w : dm.ChildWindows())
        w->close();
    dm.CloseAllConnections();
    if (updateTag_ == 88 && QFileInfo(updaterPath()).isExecutable())
        QProcess::startDetached(updaterPath(), {});
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    // The child windows are asked first, and closeQuery runs only if all of them closed. Ignoring
    // the event keeps the main window open.
    if (!closing_ && (!closeChildWindows() || !closeQuery())) {
        event->ignore();
        return;
    }
    // Set before formClose, so that another close event arriving during or after the cleanup does
    // not put the questions again.
    closing_ = true;
    formClose();
    event->accept();
}
