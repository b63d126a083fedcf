/*
 * A repeating timer looks for a visible modal window from inside the event loop that the window's
 * own exec() runs, as the test itself is blocked there. The timers belong to the application and
 * are also kept in one shared list, through which a later call can cancel those still waiting.
 */
#include "Modal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace testkit {

namespace {
// The scripts still waiting for their window: a test that ends without that window must not leave
// its script to act on a later test's.
QList<QPointer<QTimer>>& pending()
{
    static QList<QPointer<QTimer>> timers;
    return timers;
}
}  // namespace

void onNextModal(std::function<void(QWidget*)> act, int timeoutMs)
{
    auto* timer = new QTimer(qApp);
    pending().append(timer);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, act = std::move(act), timeoutMs] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->isVisible()) {
            // Stopped before act runs: act may enter an event loop of its own, where a further
            // tick would run it again. Deletion is deferred because this lambda belongs to the
            // timer's connection.
            timer->stop();
            timer->deleteLater();
            act(w);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

void cancelPendingModals()
{
    // A timer that has finished and been deleted leaves a null pointer here.
    for (const QPointer<QTimer>& timer : std::as_const(pending()))
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
    pending().clear();
}

void acceptFile(QFileDialog* dialog, const QString& path)
{
    dialog->selectFile(path);
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(QFileInfo(path).fileName());
    // QFileDialog declares accept() protected, so it is called by name.
    QMetaObject::invokeMethod(dialog, "accept");
}

}  // namespace testkit
