#include "ui/ChildForm.h"

#include "session/DMForm.h"

#include <QCloseEvent>

TChildForm::TChildForm(QWidget* owner, const QString& objectName, const QString& caption, bool asTab)
    : QWidget(owner), asTab_(asTab)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    if (!asTab)
        return;
    setAttribute(Qt::WA_DeleteOnClose);
    FormDM->PlaceChildForm(this, QStringLiteral("F"), QStringLiteral("H"));
    FormDM->CreateChildTab(this);
}

void TChildForm::closeEvent(QCloseEvent* event)
{
    if (asTab_)
        FormDM->CloseChildTab(this);
    QWidget::closeEvent(event);
}
