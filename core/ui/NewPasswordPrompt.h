// A new password typed twice in masked boxes: the first use of a set or an installation.
#pragma once

#include <QString>

class QWidget;

// True when both boxes were confirmed with the same non-empty text, which typed then holds; an
// empty or mismatched entry is told to the user and answers false, as does a cancel.
bool AskNewPasswordTwice(QWidget* owner, const QString& caption, const QString& prompt,
                         const QString& againPrompt, QString& typed);
