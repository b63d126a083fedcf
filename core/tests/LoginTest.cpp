/*
 * Drives the login from both ends: through the real window, by clicks and keys, and through
 * LoginService directly. The fixture builds an account-set list and a few staff rows with
 * different restrictions, and the tests then read the outcome from the window's result, the
 * recorded messages, the data module's session fields and the stored rows. Tests of the fixture
 * run once per database kind, and those that concern only file sets or only server sets skip the
 * other. The plain tests at the end of the main part cover list loading and password rules, which
 * need no built account set.
 */
#include "session/AccountSetFiles.h"
#include "AccountSetMaintenance.h"
#include "session/DMForm.h"
#include "app/Login.h"
#include "app/LoginForm.h"
#include "base/Passwords.h"
#include "session/OperatorPasswords.h"
#include "app/ChangePassForm.h"
#include "ui/InputQueryForm.h"
#include "Modal.h"
#include "FakeWebPeer.h"
#include "net/ApiService.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using testkit::ScriptedPrompter;

namespace {

// A program folder with an account-set list holding one built set of the test's kind.
class LoginTest : public testkit::BothKinds {
protected:
    LoginTest() : BothKinds(testkit::Contents::BaseData) {}
    void prepare() override
    {
        // The sealing key lives in a temporary directory for the length of the test; TearDown puts
        // the setting back.
        SecretBox::SetKeyFile(QDir(keys.path()).filePath("secret.key"));
        dm = folder.makeDataModule();
        QDir().mkpath(AccountSetFiles::DataFolder(folder.path()));
        dm->ZTConnection.open(AccountSetFiles::FileParams(AccountSetFiles::ZtFileName(folder.path())));
        AccountSetMaintenance::CreateZtDatabase(dm->ZTConnection, Catalogue::builtIn());

        AccountSetList list(dm->ZTConnection);
        list.Load();
        // Two rows are added: row 0 becomes a set whose database does not exist, row 1 the working
        // set, marked as the default. Tests rely on this order, both for the first entry of the
        // window's list and for list.row(1).
        list.Append(QDate(2024, 5, 6));
        list.Append(QDate(2024, 5, 6));
        AccountSetRow other = list.row(0);
        other.MC = QStringLiteral("旧账套");
        other.DBName1 = "nowhere";
        list.Update(0, other);
        AccountSetRow r = list.row(1);
        r.MC = QStringLiteral("测试账套");
        r.Default = 1;
        if (GetParam() == db::Kind::SQLite) {
            r.DBType = 0;
            r.DBName1 = database().params().file;
        } else {
            r.DBType = 1;
            r.ServerName = database().params().host + "," + QString::number(database().params().port);
            r.UserID = database().params().user;
            r.DBName2 = database().params().database;
        }
        list.Update(1, r);
        // Kept so that tests can hand the working set to ConnectAccountSet without reading the
        // list.
        row = r;
        dm->ZTConnection.close();

        // The password is stored as plain text on purpose, since the hashing test needs one that
        // was never hashed. The doubled quotes in the SQL leave 'SEE_CB', quotes included, in
        // QX_QT.
        db::exec(conn(), "INSERT INTO BM_YG (BM, ID, MC, DLMC, BMBM, QY_FLAG, MM, QX_QT) VALUES "
                         "('0101', '7', '张三', 'zhang', '01', 'T', 'pw1', '''SEE_CB''')");
        db::exec(conn(), "INSERT INTO BM_YG (BM, MC, DLMC, QY_FLAG, MM) VALUES ('0102', '李四', 'li', 'F', '')");
        // LIMIT is an SQL keyword, so the column name has to be quoted the way the current dialect
        // does it. In the two rows below, 1 binds the operator to COMPUTER_NAME and 2 to
        // COMPUTER_IP.
        const QString limit = conn().dialect().identifier("LIMIT");
        db::exec(conn(), "INSERT INTO BM_YG (BM, MC, DLMC, QY_FLAG, MM, " + limit + ", COMPUTER_NAME) VALUES "
                         "('0103', '王五', 'wang', 'T', '', '1', 'till-9')");
        db::exec(conn(), "INSERT INTO BM_YG (BM, MC, DLMC, QY_FLAG, MM, " + limit + ", COMPUTER_IP) VALUES "
                         "('0104', '赵六', 'zhao', 'T', '', '2', '10.9.9.9')");
    }

    void TearDown() override
    {
        // The window is destroyed before the data module it logs in through, and the main
        // connection is closed before the base class tears down its database.
        form.reset();
        if (dm)
            dm->MainConnection.close();
        dm.reset();
        SecretBox::SetKeyFile({});
        BothKinds::TearDown();
    }

    TFormLogin& openWindow()
    {
        // The new window is built before the old one is destroyed. A reference returned by an
        // earlier call dangles from here on, so tests must finish with one window before they open
        // the next.
        form = std::make_unique<TFormLogin>();
        form->show();
        return *form;
    }
    // Needs a window from openWindow. The click runs the login handler before it returns, so the
    // result and the messages can be checked straight after the call.
    void attempt(const QString& name, const QString& password)
    {
        form->DBLookupComboboxEh_LoginName->setEditText(name);
        form->Edit_Password->setText(password);
        form->btLogin->click();
    }

