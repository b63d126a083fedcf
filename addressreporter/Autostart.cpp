#include "Autostart.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace autostart {

namespace {

// A word of the Exec key: quoted, with the characters that keep a meaning inside quotes escaped.
QString quoted(const QString& word)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : word) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            out += u'\\';
        out += c;
    }
    out += u'"';
    // Field codes start with "%"; a literal one is doubled.
    out.replace(u'%', QStringLiteral("%%"));
    return out;
}

}  // namespace

QString Folder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

QString EntryFile(const QString& program, const QString& linkName)
{
    QString name = !linkName.isEmpty() ? linkName : QFileInfo(program).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0)
        name.truncate(dot);
    // The entry stays inside the folder whatever the name holds.
    name.replace(u'/', u'_');
    return Folder() + u'/' + name + QStringLiteral(".desktop");
}

QString ExecLine(const QString& program, const QString& arguments)
{
    QString line = quoted(program);
    if (!arguments.isEmpty())
        line += u' ' + quoted(arguments);
    return line;
}

bool CreateShortcut(const QString& program, const QString& linkName, const QString& arguments)
{
    if (program.isEmpty())
        return false;
    const QString file = EntryFile(program, linkName);
    if (!QDir().mkpath(QFileInfo(file).path()))
        return false;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QString description = QFileInfo(file).completeBaseName();
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + description +
                         QStringLiteral("\nComment=") + description + QStringLiteral("\nExec=") +
                         ExecLine(program, arguments) + QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
    out.write(text.toUtf8());
    return out.commit();
}

bool DeleteShortcut(const QString& program, const QString& linkName)
{
    return QFile::remove(EntryFile(program, linkName));
}

bool ShortcutExists(const QString& program, const QString& linkName)
{
    return QFileInfo::exists(EntryFile(program, linkName));
}

}  // namespace autostart
