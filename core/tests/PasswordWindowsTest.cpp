/*
 * Drives the password change window and the screen lock through their own boxes and buttons, on
 * SQLite and on PostgreSQL. A login through LoginService comes first in the tests that need one;
 * the windows are then created by class name from WindowRegistry, and their messages land in the
 * fixture's prompter. The two windows compare with different things: the change window with the
 * password stored in the database, the lock with the hash kept in the data module since the login.
 * After a change they therefore expect different passwords. The prompter collects messages until
 * it is cleared, so tests clear it before they count again.
 */
#include "app/ChangePassForm.h"
#include "app/LockScreenForm.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "app/Login.h"
#include "base/Passwords.h"
#include "db/Db.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

const QString kWrongOld = QStringLiteral("[原密码]错，请重新填写！");
const QString kChanged = QStringLiteral("密码更改成功！");
const QString kWrongLock = QStringLiteral("密码错,请重新填写！");

// The operator 张三 ("zhang", code 0101, password "pw1" as an older set keeps it) on the test's
// set, and the two windows made through the registry as the menu makes them.
class PasswordWindowsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        db::exec(conn(), "INSERT INTO BM_YG (BM, ID, MC, DLMC, BMBM, QY_FLAG, MM) VALUES "
                         "('0101', '7', '张三', 'zhang', '01', 'T', 'pw1')");
        // WindowRegistry::Create finds the windows by class name, so they must be registered
        // before a test asks for one.
        RegisterPasswordWindows();
    }
    // The registry is reached through static calls and outlives the fixture, so the two names are
    // taken out again here for the next test.
    void TearDown() override
    {
        for (const char* c : {"TFormChangePass", "TFormLockScreen"})
            WindowRegistry::Unregister(c);
        DataModuleTest::TearDown();
    }
    // A failed ASSERT leaves only this helper, not the calling test, which runs on without a
    // login. The ASSERT is also why the helper returns void.
    void login(const QString& name, const QString& password)
    {
        const LoginService::CheckResult r = LoginService(*dm).CheckOperator(name, password);
        ASSERT_EQ(r.result, LoginService::Check::Ok) << r.message.toStdString();
    }
    // Hands back the verdict without asserting it, so that refusals can be tested as well as
    // successes.
    LoginService::Check check(const QString& name, const QString& password)
    {
        return LoginService(*dm).CheckOperator(name, password).result;
    }
    // Null when the name is not registered or gives another class, so callers assert it before
    // use. The window has no parent and belongs to the caller; show() does not block, which lets a
    // test go on while it is open.
    std::unique_ptr<TFormChangePass> changeWindow()
    {
        std::unique_ptr<TFormChangePass> w(qobject_cast<TFormChangePass*>(WindowRegistry::Create("TFormChangePass", nullptr)));
        if (w)
            w->show();
        return w;
    }
    // Sets all three boxes each time, so nothing typed in an earlier attempt can leak into this
    // one.
    static void change(TFormChangePass& w, const QString& oldPassword, const QString& newPassword, const QString& verification)
    {
        w.LabeledEdit_OLD->setText(oldPassword);
        w.LabeledEdit_NEW->setText(newPassword);
        w.LabeledEdit_V->setText(verification);
        w.BitBtn1->click();
    }
    // Runs the screen lock as the menu does and types each password in turn with Enter; returns
    // the prompts shown while it was open. The lock must close at the last one.
    QStringList unlock(const QStringList& passwords)
    {
        std::unique_ptr<QWidget> w(WindowRegistry::Create("TFormLockScreen", nullptr));
        auto* lock = qobject_cast<TFormLockScreen*>(w.get());
        if (!lock) {
            ADD_FAILURE() << "no screen lock registered";
            return {};
        }
        prompter.clear();
        bool returned = false;
        // exec() blocks until the dialog closes, so the typing has to be arranged beforehand and
        // runs while the lock is open.
        testkit::onNextModal([&](QWidget* shown) {
            EXPECT_EQ(shown, lock);
            for (int i = 0; i < passwords.size(); ++i) {
                EXPECT_FALSE(returned);
                lock->Edit_Password->setText(passwords[i]);
                QTest::keyClick(lock->Edit_Password, Qt::Key_Return);
                // With {"neu123", "pw1"} the lock must be visible after the first entry (1 < 2)
                // and gone after the second (2 < 2 is false). The last password given must
                // therefore be the right one, or exec() would not return.
                EXPECT_EQ(lock->isVisible(), i + 1 < passwords.size()) << passwords[i].toStdString();
            }
        });
        lock->exec();
        // Set only once exec() is back, so the check inside the callback shows that the passwords
        // were typed while the lock was still running.
        returned = true;
        EXPECT_EQ(lock->result(), QDialog::Accepted);
        return prompter.texts();
    }
    QString storedOperatorPassword() { return db::scalar(conn(), "SELECT MM FROM BM_YG WHERE BM='0101'").toString(); }
};

}  // namespace

