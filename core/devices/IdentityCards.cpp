/*
 * Reads resident identity cards through one of two vendor libraries and copies the fields into
 * rows. The public ReadIDCard calls go through readIdCard to ReadIdentityCard, which checks the
 * model and port, opens the reader, reads a record, and closes the reader again. Both libraries
 * sit behind the same interface, and each stays loaded in a shared slot between cards. The model
 * name picks the slot at every step, so opening, reading and closing must be given the same model
 * and folder.
 */
#include "devices/IdentityCards.h"

#include "devices/VendorLibrary.h"

#include "base/Prompter.h"
#include "db/RowSet.h"

#include <QStringDecoder>
#include <cstring>
#include <memory>
#include <vector>

namespace cardreaders {

namespace {

const QString kTip = QStringLiteral("提示");

void tell(QWidget* owner, const QString& text) { MsgBox(owner, text, kTip, mb::Ok); }

// A zero-terminated text within a buffer of 'size' bytes.
QByteArray upToZero(const char* data, int size)
{
    // A field that fills its whole width has no zero, and then all of its bytes count.
    const void* zero = std::memchr(data, 0, std::size_t(size));
    return QByteArray(data, zero ? int(static_cast<const char*>(zero) - data) : size);
}

// Lets one routine serve row sets with different columns: a missing column is skipped without an
// error.
void setIfPresent(RowSet& rows, int row, const char* column, const QString& value)
{
    if (rows.columnIndex(QLatin1String(column)) >= 0)
        rows.setValue(row, QLatin1String(column), value);
}

bool readIdCard(bool a16d, const QString& port, const QString& folder, QWidget* owner, RowSet& person, int personRow,
                RowSet* card, int cardRow, int layout);

using I0 = int (*)();
using I1 = int (*)(int);
using I2 = int (*)(int, int);

// One adapter for both libraries, calling each function by its name. The two name lists differ:
// Syn_FindReader, Syn_SetMaxRFByte and the Syn_Set…Type functions are listed for the A16D only,
// and Syn_SendSound for the 116D only, so callers must branch on the model before using them.
class Syn : public SynIdCardApi {
public:
    explicit Syn(std::unique_ptr<VendorLibrary> lib) : lib_(std::move(lib)) {}
    int Syn_OpenPort(int port) override { return lib_->call<I1>("Syn_OpenPort", port); }
    int Syn_ClosePort(int port) override { return lib_->call<I1>("Syn_ClosePort", port); }
    int Syn_StartFindIDCard(int port, unsigned char* buffer, int ifOpen) override
    {
        return lib_->call<int (*)(int, unsigned char*, int)>("Syn_StartFindIDCard", port, buffer, ifOpen);
    }
    int Syn_SelectIDCard(int port, unsigned char* buffer, int ifOpen) override
    {
        return lib_->call<int (*)(int, unsigned char*, int)>("Syn_SelectIDCard", port, buffer, ifOpen);
    }
    int Syn_ReadMsg(int port, int ifOpen, char* record) override
    {
        return lib_->call<int (*)(int, int, char*)>("Syn_ReadMsg", port, ifOpen, record);
    }
    int Syn_SendSound(int kind) override { return lib_->call<I1>("Syn_SendSound", kind); }
    int Syn_SetMaxRFByte(int port, unsigned char bytes, int ifOpen) override
    {
        return lib_->call<int (*)(int, unsigned char, int)>("Syn_SetMaxRFByte", port, bytes, ifOpen);
    }
    int Syn_FindReader() override { return lib_->call<I0>("Syn_FindReader"); }
    int Syn_SetSexType(int k) override { return lib_->call<I1>("Syn_SetSexType", k); }
    int Syn_SetNationType(int k) override { return lib_->call<I1>("Syn_SetNationType", k); }
    int Syn_SetBornType(int k) override { return lib_->call<I1>("Syn_SetBornType", k); }
    int Syn_SetUserLifeBType(int k) override { return lib_->call<I1>("Syn_SetUserLifeBType", k); }
    int Syn_SetUserLifeEType(int k, int f) override { return lib_->call<I2>("Syn_SetUserLifeEType", k, f); }

