// The address reporter's settings in Default.ini ([Brenlow], [Backup]) and the address check it
// runs on its timer, apart from the window.
#pragma once

#include "NetHelper.h"

#include <QString>
#include <functional>

class IniFile;

// Each character's code XOR its 1-based position (low 8 bits); its own inverse. Modes 0 and 1 do
// this, any other mode gives the empty text.
QString ScramblePassword(const QString& text, int mode);

struct ReporterSettings {
    QString Account;
    QString AccountName;
    QString Password;  // in the clear, in memory only
    int LineNo = 1;
    int Interval = 5;  // minutes
    QString BackupTime = QStringLiteral("23:00");
    bool BackupAuto = false;
};

// Reads the keys; the password sealed (SecretBox) or, as older files hold it, scrambled.
ReporterSettings LoadReporterSettings(const IniFile& ini);

// True when the computer has a network interface up with an address other than loopback.
bool HasInternetConnection();

// One address check and, when the address changed, its report. The caller runs it on its timer,
// never twice at once, and shows `status` with the time when it is not empty.
class AddressReporter {
public:
    struct Result {
        QString address;     // what the edit shows
        QString status;      // empty: nothing to tell
        int nextIntervalMs;  // the timer's interval from now on (0: no further check; -1: as it was)
    };
    AddressReporter(const NetHelper& net, std::function<bool()> online = HasInternetConnection)
        : net_(net), online_(std::move(online))
    {
    }
    ReporterSettings settings;
    QString LastIp;  // the address last reported successfully
    Result Check();

private:
    const NetHelper& net_;
    std::function<bool()> online_;
};
