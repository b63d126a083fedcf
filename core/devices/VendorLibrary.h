// A device vendor's library loaded by its file name from the program folder only, never from the
// library search path. Every entry point the vendor documents is looked up by name in the vendor's
// order; a missing one stays empty and a call to it answers kMissingEntry.
#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

namespace cardreaders {

constexpr int kMissingEntry = -1;

class VendorLibrary {
public:
    VendorLibrary(std::unique_ptr<QLibrary> library, const QStringList& names);
    ~VendorLibrary();

    template <class Fn, class... Args>
    int call(const char* name, Args... args) const
    {
        const qsizetype i = names_.indexOf(QLatin1String(name));
        const QFunctionPointer f = i < 0 ? nullptr : entries_[i];
        if (!f)
            return kMissingEntry;
        return reinterpret_cast<Fn>(f)(args...);
    }
    // The entry point for a call whose answer is no int (a text); null when missing.
    QFunctionPointer entry(const char* name) const
    {
        const qsizetype i = names_.indexOf(QLatin1String(name));
        return i < 0 ? nullptr : entries_[i];
    }

private:
    std::unique_ptr<QLibrary> library_;
    QVector<QFunctionPointer> entries_;
    QStringList names_;
};

// The library loaded from the program folder by an absolute path; null when it cannot be loaded
// or no program folder is known.
std::unique_ptr<VendorLibrary> LoadVendorLibrary(const QString& programFolder, const QString& vendorFile,
                                                 const QStringList& names);

// The file below the program folder that a library is loaded from, for the platform (the vendor
// name "MWIC_32.dll" is "libMWIC_32.so" here; "DKQ-116D\Syn_IDCardRead.dll" is
// "DKQ-116D/libSyn_IDCardRead.so").
QString LibraryFile(const QString& vendorFileName);

// Loads into slot once: a library already loaded stays in use, one that failed is tried again
// next time. make wraps the loaded library in its interface.
template <class Api, class Make>
Api* LoadOnce(std::unique_ptr<Api>& slot, const QString& programFolder, const QString& vendorFile,
              const QStringList& names, Make make)
{
    if (!slot)
        if (std::unique_ptr<VendorLibrary> lib = LoadVendorLibrary(programFolder, vendorFile, names))
            slot = make(std::move(lib));
    return slot.get();
}

}  // namespace cardreaders