    testkit::ProgramFolder folder;
    QTemporaryDir keys;
    std::unique_ptr<TFormDM> dm;
    std::unique_ptr<TFormLogin> form;
    // Collects the messages the login shows, so that tests can count them and read the last text
    // and caption.
    ScriptedPrompter prompter;
    AccountSetRow row;
};

}  // namespace

TEST_P(LoginTest, AdministratorInAnyCaseWithTheDefaultPassword)
{
    TFormLogin& w = openWindow();
    EXPECT_EQ(w.ComboBox_ZT->currentText(), QStringLiteral("测试账套"));  // the default set
    EXPECT_EQ(w.DBLookupComboboxEh_LoginName->currentText(), "admin");
    attempt("ADMIN", "649");
    ASSERT_EQ(w.result(), QDialog::Accepted) << prompter.texts().join("\n").toStdString();
    // The name is stored in its own spelling, not as typed: "ADMIN" logs in as "admin".
    EXPECT_EQ(dm->LoginName, "admin");
    EXPECT_TRUE(dm->IsAdmin());
    EXPECT_EQ(dm->OperatorCode, "0000");
    EXPECT_EQ(dm->OperatorName, QStringLiteral("管理员"));
    EXPECT_EQ(dm->AccountSetName, QStringLiteral("测试账套"));
    // The code is the set's DBType followed by 1, so "01" for a file set and "11" for a server
    // set.
    EXPECT_EQ(dm->MachineCode, QString::number(row.DBType) + "1");
    EXPECT_TRUE(dm->SessionDate.isValid());
    EXPECT_FALSE(dm->Settings.HideCost);
    EXPECT_EQ(dm->IniDefault->ReadString("Public", "LoginName", ""), "admin");
}

TEST_P(LoginTest, WithoutADefaultSetTheLastLoginsSetIsChosenAndAChoiceOutlivesAReload)
{
    dm->ZTConnection.open(AccountSetFiles::FileParams(AccountSetFiles::ZtFileName(folder.path())));
    // Without any default flag the window has to fall back on the last login, or on the first row
    // when there was none.
    db::exec(dm->ZTConnection, "UPDATE GG_ZT SET \"Default\"=0");
    dm->ZTConnection.close();
    TFormLogin& w = openWindow();
    EXPECT_EQ(w.ComboBox_ZT->currentText(), QStringLiteral("旧账套")) << "no default set, no login yet: the first";

    w.ComboBox_ZT->setCurrentIndex(w.ComboBox_ZT->findText(QStringLiteral("测试账套")));
    // The hook is static, so it outlives the window. The empty function lets the click run through
    // to the reload without opening anything, and it must be reset for later tests.
    TFormLogin::ShowAccountSetWindow = [] {};
    w.btAccount->click();  // the list is read again when the account-set window closes
    TFormLogin::ShowAccountSetWindow = nullptr;
    EXPECT_EQ(w.ComboBox_ZT->currentText(), QStringLiteral("测试账套")) << "the set chosen stays chosen";
    attempt("admin", "649");
    ASSERT_EQ(w.result(), QDialog::Accepted) << prompter.texts().join("\n").toStdString();

    // The default flags are still 0, so only the login just made can explain this choice.
    TFormLogin& next = openWindow();
    EXPECT_EQ(next.ComboBox_ZT->currentText(), QStringLiteral("测试账套")) << "the set of the last login";
}

TEST_P(LoginTest, StoredPasswordsAreHashedAtTheirFirstUse)
{
    db::exec(conn(), "UPDATE GG_XTBL SET AdminPassword = 'secret'");
    LoginService s(*dm);
    dm->ZTConnection.open(AccountSetFiles::FileParams(AccountSetFiles::ZtFileName(folder.path())));
    // An empty optional means that the set was connected; a value would be the failure.
    ASSERT_FALSE(s.ConnectAccountSet(row, 1).has_value());
    EXPECT_EQ(s.CheckOperator("admin", "649").result, LoginService::Check::WrongPassword);
    // The first match is made against the plain text and replaces it with a hash. The same
    // password is checked again below to show that the hash is accepted too.
    EXPECT_EQ(s.CheckOperator("admin", "secret").result, LoginService::Check::Ok);
    const QString stored = db::scalar(conn(), "SELECT AdminPassword FROM GG_XTBL").toString();
    EXPECT_TRUE(Passwords::IsHash(stored));
    EXPECT_FALSE(stored.contains("secret"));
    EXPECT_EQ(s.CheckOperator("admin", "secret").result, LoginService::Check::Ok);

    EXPECT_EQ(s.CheckOperator("zhang", "pw1").result, LoginService::Check::Ok);
    EXPECT_TRUE(Passwords::IsHash(db::scalar(conn(), "SELECT MM FROM BM_YG WHERE BM='0101'").toString()));
    // By now MM holds the hash written by the login as "zhang", so this checks the staff code and
    // the hashed password together.
    EXPECT_EQ(s.CheckOperator("0101", "pw1").result, LoginService::Check::Ok);  // the staff code logs in too
    EXPECT_EQ(dm->OperatorCode, "0101");
    EXPECT_EQ(dm->OperatorId, "7");
    EXPECT_EQ(dm->OperatorDept, "01");
    EXPECT_EQ(dm->OtherRights, "'SEE_CB'");
    // Login names may differ in case, but passwords may not.
    EXPECT_EQ(s.CheckOperator("0101", "PW1").result, LoginService::Check::WrongPassword);
}

