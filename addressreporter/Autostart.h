// Start with the computer: an XDG autostart entry (~/.config/autostart/<name>.desktop) whose
// command is the program with its arguments. The entry's file is the whole state: a check box
// reads it back, so a failed write shows the truth at the next opening.
#pragma once

#include <QString>

namespace autostart {

// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart.
QString Folder();
// Folder + "/" + the entry name: linkName, else the program's file name; its extension replaced by ".desktop".
QString EntryFile(const QString& program, const QString& linkName);

bool CreateShortcut(const QString& program, const QString& linkName, const QString& arguments);
bool DeleteShortcut(const QString& program, const QString& linkName);
bool ShortcutExists(const QString& program, const QString& linkName);

// The Exec value for a program path and one argument, quoted as desktop entries require.
QString ExecLine(const QString& program, const QString& arguments);

}  // namespace autostart
