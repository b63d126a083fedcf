#include "XS_CF_Audit0Form.h"

#include "session/OperatorPasswords.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "devices/Ferrox.h"
#include "session/DMForm.h"
#include "ui/HotKeys.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace clinic {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

}  // namespace

TFormXS_CF_Audit0* TFormXS_CF_Audit0::CreateFor(QWidget* owner, TFormDM& dm, int verifyMode)
{
    return new TFormXS_CF_Audit0(owner, dm, verifyMode);
}

TFormXS_CF_Audit0::TFormXS_CF_Audit0(QWidget* owner, TFormDM& dm, int verifyMode)
    : QDialog(owner), dm_(dm), verifyMode_(verifyMode)
{
    setObjectName(QStringLiteral("FormXS_CF_Audit0"));
    setWindowTitle(QStringLiteral("药师审方"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    Edit_PZ = new QLineEdit(this);
    Edit_PZ->setObjectName(QStringLiteral("Edit_PZ"));
    Edit_PZ->setMaxLength(50);
    Label_Password = new QLabel(QStringLiteral("密码："), this);
    Edit_Password = new QLineEdit(this);
    Edit_Password->setObjectName(QStringLiteral("Edit_Password"));
    Edit_Password->setEchoMode(QLineEdit::Password);
    RadioButton1 = new QRadioButton(QStringLiteral("通过"), this);
    RadioButton2 = new QRadioButton(QStringLiteral("退回"), this);
    RadioButton1->setChecked(true);
    btSure = new QPushButton(QStringLiteral("确定(&O)"), this);
    btCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    grid->addWidget(new QLabel(QStringLiteral("批    注："), this), 0, 0);
    grid->addWidget(Edit_PZ, 0, 1);
    grid->addWidget(Label_Password, 1, 0);
    grid->addWidget(Edit_Password, 1, 1);
    auto* choice = new QHBoxLayout;
    choice->addWidget(RadioButton1);
    choice->addWidget(RadioButton2);
    grid->addWidget(new QLabel(QStringLiteral("审批意见："), this), 2, 0);
    grid->addLayout(choice, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btSure);
    buttons->addWidget(btCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    Label_Password->setVisible(verifyMode_ != 0);
    Edit_Password->setVisible(verifyMode_ != 0);
    connect(btSure, &QPushButton::clicked, this, &TFormXS_CF_Audit0::btSureClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormXS_CF_Audit0::keyPressEvent(QKeyEvent* event)
{
    // Taken before the dialog's own Enter, so Enter presses OK only when OK has the focus.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

void TFormXS_CF_Audit0::btSureClick()
{
    const QString hint = QStringLiteral("提示：");
    QString fingerprint, nationalCode, post;
    {
        db::Query q(dm_.MainConnection, QStringLiteral("select Fingerprint, GJBM, GW from BM_YG "
                                                       "where BM=:bm and QY_FLAG=:on"));
        q.bind(QStringLiteral("bm"), dm_.OperatorCode).bind(QStringLiteral("on"), QStringLiteral("T")).exec();
        if (q.next()) {
            fingerprint = text(q.value(0));
            nationalCode = text(q.value(1));
            post = text(q.value(2));
        }
    }
    // Only a reviewing pharmacist confirms, whoever is logged in.
    if (!post.contains(QStringLiteral("处方审核岗"))) {
        MsgBox(this, QStringLiteral("您在[基础资料->员工资料]中的[岗位]不是[处方审核岗]，不能审方！"), hint, mb::IconWarning);
        return;
    }
    if (verifyMode_ == 0) {
        if (!VerifyFingerprint(dm_, fingerprint))
            return;
    } else if (OperatorPasswords::Check(dm_.MainConnection, {false, dm_.OperatorCode}, Edit_Password->text()) !=
               OperatorPasswords::Result::Match) {
        MsgBox(this, QStringLiteral("密码错,请重新填写！"), hint, mb::IconWarning);
        Edit_Password->setFocus();
        return;
    }
    ReviewerNationalCode = nationalCode;
    ReviewResult = RadioButton1->isChecked() ? QStringLiteral("4") : QStringLiteral("5");
    ReviewNote = Edit_PZ->text().trimmed();
    accept();
}

}  // namespace clinic
