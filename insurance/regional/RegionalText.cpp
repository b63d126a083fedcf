/*
 * Converts between the program's Unicode text and what the vendors exchange: GBK bytes, XML
 * requests, and answers in XML or positional form. A request grows element by element and is
 * wrapped once at the end. ParseAnswer works on text already decoded by FromGbk and fills an
 * XmlAnswer, whose lookups tell a missing element from an empty one.
 */
#include "RegionalText.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamReader>

namespace regional {

QByteArray ToGbk(const QString& text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QString FromGbk(const QByteArray& bytes)
{
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

// Fifteen significant digits drop binary noise: 0.1 + 0.2 is written "0.3" and 12.50 is written
// "12.5".
QString ShortNumber(double value) { return QString::number(value, 'g', 15); }

XmlRequest& XmlRequest::add(const QString& name, const QString& value)
{
    inner_ += QLatin1Char('<') + name + QLatin1Char('>') + value.toHtmlEscaped() + QStringLiteral("</") + name +
              QLatin1Char('>');
    return *this;
}

XmlRequest& XmlRequest::add(const QString& name, double value) { return add(name, ShortNumber(value)); }

// innerXml goes in unescaped, so it must be well formed already, such as another request's
// inner().
XmlRequest& XmlRequest::addRaw(const QString& name, const QString& innerXml)
{
    inner_ += QLatin1Char('<') + name + QLatin1Char('>') + innerXml + QStringLiteral("</") + name + QLatin1Char('>');
    return *this;
}

QString XmlRequest::document() const
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\" standalone=\"yes\" ?><input>") + inner_ +
           QStringLiteral("</input>");
}

std::optional<QString> XmlAnswer::text(const QString& name) const
{
    const auto it = values.constFind(name);
    if (it == values.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<double> XmlAnswer::number(const QString& name) const
{
    const std::optional<QString> t = text(name);
    if (!t)
        return std::nullopt;
    bool ok = false;
    const double v = t->trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

XmlAnswer ParseAnswer(const QString& xml)
{
    XmlAnswer a;
    // Decoded already: the declaration's encoding is not applied again.
    QString body = xml;
    // QXmlStreamReader gets plain characters, so the GBK declaration is cut off before parsing.
    if (body.startsWith(QStringLiteral("<?xml"))) {
        const qsizetype end = body.indexOf(QStringLiteral("?>"));
        if (end >= 0)
            body = body.mid(end + 2);
    }
    QXmlStreamReader r(body);
    if (!r.readNextStartElement())
        return a;
    while (r.readNextStartElement()) {
        const QString name = r.name().toString();
        QMap<QString, QString> row;
        QString own;
        bool nested = false;
        // readElementText stops on the child's own end tag, so the end tag that breaks this loop
        // belongs to the root's child.
        while (!r.atEnd()) {
            r.readNext();
            if (r.isCharacters())
                own += r.text();
            else if (r.isStartElement()) {
                nested = true;
                const QString child = r.name().toString();
                row.insert(child, r.readElementText(QXmlStreamReader::IncludeChildElements));
            } else if (r.isEndElement())
                break;
        }
        // A repeated name keeps its last text; an element with children has an empty text here and
        // its content in rows.
        a.values.insert(name, nested ? QString() : own);
        if (nested)
            a.rows.append(row);
    }
    // A cut-off answer is invalid, yet the values read before the error remain.
    a.valid = !r.hasError();
    return a;
}

QStringList Fields(const QString& text, const QString& separator, int count)
{
    QStringList fields = text.split(separator, Qt::KeepEmptyParts);
    if (fields.size() > count)
        fields = fields.mid(0, count);
    // Callers may index up to count - 1: "a|b" with count 3 gives "a", "b" and "".
    while (fields.size() < count)
        fields << QString();
    return fields;
}

}  // namespace regional
