/*
 * Enlarges payment dialogs on wide till screens and lets a dialog handle keys before its own
 * widgets get them. The factor comes from the full screen width, while the size limit comes from
 * the area left available on it. KeyPreview listens to the whole application between start and
 * stop, and the helpers on widgets tell a handler where a key was aimed.
 */
#include "PaymentDialogs.h"

#include "docs/Rounding.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

namespace settlement {

// A width of 1280 gives 1.25; 1024 or less gives 1, which ScaleDialog takes as nothing to do.
double TillScreenScale(int screenWidth) { return screenWidth > 1024 ? screenWidth / 1024.0 : 1; }

// Works from the current sizes, so a second call on the same dialog enlarges it again.
void ScaleDialog(QDialog* dialog, double scale, const QSize& available)
{
    if (scale <= 1)
        return;
    // Fonts set on a widget of their own do not follow the dialog's: each is scaled once.
    const QList<QWidget*> own = [dialog] {
        QList<QWidget*> out;
        for (QWidget* w : dialog->findChildren<QWidget*>())
            if (w->testAttribute(Qt::WA_SetFont))
                out << w;
        return out;
    }();
    QFont f = dialog->font();
    f.setPointSizeF(f.pointSizeF() * scale);
    dialog->setFont(f);
    for (QWidget* w : own) {
        QFont g = w->font();
        g.setPointSizeF(g.pointSizeF() * scale);
        w->setFont(g);
    }
    for (DataGrid* grid : dialog->findChildren<DataGrid*>()) {
        // The fraction is cut off: a width of 75 at 1.25 becomes 93.
        for (GridColumn& c : grid->columns())
            c.width = int(c.width * scale);
        grid->applyColumns();
    }
    QSize size(int(dialog->width() * scale), int(dialog->height() * scale));
    // An invalid or empty area sets no limit.
    if (available.isValid() && !available.isEmpty())
        size = size.boundedTo(available);
    dialog->resize(size);
}

void ScaleForTillScreen(QDialog* dialog)
{
    const QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    ScaleDialog(dialog, TillScreenScale(screen->geometry().width()), screen->availableGeometry().size());
}

QString FooterAmountText(const QVariant& amount)
{
    return FormatFloatText(12, 2, false, amount.isNull() ? 0 : amount.toDouble());
}

KeyPreview::KeyPreview(QWidget* dialog, Handler handler) : QObject(dialog), dialog_(dialog), handler_(std::move(handler)) {}

// The filter is taken off the application before the object goes.
KeyPreview::~KeyPreview() { stop(); }

void KeyPreview::start()
{
    // Repeated starts install the filter once, so a single stop ends it.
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
    // The filter gets the events of all windows; the window test leaves out keys for other
    // dialogs, even those opened from this one. A key that a widget ignores passes on to its
    // parent, so the handler can be offered it again with another receiver.
    if (event->type() == QEvent::KeyPress && dialog_ && handler_) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == dialog_ && handler_(static_cast<QKeyEvent*>(event), watched))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

// A null object or one that is no widget gives false; the ancestor must not be null.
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

// A missing "owner", or one that is no widget, casts to null and leads to the fallback.
QWidget* RequestOwner(const Pickers::Request& request, QWidget* fallback)
{
    if (auto* caller = qobject_cast<QWidget*>(request.args.value(QStringLiteral("owner")).value<QObject*>()))
        return caller;
    return fallback;
}

}  // namespace settlement
