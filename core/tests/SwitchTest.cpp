// Another operator takes over, and the session moves to another account set, while the program runs.
#include "AccountSetMaintenance.h"
#include "app/ChangeZTForm.h"
#include "app/Login.h"
#include "app/MainForm.h"
#include "app/ReLoginForm.h"
#include "base/Passwords.h"
#include "FakeWebPeer.h"
#include "net/ApiService.h"
#include "Modal.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "session/AccountSetFiles.h"
#include "session/DMForm.h"
#include "ui/InputQueryForm.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using testkit::ScriptedPrompter;

namespace {

db::Kind otherKind(db::Kind k) { return k == db::Kind::SQLite ? db::Kind::PostgreSQL : db::Kind::SQLite; }

// The list's row of a test database.
AccountSetRow rowOf(AccountSetRow r, const testkit::TestDatabase& d)
{
    if (d.kind() == db::Kind::SQLite) {
        r.DBType = 0;
        r.DBName1 = d.params().file;
    } else {
        r.DBType = 1;
        r.ServerName = d.params().host + "," + QString::number(d.params().port);
        r.UserID = d.params().user;
        r.DBName2 = d.params().database;
    }
    return r;
}

// Logged in as the administrator on "测试账套" (the test's kind, second in the list). The list also
// holds "旧账套", whose file is missing, and "另一账套" on the other kind. Operators of the set:
// zhang (own customer K9, the cost right), li (stopped), wang (bound to another computer), sun
// (in the clinic section 0101 of store 01), and zhao (no customer of his own).
class SwitchTest : public testkit::BothKinds {
protected:
    SwitchTest() : BothKinds(testkit::Contents::BaseData) {}
    void prepare() override
    {
        REQUIRE_POSTGRES();
        other = std::make_unique<testkit::TestDatabase>(otherKind(GetParam()), testkit::Contents::BaseData);
        dm = folder.makeDataModule();
        QDir().mkpath(AccountSetFiles::DataFolder(folder.path()));
        dm->ZTConnection.open(AccountSetFiles::FileParams(AccountSetFiles::ZtFileName(folder.path())));
        AccountSetMaintenance::CreateZtDatabase(dm->ZTConnection, Catalogue::builtIn());
        AccountSetList list(dm->ZTConnection);
        list.Load();
        for (int i = 0; i < 3; ++i)
            list.Append(QDate(2024, 5, 6));
        AccountSetRow gone = list.row(0);
        gone.MC = QStringLiteral("旧账套");
        gone.DBName1 = "nowhere";
        list.Update(0, gone);
        AccountSetRow mine = rowOf(list.row(1), database());
        mine.MC = QStringLiteral("测试账套");
        mine.Default = 1;
        list.Update(1, mine);
        AccountSetRow theirs = rowOf(list.row(2), *other);
        theirs.MC = QStringLiteral("另一账套");
        list.Update(2, theirs);
        sets = list.rows();

        const QString limit = conn().dialect().identifier("LIMIT");
        db::exec(conn(), "update GG_XTBL set DEFAULT_KH='K0', AdminPassword=:h", {{"h", Passwords::Hash("649")}});
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, LX, QY_FLAG) values ('01', '一店', '*', '自营', 'T'), "
                         "('0101', '门诊', '01', '科室', 'T'), ('02', '加盟店', '*', '加盟', 'T')");
        db::exec(conn(), "insert into BM_YG (BM, ID, MC, DLMC, BMBM, QY_FLAG, MM, MRKH, QX_CD, QX_DJ, QX_BM, QX_QT) values "
                         "('0101', '7', '张三', 'zhang', '02', 'T', :pw, 'K9', '''XS_XSD''', '''XSD1''', '''01''', '''SEE_CB''')",
                 {{"pw", Passwords::Hash("pw1")}});
        db::exec(conn(), "insert into BM_YG (BM, MC, DLMC, QY_FLAG, MM) values ('0102', '李四', 'li', 'F', '')");
        db::exec(conn(), "insert into BM_YG (BM, MC, DLMC, QY_FLAG, MM, " + limit + ", COMPUTER_NAME) values "
                         "('0103', '王五', 'wang', 'T', '', '1', 'till-9')");
        db::exec(conn(), "insert into BM_YG (BM, ID, MC, DLMC, BMBM, QY_FLAG, MM, QX_QT) values "
                         "('0104', '8', '孙七', 'sun', '0101', 'T', '', ''), ('0105', '9', '赵六', 'zhao', '01', 'T', 'z', '')");
        db::exec(other->conn(), "insert into BM_YG (BM, ID, MC, DLMC, QY_FLAG, MM, QX_CD) values "
                                "('0201', '3', '钱八', 'qian', 'T', 'q', '''XT_Backup'',''XT_ChangeZT''')");

