#include "DovrinForm.h"

#include "FakeWebPeer.h"
#include "Signing.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using updater_test::KeyPair;

namespace {

QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// An installation folder (its name has a dot) with Default.ini, and the download service of
// every product line on one fake peer.
class DovrinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.filePath("prog.v1");
        QDir().mkpath(folder);
    }
    QString base() const { return "http://127.0.0.1:" + QString::number(peer.port()); }
    void writeIni(const QByteArray& ini, bool withKey = true)
    {
        QFile f(QDir(folder).filePath("Default.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ini);
        if (withKey)
            f.write("\n[Install]\nUpdateKey=" + keys.publicBase64() + "\n");
    }
    void install(const QString& name, const QByteArray& data)
    {
        QFile f(QDir(folder).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }
    void serve(const QString& path, const QString& name, const QByteArray& body, bool signedWell = true)
    {
        const QString at = "/download/" + path + "_update/" + name;
        peer.answer(at, testkit::ScriptedReply{200, body});
        peer.answer(at + ".sig", testkit::ScriptedReply{200, keys.sign(signedWell ? body : body + "x")});
    }
    std::unique_ptr<TFormDovrin> open()
    {
        return std::make_unique<TFormDovrin>(folder, std::array<QString, 4>{base(), base(), base(), base()});
    }
    QStringList paths() const
    {
        QStringList out;
        for (const auto& r : peer.requests())
            out << r.path;
        return out;
    }
    QString at(const QString& name) const { return QDir(folder).filePath(name); }

    QTemporaryDir dir;
    QString folder;
    testkit::FakeWebPeer peer;
    KeyPair keys;
};

// Where a key typed into the window lands: its focused control, else the window.
QWidget* focusIn(QWidget* window)
{
    QWidget* w = QApplication::focusWidget();
    if (w && w->window() == window)
        return w;
    return window->focusWidget() ? window->focusWidget() : window;
}

QString downloading(const QString& name) { return "正在下载[" + name + "]，请您耐心等候..."; }
QString done(const QString& name) { return "恭喜您，[" + name + "]升级完成！"; }
QString failed(const QString& name, const QString& why) { return "升级[" + name + "]失败！原因：" + why + "。"; }

}  // namespace

// Which files a run fetches and from where: the list ends at the first gap, the OEM line's path
// is "OEM/" + the fallback path + its number; no FileName1 only toggles the button and the bar.
TEST_F(DovrinTest, FetchesTheConfiguredFilesOfTheLine)
{
    struct Case {
        const char* what;
        QByteArray ini;
        QString path;
        QStringList files;
    } cases[] = {
        {"no FileName1", "[Update2]\nPath=lh\nFileName2=b\n", "lh", {}},
        {"1 and 3 set, 2 empty", "[Update2]\nPath=lh\nFileName1=a\nFileName3=c\n", "lh", {"a"}},
        {"OEM 7", "[OEM]\nOemType=7\n[Update1]\nPath=abc\nFileName1=a\n", "OEM/abc7", {"a"}},
    };
    for (const Case& c : cases) {
        peer.clear();
        writeIni(c.ini);
        for (const QString& f : {QString("a"), QString("b"), QString("c")})
            serve(c.path, f, "new " + f.toUtf8());
        auto form = open();
        form->BitBtn1Click();
        QStringList expected, messages;
        for (const QString& f : c.files) {
            expected << "/download/" + c.path + "_update/" + f << "/download/" + c.path + "_update/" + f + ".sig";
            messages << downloading(f) << done(f);
        }
        EXPECT_EQ(paths(), expected) << c.what;
        EXPECT_EQ(form->messages(), messages) << c.what;
        EXPECT_TRUE(form->BitBtn1->isEnabled()) << c.what;
        EXPECT_TRUE(form->ProgressBar1->isHidden()) << c.what;
    }
}

// Each file's outcome in the list: a good signature installs it and keeps the old one as .bak;
// a bad one, a missing key or a 404 leaves the installed file as it was.
TEST_F(DovrinTest, ReportsEachFileAndReplacesOnlyCheckedOnes)
{
    writeIni("[Update2]\nPath=lh\nFileName1=good\nFileName2=bad\nFileName3=gone\nFileName4=../up\n");
    for (const QString& f : {QString("good"), QString("bad"), QString("gone")})
        install(f, "old " + f.toUtf8());
    serve("lh", "good", "new good");
    serve("lh", "bad", "new bad", false);
    // What a run killed in the middle of a download left behind.
    install(".tessaro.dovrin-part", "half a program");
    auto form = open();
    int top = 0;
    QObject::connect(form->ProgressBar1, &QProgressBar::valueChanged, [&](int v) { top = std::max(top, v); });
    form->BitBtn1Click();
    const QStringList m = form->messages();
    ASSERT_EQ(m.size(), 7) << m.join('\n').toStdString();
    EXPECT_EQ(m[0], downloading("good"));
    EXPECT_EQ(m[1], done("good"));
    EXPECT_EQ(m[3], failed("bad", "签名校验失败"));
    EXPECT_TRUE(m[5].startsWith("升级[gone]失败！原因：访问网络服务失败：") && m[5].contains("HTTP 404"))
        << m[5].toStdString();
    EXPECT_EQ(m[6], failed("../up", "文件名不能含有文件夹")) << "refused before any download";
    EXPECT_EQ(readAll(at("good")), "new good");
    EXPECT_EQ(readAll(at("good.bak")), "old good");
    EXPECT_EQ(readAll(at("bad")), "old bad");
    EXPECT_EQ(readAll(at("gone")), "old gone");
    EXPECT_FALSE(QFile::exists(at("bad.bak")));
    EXPECT_FALSE(QFile::exists(at(".tessaro.dovrin-part"))) << "the leftover is removed";
    EXPECT_FALSE(paths().contains("/download/lh_update/../up"));
    EXPECT_EQ(top, 100);

    // Without a key every file is refused and nothing is fetched.
    peer.clear();
    writeIni("[Update2]\nPath=lh\nFileName1=good\n", false);
    auto unkeyed = open();
    unkeyed->BitBtn1Click();
    EXPECT_EQ(unkeyed->messages(), QStringList({downloading("good"), failed("good", "签名校验失败")}));
    EXPECT_TRUE(peer.requests().isEmpty());
    EXPECT_EQ(readAll(at("good")), "new good");
}

// A program running from the folder is skipped with its message; the other files are updated.
TEST_F(DovrinTest, SkipsARunningProgram)
{
    const QString copy = at("tessaro");
    ASSERT_TRUE(QFile::copy("/bin/sleep", copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess running;
    running.start(copy, {"30"});
    ASSERT_TRUE(running.waitForStarted());
    writeIni("[Update2]\nPath=lh\nFileName1=tessaro\nFileName2=Resources.dll\n");
    serve("lh", "tessaro", "new program");
    serve("lh", "Resources.dll", "new resources");
    auto form = open();
    form->BitBtn1Click();
    running.kill();
    running.waitForFinished();
    EXPECT_EQ(form->messages(), QStringList({"下载[tessaro]失败，原因：该文件正在运行，请先关闭！",
                                             downloading("Resources.dll"), done("Resources.dll")}));
    EXPECT_EQ(readAll(at("Resources.dll")), "new resources");
    EXPECT_NE(readAll(at("tessaro")), "new program");
}

// The walk: the user opens Dovrin, reads the title, presses Alt+U and then Alt+E.
TEST_F(DovrinTest, WalkUpdateByKeysAndLeave)
{
    writeIni("[Public]\nSoftType=2\nSoftName2=医药管理系统\nVerType2=连锁版\n[Update2]\nPath=lh\nFileName1=Resources.dll\n");
    install("Resources.dll", "old");
    serve("lh", "Resources.dll", "new");
    auto form = open();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("澜衡软件自动升级工具 Ver25.0225"));
    EXPECT_EQ(form->PanelTitle->text(), QStringLiteral(" 升级 << 澜衡医药管理系统[连锁版] >> ..."));
    EXPECT_EQ(form->size(), QSize(530, 228));
    // A button's letter presses it as a click the user sees (a moment later).
    QTest::keyClick(focusIn(form.get()), Qt::Key_U, Qt::AltModifier);
    for (int i = 0; i < 100 && form->messages().size() < 2; ++i)
        QTest::qWait(20);
    EXPECT_EQ(form->messages(), QStringList({downloading("Resources.dll"), done("Resources.dll")}));
    EXPECT_EQ(readAll(at("Resources.dll")), "new");
    QTest::keyClick(focusIn(form.get()), Qt::Key_E, Qt::AltModifier);
    for (int i = 0; i < 100 && form->isVisible(); ++i)
        QTest::qWait(20);
    EXPECT_FALSE(form->isVisible());
}
