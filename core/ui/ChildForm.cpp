#include "ui/ChildForm.h"
#include "ui/HotKeys.h"

#include "session/AsyncFunc.h"
#include "session/DMForm.h"
#include "base/LogUtils.h"
#include "db/Db.h"
#include "ui/BLL_2.h"

#include <QCloseEvent>
#include <QScopedValueRollback>

const QString TChildForm::kOperationFailed = QStringLiteral("操作失败！");

TChildForm::TChildForm(QWidget* owner, const QString& objectName, const QString& caption, bool asTab)
    : QWidget(owner), asTab_(asTab)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    mnemonics_ = new WindowMnemonics(this);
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

TChildForm::Operation::Operation(TChildForm* form, const QString& failureText)
    : form_(form), outer_(form->operation_), exceptions_(std::uncaught_exceptions())
{
    // What an error caught inside the window left names nothing later.
    if (exceptions_ == 0)
        form_->failed_.clear();
    form_->operation_ = failureText;
}

TChildForm::Operation::~Operation()
{
    // Left by an error: the boundary runs only after every scope has gone, so it is kept there.
    if (std::uncaught_exceptions() > exceptions_ && form_->failed_.isEmpty())
        form_->failed_ = form_->operation_;
    form_->operation_ = outer_;
}

bool TChildForm::CatchEscapedException(QObject* receiver, QEvent* event, std::exception_ptr error)
{
    TChildForm* form = nullptr;
    for (QObject* o = receiver; o && !form; o = o->parent())
        form = qobject_cast<TChildForm*>(o);
    // Inside a posting the rest of it is on the stack still: nothing may go on from here.
    if (!form || db::OpenTransactions() > 0)
        return false;
    const QString failure = !form->failed_.isEmpty() ? form->failed_
                            : !form->operation_.isEmpty() ? form->operation_
                                                          : kOperationFailed;
    form->failed_.clear();
    if (event && event->type() == QEvent::Close)
        event->ignore();
    const QString text = ExceptionText(error);
    try {
        WriteDebugLog(QStringLiteral("程序错误"), failure + QStringLiteral("原因：") + text);
    } catch (const std::exception&) {
        // The box still tells the user.
    }
    form->resumeAfterError();
    // The box runs an event loop; what escapes meanwhile is only logged, so boxes do not pile up.
    static bool showing = false;
    if (showing)
        return true;
    const QScopedValueRollback<bool> shown(showing, true);
    MsgBoxWithReason(form, failure, text, QStringLiteral("提示："), mb::IconWarning);
    return true;
}
