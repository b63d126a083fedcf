/*
 * Checks that opening the cash drawer sends the right bytes by each kind of connection: a printer
 * port, a serial port, a USB printer through a loaded library, the printer driver or an external
 * program. The fixture's open() calls OpenCashDrawer with a port map and program folder of its
 * own, and the tests look at the receiving end and at the messages caught by the scripted
 * prompter. The port library stays loaded between calls, so the fixture frees it before and after
 * each test.
 */
#include "devices/CashDrawer.h"
#include "devices/PortApi.h"
#include "devices/Ports.h"
#include "print/CurrentPrinter.h"
#include "PtyPair.h"
#include "ScriptedPrompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The length is given explicitly because the third byte is zero; without it the array would end
// after two bytes.
const QByteArray kDefault("\x1B\x70\x00\x32\xC8", 5);

using testkit::PtyPair;
using testkit::waitFor;

class CashDrawerTest : public ::testing::Test {
protected:
    void SetUp() override { FreePortApi(); }
    void TearDown() override
    {
        FreePortApi();
        com_rest();
    }
    // The argument order differs from DrawerSettings, which takes the baud rate before the
    // command. An empty command stands for the default bytes.
    void open(const QString& mode, const QString& command = QString(), const QString& baud = "9600")
    {
        OpenCashDrawer(nullptr, DrawerSettings{mode, baud, command}, setup);
    }
    // The simulator library in this test's program folder.
    QString installSimulator()
    {
        // The copy goes into the temporary folder that setup names as the program folder. Until
        // this is called the library cannot be found there, which the USB test uses first.
        // QFile::copy does not overwrite, so call it once per test.
        const QString built = QDir(QCoreApplication::applicationDirPath()).filePath("libPortApi.so");
        const QString target = QDir(dir.path()).filePath("libPortApi.so");
        EXPECT_TRUE(QFile::copy(built, target)) << built.toStdString();
        return target;
    }

    // Must stay declared before setup, whose initializer uses its path.
    QTemporaryDir dir;
    DeviceSetup setup{dir.path(), PortMap()};
    testkit::ScriptedPrompter prompter;
};

}  // namespace

// The leading number alone picks the preset; the expression after the colon is not evaluated, as
// "03:" without one shows. A number outside 1 to 7, other text or an empty string gives the
// default, which is also preset 4.
TEST(DrawerCommands, ThePresetsByTheFirstTwoCharacters)
{
    const struct {
        const char* qxstr;
        QByteArray bytes;
    } cases[] = {
        {"01:chr(27)+'p'+chr(7)", QByteArray("\x1B\x70\x07", 3)},
        {"02:Chr(27)+'p'+Chr(0)+Chr(17)+Chr(8)", QByteArray("\x1B\x70\x00\x11\x08", 5)},
        {"03:", QByteArray("\x1B\x70\x00\x05\xFF", 5)},
        {"04:", kDefault},
        {"05:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(255)", QByteArray("\x1B\x70\x00\x3C\xFF", 5)},
        {"06:", QByteArray("\x1B\x70\x00\x3C\xF0", 5)},
        {"07:", QByteArray("\x1B\x70\x00\x64\x96", 5)},
        {"7", QByteArray("\x1B\x70\x00\x64\x96", 5)},
        {"00:", kDefault},
        {"08:", kDefault},
        {"ab", kDefault},
        {"", kDefault},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DrawerCommand(c.qxstr), c.bytes) << c.qxstr;
}

TEST(DrawerPorts, NamesAndNumbers)
{
    // The rest of the name after the prefix must be a whole number. Otherwise, or with another
    // prefix, the result is 0.
    EXPECT_EQ(PortNumber("COM12", "COM"), 12);
    EXPECT_EQ(PortNumber("com3", "COM"), 3);
    EXPECT_EQ(PortNumber("COM1x", "COM"), 0);
    EXPECT_EQ(PortNumber("LPT1", "COM"), 0);
    PortMap map;
    map.Set("lpt2", "/tmp/printer");
    EXPECT_EQ(map.Find("LPT2")->path, "/tmp/printer");
    EXPECT_TRUE(map.Find("LPT2")->mapped);
    EXPECT_EQ(map.Find("LPT1")->path, "/dev/lp0");
    EXPECT_FALSE(map.Find("LPT1")->mapped);
    // Unmapped names count from 1 and devices from 0, so COM12 becomes ttyS11. A mapped name takes
    // the given path instead, and a name that is no port has no entry.
    EXPECT_EQ(map.Find("COM12")->path, "/dev/ttyS11");
    EXPECT_EQ(map.Find("USB1")->path, "/dev/usb/lp0");
    EXPECT_FALSE(map.Find("/tmp/x").has_value());
}

