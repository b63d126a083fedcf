/*
 * Wraps the library's two C functions in the Interface class, so that callers deal in byte arrays
 * and never see the raw buffer or the entry names.
 */
#include "NeuSoftInterface.h"

#include "RegionalLibrary.h"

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
        // A fresh zero-filled buffer for each call, so no text of an earlier answer can remain
        // behind a shorter one.
        QByteArray o(kOutputSize, '\0');
        const int rc = lib_->call<ns_BUSINESS_HANDLE_fn>("BUSINESS_HANDLE", input.constData(), o.data());
        // The length is bounded by the buffer size, so an answer without a closing zero is not
        // read past the end.
        output = QByteArray(o.constData(), qstrnlen(o.constData(), o.size()));
        return rc;
    }

private:
    std::unique_ptr<cardreaders::VendorLibrary> lib_;
};

}  // namespace

std::unique_ptr<Interface> LoadLibraryInterface(const QString& programFolder, QString& reason)
{
    std::unique_ptr<cardreaders::VendorLibrary> lib =
        regional::LoadCompleteLibrary(programFolder, kFile, kEntries, reason);
    if (!lib)
        return nullptr;
    return std::make_unique<LibraryInterface>(std::move(lib));
}

}  // namespace neusoft
