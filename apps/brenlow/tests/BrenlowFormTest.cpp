#include "BrenlowMainForm.h"

#include "Autostart.h"
#include "BrenlowSet.h"
#include "FakeWebPeer.h"
#include "KeysIntoFocus.h"
#include "OptionForm.h"
#include "ReporterSettings.h"
#include "base/IniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using brenlow::StartBrenlow;
using brenlow::Started;
using brenlow::TFormMain;
using brenlow_test::writeText;

namespace {

const QString kIp = QStringLiteral("/api/erp/GetUserInternetIp");
const QString kName = QStringLiteral("/api/erp/GetUserName");
const QString kWrite = QStringLiteral("/api/erp/WriteServerDynIp");

const QString kStop = QStringLiteral("停止服务后，服务器IP将不能被客户端访问!\n\n您确信要停止吗？");
const QString kExit = QStringLiteral("退出后，服务器IP将不能被客户端访问!\n\n您确信要退出吗？");

// A program folder whose Default.ini points service line 1 at the fake IP service, an autostart
// folder and a lock folder of the test's own.
class BrenlowTest : public ::testing::Test {
protected:
    BrenlowTest()
    {
        qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
        peer.route(".ipsvc.test");
        peer.answer(kIp, testkit::ScriptedReply{200, "203.0.113.7"});
        peer.answerJson(kName, R"({"code": 200, "data": "一号店"})");
        peer.answerJson(kWrite, R"({"code": 200})");
    }
    ~BrenlowTest() override
    {
        if (hadConfig)
            qputenv("XDG_CONFIG_HOME", configBefore);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    QString folder() const { return dir.path(); }
    QString program() const { return dir.filePath("brenlow"); }
    QString ini() const { return dir.filePath("Default.ini"); }
    // Default.ini with the service's address and these [Brenlow]/[Backup] lines.
    void writeIni(const QByteArray& more)
    {
        writeText(ini(), "[Install]\nCloudScheme=http://\nCloudDomain1=one.ipsvc.test\nCloudDomain2=two.ipsvc.test\n" + more);
    }
    TFormMain::Options options()
    {
        TFormMain::Options o;
        o.trayAvailable = tray;
        o.online = [this] { return online; };
        o.clock = [this] { return now; };
        return o;
    }
    Started start(const QStringList& arguments)
    {
        return StartBrenlow(folder(), program(), arguments, dir.filePath("run"), options());
    }
    int count(const QString& path) const
    {
        int n = 0;
        for (const auto& r : peer.requests())
            n += r.path == path;
        return n;
    }
    QString read(const QString& section, const QString& key) const
    {
        return IniFile(ini()).ReadString(section, key, QStringLiteral("<none>"));
    }

    QByteArray configBefore = qgetenv("XDG_CONFIG_HOME");
    bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    QTemporaryDir dir;
    testkit::FakeWebPeer peer;
    testkit::ScriptedPrompter prompter;
    bool tray = true;
    bool online = true;
    QDateTime now = QDateTime(QDate(2026, 12, 30), QTime(12, 0));
};

QString panel(const TFormMain& w, int i) { return w.panels[i]->text(); }

// The code box focused for the keys that follow: keys without a target go to the focus window,
// which follows the dialog's activation a moment later.
void focusAccount(brenlow::TFormOption* o)
{
    o->LabeledEdit_Account->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([o] { return QGuiApplication::focusWindow() == o->windowHandle(); }));
}

}  // namespace

// "-auto" with an account: hidden in the tray, the first check and report at once; the same
// address again reports nothing; a refused report is tried again at the next check.
TEST_F(BrenlowTest, AutoStartReportsAtOnceAndOnlyChanges)
{
    writeIni("[Brenlow]\nAccount=shop.top\nPassword=" + ScramblePassword("pw", 1).toUtf8() + "\nInterval=5\n");
    Started s = start({"/AUTO"});
    ASSERT_TRUE(s.window);
    TFormMain& w = *s.window;
    EXPECT_FALSE(w.isVisible());
    ASSERT_NE(w.tray(), nullptr);
    EXPECT_EQ(w.tray()->toolTip(), "ZIvur");
    EXPECT_TRUE(w.running());
    EXPECT_EQ(w.tbCmd->text(), QStringLiteral("停止[&P]"));
    EXPECT_EQ(w.pmCmd->text(), QStringLiteral("停止[&P]"));
    EXPECT_EQ(panel(w, 0), QStringLiteral("服务已启动"));
    EXPECT_TRUE(panel(w, 1).startsWith(QStringLiteral("更新IP成功！ 20"))) << panel(w, 1).toStdString();
    EXPECT_EQ(w.LabeledEdit_IP->text(), "203.0.113.7");
    EXPECT_EQ(peer.last().query, "compCode=shop.top&password=pw&ip=203.0.113.7");
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.Timer1->interval(), 5 * 60000);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();

    w.Timer1Timer();
    EXPECT_EQ(count(kWrite), 1) << "the same address is not reported again";

    peer.answer(kIp, testkit::ScriptedReply{200, "198.51.100.2"});
    peer.answerJson(kWrite, R"({"code": 0, "message": "密码错误"})");
    w.Timer1Timer();
    EXPECT_TRUE(panel(w, 1).startsWith(QStringLiteral("更新IP失败,原因:密码错误！"))) << panel(w, 1).toStdString();
    peer.answerJson(kWrite, R"({"code": 1})");
    w.Timer1Timer();
    EXPECT_EQ(count(kWrite), 3) << "the refused address is reported again";
    EXPECT_TRUE(panel(w, 1).startsWith(QStringLiteral("更新IP成功！")));
    w.Timer1Timer();
    EXPECT_EQ(count(kWrite), 3);
}

