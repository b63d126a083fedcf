// A regional vendor's interface library, taken only when it offers every entry point the module
// calls: a library short of one is refused at loading, not at the first sale.
#pragma once

#include "devices/VendorLibrary.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace regional {

// The library from the program folder; null with the reason the user reads ("没有找到<file>" or
// "<file>缺少<entry>") when it is missing or lacks an entry.
std::unique_ptr<cardreaders::VendorLibrary> LoadCompleteLibrary(const QString& programFolder,
                                                                const QString& vendorFile,
                                                                const QStringList& entries, QString& reason);

}  // namespace regional
