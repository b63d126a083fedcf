// The 浙大网新 library for the tests, in its place: every call recorded with its message as GBK
// bytes and decoded, an answer per transaction from a script (framed in "$$" as the library frames
// it, unless given raw), init or a transaction refused with a status and the buffer's text.
#pragma once

#include "InSoftInterface.h"
#include "RegionalText.h"
#include "YB_InSoftForm.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace insofttest {

struct Script {
    int objects = 0;                   // interface objects made
    QStringList calls;                 // "init", "apply:29", "close"
    QStringList userIds;               // the institution code of each call
    QMap<int, QByteArray> sent;        // the last framed message per transaction
    QMap<int, QString> answers;        // the answer per transaction, framed by the stand-in
    QMap<int, QString> raw;            // the buffer's text as it stands, not framed
    QMap<QString, int> refused;        // "init", "close" or the transaction ("29") → result
    QString refusedText = QStringLiteral("refused");  // the buffer's text with a refusal
    QString reason;                    // with it, no object can be made
    std::function<void(int trans)> during;  // runs inside a transaction's call
    QString inputOf(int trans) const { return regional::FromGbk(sent.value(trans)); }
};

class StandIn : public insoft::Interface {
public:
    explicit StandIn(Script& s) : s_(s) {}
    int init(const QByteArray& userId, QByteArray& output) override
    {
        return answer(QStringLiteral("init"), QStringLiteral("init"), userId, output);
    }
    int apply(int trans, const QByteArray& message, const QByteArray& userId, QByteArray& output) override
    {
        s_.sent.insert(trans, message);
        if (s_.during)
            s_.during(trans);
        const int rc = answer(QStringLiteral("apply:%1").arg(trans), QString::number(trans), userId, output);
        if (rc != 0)
            return rc;
        output = regional::ToGbk(s_.raw.contains(trans) ? s_.raw.value(trans)
                                                        : QStringLiteral("$$") + s_.answers.value(trans) + QStringLiteral("$$"));
        return 0;
    }
    int close(const QByteArray& userId, QByteArray& output) override
    {
        return answer(QStringLiteral("close"), QStringLiteral("close"), userId, output);
    }

private:
    int answer(const QString& call, const QString& key, const QByteArray& userId, QByteArray& output)
    {
        s_.calls << call;
        s_.userIds << regional::FromGbk(userId);
        output = insoft::FreshBuffer().chopped(1);
        if (s_.refused.contains(key)) {
            output = regional::ToGbk(s_.refusedText);
            return s_.refused.value(key);
        }
        return 0;
    }
    Script& s_;
};

// Puts the stand-in in the library's place for a test's life.
struct InPlace {
    explicit InPlace(Script& s)
    {
        TFormYB_InSoft::SetInterfaceFactory([&s](QString& reason) -> std::unique_ptr<insoft::Interface> {
            if (!s.reason.isEmpty()) {
                reason = s.reason;
                return nullptr;
            }
            ++s.objects;
            return std::make_unique<StandIn>(s);
        });
    }
    ~InPlace() { TFormYB_InSoft::SetInterfaceFactory({}); }
};

}  // namespace insofttest
