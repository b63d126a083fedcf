/*
 * Runs the login window: it fills the account-set box and the remembered names, then walks a login
 * through connect, operator check, remembering and loading of settings. The work on data is left
 * to service_ and the shared FormDM, and this code keeps the order, the messages and the focus.
 * connected_ links the steps: a successful ConnectAccountSet sets it, and choosing another set or
 * reloading the list clears it, so a retry after a wrong password does not connect again. The
 * dialog is accepted only when the operator has passed the check and the system settings have
 * loaded. Keys arrive both directly and through the suggestion list, and both ways end in
 * windowKey.
 */
#include "app/LoginForm.h"
#include "base/ProgramVersion.h"

#include "session/AccountSetFiles.h"
#include "ui/BLL_2.h"
#include "ui/MsgUtils.h"
#include "ui/NewPasswordPrompt.h"
#include "session/DMForm.h"
#include "base/Passwords.h"
#include "session/OperatorPasswords.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// May stay empty: calling an empty std::function throws, so btAccountClick tests it first and
// otherwise only reloads the list.
std::function<void()> TFormLogin::ShowAccountSetWindow;

namespace {
const QString kNotice = QStringLiteral("提示：");
const QString kLastSetKey = QStringLiteral("LoginZT");  // [Public]: the set of the last login
}

// Item index and row position differ as soon as a nameless row is skipped. With rows "A", "" and
// "B" the box holds two items, and "B" is item 1 with data 2. Use the item data, not the item
// index, to reach a row.
void FillAccountSetBox(QComboBox* box, const QList<AccountSetRow>& rows)
{
    box->clear();
    // A row without a name cannot be chosen; each item keeps its row's position in the list.
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].hasName())
            box->addItem(rows[i].MC, i);
}

// Returns a position in the row list, not an item index, or -1 after telling the user why. 'rows'
// must be the size of the list the box was filled from, since the caller indexes that list with
// the result.
int ChosenAccountSet(QWidget* owner, QComboBox* box, int rows)
{
    // With no current item currentData() is an invalid QVariant, whose toInt() would give 0 and so
    // pick the first row; the test turns it into -1.
    const int position = box->currentData().isValid() ? box->currentData().toInt() : -1;
    if (position >= 0 && position < rows)
        return position;
    MsgBox(owner,
           box->count() == 0 ? QStringLiteral("还没有可以登录的账套！\n\n请在当前窗口中点击[账套]按钮，在弹出的[账套管理]窗口中新建账套。")
                             : QStringLiteral("请选择[账套名称]！"),
           kNotice, mb::IconWarning);
    box->setFocus();
    return -1;
}

void ShowConnectFailure(QWidget* owner, const LoginService::ConnectFailure& failure)
{
    if (failure.reason.isEmpty())
        MsgBox(owner, failure.text, kNotice, mb::IconWarning);
    else
        MsgBoxWithReason(owner, failure.text, failure.reason, kNotice, mb::IconWarning);
}

// 'chosen' is written only when the password has been stored, so on false the caller's text is
// unchanged. SetFirst can refuse although the check just reported no password, for instance when
// another workstation set one while the prompts were open; the user then has to log in with that
// one.
bool SetFirstAdminPassword(QWidget* owner, db::Connection& c, QString& chosen)
{
    QString typed;
    if (!AskNewPasswordTwice(owner, QStringLiteral("设置管理员密码"),
                             QStringLiteral("管理员的登录密码尚未设置，请输入新密码："),
                             QStringLiteral("请再次输入新密码："), typed))
        return false;
    if (!OperatorPasswords::SetFirst(c, typed)) {
        MsgBox(owner, QStringLiteral("管理员的登录密码已被设置，请用该密码登录！"), kNotice, mb::IconWarning);
        return false;
    }
    chosen = typed;
    return true;
}

// The suffix stands directly behind the product title in the caption, before the space and the
// version.
std::unique_ptr<TFormLogin> TFormLogin::CreateForFrontDesk(QWidget* owner)
{
    return std::make_unique<TFormLogin>(owner, QStringLiteral("-前台销售"));
}

