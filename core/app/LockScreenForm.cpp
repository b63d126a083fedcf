/*
 * Blocks the program behind a dialog that closes only after the typed password matches the hash
 * kept from the last login. The button and the Enter keys lead to the same check; success sets
 * unlocked_ and accepts, while reject and closeEvent turn the other ways out away.
 */
#include "app/LockScreenForm.h"

#include "base/Passwords.h"
#include "base/Prompter.h"
#include "session/DMForm.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormLockScreen::TFormLockScreen(QWidget* parent, TFormDM& dm) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("FormLockScreen"));
    // A title bar without the close button (nor any other).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("屏幕锁定"));

    auto* top = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("请输入当前操作员的[登录密码]以解除屏幕锁定!"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    top->addWidget(Label1);
    auto* row = new QHBoxLayout;
    top->addLayout(row);
    Edit_Password = new QLineEdit(this);
    Edit_Password->setObjectName(QStringLiteral("Edit_Password"));
    Edit_Password->setEchoMode(QLineEdit::Password);
    Edit_Password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
    btOK = new QPushButton(QStringLiteral("确定[&O]"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    row->addWidget(Edit_Password);
    row->addWidget(btOK);
    connect(btOK, &QPushButton::clicked, this, &TFormLockScreen::btOKClick);
    Edit_Password->setFocus();
}

void TFormLockScreen::btOKClick()
{
    // Only a hash opens the lock: with no login behind it (an empty value) nothing does.
    const QString& hash = dm_.LoginPasswordHash;
    // The format is tested first, so Verify is reached only with a real hash.
    if (Passwords::IsHash(hash) && Passwords::Verify(Edit_Password->text(), hash)) {
        // Set before accept, so that a close event arriving from then on is let through.
        unlocked_ = true;
        accept();
        return;
    }
    MsgBox(this, QStringLiteral("密码错,请重新填写！"), QStringLiteral("提示："), mb::Ok);
    // Back into the box with its text selected, so the next try types over it.
    Edit_Password->setFocus();
    Edit_Password->selectAll();
}

// The body stays empty because QDialog routes Esc and its default close handling here; calling the
// base version would end the lock.
void TFormLockScreen::reject()
{
}

void TFormLockScreen::keyPressEvent(QKeyEvent* event)
{
    // Enter is handled here, so the check does not depend on which button is the default.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: btOKClick(); return;
    case Qt::Key_Escape: return;
    default: QDialog::keyPressEvent(event);
    }
}

void TFormLockScreen::closeEvent(QCloseEvent* event)
{
    if (unlocked_)
        event->accept();
    else
        event->ignore();
}