        LoginService login(*dm);
        ASSERT_FALSE(login.ConnectAccountSet(sets[1], 1).has_value());
        ASSERT_EQ(login.CheckOperator("admin", "649").result, LoginService::Check::Ok);
        dm->ComputerName = "till-1";
        dm->LoadSystemSettings();
    }
    void TearDown() override
    {
        if (dm) {
            dm->MainConnection.close();
            dm->ZTConnection.close();
        }
        dm.reset();
        other.reset();
        BothKinds::TearDown();
    }
    // The log's entries of this test, oldest first: "code content".
    QStringList log()
    {
        QStringList out;
        db::Query q(dm->MainConnection, "select BM, CONTENT from GG_LOG order by ID");
        q.exec();
        while (q.next())
            out << q.value(0).toString() + " " + q.value(1).toString();
        return out;
    }
    // Types into the user switch and presses 确定 for each password in turn.
    void relogin(TFormReLogin& w, const QString& name, const QStringList& passwords)
    {
        w.LabeledEdit1->setText(name);
        for (const QString& p : passwords) {
            w.LabeledEdit2->setText(p);
            w.BitBtn1->click();
        }
    }

    testkit::ProgramFolder folder;
    std::unique_ptr<testkit::TestDatabase> other;
    std::unique_ptr<TFormDM> dm;
    ScriptedPrompter prompter;
    QList<AccountSetRow> sets;
};

}  // namespace

