/*
 * Turns tab-separated text into a TsvTable, and a single value back into an escaped field.
 * ParseTsv takes the first line that is neither empty nor a comment as the header and makes every
 * later row exactly as wide, so a column index found by name fits each row.
 */
#include "base/Tsv.h"

#include <QFile>

int TsvTable::column(const QString& name) const
{
    for (int i = 0; i < header.size(); ++i)
        if (header[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An absent column and a NULL both come out as an empty string. The row must exist.
QString TsvTable::text(int row, const QString& name) const
{
    const int c = column(name);
    return c < 0 ? QString() : rows[row].value(c).toString();
}

namespace {

QVariant unescape(const QString& field)
{
    // Tested on the raw field: the text \N is written as \\N, fails this test and is unescaped to
    // \N as text.
    if (field == QLatin1String("\\N"))
        return QVariant();
    if (!field.contains(u'\\'))
        return field;
    QString out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        if (field[i] == u'\\' && i + 1 < field.size()) {
            const QChar c = field[++i];
            out += c == u't' ? QChar(u'\t') : c == u'n' ? QChar(u'\n') : c == u'r' ? QChar(u'\r') : c;
        } else {
            out += field[i];
        }
    }
    return out;
}

}  // namespace

TsvTable ParseTsv(const QByteArray& input, const QString& sourceName)
{
    QByteArray bytes = input;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    TsvTable t;
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    int lineNo = 0;
    for (QString line : lines) {
        // Counted before the skips, so an error names the line's place in the file.
        ++lineNo;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        if (t.header.isEmpty()) {
            for (const QString& f : fields)
                t.header << f.trimmed();
            continue;
        }
        if (fields.size() > t.header.size())
            throw TsvError(QStringLiteral("%1:%2: %3 fields, the header has %4")
                               .arg(sourceName).arg(lineNo).arg(fields.size()).arg(t.header.size()));
        QList<QVariant> row;
        // A short row is filled up with empty strings, not NULLs: under three columns, two fields
        // give a third that is "".
        for (int i = 0; i < t.header.size(); ++i)
            row << (i < fields.size() ? unescape(fields[i]) : QVariant(QString()));
        t.rows << row;
    }
    return t;
}

TsvTable ReadTsvFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw TsvError(QStringLiteral("cannot read %1").arg(fileName));
    return ParseTsv(f.readAll(), fileName);
}

QString EscapeTsvField(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("\\N");
    QString s = value.toString();
    // The backslash goes first; done later, it would double the backslashes just written for tabs
    // and line breaks.
    s.replace(u'\\', QLatin1String("\\\\")).replace(u'\t', QLatin1String("\\t")).replace(u'\n', QLatin1String("\\n"))
        .replace(u'\r', QLatin1String("\\r"));
    return s;
}
