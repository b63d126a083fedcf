/*
 * Shows the till's main menu and opens the program's other windows from it by class name. A click
 * or a digit key ends in one button's handler, which asks for the operator's right where the
 * function needs one and then calls runWindow, which creates the window through the registry and
 * waits until it is closed. The session object dm_ is shared by all of this: the labels are filled
 * from it, and some handlers change it after their window closes. Leaving goes through done, which
 * writes the exit entry and closes the connections once.
 */
#include "PosMainForm.h"
#include "PendingInsurance.h"
#include "base/ProgramVersion.h"

#include "app/ChangeZTForm.h"
#include "base/IniFile.h"
#include "base/Prompter.h"
#include "docs/Reminders.h"
#include "net/ApiService.h"
#include "net/Http.h"
#include "session/DMForm.h"
#include "session/FrontRights.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

namespace {

const QString kNotice = QStringLiteral("提示：");
// The button grid ends at x = 300 + 146 + 136 = 582 and y = 16 + 4 * 62 + 50 = 314, and the status
// bar starts at 366 - 24 = 342; a new size has to keep room for both.
constexpr int kWidth = 592;
constexpr int kHeight = 366;

// The caption without its number and dot: what the rights message names.
QString functionName(const QString& caption) { return caption.mid(caption.indexOf(u'.') + 1); }

QPixmap backgroundPicture()
{
    QPixmap picture(kWidth, kHeight);
    QPainter p(&picture);
    QLinearGradient g(0, 0, 0, kHeight);
    g.setColorAt(0, QColor(22, 96, 156));
    g.setColorAt(1, QColor(186, 218, 240));
    p.fillRect(picture.rect(), g);
    return picture;
}

}  // namespace

QString BirthdayNoticeText(int days, int count)
{
    // Zero days has its own wording for today; 3 days and 2 members give "[3]天后将有[2]位会员过生日".
    if (days == 0)
        return QStringLiteral("今天共有[") + QString::number(count) + QStringLiteral("]位过生日的会员");
    return u'[' + QString::number(days) + QStringLiteral("]天后将有[") + QString::number(count) + QStringLiteral("]位会员过生日");
}

// Without a settings file, and for a blank or non-numeric entry, the result is 0, which means
// today's birthdays and does not turn the notice off.
int BirthdayAlertDays(const TFormDM& dm)
{
    if (!dm.IniDefault)
        return 0;
    const QString text = dm.IniDefault->ReadString(QStringLiteral("Public"), QStringLiteral("Birthdy_Alert_Days"), QStringLiteral("0"));
    bool ok = false;
    const int days = text.trimmed().toInt(&ok);
    return ok ? days : 0;
}

// The row order is a contract: row i belongs to button (i + 1) % 10, and the click handlers name
// their rows by fixed index. An empty windowClass marks a button that opens no window directly
// (the menu of 4, the exit), so a row that is moved or inserted needs the handlers and the button
// arrays changed with it.
const std::array<TFormPosMain::Function, 10>& TFormPosMain::Functions()
{
    // Built once and kept for the program's life, so references into the rows stay valid.
    static const std::array<Function, 10> all = {{
        {QStringLiteral("1.前台销售"), QStringLiteral("QT_XS"), QStringLiteral("TFormXS_XSD_POS")},
        {QStringLiteral("2.前台退货"), QStringLiteral("QT_TH"), QStringLiteral("TFormXS_THD_POS")},
        {QStringLiteral("3.前台交班"), QStringLiteral("QT_JB"), QStringLiteral("TFormXS_JBD")},
        {QStringLiteral("4.销售明细"), QStringLiteral("QT_XSMX"), QString()},
        {QStringLiteral("5.会员管理"), QStringLiteral("QT_HYGL"), QStringLiteral("TFormHY_POS")},
        {QStringLiteral("6.修改密码"), QStringLiteral("QT_XGMM"), QStringLiteral("TFormChangePass")},
        {QStringLiteral("7.上传下载"), QStringLiteral("QT_SCXZ"), QStringLiteral("TFormZT_Up_DownData")},
        {QStringLiteral("8.断网重连"), QString(), QStringLiteral("TFormChangeZT")},
        {QStringLiteral("9.参数配置"), QStringLiteral("QT_CSPZ"), QStringLiteral("TFormSetupPosCS")},
        {QStringLiteral("0.退出系统"), QString(), QString()},
    }};
    return all;
}