TEST_P(LoginTest, OperatorsRefused)
{
    LoginService s(*dm);
    ASSERT_FALSE(s.ConnectAccountSet(row, 1).has_value());
    dm->ComputerName = "till-1";
    dm->ComputerIP = "10.0.0.1";
    struct Case { QString name; LoginService::Check result; QString message; };
    const std::vector<Case> cases = {
        {"nobody", LoginService::Check::UnknownName, QStringLiteral("[登录名称]不存在,请重新填写!")},
        {"' OR '1'='1", LoginService::Check::UnknownName, QStringLiteral("[登录名称]不存在,请重新填写!")},
        {"li", LoginService::Check::Disabled, QStringLiteral("员工[李四]已停止使用!")},
        {"wang", LoginService::Check::WrongComputer, QStringLiteral("员工[王五]必须在名称为till-9的电脑中登录!")},
        {"zhao", LoginService::Check::WrongComputer, QStringLiteral("员工[赵六]必须在IP为10.9.9.9的电脑中登录!")},
    };
    // The three known operators have empty stored passwords, and an empty one is given, so no
    // refusal here comes from the password. The name full of quotes must be looked up as plain
    // text and match nobody.
    for (const Case& c : cases) {
        const LoginService::CheckResult r = s.CheckOperator(c.name, "");
        EXPECT_EQ(r.result, c.result) << c.name.toStdString();
        EXPECT_EQ(r.message, c.message) << c.name.toStdString();
    }
    // Each restriction looks at its own field: "wang" gets in once the computer name matches,
    // while the address is still 10.0.0.1. "zhao" then needs only the address.
    dm->ComputerName = "till-9";
    EXPECT_EQ(s.CheckOperator("wang", "").result, LoginService::Check::Ok);
    dm->ComputerIP = "10.9.9.9";
    EXPECT_EQ(s.CheckOperator("zhao", "").result, LoginService::Check::Ok);
}

// Wrong passwords are counted per window. Two leave it open with a message each, and the third
// rejects the dialog.
TEST_P(LoginTest, TwoWrongPasswordsThenTheRightOneAndThreeEndIt)
{
    TFormLogin& w = openWindow();
    attempt("zhang", "x");
    attempt("zhang", "y");
    EXPECT_EQ(prompter.count(), 2);
    EXPECT_EQ(prompter.last().text, QStringLiteral("[登录密码]不正确,请重新填写!"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示"));
    attempt("zhang", "pw1");
    EXPECT_EQ(w.result(), QDialog::Accepted);

    TFormLogin& again = openWindow();
    // The two messages of the first window must not be counted with those of this one.
    prompter.clear();
    for (int i = 0; i < 3; ++i)
        attempt("admin", "wrong");
    EXPECT_EQ(again.result(), QDialog::Rejected);
    EXPECT_EQ(prompter.count(), 2) << "the third wrong password closes without a message";
}

TEST_P(LoginTest, RememberedLoginFillsThePasswordAndIsNotReadableFromTheList)
{
    TFormLogin& w = openWindow();
    // A real click is used because the two boxes are linked: a remembered password makes no sense
    // without a remembered user.
    w.CheckBox_Password->click();  // ticks "记住用户" too
    EXPECT_TRUE(w.CheckBox_User->isChecked());
    attempt("zhang", "pw1");
    ASSERT_EQ(w.result(), QDialog::Accepted);

    // A separate connection reads the list file, so the check sees what was really stored and does
    // not depend on the data module's connection.
    db::Connection zt;
    zt.open(AccountSetFiles::FileParams(AccountSetFiles::ZtFileName(folder.path())));
    const QString stored = db::scalar(zt, "SELECT MM FROM GG_DL WHERE BM='0101'").toString();
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains("pw1"));
    zt.close();

    TFormLogin& next = openWindow();
    // Each entry carries the login name as its data, while the visible text also holds the
    // operator's name.
    const int i = next.DBLookupComboboxEh_LoginName->findData("zhang");
    ASSERT_GE(i, 0);
    next.DBLookupComboboxEh_LoginName->setCurrentIndex(i);
    // Qt emits activated only for a choice made by the user. Setting the index in code does not,
    // so the signal is sent by hand to run the handler that fills in the password.
    Q_EMIT next.DBLookupComboboxEh_LoginName->activated(i);
    EXPECT_EQ(next.Edit_Password->text(), "pw1");
    EXPECT_TRUE(next.CheckBox_Password->isChecked());
    next.CheckBox_User->click();  // clearing "记住用户" clears "记住密码"
    EXPECT_FALSE(next.CheckBox_Password->isChecked());

    // Another user's key cannot open it.
    SecretBox::SetKeyFile(QDir(keys.path()).filePath("other.key"));
    EXPECT_FALSE(SecretBox::Open(stored).has_value());
}

TEST_P(LoginTest, TheSameLoginAgainKeepsItsRowAndAChangedOneIsStored)
{
    // Returns each remembered login as one text, BM|MC|DLMC|MM|JZMM. Counted from 0, section 2 is
    // the login name and section 3 the sealed password. Inside this test the name hides the
    // fixture's row member.
    const auto row = [this] {
        db::Connection zt;
        zt.open(AccountSetFiles::FileParams(AccountSetFiles::ZtFileName(folder.path())));
        db::Query q(zt, "SELECT BM, MC, DLMC, MM, JZMM FROM GG_DL");
        q.exec();
        QStringList out;
        while (q.next())
            out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               q.value(3).toString(), q.value(4).toString()}.join(u'|');
        return out;
    };
    const auto login = [this](const QString& name, bool rememberPassword) {
        TFormLogin& w = openWindow();
        // Both boxes are set outright, because a new window may start with the state of the login
        // remembered before.
        w.CheckBox_User->setChecked(true);
        w.CheckBox_Password->setChecked(rememberPassword);
        attempt(name, "pw1");
        EXPECT_EQ(w.result(), QDialog::Accepted) << name.toStdString();
    };
    login("zhang", true);
    const QStringList first = row();
    ASSERT_EQ(first.size(), 1);
    login("zhang", true);
    EXPECT_EQ(row(), first) << "a second sealing would differ (a new nonce): the row was left alone";
    login("0101", true);  // the same operator by code: the login name changes
    // The remembered row belongs to the operator, not to the typed name: "zhang" and "0101" are
    // both staff code 0101, so the list must stay at one row.
    ASSERT_EQ(row().size(), 1);
    EXPECT_EQ(row()[0].section(u'|', 2, 2), "0101");
    login("0101", false);
    // Logging in without remembering the password has to erase the sealed one: MM becomes empty
    // and JZMM becomes F, while the user stays remembered.
    EXPECT_EQ(row(), QStringList{"0101|张三|0101||F"});
    login("0101", false);
    EXPECT_EQ(row(), QStringList{"0101|张三|0101||F"});
    login("zhang", true);
    ASSERT_EQ(row().size(), 1);
    // Turning the option on again seals the password anew, and opening it with the current key
    // must give back the original text.
    EXPECT_EQ(SecretBox::Open(row()[0].section(u'|', 3, 3)), QString("pw1"));
}

