// The port library of receipt printers on a USB port: an outside library with six entry points
// (IsConnect, SendData, GetUSBPort, GetCOMMax, GetLPTMax, ClosePort; plain C functions), loaded by
// name from the program folder only, never from the library search path. The library stays loaded
// for the run once it is; it is freed only after a failed connection test. The tests build a
// simulator of it.
#pragma once

#include <QByteArray>
#include <QString>

class PortApi {
public:
    virtual ~PortApi() = default;
    virtual int GetUSBPort() = 0;
    virtual bool IsConnect(const QByteArray& port) = 0;
    virtual int SendData(const QByteArray& port, const QByteArray& data) = 0;
};

// Loads "PortApi" (libPortApi.so) from the folder and binds its entry points. False when the
// library was loaded (some entry point may be missing: it is then not called), true when it was not.
bool LoadPortApi(const QString& programFolder);
// The loaded library; null when none.
PortApi* LoadedPortApi();
void FreePortApi();
