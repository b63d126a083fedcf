/*
 * Gives each vendor DLL an adapter class whose methods pass their arguments on to the entry of
 * that name and hand back its answer unchanged. The C signature is spelled out at the call, as the
 * template argument of VendorLibrary's call. A Load function gives LoadOnce a slot in the one
 * shared Loaded object, the DLL's file name, the entry names to look up and a lambda that builds
 * the adapter round the opened library. The adapters keep no device state: a handle or a machine
 * number comes from the caller with each call. FreeCardLibraries empties the slots and so ends
 * every adapter.
 */
#include "devices/CardReaderLibraries.h"

#include <QStringList>
#include <QVector>
#include <memory>

namespace cardreaders {

namespace {

using I0 = int (*)();
using I1 = int (*)(int);
using I2 = int (*)(int, int);
using I3 = int (*)(int, int, int);

// Serves both stripe readers, whose entries differ only in the prefix. The prefix given here has
// to be the one names() was called with, or the calls would ask for entries that were not looked
// up.
class Magnetic : public MagneticStripeApi {
public:
    Magnetic(std::unique_ptr<VendorLibrary> lib, QString prefix) : lib_(std::move(lib)), prefix_(std::move(prefix)) {}
    // The entry is found by text, so the compiler cannot compare this signature with the DLL's
    // function. A change to the parameters has to be made in the interface, in the override and in
    // this template argument together.
    int Open(int port) override { return lib_->call<I1>(n("Open"), port); }
    int Close() override { return lib_->call<I0>(n("Close")); }
    // No length goes with the buffer, so the library cannot be told how much room there is. The
    // caller has to bring the room that the interface's buffer24 names.
    int Read(int track, char* buffer) override { return lib_->call<int (*)(int, char*)>(n("Read"), track, buffer); }
    int Write(int track, const char* text) override
    {
        return lib_->call<int (*)(int, const char*)>(n("Write"), track, text);
    }
    int SetTrack2Density(int v) override { return lib_->call<I1>(n("SetTrack2Density"), v); }
    int SetRecordFormat(int v) override { return lib_->call<I1>(n("SetRecordFormat"), v); }
    int SetShowDialog(int v) override { return lib_->call<I1>(n("SetShowDialog"), v); }

    // Static because the list is needed while the library is being loaded, before there is an
    // adapter. It also holds entries that no method here calls, such as Reset and Break.
    static QStringList names(const QString& prefix)
    {
        QStringList out;
        for (const char* s : {"Open", "Close", "Reset", "Read", "Write", "GetLastStatus", "SetTrack2Density",
                              "SetRecordFormat", "SetShowDialog", "Break", "SetDeviceType", "GetDeviceType",
                              "GetTrack2Density", "GetRecordFormat"})
            out << prefix + QLatin1String(s);
        return out;
    }

private:
    // Joins prefix and entry, so "YLE300_" and "Read" give "YLE300_Read". The pointer answered
    // points into name_ and holds only until the next n(), so one call may use only one such name
    // at a time.
    const char* n(const char* entry)
    {
        // Kept in a member because a local QByteArray would be destroyed on return and leave the
        // caller a dangling pointer.
        name_ = (prefix_ + QLatin1String(entry)).toLatin1();
        return name_.constData();
    }
    std::unique_ptr<VendorLibrary> lib_;
    QString prefix_;
    QByteArray name_;
};

// The device handle that auto_init answers is not kept here; the caller passes it back with each
// later call, up to ic_exit. Only asc_hex does without one.
class Mwic32 : public Mwic32Api {
public:
    explicit Mwic32(std::unique_ptr<VendorLibrary> lib) : lib_(std::move(lib)) {}
    // A good answer is above 0 here, so the usual test for 0 would take an opened reader for a
    // failed one.
    int auto_init(int port, int baud) override { return lib_->call<I2>("auto_init", port, baud); }
    int ic_exit(int h) override { return lib_->call<I1>("ic_exit", h); }
    int get_status(int h, short* status) override { return lib_->call<int (*)(int, short*)>("get_status", h, status); }
    int chk_4442(int h) override { return lib_->call<I1>("chk_4442", h); }
    int asc_hex(const char* text, unsigned char* bytes, int length) override
    {
        return lib_->call<int (*)(const char*, unsigned char*, int)>("asc_hex", text, bytes, length);
    }
    int csc_4442(int h, int length, unsigned char* code) override
    {
        return lib_->call<int (*)(int, int, unsigned char*)>("csc_4442", h, length, code);
    }
    int srd_4442(int h, int offset, int length, unsigned char* buffer) override
    {
        return lib_->call<int (*)(int, int, int, unsigned char*)>("srd_4442", h, offset, length, buffer);
    }
    int swr_4442(int h, int offset, int length, unsigned char* data) override
    {
        return lib_->call<int (*)(int, int, int, unsigned char*)>("swr_4442", h, offset, length, data);
    }
    int dv_beep(int h, int time) override { return lib_->call<I2>("dv_beep", h, time); }

