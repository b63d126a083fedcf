/*
 * Lets an employee of a department who holds a given post sign with a password. The constructor
 * fills the name list from BM_YG and picks a name where the choice is plain. The confirm button
 * turns the name back into an employee code and checks the password against it. Only a match sets
 * SignerCode and SignerName and accepts the dialog, so a caller should read them after an accepted
 * result.
 */
#include "SignForm.h"

#include "db/Db.h"
#include "db/SqlText.h"
#include "session/DMForm.h"
#include "session/OperatorPasswords.h"
#include "ui/BLL_2.h"
#include "ui/HotKeys.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormSign::TFormSign(QWidget* owner, TFormDM& dm, const QString& deptCode, const QString& post)
    : QDialog(owner), dm_(dm), dept_(deptCode)
{
    setObjectName(QStringLiteral("FormSign"));
    setWindowTitle(QStringLiteral("密码签字"));
    ComboBox_User = new QComboBox(this);
    ComboBox_User->setObjectName(QStringLiteral("ComboBox_User"));
    ComboBox_User->setEditable(false);
    Edit_Password = new QLineEdit(this);
    Edit_Password->setObjectName(QStringLiteral("Edit_Password"));
    Edit_Password->setEchoMode(QLineEdit::Password);
    btSure = new QPushButton(QStringLiteral("确定(&O)"), this);
    btSure->setObjectName(QStringLiteral("btSure"));
    btExit = new QPushButton(QStringLiteral("取消(&C)"), this);
    btExit->setObjectName(QStringLiteral("btExit"));
    // QDialog lets Enter press an auto-default button; switched off, Enter is left to
    // keyPressEvent, which uses it to move between the controls.
    for (QPushButton* b : {btSure, btExit})
        b->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("操作员："), ComboBox_User);
    form->addRow(QStringLiteral("密  码："), Edit_Password);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btSure);
    buttons->addWidget(btExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    {
        const db::Dialect& d = dm.MainConnection.dialect();
        // A condition carries its SQL text together with the parameter and value it needs. The
        // text goes into the statement below and the pair into bind, so both have to come from the
        // same object.
        const db::TextCondition inDept = db::MatchCodePrefix(d, db::Name("BMBM"), QStringLiteral("dept"), deptCode);
        const db::TextCondition holdsPost = db::MatchText(d, db::Name("GW"), QStringLiteral("post"), post);
        db::Query q(dm.MainConnection,
                    QStringLiteral("select MC from BM_YG where ") + inDept.sql + QStringLiteral(" and ") + holdsPost.sql +
                        QStringLiteral(" order by BM"));
        q.bind(inDept.param, inDept.value).bind(holdsPost.param, holdsPost.value).exec();
        while (q.next())
            ComboBox_User->addItem(q.value(0).toString());
    }
    // The logged-in operator is preferred, then a name that stands alone. Otherwise the index is
    // set to -1, because a combo box selects the first item added by itself: with three names and
    // the operator not among them, nobody is preselected and the focus goes to the list.
    if (const int mine = ComboBox_User->findText(dm.OperatorName, Qt::MatchExactly); mine >= 0 && !dm.OperatorName.isEmpty())
        ComboBox_User->setCurrentIndex(mine);
    else if (ComboBox_User->count() == 1)
        ComboBox_User->setCurrentIndex(0);
    else
        ComboBox_User->setCurrentIndex(-1);

    connect(btSure, &QPushButton::clicked, this, &TFormSign::btSureClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    (ComboBox_User->currentIndex() >= 0 ? static_cast<QWidget*>(Edit_Password) : ComboBox_User)->setFocus();
}

void TFormSign::btSureClick()
{
    const QString name = ComboBox_User->currentText();
    // The list is not editable, so the text is empty only while nothing is selected.
    if (name.isEmpty()) {
        MsgBox(this, QStringLiteral("请先填写[操作员]！"), QStringLiteral("提示："), mb::IconWarning);
        ComboBox_User->setFocus();
        return;
    }
    // Two employees of one name: the first row found signs, as the list cannot tell them apart.
    QString code;
    {
        const db::TextCondition inDept =
            db::MatchCodePrefix(dm_.MainConnection.dialect(), db::Name("BMBM"), QStringLiteral("dept"), dept_);
        db::Query q(dm_.MainConnection,
                    QStringLiteral("select BM from BM_YG where ") + inDept.sql + QStringLiteral(" and MC=:mc order by BM"));
        q.bind(inDept.param, inDept.value).bind(QStringLiteral("mc"), name).exec();
        if (q.next())
            code = q.value(0).toString();
    }
    // An empty code means the name was not found again, and the password check is then skipped.
    // Both cases give the same message, and the dialog stays open for another try.
    if (code.isEmpty() ||
        OperatorPasswords::Check(dm_.MainConnection, {false, code}, Edit_Password->text()) !=
            OperatorPasswords::Result::Match) {
        MsgBox(this, QStringLiteral("密码错,请重新填写！"), QStringLiteral("提示："), mb::IconWarning);
        Edit_Password->setFocus();
        return;
    }
    // Set just before accepting, so a cancelled dialog leaves both as they were.
    SignerCode = code;
    SignerName = name;
    accept();
}

void TFormSign::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // True means the key was used to move the focus, so it must not go on to QDialog as well.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

void RegisterSignDialog()
{
    // FormDM is dereferenced when the window is opened, not at registration, so the data module
    // may be created in between. Arguments left out arrive as empty texts, because value() answers
    // a default beyond the end of the list.
    WindowRegistry::Register(QStringLiteral("TFormSign"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        return new TFormSign(owner, *FormDM, a.value(0), a.value(1));
    });
}
