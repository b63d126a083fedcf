/*
 * Carries the three vendor calls across the C boundary: byte arrays go in as zero-terminated
 * pointers, and what the library writes into a prepared buffer comes back as a byte array beside
 * the return code. The codes are passed on unjudged, so the caller decides what counts as a
 * failure. LoadLibraryInterface hands out an object only when the library loaded with its three
 * entry points.
 */
#include "InSoftInterface.h"

#include "RegionalLibrary.h"

#include <QStringList>

#include <cstring>

namespace insoft {

namespace {

const QString kFile = QStringLiteral("BargaingApplyV3_06001.dll");
const QStringList kEntries{QStringLiteral("f_UserBargaingInit"), QStringLiteral("f_UserBargaingApply"),
                           QStringLiteral("f_UserBargaingClose")};
const QByteArray kData("$$$$");

// What the library left, never read past the buffer when it wrote no zero.
QByteArray textOf(const QByteArray& buffer) { return QByteArray(buffer.constData(), qstrnlen(buffer.constData(), buffer.size())); }

class LibraryInterface : public Interface {
public:
    explicit LibraryInterface(std::unique_ptr<cardreaders::VendorLibrary> library) : lib_(std::move(library)) {}
    int init(const QByteArray& userId, QByteArray& output) override
    {
        // A new buffer for the call, so text left by an earlier answer cannot be taken for this
        // one's.
        QByteArray b = FreshBuffer();
        const int rc = lib_->call<f_UserBargaingInit_fn>("f_UserBargaingInit", kData.constData(), b.data(), userId.constData());
        output = textOf(b);
        return rc;
    }
    int apply(int trans, const QByteArray& message, const QByteArray& userId, QByteArray& output) override
    {
        QByteArray b = FreshBuffer();
        const int rc = lib_->call<f_UserBargaingApply_fn>("f_UserBargaingApply", trans, 0, 0, message.constData(),
                                                          b.data(), userId.constData());
        output = textOf(b);
        return rc;
    }
    int close(const QByteArray& userId, QByteArray& output) override
    {
        QByteArray b = FreshBuffer();
        const int rc = lib_->call<f_UserBargaingClose_fn>("f_UserBargaingClose", kData.constData(), b.data(), userId.constData());
        output = textOf(b);
        return rc;
    }

private:
    // Owned here, so the library object lives as long as the interface that calls into it.
    std::unique_ptr<cardreaders::VendorLibrary> lib_;
};

}  // namespace

QByteArray FreshBuffer()
{
    // 2 + 3000 + 2 + 1 = 3005 bytes, which must stay equal to kBufferSize.
    QByteArray b = QByteArray("$$") + QByteArray(3000, ' ') + QByteArray("$$");
    b.append('\0');  // the zero is part of the buffer the library may write
    return b;
}

std::unique_ptr<Interface> LoadLibraryInterface(const QString& programFolder, QString& reason)
{
    std::unique_ptr<cardreaders::VendorLibrary> lib =
        regional::LoadCompleteLibrary(programFolder, kFile, kEntries, reason);
    if (!lib)
        return nullptr;
    return std::make_unique<LibraryInterface>(std::move(lib));
}

}  // namespace insoft
