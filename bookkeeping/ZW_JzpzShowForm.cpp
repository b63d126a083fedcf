/*
 * Wraps a voucher entry window in a dialog centred over its owner's window and loads one voucher
 * into it.
 */
#include "ZW_JzpzShowForm.h"

#include "ZW_JzpzForm.h"
#include "session/DMForm.h"

#include <QLineEdit>

TFormZW_JzpzShow::TFormZW_JzpzShow(QWidget* owner, TFormZW_Jzpz* form)
    : TGoodsDocumentDialog(owner, form, QSize(1000, 600)), form_(form)
{
    setObjectName(QStringLiteral("FormZW_JzpzShow"));
    if (owner)
        move(owner->window()->geometry().center() - rect().center());
}

TFormZW_JzpzShow* TFormZW_JzpzShow::CreateFor(QWidget* owner, const QString& id)
{
    auto* d = new TFormZW_JzpzShow(owner, new TFormZW_Jzpz(nullptr, *FormDM, false, TFormZW_Jzpz::Mode::Single));
    d->form_->Edit_ID->setText(id.trimmed());
    // Setting the text from code triggers no focus change, so the exit handler is called directly,
    // after the number is in the box.
    d->form_->Edit_IDExit();
    return d;
}

TFormZW_JzpzShow::~TFormZW_JzpzShow() = default;
