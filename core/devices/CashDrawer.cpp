/*
 * Opens a cash drawer by the way named in the QXFS setting: a parallel port, a serial port, a USB
 * port, the printer driver or an external program. The byte command is chosen from QXSTR, except
 * that the program way takes QXSTR as its command line. Most failures are thrown as DrawerError
 * and end in one message box inside OpenCashDrawer, so the caller gets no result; the USB way
 * shows its own messages and returns.
 */
#include "devices/CashDrawer.h"

#include "session/DMForm.h"
#include "devices/PortApi.h"
#include "devices/TextPrint.h"
#include "ui/BLL_2.h"

#include <QIODevice>
#include <QProcess>
#include <stdexcept>

namespace {

const QString kHint = QStringLiteral("提示");

struct DrawerError : std::runtime_error {
    // The text travels as UTF-8 inside the exception and text() turns it back, so Chinese messages
    // survive. Other exceptions are read in the local encoding instead.
    explicit DrawerError(const QString& m) : std::runtime_error(m.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// The whole trimmed text must be a number: " 12 " gives 12, while "12a" and an empty text throw.
int wholeNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        throw DrawerError(QStringLiteral("“") + text + QStringLiteral("”不是有效的整数"));
    return n;
}

}  // namespace

DeviceSetup DeviceSetupOf(TFormDM& dm)
{
    return DeviceSetup{dm.ProgramFolder, PortMap::FromSettings(dm.IniDefault.get())};
}

QByteArray DrawerCommand(const QString& qxstr)
{
    // The lengths are given because several commands contain a zero byte, where a plain C string
    // would end.
    static const QByteArray presets[] = {
        QByteArray("\x1B\x70\x07", 3),         QByteArray("\x1B\x70\x00\x11\x08", 5),
        QByteArray("\x1B\x70\x00\x05\xFF", 5), QByteArray("\x1B\x70\x00\x32\xC8", 5),
        QByteArray("\x1B\x70\x00\x3C\xFF", 5), QByteArray("\x1B\x70\x00\x3C\xF0", 5),
        QByteArray("\x1B\x70\x00\x64\x96", 5),
    };
    bool ok = false;
    // The first two characters choose the preset, counted from 1: "3" gives presets[2]. "10" is
    // out of range and "3x" is no number, so both fall back to presets[3].
    const int n = qxstr.left(2).toInt(&ok);
    return ok && n >= 1 && n <= 7 ? presets[n - 1] : presets[3];
}

void OpenCashDrawer(QWidget* owner, const DrawerSettings& settings, const DeviceSetup& setup)
{
    const QString& mode = settings.QXFS;
    // An empty mode means no drawer is set up, so nothing is sent or shown.
    if (mode.trimmed().isEmpty())
        return;
    const QByteArray command = DrawerCommand(settings.QXSTR);
    try {
        // The port names are searched for anywhere in the mode and tested in this order; the two
        // Chinese modes must match exactly.
        if (mode.contains(QLatin1String("LPT"))) {
            QString error;
            const auto port = OpenPortForWriting(setup.ports, mode, error);
            // A command written in part counts as a failure too.
            if (!port || port->write(command) != command.size())
                throw DrawerError(QStringLiteral("未能打开") + mode + QStringLiteral("端口！"));
        } else if (mode.contains(QLatin1String("COM"))) {
            // The whole number after "COM": COM12 is port 12.
            const int number = wholeNumber(mode.mid(mode.indexOf(QLatin1String("COM")) + 3));
            const int baud = wholeNumber(settings.QXBTL);
            if (!com_init(setup.ports, number, baud) || !com_send(command.constData(), int(command.size())))
                throw DrawerError(QStringLiteral("未能打开") + mode + QStringLiteral("端口！"));
        } else if (mode.contains(QLatin1String("USB"))) {
            // A true answer here means the load failed.
            if (LoadPortApi(setup.programFolder)) {
                MsgBox(owner, QStringLiteral("打开端口读写接口(PortApi.dll)失败！"), kHint, mb::Ok);
                return;
            }
            PortApi* api = LoadedPortApi();
            const QByteArray port = mode.toLatin1();
            api->GetUSBPort();
            if (!api->IsConnect(port)) {
                MsgBox(owner, QStringLiteral("打印机联机失败！"), kHint, mb::Ok);
                FreePortApi();
                return;
            }
            api->SendData(port, command);
        } else if (mode == QStringLiteral("驱动")) {
            TextPrintJob job;
            if (!job.begin() || !job.writeLine(QString::fromLatin1(command)) || !job.end())
                throw DrawerError(QStringLiteral("没有正确安装打印机驱动程序！"));
        } else if (mode == QStringLiteral("指令")) {
            // Quoted parts stay together, so a program path with spaces can be given in quotes.
            // The program runs detached: a failed start is reported, its exit code is not awaited.
            QStringList words = QProcess::splitCommand(settings.QXSTR);
            if (words.isEmpty())
                throw DrawerError(QStringLiteral("没有设置钱箱指令！"));
            const QString program = words.takeFirst();
            if (!QProcess::startDetached(program, words))
                throw DrawerError(QStringLiteral("无法运行") + program);
        } else {
            throw DrawerError(QStringLiteral("未知的钱箱连接方式：") + mode);
        }
    } catch (const DrawerError& e) {
        MsgBox(owner, QStringLiteral("弹出钱箱失败！原因：") + e.text(), kHint, mb::Ok);
    } catch (const std::exception& e) {
        MsgBox(owner, QStringLiteral("弹出钱箱失败！原因：") + QString::fromLocal8Bit(e.what()), kHint, mb::Ok);
    }
}

void OpenCashDrawer(TFormDM& dm, QWidget* owner)
{
    OpenCashDrawer(owner, DrawerSettings{dm.Settings.QXFS, dm.Settings.QXBTL, dm.Settings.QXSTR}, DeviceSetupOf(dm));
}