// FormDM must exist before this window is built, because service_ keeps a reference to it. A
// failure to read the account sets is shown here but does not stop the window from opening, so the
// account-set button stays within reach.
TFormLogin::TFormLogin(QWidget* parent, const QString& captionSuffix)
    : QDialog(parent), service_(*FormDM), captionSuffix_(captionSuffix)
{
    setObjectName(QStringLiteral("FormLogin"));
    TFormDM& dm = *FormDM;
    QApplication::setApplicationDisplayName(QString());
    setWindowTitle(dm.ProductTitle + captionSuffix_ + QStringLiteral(" ") + ProgramVersion());

    auto* top = new QHBoxLayout(this);
    MemoInfo = new QPlainTextEdit(this);
    MemoInfo->setReadOnly(true);
    MemoInfo->setFixedWidth(200);
    top->addWidget(MemoInfo);
    auto* right = new QVBoxLayout;
    top->addLayout(right);
    auto* form = new QGridLayout;
    right->addLayout(form);
    ComboBox_ZT = new QComboBox(this);
    ComboBox_ZT->setObjectName(QStringLiteral("ComboBox_ZT"));
    DBLookupComboboxEh_LoginName = new QComboBox(this);
    DBLookupComboboxEh_LoginName->setObjectName(QStringLiteral("DBLookupComboboxEh_LoginName"));
    // Has to come before the completer calls below: a combo box has a completer only once it is
    // editable.
    DBLookupComboboxEh_LoginName->setEditable(true);
    DBLookupComboboxEh_LoginName->setMaxVisibleItems(12);
    DBLookupComboboxEh_LoginName->setInsertPolicy(QComboBox::NoInsert);
    // The list only suggests: completing in the field would turn a typed "admin" into "admin  管理员".
    DBLookupComboboxEh_LoginName->completer()->setCompletionMode(QCompleter::PopupCompletion);
    // The open list has the keyboard: the window's keys must reach the window through it.
    DBLookupComboboxEh_LoginName->completer()->popup()->installEventFilter(this);
    Edit_Password = new QLineEdit(this);
    Edit_Password->setObjectName(QStringLiteral("Edit_Password"));
    Edit_Password->setEchoMode(QLineEdit::Password);
    // 42 is the character code of the asterisk shown for each typed character.
    Edit_Password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    Edit_Password->setMaxLength(12);
    form->addWidget(new QLabel(QStringLiteral("账套名称(F1)："), this), 0, 0);
    form->addWidget(ComboBox_ZT, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("登录名称(F2)："), this), 1, 0);
    form->addWidget(DBLookupComboboxEh_LoginName, 1, 1);
    spClearList = new QPushButton(QStringLiteral("<= 清空列表"), this);
    form->addWidget(spClearList, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("登录密码(F3)："), this), 2, 0);
    form->addWidget(Edit_Password, 2, 1);
    CheckBox_User = new QCheckBox(QStringLiteral("记住用户"), this);
    CheckBox_Password = new QCheckBox(QStringLiteral("记住密码"), this);
    auto* checks = new QHBoxLayout;
    checks->addWidget(CheckBox_User);
    checks->addWidget(CheckBox_Password);
    right->addLayout(checks);
    lbMsg = new QLabel(this);
    right->addWidget(lbMsg);
    auto* buttons = new QHBoxLayout;
    btLogin = new QPushButton(QStringLiteral("登录[&L]"), this);
    btLogin->setDefault(true);
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    btAccount = new QPushButton(QStringLiteral("账套[&A]"), this);
    btHelp = new QPushButton(QStringLiteral("帮助 >>"), this);
    for (QPushButton* b : {btLogin, btExit, btAccount, btHelp})
        buttons->addWidget(b);
    right->addLayout(buttons);
    PanelHelp = new QWidget(this);
    auto* help = new QVBoxLayout(PanelHelp);
    help->addWidget(new QLabel(QStringLiteral("登录名称：在软件[基础资料->员工资料]中设置。也可直接使用员工编码(或称工号)。"), PanelHelp));
    help->addWidget(new QLabel(QStringLiteral("首次使用时，管理员的登录名称为[admin]。"), PanelHelp));
    right->addWidget(PanelHelp);
    // The panel starts visible with Tag 0, so the btHelpClick call that ends the constructor hides
    // it and sets Tag to 1. Each way out of the constructor needs that one call.
    btHelp->setProperty("Tag", 0);

    connect(btLogin, &QPushButton::clicked, this, &TFormLogin::btLoginClick);
    connect(btExit, &QPushButton::clicked, this, &TFormLogin::btExitClick);
    connect(btAccount, &QPushButton::clicked, this, &TFormLogin::btAccountClick);
    connect(btHelp, &QPushButton::clicked, this, &TFormLogin::btHelpClick);
    connect(spClearList, &QPushButton::clicked, this, &TFormLogin::spClearListClick);
    // The open connection belongs to the set chosen before. Clearing connected_ makes the next
    // login connect to the new set instead of checking the operator against the old one.
    connect(ComboBox_ZT, &QComboBox::currentIndexChanged, this, [this] {
        connected_ = false;
        lbMsg->clear();
    });
    connect(DBLookupComboboxEh_LoginName, &QComboBox::activated, this, &TFormLogin::loginPicked);
    // Together with the next handler this keeps one rule: a remembered password implies a
    // remembered user. Both listen to clicked, which setChecked does not emit, so they do not
    // trigger each other.
    connect(CheckBox_User, &QCheckBox::clicked, this, [this](bool on) {
        if (!on)
            CheckBox_Password->setChecked(false);
    });
    connect(CheckBox_Password, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            CheckBox_User->setChecked(true);
    });

    // The insurance information box of some regions.
    const IniFile* ini = dm.IniDefault.get();
    // The isEmpty test below is needed because every string contains the empty one, so the box
    // would otherwise appear without a district. A non-empty district also proves that ini is not
    // null, which the reads inside rely on.
    const QString district = ini ? ini->ReadString(QStringLiteral("YB"), QStringLiteral("District"), QString()) : QString();
    if (!district.isEmpty() && QStringLiteral("黑龙江,吉林,广西").contains(district)) {
        MemoInfo->setPlainText(QStringLiteral("\n\n医疗机构编码：") + ini->ReadString("YB", "UserId", "") +
                               QStringLiteral("\n医疗机构名称：") + ini->ReadString("YB", "UserName", "") +
                               QStringLiteral("\n医保药师编码：") + ini->ReadString("YB", "YSBM", "") +
                               QStringLiteral("\n医保药师名称：") + ini->ReadString("YB", "YSMC", ""));
    } else {
        MemoInfo->hide();
    }
    dm.GetLocalIP();
    // Must be set before loadRemembered, which offers the first-use administrator only while this
    // box is ticked.
    CheckBox_User->setChecked(ini ? ini->ReadBool(QStringLiteral("Public"), QStringLiteral("RememberUser"), true) : true);

    try {
        dm.ZTConnection.close();
        dm.ZTConnection.open(AccountSetFiles::FileParams(AccountSetFiles::ZtFileName(dm.ProgramFolder)));
        LoadAccountSetList();
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("读取账套配置信息失败！"), e.message(), kNotice, mb::IconWarning);
        btHelpClick();
        return;
    }
    loadRemembered();
    // Setting the text does not emit activated, so loginPicked does not run and a remembered
    // password is filled in only when the user picks the name from the list.
    if (CheckBox_User->isChecked())
        DBLookupComboboxEh_LoginName->setEditText(
            ini ? ini->ReadString(QStringLiteral("Public"), QStringLiteral("LoginName"), QStringLiteral("admin")) : QStringLiteral("admin"));
    btHelpClick();
}

