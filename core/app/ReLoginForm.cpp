/*
 * Asks for a login name and password and, when the check succeeds, puts that operator into the
 * running session. The confirm button runs one attempt: FindOperator judges the input,
 * PutOperatorInSession changes the session, and only then is the dialog accepted. Database errors
 * and refused logins leave the dialog open for another try, with the session change not yet begun
 * or reported as failed.
 */
#include "app/ReLoginForm.h"

#include "app/LoginForm.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormReLogin::TFormReLogin(QWidget* parent, TFormDM& dm) : QDialog(parent), dm_(dm), service_(dm)
{
    setObjectName(QStringLiteral("FormReLogin"));
    setWindowTitle(QStringLiteral("用户切换(新用户登录)"));
    auto* top = new QHBoxLayout(this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    top->addWidget(Image1);
    auto* form = new QGridLayout;
    top->addLayout(form);
    LabeledEdit1 = new QLineEdit(this);
    LabeledEdit1->setObjectName(QStringLiteral("LabeledEdit1"));
    LabeledEdit2 = new QLineEdit(this);
    LabeledEdit2->setObjectName(QStringLiteral("LabeledEdit2"));
    LabeledEdit2->setEchoMode(QLineEdit::Password);
    // Qt takes the mask character as a Unicode code, and 42 is the asterisk.
    LabeledEdit2->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    LabeledEdit2->setMaxLength(12);
    form->addWidget(new QLabel(QStringLiteral("登录名称："), this), 0, 0);
    form->addWidget(LabeledEdit1, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("登录密码："), this), 1, 0);
    form->addWidget(LabeledEdit2, 1, 1);
    BitBtn1 = new QPushButton(QStringLiteral("确定[&O]"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出[&E]"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    form->addLayout(buttons, 2, 0, 1, 2);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormReLogin::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    LabeledEdit1->setFocus();
}

// failedAttempts_ is not reset while the dialog lives, so wrong passwords add up across different
// login names. Empty names, database errors and other refusals do not count.
void TFormReLogin::BitBtn1Click()
{
    const QString name = LabeledEdit1->text().trimmed();
    QString password = LabeledEdit2->text();
    if (WarnIfEmpty(this, name, QStringLiteral("登录名称"))) {
        LabeledEdit1->setFocus();
        return;
    }
    LoginService::CheckResult check;
    try {
        check = service_.FindOperator(dm_.MainConnection, name, password);
        if (check.result == LoginService::Check::NoAdminPassword) {
            if (!SetFirstAdminPassword(this, dm_.MainConnection, password))
                return;
            // The first result still says NoAdminPassword. Without this second check the code
            // below would take it as a refusal although the password has just been set.
            check = service_.FindOperator(dm_.MainConnection, name, password);
        }
    } catch (const db::DbError& e) {
        MsgBox(this, e.message(), QStringLiteral("提示："), mb::IconWarning);
        return;
    }
    if (check.result == LoginService::Check::WrongPassword) {
        // The third wrong password gives up; whoever was logged in stays.
        if (++failedAttempts_ >= 3) {
            reject();
            return;
        }
        MsgBox(this, check.message, QStringLiteral("提示"), mb::IconWarning);
        return;
    }
    if (check.result != LoginService::Check::Ok) {
        MsgBox(this, check.message, QStringLiteral("提示："), mb::IconWarning);
        return;
    }
    try {
        // The exit entry is handed over as a callback, so PutOperatorInSession decides when it is
        // written. If it throws, neither the entry record nor accept() is reached.
        PutOperatorInSession(dm_, check.login, [this] { dm_.WriteSystemLog(QStringLiteral("退出[后台]")); });
    } catch (const db::DbError& e) {
        MsgBox(this, e.message(), QStringLiteral("提示："), mb::IconWarning);
        return;
    }
    dm_.WriteSystemLog(QStringLiteral("进入[后台]"));
    accept();
}

void TFormReLogin::keyPressEvent(QKeyEvent* event)
{
    // A key handled here must not go on to QDialog, which answers Enter by clicking the default
    // button.
    if (EnterToNextControl(this, focusWidget(), event->key(), dm_.HotKeyCommand))
        return;
    QDialog::keyPressEvent(event);
}
