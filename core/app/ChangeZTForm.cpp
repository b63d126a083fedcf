/*
 * Moves the session to another account set, or connects it anew, through a trial connection.
 * btLoginClick opens the chosen set as candidate_, looks up the operator there and then calls
 * takeOver, which reopens the session's MainConnection with the candidate's parameters. candidate_
 * and set_ describe the same set and are filled together; choosing another entry or reloading the
 * list drops the candidate, so the next login connects again. The outcome stays in switchResult_
 * for the caller to read after the window closes.
 */
#include "app/ChangeZTForm.h"

#include "app/LoginForm.h"
#include "app/ReLoginForm.h"
#include "session/AccountSetFiles.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kNotice = QStringLiteral("提示：");
}

TFormChangeZT::TFormChangeZT(QWidget* parent, TFormDM& dm) : QDialog(parent), dm_(dm), service_(dm)
{
    setObjectName(QStringLiteral("FormChangeZT"));
    setWindowTitle(QStringLiteral("账套切换(断网重连)"));
    auto* top = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    top->addLayout(form);
    ComboBox_ZT = new QComboBox(this);
    ComboBox_ZT->setObjectName(QStringLiteral("ComboBox_ZT"));
    Edit_LoginName = new QLineEdit(this);
    Edit_LoginName->setObjectName(QStringLiteral("Edit_LoginName"));
    Edit_Password = new QLineEdit(this);
    Edit_Password->setObjectName(QStringLiteral("Edit_Password"));
    Edit_Password->setEchoMode(QLineEdit::Password);
    Edit_Password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    form->addWidget(new QLabel(QStringLiteral("账套名称："), this), 0, 0);
    form->addWidget(ComboBox_ZT, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("登录名称："), this), 1, 0);
    form->addWidget(Edit_LoginName, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("登录密码："), this), 2, 0);
    form->addWidget(Edit_Password, 2, 1);
    lbMsg = new QLabel(this);
    lbMsg->setObjectName(QStringLiteral("lbMsg"));
    top->addWidget(lbMsg);
    auto* buttons = new QHBoxLayout;
    btLogin = new QPushButton(QStringLiteral("登录[&L]"), this);
    btLogin->setObjectName(QStringLiteral("btLogin"));
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    btExit->setObjectName(QStringLiteral("btExit"));
    btAccount = new QPushButton(QStringLiteral("账套[&A]"), this);
    btAccount->setObjectName(QStringLiteral("btAccount"));
    for (QPushButton* b : {btLogin, btExit, btAccount})
        buttons->addWidget(b);
    top->addLayout(buttons);

    connect(btLogin, &QPushButton::clicked, this, &TFormChangeZT::btLoginClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btAccount, &QPushButton::clicked, this, &TFormChangeZT::btAccountClick);
    // The candidate belongs to the entry it was opened for. Without this reset, a login after a
    // new choice would check the operator against the previous set.
    connect(ComboBox_ZT, &QComboBox::currentIndexChanged, this, [this] {
        candidate_.reset();
        lbMsg->clear();
    });

    // The password is typed again: the session keeps none to fill in.
    Edit_LoginName->setText(dm_.LoginName);
    Edit_Password->setFocus();
    // A failure is reported but does not stop the window from opening; the box of account sets is
    // then empty.
    try {
        if (!dm_.ZTConnection.isOpen())
            dm_.ZTConnection.open(AccountSetFiles::FileParams(AccountSetFiles::ZtFileName(dm_.ProgramFolder)));
        LoadAccountSetList();
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("读取账套配置信息失败！"), e.message(), kNotice, mb::IconWarning);
    }
}

TFormChangeZT::~TFormChangeZT() = default;

void TFormChangeZT::LoadAccountSetList()
{
    // Dropped by hand, because the change handler that normally does it is blocked while the box
    // is refilled below.
    candidate_.reset();
    lbMsg->clear();
    // The list as it stands: unlike the login's, nothing of it is written.
    AccountSetList list(dm_.ZTConnection);
    list.Load();
    sets_ = list.rows();
    // Filling the box and choosing an entry would otherwise fire currentIndexChanged several
    // times.
    QSignalBlocker block(ComboBox_ZT);
    FillAccountSetBox(ComboBox_ZT, sets_);
    // The default row is looked up by the entries' data, not by their place in the box. If it is
    // not found (-1), the first entry is chosen; an empty box stays without a choice.
    const int chosen = ComboBox_ZT->findData(LoginService::DefaultRow(sets_));
    if (ComboBox_ZT->count() > 0)
        ComboBox_ZT->setCurrentIndex(chosen < 0 ? 0 : chosen);
}

bool TFormChangeZT::ConnectAccountSet()
{
    const int position = ChosenAccountSet(this, ComboBox_ZT, int(sets_.size()));
    if (position < 0)
        return false;
    // Held locally until the set has been opened, so a failed attempt is freed on return and never
    // becomes candidate_.
    auto connection = std::make_unique<db::Connection>();
    ConnectedSet set;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto failure = service_.OpenAccountSet(sets_[position], position, *connection, set);
    // Restored before any message is shown, or the wait cursor would stay over the message box.
    QApplication::restoreOverrideCursor();
    lbMsg->clear();
    if (failure) {
        ShowConnectFailure(this, *failure);
        return false;
    }
    candidate_ = std::move(connection);
    // Kept for takeOver, which copies these values into the session.
    set_ = set;
    return true;
}

