#include "RegionalLibrary.h"

namespace regional {

std::unique_ptr<cardreaders::VendorLibrary> LoadCompleteLibrary(const QString& programFolder,
                                                                const QString& vendorFile,
                                                                const QStringList& entries, QString& reason)
{
    const QString file = cardreaders::LibraryFile(vendorFile);
    std::unique_ptr<cardreaders::VendorLibrary> lib =
        cardreaders::LoadVendorLibrary(programFolder, vendorFile, entries);
    if (!lib) {
        reason = QStringLiteral("没有找到") + file;
        return nullptr;
    }
    for (const QString& name : entries)
        if (!lib->entry(name.toLatin1().constData())) {
            reason = file + QStringLiteral("缺少") + name;
            return nullptr;
        }
    return lib;
}

}  // namespace regional