TFormPosMain::TFormPosMain(QWidget* parent, TFormDM& dm, QString downloadUrl)
    : QDialog(parent), dm_(dm), downloadUrl_(std::move(downloadUrl))
{
    setObjectName(QStringLiteral("FormPosMain"));
    setWindowTitle(dm_.ProductTitle + QStringLiteral("-前台销售 ") + ProgramVersion());
    setFixedSize(kWidth, kHeight);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Image_Background = new QLabel(this);
    Image_Background->setObjectName(QStringLiteral("Image_Background"));
    Image_Background->setGeometry(0, 0, kWidth, kHeight);
    Image_Background->setPixmap(backgroundPicture());

    auto contactLine = [this](const char* name, int y) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(18, y, 264, 22);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QColor(16, 40, 72));
        l->setPalette(p);
        return l;
    };
    lbCorp = contactLine("lbCorp", 218);
    QFont corp = lbCorp->font();
    corp.setBold(true);
    lbCorp->setFont(corp);
    lbAddr = contactLine("lbAddr", 242);
    lbTele = contactLine("lbTele", 266);
    lbWeb = contactLine("lbWeb", 290);

    // Addresses of the button members, so that the loop can fill them; both arrays follow the rows
    // of Functions(), with the exit button last.
    QPushButton** buttons[10] = {&BitBtn1, &BitBtn2, &BitBtn3, &BitBtn4, &BitBtn5,
                                 &BitBtn6, &BitBtn7, &BitBtn8, &BitBtn9, &BitBtn0};
    void (TFormPosMain::*clicks[10])() = {&TFormPosMain::BitBtn1Click, &TFormPosMain::BitBtn2Click, &TFormPosMain::BitBtn3Click,
                                          &TFormPosMain::BitBtn4Click, &TFormPosMain::BitBtn5Click, &TFormPosMain::BitBtn6Click,
                                          &TFormPosMain::BitBtn7Click, &TFormPosMain::BitBtn8Click, &TFormPosMain::BitBtn9Click,
                                          &TFormPosMain::BitBtn0Click};
    QFont big = font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    for (int i = 0; i < 10; ++i) {
        auto* b = new QPushButton(Functions()[i].caption, this);
        // i = 0 gives BitBtn1 and i = 9 gives BitBtn0, the digit that stands in the caption.
        b->setObjectName(QStringLiteral("BitBtn") + QString::number((i + 1) % 10));
        b->setFont(big);
        // Two columns of five, the exit last.
        b->setGeometry(300 + (i / 5) * 146, 16 + (i % 5) * 62, 136, 50);
        // The focus is usually on a button; the filter lets the window's digit and Esc keys work
        // there too.
        b->installEventFilter(this);
        connect(b, &QPushButton::clicked, this, clicks[i]);
        *buttons[i] = b;
    }

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setGeometry(0, kHeight - 24, kWidth, 24);
    StatusBar1->setAutoFillBackground(true);
    const int widths[4] = {90, 90, 90, 150};
    for (int i = 0; i < 4; ++i) {
        Panels[i] = new QLabel(StatusBar1);
        Panels[i]->setObjectName(QStringLiteral("Panel") + QString::number(i));
        Panels[i]->setFixedWidth(widths[i]);
        StatusBar1->addWidget(Panels[i]);
    }
    // The birthday notice may be longer than 150: it takes the room the bar has left, and its tip
    // shows it whole.
    Panels[3]->setMinimumWidth(widths[3]);
    Panels[3]->setMaximumWidth(QWIDGETSIZE_MAX);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MXB_DJ = PopupMenu1->addAction(QStringLiteral("单据明细表(&D)"));
    MXB_DJ->setObjectName(QStringLiteral("MXB_DJ"));
    MXB_SP = PopupMenu1->addAction(QStringLiteral("药品明细表(&S)"));
    MXB_SP->setObjectName(QStringLiteral("MXB_SP"));
    connect(MXB_DJ, &QAction::triggered, this, &TFormPosMain::MXB_DJClick);
    connect(MXB_SP, &QAction::triggered, this, &TFormPosMain::MXB_SPClick);

    // Last, because both calls use the buttons, menu entries and panels made above. ShowLoginInfo
    // also writes the entry to the system log, so merely constructing the window logs it.
    UpdateButtons();
    ShowLoginInfo();
}

