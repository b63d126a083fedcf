// The 哈工大 library JbHis as this program reaches it: our library "JbHis" in the program folder
// (the platform's file name), one C function "ExeIFByteEncode" taking a transaction code and an
// input text and giving back an answer text, all GBK. The module copies the answer and never
// frees it.
//
// Messages: the input is a run of elements ("<parm>", "<page><row><d>…") with every value escaped,
// so no value can change the message's structure; the answer is an XML declaration followed by
// top-level elements without a common root ("error", "page").
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

extern "C" {
typedef const char* (*ExeIFByteEncode_fn)(const char* transCode, const char* input);
}

namespace hgd {

class Library {
public:
    virtual ~Library() = default;
    // GBK in, GBK out.
    virtual QByteArray ExeIFByteEncode(const QByteArray& transCode, const QByteArray& input) = 0;
};

// Makes the library; null when it cannot be loaded.
using LibraryFactory = std::function<std::unique_ptr<Library>()>;

// The library from the program folder; null when the file or its entry point is missing.
std::unique_ptr<Library> LoadLibrary(const QString& programFolder);

// What every input ends with.
inline const QString kInsuranceKind = QStringLiteral("<insuranceKind>3</insuranceKind>");

// One value as a parameter, or as a row's value, escaped.
QString Parm(const QString& value);
QString D(const QString& value);

// An answer as the module reads it. Rows are the children of the first "page", each with the
// texts of its child elements in order.
struct Answer {
    QString error;     // the first "error" element's text; a parse failure's reason
    bool hasPage = false;
    QList<QStringList> rows;
    // The first row's values, at most count; empty without a page or row.
    QStringList values(int count) const;
    bool hasRow() const { return hasPage && !rows.isEmpty(); }
};

// Parses a decoded answer: its declaration skipped by its end (whatever its length), the rest
// wrapped in a root. A text that does not parse gives the reason in error.
Answer ParseAnswer(const QString& text);

}  // namespace hgd