// "-auto" without an account shows the window and starts nothing; the start command then asks
// for the account. Without a tray the window shows whatever the switch says.
TEST_F(BrenlowTest, WithoutAnAccountOrATrayTheWindowShows)
{
    writeIni("");
    Started s = start({"-auto"});
    ASSERT_TRUE(s.window);
    TFormMain& w = *s.window;
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.running());
    EXPECT_EQ(panel(w, 0), QStringLiteral("服务已停止"));
    EXPECT_TRUE(peer.requests().isEmpty());
    EXPECT_TRUE(prompter.texts().isEmpty()) << "no box at the start";
    EXPECT_EQ(w.windowTitle(), "ZIvur Ver25.0209");
    EXPECT_TRUE(w.RichEdit1->isReadOnly());

    ASSERT_TRUE(testkit::ShowActive(w));
    QTest::keyClick(&w, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请在[选项]中设置ZIvur账号!")});
    EXPECT_FALSE(w.running());
    s = {};

    writeIni("[Brenlow]\nAccount=shop.top\n");
    tray = false;
    Started bare = start({"-auto"});
    ASSERT_TRUE(bare.window);
    EXPECT_EQ(bare.window->tray(), nullptr);
    EXPECT_TRUE(bare.window->isVisible());
    EXPECT_TRUE(bare.window->running());
}

