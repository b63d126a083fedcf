/*
 * Adapts the six C entry points of the server's library to the Interface class.
 * LoadLibraryInterface loads the library against the list of entry names and hands it to a
 * LibraryInterface, which owns it from then on. A call with outputs gives the library zero-filled
 * buffers of fixed size and copies back the text up to the first NUL. Return codes pass through
 * unchanged, so judging them is left to the caller.
 */
#include "YinhaiInterface.h"

#include "RegionalLibrary.h"

#include <QStringList>

namespace yinhai {

namespace {

// These names must match the strings passed to call<> and entry() below, since the library is
// checked against this list when it loads.
const QStringList kEntries{QStringLiteral("yh_interface_init"),
                           QStringLiteral("yh_interface_call"),
                           QStringLiteral("yh_interface_confirm"),
                           QStringLiteral("yh_interface_cancel"),
                           QStringLiteral("yh_interface_getuncertaintytrade"),
                           QStringLiteral("yh_interface_destroy")};

constexpr int kShort = 256;
constexpr int kMessage = 4096;
// 1,048,576 bytes, allocated anew for each call() and uncertainTrades().
constexpr int kOutput = 1 << 20;

// The constructor from a plain pointer stops at the first NUL, which drops the padding. QByteArray
// keeps a NUL after its data, so even a completely filled buffer ends somewhere.
QByteArray untilNul(const QByteArray& buffer) { return QByteArray(buffer.constData()); }

class LibraryInterface : public Interface {
public:
    explicit LibraryInterface(std::unique_ptr<cardreaders::VendorLibrary> library) : lib_(std::move(library)) {}
    int init(QByteArray& message) override
    {
        QByteArray m(kMessage, '\0');
        const int rc = lib_->call<yh_interface_init_fn>("yh_interface_init", m.data(), kMessage);
        message = untilNul(m);
        return rc;
    }
    int call(const QByteArray& code, const QByteArray& input, QByteArray& sequence, QByteArray& validate,
             QByteArray& output, QByteArray& message) override
    {
        // The outputs are copied back whatever the return code is, so a failure still brings its
        // message.
        QByteArray s(kShort, '\0'), v(kShort, '\0'), o(kOutput, '\0'), m(kMessage, '\0');
        const int rc = lib_->call<yh_interface_call_fn>("yh_interface_call", code.constData(), input.constData(),
                                                        s.data(), kShort, v.data(), kShort, o.data(), kOutput,
                                                        m.data(), kMessage);
        sequence = untilNul(s);
        validate = untilNul(v);
        output = untilNul(o);
        message = untilNul(m);
        return rc;
    }
    int confirm(const QByteArray& sequence, const QByteArray& validate, QByteArray& message) override
    {
        QByteArray m(kMessage, '\0');
        const int rc = lib_->call<yh_interface_confirm_fn>("yh_interface_confirm", sequence.constData(),
                                                           validate.constData(), m.data(), kMessage);
        message = untilNul(m);
        return rc;
    }
    int cancel(const QByteArray& sequence, QByteArray& message) override
    {
        QByteArray m(kMessage, '\0');
        const int rc = lib_->call<yh_interface_cancel_fn>("yh_interface_cancel", sequence.constData(), m.data(), kMessage);
        message = untilNul(m);
        return rc;
    }
    int uncertainTrades(const QByteArray& condition, QByteArray& output, QByteArray& message) override
    {
        QByteArray o(kOutput, '\0'), m(kMessage, '\0');
        const int rc = lib_->call<yh_interface_getuncertaintytrade_fn>(
            "yh_interface_getuncertaintytrade", condition.constData(), o.data(), kOutput, m.data(), kMessage);
        output = untilNul(o);
        message = untilNul(m);
        return rc;
    }
    void destroy() override
    {
        // The one entry without a result or buffers; a null pointer is skipped instead of called.
        if (auto f = reinterpret_cast<yh_interface_destroy_fn>(lib_->entry("yh_interface_destroy")))
            f();
    }

private:
    std::unique_ptr<cardreaders::VendorLibrary> lib_;
};

}  // namespace

std::unique_ptr<Interface> LoadLibraryInterface(const QString& programFolder, QString& reason)
{
    std::unique_ptr<cardreaders::VendorLibrary> lib =
        regional::LoadCompleteLibrary(programFolder, QStringLiteral("yinhai.hb.interface.dll"), kEntries, reason);
    if (!lib)
        return nullptr;
    return std::make_unique<LibraryInterface>(std::move(lib));
}

}  // namespace yinhai
