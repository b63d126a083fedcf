#include "CustomerDisplay.h"
#include "PtyPair.h"

#include "ScriptedPrompter.h"
#include "devices/CashDrawer.h"
#include "devices/Ports.h"

#include <QTemporaryDir>

namespace {

using devices::CustomerDisplay;
using devices::RecordingDisplayPort;
using devices::SerialDisplayPort;
using testkit::PtyPair;

QByteArray bytes(const char* text, int size) { return QByteArray(text, size); }
// ESC "Q" "A" + the amount + CR.
QByteArray amount(const char* shown) { return bytes("\x1BQA", 3) + shown + '\r'; }
QByteArray escS(char mode) { return bytes("\x1Bs", 2) + mode; }
const QByteArray kLanposTotal("\x1B\x0C\x1Bs\x02\x01\x1B\x0C\x1Bs\x05\x00", 12);
const QByteArray kLanposChange("\x1B\x0C\x1Bs\x05\x01\x1B\x0C\x1Bs\x02\x00", 12);

class TillDisplayTest : public ::testing::Test {
protected:
    void TearDown() override { com_rest(); }
    // A display on COM3, which the workstation maps to the pair's near end.
    std::unique_ptr<CustomerDisplay> serialDisplay(const PtyPair& pty, const QString& port = "COM3")
    {
        PortMap ports;
        ports.Set(port, pty.a);
        return std::make_unique<CustomerDisplay>(std::make_unique<SerialDisplayPort>(ports));
    }

    QTemporaryDir dir;
    testkit::ScriptedPrompter prompter;
};

}  // namespace

// Every model and mode at the far end of a serial line, byte for byte: the rate by model, the
// amount's last eight characters, the LED8 command set (HK-VC110 too), LANPOS's frames around
// the total and the change and its clear showing 0.00.
TEST_F(TillDisplayTest, EachModelShowsEachModeByteForByte)
{
    const QByteArray led8[] = {
        amount("23456.78") + escS('2'), amount("50.00") + escS('3'), amount("0.00") + escS('4'), bytes("\x0C", 1)};
    const QByteArray lanpos[] = {kLanposTotal + amount("23456.78"), amount("50.00"), kLanposChange + amount("0.00"),
                                 amount("0.00")};
    const struct {
        const char* model;
        speed_t speed;
        const QByteArray* expected;  // modes 2, 3, 4, 5
    } cases[] = {
        {"DIY PD-LED8", B2400, led8},
        {"VT-LED8CV", B2400, led8},
        {"HK-VC110", B9600, led8},
        {"LANPOS IC-851", B9600, lanpos},
    };
    const struct {
        int mode;
        double value;
    } shown[] = {{2, 123456.78}, {3, 50}, {4, 0}, {5, 0}};
    int pair = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        PtyPair pty(dir.path(), QString("m%1").arg(++pair));
        ASSERT_TRUE(pty.started) << "socat";
        auto display = serialDisplay(pty);
        ASSERT_TRUE(display->Open(nullptr, c.model, "COM3"));
        EXPECT_EQ(pty.speed(), c.speed);
        for (int i = 0; i < 4; ++i) {
            display->Show(shown[i].mode, shown[i].value);
            EXPECT_EQ(pty.read(int(c.expected[i].size())), c.expected[i]) << "mode " << shown[i].mode;
        }
        EXPECT_TRUE(pty.rest().isEmpty());
    }
    EXPECT_EQ(prompter.count(), 0);

    // A name the 9600 list holds but no command set knows: the port opens, nothing is sent.
    PtyPair pty(dir.path(), "other");
    ASSERT_TRUE(pty.started) << "socat";
    auto display = serialDisplay(pty);
    ASSERT_TRUE(display->Open(nullptr, "LANPOS", "COM3"));
    EXPECT_EQ(pty.speed(), speed_t(B9600));
    for (const auto& s : shown)
        display->Show(s.mode, s.value);
    EXPECT_TRUE(pty.rest().isEmpty());
}