TEST_P(LoginTest, FirstUseOffersTheAdministrator)
{
    TFormLogin& w = openWindow();
    // The list of remembered logins is still empty, so this single entry is the window's own
    // offer.
    ASSERT_EQ(w.DBLookupComboboxEh_LoginName->count(), 1);
    Q_EMIT w.DBLookupComboboxEh_LoginName->activated(0);
    EXPECT_EQ(w.DBLookupComboboxEh_LoginName->currentText(), "admin");
    EXPECT_EQ(w.Edit_Password->text(), "") << "no printed password is offered";
    // The window is closed without a login, which makes sure that merely picking the offer has
    // written nothing.
    form.reset();
    dm->ZTConnection.close();
    db::Connection zt;
    zt.open(AccountSetFiles::FileParams(AccountSetFiles::ZtFileName(folder.path())));
    EXPECT_EQ(db::scalar(zt, "SELECT COUNT(*) FROM GG_DL").toInt(), 0) << "the offer is stored only by a login";
}

// A set of the program has no administrator's password: no text logs in, the printed one neither;
// the first login as admin sets one (typed twice) before anything else.
TEST_P(LoginTest, TheAdministratorsFirstLoginSetsThePassword)
{
    db::exec(conn(), "UPDATE GG_XTBL SET AdminPassword=NULL");
    LoginService s(*dm);
    ASSERT_FALSE(s.ConnectAccountSet(row, 1).has_value());
    // Not even an empty text may match the missing password. The answer is NoAdminPassword rather
    // than WrongPassword, which lets the window ask for a new one.
    for (const char* typed : {"649", "", "anything"})
        EXPECT_EQ(s.CheckOperator("admin", typed).result, LoginService::Check::NoAdminPassword) << typed;
    // An empty text counts as unset, just like NULL.
    db::exec(conn(), "UPDATE GG_XTBL SET AdminPassword=''");
    EXPECT_EQ(s.CheckOperator("ADMIN", "649").result, LoginService::Check::NoAdminPassword);
    // No login can succeed at this point, so the session fields that the password change works
    // with are filled in by hand.
    dm->LoginName = "admin";
    dm->OperatorCode = "0000";
    EXPECT_EQ(ChangeLoginPassword(*dm, "649", "x1", "x1"), QStringLiteral("[原密码]错，请重新填写！"))
        << "the password change needs a password set";
    dm->MainConnection.close();

    // the login window, by keys: the name, the printed password, Return; then the new one twice
    const auto walk = [&](const QStringList& answers) -> QStringList {
        // Plays one login and answers the password dialogs in turn, returning the prompts they
        // showed. With {"n3w", "n3x"} the first dialog gets answer 0 and the second answer 1; next
        // is then 2 and no further handler is set.
        QStringList prompts;
        int next = 0;
        // A std::function, because the handler has to pass itself on to the next dialog. It must
        // return void, since ASSERT_NE leaves it by a plain return.
        std::function<void(QWidget*)> answer = [&](QWidget* w) {
            auto* q = qobject_cast<TFormInputQuery*>(w);
            ASSERT_NE(q, nullptr) << w->metaObject()->className();
            prompts << q->Label1->text();
            // The index is taken before the counter moves on, as the next dialog may already be
            // answered while this call is still running.
            const int mine = next++;
            // The next handler has to be in place before Return is pressed below, because that key
            // closes this dialog and may bring up the next one.
            if (next < answers.size())
                testkit::onNextModal(answer);
            QTest::keyClicks(q->Edit1, answers.value(mine));
            QTest::keyClick(q->Edit1, Qt::Key_Return);
        };
        // Set before the window is used: the Return key in the password box is what opens the
        // first dialog.
        testkit::onNextModal(answer);
        TFormLogin& w = openWindow();
        w.activateWindow();
        // Key events and focus changes are reliable only once the window is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        QLineEdit* name = w.DBLookupComboboxEh_LoginName->lineEdit();
        name->clear();
        QTest::keyClicks(name, "admin");
        w.Edit_Password->setFocus();
        QTest::keyClicks(w.Edit_Password, "649");
        QTest::keyClick(w.Edit_Password, Qt::Key_Return);
        // Waits until every answer has been used, at most 500 rounds of 10 ms, or about 5 seconds,
        // so that a dialog that never appears cannot hang the test.
        for (int waited = 0; waited < 500 && next < answers.size(); ++waited)
            QTest::qWait(10);
        QTest::qWait(20);
        // A handler left unused would otherwise answer some dialog of a later walk or test.
        testkit::cancelPendingModals();
        return prompts;
    };
    EXPECT_EQ(walk({"n3w", "n3x"}), QStringList({QStringLiteral("管理员的登录密码尚未设置，请输入新密码："),
                                                QStringLiteral("请再次输入新密码：")}));
    EXPECT_EQ(prompter.last().text, QStringLiteral("[新密码]与[验证密码]不一致！，请重新填写！"));
    // The window reference is local to walk, so the result is read through the fixture's pointer.
    EXPECT_NE(form->result(), QDialog::Accepted);
    // Two answers that differ must leave the password unset, so the second walk starts from the
    // same state.
    EXPECT_EQ(db::scalar(conn(), "SELECT AdminPassword FROM GG_XTBL").toString(), "");
    walk({"n3w-pass", "n3w-pass"});
    EXPECT_EQ(form->result(), QDialog::Accepted) << prompter.texts().join("\n").toStdString();
    EXPECT_EQ(dm->LoginName, "admin");
    EXPECT_EQ(dm->OperatorName, QStringLiteral("管理员"));
    const QString stored = db::scalar(conn(), "SELECT AdminPassword FROM GG_XTBL").toString();
    EXPECT_TRUE(Passwords::IsHash(stored));
    EXPECT_TRUE(Passwords::Verify("n3w-pass", stored));
    // With a password set, the same text that gave NoAdminPassword above is now simply wrong.
    EXPECT_EQ(s.CheckOperator("admin", "649").result, LoginService::Check::WrongPassword);
    EXPECT_EQ(s.CheckOperator("admin", "n3w-pass").result, LoginService::Check::Ok);
    // once set, a second first setting changes nothing
    EXPECT_FALSE(OperatorPasswords::SetFirst(dm->MainConnection, "other"));
    EXPECT_EQ(s.CheckOperator("admin", "n3w-pass").result, LoginService::Check::Ok);
}

