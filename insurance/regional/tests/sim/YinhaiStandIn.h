// The 银海 server for the tests, in the library's place: every call recorded with its input as
// GBK bytes and decoded, answers per business from a script, init or a business refused with a
// message.
#pragma once

#include "RegionalText.h"
#include "YB_YinhaiForm.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace yinhaitest {

struct Script {
    int objects = 0;                 // interface objects made
    QStringList calls;               // "init", "call:48", "confirm:S1", "cancel:S1", "uncertain", "destroy"
    QMap<QString, QByteArray> sent;  // the last input bytes per business
    QMap<QString, QString> answers;  // the output per business (decoded text)
    QMap<QString, QString> refused;  // business (or "init", "confirm", "cancel", "uncertain") → message
    QString sequence = QStringLiteral("S1");
    QString validate = QStringLiteral("V1");
    QString uncertain;               // the uncertain-trade answer
    QString reason;                  // with it, no object can be made
    // The server's side effect of a business that succeeded (the result files a query writes).
    std::function<void(const QString& code, const QString& input)> onCall;
    QString inputOf(const QString& code) const { return regional::FromGbk(sent.value(code)); }
};

class StandIn : public yinhai::Interface {
public:
    explicit StandIn(Script& s) : s_(s) {}
    int init(QByteArray& message) override { return answer(QStringLiteral("init"), QStringLiteral("init"), message); }
    int call(const QByteArray& code, const QByteArray& input, QByteArray& sequence, QByteArray& validate,
             QByteArray& output, QByteArray& message) override
    {
        const QString c = regional::FromGbk(code);
        s_.sent.insert(c, input);
        const int rc = answer(QStringLiteral("call:") + c, c, message);
        if (rc < 0)
            return rc;
        if (s_.onCall)
            s_.onCall(c, regional::FromGbk(input));
        sequence = regional::ToGbk(s_.sequence);
        validate = regional::ToGbk(s_.validate);
        output = regional::ToGbk(s_.answers.value(c));
        return rc;
    }
    int confirm(const QByteArray& sequence, const QByteArray& validate, QByteArray& message) override
    {
        return answer(QStringLiteral("confirm:") + regional::FromGbk(sequence) + QLatin1Char('/') +
                          regional::FromGbk(validate),
                      QStringLiteral("confirm"), message);
    }
    int cancel(const QByteArray& sequence, QByteArray& message) override
    {
        return answer(QStringLiteral("cancel:") + regional::FromGbk(sequence), QStringLiteral("cancel"), message);
    }
    int uncertainTrades(const QByteArray& condition, QByteArray& output, QByteArray& message) override
    {
        const int rc = answer(QStringLiteral("uncertain:") + regional::FromGbk(condition), QStringLiteral("uncertain"),
                              message);
        if (rc >= 0)
            output = regional::ToGbk(s_.uncertain);
        return rc;
    }
    void destroy() override { s_.calls << QStringLiteral("destroy"); }

private:
    int answer(const QString& call, const QString& key, QByteArray& message)
    {
        s_.calls << call;
        if (s_.refused.contains(key)) {
            message = regional::ToGbk(s_.refused.value(key));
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
        TFormYB_Yinhai::SetInterfaceFactory([&s](QString& reason) -> std::unique_ptr<yinhai::Interface> {
            if (!s.reason.isEmpty()) {
                reason = s.reason;
                return nullptr;
            }
            ++s.objects;
            return std::make_unique<StandIn>(s);
        });
    }
    ~InPlace() { TFormYB_Yinhai::SetInterfaceFactory({}); }
};

}  // namespace yinhaitest
