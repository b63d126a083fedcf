// The 东软(重庆) library for the tests, in its place: every transaction recorded as its GBK bytes and
// decoded, answers per transaction code from a script (a list is taken one call at a time, its
// last answer kept), INIT's result, and a negative result of a code's call.
#pragma once

#include "NeuSoftInterface.h"
#include "RegionalText.h"
#include "YB_NeuSoftForm.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

namespace neusofttest {

struct Script {
    int objects = 0;
    int inits = 0;
    int initResult = 0;
    QList<QByteArray> sent;                // every input as it came
    QMap<QString, QStringList> answers;    // per code, the whole answer with its status
    QMap<QString, int> failing;            // per code, a negative result
    QString reason;                        // with it, no object can be made
    QStringList inputs() const
    {
        QStringList all;
        for (const QByteArray& b : sent)
            all << regional::FromGbk(b);
        return all;
    }
    QStringList codes() const
    {
        QStringList all;
        for (const QString& i : inputs())
            all << i.section(QLatin1Char('|'), 0, 0);
        return all;
    }
};

class StandIn : public neusoft::Interface {
public:
    explicit StandIn(Script& s) : s_(s) {}
    int init() override
    {
        ++s_.inits;
        return s_.initResult;
    }
    int business(const QByteArray& input, QByteArray& output) override
    {
        s_.sent << input;
        const QString code = regional::FromGbk(input).section(QLatin1Char('|'), 0, 0);
        if (s_.failing.contains(code))
            return s_.failing.value(code);
        QStringList& list = s_.answers[code];
        const QString answer = list.isEmpty() ? QStringLiteral("1|") : list.size() > 1 ? list.takeFirst() : list.first();
        output = regional::ToGbk(answer);
        return 0;
    }

private:
    Script& s_;
};

struct InPlace {
    explicit InPlace(Script& s)
    {
        TFormYB_NeuSoft::SetInterfaceFactory([&s](QString& reason) -> std::unique_ptr<neusoft::Interface> {
            if (!s.reason.isEmpty()) {
                reason = s.reason;
                return nullptr;
            }
            ++s.objects;
            return std::make_unique<StandIn>(s);
        });
    }
    ~InPlace() { TFormYB_NeuSoft::SetInterfaceFactory({}); }
};

}  // namespace neusofttest
