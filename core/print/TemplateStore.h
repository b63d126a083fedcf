// How a template is kept as bytes (a file, or GG_PZ.FileData): a magic header, the length of the
// text, then zlib-compressed UTF-8 JSON that names its version. Plain JSON is read too, so shipped
// templates stay readable by hand. Anything else is refused with a TemplateError and never
// crashes: published bytes are data.
#pragma once

#include "print/ReportTemplate.h"

#include <QByteArray>

namespace report {

class TemplateStore {
public:
    static constexpr qsizetype MaxTextSize = 16 * 1024 * 1024;  // uncompressed JSON

    static QByteArray Pack(const ReportTemplate& t);
    static ReportTemplate Unpack(const QByteArray& bytes);
    // A template file; TemplateError when it cannot be read or holds no template.
    static ReportTemplate LoadFile(const QString& fileName);
    // Packed into a file through a temporary file and a rename; TemplateError when that fails.
    static void SaveFile(const QString& fileName, const ReportTemplate& t);
    // The magic header that starts packed bytes.
    static QByteArray Magic();
};

}  // namespace report
