/*
 * Hosts a code-table frame as the body of a dialog and lets the frame decide about closing: done()
 * closes the frame first and stays open when it refuses. Once it has agreed, closing_ keeps a
 * further done() from asking again.
 */
#include "CodeTableDialog.h"

#include <QVBoxLayout>

namespace masterdata {

TCodeTableDialog::TCodeTableDialog(QWidget* owner, const QString& objectName, const QString& caption,
                                   const std::function<TCodeTableForm*(QWidget* parent)>& makeFrame, bool startFrame)
    : QDialog(owner)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    form = makeFrame(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    if (startFrame)
        form->start();
    resize(760, 460);
}

void TCodeTableDialog::done(int result)
{
    if (!closing_) {
        if (!form->close())
            return;
        closing_ = true;
    }
    QDialog::done(result);
}

}  // namespace masterdata
