/*
 * Wraps the vendor library's three C functions as an Interface object. Each call lends the library
 * zero-filled buffers and hands back only the text written into them, with the library's result
 * code passed on unjudged. The texts are GBK bytes on both sides; converting them is the caller's
 * work.
 */
#include "ChinaSoftInterface.h"

#include "RegionalLibrary.h"

#include <QStringList>

#include <cstring>

namespace chinasoft {

namespace {

const QString kFile = QStringLiteral("ZRHosJK.dll");
// These names must match those passed to lib_->call below, since only listed entries are checked
// at loading.
const QStringList kEntries{QStringLiteral("f_UserBargaingInit"), QStringLiteral("f_UserBargaingApply"),
                           QStringLiteral("f_UserBargaingClose")};

// Copies up to the first zero, and never past the buffer when the library has filled it
// completely.
QByteArray textOf(const QByteArray& buffer) { return QByteArray(buffer.constData(), qstrnlen(buffer.constData(), buffer.size())); }

// Owns the loaded library, so it stays available for as long as this object lives.
class LibraryInterface : public Interface {
public:
    explicit LibraryInterface(std::unique_ptr<cardreaders::VendorLibrary> library) : lib_(std::move(library)) {}
    int init(const QByteArray& userId, const QByteArray& password, QByteArray& error) override
    {
        QByteArray e(kErrorSize, '\0');
        const int rc = lib_->call<cs_UserBargaingInit_fn>("f_UserBargaingInit", userId.constData(), password.constData(),
                                                          e.data());
        error = textOf(e);
        return rc;
    }
    int apply(const QByteArray& code, const QByteArray* input, QByteArray* output, QByteArray& error) override
    {
        QByteArray e(kErrorSize, '\0');
        QByteArray o;
        // The output buffer of 1 << 20 bytes (1048576) is allocated only for calls that want an
        // answer.
        if (output)
            o = QByteArray(kOutputSize, '\0');
        const int rc = lib_->call<cs_UserBargaingApply_fn>("f_UserBargaingApply", code.constData(),
                                                           input ? input->constData() : nullptr,
                                                           output ? o.data() : nullptr, e.data());
        // Both texts are handed back whatever rc is, so a failing call still brings its reason.
        error = textOf(e);
        if (output)
            *output = textOf(o);
        return rc;
    }
    int close(QByteArray& error) override
    {
        QByteArray e(kErrorSize, '\0');
        const int rc = lib_->call<cs_UserBargaingClose_fn>("f_UserBargaingClose", e.data());
        error = textOf(e);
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

}  // namespace chinasoft
