// The customer display: a small numeric pole display on a serial port that shows the sale's total,
// the amount received and the change. The display keeps a serial port of its own for as long as
// it is open, so the drawer's serial calls (which close the one port they keep) leave it alone.
#pragma once

#include "devices/Ports.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class QSerialPort;
class QWidget;

namespace devices {

// The line the display hangs on.
class DisplayPort {
public:
    virtual ~DisplayPort() = default;
    // Serial port number 'port' (1 for COM1) at 'baud'.
    virtual bool Open(int port, int baud) = 0;
    virtual bool Write(const QByteArray& bytes) = 0;
    virtual void Close() = 0;
};

// A real serial port, found through the workstation's port map.
class SerialDisplayPort : public DisplayPort {
public:
    explicit SerialDisplayPort(PortMap ports);
    ~SerialDisplayPort() override;
    bool Open(int port, int baud) override;
    bool Write(const QByteArray& bytes) override;
    void Close() override;

private:
    PortMap ports_;
    std::unique_ptr<QSerialPort> serial_;
};

// Keeps every call; an opening fails while 'refuseOpen' is set.
class RecordingDisplayPort : public DisplayPort {
public:
    bool Open(int port, int baud) override;
    bool Write(const QByteArray& bytes) override;
    void Close() override;

    bool refuseOpen = false;
    int openedPort = 0;
    int openedBaud = 0;
    int opens = 0;
    int closes = 0;
    bool open = false;
    QList<QByteArray> writes;
};

// The modes of a shown value.
namespace display_mode {
constexpr int Total = 2;
constexpr int Received = 3;
constexpr int Change = 4;
constexpr int Clear = 5;
}  // namespace display_mode

// The baud rate of a display model: 2400 for the LED8 models, 9600 for LANPOS IC-851 and
// HK-VC110, 0 for any other.
int DisplayBaud(const QString& model);
// The bytes that show the value in the mode on the model; empty for a model it does not know.
QByteArray DisplayBytes(const QString& model, int mode, double value);

class CustomerDisplay {
public:
    explicit CustomerDisplay(std::unique_ptr<DisplayPort> port);
    ~CustomerDisplay();

    // Opens the port named (as "COM3") at the model's rate; nothing when model or port is empty
    // or the display is already open. A port that is no COM port or does not open is told
    // ("打开" + port + "端口(顾显)失败！") and the display stays closed.
    bool Open(QWidget* owner, const QString& model, const QString& port);
    bool isOpen() const { return open_; }
    // The value in the mode, in one write; nothing while closed.
    void Show(int mode, double value);
    // Resets the port; nothing while closed.
    void Close();

    DisplayPort& port() { return *port_; }

private:
    std::unique_ptr<DisplayPort> port_;
    QString model_;
    bool open_ = false;
};

}  // namespace devices
