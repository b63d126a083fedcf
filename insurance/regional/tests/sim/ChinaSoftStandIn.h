// The 中软 library for the tests, in its place: every call recorded with its input as GBK bytes and
// decoded, whether an input and an output buffer were handed over, an answer per business code
// from a script, init or a business refused with a negative result and the error text.
#pragma once

#include "ChinaSoftInterface.h"
#include "RegionalText.h"
#include "YB_ChinaSoftForm.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace chinasofttest {

struct Script {
    int objects = 0;                   // interface objects made
    QStringList calls;                 // "init:<user>/<password>", "apply:YDYSF", "close"
    QMap<QString, QByteArray> sent;    // the last input per business code ("" for none)
    QMap<QString, bool> hadInput, hadOutput;  // per business code
    QMap<QString, QString> answers;    // the output per business code
    QMap<QString, QString> refused;    // "init", "close" or the business code → error text
    QString reason;                    // with it, no object can be made
    std::function<void(const QString& code)> during;  // runs inside a business's call
    QString inputOf(const QString& code) const { return regional::FromGbk(sent.value(code)); }
};

class StandIn : public chinasoft::Interface {
public:
    explicit StandIn(Script& s) : s_(s) {}
    int init(const QByteArray& userId, const QByteArray& password, QByteArray& error) override
    {
        return answer(QStringLiteral("init:") + regional::FromGbk(userId) + QLatin1Char('/') + regional::FromGbk(password),
                      QStringLiteral("init"), error);
    }
    int apply(const QByteArray& code, const QByteArray* input, QByteArray* output, QByteArray& error) override
    {
        const QString c = regional::FromGbk(code);
        s_.sent.insert(c, input ? *input : QByteArray());
        s_.hadInput.insert(c, input != nullptr);
        s_.hadOutput.insert(c, output != nullptr);
        if (s_.during)
            s_.during(c);
        const int rc = answer(QStringLiteral("apply:") + c, c, error);
        if (rc < 0)
            return rc;
        if (output)
            *output = regional::ToGbk(s_.answers.value(c));
        return 0;
    }
    int close(QByteArray& error) override { return answer(QStringLiteral("close"), QStringLiteral("close"), error); }

private:
    int answer(const QString& call, const QString& key, QByteArray& error)
    {
        s_.calls << call;
        if (s_.refused.contains(key)) {
            error = regional::ToGbk(s_.refused.value(key));
            return -1;
        }
        return 0;
    }
    Script& s_;
};

// Puts the stand-in in the library's place for a test's life.
struct InPlace {
    explicit InPlace(Script& s)
    {
        TFormYB_ChinaSoft::SetInterfaceFactory([&s](QString& reason) -> std::unique_ptr<chinasoft::Interface> {
            if (!s.reason.isEmpty()) {
                reason = s.reason;
                return nullptr;
            }
            ++s.objects;
            return std::make_unique<StandIn>(s);
        });
    }
    ~InPlace() { TFormYB_ChinaSoft::SetInterfaceFactory({}); }
};

}  // namespace chinasofttest