TFormPosMain::~TFormPosMain() = default;

QPushButton* TFormPosMain::ButtonOfDigit(int digit) const
{
    // Indexed by the digit itself, 0 first, unlike the arrays that follow Functions() and start
    // with BitBtn1.
    QPushButton* const all[10] = {BitBtn0, BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5, BitBtn6, BitBtn7, BitBtn8, BitBtn9};
    return digit >= 0 && digit <= 9 ? all[digit] : nullptr;
}

void TFormPosMain::UpdateButtons()
{
    QPushButton* const buttons[10] = {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5, BitBtn6, BitBtn7, BitBtn8, BitBtn9, BitBtn0};
    for (int i = 0; i < 10; ++i) {
        const QString& cls = Functions()[i].windowClass;
        // Buttons without a window class are left as they are: the exit stays enabled, and 4 is
        // decided below by its menu.
        if (!cls.isEmpty())
            buttons[i]->setEnabled(WindowRegistry::Has(cls));
    }
    MXB_DJ->setEnabled(WindowRegistry::Has(QStringLiteral("TFormXS202")));
    MXB_SP->setEnabled(WindowRegistry::Has(QStringLiteral("TFormXS203")));
    // Needs the two entries set first: the button is of use as long as one of the detail windows
    // is registered.
    BitBtn4->setEnabled(MXB_DJ->isEnabled() || MXB_SP->isEnabled());
}

bool TFormPosMain::CheckFrontRight(const QString& key, const QString& caption)
{
    // The leading :: is needed, since the member of the same name hides the free function.
    return ::CheckFrontRight(dm_, this, key, caption);
}

// True stops the click: the handlers go on only when this returns false. The message gets the
// caption without its number, "1.前台销售" as "前台销售".
bool TFormPosMain::checkButton(int index)
{
    const Function& f = Functions()[index];
    return CheckFrontRight(f.rightKey, functionName(f.caption));
}

// Runs at construction and again after a successful change of account set, and logs an entry each
// time. It also puts the account set's name back into Panels[0], where a shift handover may have
// left the cashier's code.
void TFormPosMain::ShowLoginInfo()
{
    lbCorp->setText(dm_.VendorName);
    lbAddr->setText(dm_.VendorAddress);
    lbTele->setText(dm_.VendorPhone);
    lbWeb->setText(dm_.VendorWebsite);
    Panels[0]->setText(dm_.AccountSetName);
    Panels[1]->setText(dm_.OperatorName);
    Panels[2]->setText(dm_.ComputerName);

    const int days = BirthdayAlertDays(dm_);
    QString notice;
    try {
        notice = BirthdayNoticeText(days, CountMemberBirthdays(dm_, days));
    } catch (const db::DbError&) {
        // A set that cannot be read counts nothing; the entry below is not lost for it.
    }
    Panels[3]->setText(notice);
    Panels[3]->setToolTip(notice);

    dm_.WriteSystemLog(QStringLiteral("进入[前台]"));
}