    // Longer than the interface: the prd_4442 and ic_encrypt entries, for example, are looked up
    // though no method calls them. An entry has to stand in this list to be looked up on loading,
    // so a new method needs its name here too.
    static QStringList names()
    {
        return {"swr_4442", "srd_4442", "prd_4442", "pwr_4442", "chk_4442", "csc_4442", "wsc_4442",
                "rsc_4442", "rsct_4442", "ic_init",  "auto_init", "ic_exit", "get_status", "cmp_dvsc",
                "setsc_md", "srd_dvsc", "swr_dvsc", "turn_off", "turn_on", "auto_pull", "srd_ver",
                "dv_beep",  "asc_hex",  "hex_asc", "ic_encrypt", "ic_decrypt"};
    }

private:
    std::unique_ptr<VendorLibrary> lib_;
};

// Works with a caller-held handle as Mwic32 does, and its names() holds just the nine entries that
// the methods call.
class Mwrf32 : public Mwrf32Api {
public:
    explicit Mwrf32(std::unique_ptr<VendorLibrary> lib) : lib_(std::move(lib)) {}
    int rf_init(int port, int baud) override { return lib_->call<I2>("rf_init", port, baud); }
    int rf_exit(int h) override { return lib_->call<I1>("rf_exit", h); }
    int rf_get_status(int h, unsigned char* version) override
    {
        return lib_->call<int (*)(int, unsigned char*)>("rf_get_status", h, version);
    }
    int rf_load_key_hex(int h, int mode, int sector, const char* key) override
    {
        return lib_->call<int (*)(int, int, int, const char*)>("rf_load_key_hex", h, mode, sector, key);
    }
    // The serial comes back through the pointer. An unsigned long has 32 bits on Windows, so a
    // wider type in its place would be filled only in part.
    int rf_card(int h, int mode, unsigned long* serial) override
    {
        return lib_->call<int (*)(int, int, unsigned long*)>("rf_card", h, mode, serial);
    }
    int rf_authentication(int h, int mode, int sector) override
    {
        return lib_->call<I3>("rf_authentication", h, mode, sector);
    }
    int rf_write_hex(int h, int block, const char* hex) override
    {
        return lib_->call<int (*)(int, int, const char*)>("rf_write_hex", h, block, hex);
    }
    // Hex text takes two characters for each byte, so the caller's buffer has to be sized for the
    // text and not for the bytes it stands for. No length is passed to guard it.
    int rf_read_hex(int h, int block, char* hex) override
    {
        return lib_->call<int (*)(int, int, char*)>("rf_read_hex", h, block, hex);
    }
    int rf_beep(int h, int time) override { return lib_->call<I2>("rf_beep", h, time); }

    static QStringList names()
    {
        return {"rf_init", "rf_exit", "rf_get_status", "rf_load_key_hex", "rf_card", "rf_authentication",
                "rf_write_hex", "rf_read_hex", "rf_beep"};
    }

private:
    std::unique_ptr<VendorLibrary> lib_;
};

// None of these calls carries a handle: which port is open is the library's own state, so a
// close_com ends the connection for every user of this adapter.
class Sure32 : public Sure32Api {
public:
    explicit Sure32(std::unique_ptr<VendorLibrary> lib) : lib_(std::move(lib)) {}
    int init_com(int port) override { return lib_->call<I1>("init_com", port); }
    int sele_card(int kind) override { return lib_->call<I1>("sele_card", kind); }
    int power_on() override { return lib_->call<I0>("power_on"); }
    int close_com() override { return lib_->call<I0>("close_com"); }
    int rd_str(int zone, int address, int length, char* buffer) override
    {
        return lib_->call<int (*)(int, int, int, char*)>("rd_str", zone, address, length, buffer);
    }
    int wr_str(int zone, int address, int length, const char* text) override
    {
        return lib_->call<int (*)(int, int, int, const char*)>("wr_str", zone, address, length, text);
    }
    int chk_sc(int zone, int length, const char* code) override
    {
        return lib_->call<int (*)(int, int, const char*)>("chk_sc", zone, length, code);
    }

