/*
 * Wraps a vendor library's one C function in an object and translates between its texts and plain
 * values: Parm and D build the escaped elements of a request, and ParseAnswer turns an answer back
 * into an error text and rows. The parsing works on decoded text; converting to and from GBK is
 * left to the caller. A failure to load comes back as null, a failure to parse as an error text.
 */
#include "HgdTransport.h"

#include "devices/VendorLibrary.h"

#include <QXmlStreamReader>

namespace hgd {

namespace {

const QString kFile = QStringLiteral("JbHis.dll");
const QString kEntry = QStringLiteral("ExeIFByteEncode");

class LoadedLibrary : public Library {
public:
    LoadedLibrary(std::unique_ptr<cardreaders::VendorLibrary> lib, ExeIFByteEncode_fn fn) : lib_(std::move(lib)), fn_(fn) {}
    QByteArray ExeIFByteEncode(const QByteArray& transCode, const QByteArray& input) override
    {
        // The answer belongs to the library: copied, never freed.
        const char* answer = fn_(transCode.constData(), input.constData());
        // A null answer becomes empty bytes, which ParseAnswer reads as no error and no page.
        return answer ? QByteArray(answer) : QByteArray();
    }

private:
    // Owns the loaded library that fn_ points into, so the two live and go together.
    std::unique_ptr<cardreaders::VendorLibrary> lib_;
    ExeIFByteEncode_fn fn_;
};

QString element(const char* name, const QString& value)
{
    const QString n = QLatin1String(name);
    return u'<' + n + u'>' + value.toHtmlEscaped() + QStringLiteral("</") + n + u'>';
}

}  // namespace

std::unique_ptr<Library> LoadLibrary(const QString& programFolder)
{
    std::unique_ptr<cardreaders::VendorLibrary> lib = cardreaders::LoadVendorLibrary(programFolder, kFile, {kEntry});
    if (!lib)
        return nullptr;
    auto fn = reinterpret_cast<ExeIFByteEncode_fn>(lib->entry("ExeIFByteEncode"));
    if (!fn)
        return nullptr;
    return std::make_unique<LoadedLibrary>(std::move(lib), fn);
}

QString Parm(const QString& value) { return element("parm", value); }
QString D(const QString& value) { return element("d", value); }

QStringList Answer::values(int count) const
{
    if (!hasRow())
        return {};
    return rows.first().mid(0, count);
}

Answer ParseAnswer(const QString& text)
{
    Answer a;
    QString body = text;
    // The declaration has to go, because XML allows it only at the very start and the root element
    // is put in front.
    const qsizetype start = body.indexOf(QStringLiteral("<?xml"));
    if (start >= 0 && body.left(start).trimmed().isEmpty()) {
        const qsizetype end = body.indexOf(QStringLiteral("?>"), start);
        if (end >= 0)
            body = body.mid(end + 2);
    }
    QXmlStreamReader r(QStringLiteral("<root>") + body + QStringLiteral("</root>"));
    bool errorSeen = false;
    if (r.readNextStartElement()) {
        while (r.readNextStartElement()) {
            const QStringView name = r.name();
            // A second "error" or "page" falls through to the skip below.
            if (name == QLatin1String("error") && !errorSeen) {
                errorSeen = true;
                a.error = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            } else if (name == QLatin1String("page") && !a.hasPage) {
                a.hasPage = true;
                while (r.readNextStartElement()) {
                    QStringList row;
                    // A row with the values a and b becomes the list {a, b}; the names of the
                    // elements are not looked at.
                    while (r.readNextStartElement())
                        row << r.readElementText(QXmlStreamReader::IncludeChildElements);
                    a.rows << row;
                }
            } else {
                r.skipCurrentElement();
            }
        }
    }
    // Rows read before the parse error are dropped, so a cut-off answer does not pass for a short
    // one.
    if (r.hasError()) {
        a.error = QStringLiteral("返回数据无法解析：") + r.errorString();
        a.hasPage = false;
        a.rows.clear();
    }
    return a;
}

}  // namespace hgd