// Rebuilds the list in the order of remembered_, so that an item index is also an index into it;
// loginPicked depends on this. A failed read counts as an empty list.
void TFormLogin::loadRemembered()
{
    filling_ = true;
    try {
        remembered_ = service_.RememberedLogins();
    } catch (const db::DbError&) {
        remembered_.clear();
    }
    // First use: the administrator is offered; the row is stored only by a successful login.
    pendingAdministrator_ = remembered_.isEmpty() && CheckBox_User->isChecked();
    if (pendingAdministrator_)
        remembered_ << service_.FirstUseAdministrator();
    // clear() also empties the edit field, and the first item added to an empty box becomes the
    // current one. The typed text is therefore kept here and put back after the index is reset to
    // -1.
    const QString typed = DBLookupComboboxEh_LoginName->currentText();
    DBLookupComboboxEh_LoginName->clear();
    for (const RememberedLogin& r : remembered_)
        DBLookupComboboxEh_LoginName->addItem(r.DLMC + QStringLiteral("  ") + r.MC, r.DLMC);
    DBLookupComboboxEh_LoginName->setCurrentIndex(-1);
    DBLookupComboboxEh_LoginName->setEditText(typed);
    filling_ = false;
}

void TFormLogin::loginPicked(int index)
{
    if (filling_ || index < 0 || index >= remembered_.size())
        return;
    const RememberedLogin& r = remembered_[index];
    DBLookupComboboxEh_LoginName->setEditText(r.DLMC);
    Edit_Password->clear();
    // A stored password is offered only while the user box is ticked, which keeps the rule of the
    // two check boxes. If it cannot be opened, the field stays empty and the user types it.
    const bool remembered = CheckBox_User->isChecked() && r.JZMM == QLatin1String("T");
    CheckBox_Password->setChecked(remembered);
    if (remembered)
        Edit_Password->setText(SecretBox::Open(r.MM).value_or(QString()));
}

