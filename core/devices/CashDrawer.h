// The till's cash drawer, opened through whatever it hangs on (QXFS of Default.ini [Public]): a
// printer port ("LPT…"), a serial port ("COM…", at QXBTL baud), a USB receipt printer ("USB…",
// through the port library), the current printer ("驱动"), or a command ("指令": QXSTR run as a
// program with its arguments, no shell). Empty: there is no drawer and nothing happens. The bytes
// sent are the preset chosen by the first two characters of QXSTR. Every failure is told to the
// user; nothing reaches the caller. Never call it inside a database transaction.
#pragma once

#include "devices/Ports.h"

#include <QByteArray>
#include <QString>

class QWidget;
class TFormDM;

struct DrawerSettings {
    QString QXFS;
    QString QXBTL = QStringLiteral("9600");
    QString QXSTR;
};

// Where the devices are: the program folder (the port library) and the port map.
struct DeviceSetup {
    QString programFolder;
    PortMap ports;
};
DeviceSetup DeviceSetupOf(TFormDM& dm);

// The drawer command for QXSTR: presets 1 to 7 ("05:…" → 1B 70 00 3C FF), else preset 4.
QByteArray DrawerCommand(const QString& qxstr);

// With the settings given as values (a dialog's unsaved choice, "测试钱箱").
void OpenCashDrawer(QWidget* owner, const DrawerSettings& settings, const DeviceSetup& setup);
// With the settings loaded at login.
void OpenCashDrawer(TFormDM& dm, QWidget* owner = nullptr);
