/*
 * Replaces the login password of the session's operator and provides the window for it.
 * BitBtn1Click hands the three texts to ChangeLoginPassword, which answers with a refusal text or
 * an empty string, while database errors travel as exceptions and are shown separately. The rules
 * are kept out of the window, so they can be used without it. The registration at the end makes
 * this window and the screen lock available by class name.
 */
#include "app/ChangePassForm.h"

#include "app/LockScreenForm.h"
#include "app/Login.h"
#include "base/Passwords.h"
#include "db/Db.h"
#include "session/DMForm.h"
#include "session/OperatorPasswords.h"
#include "ui/BLL_2.h"
#include "ui/HotKeys.h"
#include "ui/WindowRegistry.h"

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

QString ChangeLoginPassword(TFormDM& dm, const QString& oldPassword, const QString& newPassword,
                            const QString& verification)
{
    db::Connection& c = dm.MainConnection;
    // The login name is compared in lower case, so "Admin" and "ADMIN" count as the administrator
    // too; anyone else is found by OperatorCode.
    const OperatorPasswords::Whose whose{dm.LoginName.toLower() == QLatin1String("admin"), dm.OperatorCode};
    // The old password is checked before the new one is looked at, so a wrong one is reported even
    // if the other boxes are also at fault. Any result but Match refuses.
    if (OperatorPasswords::Check(c, whose, oldPassword) != OperatorPasswords::Result::Match)
        return QStringLiteral("[原密码]错，请重新填写！");
    // An existing password cannot be replaced by none here. Nothing is trimmed, so blanks count as
    // characters.
    if (newPassword.isEmpty())
        return QStringLiteral("[新密码]还没有填写呢！");
    if (newPassword != verification)
        return QStringLiteral("[新密码]与[验证密码]不一致！，请重新填写！");
    // Only the value just checked is replaced: one changed meanwhile elsewhere is not overwritten.
    return OperatorPasswords::Change(c, whose, oldPassword, newPassword) ? QString()
                                                                          : QStringLiteral("[原密码]错，请重新填写！");
}

TFormChangePass::TFormChangePass(QWidget* parent, TFormDM& dm) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("FormChangePass"));
    // Clears only the question-mark button of the title bar; the other window flags stay as they
    // are.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("登录密码修改") + QStringLiteral(" - ") + dm.OperatorName);

    auto* top = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    top->addLayout(form);
    // Builds one caption and its box in the given grid row, so the three boxes share the same
    // masking and length limit.
    const auto passwordBox = [this, form](const char* name, const QString& label, int row) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setEchoMode(QLineEdit::Password);
        box->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
        // Longer input, pasted text included, is cut to 12 characters.
        box->setMaxLength(12);
        auto* caption = new QLabel(label, this);
        caption->setBuddy(box);
        form->addWidget(caption, row, 0);
        form->addWidget(box, row, 1);
        return box;
    };
    LabeledEdit_OLD = passwordBox("LabeledEdit_OLD", QStringLiteral("原 密 码："), 0);
    LabeledEdit_NEW = passwordBox("LabeledEdit_NEW", QStringLiteral("新 密 码："), 1);
    LabeledEdit_V = passwordBox("LabeledEdit_V", QStringLiteral("验证密码："), 2);
    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    BitBtn1 = new QPushButton(QStringLiteral("确定[&O]"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出[&E]"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormChangePass::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    LabeledEdit_OLD->setFocus();
}

// No outcome closes the dialog: after a refusal, an error or a success the operator can go on or
// leave with BitBtn2.
void TFormChangePass::BitBtn1Click()
{
    QString refusal;
    // Caught here because a Qt slot must not let an exception escape into the event loop.
    try {
        refusal = ChangeLoginPassword(dm_, LabeledEdit_OLD->text(), LabeledEdit_NEW->text(), LabeledEdit_V->text());
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("密码更改失败！"), e.message(), kNotice, mb::IconWarning);
        return;
    }
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, kNotice, mb::IconWarning);
        return;
    }
    MsgBox(this, QStringLiteral("密码更改成功！"), kNotice, mb::Ok);
}

void TFormChangePass::keyPressEvent(QKeyEvent* event)
{
    // Enter is offered to the focus movement first, since QDialog would take it as a press of the
    // default button. Keys not used here go on to QDialog, which keeps Esc working.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

void RegisterPasswordWindows()
{
    // FormDM is dereferenced when a window is created, not at registration, so it has to be set by
    // then.
    WindowRegistry::Register(QStringLiteral("TFormChangePass"),
                             [](QWidget* owner, const QStringList&) { return new TFormChangePass(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormLockScreen"),
                             [](QWidget* owner, const QStringList&) { return new TFormLockScreen(owner, *FormDM); });
}
