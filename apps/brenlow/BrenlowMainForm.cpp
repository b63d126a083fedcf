/*
 * Runs the reporter's window and its two timers. StartBrenlow takes the one-copy lock, builds
 * TFormMain and gives the first start command; from then on Timer1 paces the address checks made
 * by reporter_, and Timer2 polls the backup clock. Settings make a round trip through Default.ini:
 * the option dialog writes them, and LoadSettings reads them back into reporter_.settings and
 * net_. running_ drives the captions, icons and state panel, and it is separate from Timer1, which
 * stays off in a running service when the interval is 0.
 */
#include "BrenlowMainForm.h"

#include "NightlyBackup.h"
#include "OptionForm.h"
#include "base/IniFile.h"
#include "base/Prompter.h"
#include "ui/HotKeys.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace brenlow {

namespace {

// The start and stop pictures: a green and a red disc.
QIcon discIcon(const QColor& color)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(QPen(color.darker(160), 2));
    // The 2 pixel pen straddles the outline, so the disc spans 2 to 30 of the 32 pixels and its
    // border is not clipped.
    p.drawEllipse(QRectF(3, 3, 26, 26));
    return QIcon(pixmap);
}

// Built at the first call, not at namespace scope, because a QPixmap needs the application object
// that main creates first.
const QIcon& startIcon()
{
    static const QIcon icon = discIcon(QColor(40, 170, 60));
    return icon;
}

const QIcon& stopIcon()
{
    static const QIcon icon = discIcon(QColor(200, 40, 40));
    return icon;
}

const char* const kNotes =
    "<p><b>ZIvur 是做什么的？</b><br>"
    "数据库服务器通过互联网提供服务时，它的公网IP地址会不时变化。本工具定时检测服务器所在网络的互联网IP，"
    "IP变化时把新的IP登记到ZIvur账号下，客户端凭账号就能找到服务器。</p>"
    "<p><b>使用方法：</b><br>"
    "1. 向软件供应商申请一个ZIvur账号；<br>"
    "2. 在安装了数据库的电脑上运行本工具，在[选项]中填写ZIvur账号，并勾选[电脑开机时启动]；<br>"
    "3. 在客户端程序的账套设置中，把ZIvur账号填写为服务器类账套的服务器名称；<br>"
    "4. 服务器经路由器上网时，需要在路由器上把5432端口（或实际使用的数据库端口）映射到服务器；<br>"
    "5. 只有服务器需要运行本工具，客户端不需要运行。</p>";

}  // namespace

// options_ is declared before reporter_, so it is already filled when the reporter's initialiser
// reads options_.online. The parameter itself has been moved from by then; the body must use
// options_.
TFormMain::TFormMain(const QString& programFolder, const QString& program, Options options, QWidget* parent)
    : QMainWindow(parent), programFolder_(programFolder), program_(program), options_(std::move(options)),
      reporter_(net_, options_.online ? options_.online : std::function<bool()>(HasInternetConnection))
{
    setObjectName(QStringLiteral("FormMain"));
    // Calling an empty std::function throws, so Timer2Timer relies on a clock being set here.
    if (!options_.clock)
        options_.clock = [] { return QDateTime::currentDateTime(); };
    ini_ = std::make_unique<IniFile>(QDir(programFolder_).filePath(QStringLiteral("Default.ini")));
    setWindowTitle(QStringLiteral("ZIvur Ver25.0209"));

    auto* toolbar = addToolBar(QStringLiteral("ToolBar1"));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbCmd = new QToolButton(this);
    tbCmd->setObjectName(QStringLiteral("tbCmd"));
    tbCmd->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbOption = new QToolButton(this);
    tbOption->setObjectName(QStringLiteral("tbOption"));
    tbOption->setText(QStringLiteral("选项[&O]"));
    tbOption->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    tbOption->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar->addWidget(tbCmd);
    toolbar->addWidget(tbOption);

    auto* central = new QWidget(this);
    LabeledEdit_IP = new QLineEdit(central);
    LabeledEdit_IP->setObjectName(QStringLiteral("LabeledEdit_IP"));
    LabeledEdit_IP->setReadOnly(true);
    auto* ipLabel = new QLabel(QStringLiteral("本机互联网IP："), central);
    ipLabel->setBuddy(LabeledEdit_IP);
    RichEdit1 = new QTextBrowser(central);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setHtml(QString::fromUtf8(kNotes));
    auto* ipRow = new QHBoxLayout;
    ipRow->addWidget(ipLabel);
    ipRow->addWidget(LabeledEdit_IP, 1);
    auto* column = new QVBoxLayout(central);
    column->addLayout(ipRow);
    column->addWidget(RichEdit1, 1);
    setCentralWidget(central);

    // Panel 0 holds the service state, panel 1 the last check's result with its time, panel 2 the
    // reason of a failed backup.
    const int widths[3] = {80, 400, 300};
    for (int i = 0; i < 3; ++i) {
        panels[i] = new QLabel(this);
        panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panels[i]->setFixedWidth(widths[i]);
        statusBar()->addWidget(panels[i]);
    }
    statusBar()->setSizeGripEnabled(false);

    PopupMenu1 = new QMenu(this);
    pmCmd = PopupMenu1->addAction(QString());
    pmOption = PopupMenu1->addAction(QStringLiteral("选项[&O]"));
    PopupMenu1->addSeparator();
    pmExit = PopupMenu1->addAction(QStringLiteral("退出[&E]"));

    Timer1 = new QTimer(this);
    Timer2 = new QTimer(this);
    connect(Timer1, &QTimer::timeout, this, &TFormMain::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TFormMain::Timer2Timer);
    // The lambda matters: connected directly, clicked would pass its checked flag (false here) as
    // bySender, and a click without an account would bring no message.
    connect(tbCmd, &QToolButton::clicked, this, [this] { tbCmdClick(true); });
    connect(pmCmd, &QAction::triggered, this, [this] { tbCmdClick(true); });
    connect(tbOption, &QToolButton::clicked, this, &TFormMain::tbOptionClick);
    connect(pmOption, &QAction::triggered, this, &TFormMain::tbOptionClick);
    connect(pmExit, &QAction::triggered, this, &TFormMain::pmExitClick);

    // Without a tray tray_ stays null, and that null is what makes close ask and showAtStart
    // return true.
    if (options_.trayAvailable) {
        tray_ = new QSystemTrayIcon(this);
        tray_->setContextMenu(PopupMenu1);
        connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick)
                toggleWindow();
        });
    }
    new WindowMnemonics(this);
    setCommandCaption();
    LoadSettings();
    SetTrayIcon(0);
    // The size is fixed before the move because rect() enters the centring: a screen centre of
    // (960, 540) puts the corner at (561, 331).
    setFixedSize(800, 420);
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFormMain::~TFormMain()
{
    if (tray_)
        tray_->hide();
}