TEST_P(LoginTest, FileSetsThatCannotBeOpened)
{
    if (GetParam() != db::Kind::SQLite)
        GTEST_SKIP() << "file sets only";
    TFormLogin& w = openWindow();
    w.ComboBox_ZT->setCurrentIndex(0);  // "旧账套": a bare name that does not exist
    attempt("admin", "649");
    ASSERT_EQ(prompter.count(), 1);
    // A bare database name is completed with the data folder and the .db ending, so "nowhere" is
    // reported by its full path.
    const QString expected = AccountSetFiles::DataFolder(folder.path()) + "/nowhere.db";
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("当前所选账套配置的数据库文件[") + expected + QStringLiteral("]不存在！")))
        << prompter.last().text.toStdString();
    EXPECT_NE(w.result(), QDialog::Accepted);
    // Progress text shown while connecting must also be cleared when the attempt fails.
    EXPECT_EQ(w.lbMsg->text(), "") << "no progress is left on the window after the attempt";
}

TEST_P(LoginTest, ATypedNameIsLookedUpAsTyped)
{
    TFormLogin& w = openWindow();
    // The account-set window comes and goes first, as it does for a new user.
    TFormLogin::ShowAccountSetWindow = [] {};
    w.btAccount->click();
    TFormLogin::ShowAccountSetWindow = {};
    QLineEdit* edit = w.DBLookupComboboxEh_LoginName->lineEdit();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.DBLookupComboboxEh_LoginName->setFocus();
    edit->clear();
    QTest::keyClicks(edit, "admin");
    // The offered entry "admin  管理员" begins with the typed letters. Completion must not extend the
    // text in the box, or the lookup would use something the user never typed.
    EXPECT_EQ(w.DBLookupComboboxEh_LoginName->currentText(), "admin");
    w.Edit_Password->setText("649");
    w.btLogin->click();
    ASSERT_EQ(w.result(), QDialog::Accepted) << prompter.texts().join("\n").toStdString();
    EXPECT_EQ(dm->LoginName, "admin");
}

