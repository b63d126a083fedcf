#pragma once

#include <QString>

// True when the folder exists or could be made with its parents.
bool ForceFolder(const QString& folder);
// Appends the text, UTF-8, and a line break (CR LF), creating the file when missing.
// Throws std::runtime_error when the file cannot be written.
void AppendTextToFile(const QString& fileName, const QString& text);

// The user's runtime folder (XDG_RUNTIME_DIR). When the session names none, <temp>/runtime-<uid>
// is made owner-only (0700) and named in XDG_RUNTIME_DIR, so Qt starts without a warning and the
// single-instance lock is per user. Empty when that folder exists but belongs to someone else.
QString EnsureRuntimeFolder();
