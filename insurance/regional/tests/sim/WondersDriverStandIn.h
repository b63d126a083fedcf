// The 万达 card driver for the tests, in the library's place: every call recorded with its input
// (decoded from GBK), the 15 card values and the verify code answered from a script, a call
// refused with the buffer's reason, or no driver at all.
#pragma once

#include "RegionalText.h"
#include "YB_WondersForm.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace wonderstest {

struct DriverScript {
    QStringList calls;  // "iReadCardBas(1,XX001|…|)", "iVerifyCode(MZ001|…|)"
    QStringList card{"330100", "SSN", "CARDNO", "CARDID", "张三", "RESET", "2.0", "20200101", "20300101", "TERM",
                     "DEV-11", "PSAM-12", "MED-13", "FACTOR-14", "V1.5"};
    QString verify = QStringLiteral("PSAM-R|FACTOR-R|V2.0");
    int refuseReadAt = 0;  // the n-th reading (from 1) answers -1 with "卡片未插入"; 0 none
    bool refuseVerify = false;
    bool missing = false;  // no driver can be made
    int readings() const { return int(calls.filter(QStringLiteral("iReadCardBas")).size()); }
};

class DriverStandIn : public wonders::CardDriver {
public:
    explicit DriverStandIn(DriverScript& s) : s_(s) {}
    int readCardBas(int type, const QByteArray& input, QByteArray& output) override
    {
        s_.calls << QStringLiteral("iReadCardBas(%1,%2)").arg(type).arg(regional::FromGbk(input));
        if (s_.refuseReadAt == s_.readings()) {
            output = regional::ToGbk(QStringLiteral("卡片未插入"));
            return -1;
        }
        output = regional::ToGbk(s_.card.join(u'|'));
        return 0;
    }
    int verifyCode(const QByteArray& input, QByteArray& output) override
    {
        s_.calls << QStringLiteral("iVerifyCode(%1)").arg(regional::FromGbk(input));
        if (s_.refuseVerify) {
            output.clear();
            return 1;
        }
        output = regional::ToGbk(s_.verify);
        return 0;
    }

private:
    DriverScript& s_;
};

// Installs the stand-in for the life of the object.
class DriverInPlace {
public:
    explicit DriverInPlace(DriverScript& s)
    {
        TFormYB_Wonders::SetDriverFactory([&s](QString& reason) -> std::unique_ptr<wonders::CardDriver> {
            if (s.missing) {
                reason = QStringLiteral("missing");
                return nullptr;
            }
            return std::make_unique<DriverStandIn>(s);
        });
    }
    ~DriverInPlace() { TFormYB_Wonders::SetDriverFactory({}); }
};

}  // namespace wonderstest