// Returns false only when the registry gives no window, and 'after' is not called then. Otherwise
// it blocks until the window is closed and calls 'after' once: with the dialog, still alive, and
// its result, or with nullptr and 0 for a plain window, which is gone by then.
bool TFormPosMain::runWindow(const QString& windowClass, const QStringList& args,
                             const std::function<void(QWidget*, int)>& after)
{
    // Owned by the program, not by this window: nothing is embedded here.
    std::unique_ptr<QWidget> window(WindowRegistry::Create(windowClass, nullptr, args));
    if (!window)
        return false;
    auto* d = qobject_cast<QDialog*>(window.get());
    if (!d) {
        // A plain window runs application-modal and frees itself when it is closed.
        QWidget* plain = window.release();
        // The loop ends on the window's destroyed signal. Without WA_DeleteOnClose a closed window
        // would only be hidden, and exec would not return.
        QEventLoop loop;
        connect(plain, &QObject::destroyed, &loop, &QEventLoop::quit);
        plain->setAttribute(Qt::WA_DeleteOnClose);
        plain->setWindowModality(Qt::ApplicationModal);
        plain->show();
        loop.exec();
        if (after)
            after(nullptr, 0);
        return true;
    }
    // The unique_ptr keeps the dialog until this method returns, so 'after' can still read from
    // it; a dialog run here must not delete itself.
    const int result = d->exec();
    if (after)
        after(d, result);
    return true;
}

void TFormPosMain::BitBtn1Click()
{
    if (!checkButton(0))
        runWindow(Functions()[0].windowClass);
}

void TFormPosMain::BitBtn2Click()
{
    if (!checkButton(1))
        runWindow(Functions()[1].windowClass);
}

void TFormPosMain::BitBtn3Click()
{
    if (checkButton(2))
        return;
    // A handover that was cancelled leaves the panel unchanged.
    runWindow(Functions()[2].windowClass, {QStringLiteral("前台")}, [this](QWidget*, int result) {
        // The successor is the logged-in operator now.
        if (result == QDialog::Accepted)
            Panels[0]->setText(QStringLiteral("收银员：") + dm_.OperatorCode);
    });
}

void TFormPosMain::BitBtn4Click()
{
    if (checkButton(3))
        return;
    // popup returns at once; the choice arrives later through the entries' triggered signals. The
    // right was asked above for both entries, whose handlers do not ask again.
    PopupMenu1->popup(QCursor::pos());
}

void TFormPosMain::MXB_DJClick() { runWindow(QStringLiteral("TFormXS202")); }

void TFormPosMain::MXB_SPClick() { runWindow(QStringLiteral("TFormXS203")); }

void TFormPosMain::BitBtn5Click()
{
    if (!checkButton(4))
        runWindow(Functions()[4].windowClass);
}

void TFormPosMain::BitBtn6Click()
{
    if (!checkButton(5))
        runWindow(Functions()[5].windowClass);
}

void TFormPosMain::BitBtn7Click()
{
    if (checkButton(6))
        return;
    // Checked after the right, so an operator without it does not get as far as this message.
    if (dm_.AccountSetKind == 0) {
        MsgBox(this, QStringLiteral("您当前使用的是[总店帐套],禁止使用[上传下载]功能！"), kNotice, mb::Ok | mb::IconWarning);
        return;
    }
    runWindow(Functions()[6].windowClass);
}

void TFormPosMain::BitBtn8Click()
{
    // Stays 0 when no window was opened or it is not a TFormChangeZT; nothing is done then.
    int outcome = 0;
    // The result has to be read inside the callback, as the dialog is destroyed when runWindow
    // returns.
    runWindow(Functions()[7].windowClass, {}, [&outcome](QWidget* window, int) {
        if (const auto* d = qobject_cast<const TFormChangeZT*>(window))
            outcome = d->SwitchResult();
    });
    if (outcome == 2) {
        // Settings before labels, so that ShowLoginInfo and its birthday count work from the
        // reloaded session.
        dm_.LoadSystemSettings();
        ShowLoginInfo();
    } else if (outcome == 1) {
        // The session has no connection to go on with.
        close();
    }
}

