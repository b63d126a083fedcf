#pragma once

#include <functional>

class QWidget;

namespace testkit {
// Runs act on the next modal window as soon as it is shown (from the event loop of its exec()).
void onNextModal(std::function<void(QWidget*)> act, int timeoutMs = 5000);
}  // namespace testkit
