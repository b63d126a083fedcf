// Tests on both kinds that need the data module logged in to the test's account set: a program
// folder, the module on it with its connection open (closed before the database goes), and the
// scripted prompter.
#pragma once

#include "session/DMForm.h"
#include "base/IniFile.h"
#include "FakeWebPeer.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include <memory>

namespace testkit {

class DataModuleTest : public BothKinds {
protected:
    explicit DataModuleTest(Contents contents = Contents::BaseData, QString login = QStringLiteral("admin"),
                            QString operatorCode = QStringLiteral("admin"))
        : BothKinds(contents), login_(std::move(login)), operator_(std::move(operatorCode))
    {
    }
    void prepare() override
    {
        dm = folder.makeDataModule();
        dm->MainConnection.open(database().params());
        dm->LoginName = login_;
        dm->OperatorCode = operator_;
    }
    void TearDown() override
    {
        if (dm)
            dm->MainConnection.close();
        dm.reset();
        BothKinds::TearDown();
    }
    // The set's cloud lines (plain http, ".line1.test" … ".line5.test") routed to the fake peer, and
    // the traceability platform's enterprise.
    void useFakeCloud(FakeWebPeer& peer)
    {
        peer.route(QStringLiteral(".test"));
        dm->IniDefault->WriteString(QStringLiteral("Install"), QStringLiteral("CloudScheme"), QStringLiteral("http://"));
        for (int i = 1; i <= 5; ++i)
            dm->IniDefault->WriteString(QStringLiteral("Install"), QStringLiteral("CloudDomain%1").arg(i),
                                        QStringLiteral(".line%1.test").arg(i));
        dm->Settings.Alihealth_EntId = QStringLiteral("ali7");
    }

    ProgramFolder folder;
    std::unique_ptr<TFormDM> dm;
    ScriptedPrompter prompter;

private:
    QString login_;
    QString operator_;
};

}  // namespace testkit
