/*
 * Checks how the account-set window turns a dynamic server name into an address by asking a cloud
 * service, played here by a fake peer. The fixture enters one server row through the window's own
 * controls; each test then scripts the reply to GetServerDynIp and starts a lookup. One test shows
 * the address with Ctrl+/, the other opens a PostgreSQL connection and therefore needs a
 * configured server. Both also cover replies that give no address.
 */
#include "AccountSetMaintenance.h"
#include "session/AccountSetFiles.h"
#include "session/DMForm.h"
#include "FakeWebPeer.h"
#include "net/ApiService.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "ZT_SetupForm.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The account-set window over a list with one server row named by a dynamic name whose cloud
// is a fake peer.
struct DynamicServerRow {
    // Order matters: members are built from top to bottom, and folder must exist before it can
    // make dm.
    testkit::ProgramFolder folder;
    std::unique_ptr<TFormDM> dm = folder.makeDataModule();
    testkit::ScriptedPrompter prompter;
    testkit::FakeWebPeer cloud;
    std::unique_ptr<TFormZT_Setup> form;
    // The fallback port lets the Ctrl+/ test run with no PostgreSQL configured, as it only
    // displays the number.
    QString port = QString::number(testkit::postgresConfigured() ? testkit::postgresParams("postgres").port : 5432);

    DynamicServerRow()
    {
        QDir().mkpath(AccountSetFiles::DataFolder(folder.path()));
        dm->ZTConnection.open(AccountSetFiles::FileParams(AccountSetFiles::ZtFileName(folder.path())));
        AccountSetMaintenance::CreateZtDatabase(dm->ZTConnection, Catalogue::builtIn());
        dm->SessionDate = QDate(2024, 3, 5);
        dm->IniDefault->WriteString("Install", "CloudScheme", "http://");
        // The 3 matches the row's cLineNo, so the lookup goes to ip.line3.test, which the ".test"
        // route hands to the fake peer.
        dm->IniDefault->WriteString("Install", "CloudDomain3", ".line3.test");
        cloud.route(".test");
        form = std::make_unique<TFormZT_Setup>();
        form->show();
        form->btInsert->click();
        type(form->DBEdit_ZTMC, QStringLiteral("总店"));
        QAbstractItemModel* m = form->DBGridEh1->model();
        m->setData(m->index(0, AccountSetModel::cServer), Qt::Checked, Qt::CheckStateRole);
        m->setData(m->index(0, AccountSetModel::cLineNo), 3, Qt::EditRole);
        // Mixed case on purpose: the text splits at the comma, and the name reaches the cloud as
        // compCode=chain.top.
        type(form->DBEdit_ServerName, "Chain.TOP," + port);
        type(form->DBEdit_UserID, testkit::postgresConfigured() ? testkit::postgresParams("postgres").user : "postgres");
        type(form->DBEdit_DBName2, "postgres");
    }
    ~DynamicServerRow()
    {
        // Members are destroyed only after this body, so without the reset the form would still be
        // alive when its connection closes.
        form.reset();
        dm->MainConnection.close();
    }
    // setText() does not emit editingFinished, so the signal is sent by hand to make the form take
    // the value as if typed.
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->setText(text);
        Q_EMIT edit->editingFinished();
    }
};

}  // namespace

TEST(ZtSetupDynamicServer, CtrlSlashShowsTheServersAddress)
{
    DynamicServerRow f;
    // Confirms that the grid edit reached the row, since the host checked below depends on it.
    ASSERT_EQ(f.form->list().row(0).LineNo, 3);
    f.cloud.answerJson("/api/erp/GetServerDynIp", R"({"code":200,"data":"10.8.0.2"})");
    f.prompter.clear();
    QTest::keyClick(f.form.get(), Qt::Key_Slash, Qt::ControlModifier);
    ASSERT_EQ(f.prompter.count(), 1);
    EXPECT_EQ(f.prompter.last().text, QStringLiteral("您的服务器IP:10.8.0.2,") + f.port);
    EXPECT_EQ(f.cloud.last().host, "ip.line3.test");  // the row's service line
    EXPECT_EQ(f.cloud.last().query, "compCode=chain.top");

    f.cloud.answerJson("/api/erp/GetServerDynIp", R"({"code":500,"message":"none"})");
    QTest::keyClick(f.form.get(), Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_EQ(f.prompter.last().text, DynamicServerFailureText("chain.top," + f.port));
}

TEST(ZtSetupDynamicServer, TheConnectionStepConnectsToTheResolvedServer)
{
    REQUIRE_POSTGRES();
    DynamicServerRow f;
    f.cloud.answerJson("/api/erp/GetServerDynIp", R"({"code":200,"data":"127.0.0.1"})");
    f.prompter.clear();
    EXPECT_TRUE(f.form->ConnectSqlServer(0)) << f.prompter.texts().join("\n").toStdString();
    EXPECT_TRUE(f.dm->MainConnection.isOpen());
    // Counts from the fixture's start, so entering the row asked nothing and connecting asked
    // once.
    EXPECT_EQ(f.cloud.requests().size(), 1);

    f.cloud.answerJson("/api/erp/GetServerDynIp", "not json");
    EXPECT_FALSE(f.form->ConnectSqlServer(0));
    EXPECT_EQ(f.prompter.last().text, DynamicServerFailureText("chain.top," + f.port));
    // The connection opened above must not survive a failed lookup, or later work would run
    // against the earlier server.
    EXPECT_FALSE(f.dm->MainConnection.isOpen());

    // Here 500 is the reply itself, not a code inside a JSON body, and the message is the general
    // connection failure instead of DynamicServerFailureText.
    f.cloud.answer("/api/erp/GetServerDynIp", testkit::ScriptedReply{500});
    EXPECT_FALSE(f.form->ConnectSqlServer(0));
    EXPECT_TRUE(f.prompter.last().text.startsWith(QStringLiteral("数据库链接失败！"))) << f.prompter.last().text.toStdString();
}