// The bytes themselves, beyond the table above: negative and short amounts, modes the models
// do not name, unknown and empty models.
TEST(DisplayBytes, AmountsModesAndModels)
{
    const struct {
        const char* model;
        int mode;
        double value;
        QByteArray expected;
    } cases[] = {
        {"HK-VC110", 2, 12.5, amount("12.50") + escS('2')},
        {"HK-VC110", 3, -7.25, amount("-7.25") + escS('3')},
        {"HK-VC110", 4, 99999999.994, amount("99999.99") + escS('4')},
        {"HK-VC110", 1, 3, amount("3.00")},
        {"HK-VC110", 5, 88, bytes("\x0C", 1)},
        {"LANPOS IC-851", 3, 1234567.8, amount("34567.80")},
        {"LANPOS IC-851", 5, 12, amount("12.00")},
        {"XYZ-1", 2, 10, {}},
        {"", 2, 10, {}},
        {"lanpos ic-851", 2, 10, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(devices::DisplayBytes(c.model, c.mode, c.value), c.expected) << c.model << " " << c.mode;
    EXPECT_EQ(devices::DisplayBaud("DIY PD-LED8"), 2400);
    EXPECT_EQ(devices::DisplayBaud("HK-VC110"), 9600);
    EXPECT_EQ(devices::DisplayBaud("XYZ-1"), 0);
    EXPECT_EQ(devices::DisplayBaud(""), 0);
}

// One write for each value, none while closed; opened once, reset once at close.
TEST_F(TillDisplayTest, OneWriteEachAndResetAtClose)
{
    auto port = std::make_unique<RecordingDisplayPort>();
    RecordingDisplayPort& rec = *port;
    CustomerDisplay display(std::move(port));
    display.Show(2, 10);
    EXPECT_TRUE(rec.writes.isEmpty()) << "closed";
    ASSERT_TRUE(display.Open(nullptr, "VT-LED8CV", "COM12"));
    EXPECT_EQ(rec.openedPort, 12) << "the whole number after COM";
    EXPECT_EQ(rec.openedBaud, 2400);
    EXPECT_TRUE(display.Open(nullptr, "VT-LED8CV", "COM12"));
    EXPECT_EQ(rec.opens, 1) << "already open";
    display.Show(2, 30);
    display.Show(3, 50);
    display.Show(4, 20);
    display.Show(5, 0);
    ASSERT_EQ(rec.writes.size(), 4);
    EXPECT_EQ(rec.writes[0], amount("30.00") + escS('2'));
    EXPECT_EQ(rec.writes[3], bytes("\x0C", 1));
    display.Close();
    display.Close();
    EXPECT_EQ(rec.closes, 1);
    EXPECT_FALSE(display.isOpen());
    display.Show(2, 10);
    EXPECT_EQ(rec.writes.size(), 4);
}

// Opening: silent without model or port; a port that is no COM port, an unknown model (no rate)
// and a refused port give the message and leave the display closed.
TEST_F(TillDisplayTest, FailedOpeningsAreTold)
{
    const struct {
        const char* model;
        const char* port;
        bool refuse;
        int opens;
        const char* message;  // null: nothing said
    } cases[] = {
        {"", "COM1", false, 0, nullptr},
        {"HK-VC110", "", false, 0, nullptr},
        {"HK-VC110", "COM2", true, 1, "打开COM2端口(顾显)失败！"},
        {"HK-VC110", "USB1", false, 0, "打开USB1端口(顾显)失败！"},
        {"HK-VC110", "COM1x", false, 0, "打开COM1x端口(顾显)失败！"},
        {"HK-VC110", "COM", false, 0, "打开COM端口(顾显)失败！"},
        {"XYZ-1", "COM1", false, 1, "打开COM1端口(顾显)失败！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.port);
        prompter.clear();
        auto port = std::make_unique<RecordingDisplayPort>();
        port->refuseOpen = c.refuse;
        RecordingDisplayPort& rec = *port;
        CustomerDisplay display(std::move(port));
        EXPECT_FALSE(display.Open(nullptr, c.model, c.port));
        EXPECT_FALSE(display.isOpen());
        EXPECT_EQ(rec.opens, c.opens);
        if (!c.message) {
            EXPECT_EQ(prompter.count(), 0);
            continue;
        }
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.last().text, QString::fromUtf8(c.message));
        EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
        EXPECT_EQ(prompter.last().flags, mb::Ok | mb::IconWarning);
        display.Show(2, 10);
        EXPECT_TRUE(rec.writes.isEmpty());
    }

    // A real serial port that is not there.
    PortMap ports;
    ports.Set("COM7", dir.filePath("none"));
    CustomerDisplay display(std::make_unique<SerialDisplayPort>(ports));
    prompter.clear();
    EXPECT_FALSE(display.Open(nullptr, "HK-VC110", "COM7"));
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("打开COM7端口(顾显)失败！"));
}

// The drawer on another COM port opens and closes the one port of the serial calls: the display
// keeps its own and goes on showing, before and after the drawer.
TEST_F(TillDisplayTest, TheDrawerOnAnotherComPortLeavesTheDisplayWorking)
{
    PtyPair shown(dir.path(), "display");
    PtyPair drawer(dir.path(), "drawer");
    ASSERT_TRUE(shown.started && drawer.started) << "socat";
    PortMap ports;
    ports.Set("COM3", shown.a);
    ports.Set("COM4", drawer.a);
    CustomerDisplay display(std::make_unique<SerialDisplayPort>(ports));
    ASSERT_TRUE(display.Open(nullptr, "DIY PD-LED8", "COM3"));
    display.Show(2, 30);
    EXPECT_EQ(shown.read(13), amount("30.00") + escS('2'));

    OpenCashDrawer(nullptr, DrawerSettings{"COM4", "9600", ""}, DeviceSetup{dir.path(), ports});
    EXPECT_EQ(drawer.read(5), QByteArray("\x1B\x70\x00\x32\xC8", 5));
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
    com_rest();

    display.Show(4, 20);
    EXPECT_EQ(shown.read(13), amount("20.00") + escS('4'));
    EXPECT_EQ(shown.speed(), speed_t(B2400)) << "still the display's rate";
    EXPECT_TRUE(drawer.rest().isEmpty());
}
