#include "FrontDeskSet.h"
#include "PosMainForm.h"

#include "Modal.h"
#include "app/LoginForm.h"
#include "app/MainSequence.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using frontdesk_test::FrontDeskSet;

namespace {

// The start-up after the application exists, as the front-desk program runs it, on the test's
// program folder; its single-instance lock lives in a folder of the test.
class QuillonStartupTest : public FrontDeskSet {
protected:
    void prepare() override
    {
        FrontDeskSet::prepare();
        // The start-up makes the program's one data module itself.
        dm.reset();
        hadRuntime_ = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        oldRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", folder.lockFolder().toLocal8Bit());
    }
    void TearDown() override
    {
        if (hadRuntime_)
            qputenv("XDG_RUNTIME_DIR", oldRuntime_);
        else
            qunsetenv("XDG_RUNTIME_DIR");
        FrontDeskSet::TearDown();
    }
    // Runs the program's start-up; the step counts its runs and runs the front desk's window.
    int run()
    {
        return RunLoggedInSequence(folder.path(), QStringLiteral("前台"), [this](TFormDM& d) {
            ++mainWindows;
            return RunFrontDeskMainWindow(d, QStringLiteral("http://dl.example.test"));
        });
    }
    // Another copy of a program, holding its lock while it lives.
    std::unique_ptr<TFormDM> running(const QString& kind)
    {
        auto other = std::make_unique<TFormDM>(folder.path());
        EXPECT_EQ(other->InitAppConfig(kind), TFormDM::StartResult::Ok);
        // The started program's data module is the process's one, not this.
        if (FormDM == other.get())
            FormDM = nullptr;
        return other;
    }

    int mainWindows = 0;

private:
    bool hadRuntime_ = false;
    QByteArray oldRuntime_;
};

}  // namespace

// Logged in, the launcher runs until Esc; the entry and exit are logged once each.
TEST_P(QuillonStartupTest, LogsInRunsTheLauncherAndEndsWhenItCloses)
{
    QString loginCaption, mainCaption;
    testkit::onNextModal([&](QWidget* w) {
        auto* login = qobject_cast<TFormLogin*>(w);
        ASSERT_NE(login, nullptr);
        loginCaption = login->windowTitle();
        testkit::onNextModal([&](QWidget* main) {
            mainCaption = main->windowTitle();
            EXPECT_NE(qobject_cast<TFormPosMain*>(main), nullptr);
            QTest::keyClick(main, Qt::Key_Escape);
        });
        login->DBLookupComboboxEh_LoginName->setEditText("admin");
        login->Edit_Password->setText("649");
        login->btLogin->click();
    });
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(mainWindows, 1);
    EXPECT_EQ(loginCaption, QStringLiteral("澜衡医药管理系统-前台销售 Ver26.0813"));
    EXPECT_EQ(mainCaption, QStringLiteral("澜衡医药管理系统-前台销售 Ver26.0813"));
    EXPECT_EQ(log(), QStringList({QStringLiteral("进入[前台]"), QStringLiteral("退出[前台]")}));
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_EQ(std::count_if(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); }), 0) << "no window stays";
}

TEST_P(QuillonStartupTest, ACancelledLoginEndsWithoutTheLauncherOrALogEntry)
{
    testkit::onNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(mainWindows, 0);
    EXPECT_TRUE(log().isEmpty());
}

// A second front desk is refused before any login; the back office beside it is not in the way.
TEST_P(QuillonStartupTest, OneFrontDeskPerComputerBesideTheBackOffice)
{
    {
        auto frontDesk = running(QStringLiteral("前台"));
        bool loginShown = false;
        testkit::onNextModal([&](QWidget* w) {
            loginShown = true;
            static_cast<QDialog*>(w)->reject();
        }, 500);
        EXPECT_EQ(run(), 0);
        EXPECT_FALSE(loginShown);
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("程序已经运行!")});
        EXPECT_EQ(prompter.last().caption, QStringLiteral("提示"));
        QTest::qWait(600);
    }
    prompter.clear();
    auto backOffice = running(QStringLiteral("后台"));
    bool loginShown = false;
    testkit::onNextModal([&](QWidget* w) {
        loginShown = true;
        static_cast<QDialog*>(w)->reject();
    });
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(loginShown);
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_EQ(mainWindows, 0);
}

INSTANTIATE_BOTH_KINDS(QuillonStartupTest);