TEST_P(PasswordWindowsTest, RefusalsKeepTheStoredPasswordAndTheWindow)
{
    login("zhang", "pw1");
    const QString before = storedOperatorPassword();
    auto w = changeWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("登录密码修改 - 张三"));
    struct Case { QString oldPassword, newPassword, verification, message; };
    // The first failing check decides the message: old password, then an empty new one, then the
    // comparison of the two. So "pw1" with an empty new password and "n1" to verify reports the
    // missing password, not the mismatch. "PW1" shows that case counts. One window serves all
    // cases, so each refusal must leave it usable.
    const std::vector<Case> cases = {
        {"PW1", "n1", "n1", kWrongOld},
        {"", "n1", "n1", kWrongOld},
        {"bad", "", "", kWrongOld},  // the old password is checked first
        {"pw1", "", "", QStringLiteral("[新密码]还没有填写呢！")},
        {"pw1", "", "n1", QStringLiteral("[新密码]还没有填写呢！")},
        {"pw1", "n1", "n2", QStringLiteral("[新密码]与[验证密码]不一致！，请重新填写！")},
        {"pw1", "n1", "", QStringLiteral("[新密码]与[验证密码]不一致！，请重新填写！")},
    };
    for (const Case& c : cases) {
        prompter.clear();
        change(*w, c.oldPassword, c.newPassword, c.verification);
        const std::string label = (c.oldPassword + "/" + c.newPassword + "/" + c.verification).toStdString();
        // Exactly one prompt: a refused check must end the attempt and not run on into the next
        // one.
        ASSERT_EQ(prompter.count(), 1) << label;
        EXPECT_EQ(prompter.last().text, c.message) << label;
        EXPECT_EQ(prompter.last().caption, QStringLiteral("提示：")) << label;
        EXPECT_EQ(prompter.last().flags, mb::IconWarning) << label;
        EXPECT_TRUE(w->isVisible()) << label;
    }
    EXPECT_EQ(storedOperatorPassword(), before);
    EXPECT_EQ(check("zhang", "pw1"), LoginService::Check::Ok);
}

TEST_P(PasswordWindowsTest, TheNewPasswordIsStoredHashedAndLogsInWhileTheLockKeepsTheLogins)
{
    login("zhang", "pw1");
    // Taken right after the login, to show later that changing the password leaves the lock's hash
    // alone.
    const QString lockHash = dm->LoginPasswordHash;
    auto w = changeWindow();
    ASSERT_TRUE(w);
    change(*w, "pw1", "neu123", "neu123");
    ASSERT_EQ(prompter.texts(), QStringList{kChanged});
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(prompter.last().flags, mb::Ok) << "no icon";
    EXPECT_TRUE(w->isVisible()) << "the window stays open";
    const QString stored = storedOperatorPassword();
    // The row began with the plain text "pw1"; a change always has to leave a hash behind.
    EXPECT_TRUE(Passwords::IsHash(stored));
    EXPECT_FALSE(stored.contains("neu123"));
    EXPECT_EQ(dm->LoginPasswordHash, lockHash);

    // The lock goes on with the password of the login, not the new one.
    EXPECT_EQ(unlock({"neu123", "pw1"}), QStringList{kWrongLock});

    // The same password again is a change too.
    prompter.clear();
    // The old password is now "neu123": the window that stayed open compares with what is stored
    // at the moment, not with what was valid when it opened.
    change(*w, "neu123", "neu123", "neu123");
    EXPECT_EQ(prompter.texts(), QStringList{kChanged});
    // The same password gives a different stored text each time, so two stored values cannot be
    // compared to find out whether the passwords are equal.
    EXPECT_NE(storedOperatorPassword(), stored) << "hashed afresh";
    EXPECT_EQ(check("zhang", "pw1"), LoginService::Check::WrongPassword);
    EXPECT_EQ(check("zhang", "neu123"), LoginService::Check::Ok);
}