TEST_F(CashDrawerTest, OnAPrinterPortTheCommandReachesTheFarEnd)
{
    PtyPair pty(dir.path());
    ASSERT_TRUE(pty.started) << "socat";
    // LPT1 is mapped to one end of the pair, so what is written to the port can be read at the
    // other end without a printer.
    setup.ports.Set("LPT1", pty.a);
    open("LPT1", "05:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(255)");
    EXPECT_EQ(pty.read(5), QByteArray("\x1B\x70\x00\x3C\xFF", 5));
    EXPECT_EQ(prompter.count(), 0);

    open("LPT9");
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("弹出钱箱失败！原因：未能打开LPT9端口！"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(prompter.last().flags, mb::Ok);
}

TEST_F(CashDrawerTest, OnASerialPortTheWholeNumberAndTheBaudRate)
{
    PtyPair pty(dir.path());
    ASSERT_TRUE(pty.started) << "socat";
    setup.ports.Set("COM12", pty.a);  // COM12 is port 12, not port 2
    open("COM12", "", "19200");
    EXPECT_EQ(pty.read(5), kDefault);
    // The speed is read back from the terminal itself, so this proves that the setting was applied
    // and not just accepted.
    EXPECT_EQ(pty.speed(), speed_t(B19200));
    com_rest();
    EXPECT_EQ(prompter.count(), 0);

    // The three cases fail at different points: opening the device, reading the port number and
    // reading the baud rate. COM12 is still mapped in the last one, so the baud rate alone is at
    // fault.
    const struct {
        const char* mode;
        const char* baud;
        const char* message;
    } failures[] = {
        {"COM2", "9600", "弹出钱箱失败！原因：未能打开COM2端口！"},
        {"COMx", "9600", "弹出钱箱失败！原因：“x”不是有效的整数"},
        {"COM12", "fast", "弹出钱箱失败！原因：“fast”不是有效的整数"},
    };
    for (const auto& f : failures) {
        prompter.clear();
        open(f.mode, "", f.baud);
        ASSERT_EQ(prompter.count(), 1) << f.mode;
        EXPECT_EQ(prompter.last().text, QString::fromUtf8(f.message));
    }
}

TEST_F(CashDrawerTest, AUsbPrinterThroughThePortLibrary)
{
    // No library in the program folder.
    open("USB1");
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("打开端口读写接口(PortApi.dll)失败！"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示"));

    // Loads the same copied file that the drawer code will load, so both share one instance and
    // its counters. This handle also keeps the simulator in memory when the code frees its own.
    QLibrary simulator(installSimulator());
    ASSERT_TRUE(simulator.load()) << simulator.errorString().toStdString();
    auto reset = reinterpret_cast<void (*)(int)>(simulator.resolve("SimReset"));
    auto sent = reinterpret_cast<int (*)(char*, int)>(simulator.resolve("SimSent"));
    auto lastPort = reinterpret_cast<const char* (*)()>(simulator.resolve("SimLastPort"));
    auto usbCalls = reinterpret_cast<int (*)()>(simulator.resolve("SimUsbCalls"));
    ASSERT_TRUE(reset && sent && lastPort && usbCalls);

    // With 0 the simulated printer fails the connection test, so no bytes may be sent; with 1
    // further down it answers.
    reset(0);
    prompter.clear();
    open("USB2");
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("打印机联机失败！"));
    EXPECT_EQ(sent(nullptr, 0), 0);
    EXPECT_EQ(LoadedPortApi(), nullptr) << "freed after a failed connection test";

    reset(1);
    prompter.clear();
    open("USB2", "01:");
    EXPECT_EQ(prompter.count(), 0);
    char bytes[16] = {};
    // Preset 1 is three bytes long, so a count of 3 also shows that nothing was left over from the
    // failed attempt.
    ASSERT_EQ(sent(bytes, sizeof bytes), 3);
    EXPECT_EQ(QByteArray(bytes, 3), QByteArray("\x1B\x70\x07", 3));
    EXPECT_STREQ(lastPort(), "USB2");
    EXPECT_EQ(usbCalls(), 1);
    EXPECT_NE(LoadedPortApi(), nullptr) << "kept for the run";
    EXPECT_FALSE(LoadPortApi(dir.path())) << "false: loaded";
}

TEST_F(CashDrawerTest, TheDriverSendsTheCommandAsATextJob)
{
    // A copy, as CurrentPrinter() gives access to shared state. It is put back right after the
    // call so that later tests do not print into this temporary folder.
    const report::PrinterChoice before = report::CurrentPrinter();
    report::CurrentPrinter().outputFile = dir.filePath("drawer.pdf");
    open(QStringLiteral("驱动"));
    report::CurrentPrinter() = before;
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
    EXPECT_GT(QFileInfo(dir.filePath("drawer.pdf")).size(), 0);
}

TEST_F(CashDrawerTest, ACommandRunsAsAProgramWithArgumentsAndNoShell)
{
    const QString script = dir.filePath("drawer.sh");
    const QString out = dir.filePath("args.txt");
    {
        // The inner block closes the file before it is run; a script still open for writing cannot
        // be executed.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes each argument on a line of its own, which makes the splitting visible.
        f.write(("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out + "'\n").toUtf8());
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString hacked = dir.filePath("hacked");
    // A shell would end the command at the semicolon and run touch. Here the quoted part and the
    // semicolon join into the one argument "b c;", and touch and the path are two more.
    open(QStringLiteral("指令"), script + " a \"b c\"; touch " + hacked);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
    // The program runs on its own after open() returns, so its output has to be waited for.
    ASSERT_TRUE(waitFor([&] {
        QFile f(out);
        return f.open(QIODevice::ReadOnly) && f.readAll().endsWith("\n");
    }));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "a\nb c;\ntouch\n" + hacked + "\n");
    EXPECT_FALSE(QFile::exists(hacked)) << "\";\" is an argument, not a second command";

    open(QStringLiteral("指令"), dir.filePath("missing-program"));
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("弹出钱箱失败！原因：")));
}

TEST_F(CashDrawerTest, NoDrawerDoesNothingAndAnUnknownWayIsTold)
{
    // A blank way means no drawer, even when a command is set: the command must not run and no
    // message appears.
    open("", "touch " + dir.filePath("x"));
    open("   ");
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("x")));
    open("PRN");
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("弹出钱箱失败！原因：未知的钱箱连接方式：PRN"));
}
