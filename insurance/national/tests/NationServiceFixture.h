// The national service over a logged-in data module, its Ferrox stand-in and a province double
// that opens every reader; the readers that have a test mode answer the [YB] test values.
#pragma once

#include "NationFixture.h"
#include "YB_NationService.h"

#include "base/IniFile.h"

#include <QWidget>

namespace nationtest {

inline const QString kTestCertNo = QStringLiteral("420105199001011234");

class NationServiceTest : public NationTest {
protected:
    using NationTest::NationTest;
    void SetUp() override
    {
        NationTest::SetUp();
        owner = std::make_unique<QWidget>();
        dm->IniDefault->WriteBool(QStringLiteral("YB"), QStringLiteral("IsTest"), true);
        dm->IniDefault->WriteString(QStringLiteral("YB"), QStringLiteral("CertNo"), kTestCertNo);
        dm->IniDefault->WriteString(QStringLiteral("YB"), QStringLiteral("CardNo"), QStringLiteral("K0001"));
        dm->IniDefault->WriteString(QStringLiteral("YB"), QStringLiteral("CardSn"), QStringLiteral("SN0001"));
        dm->IniDefault->WriteString(QStringLiteral("YB"), QStringLiteral("PsnName"), QStringLiteral("测试王"));
        renewService();
    }
    void TearDown() override
    {
        service.reset();
        owner.reset();
        NationTest::TearDown();
    }
    // A new service on the current settings, signed in already.
    void renewService()
    {
        service = std::make_unique<TYB_NationService>(*dm, province);
        service->Api->SignNo = QStringLiteral("S1");
        service->Api->AskPassword = [](const QString&, const QString&, QString& value) {
            value = QStringLiteral("123456");
            return true;
        };
    }
    std::unique_ptr<QWidget> owner;
    std::unique_ptr<TYB_NationService> service;
};

}  // namespace nationtest