TEST_P(LoginTest, APickedRowLogsInWithItsLoginName)
{
    TFormLogin& w = openWindow();
    ASSERT_EQ(w.DBLookupComboboxEh_LoginName->itemText(0), QStringLiteral("admin  管理员"));
    // Entries show login name and operator name together, so the window has to turn this text back
    // into "admin" before looking it up.
    attempt(QStringLiteral("admin  管理员"), "649");  // the text a pick shows
    ASSERT_EQ(w.result(), QDialog::Accepted) << prompter.texts().join("\n").toStdString();
    EXPECT_EQ(dm->LoginName, "admin");
}

// With the name box's completion list open, F1/F2/F3 and Return still do what they do on the
// window, and the list closes: the password never lands, in clear, in the name box.
TEST_P(LoginTest, TheWindowsKeysWorkWithTheNameListOpen)
{
    struct Case {
        int key;
        const char* focus;  // object name of the box that has the focus after the key
    };
    for (const Case c : {Case{Qt::Key_F1, "ComboBox_ZT"}, Case{Qt::Key_F2, "DBLookupComboboxEh_LoginName"},
                         Case{Qt::Key_F3, "Edit_Password"}}) {
        SCOPED_TRACE(c.focus);
        TFormLogin& w = openWindow();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QLineEdit* name = w.DBLookupComboboxEh_LoginName->lineEdit();
        w.DBLookupComboboxEh_LoginName->setFocus();
        name->clear();
        QTest::keyClicks(name, "a");
        // The completion list is a popup of its own that receives the keys while it is open. The
        // window's shortcuts work only if they are passed on from there.
        QWidget* list = w.DBLookupComboboxEh_LoginName->completer()->popup();
        ASSERT_TRUE(list->isVisible()) << "typing offers the remembered names";
        // The open list has the keyboard.
        QTest::keyClick(list, Qt::Key(c.key));
        EXPECT_FALSE(list->isVisible());
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QWidget* focus = QApplication::focusWidget();
        // An editable combo box may report its inner line edit as the focused widget, so the
        // parent's name is accepted as well.
        EXPECT_TRUE(focus->objectName() == c.focus || focus->parentWidget()->objectName() == c.focus)
            << focus->objectName().toStdString();
        // The key must neither complete the typed letter nor add anything to it.
        EXPECT_EQ(w.DBLookupComboboxEh_LoginName->currentText(), "a");
    }

    // Return takes the highlighted name and goes on as it does without the list.
    TFormLogin& w = openWindow();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QLineEdit* name = w.DBLookupComboboxEh_LoginName->lineEdit();
    w.DBLookupComboboxEh_LoginName->setFocus();
    name->clear();
    QTest::keyClicks(name, "ad");
    QWidget* list = w.DBLookupComboboxEh_LoginName->completer()->popup();
    ASSERT_TRUE(list->isVisible());
    // Typing alone highlights nothing that Return could take, so Down first moves onto the offered
    // row.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(w.Edit_Password->text(), "") << "the picked first-use row brings no password";
    EXPECT_FALSE(name->hasFocus()) << "Return moved on from the name box";
}

// GoogleTest expands parameterised tests when it starts, so the LoginTest cases defined further
// down run for both kinds too.
INSTANTIATE_BOTH_KINDS(LoginTest);

