/*
 * Gives a child window its name, caption and delete-on-close behaviour, has FormDM place it and
 * add its tab, and drops that tab on close.
 */
#include "app/ChildForm.h"

#include "app/DMForm.h"

#include <QCloseEvent>

TChildForm::TChildForm(QWidget* owner, const QString& objectName, const QString& caption) : QWidget(owner)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose);
    FormDM->PlaceChildForm(this, QStringLiteral("F"), QStringLiteral("H"));
    FormDM->CreateChildTab(this);
}

void TChildForm::closeEvent(QCloseEvent* event)
{
    FormDM->CloseChildTab(this);
    QWidget::closeEvent(event);
}
