#pragma once

#include <functional>

class QWidget;

namespace testkit {
// Runs act on the next modal window as soon as it is shown (from the event loop of its exec()).
// The wait is long because a loaded CI machine can take seconds to reach the exec().
void onNextModal(std::function<void(QWidget*)> act, int timeoutMs = 30000);
}  // namespace testkit