TEST(LoginList, RowsWithoutANameAreNotOfferedAndTheLoginSaysWhy)
{
    testkit::ProgramFolder folder;
    auto dm = folder.makeDataModule();
    ScriptedPrompter prompter;
    QDir().mkpath(AccountSetFiles::DataFolder(folder.path()));
    {
        // Scoped so that the connection is closed before the window reads the same file.
        db::Connection zt;
        zt.open(AccountSetFiles::FileParams(AccountSetFiles::ZtFileName(folder.path())));
        AccountSetMaintenance::CreateZtDatabase(zt, Catalogue::builtIn());
        // The unnamed row is the default and comes first, which shows that neither fact makes a
        // nameless set selectable. The second row covers the empty name as opposed to NULL.
        db::exec(zt, "INSERT INTO GG_ZT (XH, MC, DBType, DBName1, LineNo, ZTType, \"Default\") VALUES (1, NULL, 0, 'a.db', 1, 0, 1)");
        db::exec(zt, "INSERT INTO GG_ZT (XH, MC, DBType, DBName1, LineNo, ZTType, \"Default\") VALUES (2, '', 0, 'b.db', 1, 0, 0)");
    }
    {
        TFormLogin w;
        w.show();
        EXPECT_EQ(w.ComboBox_ZT->count(), 0);
        w.Edit_Password->setText("649");
        w.btLogin->click();
        ASSERT_EQ(prompter.count(), 1);
        // With nothing to choose, the login must explain itself instead of trying one of the
        // hidden rows.
        EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("还没有可以登录的账套！"))) << prompter.last().text.toStdString();
        EXPECT_NE(w.result(), QDialog::Accepted);
    }
    {
        db::Connection zt;
        zt.open(AccountSetFiles::FileParams(AccountSetFiles::ZtFileName(folder.path())));
        db::exec(zt, "INSERT INTO GG_ZT (XH, MC, DBType, DBName1, LineNo, ZTType, \"Default\") VALUES (3, 'C', 0, 'nowhere', 1, 0, 0)");
    }
    prompter.clear();
    TFormLogin w;
    w.show();
    // Three rows are stored and one is offered. It is not flagged as the default, yet it is
    // selected because nothing else can be.
    ASSERT_EQ(w.ComboBox_ZT->count(), 1);
    EXPECT_EQ(w.ComboBox_ZT->currentText(), "C");
    w.btLogin->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.contains("nowhere.db")) << "the named set is the one tried: " << prompter.last().text.toStdString();
    dm->ZTConnection.close();
}

TEST(LoginList, OlderListsGetTheirMissingColumns)
{
    testkit::ProgramFolder folder;
    auto dm = folder.makeDataModule();
    QDir().mkpath(AccountSetFiles::DataFolder(folder.path()));
    dm->ZTConnection.open(AccountSetFiles::FileParams(AccountSetFiles::ZtFileName(folder.path())));
    // This older layout has neither LineNo nor ZTType.
    dm->ZTConnection.execute("CREATE TABLE GG_ZT (XH int, MC varchar(30), RQ TEXT, DBType int, DBName1 varchar(200), "
                             "DBName2 varchar(200), ServerName varchar(50), UserID varchar(50), UserPass varchar(255), "
                             "TimeOut int, \"Default\" int, Detail varchar(100))");
    db::exec(dm->ZTConnection, "INSERT INTO GG_ZT (XH, MC, RQ, DBType, \"Default\") VALUES (1, 'a', '2009-01-01 00:00:00', 0, 1)");
    LoginService s(*dm);
    // Loading the list adds the missing columns and gives existing rows usable values: LineNo 1
    // and ZTType 0. The date stored as 2009 does not survive either; it comes back as 2024 or
    // later.
    const QList<AccountSetRow> rows = s.LoadAccountSetList();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].LineNo, 1);
    EXPECT_EQ(rows[0].ZTType, 0);
    EXPECT_GE(rows[0].RQ.date().year(), 2024);
}

TEST(LoginPasswords, ServerLoginRulesAndDigest)
{
    testkit::ProgramFolder folder("[Install]\nComLoginPrefix=pre/\n");
    auto dm = folder.makeDataModule();
    LoginService s(*dm);
    // A login name containing md5 sends the upper-case MD5 digest of the password. The expected
    // text is the well-known digest of "abc".
    EXPECT_EQ(s.ServerLoginPassword("sa_md5", "abc"), "90DAD17FCFF9DC007EECF3757E79146E");
    EXPECT_EQ(s.ServerLoginPassword("shop_com", "abc"), "pre/abc");
    // This name fits both rules, and the digest wins: no prefix is put in front or hashed along.
    EXPECT_EQ(s.ServerLoginPassword("md5_com", "abc"), "90DAD17FCFF9DC007EECF3757E79146E");
    EXPECT_EQ(s.ServerLoginPassword("clerk", "abc"), "abc");
    // The rule holds in any letter case (the head office's login follows the same one).
    EXPECT_EQ(s.ServerLoginPassword("SA_MD5", "abc"), "90DAD17FCFF9DC007EECF3757E79146E");
    EXPECT_EQ(s.ServerLoginPassword("shop_Md5", "abc"), "90DAD17FCFF9DC007EECF3757E79146E");
    // The letters must stand together; an underscore between them breaks the match.
    EXPECT_FALSE(LoginService::IsMd5Login("m_d5"));
    EXPECT_EQ(s.DefaultAdminPassword(), "649");

    const QString h = Passwords::Hash("pw");
    EXPECT_TRUE(Passwords::Verify("pw", h));
    EXPECT_FALSE(Passwords::Verify("pW", h));
    // Each call draws a new salt, so two hashes of one password differ. Stored passwords therefore
    // have to be checked with Verify, not by comparing hashes.
    EXPECT_NE(Passwords::Hash("pw"), h) << "salted";
    EXPECT_FALSE(Passwords::NeedsRehash(h));
    // Plain text counts as needing a rehash, while a hash just made does not.
    EXPECT_TRUE(Passwords::NeedsRehash("pw"));
}

