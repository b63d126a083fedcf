/*
 * Turns a vendor's file name into an absolute path below the program folder, loads that library
 * and looks up its entry points once, so that later calls only search a list of names. The loaded
 * library then belongs to the VendorLibrary object.
 */
#include "devices/VendorLibrary.h"

#include <QDir>
#include <QFileInfo>

namespace cardreaders {

VendorLibrary::VendorLibrary(std::unique_ptr<QLibrary> library, const QStringList& names) : library_(std::move(library))
{
    for (const QString& name : names) {
        // A missing entry is stored as null too, since the position of a name in names_ is the
        // index into entries_.
        entries_.append(library_->resolve(name.toLatin1().constData()));
        names_.append(name);
    }
}

// QLibrary does not unload in its own destructor. Pointers taken from entry() must not be used
// after this.
VendorLibrary::~VendorLibrary() { library_->unload(); }

std::unique_ptr<VendorLibrary> LoadVendorLibrary(const QString& programFolder, const QString& vendorFile,
                                                 const QStringList& names)
{
    // Without a program folder the path would be relative to the working folder.
    if (programFolder.isEmpty())
        return nullptr;
    auto library = std::make_unique<QLibrary>(QDir(programFolder).absoluteFilePath(LibraryFile(vendorFile)));
    if (!library->load())
        return nullptr;
    return std::make_unique<VendorLibrary>(std::move(library), names);
}

QString LibraryFile(const QString& vendorFileName)
{
    QString path = vendorFileName;
    // Outside Windows QFileInfo does not split at a backslash, so the folder would end up in the
    // base name.
    path.replace(u'\\', u'/');
    const QFileInfo f(path);
    const QString dir = f.path() == QLatin1String(".") ? QString() : f.path() + u'/';
    return dir + QStringLiteral("lib") + f.completeBaseName() + QStringLiteral(".so");
}

}  // namespace cardreaders
