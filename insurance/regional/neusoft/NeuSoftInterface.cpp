#include "NeuSoftInterface.h"

#include "devices/VendorLibrary.h"

#include <QStringList>

namespace neusoft {

namespace {

const QString kFile = QStringLiteral("SiInterface.dll");
const QStringList kEntries{QStringLiteral("INIT"), QStringLiteral("BUSINESS_HANDLE")};

class LibraryInterface : public Interface {
public:
    explicit LibraryInterface(std::unique_ptr<cardreaders::VendorLibrary> library) : lib_(std::move(library)) {}
    int init() override { return lib_->call<ns_INIT_fn>("INIT"); }
    int business(const QByteArray& input, QByteArray& output) override
    {
        QByteArray o(kOutputSize, '\0');
        const int rc = lib_->call<ns_BUSINESS_HANDLE_fn>("BUSINESS_HANDLE", input.constData(), o.data());
        output = QByteArray(o.constData(), qstrnlen(o.constData(), o.size()));
        return rc;
    }

private:
    std::unique_ptr<cardreaders::VendorLibrary> lib_;
};

}  // namespace

std::unique_ptr<Interface> LoadLibraryInterface(const QString& programFolder, QString& reason)
{
    const QString file = cardreaders::LibraryFile(kFile);
    std::unique_ptr<cardreaders::VendorLibrary> lib = cardreaders::LoadVendorLibrary(programFolder, kFile, kEntries);
    if (!lib) {
        reason = QStringLiteral("没有找到") + file;
        return nullptr;
    }
    for (const QString& name : kEntries)
        if (!lib->entry(name.toLatin1().constData())) {
            reason = file + QStringLiteral("缺少") + name;
            return nullptr;
        }
    return std::make_unique<LibraryInterface>(std::move(lib));
}

}  // namespace neusoft