// Who takes over through the user switch, and what follows the operator in the login state.
TEST_P(SwitchTest, TheUserSwitchPutsTheOperatorIntoTheSession)
{
    const struct {
        const char* name;
        const char* password;
        const char* code;
        const char* id;
        const char* operatorName;
        const char* dept;        // after the clinic section is mapped to its store
        const char* clinic;      // the clinic section, if any
        const char* customer;    // the default customer
        bool hideCost;
        bool franchise;
    } cases[] = {
        {"zhang", "pw1", "0101", "7", "张三", "02", "", "K9", false, true},
        {"0104", "", "0104", "8", "孙七", "01", "0101", "K0", true, false},  // by code; no customer of his own
        {"ADMIN", "649", "0000", "", "管理员", "", "", "K0", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFormReLogin w(nullptr, *dm);
        relogin(w, c.name, {c.password});
        ASSERT_EQ(w.result(), QDialog::Accepted) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(dm->OperatorCode, c.code);
        EXPECT_EQ(dm->OperatorId, c.id);
        EXPECT_EQ(dm->OperatorName, c.operatorName);
        EXPECT_EQ(dm->OperatorDept, c.dept);
        EXPECT_EQ(dm->Settings.OperatorClinicDept, c.clinic);
        EXPECT_EQ(dm->Settings.DEFAULT_KH, c.customer);
        EXPECT_EQ(dm->Settings.HideCost, c.hideCost);
        EXPECT_EQ(dm->Settings.IsFranchiseDept, c.franchise);
        EXPECT_TRUE(Passwords::Verify(c.password, dm->LoginPasswordHash));
    }
    EXPECT_EQ(dm->LoginName, "admin");
    EXPECT_TRUE(dm->IsAdmin());
    EXPECT_EQ(prompter.count(), 0);

    // The rights texts are the operator's own.
    TFormReLogin w(nullptr, *dm);
    relogin(w, "zhang", {"pw1"});
    EXPECT_EQ(dm->LoginName, "zhang");
    EXPECT_EQ(dm->MenuRights, "'XS_XSD'");
    EXPECT_EQ(dm->BillRights, "'XSD1'");
    EXPECT_EQ(dm->DeptRights, "'01'");
    EXPECT_EQ(dm->OtherRights, "'SEE_CB'");

    // Each switch logs the leaving operator out, then the new one in.
    EXPECT_EQ(log(), QStringList({"0000 退出[后台]", "0101 进入[后台]", "0101 退出[后台]", "0104 进入[后台]", "0104 退出[后台]",
                                  "0000 进入[后台]", "0000 退出[后台]", "0101 进入[后台]"}));
}

// Refusals keep the window open and the session as it was; the third wrong password gives up.
TEST_P(SwitchTest, TheUserSwitchRefusesAndGivesUpAfterThreeWrongPasswords)
{
    const struct {
        const char* name;
        const char* text;
        const char* caption;
    } refusals[] = {
        {"nobody", "[登录名称]不存在,请重新填写!", "提示："},
        {"' or '1'='1", "[登录名称]不存在,请重新填写!", "提示："},
        {"li", "员工[李四]已停止使用!", "提示："},
        {"wang", "员工[王五]必须在名称为till-9的电脑中登录!", "提示："},
        {"zhang", "[登录密码]不正确,请重新填写!", "提示"},
    };
    TFormReLogin w(nullptr, *dm);
    w.show();
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        prompter.clear();
        relogin(w, r.name, {"bad"});
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.last().text, QString::fromUtf8(r.text));
        EXPECT_EQ(prompter.last().caption, QString::fromUtf8(r.caption));
        EXPECT_TRUE(w.isVisible());
    }
    EXPECT_EQ(w.FailedAttempts(), 1);

    // The second wrong password is told; the right one then goes through.
    prompter.clear();
    relogin(w, "zhang", {"bad", "pw1"});
    EXPECT_EQ(prompter.texts(), QStringList({"[登录密码]不正确,请重新填写!"}));
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(dm->OperatorCode, "0101");

    // A new window counts afresh: three wrong passwords close it, the operator and settings stay.
    TFormReLogin again(nullptr, *dm);
    again.show();
    prompter.clear();
    relogin(again, "zhao", {"a", "b", "c"});
    EXPECT_EQ(again.result(), QDialog::Rejected);
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(prompter.count(), 2);
    EXPECT_EQ(dm->OperatorCode, "0101");
    EXPECT_EQ(dm->Settings.DEFAULT_KH, "K9");
    EXPECT_EQ(dm->OtherRights, "'SEE_CB'");
    EXPECT_FALSE(dm->Settings.HideCost);

    // An empty name is asked for.
    TFormReLogin empty(nullptr, *dm);
    prompter.clear();
    relogin(empty, "", {"x"});
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("登录名称")));
    EXPECT_EQ(empty.FailedAttempts(), 0);
}

// A switch to "admin" on a set whose administrator has no password sets it first (typed twice).
TEST_P(SwitchTest, TheUserSwitchToAnAdministratorWithoutAPasswordSetsOne)
{
    db::exec(conn(), "update GG_XTBL set AdminPassword=NULL");
    TFormReLogin w(nullptr, *dm);
    relogin(w, "zhang", {"pw1"});
    ASSERT_EQ(dm->LoginName, "zhang");
    QStringList prompts;
    const auto answer = [&](const QString& typed, const std::function<void()>& then) {
        testkit::onNextModal([&prompts, typed, then](QWidget* d) {
            auto* q = qobject_cast<TFormInputQuery*>(d);
            ASSERT_NE(q, nullptr);
            prompts << q->Label1->text();
            if (then)
                then();
            q->Edit1->setText(typed);
            q->btOK->click();
        });
    };
    answer("adm-new", [&] { answer("adm-new", {}); });
    TFormReLogin toAdmin(nullptr, *dm);
    relogin(toAdmin, "admin", {"649"});
    EXPECT_EQ(prompts, QStringList({QStringLiteral("管理员的登录密码尚未设置，请输入新密码："), QStringLiteral("请再次输入新密码：")}));
    ASSERT_EQ(toAdmin.result(), QDialog::Accepted) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(dm->LoginName, "admin");
    EXPECT_TRUE(Passwords::Verify("adm-new", db::scalar(conn(), "select AdminPassword from GG_XTBL").toString()));
    EXPECT_EQ(LoginService(*dm).FindOperator(conn(), "admin", "649").result, LoginService::Check::WrongPassword);
}