    static QStringList names116D()
    {
        return {"Syn_OpenPort", "Syn_ClosePort", "Syn_StartFindIDCard", "Syn_SelectIDCard",
                "Syn_ReadMsg",  "Syn_SendSound", "Syn_DelPhotoFile"};
    }
    static QStringList namesA16D()
    {
        return {"Syn_SetMaxRFByte",       "Syn_GetCOMBaud",     "Syn_SetCOMBaud",      "Syn_OpenPort",
                "Syn_ClosePort",          "Syn_ResetSAM",       "Syn_GetSAMStatus",    "Syn_GetSAMID",
                "Syn_GetSAMIDToStr",      "Syn_StartFindIDCard", "Syn_SelectIDCard",   "Syn_ReadBaseMsg",
                "Syn_ReadIINSNDN",        "Syn_ReadBaseMsgToFile", "Syn_ReadIINSNDNToASCII", "Syn_ReadNewAppMsg",
                "Syn_GetBmp",             "Syn_ReadMsg",        "Syn_FindReader",      "Syn_SetPhotoPath",
                "Syn_SetPhotoType",       "Syn_SetPhotoName",   "Syn_SetSexType",      "Syn_SetNationType",
                "Syn_SetBornType",        "Syn_SetUserLifeBType", "Syn_SetUserLifeEType"};
    }

private:
    std::unique_ptr<VendorLibrary> lib_;
};

struct Loaded {
    std::unique_ptr<SynIdCardApi> syn116d, synA16d;
};

// Shared by all callers without a lock, which is why everything here belongs on one thread.
Loaded& loaded()
{
    static Loaded l;
    return l;
}

// Loads once: a library already loaded stays in use, one that failed is tried again next time.
SynIdCardApi* once(std::unique_ptr<SynIdCardApi>& slot, const QString& folder, const QString& file, const QStringList& names)
{
    // The folder matters only while the slot is empty; a later call with another folder gets the
    // library already loaded.
    if (!slot)
        if (std::unique_ptr<VendorLibrary> lib = LoadVendorLibrary(folder, file, names))
            slot = std::make_unique<Syn>(std::move(lib));
    return slot.get();
}

// Any model other than the A16D falls to the 116D, so unknown names have to be turned away
// earlier, as ReadIdentityCard does.
SynIdCardApi* api(const QString& model, const QString& folder)
{
    return model == kDKQ_A16D ? LoadSynA16D(folder) : LoadSyn116D(folder);
}

}  // namespace

// Offsets and sizes are in bytes, not characters. The fields read are 0-31, 32-37, 58-75, 76-147
// and 148-185; bytes 38 to 57 and those after 185 are passed over.
IdentityRecord IdentityRecord::Parse(const QByteArray& record)
{
    const auto field = [&record](int offset, int size) -> QString {
        if (offset >= record.size())
            return {};
        // Keeps the read inside a short record: with 60 bytes, the birth field at 58 gets min(18,
        // 2) = 2 bytes.
        const int n = std::min<int>(size, int(record.size()) - offset);
        // The decoder keeps state between calls, so each field has its own; half a character at
        // the end of one cannot spill into the next.
        QStringDecoder gbk("GBK");
        return gbk.decode(upToZero(record.constData() + offset, n));
    };
    IdentityRecord r;
    r.name = field(0, 32);
    r.sex = field(32, 6);
    r.birth = field(58, 18);
    r.address = field(76, 72);
    r.number = field(148, 38).trimmed();
    return r;
}

SynIdCardApi* LoadSyn116D(const QString& folder)
{
    return once(loaded().syn116d, folder, QStringLiteral("DKQ-116D\\Syn_IDCardRead.dll"), Syn::names116D());
}

SynIdCardApi* LoadSynA16D(const QString& folder)
{
    return once(loaded().synA16d, folder, QStringLiteral("DKQ-A16D\\SynIDCardAPI.dll"), Syn::namesA16D());
}

// Destroys both adapters along with their libraries, so pointers from the Load functions must not
// be used afterwards.
void FreeIdentityCardLibraries() { loaded() = Loaded{}; }

// "COM3" gives 3, "USB" gives true with 0, and "COM" or "COM3a" gives false. The prefix is matched
// by case, so "com3" counts as other text and gives 0.
bool CardPortNumber(const QString& port, int& number)
{
    number = 0;
    if (port.isEmpty())
        return false;
    if (!port.startsWith(QLatin1String("COM")))
        return true;
    const QString rest = port.mid(3);
    bool ok = !rest.isEmpty();
    // Checked digit by digit because toInt() would also take a sign or spaces, as in "COM-1".
    for (const QChar ch : rest)
        ok = ok && ch >= u'0' && ch <= u'9';
    // toInt() clears ok on overflow, so a number too large for an int is refused as well.
    if (ok)
        number = rest.toInt(&ok);
    return ok;
}

// Mind the sense of the result: true means failure, and the user has been told by then.
bool OpenIdentityReader(const QString& model, int portNumber, const QString& folder, QWidget* owner, int& port)
{
    port = 0;
    SynIdCardApi* a = api(model, folder);
    if (!a) {
        tell(owner, QStringLiteral("打开读卡器接口(") +
                        (model == kDKQ_A16D ? QStringLiteral("SynIDCardAPI.dll") : QStringLiteral("Syn_IDCardRead.dll")) +
                        QStringLiteral(")失败！"));
        return true;
    }
    // The A16D ignores portNumber and uses the port its library finds; the 116D uses the number as
    // given.
    if (model == kDKQ_A16D) {
        port = a->Syn_FindReader();
        if (port == 0) {
            tell(owner, QStringLiteral("没有找到读卡器,请检查设备！"));
            return true;
        }
    } else {
        port = portNumber;
    }
    if (a->Syn_OpenPort(port) != 0) {
        tell(owner, QStringLiteral("打开读卡器失败,请检查设备！"));
        return true;
    }
    return false;
}

void CloseIdentityReader(const QString& model, const QString& folder, int port)
{
    // api() finds the library in its slot from the opening, so normally nothing is loaded here.
    if (SynIdCardApi* a = api(model, folder))
        a->Syn_ClosePort(port);
}

bool ReadIdentityRecord(const QString& model, const QString& folder, int port, IdentityRecord& record)
{
    // Used below without a null test: the reader must have been opened with the same model first,
    // which proves the library is loaded.
    SynIdCardApi* a = api(model, folder);
    const bool a16d = model == kDKQ_A16D;
    // These settings come before the card is read, since they decide how the record's text is
    // written.
    if (a16d) {
        // The text forms the record is to carry.
        a->Syn_SetSexType(1);
        a->Syn_SetNationType(1);
        a->Syn_SetBornType(2);
        a->Syn_SetUserLifeBType(3);
        a->Syn_SetUserLifeEType(4, 1);
        a->Syn_SetMaxRFByte(port, 80, 0);
    }
    unsigned char find[64] = {};
    unsigned char select[64] = {};
    // The answers of these two calls are not examined; whether a card was read is judged by
    // Syn_ReadMsg alone.
    a->Syn_StartFindIDCard(port, find, 0);
    a->Syn_SelectIDCard(port, select, 0);
    // Zeroed at the full record size, because Syn_ReadMsg is given no length; bytes it leaves
    // alone stay zero and end a field.
    std::vector<char> bytes(std::size_t(SynIdCardApi::kIdentityRecordSize), 0);
    if (a->Syn_ReadMsg(port, 0, bytes.data()) != 0)
        return false;
    // Assigned only after a successful read; on failure the caller's record is unchanged.
    record = IdentityRecord::Parse(QByteArray(bytes.data(), int(bytes.size())));
    if (!a16d)
        a->Syn_SendSound(0);
    return true;
}

bool ReadIdentityCard(const QString& model, const QString& port, const QString& folder, QWidget* owner,
                      IdentityRecord& record)
{
    int n = 0;
    // Stops before any library is loaded or any message is shown.
    if ((model != kDKQ_116D && model != kDKQ_A16D) || !CardPortNumber(port, n))
        return false;
    int open = 0;
    // No close is needed on this path, as the port was not opened.
    if (OpenIdentityReader(model, n, folder, owner, open))
        return false;
    const bool read = ReadIdentityRecord(model, folder, open, record);
    if (!read)
        tell(owner, QStringLiteral("读取会员身份证失败！"));
    // Reached after a failed read too, so an opened port is released either way. The close comes
    // after the message, so the reader stays open until MsgBox returns.
    CloseIdentityReader(model, folder, open);
    return read;
}

namespace {

bool readIdCard(bool a16d, const QString& port, const QString& folder, QWidget* owner, RowSet& person, int personRow,
                RowSet* card, int cardRow, int layout)
{
    IdentityRecord r;
    // The rows are touched only after this point, so a failed read leaves them as they were.
    if (!ReadIdentityCard(a16d ? kDKQ_A16D : kDKQ_116D, port, folder, owner, r))
        return false;
    switch (layout) {
    case 0: setIfPresent(person, personRow, "MC", r.name); break;
    case 1:
        setIfPresent(person, personRow, "XM", r.name);
        // On the A16D, layout 1 leaves SFZ alone; the number can still reach the card row below.
        if (!a16d)
            setIfPresent(person, personRow, "SFZ", r.number);
        break;
    default:
        setIfPresent(person, personRow, "MC", r.name);
        setIfPresent(person, personRow, "SFZ", r.number);
        break;
    }
    setIfPresent(person, personRow, "XB", r.sex);
    // "1990.05.17" is stored as "19900517". The dots are removed from a copy, so r keeps its text.
    setIfPresent(person, personRow, "SR", QString(r.birth).remove(u'.'));
    setIfPresent(person, personRow, "DZ", r.address);
    // Independent of layout: a card row gets the number whenever one is given.
    if (card)
        setIfPresent(*card, cardRow, "CARD", r.number);
    return true;
}

}  // namespace

// The model is fixed by the function called, not by a setting; this one and its A16D twin differ
// only in the flag.
bool ReadIDCard116D(const QString& port, const QString& folder, QWidget* owner, RowSet& person, int personRow, RowSet* card,
                    int cardRow, int layout)
{
    return readIdCard(false, port, folder, owner, person, personRow, card, cardRow, layout);
}

bool ReadIDCardA16D(const QString& port, const QString& folder, QWidget* owner, RowSet& person, int personRow, RowSet* card,
                    int cardRow, int layout)
{
    return readIdCard(true, port, folder, owner, person, personRow, card, cardRow, layout);
}

}  // namespace cardreaders
