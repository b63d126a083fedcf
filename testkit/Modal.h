#pragma once

#include <functional>

class QFileDialog;
class QString;
class QWidget;

namespace testkit {
// Runs act on the next modal window as soon as it is shown (from the event loop of its exec()).
// The wait is long because a loaded CI machine can take seconds to reach the exec().
void onNextModal(std::function<void(QWidget*)> act, int timeoutMs = 30000);
// Drops every script whose window has not come; the test main calls it at the end of each test.
void cancelPendingModals();
// Chooses 'path' in a file dialog and accepts it. selectFile alone keeps the name box as it is
// while that box has the focus, which an offscreen dialog gets at a moment of its own.
void acceptFile(QFileDialog* dialog, const QString& path);
}  // namespace testkit
