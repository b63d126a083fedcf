#include "PaymentDialogs.h"

#include "docs/Rounding.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace settlement {

QString FooterAmountText(const QVariant& amount)
{
    return FormatFloatText(12, 2, false, amount.isNull() ? 0 : amount.toDouble());
}

KeyPreview::KeyPreview(QWidget* dialog, Handler handler) : QObject(dialog), dialog_(dialog), handler_(std::move(handler)) {}

KeyPreview::~KeyPreview() { stop(); }

void KeyPreview::start()
{
    if (started_)
        return;
    qApp->installEventFilter(this);
    started_ = true;
}

void KeyPreview::stop()
{
    if (!started_)
        return;
    qApp->removeEventFilter(this);
    started_ = false;
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && dialog_ && handler_) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == dialog_ && handler_(static_cast<QKeyEvent*>(event), watched))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

bool Within(QObject* object, const QWidget* ancestor)
{
    auto* w = qobject_cast<QWidget*>(object);
    return w && (w == ancestor || ancestor->isAncestorOf(w));
}

bool AddsOrRemovesRow(const QKeyEvent* key, QObject* receiver, const QWidget* view)
{
    return Within(receiver, view) &&
           (key->key() == Qt::Key_Insert || (key->key() == Qt::Key_Delete && key->modifiers() & Qt::ControlModifier));
}

QWidget* RequestOwner(const Pickers::Request& request, QWidget* fallback)
{
    if (auto* caller = qobject_cast<QWidget*>(request.args.value(QStringLiteral("owner")).value<QObject*>()))
        return caller;
    return fallback;
}

}  // namespace settlement
