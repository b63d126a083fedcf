// The scan box of the till and of the till return.
#pragma once

#include <functional>

class QLineEdit;

namespace till {

// The box takes its own Enter (a scanner ends every code with one) and runs 'entered'; the key
// goes no further. Left to the window, it would press the dialog's default button after every
// scan, or move the focus on from the box's panel after 'entered' had placed it.
void TakeScanBoxEnter(QLineEdit* box, std::function<void()> entered);

}  // namespace till
