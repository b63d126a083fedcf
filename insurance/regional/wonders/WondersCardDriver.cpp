/*
 * Puts the card reader's two C functions behind the CardDriver interface. LoadCardDriverLibrary
 * asks for the vendor file with both entry names and, when that succeeds, hands the library over
 * to a LibraryDriver, which owns it from then on.
 */
#include "WondersCardDriver.h"

#include "RegionalLibrary.h"

#include <QStringList>

namespace wonders {

namespace {

const QString kVendorFile = QStringLiteral("SSCardDriver_SZ.dll");
// The calls below spell these names again, so a changed entry name has to change in both places.
const QStringList kEntries{QStringLiteral("iReadCardBas"), QStringLiteral("iVerifyCode")};

class LibraryDriver : public CardDriver {
public:
    explicit LibraryDriver(std::unique_ptr<cardreaders::VendorLibrary> library) : lib_(std::move(library)) {}
    int readCardBas(int type, const QByteArray& input, QByteArray& output) override
    {
        QByteArray buffer(kDriverBuffer, '\0');
        const int rc = lib_->call<wonders_read_card_fn>("iReadCardBas", type, input.constData(), buffer.data());
        // Set whatever the return code is, because a refusal puts its reason in the same text.
        output = untilNul(buffer);
        return rc;
    }
    int verifyCode(const QByteArray& input, QByteArray& output) override
    {
        QByteArray buffer(kDriverBuffer, '\0');
        const int rc = lib_->call<wonders_verify_code_fn>("iVerifyCode", input.constData(), buffer.data());
        output = untilNul(buffer);
        return rc;
    }

private:
    // A driver that fills the whole buffer leaves no zero: the text stops at the buffer's end.
    static QByteArray untilNul(const QByteArray& buffer)
    {
        const qsizetype end = buffer.indexOf('\0');
        return end < 0 ? buffer : buffer.left(end);
    }
    std::unique_ptr<cardreaders::VendorLibrary> lib_;
};

}  // namespace

std::unique_ptr<CardDriver> LoadCardDriverLibrary(const QString& programFolder, QString& reason)
{
    std::unique_ptr<cardreaders::VendorLibrary> lib =
        regional::LoadCompleteLibrary(programFolder, kVendorFile, kEntries, reason);
    // The reason was passed on to the loader, so the caller finds it there beside the null.
    if (!lib)
        return nullptr;
    return std::make_unique<LibraryDriver>(std::move(lib));
}

}  // namespace wonders