void TFormChangeZT::btLoginClick()
{
    // A candidate left from an earlier attempt is reused, so a retry after a wrong password does
    // not connect again.
    if (!candidate_ && !ConnectAccountSet())
        return;
    // The name is trimmed, the password is taken exactly as typed.
    const QString name = Edit_LoginName->text().trimmed();
    if (WarnIfEmpty(this, name, QStringLiteral("登录名称"))) {
        Edit_LoginName->setFocus();
        return;
    }
    LoginService::CheckResult check;
    try {
        QString password = Edit_Password->text();
        check = service_.FindOperator(*candidate_, name, password);
        // The administrator has no password yet, so one has to be set first. Giving up there ends
        // the login without counting as a failed attempt. Afterwards FindOperator runs again, so
        // this login passes the same check as any other.
        if (check.result == LoginService::Check::NoAdminPassword) {
            if (!SetFirstAdminPassword(this, *candidate_, password))
                return;
            check = service_.FindOperator(*candidate_, name, password);
        }
    } catch (const db::DbError& e) {
        MsgBox(this, e.message(), kNotice, mb::IconWarning);
        return;
    }
    // Only wrong passwords are counted, and nothing resets the count while the window exists: two
    // on one set and two on another make four.
    if (check.result == LoginService::Check::WrongPassword) {
        // The fourth wrong password ends the program.
        if (++failedAttempts_ > 3) {
            candidate_.reset();
            switchResult_ = 1;
            reject();
            return;
        }
        MsgBox(this, check.message, QStringLiteral("提示"), mb::IconWarning);
        return;
    }
    if (check.result != LoginService::Check::Ok) {
        MsgBox(this, check.message, kNotice, mb::IconWarning);
        return;
    }
    // On false the window either stays open for another try or has already been rejected by
    // takeOver.
    if (takeOver(check.login)) {
        switchResult_ = 2;
        accept();
    }
}

// Swaps the session's connection and, on failure, tries to bring the old one back. Needs a
// candidate_, which is used up in either case, so another login has to connect again.
bool TFormChangeZT::takeOver(const OperatorLogin& op)
{
    // All three values are copied before the connections are closed: the first is needed to open
    // the new set, the other two for the way back.
    const db::ConnectParams chosen = candidate_->params();
    const db::ConnectParams previous = dm_.MainConnection.params();
    const bool hadSession = dm_.MainConnection.wanted();
    candidate_.reset();
    dm_.MainConnection.close();
    try {
        dm_.MainConnection.open(chosen);
    } catch (const db::DbError& e) {
        // The set answered a moment ago: back to the one the session had, if it is there.
        try {
            // With no earlier session there is nothing to return to. The rethrow hands the first
            // error to the inner catch, so this case and a failed reopening end the same way. Both
            // messages use the outer e, the reason why the chosen set could not be opened.
            if (!hadSession)
                throw;
            dm_.MainConnection.open(previous);
        } catch (const db::DbError&) {
            switchResult_ = 1;
            MsgBoxWithReason(this, QStringLiteral("数据库连接失败！"), e.message(), kNotice, mb::IconWarning);
            reject();
            return false;
        }
        // The old set is connected again and the session's fields below were not touched, so the
        // session goes on as before.
        MsgBoxWithReason(this, QStringLiteral("数据库连接失败！"), e.message(), kNotice, mb::IconWarning);
        return false;
    }
    // Written only once the new connection is open, so the session never describes a set it is not
    // connected to.
    dm_.AccountSetName = set_.name;
    dm_.AccountSetKind = set_.kind;
    dm_.DBType = set_.dbType;
    dm_.ServiceLine = set_.serviceLine;
    dm_.DatabaseName = set_.databaseName;
    dm_.MachineCode = set_.machineCode;
    LoginService::ApplyOperator(dm_, op);
    return true;
}

void TFormChangeZT::btAccountClick()
{
    if (TFormLogin::ShowAccountSetWindow)
        TFormLogin::ShowAccountSetWindow();
    // The list is read again even if no account-set window was installed. That also drops the
    // candidate, whose row may have been edited meanwhile.
    try {
        LoadAccountSetList();
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("读取账套配置信息失败！"), e.message(), kNotice, mb::IconWarning);
    }
}

void TFormChangeZT::keyPressEvent(QKeyEvent* event)
{
    // Keys not used for moving the focus go to QDialog; Esc closes the window there with
    // switchResult_ still 0.
    if (EnterToNextControl(this, focusWidget(), event->key(), dm_.HotKeyCommand))
        return;
    QDialog::keyPressEvent(event);
}

void RegisterSwitchWindows()
{
    // Both windows take the session from FormDM at the moment they are created.
    WindowRegistry::Register(QStringLiteral("TFormChangeZT"),
                             [](QWidget* owner, const QStringList&) { return new TFormChangeZT(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormReLogin"),
                             [](QWidget* owner, const QStringList&) { return new TFormReLogin(owner, *FormDM); });
}