// Throws db::DbError to the caller. By then connected_ is already false, while sets_ and the box
// still hold the previous list and still match each other.
void TFormLogin::LoadAccountSetList()
{
    connected_ = false;
    lbMsg->clear();
    sets_ = service_.LoadAccountSetList();
    // Must be read before the box is refilled, which clears it. On the first load it is empty, so
    // the default set decides.
    const QString chosen = ComboBox_ZT->currentText();
    // Refilling moves the current index and would run the handler that resets connected_ and
    // lbMsg; both were reset above.
    QSignalBlocker block(ComboBox_ZT);
    FillAccountSetBox(ComboBox_ZT, sets_);
    // The set chosen stays chosen over a reload; at the start the set marked default, else the
    // set of the last login.
    int preferred = chosen.isEmpty() ? -1 : ComboBox_ZT->findText(chosen);
    // DefaultRow gives a row position, which findData turns into an item index. With a nameless
    // row 1 and the default at row 2, the item is 1. A default row without a name is not found,
    // and the last login's set is tried next.
    if (preferred < 0 && LoginService::DefaultRow(sets_) >= 0)
        preferred = ComboBox_ZT->findData(LoginService::DefaultRow(sets_));
    if (preferred < 0 && FormDM->IniDefault)
        preferred = ComboBox_ZT->findText(FormDM->IniDefault->ReadString(QStringLiteral("Public"), kLastSetKey, QString()));
    if (ComboBox_ZT->count() > 0)
        ComboBox_ZT->setCurrentIndex(preferred < 0 ? 0 : preferred);
}

bool TFormLogin::ConnectAccountSet()
{
    const int position = ChosenAccountSet(this, ComboBox_ZT, int(sets_.size()));
    if (position < 0)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto failure = service_.ConnectAccountSet(sets_[position], position);
    // Restored before a failure is shown, so that the message does not appear under the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    lbMsg->clear();  // the progress line says nothing once the attempt is over
    if (failure) {
        ShowConnectFailure(this, *failure);
        return false;
    }
    connected_ = true;
    return true;
}

// Each step that fails leaves the window open for another try, except the third wrong password.
// connected_ stays true after such a failure, so the next click starts at the operator check.
void TFormLogin::btLoginClick()
{
    TFormDM& dm = *FormDM;
    if (!connected_ && !ConnectAccountSet())
        return;
    const QString name = typedLoginName();
    QString password = Edit_Password->text();
    try {
        dm.GetServerNow();
        if (WarnIfEmpty(this, name, QStringLiteral("登录名称"))) {
            DBLookupComboboxEh_LoginName->setFocus();
            return;
        }
        LoginService::CheckResult check = service_.CheckOperator(name, password);
        if (check.result == LoginService::Check::NoAdminPassword) {
            // Puts the new password into 'password', so the second check and RememberLogin use it
            // instead of what the field holds.
            if (!SetFirstAdminPassword(this, dm.MainConnection, password))
                return;
            check = service_.CheckOperator(name, password);
        }
        if (check.result == LoginService::Check::WrongPassword) {
            // Only wrong passwords count; an unknown name or a disabled operator does not. The
            // first two show the message below, the third closes the dialog without one.
            if (++failedAttempts_ >= 3) {
                reject();
                return;
            }
        }
        if (check.result != LoginService::Check::Ok) {
            MsgBox(this, check.message, QStringLiteral("提示"), mb::IconWarning);
            return;
        }
        if (CheckBox_User->isChecked())
            service_.RememberLogin(CheckBox_Password->isChecked(), password);
    } catch (const std::exception& e) {
        MsgBox(this, QString::fromUtf8(e.what()), QStringLiteral("提示"), mb::IconWarning);
        return;
    }
    try {
        // Comes after the operator check because it stores the name and set of the logged-in
        // session.
        service_.RememberInSettings(CheckBox_User->isChecked());
    } catch (const IniError&) {
        // A read-only settings file costs the remembered name, not the login.
    }
    try {
        dm.LoadSystemSettings();
    } catch (const db::DbError& e) {
        MsgBox(this, e.message(), QStringLiteral("提示"), mb::IconWarning);
        return;
    }
    accept();
}

