/*
 * Lets the user enter one item of a given kind by code or through a picker, and returns its code
 * and name. LookUp and btPickClick both fill the box, the name label and shownCode_ together, so a
 * difference between box and shownCode_ means text not yet checked. Leaving the box or pressing OK
 * runs the check, and only btOKClick fills ChosenCode and ChosenName.
 */
#include "ChoiceFzhsForm.h"

#include "session/DMForm.h"
#include "db/Db.h"
#include "db/SqlText.h"
#include "lists/Pickers.h"
#include "ui/BLL_2.h"
#include "ui/HotKeys.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace masterdata {

// The entries are static, so the pointer may be kept for the dialog's life. Case is ignored here,
// but the entry's own kind is upper case: "yg" finds "YG", and btPickClick can compare exactly.
const AuxItemKind* FindAuxItemKind(const QString& kind)
{
    static const AuxItemKind kinds[] = {{QStringLiteral("BM"), QStringLiteral("部门"), "BM_BM"},
                                        {QStringLiteral("YG"), QStringLiteral("员工"), "BM_YG"},
                                        {QStringLiteral("DW"), QStringLiteral("往来单位"), "BM_WLDW"}};
    for (const AuxItemKind& k : kinds)
        if (k.kind.compare(kind, Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

}  // namespace masterdata

TFormChoiceFzhs::TFormChoiceFzhs(QWidget* owner, TFormDM& dm, const QString& kind, const QString& currentCode)
    : QDialog(owner), dm_(dm), kind_(masterdata::FindAuxItemKind(kind))
{
    setObjectName(QStringLiteral("FormChoiceFzhs"));
    setWindowTitle(QStringLiteral("辅助核算"));
    lbXM = new QLabel(kind_ ? kind_->label + QStringLiteral("：") : QStringLiteral("项目："), this);
    Edit_BM = new QLineEdit(this);
    btPick = new QPushButton(QStringLiteral("..."), this);
    btPick->setFixedWidth(32);
    stMC = new QLabel(this);
    stMC->setMinimumWidth(160);
    btOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btExit = new QPushButton(QStringLiteral("退出(&E)"), this);
    // With no auto-default button, Enter does not press one and is left for keyPressEvent to move
    // the focus.
    for (auto* b : {btPick, btOK, btExit})
        b->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addWidget(lbXM);
    row->addWidget(Edit_BM, 1);
    row->addWidget(btPick);
    row->addWidget(stMC, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    connect(btPick, &QPushButton::clicked, this, &TFormChoiceFzhs::btPickClick);
    connect(btOK, &QPushButton::clicked, this, &TFormChoiceFzhs::btOKClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    Edit_BM->installEventFilter(this);
    if (!currentCode.isEmpty()) {
        Edit_BM->setText(currentCode);
        // Silent for the caller's code: one that is no longer stored simply leaves the box empty.
        LookUp(false);
    }
}

void TFormChoiceFzhs::LookUp(bool tell)
{
    const QString text = Edit_BM->text();
    if (text.isEmpty())
        return;
    QString code, name;
    // An unknown kind has no table to ask, so code stays empty and whatever was typed is refused.
    if (kind_) {
        // Neither QY_FLAG nor the partner kind: a stored code is an item.
        db::Query q(dm_.MainConnection, QStringLiteral("SELECT BM,MC FROM ") + db::Name::table(dm_.MainConnection, QLatin1String(kind_->table)).sql(dm_.MainConnection.dialect()) +
                                            QStringLiteral(" WHERE BM=:bm"));
        q.bind(QStringLiteral("bm"), text).exec();
        if (q.next()) {
            code = q.value(0).toString();
            name = q.value(1).toString();
        }
    }
    if (code.isEmpty() && tell)
        MsgBox(this, QStringLiteral("无符合条件的") + (kind_ ? kind_->label : QString()) + QStringLiteral("！"),
               QStringLiteral("提示："), mb::Ok | mb::IconWarning);
    // On failure this empties box, name and shownCode_ alike. With "01" shown and an unknown "99"
    // typed, all three end empty, so a following OK sees no difference and does not repeat the
    // message.
    Edit_BM->setText(code);
    stMC->setText(name);
    shownCode_ = code;
}

void TFormChoiceFzhs::btPickClick()
{
    if (!kind_)
        return;
    QString code, name;
    bool ok = false;
    // FindAuxItemKind knows three kinds, so the last branch is "DW".
    if (kind_->kind == QLatin1String("BM"))
        ok = PickDepartment(code, name);
    else if (kind_->kind == QLatin1String("YG"))
        ok = PickEmployee(code, name, QStringLiteral("员工"), dm_.OperatorDept, QString());
    else
        ok = PickPartner(code, name, QStringLiteral("GHS"));
    if (!ok)
        return;
    Edit_BM->setText(code);
    stMC->setText(name);
    // Marks the picked code as checked, which spares btOKClick a second lookup.
    shownCode_ = code;
}

void TFormChoiceFzhs::btOKClick()
{
    // Its key leaves the focus in the box: a code typed since is looked up here.
    if (Edit_BM->text() != shownCode_)
        LookUp(true);
    // Covers both a box left empty and a code LookUp has just rejected; the dialog stays open in
    // either case.
    if (Edit_BM->text().isEmpty())
        return;
    // Set only here, so both remain empty when the dialog is cancelled.
    ChosenCode = Edit_BM->text();
    ChosenName = stMC->text();
    accept();
}

bool TFormChoiceFzhs::eventFilter(QObject* watched, QEvent* event)
{
    // Another window coming up (a message, a picker) is no leaving of the box.
    if (watched == Edit_BM && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        LookUp(true);
    // The event is only observed: the box still gets its own focus handling.
    return QDialog::eventFilter(watched, event);
}

void TFormChoiceFzhs::keyPressEvent(QKeyEvent* event)
{
    // A key used for moving on must not reach QDialog, which has its own handling of Enter.
    if (EnterToNextControl(this, focusWidget(), event->key(), dm_.HotKeyCommand))
        return;
    QDialog::keyPressEvent(event);
}
