#pragma once

#include <QString>

// True when the folder exists or could be made with its parents.
bool ForceFolder(const QString& folder);
// Appends the text, UTF-8, and a line break (CR LF), creating the file when missing.
// Throws std::runtime_error when the file cannot be written.
void AppendTextToFile(const QString& fileName, const QString& text);