void TFormPosMain::BitBtn9Click()
{
    if (checkButton(8))
        return;
    // The insurance module is started again after the settings window closes, whatever the
    // dialog's result.
    if (runWindow(Functions()[8].windowClass))
        dm_.StartInsuranceModule();
}

void TFormPosMain::BitBtn0Click() { close(); }

// True means the key is used up and must not go further. Called from the filter for keys on a
// button and from keyPressEvent for those that reach the window itself.
bool TFormPosMain::formKeyDown(QKeyEvent* event)
{
    bool handled = false;
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        close();
        handled = true;
    }
    // The main keyboard's digits and the keypad's give the same key code.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // click() does nothing on a disabled button, so the keyboard cannot open what
        // UpdateButtons switched off. The range test above keeps ButtonOfDigit from returning null
        // here.
        ButtonOfDigit(key - Qt::Key_0)->click();
        handled = true;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Ctrl+Alt+L opens the lock screen, with no right asked.
    if (key == Qt::Key_L && mods.testFlag(Qt::ControlModifier) && mods.testFlag(Qt::AltModifier)) {
        runWindow(QStringLiteral("TFormLockScreen"));
        handled = true;
    }
    return handled;
}

bool TFormPosMain::eventFilter(QObject* watched, QEvent* event)
{
    // The window sees every key before its buttons do.
    if (event->type() == QEvent::KeyPress && watched->parent() == this && formKeyDown(static_cast<QKeyEvent*>(event)))
        return true;
    // A key that formKeyDown does not know goes on to the button, so Space and Tab keep their
    // usual effect.
    return QDialog::eventFilter(watched, event);
}

void TFormPosMain::keyPressEvent(QKeyEvent* event)
{
    if (formKeyDown(event))
        return;
    QDialog::keyPressEvent(event);
}

void TFormPosMain::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred in the area the desktop leaves free: with 1920 x 1040 at the origin the centres are
    // (959, 519) and (295, 182), so the window moves to (664, 337).
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

// Closing the visible window, accept and reject all end here, which makes it the one place for the
// farewell work.
void TFormPosMain::done(int result)
{
    if (!closed_) {
        // Set before formClose, so a second call of done, even one made meanwhile, does not log
        // and disconnect again.
        closed_ = true;
        formClose();
    }
    QDialog::done(result);
}

void TFormPosMain::formClose()
{
    dm_.WriteSystemLog(QStringLiteral("退出[前台]"));
    // Without a settings file the update entries are skipped, but the connections are still closed
    // below.
    if (IniFile* ini = dm_.IniDefault.get()) {
        QString download = downloadUrl_;
        // An address given to the constructor wins; the cloud service is asked only when there is
        // none.
        if (download.isEmpty()) {
            try {
                download = CloudBaseUrl(QStringLiteral("dl"));
            } catch (const net::HttpError&) {
                // No download address at all: the updater keeps the one it has.
            }
        }
        try {
            if (!download.isEmpty())
                ini->WriteString(QStringLiteral("Update1"), QStringLiteral("URL"), download);
            // The path is copied from Update2 to Update1 even when no address is known; a missing
            // one is copied as empty text. The first write that fails skips those after it.
            ini->WriteString(QStringLiteral("Update1"), QStringLiteral("Path"),
                             ini->ReadString(QStringLiteral("Update2"), QStringLiteral("Path"), QString()));
            if (!download.isEmpty())
                ini->WriteString(QStringLiteral("Update2"), QStringLiteral("URL"), download);
        } catch (const IniError&) {
            // A settings file that cannot be written does not keep the program open.
        }
    }
    dm_.CloseAllConnections();
}

int RunFrontDeskMainWindow(TFormDM& dm, const QString& downloadUrl)
{
    TFormPosMain window(nullptr, dm, downloadUrl);
    // A zero timer fires only once exec runs the event loop, so the questions about pending
    // settlements have the main window as owner and do not hold up its start. With the window as
    // context, the call is dropped should the window be gone first.
    QTimer::singleShot(0, &window, [&window, &dm] { TellPendingInsurance(&window, dm); });
    window.exec();
    return 0;
}