// Reads running_, so call it after the flag changes; the button and the tray menu's command are
// kept the same.
void TFormMain::setCommandCaption()
{
    const QString caption = running_ ? QStringLiteral("停止[&P]") : QStringLiteral("启动[&S]");
    tbCmd->setText(caption);
    tbCmd->setIcon(running_ ? stopIcon() : startIcon());
    pmCmd->setText(caption);
}

// Needs ini_ and Timer2 to exist. It does not touch Timer1, so a changed check interval takes
// effect through the next check.
void TFormMain::LoadSettings()
{
    reporter_.settings = LoadReporterSettings(*ini_);
    // A one-minute poll, not the backup time itself: BackupDue decides on each tick.
    Timer2->setInterval(60000);
    if (reporter_.settings.BackupAuto)
        Timer2->start();
    else
        Timer2->stop();
    // A line outside 1 to 3 leaves net_ with the base address it already has.
    const int line = reporter_.settings.LineNo;
    if (line >= 1 && line <= 3)
        net_.SetBaseUrl(ServiceBaseUrl(*ini_, line));
}

// Mode 0 is the first showing, 1 a running service, 2 a stopped one. The tray shows the state, so
// green means running, while on the command button green is the offer to start.
void TFormMain::SetTrayIcon(int mode)
{
    if (!tray_)
        return;
    tray_->setIcon(mode == 2 ? stopIcon() : startIcon());
    tray_->setToolTip(QStringLiteral("ZIvur"));
    if (mode == 0)
        tray_->show();
}

void TFormMain::ShowServiceState()
{
    panels[0]->setText(running_ ? QStringLiteral("服务已启动") : QStringLiteral("服务已停止"));
    SetTrayIcon(running_ ? 1 : 2);
}

// Leaves running_ to the caller. Forgetting LastIp makes the first check report even an unchanged
// address. That check runs inside this call and sets the interval, which is why the interval is
// tested afterwards.
bool TFormMain::StartService(bool bySender)
{
    if (!reporter_.settings.Account.isEmpty()) {
        reporter_.LastIp.clear();
        Timer1Timer();
        // An interval of 0 minutes: no check after the first.
        if (Timer1->interval() > 0)
            Timer1->start();
        return true;
    }
    if (bySender)
        MsgBox(this, QStringLiteral("请在[选项]中设置ZIvur账号!"), QStringLiteral("提示"), mb::Ok | mb::IconInformation);
    // Overrides "-auto", since the user has to enter an account. StartBrenlow reads the flag after
    // this call.
    showAtStart_ = true;
    return false;
}

