/*
 * Loads the outside port library and wraps its C functions in a PortApi object. LoadPortApi puts
 * that object into the one slot held by loaded(), and LoadedPortApi lends out a pointer to it.
 * FreePortApi empties the slot, which unloads the library, so a pointer lent out before must not
 * be used afterwards.
 */
#include "devices/PortApi.h"

#include <QDir>
#include <QLibrary>
#include <memory>

namespace {

using IsConnectFn = int (*)(const char*);
using SendDataFn = int (*)(const char*, const char*, int);
using NoArgFn = int (*)();

class LibraryPortApi : public PortApi {
public:
    explicit LibraryPortApi(std::unique_ptr<QLibrary> library) : library_(std::move(library))
    {
        isConnect_ = reinterpret_cast<IsConnectFn>(library_->resolve("IsConnect"));
        sendData_ = reinterpret_cast<SendDataFn>(library_->resolve("SendData"));
        getUsbPort_ = reinterpret_cast<NoArgFn>(library_->resolve("GetUSBPort"));
        // Bound as the library's callers expect; never called.
        getComMax_ = reinterpret_cast<NoArgFn>(library_->resolve("GetCOMMax"));
        getLptMax_ = reinterpret_cast<NoArgFn>(library_->resolve("GetLPTMax"));
        closePort_ = reinterpret_cast<NoArgFn>(library_->resolve("ClosePort"));
    }
    // Destroying a QLibrary does not unload it, hence the explicit call; the bound function
    // pointers are dead from here on.
    ~LibraryPortApi() override { library_->unload(); }

    int GetUSBPort() override { return getUsbPort_ ? getUsbPort_() : 0; }
    // A missing entry point counts as not connected, and every nonzero answer as connected.
    bool IsConnect(const QByteArray& port) override { return isConnect_ && isConnect_(port.constData()) != 0; }
    int SendData(const QByteArray& port, const QByteArray& data) override
    {
        return sendData_ ? sendData_(port.constData(), data.constData(), int(data.size())) : 0;
    }

private:
    std::unique_ptr<QLibrary> library_;
    IsConnectFn isConnect_ = nullptr;
    SendDataFn sendData_ = nullptr;
    NoArgFn getUsbPort_ = nullptr;
    NoArgFn getComMax_ = nullptr;
    NoArgFn getLptMax_ = nullptr;
    NoArgFn closePort_ = nullptr;
};

std::unique_ptr<PortApi>& loaded()
{
    static std::unique_ptr<PortApi> api;
    return api;
}

}  // namespace

bool LoadPortApi(const QString& programFolder)
{
    // With a library in the slot the folder is ignored. A failed load leaves the slot empty, so a
    // later call tries again.
    if (loaded())
        return false;
    // An absolute path: the library search path is never asked.
    auto library = std::make_unique<QLibrary>(QDir(programFolder).absoluteFilePath(QStringLiteral("PortApi")));
    if (!library->load())
        return true;
    loaded() = std::make_unique<LibraryPortApi>(std::move(library));
    return false;
}

PortApi* LoadedPortApi() { return loaded().get(); }

void FreePortApi() { loaded().reset(); }
