// JbHis for the tests, in the library's place: every call recorded with its input as GBK bytes
// and decoded, answers per transaction code from a script, the library missing on demand.
#pragma once

#include "RegionalText.h"
#include "YB_HgdForm.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace hgdtest {

// The 38 characters the vendor's answers start with.
inline const QString kDecl = QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n");

// An answer of one row of values.
inline QString RowAnswer(const QStringList& values)
{
    QString row;
    for (const QString& v : values)
        row += hgd::D(v);
    return kDecl + QStringLiteral("<error></error><page><row>") + row + QStringLiteral("</row></page>");
}
inline QString ErrorAnswer(const QString& reason) { return kDecl + QStringLiteral("<error>") + reason + QStringLiteral("</error>"); }

struct Script {
    int loads = 0;                         // libraries made
    bool missing = false;                  // no library can be made
    QList<QPair<QString, QString>> calls;  // code and decoded input, in order
    QMap<QString, QByteArray> sent;        // the last input bytes per code
    QMap<QString, QString> answers;        // the answer per code (decoded text); none: an empty success
    // Answers for one code in turn, before answers.
    QMap<QString, QStringList> queued;
    std::function<void(const QString& code)> during;
    QStringList codes() const
    {
        QStringList c;
        for (const auto& [code, input] : calls)
            c << code;
        return c;
    }
    QString inputOf(const QString& code) const { return regional::FromGbk(sent.value(code)); }
    // The input as the module built it, without what the transport appends.
    QString builtInputOf(const QString& code) const
    {
        QString s = inputOf(code);
        if (s.endsWith(hgd::kInsuranceKind))
            s.chop(hgd::kInsuranceKind.size());
        return s;
    }
};

class StandIn : public hgd::Library {
public:
    explicit StandIn(Script& s) : s_(s) {}
    QByteArray ExeIFByteEncode(const QByteArray& transCode, const QByteArray& input) override
    {
        const QString code = regional::FromGbk(transCode);
        s_.calls.append({code, regional::FromGbk(input)});
        s_.sent.insert(code, input);
        if (s_.during)
            s_.during(code);
        QStringList& queue = s_.queued[code];
        if (!queue.isEmpty())
            return regional::ToGbk(queue.takeFirst());
        return regional::ToGbk(s_.answers.value(code, kDecl));
    }

private:
    Script& s_;
};

// Puts the stand-in in the library's place for a test's life.
struct InPlace {
    explicit InPlace(Script& s)
    {
        TFormYB_Hgd::SetLibraryFactory([&s]() -> std::unique_ptr<hgd::Library> {
            if (s.missing)
                return nullptr;
            ++s.loads;
            return std::make_unique<StandIn>(s);
        });
    }
    ~InPlace() { TFormYB_Hgd::SetLibraryFactory({}); }
};

}  // namespace hgdtest