// To the set on the other kind and back: the session's connection, the set's values, the machine
// code as the login gives it, and the operator checked on the new set.
TEST_P(SwitchTest, TheSetSwitchMovesTheSessionAcrossKindsAndBack)
{
    {
        TFormChangeZT w(nullptr, *dm);
        EXPECT_EQ(w.ComboBox_ZT->currentText(), QStringLiteral("测试账套"));
        EXPECT_EQ(w.Edit_LoginName->text(), "admin");
        EXPECT_TRUE(w.Edit_Password->text().isEmpty()) << "no password is kept to fill in";
        w.show();
        EXPECT_EQ(w.focusWidget(), w.Edit_Password) << "what is left to type";
        w.ComboBox_ZT->setCurrentIndex(w.ComboBox_ZT->findText(QStringLiteral("另一账套")));
        w.Edit_LoginName->setText("qian");
        w.Edit_Password->setText("wrong");
        w.btLogin->click();
        EXPECT_EQ(prompter.texts(), QStringList({"[登录密码]不正确,请重新填写!"}));
        EXPECT_EQ(dm->MainConnection.kind(), GetParam()) << "nothing changes before the operator is checked";
        EXPECT_EQ(dm->OperatorCode, "0000");
        w.Edit_Password->setText("q");
        w.btLogin->click();
        ASSERT_EQ(w.SwitchResult(), 2) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    EXPECT_EQ(dm->MainConnection.kind(), otherKind(GetParam()));
    EXPECT_EQ(db::scalar(dm->MainConnection, "select MC from BM_YG where BM='0201'").toString(), QStringLiteral("钱八"));
    EXPECT_EQ(dm->AccountSetName, QStringLiteral("另一账套"));
    EXPECT_EQ(dm->DBType, sets[2].DBType);
    EXPECT_EQ(dm->MachineCode, QString::number(sets[2].DBType) + "2");
    EXPECT_EQ(dm->OperatorCode, "0201");
    EXPECT_EQ(dm->LoginName, "qian");
    EXPECT_EQ(dm->DatabaseName, sets[2].DBType == 0 ? sets[2].DBName1 : sets[2].DBName2);

    {
        TFormChangeZT back(nullptr, *dm);
        back.Edit_LoginName->setText("admin");
        back.Edit_Password->setText("649");
        back.btLogin->click();
        ASSERT_EQ(back.SwitchResult(), 2) << prompter.texts().join("|").toStdString();
    }
    EXPECT_EQ(dm->MainConnection.kind(), GetParam());
    EXPECT_EQ(dm->AccountSetName, QStringLiteral("测试账套"));
    EXPECT_EQ(dm->MachineCode, QString::number(sets[1].DBType) + "1");
    EXPECT_TRUE(dm->IsAdmin());
    EXPECT_EQ(dm->OperatorCode, "0000");
}

// A set that cannot be reached, another choice after it, and the fourth wrong password.
TEST_P(SwitchTest, TheSetSwitchKeepsTheSessionOnFailureAndEndsAfterFourWrongPasswords)
{
    TFormChangeZT w(nullptr, *dm);
    w.show();
    w.ComboBox_ZT->setCurrentIndex(w.ComboBox_ZT->findText(QStringLiteral("旧账套")));
    w.Edit_Password->setText("649");
    w.btLogin->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("不存在"))) << prompter.last().text.toStdString();
    EXPECT_EQ(w.SwitchResult(), 0);
    EXPECT_FALSE(w.Connected());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(dm->AccountSetName, QStringLiteral("测试账套"));
    EXPECT_EQ(db::scalar(dm->MainConnection, "select MC from BM_YG where BM='0101'").toString(), QStringLiteral("张三"))
        << "the session's connection is the one it had";

    // Connected to one set, the choice of another drops that connection.
    w.ComboBox_ZT->setCurrentIndex(w.ComboBox_ZT->findText(QStringLiteral("测试账套")));
    ASSERT_TRUE(w.ConnectAccountSet());
    EXPECT_TRUE(w.Connected());
    w.ComboBox_ZT->setCurrentIndex(w.ComboBox_ZT->findText(QStringLiteral("另一账套")));
    EXPECT_FALSE(w.Connected());

    prompter.clear();
    w.Edit_LoginName->setText("qian");
    for (const char* p : {"1", "2", "3"}) {
        w.Edit_Password->setText(p);
        w.btLogin->click();
    }
    EXPECT_EQ(prompter.count(), 3);
    EXPECT_TRUE(w.isVisible()) << "three wrong passwords do not end it";
    EXPECT_EQ(w.SwitchResult(), 0);
    w.Edit_Password->setText("4");
    w.btLogin->click();
    EXPECT_EQ(prompter.count(), 3);
    EXPECT_EQ(w.SwitchResult(), 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(dm->MainConnection.kind(), GetParam());
    EXPECT_EQ(dm->OperatorCode, "0000");
}

