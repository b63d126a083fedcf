/*
 * Reads and changes INI files as a list of lines, keeping the raw text of each so that comments,
 * blank lines and order survive a rewrite. Reading calls parse the file anew and fall back to the
 * caller's default. Writing calls all pass through update(), which locks, reads, applies a change
 * function and replaces the file. The helpers return line indexes or pointers into a Content, so
 * these hold only while that Content lives unchanged.
 */
#include "base/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStringConverter>
#include <cmath>
#include <functional>

namespace {

QString unquote(QString v)
{
    v = v.trimmed();
    // The size test keeps a lone quote character from counting as a pair. Only one matching outer
    // pair goes: 'a' gives a, while "a' stays as it is.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

}  // namespace

IniFile::IniFile(const QString& fileName, Encoding encoding) : fileName_(fileName), encoding_(encoding) {}

// Classifies each line but never rejects one; what is neither section nor key is kept through raw
// alone.
IniFile::Content IniFile::parse(const QByteArray& input) const
{
    Content c;
    QByteArray bytes = input;
    QString text;
    if (encoding_ == Encoding::Gbk) {
        text = QStringDecoder("GBK").decode(bytes);
    } else {
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        text = QString::fromUtf8(bytes);
    }
    // A single CR LF decides for the whole file, as update() ends each line with this one value.
    if (text.contains(QLatin1String("\r\n")))
        c.eol = QStringLiteral("\r\n");
    QStringList rows = text.split(u'\n');
    // The final line break leaves an empty last piece. Kept, it would add a blank line with every
    // rewrite.
    if (!rows.isEmpty() && rows.back().isEmpty())
        rows.removeLast();
    for (QString row : rows) {
        if (row.endsWith(u'\r'))
            row.chop(1);
        Line l;
        l.raw = row;
        const QString t = row.trimmed();
        if (t.startsWith(u'[') && t.contains(u']')) {
            l.kind = Line::Section;
            l.name = t.mid(1, t.indexOf(u']') - 1).trimmed();
        } else if (!t.isEmpty() && !t.startsWith(u';') && row.contains(u'=')) {
            // The first equals sign splits the line, so "a = b=c" gives the name "a" and the value
            // " b=c". The blank is trimmed when the value is read.
            const int eq = row.indexOf(u'=');
            l.kind = Line::Key;
            l.name = row.left(eq).trimmed();
            l.value = row.mid(eq + 1);
        }
        c.lines.append(l);
    }
    return c;
}

IniFile::Content IniFile::load() const
{
    // Read afresh every time: the files are small, and another program may have just written.
    QFile f(fileName_);
    // A missing or unreadable file reads as empty, so the reading methods return their defaults
    // without an error.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parse(f.readAll());
}

// Case is ignored, and of several sections with the same name the first is used; keys in a later
// one are not found.
int IniFile::findSection(const Content& c, const QString& section)
{
    for (int i = 0; i < c.lines.size(); ++i)
        if (c.lines[i].kind == Line::Section && c.lines[i].name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The search stops at the next section header, so a key of the same name further down is not
// taken.
int IniFile::findKey(const Content& c, int sectionLine, const QString& key)
{
    for (int i = sectionLine + 1; i < c.lines.size() && c.lines[i].kind != Line::Section; ++i)
        if (c.lines[i].kind == Line::Key && c.lines[i].name.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const IniFile::Line* IniFile::findValue(const Content& c, const QString& section, const QString& key) const
{
    const int s = findSection(c, section);
    if (s < 0)
        return nullptr;
    const int k = findKey(c, s, key);
    return k < 0 ? nullptr : &c.lines[k];
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const Content c = load();
    const Line* l = findValue(c, section, key);
    return l ? unquote(l->value) : def;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    // An empty default makes a missing key and an empty value look alike, and both give def.
    const QString v = ReadString(section, key, QString()).trimmed();
    if (v.isEmpty())
        return def;
    bool ok = false;
    int n = 0;
    // Accepts hexadecimal in two spellings: "$1F" and "0x1F" both give 31. Text that does not
    // convert completely, or does not fit an int, gives def.
    if (v.startsWith(u'$'))
        n = v.mid(1).toInt(&ok, 16);
    else if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        n = v.mid(2).toInt(&ok, 16);
    else
        n = v.toInt(&ok, 10);
    return ok ? n : def;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    // Any number but 0 is true. Words are not numbers, so they give the default.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::ReadFloat(const QString& section, const QString& key, double def) const
{
    const QString v = ReadString(section, key, QString()).trimmed();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? d : def;
}

// The lock spans reading and writing, so two writers using this class cannot overwrite each
// other's change with older content. A change function returning false ends the call with the file
// untouched.
void IniFile::update(const std::function<bool(Content&)>& change)
{
    QLockFile lock(fileName_ + QStringLiteral(".lock"));
    // A lock file older than ten seconds counts as left behind and may be taken over; the wait for
    // a lock lasts as long.
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(10000))
        throw IniError(QStringLiteral("cannot lock %1").arg(fileName_));
    Content c;
    {
        QFile f(fileName_);
        if (f.exists()) {
            // Here an unreadable file must be an error, unlike in load(): going on with empty
            // content would replace the whole file by the one change.
            if (!f.open(QIODevice::ReadOnly))
                throw IniError(QStringLiteral("cannot read %1").arg(fileName_));
            c = parse(f.readAll());
        }
    }
    if (!change(c))
        return;
    QString text;
    for (const Line& l : c.lines)
        text += l.raw + c.eol;
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
    // leaves the old file as it was.
    QSaveFile out(fileName_);
    if (!out.open(QIODevice::WriteOnly) || out.write(encode(text)) < 0 || !out.commit())
        throw IniError(QStringLiteral("cannot write %1").arg(fileName_));
}

QByteArray IniFile::encode(const QString& text) const
{
    if (encoding_ == Encoding::Gbk)
        return QStringEncoder("GBK").encode(text);
    return text.toUtf8();
}

// Returns true even when the value is the same as before, so setting a key leads to a rewrite in
// any case.
bool IniFile::setValue(Content& c, const QString& section, const QString& key, const QString& value)
{
    int s = findSection(c, section);
    if (s < 0) {
        // A blank line separates the new section from the text before it, unless the file is empty
        // or already ends with one.
        if (!c.lines.isEmpty() && !c.lines.back().raw.trimmed().isEmpty())
            c.lines.append(Line{});
        Line sl;
        sl.kind = Line::Section;
        sl.name = section;
        sl.raw = u'[' + section + u']';
        c.lines.append(sl);
        s = c.lines.size() - 1;
    }
    const int k = findKey(c, s, key);
    if (k >= 0) {
        Line& l = c.lines[k];
        l.value = value;
        // The key keeps the spelling found in the file, but blanks around the equals sign and any
        // quotes are lost.
        l.raw = l.name + u'=' + value;
        return true;
    }
    // After the section's last non-blank line.
    int at = s + 1;
    for (int i = s + 1; i < c.lines.size() && c.lines[i].kind != Line::Section; ++i)
        if (!c.lines[i].raw.trimmed().isEmpty())
            at = i + 1;
    Line kl;
    kl.kind = Line::Key;
    kl.name = key;
    kl.value = value;
    kl.raw = key + u'=' + value;
    c.lines.insert(at, kl);
    return true;
}

// False means there was nothing to remove, which lets update() skip the write.
bool IniFile::removeKey(Content& c, const QString& section, const QString& key)
{
    const int s = findSection(c, section);
    const int k = s < 0 ? -1 : findKey(c, s, key);
    if (k < 0)
        return false;
    c.lines.removeAt(k);
    return true;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    update([&](Content& c) { return setValue(c, section, key, value); });
}

void IniFile::Apply(const QList<Change>& changes)
{
    // All changes share one lock and one write, so another reader sees them together or not at
    // all. A change without a value removes its key.
    update([&](Content& c) {
        bool changed = false;
        for (const Change& ch : changes)
            changed = (ch.value ? setValue(c, ch.section, ch.key, *ch.value) : removeKey(c, ch.section, ch.key)) || changed;
        return changed;
    });
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    // Fifteen significant digits keep decimal input readable: 0.1 is written as 0.1, without
    // binary rounding digits.
    WriteString(section, key, QString::number(value, 'g', 15));
}

bool IniFile::SectionExists(const QString& section) const
{
    return findSection(load(), section) >= 0;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    const Content c = load();
    return findValue(c, section, key) != nullptr;
}

QStringList IniFile::ReadSections() const
{
    QStringList out;
    for (const Line& l : load().lines)
        if (l.kind == Line::Section)
            out << l.name;
    return out;
}

// Lists the names in file order, repeated ones included. An unknown section gives an empty list.
QStringList IniFile::ReadSection(const QString& section) const
{
    const Content c = load();
    QStringList out;
    const int s = findSection(c, section);
    if (s < 0)
        return out;
    for (int i = s + 1; i < c.lines.size() && c.lines[i].kind != Line::Section; ++i)
        if (c.lines[i].kind == Line::Key)
            out << c.lines[i].name;
    return out;
}

void IniFile::DeleteKey(const QString& section, const QString& key)
{
    update([&](Content& c) { return removeKey(c, section, key); });
}

void IniFile::EraseSection(const QString& section)
{
    update([&](Content& c) {
        const int s = findSection(c, section);
        if (s < 0)
            return false;
        int end = s + 1;
        // Everything up to the next header goes, including comments and blank lines, or to the end
        // of the file when no header follows.
        while (end < c.lines.size() && c.lines[end].kind != Line::Section)
            ++end;
        c.lines.remove(s, end - s);
        return true;
    });
}