// Without a stored password no text is the administrator's, the installation's neither: the
// password is set first (at the login), and the password change has no old one to compare.
TEST_P(PasswordWindowsTest, WithoutAStoredPasswordTheAdministratorIsNotLetIn)
{
    dm->IniDefault->WriteString("Install", "DefaultAdminPassword", "8866");
    // NULL and an empty text must both count as having no password.
    for (const char* empty : {"NULL", "''"}) {
        SCOPED_TRACE(empty);
        db::exec(conn(), QStringLiteral("UPDATE GG_XTBL SET AdminPassword=%1").arg(empty));
        for (const char* typed : {"8866", "649", ""})
            EXPECT_EQ(check("ADMIN", typed), LoginService::Check::NoAdminPassword) << typed;
        // The login is refused here, so the operator's fields are filled by hand to open the
        // change window as the administrator.
        dm->LoginName = "admin";
        dm->OperatorCode = "0000";
        dm->OperatorName = QStringLiteral("管理员");
        auto w = changeWindow();
        ASSERT_TRUE(w);
        prompter.clear();
        change(*w, "649", "adm1", "adm1");
        change(*w, "8866", "adm1", "adm1");
        change(*w, "", "adm1", "adm1");
        // Even an empty old password is refused against the empty stored one. That is stricter
        // than for an operator, who may start from nothing, as the end of this test shows.
        EXPECT_EQ(prompter.texts(), (QStringList{kWrongOld, kWrongOld, kWrongOld}));
        EXPECT_EQ(db::scalar(conn(), "SELECT coalesce(AdminPassword, '') FROM GG_XTBL").toString(), "");
    }

    // An operator without a password changes it from nothing.
    db::exec(conn(), "UPDATE BM_YG SET MM=NULL WHERE BM='0101'");
    login("zhang", "");
    auto w = changeWindow();
    ASSERT_TRUE(w);
    prompter.clear();
    change(*w, "", "op1", "op1");
    EXPECT_EQ(prompter.texts(), QStringList{kChanged});
    EXPECT_EQ(check("zhang", "op1"), LoginService::Check::Ok);
}

TEST_P(PasswordWindowsTest, AFailedWriteIsToldAndChangesNothing)
{
    login("zhang", "pw1");
    const QString before = storedOperatorPassword();
    // Both triggers let the old password be read and stop only the write. PostgreSQL needs a
    // function for the trigger to call, while SQLite takes the statement in the trigger itself.
    // The text "refused here" must reach the user.
    if (GetParam() == db::Kind::SQLite) {
        db::exec(conn(), "CREATE TRIGGER refuse BEFORE UPDATE ON BM_YG BEGIN SELECT RAISE(ABORT, 'refused here'); END");
    } else {
        db::exec(conn(), "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                         "$$BEGIN RAISE EXCEPTION 'refused here'; END$$");
        db::exec(conn(), "CREATE TRIGGER refuse BEFORE UPDATE ON BM_YG FOR EACH ROW EXECUTE FUNCTION refuse()");
    }
    auto w = changeWindow();
    ASSERT_TRUE(w);
    change(*w, "pw1", "neu123", "neu123");
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("密码更改失败！"))) << prompter.last().text.toStdString();
    EXPECT_TRUE(prompter.last().text.contains("refused here"));
    EXPECT_EQ(prompter.last().flags, mb::IconWarning);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(storedOperatorPassword(), before);

    dm->MainConnection.close();  // the read fails too: told, not thrown
    prompter.clear();
    change(*w, "pw1", "neu123", "neu123");
    ASSERT_EQ(prompter.count(), 1);
    // Only the start is compared, since the rest depends on the error reported.
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("密码更改失败！")));
}

