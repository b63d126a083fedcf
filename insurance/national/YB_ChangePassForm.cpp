/*
 * Asks for the old card password and for a new one typed twice, and closes with OK only when the
 * new pair passes the check. The check is a free function without widgets; the OK button's handler
 * calls it and shows the text it returns. Nothing is sent or stored here.
 */
#include "YB_ChangePassForm.h"

#include "base/Prompter.h"
#include "ui/HotKeys.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Emptiness is tested first because two empty entries are equal: "" and "" is refused as not
// filled in, "12" and "13" as a mismatch, while "12" twice passes. The comparison is exact, so
// case and spaces count.
QString CardPasswordRefusal(const QString& newPassword, const QString& verification)
{
    if (newPassword.isEmpty())
        return QStringLiteral("[新密码]还没有填写呢！");
    if (newPassword != verification)
        return QStringLiteral("[新密码]与[验证密码]不一致！，请重新填写！");
    return {};
}

TFormYB_ChangePass::TFormYB_ChangePass(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormYB_ChangePass"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("密码修改"));
    auto* top = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    top->addLayout(form);
    const auto passwordBox = [this, form](const char* name, const QString& label, int row) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setEchoMode(QLineEdit::Password);
        box->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
        box->setMaxLength(12);
        auto* caption = new QLabel(label, this);
        caption->setBuddy(box);
        form->addWidget(caption, row, 0);
        form->addWidget(box, row, 1);
        return box;
    };
    LabeledEdit_OLD = passwordBox("LabeledEdit_OLD", QStringLiteral("旧 密 码："), 0);
    LabeledEdit_NEW = passwordBox("LabeledEdit_NEW", QStringLiteral("新 密 码："), 1);
    LabeledEdit_V = passwordBox("LabeledEdit_V", QStringLiteral("验证密码："), 2);
    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    BitBtn1 = new QPushButton(QStringLiteral("确定[&O]"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // A push button in a QDialog is auto-default unless told otherwise, and Enter in a password
    // box would then click it instead of moving on.
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("退出[&E]"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormYB_ChangePass::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    LabeledEdit_OLD->setFocus();
}

// A refusal leaves the dialog open with its entries in place, so the caller sees Accepted only for
// a pair that passed.
void TFormYB_ChangePass::BitBtn1Click()
{
    const QString refusal = CardPasswordRefusal(LabeledEdit_NEW->text(), LabeledEdit_V->text());
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return;
    }
    accept();
}

void TFormYB_ChangePass::keyPressEvent(QKeyEvent* event)
{
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}
