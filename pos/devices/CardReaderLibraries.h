// The card readers' vendor libraries, one interface each. A library is loaded by its file name
// from the program folder only (the identity-card readers from their DKQ subfolder), never from
// the library search path, and stays loaded for the run once it is. On a load every entry point
// the vendor documents is looked up by name in the vendor's order; a missing one stays empty and
// a call to it answers kMissingEntry. Answers follow the vendors: 0 is success unless noted.
// The tests build a simulator of each library (pos/tests/sim/). The identity-card readers' libraries
// are core's (devices/IdentityCards.h), for every subsystem that reads an identity card.
#pragma once

#include "devices/IdentityCards.h"
#include "devices/VendorLibrary.h"

#include <QByteArray>
#include <QString>

namespace cardreaders {

// HCE300_Api and YLE300_Api: magnetic-stripe readers, the same calls under two prefixes.
class MagneticStripeApi {
public:
    virtual ~MagneticStripeApi() = default;
    virtual int Open(int port) = 0;
    virtual int Close() = 0;
    virtual int Read(int track, char* buffer24) = 0;
    virtual int Write(int track, const char* text) = 0;
    virtual int SetTrack2Density(int density) = 0;
    virtual int SetRecordFormat(int format) = 0;
    virtual int SetShowDialog(int show) = 0;
};

// MWIC_32: SLE4442 contact cards. auto_init answers the device handle (0 or below: failed).
class Mwic32Api {
public:
    virtual ~Mwic32Api() = default;
    virtual int auto_init(int port, int baud) = 0;
    virtual int ic_exit(int handle) = 0;
    virtual int get_status(int handle, short* status) = 0;
    virtual int chk_4442(int handle) = 0;
    virtual int asc_hex(const char* text, unsigned char* bytes, int length) = 0;
    virtual int csc_4442(int handle, int length, unsigned char* code) = 0;
    virtual int srd_4442(int handle, int offset, int length, unsigned char* buffer) = 0;
    virtual int swr_4442(int handle, int offset, int length, unsigned char* data) = 0;
    virtual int dv_beep(int handle, int time) = 0;
};

// mwrf32: contactless sector cards. rf_init answers the device handle.
class Mwrf32Api {
public:
    virtual ~Mwrf32Api() = default;
    virtual int rf_init(int port, int baud) = 0;
    virtual int rf_exit(int handle) = 0;
    virtual int rf_get_status(int handle, unsigned char* version) = 0;
    virtual int rf_load_key_hex(int handle, int mode, int sector, const char* key) = 0;
    virtual int rf_card(int handle, int mode, unsigned long* serial) = 0;
    virtual int rf_authentication(int handle, int mode, int sector) = 0;
    virtual int rf_write_hex(int handle, int block, const char* hex) = 0;
    virtual int rf_read_hex(int handle, int block, char* hex) = 0;
    virtual int rf_beep(int handle, int time) = 0;
};

// SURE32WC: the SURE reader's contact cards. init_com answers 4 for a port it cannot open.
class Sure32Api {
public:
    virtual ~Sure32Api() = default;
    virtual int init_com(int port) = 0;
    virtual int sele_card(int kind) = 0;
    virtual int power_on() = 0;
    virtual int close_com() = 0;
    virtual int rd_str(int zone, int address, int length, char* buffer) = 0;
    virtual int wr_str(int zone, int address, int length, const char* text) = 0;
    virtual int chk_sc(int zone, int length, const char* code) = 0;
};

// JBC2900: the card clock, which keeps the record of the last card swiped (kRecordSize bytes).
class Jbc2900Api {
public:
    static constexpr int kRecordSize = 251;
    virtual ~Jbc2900Api() = default;
    virtual int Open_ComX(const char* port, int baud) = 0;
    virtual int Close_ComX() = 0;
    virtual int SearchAR(int address) = 0;
    virtual int SetMode(int machine, int mode) = 0;
    virtual int WriteCardIDRegister(int machine, const char* card, const char* member, const char* code,
                                    const char* kind, int count) = 0;
    virtual int ReadRamOne(int machine, char* record) = 0;
    virtual int StorageMode(int machine, int mode) = 0;
    virtual int ClearRam(int machine) = 0;
};

// The loaded library, loading it on the first call; null when it cannot be loaded (the next call
// tries again). Nothing is shown here.
MagneticStripeApi* LoadHce300(const QString& programFolder);
MagneticStripeApi* LoadYle300(const QString& programFolder);
Mwic32Api* LoadMwic32(const QString& programFolder);
Mwrf32Api* LoadMwrf32(const QString& programFolder);
Sure32Api* LoadSure32(const QString& programFolder);
Jbc2900Api* LoadJbc2900(const QString& programFolder);

// Forgets every loaded library, the identity-card readers' too. The program never does (libraries stay for the run); tests that
// load from program folders of their own do.
void FreeCardLibraries();

}  // namespace cardreaders