// One copy at a time: a second start shows "程序已经运行!" and makes no window.
TEST_F(BrenlowTest, OneCopyAtATime)
{
    writeIni("");
    Started first = start({});
    ASSERT_TRUE(first.window);
    prompter.clear();
    Started second = start({});
    EXPECT_FALSE(second.window);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("程序已经运行!"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示"));
    first = {};
    Started again = start({});
    EXPECT_TRUE(again.window) << "the lock goes with the copy that held it";
}

// Offline: "网络不通!" and a check every second, until the network is back; no request meanwhile.
TEST_F(BrenlowTest, OfflineChecksEverySecond)
{
    writeIni("[Brenlow]\nAccount=shop.top\nInterval=5\n");
    online = false;
    Started s = start({"-auto"});
    ASSERT_TRUE(s.window);
    TFormMain& w = *s.window;
    EXPECT_TRUE(panel(w, 1).startsWith(QStringLiteral("网络不通!")));
    EXPECT_EQ(w.Timer1->interval(), 1000);
    EXPECT_TRUE(w.Timer1->isActive());
    QTest::qWait(1300);
    EXPECT_TRUE(peer.requests().isEmpty());
    online = true;
    QTRY_COMPARE_WITH_TIMEOUT(count(kWrite), 1, 5000);
    EXPECT_EQ(w.Timer1->interval(), 5 * 60000);
}

// Interval 0: the first check runs, then the timer stays off.
TEST_F(BrenlowTest, IntervalZeroChecksOnce)
{
    writeIni("[Brenlow]\nAccount=shop.top\nInterval=0\n");
    Started s = start({"-auto"});
    ASSERT_TRUE(s.window);
    EXPECT_EQ(count(kWrite), 1);
    EXPECT_FALSE(s.window->Timer1->isActive());
    EXPECT_TRUE(s.window->running());
    QTest::qWait(300);
    EXPECT_EQ(count(kIp), 1);
}

// Stop asks first (No by default); close and minimise hide to the tray; the exit from the tray
// asks, and only Yes ends the program.
TEST_F(BrenlowTest, StopCloseAndExit)
{
    writeIni("[Brenlow]\nAccount=shop.top\n");
    Started s = start({});
    ASSERT_TRUE(s.window);
    TFormMain& w = *s.window;
    ASSERT_TRUE(testkit::ShowActive(w));

    prompter.answerNo();
    QTest::keyClick(&w, Qt::Key_P, Qt::AltModifier);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, kStop);
    EXPECT_EQ(testkit::ScriptedPrompter::defaultAnswer(prompter.last().flags), mb::IdNo);
    EXPECT_TRUE(w.running());
    EXPECT_TRUE(w.Timer1->isActive());
    prompter.answerYes();
    QTest::keyClick(&w, Qt::Key_P, Qt::AltModifier);
    EXPECT_FALSE(w.running());
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(w.tbCmd->text(), QStringLiteral("启动[&S]"));
    EXPECT_EQ(panel(w, 0), QStringLiteral("服务已停止"));
    EXPECT_EQ(w.LabeledEdit_IP->text(), QString());

    // Started again: the address is reported again, as after every start.
    QTest::keyClick(&w, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(w.running());
    EXPECT_EQ(count(kWrite), 2);

    QSignalSpy exits(&w, &TFormMain::exitRequested);
    prompter.clear();
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(prompter.texts().isEmpty());
    w.toggleWindow();
    EXPECT_TRUE(w.isVisible());
    w.setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(!w.isVisible());
    w.toggleWindow();
    EXPECT_TRUE(w.isVisible());

    prompter.answerNo();
    w.pmExit->trigger();
    EXPECT_EQ(prompter.texts(), QStringList{kExit});
    EXPECT_EQ(exits.count(), 0);
    EXPECT_TRUE(w.isVisible());
    prompter.answerYes();
    w.pmExit->trigger();
    EXPECT_EQ(exits.count(), 1);
    EXPECT_FALSE(w.Timer1->isActive());
}

// A user's first setup: the window of a fresh installation, 选项 by Alt+O, the code typed (its
// company name looked up on leaving it), the name skipped, letters refused in the interval, the
// line, start with the computer and the backup ticked, 确定; then 启动 reports under the code.
TEST_F(BrenlowTest, OptionsWalkSavesTheKeysAndTheAutostartEntry)
{
    writeIni("");
    Started s = start({});
    ASSERT_TRUE(s.window);
    TFormMain& w = *s.window;
    ASSERT_TRUE(testkit::ShowActive(w));

    QString shownName, caption;
    testkit::onNextModal([&](QWidget* d) {
        if (!testkit::ActivateModal(d))
            return;
        auto* o = static_cast<brenlow::TFormOption*>(d);
        caption = o->windowTitle();
        focusAccount(o);
        QTest::keyClicks(static_cast<QWidget*>(nullptr), "shop.top");
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        shownName = o->LabeledEdit_Name->text();
        EXPECT_EQ(QApplication::focusWidget(), o->LabeledEdit_Interval) << "the name is skipped";
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_A, Qt::ControlModifier);
        testkit::TypeIntoFocus("1x0", Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), o->ComboBox_LineNo);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Down);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), o->CheckBox_AutoStart);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), o->MaskEdit_BackupTime);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Home);
        testkit::TypeIntoFocus("0230", Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), o->BitBtn1);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    });
    QTest::keyClick(&w, Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(caption, QStringLiteral("选项"));
    EXPECT_EQ(shownName, QStringLiteral("一号店"));
    EXPECT_EQ(peer.last().query, "compCode=shop.top");
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();

    EXPECT_EQ(read("Brenlow", "Account"), "shop.top");
    EXPECT_EQ(read("Brenlow", "AccountName"), QStringLiteral("一号店"));
    EXPECT_EQ(read("Brenlow", "Interval"), "10");
    EXPECT_EQ(read("Brenlow", "LineNo"), "2");
    EXPECT_EQ(read("Brenlow", "Password"), "<none>") << "the password is never written here";
    EXPECT_EQ(read("Backup", "Time"), "02:30");
    EXPECT_TRUE(IniFile(ini()).ReadBool("Backup", "Auto", false));
    const QString entry = autostart::EntryFile(program(), "ZIvur");
    EXPECT_EQ(entry, dir.filePath("config/autostart/ZIvur.desktop"));
    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("\nExec=\"" + program().toUtf8() + "\" \"-auto\"\n"));

    // Reloaded: the backup clock runs, and 启动 reports through line 2 every 10 minutes.
    EXPECT_TRUE(w.Timer2->isActive());
    EXPECT_EQ(w.Timer2->interval(), 60000);
    peer.clear();
    QTest::keyClick(&w, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(w.running());
    EXPECT_EQ(count(kWrite), 1);
    EXPECT_EQ(peer.last().host, "ip.two.ipsvc.test");
    EXPECT_EQ(w.Timer1->interval(), 10 * 60000);
}