// A server set under a dynamic name is reached at the address the cloud gives; when the cloud
// knows none, the session stays where it was.
TEST_P(SwitchTest, TheSetSwitchResolvesADynamicServerName)
{
    const int serverRow = GetParam() == db::Kind::PostgreSQL ? 1 : 2;
    const QString port = QString::number(testkit::postgresParams("postgres").port);
    AccountSetList list(dm->ZTConnection);
    list.Load();
    AccountSetRow r = list.row(serverRow);
    r.ServerName = "comp.top," + port;
    list.Update(serverRow, r);
    dm->IniDefault->WriteString("Install", "CloudScheme", "http://");
    dm->IniDefault->WriteString("Install", "CloudDomain1", ".cloud.test");
    testkit::FakeWebPeer cloud;
    cloud.route(".test");
    cloud.answerJson("/api/erp/GetServerDynIp", R"({"code":404,"message":"unknown"})");

    TFormChangeZT w(nullptr, *dm);
    w.ComboBox_ZT->setCurrentIndex(w.ComboBox_ZT->findData(serverRow));
    w.Edit_LoginName->setText(serverRow == 1 ? "admin" : "qian");
    w.Edit_Password->setText(serverRow == 1 ? "649" : "q");
    w.btLogin->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, DynamicServerFailureText("comp.top," + port));
    EXPECT_EQ(w.SwitchResult(), 0);
    EXPECT_EQ(db::scalar(dm->MainConnection, "select MC from BM_YG where BM='0101'").toString(), QStringLiteral("张三"));

    cloud.answerJson("/api/erp/GetServerDynIp", R"({"code":200,"message":"","data":"127.0.0.1"})");
    const QString loginServer = dm->DBServerName;
    w.btLogin->click();
    ASSERT_EQ(w.SwitchResult(), 2) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(cloud.last().query, "compCode=comp.top");
    EXPECT_EQ(dm->MainConnection.kind(), db::Kind::PostgreSQL);
    EXPECT_EQ(dm->DBServerName, loginServer) << "the program's login keeps its server";
}

// The chosen set lost between its check and the take-over: the session goes back to its own set.
TEST_P(SwitchTest, ASetLostBeforeTheTakeOverLeavesTheSessionOnItsOwn)
{
    if (otherKind(GetParam()) != db::Kind::SQLite)
        GTEST_SKIP() << "a file set is what can be made to vanish";
    TFormChangeZT w(nullptr, *dm);
    w.show();
    w.ComboBox_ZT->setCurrentIndex(w.ComboBox_ZT->findText(QStringLiteral("另一账套")));
    ASSERT_TRUE(w.ConnectAccountSet());
    const QString file = sets[2].DBName1;
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkdir(file));  // the set's file cannot be opened again
    w.Edit_LoginName->setText("qian");
    w.Edit_Password->setText("q");
    w.btLogin->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("数据库连接失败！"))) << prompter.last().text.toStdString();
    EXPECT_EQ(w.SwitchResult(), 0);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(dm->AccountSetName, QStringLiteral("测试账套"));
    EXPECT_EQ(dm->OperatorCode, "0000");
    EXPECT_EQ(dm->MainConnection.kind(), GetParam());
    EXPECT_EQ(db::scalar(dm->MainConnection, "select MC from BM_YG where BM='0101'").toString(), QStringLiteral("张三"));
    QDir().rmdir(file);
}

