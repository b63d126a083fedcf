/*
 * Edits the password file by reading it whole and writing it whole. Store builds the new list of
 * lines in memory and replaces the file through QSaveFile, so a failure before the commit leaves
 * the old one in place. Lines are compared by their unescaped fields, and those of other logins
 * are carried over as text. Nothing is cached: each call reads the file again.
 */
#include "PgPass.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <stdexcept>

namespace PgPass {

namespace {

// Backslashes are doubled first; the other order would double those put before colons. a:b\c
// becomes a\:b\\c.
QString escape(const QString& field)
{
    QString s = field;
    s.replace(u'\\', QLatin1String("\\\\")).replace(u':', QLatin1String("\\:"));
    return s;
}

// Undoes escape() while splitting at bare colons. A lone backslash at the end of the line stays as
// a character.
QStringList splitEntry(const QString& line)
{
    QStringList fields;
    QString cur;
    for (int i = 0; i < line.size(); ++i) {
        if (line[i] == u'\\' && i + 1 < line.size()) {
            cur += line[++i];
        } else if (line[i] == u':') {
            fields << cur;
            cur.clear();
        } else {
            cur += line[i];
        }
    }
    fields << cur;
    return fields;
}

// An entry for one named database is not a match, so Store keeps it.
bool sameEntry(const QString& line, const QString& host, int port, const QString& user)
{
    const QStringList f = splitEntry(line);
    return f.size() == 5 && f[0] == host && f[1] == QString::number(port) && f[2] == QLatin1String("*") && f[3] == user;
}

QStringList readLines()
{
    QFile f(FileName());
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the password file " + FileName().toStdString());
    QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    // Store ends the file with a newline, which splits into an empty last element; kept, it would
    // add a blank line at each rewrite.
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

QString FileName()
{
    const QString env = qEnvironmentVariable("PGPASSFILE");
    return env.isEmpty() ? QDir::home().filePath(QStringLiteral(".pgpass")) : env;
}

void Store(const QString& host, int port, const QString& user, const QString& password)
{
    // The client library takes the first matching line, so ours goes first.
    QStringList lines;
    if (!password.isEmpty())
        lines << QStringList{escape(host), QString::number(port), QStringLiteral("*"), escape(user), escape(password)}.join(u':');
    for (const QString& l : readLines())
        if (!sameEntry(l, host, port, user))
            lines << l;
    QSaveFile out(FileName());
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the password file " + FileName().toStdString());
    // Narrowed before any password is written; on Unix libpq ignores a password file that group or
    // others can access.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write((lines.join(u'\n') + u'\n').toUtf8());
    if (!out.commit())
        throw std::runtime_error("cannot write the password file " + FileName().toStdString());
    QFile::setPermissions(FileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool HasEntry(const QString& host, int port, const QString& user)
{
    QStringList lines;
    try {
        lines = readLines();
    } catch (const std::exception&) {
        // An unreadable file counts as having no entry, whereas Store lets that error through.
        return false;
    }
    for (const QString& l : lines)
        if (sameEntry(l, host, port, user))
            return true;
    return false;
}

}  // namespace PgPass