// 退出 and Esc write nothing and leave the main window's settings; offline at the opening, a
// changed code looks nothing up; an existing entry ticks the box, and unticking it removes it.
TEST_F(BrenlowTest, OptionsCancelOfflineAndUntick)
{
    writeIni("[Brenlow]\nAccount=old.top\nAccountName=旧店\nInterval=7\nLineNo=1\n");
    ASSERT_TRUE(autostart::CreateShortcut(program(), "ZIvur", "-auto"));
    const QByteArray before = [this] {
        QFile f(ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    tray = false;
    Started s = start({});
    ASSERT_TRUE(s.window);
    TFormMain& w = *s.window;
    ASSERT_TRUE(testkit::ShowActive(w));
    peer.answer(kIp, testkit::ScriptedReply{503});
    peer.clear();

    bool ticked = false;
    QString name;
    testkit::onNextModal([&](QWidget* d) {
        if (!testkit::ActivateModal(d))
            return;
        auto* o = static_cast<brenlow::TFormOption*>(d);
        ticked = o->CheckBox_AutoStart->isChecked();
        EXPECT_EQ(o->LabeledEdit_Interval->text(), "7");
        focusAccount(o);
        testkit::TypeIntoFocus("x", Qt::Key_Return);
        name = o->LabeledEdit_Name->text();
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
    });
    w.tbOption->click();
    EXPECT_TRUE(ticked);
    EXPECT_EQ(name, QString()) << "a change clears the name";
    EXPECT_EQ(count(kName), 0) << "no lookup while offline";
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    QFile f(ini());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(w.reporter().settings.Account, "old.top");
    EXPECT_TRUE(autostart::ShortcutExists(program(), "ZIvur"));

    // Online again: a code the service does not know warns with its message.
    peer.answer(kIp, testkit::ScriptedReply{200, "203.0.113.7"});
    peer.answerJson(kName, R"({"code": 0, "message": "账号不存在"})");
    testkit::onNextModal([&](QWidget* d) {
        if (!testkit::ActivateModal(d))
            return;
        auto* o = static_cast<brenlow::TFormOption*>(d);
        focusAccount(o);
        testkit::TypeIntoFocus("y", Qt::Key_Return);
        name = o->LabeledEdit_Name->text();
        o->CheckBox_AutoStart->setChecked(false);
        o->BitBtn1->click();
    });
    w.tbOption->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("账号不存在!")});
    EXPECT_EQ(name, QString());
    EXPECT_FALSE(autostart::ShortcutExists(program(), "ZIvur"));
    EXPECT_EQ(read("Brenlow", "Account"), "old.topy");
    EXPECT_EQ(read("Brenlow", "AccountName"), QString());
    EXPECT_EQ(w.reporter().settings.Account, "old.topy");
    EXPECT_TRUE(panel(w, 1).startsWith(QStringLiteral("检测到伺服器账号不存在！"))) << "checked at once with the new code";
}

// The backup clock: nothing before the time, one backup at or after it (a late tick too), none
// again that night; a failure goes to panel 3 with its reason.
TEST_F(BrenlowTest, NightlyBackupOnTheClock)
{
    writeIni("[Backup]\nAuto=1\nTime=23:00\n");
    db::ConnectParams away;
    away.host = "127.0.0.1";
    away.port = testkit::closedPort();
    away.user = "u";
    away.database = "d";
    brenlow_test::writeSetList(folder(), {brenlow_test::serverRow(QStringLiteral("总部"), away, 1)});
    tray = false;
    Started s = start({});
    ASSERT_TRUE(s.window);
    TFormMain& w = *s.window;
    EXPECT_TRUE(w.Timer2->isActive());

    now = QDateTime(QDate(2026, 12, 30), QTime(22, 59, 30));
    w.Timer2Timer();
    EXPECT_EQ(panel(w, 2), QString());
    now = QDateTime(QDate(2026, 12, 30), QTime(23, 3));
    w.Timer2Timer();
    EXPECT_TRUE(panel(w, 2).startsWith(QStringLiteral("备份失败！原因："))) << panel(w, 2).toStdString();
    EXPECT_GT(panel(w, 2).size(), QStringLiteral("备份失败！原因：").size());
    w.panels[2]->clear();
    now = QDateTime(QDate(2026, 12, 30), QTime(23, 4));
    w.Timer2Timer();
    EXPECT_EQ(panel(w, 2), QString()) << "once a night";
    now = QDateTime(QDate(2026, 12, 31), QTime(23, 0, 10));
    w.Timer2Timer();
    EXPECT_FALSE(panel(w, 2).isEmpty()) << "the next night";
    EXPECT_TRUE(prompter.texts().isEmpty());
}