    static QStringList names()
    {
        return {"init_com", "sele_card", "power_on", "power_off", "close_com", "rd_asc",
                "wr_asc",   "rd_str",    "wr_str",   "chk_sc",    "wr_sc"};
    }

private:
    std::unique_ptr<VendorLibrary> lib_;
};

// Opens its port by a text, where the other readers take a number; later calls name the machine
// instead of a handle.
class Jbc2900 : public Jbc2900Api {
public:
    explicit Jbc2900(std::unique_ptr<VendorLibrary> lib) : lib_(std::move(lib)) {}
    int Open_ComX(const char* port, int baud) override
    {
        return lib_->call<int (*)(const char*, int)>("Open_ComX", port, baud);
    }
    int Close_ComX() override { return lib_->call<I0>("Close_ComX"); }
    int SearchAR(int address) override { return lib_->call<I1>("SearchAR", address); }
    int SetMode(int machine, int mode) override { return lib_->call<I2>("SetMode", machine, mode); }
    // The four texts are of one type, so two of them swapped would still compile. Their order is
    // card, member, code, kind.
    int WriteCardIDRegister(int machine, const char* card, const char* member, const char* code, const char* kind,
                            int count) override
    {
        return lib_->call<int (*)(int, const char*, const char*, const char*, const char*, int)>(
            "WriteCardIDRegister", machine, card, member, code, kind, count);
    }
    // The record is written without a length being passed, so the caller has to offer kRecordSize
    // (251) bytes.
    int ReadRamOne(int machine, char* record) override
    {
        return lib_->call<int (*)(int, char*)>("ReadRamOne", machine, record);
    }
    int StorageMode(int machine, int mode) override { return lib_->call<I2>("StorageMode", machine, mode); }
    int ClearRam(int machine) override { return lib_->call<I1>("ClearRam", machine); }

    static QStringList names()
    {
        return {"Open_ComX",           "Close_ComX", "SearchAR",    "SetMode",   "SetMasterCard", "ReadMasterCard",
                "WriteCardIDRegister", "ReadRamOne", "StorageMode", "ClearRam"};
    }

private:
    std::unique_ptr<VendorLibrary> lib_;
};

// One slot for each library; a null slot means not loaded yet. The two stripe readers share a type
// but not a slot, so both can be loaded side by side. The slots own the adapters, and the adapters
// own their libraries.
struct Loaded {
    std::unique_ptr<MagneticStripeApi> hce300, yle300;
    std::unique_ptr<Mwic32Api> mwic32;
    std::unique_ptr<Mwrf32Api> mwrf32;
    std::unique_ptr<Sure32Api> sure32;
    std::unique_ptr<Jbc2900Api> jbc2900;
};

// A static inside the function is built on first use, so a Load call made during static
// initialization still finds it. The reference lets LoadOnce fill a slot in place.
Loaded& loaded()
{
    static Loaded l;
    return l;
}

}  // namespace

// The prefix stands twice and has to agree: names() looks the entries up by it and the adapter
// calls them by it.
MagneticStripeApi* LoadHce300(const QString& folder)
{
    return LoadOnce(loaded().hce300, folder, QStringLiteral("HCE300_Api.dll"), Magnetic::names(QStringLiteral("HCE300_")),
                [](auto lib) { return std::make_unique<Magnetic>(std::move(lib), QStringLiteral("HCE300_")); });
}

// Slot, file name and both prefixes change together from the HCE300 version. A slot mixed up
// between the two would compile, as both have the same type.
MagneticStripeApi* LoadYle300(const QString& folder)
{
    return LoadOnce(loaded().yle300, folder, QStringLiteral("YLE300_Api.dll"), Magnetic::names(QStringLiteral("YLE300_")),
                [](auto lib) { return std::make_unique<Magnetic>(std::move(lib), QStringLiteral("YLE300_")); });
}

// The lambda receives the opened library and moves it into the adapter, which is its only owner
// from then on.
Mwic32Api* LoadMwic32(const QString& folder)
{
    return LoadOnce(loaded().mwic32, folder, QStringLiteral("MWIC_32.dll"), Mwic32::names(),
                [](auto lib) { return std::make_unique<Mwic32>(std::move(lib)); });
}

Mwrf32Api* LoadMwrf32(const QString& folder)
{
    return LoadOnce(loaded().mwrf32, folder, QStringLiteral("mwrf32.dll"), Mwrf32::names(),
                [](auto lib) { return std::make_unique<Mwrf32>(std::move(lib)); });
}

// The pointer answered still belongs to the slot, so the caller must not delete it.
Sure32Api* LoadSure32(const QString& folder)
{
    return LoadOnce(loaded().sure32, folder, QStringLiteral("SURE32WC.DLL"), Sure32::names(),
                [](auto lib) { return std::make_unique<Sure32>(std::move(lib)); });
}

Jbc2900Api* LoadJbc2900(const QString& folder)
{
    return LoadOnce(loaded().jbc2900, folder, QStringLiteral("JBC2900.dll"), Jbc2900::names(),
                [](auto lib) { return std::make_unique<Jbc2900>(std::move(lib)); });
}

// Assigning an empty Loaded destroys the adapters, so pointers got from the Load functions dangle
// afterwards and have to be fetched again.
void FreeCardLibraries()
{
    loaded() = Loaded{};
    FreeIdentityCardLibraries();
}

}  // namespace cardreaders
