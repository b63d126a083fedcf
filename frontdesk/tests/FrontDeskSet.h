// Tests of the front desk on both kinds: a program folder whose account-set list holds the test's
// database as its default set "测试账套", and the data module logged in there as the
// administrator (with the default password), as the start-up leaves it.
#pragma once

#include "AccountSetMaintenance.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "app/Login.h"
#include "catalogue/Catalogue.h"
#include "session/AccountSetFiles.h"
#include "session/AccountSetList.h"
#include "session/DMForm.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

namespace frontdesk_test {

class FrontDeskSet : public testkit::BothKinds {
protected:
    FrontDeskSet() : BothKinds(testkit::Contents::BaseData) {}
    void prepare() override
    {
        dm = folder.makeDataModule();
        // The list of account sets beside the program, holding this test's set.
        QDir().mkpath(AccountSetFiles::DataFolder(folder.path()));
        dm->ZTConnection.open(AccountSetFiles::FileParams(AccountSetFiles::ZtFileName(folder.path())));
        AccountSetMaintenance::CreateZtDatabase(dm->ZTConnection, Catalogue::builtIn());
        AccountSetList list(dm->ZTConnection);
        list.Load();
        list.Append(QDate(2024, 5, 6));
        AccountSetRow r = list.row(0);
        r.MC = QStringLiteral("测试账套");
        r.Default = 1;
        r.ZTType = 1;
        if (GetParam() == db::Kind::SQLite) {
            r.DBType = 0;
            r.DBName1 = database().params().file;
        } else {
            r.DBType = 1;
            r.ServerName = database().params().host + "," + QString::number(database().params().port);
            r.UserID = database().params().user;
            r.DBName2 = database().params().database;
        }
        list.Update(0, r);
        dm->ZTConnection.close();
        row = r;
        logIn();
    }
    void logIn()
    {
        LoginService login(*dm);
        ASSERT_FALSE(login.ConnectAccountSet(row, 0).has_value());
        ASSERT_EQ(login.CheckOperator("admin", "649").result, LoginService::Check::Ok);
        dm->ComputerName = QStringLiteral("till-1");
        dm->LoadSystemSettings();
    }
    void TearDown() override
    {
        if (dm) {
            dm->MainConnection.close();
            dm->ZTConnection.close();
        }
        dm.reset();
        BothKinds::TearDown();
    }
    // The system log's texts, oldest first, read on the test's own connection.
    QStringList log()
    {
        QStringList out;
        db::Query q(conn(), "select CONTENT from GG_LOG order by ID");
        q.exec();
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    testkit::ProgramFolder folder;
    std::unique_ptr<TFormDM> dm;
    testkit::ScriptedPrompter prompter;
    AccountSetRow row;
};

}  // namespace frontdesk_test
