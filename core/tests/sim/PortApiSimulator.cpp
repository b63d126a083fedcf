// A stand-in for the USB printers' port library: the six entry points, a printer that answers or
// not, and the bytes sent, which the tests read back through the Sim* functions.
#include <cstring>
#include <string>

namespace {
bool connected = true;
std::string sent;
std::string lastPort;
int usbCalls = 0;
}  // namespace

extern "C" {
__attribute__((visibility("default"))) int GetUSBPort() { return ++usbCalls; }
__attribute__((visibility("default"))) int IsConnect(const char* port)
{
    lastPort = port ? port : "";
    return connected ? 1 : 0;
}
__attribute__((visibility("default"))) int SendData(const char* port, const char* data, int length)
{
    lastPort = port ? port : "";
    if (data && length > 0)
        sent.append(data, std::size_t(length));
    return length;
}
__attribute__((visibility("default"))) int GetCOMMax() { return 0; }
__attribute__((visibility("default"))) int GetLPTMax() { return 0; }
__attribute__((visibility("default"))) int ClosePort() { return 1; }

__attribute__((visibility("default"))) void SimReset(int printerConnected)
{
    connected = printerConnected != 0;
    sent.clear();
    lastPort.clear();
    usbCalls = 0;
}
// Copies up to 'size' bytes sent so far; returns how many there are.
__attribute__((visibility("default"))) int SimSent(char* out, int size)
{
    if (out && size > 0)
        std::memcpy(out, sent.data(), std::size_t(size < int(sent.size()) ? size : int(sent.size())));
    return int(sent.size());
}
__attribute__((visibility("default"))) const char* SimLastPort() { return lastPort.c_str(); }
__attribute__((visibility("default"))) int SimUsbCalls() { return usbCalls; }
}
