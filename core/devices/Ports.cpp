/*
 * Turns port names into device paths and opens them for writing or as serial lines. PortMap::Find
 * makes the choice for both ways of opening: the workstation's mapping first, then the usual
 * device of the name. The com_ functions share one serial port kept in openSerial(): com_init
 * fills it, com_send writes to it, com_rest closes it.
 */
#include "devices/Ports.h"

#include "base/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <sys/stat.h>

namespace {

const QString kSection = QStringLiteral("Ports");

// stat follows links, so a link to a device counts; a path that does not exist gives false.
bool isCharacterDevice(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

QSerialPort*& openSerial()
{
    static QSerialPort* port = nullptr;
    return port;
}

}  // namespace

PortMap PortMap::FromSettings(const IniFile* ini)
{
    PortMap map;
    if (!ini)
        return map;
    for (const QString& key : ini->ReadSection(kSection)) {
        // A key with a blank value is skipped, which leaves the name's usual device in force.
        const QString path = ini->ReadString(kSection, key, QString()).trimmed();
        if (!path.isEmpty())
            map.Set(key, path);
    }
    return map;
}

// The name is trimmed and upper-cased, so kind must be given in capitals: " com12 " with "COM"
// leaves "12" and gives 12. "COM", "COM1A" and a number too large for int give 0.
int PortNumber(const QString& port, const QString& kind)
{
    const QString name = port.trimmed().toUpper();
    if (!name.startsWith(kind))
        return 0;
    const QString digits = name.mid(kind.size());
    for (const QChar c : digits)
        if (!c.isDigit())
            return 0;
    bool ok = false;
    const int n = digits.toInt(&ok);
    return ok ? n : 0;
}

std::optional<PortMap::Target> PortMap::Find(const QString& port) const
{
    const QString name = port.trimmed().toUpper();
    if (const auto it = mapped_.find(name); it != mapped_.end())
        return Target{*it, true};
    // Numbers count from 1 and devices from 0: "LPT1" becomes /dev/lp0. "LPT0" matches no kind and
    // ends as nullopt.
    if (const int n = PortNumber(name, QStringLiteral("LPT")); n > 0)
        return Target{QStringLiteral("/dev/lp%1").arg(n - 1), false};
    if (const int n = PortNumber(name, QStringLiteral("COM")); n > 0)
        return Target{QStringLiteral("/dev/ttyS%1").arg(n - 1), false};
    if (const int n = PortNumber(name, QStringLiteral("USB")); n > 0)
        return Target{QStringLiteral("/dev/usb/lp%1").arg(n - 1), false};
    return std::nullopt;
}

std::unique_ptr<QIODevice> OpenPortForWriting(const PortMap& ports, const QString& port, QString& error)
{
    // Set before the first way out, so each null return carries the message; success clears it.
    error = QStringLiteral("未能打开") + port + QStringLiteral("端口！");
    const auto target = ports.Find(port);
    const QString path = target ? target->path : port;
    if (path.isEmpty())
        return nullptr;
    auto file = std::make_unique<QFile>(path);
    if (target && target->mapped) {
        // The workstation's own choice: a file there is replaced, as a printer port is written anew.
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            return nullptr;
    } else if (!isCharacterDevice(path) || !file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // The device test comes before the open because opening for writing would create a missing
        // file.
        return nullptr;
    }
    error.clear();
    return file;
}

std::unique_ptr<QSerialPort> OpenSerialPort(const PortMap& ports, int port, int baud)
{
    const auto target = ports.Find(QStringLiteral("COM%1").arg(port));
    if (port <= 0 || !target || baud <= 0)
        return nullptr;
    auto serial = std::make_unique<QSerialPort>();
    serial->setPortName(target->path);
    // The first refused setting ends the chain, and dropping serial closes the port again.
    if (!serial->open(QIODevice::ReadWrite) || !serial->setBaudRate(baud) ||
        !serial->setDataBits(QSerialPort::Data8) || !serial->setParity(QSerialPort::NoParity) ||
        !serial->setStopBits(QSerialPort::OneStop) || !serial->setFlowControl(QSerialPort::NoFlowControl))
        return nullptr;
    return serial;
}

bool WriteSerialPort(QSerialPort& serial, const char* data, int length)
{
    if (length < 0)
        return false;
    qint64 written = 0;
    while (written < length) {
        const qint64 n = serial.write(data + written, length - written);
        if (n < 0)
            return false;
        written += n;
    }
    // write() only queues the bytes. The 2000 ms limit holds for each wait, not for the whole
    // text.
    while (serial.bytesToWrite() > 0)
        if (!serial.waitForBytesWritten(2000))
            return false;
    return true;
}

bool com_init(const PortMap& ports, int port, int baud)
{
    // The old port goes first, since the new one may be the same device; if opening then fails,
    // none is open.
    com_rest();
    openSerial() = OpenSerialPort(ports, port, baud).release();
    return openSerial() != nullptr;
}

bool com_send(const char* data, int length)
{
    QSerialPort* serial = openSerial();
    return serial && WriteSerialPort(*serial, data, length);
}

void com_rest()
{
    delete openSerial();
    openSerial() = nullptr;
}