bool TFormMain::StopService()
{
    if (MsgBox(this,
               QStringLiteral("停止服务后，服务器IP将不能被客户端访问!") + QStringLiteral("\n\n") +
                   QStringLiteral("您确信要停止吗？"),
               QStringLiteral("提示"), mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return false;
    Timer1->stop();
    return true;
}

// One command for both directions, chosen by running_. The address is cleared first because a
// start fills it again before returning.
void TFormMain::tbCmdClick(bool bySender)
{
    LabeledEdit_IP->clear();
    if (running_) {
        if (StopService()) {
            running_ = false;
            setCommandCaption();
        }
    } else if (StartService(bySender)) {
        running_ = true;
        setCommandCaption();
    }
    ShowServiceState();
}

// busy_ drops a call that arrives while a check is still under way.
void TFormMain::Timer1Timer()
{
    if (busy_)
        return;
    busy_ = true;
    const AddressReporter::Result r = reporter_.Check();
    // Zero ends the checks, a positive value is the next wait (5 minutes gives 300000, offline
    // 1000), and a negative one keeps the present interval. The timer is stopped before it gets 0,
    // since an active QTimer with interval 0 fires on every pass of the event loop.
    if (r.nextIntervalMs == 0) {
        Timer1->stop();
        Timer1->setInterval(0);
    } else if (r.nextIntervalMs > 0) {
        Timer1->setInterval(r.nextIntervalMs);
    }
    LabeledEdit_IP->setText(r.address);
    // An empty status leaves the previous message and its time standing.
    if (!r.status.isEmpty())
        panels[1]->setText(r.status + u' ' + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    busy_ = false;
}

void TFormMain::Timer2Timer()
{
    const QDateTime now = options_.clock();
    if (!BackupDue(now, reporter_.settings.BackupTime, lastBackup_))
        return;
    // Recorded before the attempt, so a failed backup is not repeated every minute but waits for
    // the next date. The date is kept in memory only: after a restart, a time already past counts
    // as due again.
    lastBackup_ = now.date();
    const NightlyOutcome outcome = BackupDefaultServerSet(programFolder_, now, options_.dump);
    if (outcome.kind == NightlyOutcome::Failed)
        panels[2]->setText(QStringLiteral("备份失败！原因：") + outcome.error);
}

// The dialog's event loop lets the timers go on with the old settings until it is accepted. A
// running service is then started anew, so the new code is reported at once.
void TFormMain::tbOptionClick()
{
    TFormOption dialog(reporter_.settings, *ini_, net_, program_, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Timer1->stop();
    panels[1]->clear();
    LoadSettings();
    if (running_)
        StartService(false);
}

void TFormMain::toggleWindow()
{
    if (isVisible()) {
        hide();
    } else {
        // showNormal also undoes a minimised state; raise and activateWindow bring the window in
        // front of others.
        showNormal();
        raise();
        activateWindow();
    }
}

void TFormMain::pmExitClick()
{
    // Tells closeEvent, which runs inside close(), that this is an exit and not a hide. It is
    // reset so that after a declined exit the close button hides the window again.
    exiting_ = true;
    close();
    exiting_ = false;
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    // Closing hides the window to the tray; without a tray it would be lost, so it asks as the exit does.
    if (!exiting_ && tray_) {
        hide();
        event->ignore();
        return;
    }
    if (MsgBox(this,
               QStringLiteral("退出后，服务器IP将不能被客户端访问!") + QStringLiteral("\n\n") +
                   QStringLiteral("您确信要退出吗？"),
               QStringLiteral("提示"), mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes) {
        event->ignore();
        return;
    }
    // Both timers stop before the signal, so no check or backup starts while the program is
    // ending.
    Timer1->stop();
    Timer2->stop();
    if (tray_)
        tray_->hide();
    event->accept();
    Q_EMIT exitRequested();
}

void TFormMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The hide waits for the next pass of the event loop, when the state change has been handled.
    // Clearing the minimised flag lets the window come back at its normal size. Without a tray it
    // stays minimised as usual.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) && tray_)
        QTimer::singleShot(0, this, [this] {
            setWindowState(windowState() & ~Qt::WindowMinimized);
            hide();
        });
}

bool HasAutoSwitch(const QStringList& arguments)
{
    // The whole argument must match: "/AUTO" counts, "-autorun" does not.
    for (const QString& a : arguments)
        if (a.compare(QLatin1String("-auto"), Qt::CaseInsensitive) == 0 ||
            a.compare(QLatin1String("/auto"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

Started StartBrenlow(const QString& programFolder, const QString& program, const QStringList& arguments,
                     const QString& lockFolder, TFormMain::Options options)
{
    Started started;
    // As the data module's instance lock: a crashed copy leaves a lock QLockFile sees as stale.
    QDir().mkpath(lockFolder);
    started.lock = std::make_unique<QLockFile>(QDir(lockFolder).filePath(QStringLiteral("Brenlow.lock")));
    // Zero turns off expiry by age; with QLockFile's default of 30 seconds, the lock of a copy
    // that has run longer could pass for a leftover.
    started.lock->setStaleLockTime(0);
    if (!started.lock->tryLock(0)) {
        started.lock.reset();
        MsgBox(nullptr, QStringLiteral("程序已经运行!"), QStringLiteral("提示"), mb::Ok);
        return started;
    }
    started.window = std::make_unique<TFormMain>(programFolder, program, std::move(options));
    // The order counts: the switch sets the flag, the start may set it back to true for want of an
    // account, and only then is it read. Passing false keeps the account message away at the
    // start.
    started.window->setShowAtStart(!HasAutoSwitch(arguments));
    started.window->tbCmdClick(false);
    if (started.window->showAtStart())
        started.window->show();
    return started;
}

}  // namespace brenlow
