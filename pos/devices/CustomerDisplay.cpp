/*
 * Turns an amount into the bytes a display model understands and sends them through an
 * exchangeable DisplayPort. CustomerDisplay::Open remembers the model and opens the port at the
 * rate DisplayBaud gives; Show then has DisplayBytes build the message for that model and writes
 * it in one piece. Rate and command set are chosen separately, each by its own list of models.
 */
#include "CustomerDisplay.h"

#include "base/Prompter.h"
#include "docs/Rounding.h"

#include <QSerialPort>

namespace devices {

namespace {

const QString kLed8Rate = QStringLiteral("DIY PD-LED8,VT-LED8CV");
// HK-VC110 stands in this list and in kLed8Commands: it runs at 9600 baud but takes the commands
// of the LED8 models, which run at 2400.
const QString kFastRate = QStringLiteral("LANPOS IC-851,HK-VC110");
const QString kLed8Commands = QStringLiteral("DIY PD-LED8,VT-LED8CV,HK-VC110");
const QString kLanpos = QStringLiteral("LANPOS IC-851");

constexpr char CR = 0x0D;
constexpr char FF = 0x0C;

// A model is named by its place in the list of a family, as the settings have always named them.
bool within(const QString& model, const QString& family) { return !model.isEmpty() && family.contains(model); }

// ESC "Q" "A", the last eight characters of the amount, CR.
QByteArray number(double value)
{
    const QString text = FormatFloatText(12, 2, true, value);
    return QByteArray("\x1BQA", 3) + text.right(8).toLatin1() + CR;
}

}  // namespace

SerialDisplayPort::SerialDisplayPort(PortMap ports) : ports_(std::move(ports)) {}

SerialDisplayPort::~SerialDisplayPort() = default;

bool SerialDisplayPort::Open(int port, int baud)
{
    // A failed opening leaves serial_ null, and Write then answers false instead of reaching for a
    // port.
    serial_ = OpenSerialPort(ports_, port, baud);
    return serial_ != nullptr;
}

bool SerialDisplayPort::Write(const QByteArray& bytes)
{
    return serial_ && WriteSerialPort(*serial_, bytes.constData(), int(bytes.size()));
}

void SerialDisplayPort::Close() { serial_.reset(); }

bool RecordingDisplayPort::Open(int port, int baud)
{
    ++opens;
    openedPort = port;
    openedBaud = baud;
    // A baud of 0, which DisplayBaud gives for an unknown model, fails here too.
    open = !refuseOpen && port > 0 && baud > 0;
    return open;
}

bool RecordingDisplayPort::Write(const QByteArray& bytes)
{
    // Bytes are kept even while closed; only the answer tells that they went nowhere.
    writes << bytes;
    return open;
}

void RecordingDisplayPort::Close()
{
    ++closes;
    open = false;
}

int DisplayBaud(const QString& model)
{
    if (within(model, kLed8Rate))
        return 2400;
    if (within(model, kFastRate))
        return 9600;
    return 0;
}

QByteArray DisplayBytes(const QString& model, int mode, double value)
{
    if (within(model, kLed8Commands)) {
        if (mode == display_mode::Clear)
            return QByteArray(1, FF);
        QByteArray bytes = number(value);
        // The mode numbers double as the command's digit: Change is 4, so ESC "s" "4" follows the
        // amount. A mode outside 2 to 4 gets the amount alone.
        if (mode >= display_mode::Total && mode <= display_mode::Change)
            bytes += QByteArray("\x1Bs", 2) + char('0' + mode);
        return bytes;
    }
    if (model == kLanpos) {
        // The length 12 is given because each sequence ends in a zero byte, which would otherwise
        // be taken for the end of the text and dropped.
        static const QByteArray total{"\x1B\x0C\x1Bs\x02\x01\x1B\x0C\x1Bs\x05\x00", 12};
        static const QByteArray change{"\x1B\x0C\x1Bs\x05\x01\x1B\x0C\x1Bs\x02\x00", 12};
        if (mode == display_mode::Total)
            return total + number(value);
        if (mode == display_mode::Change)
            return change + number(value);
        return number(value);
    }
    return {};
}

CustomerDisplay::CustomerDisplay(std::unique_ptr<DisplayPort> port) : port_(std::move(port)) {}

CustomerDisplay::~CustomerDisplay() { Close(); }

bool CustomerDisplay::Open(QWidget* owner, const QString& model, const QString& port)
{
    if (model.isEmpty() || port.trimmed().isEmpty())
        return false;
    // An open display keeps its model and port; another one takes effect only after Close.
    if (open_)
        return true;
    model_ = model;
    const int number = PortNumber(port, QStringLiteral("COM"));
    // The number is tested first, so a name that is no COM port never reaches the port object.
    // Both failures end in the same message.
    open_ = number > 0 && port_->Open(number, DisplayBaud(model));
    if (!open_)
        MsgBox(owner, QStringLiteral("打开") + port + QStringLiteral("端口(顾显)失败！"), QStringLiteral("提示："),
               mb::Ok | mb::IconWarning);
    return open_;
}

void CustomerDisplay::Show(int mode, double value)
{
    if (!open_)
        return;
    const QByteArray bytes = DisplayBytes(model_, mode, value);
    if (!bytes.isEmpty())
        port_->Write(bytes);
}

void CustomerDisplay::Close()
{
    // The destructor calls Close as well; this test keeps a display already closed from closing
    // its port twice.
    if (!open_)
        return;
    port_->Close();
    open_ = false;
}

}  // namespace devices
