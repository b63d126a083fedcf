// The platform client of a logged-in data module, its Ferrox stand-in on 127.0.0.1 and a
// province-interface double that records what it was asked to open and send.
#pragma once

#include "YB_NationApi.h"

#include "base/Passwords.h"
#include "net/Http.h"
#include "session/DMForm.h"
#include "FakeNationPeer.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace nationtest {

struct Opening {
    nation::ReaderKind reader;
    QString initText;
};

struct Sent {
    nation::TransportKind transport;
    QString infno;
    QJsonObject message;
};

class RecordingProvince : public nation::ProvinceInterfaces {
public:
    Opened Open(nation::ReaderKind reader, const QString& initText) override
    {
        openings.append({reader, initText});
        if (!raise.isEmpty())
            throw std::runtime_error(raise.toStdString());
        if (opens)
            return Opened{true, {}, {}};
        return ProvinceInterfaces::Open(reader, initText);
    }
    QJsonObject Call(nation::TransportKind transport, const QString& infno, const QJsonObject& message,
                     nation::Delivery& delivery) override
    {
        sent.append({transport, infno, message});
        if (answer.isEmpty())
            return ProvinceInterfaces::Call(transport, infno, message, delivery);
        delivery = nation::Delivery::Answered;
        return answer;
    }
    void ReleaseSichuan() override { ++sichuanReleases; }
    bool opens = true;
    int sichuanReleases = 0;
    QString raise;       // set: opening throws with this text
    QJsonObject answer;  // empty: the default's refusal
    QList<Opening> openings;
    QList<Sent> sent;
};

// The settings of an institution that passes the settings check in most districts.
inline void completeSettings(SystemSettings& s, const QString& serviceAddress)
{
    s.YB_UserId = QStringLiteral("H42010500001");
    s.YB_UserName = QStringLiteral("测试大药房");
    s.YB_CenterCode = QStringLiteral("420105|武汉");
    s.YB_District = QStringLiteral("浙江");
    s.YB_AppId = QStringLiteral("app1");
    s.YB_Secret = QStringLiteral("s&e=c+r t");
    s.YB_CardAddress = QStringLiteral("10.0.0.5:8080");
    s.YB_ECCodeAddress = QStringLiteral("http://ec.example/api?x=1&y=2");
    s.YB_ServiceAddress = serviceAddress;
    s.YB_TradeType = QStringLiteral("旧");
    s.YB_WriteLog = false;
    s.YB_UserType = QStringLiteral("1");
}

class NationTest : public ::testing::Test {
protected:
    explicit NationTest(testkit::Contents contents = testkit::Contents::Empty, db::Kind kind = db::Kind::SQLite)
        : database(kind, contents)
    {
    }
    void SetUp() override
    {
        SecretBox::SetKeyFile(QDir(keys.path()).filePath(QStringLiteral("secret.key")));
        before = net::Transport();
        net::Transport().connectTimeoutMs = 2000;
        net::Transport().timeoutMs = 3000;
        dm = folder.makeDataModule();
        dm->MainConnection.open(database.params());
        dm->LoginName = QStringLiteral("zhangsan");
        dm->OperatorCode = QStringLiteral("0007");
        dm->OperatorName = QStringLiteral("张三");
        dm->OperatorDept = QStringLiteral("01");
        dm->DeptRights = QStringLiteral("01,02");
        completeSettings(dm->Settings, peer.address());
        province = std::make_shared<RecordingProvince>();
        api = std::make_unique<TYB_NationApi>(*dm, province);
    }
    void TearDown() override
    {
        api.reset();
        dm->MainConnection.close();
        dm.reset();
        net::Transport() = before;
        SecretBox::SetKeyFile({});
    }
    // A fresh object on the current settings (the settings check latches once passed).
    void renew() { api = std::make_unique<TYB_NationApi>(*dm, province); }
    SystemSettings& settings() { return dm->Settings; }

    QTemporaryDir keys;
    testkit::ProgramFolder folder;
    testkit::TestDatabase database;
    std::unique_ptr<TFormDM> dm;
    testkit::ScriptedPrompter prompter;
    testkit::FakeNationPeer peer;
    std::shared_ptr<RecordingProvince> province;
    std::unique_ptr<TYB_NationApi> api;
    net::TransportOptions before;
};

// The platform client on an account set of each kind (the system tables, empty), with its real
// province interfaces.
class NationOnBothKinds : public testkit::BothKinds {
protected:
    NationOnBothKinds() : testkit::BothKinds(testkit::Contents::SystemTables) {}
    void prepare() override
    {
        SecretBox::SetKeyFile(QDir(keys.path()).filePath(QStringLiteral("secret.key")));
        dm = folder.makeDataModule();
        dm->MainConnection.open(database().params());
        dm->OperatorCode = QStringLiteral("0007");
        completeSettings(dm->Settings, peer.address());
        api = std::make_unique<TYB_NationApi>(*dm);
    }
    void TearDown() override
    {
        api.reset();
        if (dm)
            dm->MainConnection.close();
        dm.reset();
        SecretBox::SetKeyFile({});
        testkit::BothKinds::TearDown();
    }
    QTemporaryDir keys;
    testkit::ProgramFolder folder;
    std::unique_ptr<TFormDM> dm;
    testkit::ScriptedPrompter prompter;
    testkit::FakeNationPeer peer;
    std::unique_ptr<TYB_NationApi> api;
};

inline QString code(const QJsonObject& o) { return o.value(QStringLiteral("code")).toString(); }
inline QString message(const QJsonObject& o) { return o.value(QStringLiteral("message")).toString(); }
inline std::string show(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace nationtest
