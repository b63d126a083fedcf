// The small text question of the document windows (a hot key that asks for a discount …): a
// modal box with one line; password mode masks what is typed.
#pragma once

#include <QString>

// True and the typed text in value on OK; value unchanged on cancel.
bool InputQueryText(const QString& caption, const QString& prompt, bool password, QString& value);
