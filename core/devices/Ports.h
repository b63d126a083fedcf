// The port layer of the till's devices (receipt printers, cash drawers, the customer display).
// A port is named as the settings name it ("LPT1", "COM3", "USB1"); this workstation's Default.ini
// maps names to device paths in [Ports] (LPT1=/dev/usb/lp0), and unmapped names of the three kinds
// stand for their usual devices (LPTn /dev/lp(n-1), COMn /dev/ttyS(n-1), USBn /dev/usb/lp(n-1)).
//
// Opening for writing never creates or overwrites a plain file unless the workstation itself mapped
// the name to it: a port name that comes from elsewhere (a ticket layout is published to every
// workstation) reaches only a mapped path or an existing character device.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

class IniFile;
class QIODevice;
class QSerialPort;

class PortMap {
public:
    struct Target {
        QString path;
        bool mapped = false;  // named by this workstation's settings (else a default device)
    };

    // Default.ini [Ports]; none given: the defaults only.
    static PortMap FromSettings(const IniFile* defaultIni);
    void Set(const QString& port, const QString& path) { mapped_[port.toUpper()] = path; }
    // The device of a port name; nullopt for a text that is no port name and not mapped.
    std::optional<Target> Find(const QString& port) const;

private:
    QMap<QString, QString> mapped_;
};

// The name's kind and number ("COM12" → 12); 0 when the name is not kind + whole number.
int PortNumber(const QString& port, const QString& kind);

// Opens a port (or, for a text that is no port name, an existing character device) for writing;
// null with error = "未能打开" + port + "端口！" when it cannot.
std::unique_ptr<QIODevice> OpenPortForWriting(const PortMap& ports, const QString& port, QString& error);

// ---- Serial ports ---------------------------------------------------------------------------------

// Serial port number 'port' (1 for COM1) opened at 'baud', 8 data bits, no parity, one stop bit,
// no flow control; null when it cannot be.
std::unique_ptr<QSerialPort> OpenSerialPort(const PortMap& ports, int port, int baud);
// Writes all the bytes and waits until they are sent; false when the write fails.
bool WriteSerialPort(QSerialPort& serial, const char* data, int length);

// The calls of the serial port library: one serial port open at a time, for the drawer on a COM
// port (a device that needs its port for longer, as the customer display, opens one of its own).

// Opens serial port number 'port' (1 for COM1) at 'baud'; a port open before is closed first.
bool com_init(const PortMap& ports, int port, int baud);
// Writes the bytes to the open port; false when none is open or the write fails.
bool com_send(const char* data, int length);
// Closes the open port.
void com_rest();