TEST_P(PasswordWindowsTest, EnterMovesThroughTheBoxesAndThenConfirms)
{
    login("zhang", "pw1");
    auto w = changeWindow();
    ASSERT_TRUE(w);
    w->activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // checks below need this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->LabeledEdit_OLD->setFocus();
    QTest::keyClicks(w->LabeledEdit_OLD, "pw1");
    QTest::keyClick(w->LabeledEdit_OLD, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->LabeledEdit_NEW);
    QTest::keyClicks(w->LabeledEdit_NEW, "abc");
    QTest::keyClick(w->LabeledEdit_NEW, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->LabeledEdit_V);
    QTest::keyClicks(w->LabeledEdit_V, "abc");
    QTest::keyClick(w->LabeledEdit_V, Qt::Key_Return);
    // The third Enter only reaches the button. Nothing has been confirmed yet, hence no prompt;
    // the fourth Enter presses it.
    EXPECT_EQ(QApplication::focusWidget(), w->BitBtn1);
    EXPECT_EQ(prompter.count(), 0);
    QTest::keyClick(w->BitBtn1, Qt::Key_Return);
    EXPECT_EQ(prompter.texts(), QStringList{kChanged});
    EXPECT_EQ(check("zhang", "abc"), LoginService::Check::Ok);
}

TEST_P(PasswordWindowsTest, TheLockRefusesEveryOtherWayOut)
{
    login("zhang", "pw1");
    std::unique_ptr<QWidget> w(WindowRegistry::Create("TFormLockScreen", nullptr));
    auto* lock = qobject_cast<TFormLockScreen*>(w.get());
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->windowTitle(), QStringLiteral("屏幕锁定"));
    EXPECT_FALSE(lock->windowFlags() & Qt::WindowCloseButtonHint);
    bool returned = false;
    testkit::onNextModal([&](QWidget*) {
        QTest::keyClick(lock->Edit_Password, Qt::Key_Escape);
        EXPECT_TRUE(lock->isVisible()) << "Esc";
        // QWidget::close() returns false when the window refuses the close event.
        EXPECT_FALSE(lock->close());
        EXPECT_TRUE(lock->isVisible()) << "close()";
        QTest::keyClick(lock, Qt::Key_F4, Qt::AltModifier);
        EXPECT_TRUE(lock->isVisible()) << "Alt+F4";
        lock->reject();
        EXPECT_TRUE(lock->isVisible()) << "reject()";
        // Lets queued events run first, so that a close that was merely delayed would show up
        // before the check that exec() is still running.
        QApplication::processEvents();
        EXPECT_FALSE(returned);
        lock->Edit_Password->setText("bad");
        // click() does not move the focus, so it is put on the button by hand. Otherwise the later
        // check could pass without the window having done anything.
        lock->btOK->setFocus();
        lock->btOK->click();
        EXPECT_TRUE(lock->isVisible()) << "a wrong password";
        // Asks the dialog for its own focus child, which works whether or not the window is
        // active.
        EXPECT_EQ(lock->focusWidget(), lock->Edit_Password) << "the focus goes back into the box";
        // Typed keys go in at the cursor, so the box holds just "pw1" only if the refused "bad"
        // was left selected.
        QTest::keyClicks(lock->Edit_Password, "pw1");  // types over the wrong one
        EXPECT_EQ(lock->Edit_Password->text(), "pw1");
        lock->btOK->click();
    });
    lock->exec();
    returned = true;
    EXPECT_EQ(lock->result(), QDialog::Accepted);
    // Only the wrong password is answered with a message; Esc, close(), Alt+F4 and reject() are
    // refused without one.
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, kWrongLock);
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(prompter.last().flags, mb::Ok);
}

TEST_P(PasswordWindowsTest, WithoutALoginNoTextOpensTheLock)
{
    dm->LoginPasswordHash.clear();
    std::unique_ptr<QWidget> w(WindowRegistry::Create("TFormLockScreen", nullptr));
    auto* lock = qobject_cast<TFormLockScreen*>(w.get());
    ASSERT_NE(lock, nullptr);
    // show() and not exec(): this lock never opens, so exec() would block for good.
    lock->show();
    // The empty text matters most: it must not count as equal to the empty hash.
    for (const char* typed : {"", "pw1", "649"}) {
        lock->Edit_Password->setText(typed);
        lock->btOK->click();
        EXPECT_TRUE(lock->isVisible()) << typed;
    }
    EXPECT_EQ(prompter.count(), 3);
}

INSTANTIATE_BOTH_KINDS(PasswordWindowsTest);