// The menus follow the user switch, and stay as they were when it gives up.
TEST_P(SwitchTest, TheMenusFollowTheUserSwitch)
{
    RegisterSwitchWindows();
    auto main = std::make_unique<TFormMain>();
    main->show();
    ASSERT_TRUE(main->Item("XT_ChangeZT")->isEnabled());
    testkit::onNextModal([](QWidget* w) {
        auto* d = qobject_cast<TFormReLogin*>(w);
        ASSERT_NE(d, nullptr);
        d->LabeledEdit1->setText("zhao");
        for (const char* p : {"1", "2", "3"}) {
            d->LabeledEdit2->setText(p);
            d->BitBtn1->click();
        }
    });
    main->RunCommand("XT_ReLogin");
    EXPECT_TRUE(main->Item("XT_ChangeZT")->isEnabled());
    EXPECT_EQ(dm->OperatorCode, "0000");

    testkit::onNextModal([](QWidget* w) {
        auto* d = qobject_cast<TFormReLogin*>(w);
        ASSERT_NE(d, nullptr);
        d->LabeledEdit1->setText("zhang");
        d->LabeledEdit2->setText("pw1");
        d->BitBtn1->click();
    });
    main->RunCommand("XT_ReLogin");
    EXPECT_FALSE(main->Item("XT_ChangeZT")->isEnabled()) << "zhang holds only XS_XSD";
    EXPECT_TRUE(main->Item("XT_ReLogin")->isEnabled()) << "the way back needs no right";
    EXPECT_EQ(main->StatusPanels[1]->text(), QStringLiteral("操作员:张三"));
    main.reset();
    WindowRegistry::Unregister("TFormChangeZT");
    WindowRegistry::Unregister("TFormReLogin");
}

// The main window after the set switch: a switch reloads the settings and shows the new set; the
// fourth wrong password closes the program without the backup question.
TEST_P(SwitchTest, TheMainWindowFollowsTheSetSwitch)
{
    RegisterSwitchWindows();
    // A backup window makes the close ask about a backup.
    WindowRegistry::Register("TFormZT_Backup", [](QWidget* owner, const QStringList&) { return new QDialog(owner); });
    auto main = std::make_unique<TFormMain>();
    main->show();
    testkit::onNextModal([](QWidget* w) {
        auto* d = qobject_cast<TFormChangeZT*>(w);
        ASSERT_NE(d, nullptr);
        d->ComboBox_ZT->setCurrentIndex(d->ComboBox_ZT->findText(QStringLiteral("另一账套")));
        d->Edit_LoginName->setText("qian");
        d->Edit_Password->setText("q");
        d->btLogin->click();
    });
    main->RunCommand("XT_ChangeZT");
    EXPECT_EQ(dm->AccountSetName, QStringLiteral("另一账套"));
    EXPECT_EQ(main->StatusPanels[0]->text(), QStringLiteral("账套名称：另一账套"));
    EXPECT_EQ(main->StatusPanels[1]->text(), QStringLiteral("操作员：钱八"));
    EXPECT_TRUE(main->isVisible());

    ASSERT_TRUE(main->Item("XT_Backup")->isEnabled());
    prompter.clear();
    testkit::onNextModal([](QWidget* w) {
        auto* d = qobject_cast<TFormChangeZT*>(w);
        ASSERT_NE(d, nullptr);
        d->Edit_LoginName->setText("admin");
        for (const char* p : {"1", "2", "3", "4"}) {
            d->Edit_Password->setText(p);
            d->btLogin->click();
        }
    });
    main->RunCommand("XT_ChangeZT");
    EXPECT_FALSE(main->isVisible()) << "the program ends";
    EXPECT_EQ(prompter.texts(), QStringList({"[登录密码]不正确,请重新填写!", "[登录密码]不正确,请重新填写!",
                                             "[登录密码]不正确,请重新填写!"}))
        << "and asks nothing about a backup";
    main.reset();
    WindowRegistry::Unregister("TFormChangeZT");
    WindowRegistry::Unregister("TFormZT_Backup");
    WindowRegistry::Unregister("TFormReLogin");
}

INSTANTIATE_BOTH_KINDS(SwitchTest);