// With the row "admin  管理员", that full text gives "admin" from the item data, while a typed
// "admin" matches no row text and is returned as it is.
QString TFormLogin::typedLoginName() const
{
    // A picked row shows "login name  operator name"; anything else is looked up as typed.
    const QString text = DBLookupComboboxEh_LoginName->currentText();
    const int picked = DBLookupComboboxEh_LoginName->findText(text, Qt::MatchExactly);
    return picked >= 0 ? DBLookupComboboxEh_LoginName->itemData(picked).toString() : text;
}

void TFormLogin::btExitClick()
{
    FormDM->CloseAllConnections();
    reject();
}

void TFormLogin::btAccountClick()
{
    if (ShowAccountSetWindow)
        ShowAccountSetWindow();
    // Reloads whatever was done in the account-set window, since sets may have been added, renamed
    // or removed. This also drops connected_, so the next login connects again.
    try {
        LoadAccountSetList();
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("读取账套配置信息失败！"), e.message(), kNotice, mb::IconWarning);
    }
}

// Tag holds what the next click does: 1 shows the panel, 0 hides it.
void TFormLogin::btHelpClick()
{
    const bool show = btHelp->property("Tag").toInt() == 1;
    PanelHelp->setVisible(show);
    btHelp->setProperty("Tag", show ? 0 : 1);
    btHelp->setText(show ? QStringLiteral("帮助 <<") : QStringLiteral("帮助 >>"));
    adjustSize();
}

void TFormLogin::spClearListClick()
{
    if (MsgBox(this, QStringLiteral("您确信要清空[登录名称]列表吗?"), kNotice, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) ==
        mb::IdNo)
        return;
    try {
        service_.ClearRememberedLogins();
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("删除失败！"), e.message(), kNotice, mb::IconWarning);
    }
    // Runs after a failed deletion too, so the list shows what is really stored. After a
    // successful one the administrator row is offered again if the user box is ticked.
    loadRemembered();
}

// Returns true when the key is used up, so that the caller does not pass it on to QDialog.
bool TFormLogin::windowKey(int key)
{
    switch (key) {
    case Qt::Key_F1: ComboBox_ZT->setFocus(); return true;
    case Qt::Key_F2: DBLookupComboboxEh_LoginName->setFocus(); return true;
    case Qt::Key_F3: Edit_Password->setFocus(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter logs in only from the password field or the login button; elsewhere it moves to
        // the next field, so a half-filled form is not submitted.
        if (focusWidget() != btLogin && focusWidget() != Edit_Password) {
            focusNextChild();
            return true;
        }
        btLoginClick();
        return true;
    default: return false;
    }
}

void TFormLogin::keyPressEvent(QKeyEvent* event)
{
    if (!windowKey(event->key()))
        QDialog::keyPressEvent(event);
}

bool TFormLogin::eventFilter(QObject* watched, QEvent* event)
{
    QCompleter* completer = DBLookupComboboxEh_LoginName->completer();
    if (event->type() != QEvent::KeyPress || !completer || watched != completer->popup())
        return QDialog::eventFilter(watched, event);
    // The list closes on the window's keys, which then work as without it.
    const int key = static_cast<QKeyEvent*>(event)->key();
    switch (key) {
    case Qt::Key_F1:
    case Qt::Key_F2:
    case Qt::Key_F3: completer->popup()->hide(); break;
    // eventFilter is protected in QCompleter but public in QObject, hence the cast; the call is
    // virtual and still runs the completer's own code. It must come before hide(), while the
    // highlighted name can still be taken.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The list takes its highlighted name first, as it does on its own.
        static_cast<QObject*>(completer)->eventFilter(watched, event);
        completer->popup()->hide();
        break;
    default: return QDialog::eventFilter(watched, event);
    }
    // For Enter the focus is normally still in the name box, so this moves on to the next field
    // rather than logging in.
    windowKey(key);
    return true;
}