TEST(LoginPasswords, StoredHashesAreStandardPbkdf2)
{
    // Hashes stored by any earlier build keep verifying: the key is PBKDF2-HMAC-SHA256 of the
    // UTF-8 text (RFC 7914's vector, and a Chinese password computed elsewhere).
    struct Case {
        const char* password;
        const char* stored;
    };
    const Case cases[] = {
        {"passwd", "pbkdf2-sha256$1$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw="},
        {"口令pw", "pbkdf2-sha256$4096$55uQ5YC8$UQ60f2Ow05huMQlTbSWB0b73YkwxDDw7emxrqm++tjs="},
    };
    for (const Case& c : cases) {
        // Both texts are decoded as UTF-8 explicitly, because the second password contains Chinese
        // characters and the key depends on the exact bytes.
        const QString password = QString::fromUtf8(c.password), stored = QString::fromUtf8(c.stored);
        EXPECT_TRUE(Passwords::Verify(password, stored)) << c.stored;
        EXPECT_FALSE(Passwords::Verify(password + u'x', stored)) << c.stored;
        // Proof must rebuild the key from the password and the form of the stored hash alone. The
        // key is the last of the fields separated by $, section 3 counted from 0.
        EXPECT_EQ(Passwords::Proof(password, Passwords::Form(stored)), stored.section(u'$', 3)) << c.stored;
    }
}

namespace {

// Renames the test's server set to a dynamic name for the same port, as the cloud publishes it.
void useDynamicName(TFormDM& dm, const QString& folder, const QString& name)
{
    dm.ZTConnection.open(AccountSetFiles::FileParams(AccountSetFiles::ZtFileName(folder)));
    AccountSetList list(dm.ZTConnection);
    list.Load();
    // Row 1 is the working set that prepare stored; row 0 has no database behind it.
    AccountSetRow r = list.row(1);
    r.ServerName = name;
    list.Update(1, r);
    dm.ZTConnection.close();
    // Scheme and domain form the address that is asked: here the host becomes ip.cloud.test, which
    // the tests route to their own peer.
    dm.IniDefault->WriteString("Install", "CloudScheme", "http://");
    dm.IniDefault->WriteString("Install", "CloudDomain1", ".cloud.test");
}

}  // namespace

TEST_P(LoginTest, DynamicServerNameReachesTheServerTheCloudNames)
{
    if (GetParam() != db::Kind::PostgreSQL)
        GTEST_SKIP() << "only server sets have server names";
    testkit::FakeWebPeer cloud;
    cloud.route(".test");
    cloud.answerJson("/api/erp/GetServerDynIp", R"({"code":200,"message":"","data":"127.0.0.1"})");
    const QString port = QString::number(database().params().port);
    // The leading space and the capitals are deliberate. The cloud is asked for "comp.top", so the
    // name is trimmed, put in lower case and parted from its port first.
    useDynamicName(*dm, folder.path(), " Comp.TOP," + port);

    TFormLogin& w = openWindow();
    attempt("admin", "649");
    ASSERT_EQ(w.result(), QDialog::Accepted) << prompter.texts().join("\n").toStdString();
    EXPECT_EQ(cloud.last().host, "ip.cloud.test");
    EXPECT_EQ(cloud.last().path, "/api/erp/GetServerDynIp");
    EXPECT_EQ(cloud.last().query, "compCode=comp.top");
    // The port from the configured name is joined to the address the cloud returned, since the
    // answer holds no port.
    EXPECT_EQ(dm->DBServerName, "127.0.0.1," + port);
    EXPECT_TRUE(dm->MainConnection.isOpen());
}

TEST_P(LoginTest, FailedResolutionNamesTheServer)
{
    if (GetParam() != db::Kind::PostgreSQL)
        GTEST_SKIP() << "only server sets have server names";
    testkit::FakeWebPeer cloud;
    cloud.route(".test");
    // The request itself succeeds here; the refusal lies in the code within the answer. That case
    // has a message of its own, naming the server as configured, port included.
    cloud.answerJson("/api/erp/GetServerDynIp", R"({"code":404,"message":"unknown"})");
    const QString port = QString::number(database().params().port);
    useDynamicName(*dm, folder.path(), "comp.top," + port);

    TFormLogin& w = openWindow();
    attempt("admin", "649");
    EXPECT_NE(w.result(), QDialog::Accepted);
    ASSERT_GE(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, DynamicServerFailureText("comp.top," + port));
    EXPECT_TRUE(prompter.last().text.contains("comp.top," + port));
    EXPECT_FALSE(dm->MainConnection.isOpen());

    // A cloud that cannot be reached is the failed connection, with the transport's reason.
    net::Transport().routePort = testkit::closedPort();
    prompter.clear();
    // The same window is used again, so a failed attempt must leave it ready for another.
    attempt("admin", "649");
    ASSERT_GE(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("数据库连接失败！"))) << prompter.last().text.toStdString();
    // The text has to name the cloud host, because that is the connection that failed; the
    // database server was not contacted.
    EXPECT_TRUE(prompter.last().text.contains("ip.cloud.test"));
}
