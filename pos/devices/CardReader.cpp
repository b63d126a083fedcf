/*
 * Reads and writes member card numbers through the vendor libraries of eight reader models, picked
 * by the type text in the settings. A read or write opens the reader, works through the branch of
 * its type and closes it again, so no connection outlives the call. Opening leaves a handle or
 * port number in the helper, which the later steps and the closing depend on. Failures are shown
 * to the user where they occur; the caller of a read just gets an empty number. The identity card
 * calls that fill rows skip this cycle and go straight to their own functions with the configured
 * port.
 */
#include "devices/CardReader.h"

#include "devices/CardReaderLibraries.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "session/DMForm.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <cstring>
#include <optional>
#include <vector>

namespace cardreaders {

namespace {

const QString kTip = QStringLiteral("提示");
const QString kTipColon = QStringLiteral("提示：");
const QString kDemo = QStringLiteral("演示");
const QString kOpenFailed = QStringLiteral("打开读卡器失败,请检查设备！");
const QString kReadFailed = QStringLiteral("读取会员卡号失败！");
const QString kIdFailed = QStringLiteral("读取会员身份证失败！");

// The vendor file of each model as the user is told it.
QString vendorFile(const QString& type)
{
    // An empty answer marks an unknown type, which OpenCardReader refuses before it touches a
    // library. A new model therefore needs an entry here as well as a branch in open, close, read
    // and write.
    if (type == kHCE300)
        return QStringLiteral("HCE300_Api.dll");
    if (type == kYLE300)
        return QStringLiteral("YLE300_Api.dll");
    if (type == kYLE4442)
        return QStringLiteral("MWIC_32.dll");
    if (type == kURF_R330)
        return QStringLiteral("mwrf32.dll");
    if (type == kSURE_7AS)
        return QStringLiteral("SURE32WC.DLL");
    if (type == kDKQ_116D)
        return QStringLiteral("Syn_IDCardRead.dll");
    if (type == kDKQ_A16D)
        return QStringLiteral("SynIDCardAPI.dll");
    if (type == kJBC2900)
        return QStringLiteral("JBC2900.dll");
    return {};
}

// A zero-terminated text within a buffer of 'size' bytes.
QByteArray upToZero(const char* data, int size)
{
    // The search stops at 'size', so the buffer need not be terminated. With size 6, the bytes
    // "123", zero, "45" give "123"; six bytes without a zero come back whole.
    const void* zero = std::memchr(data, 0, std::size_t(size));
    return QByteArray(data, zero ? int(static_cast<const char*>(zero) - data) : size);
}

QString decode(const QByteArray& bytes)
{
    QStringDecoder gbk("GBK");
    return gbk.decode(bytes);
}

QByteArray encode(const QString& text)
{
    // The result is counted in GBK bytes, not characters: a Chinese character takes two, which
    // matters wherever a length limit is applied afterwards.
    QStringEncoder gbk("GBK");
    return gbk.encode(text);
}

// The text in a zero-padded buffer of 'size' bytes of which at most 'limit' carry text.
std::vector<char> padded(const QString& text, int limit, int size)
{
    // The limit must not exceed the size, or the copy would run past the vector. Callers keep it
    // below the size so that a zero always ends the text: limit 20 in size 21 leaves at least the
    // last byte zero. Longer text is cut silently.
    std::vector<char> out(std::size_t(size), 0);
    const QByteArray bytes = encode(text).left(limit);
    std::memcpy(out.data(), bytes.constData(), std::size_t(bytes.size()));
    return out;
}

}  // namespace

ReaderSettings ReaderSettings::Of(const TFormDM& dm)
{
    ReaderSettings s;
    s.type = dm.Settings.CardType;
    s.port = dm.Settings.CardPort;
    s.programFolder = dm.ProgramFolder;
    // Without a default ini the codes and keys stay empty, while type, port and folder are still
    // filled.
    if (dm.IniDefault) {
        const QString install = QStringLiteral("Install");
        s.code4442 = dm.IniDefault->ReadString(install, QStringLiteral("CardCode4442"), QString());
        s.sectorKey = dm.IniDefault->ReadString(install, QStringLiteral("CardSectorKey"), QString());
        s.codeSure = dm.IniDefault->ReadString(install, QStringLiteral("CardCodeSure"), QString());
        s.clockCode = dm.IniDefault->ReadString(install, QStringLiteral("CardClockCode"), QString());
    }
    return s;
}

CardHelper::CardHelper(ReaderSettings settings, QWidget* owner) : s_(std::move(settings)), owner_(owner) {}

void CardHelper::tell(const QString& text, const QString& caption, bool warning)
{
    MsgBox(owner_, text, caption, mb::Ok | (warning ? mb::IconWarning : 0u));
}

// Answers true when the reader is NOT ready, so callers stop on true. An unusable port or an
// unknown type ends it without a message; the other failures in this function have told the user.
// Callers do not close after a failure, so whatever was opened before it has to be released here.
bool CardHelper::OpenCardReader()
{
    // Cleared first so that a failed attempt cannot leave the handle of an earlier one behind.
    handle_ = 0;
    port_ = 0;
    const QString& port = s_.port;
    int n = 0;
    if (!CardPortNumber(port, n))
        return true;
    const QString& type = s_.type;
    const QString file = vendorFile(type);
    if (file.isEmpty())
        return true;
    const QString& folder = s_.programFolder;
    // Tells which vendor file could not be loaded and returns true, so a branch can end with it
    // directly.
    const auto missing = [&]() {
        tell(QStringLiteral("打开读卡器接口(") + file + QStringLiteral(")失败！"), kTip);
        return true;
    };
    if (type == kHCE300 || type == kYLE300) {
        MagneticStripeApi* api = type == kHCE300 ? LoadHce300(folder) : LoadYle300(folder);
        if (!api)
            return missing();
        port_ = n;
        if (api->Open(n) != 0) {
            tell(kOpenFailed, kTip);
            return true;
        }
        api->SetTrack2Density(0);
        api->SetRecordFormat(0);
        api->SetShowDialog(1);
        return false;
    }
    if (type == kYLE4442) {
        Mwic32Api* api = LoadMwic32(folder);
        if (!api)
            return missing();
        port_ = n;
        // The library counts ports from zero: port 1 is passed as 0. A handle of zero or less
        // means failure, and CloseCardReader tests for the same bound.
        handle_ = api->auto_init(n - 1, 9600);
        if (handle_ <= 0) {
            tell(kOpenFailed, kTip);
            return true;
        }
        return false;
    }
    if (type == kURF_R330) {
        Mwrf32Api* api = LoadMwrf32(folder);
        if (!api)
            return missing();
        port_ = n;
        handle_ = api->rf_init(0, 9600);
        if (handle_ <= 0) {
            tell(kOpenFailed, kTip);
            return true;
        }
        return false;
    }
    if (type == kSURE_7AS) {
        Sure32Api* api = LoadSure32(folder);
        if (!api)
            return missing();
        port_ = n;
        if (api->init_com(n - 1) == 4) {
            tell(QStringLiteral("串口初始化错误！"), kTipColon, true);
            return true;
        }
        return false;
    }
    if (type == kDKQ_116D || type == kDKQ_A16D)
        return OpenIdentityReader(type, n, folder, owner_, port_);
    // The card clock.
    Jbc2900Api* api = LoadJbc2900(folder);
    // This is reached by elimination: vendorFile knows eight types and the branches above return
    // for seven. A type added there without a branch of its own would be driven as a card clock.
    if (!api)
        return missing();
    port_ = n;
    // Unlike the other libraries, this one takes the port as text, so the setting itself is passed
    // instead of the number taken from it.
    if (api->Open_ComX(encode(port).constData(), 9600) != 0) {
        tell(kOpenFailed, kTip);
        return true;
    }
    for (int i = 0; i <= 10; ++i)
        if (api->SearchAR(i) == 0) {
            // The first of the addresses 0 to 10 that answers becomes the handle. Zero is a valid
            // handle here, unlike for the two reader types whose handles must be positive.
            handle_ = i;
            return false;
        }
    // The port is open though no clock answered.
    api->Close_ComX();
    tell(QStringLiteral("搜索卡钟失败,请检查设备！"), kTip);
    return true;
}

// Uses the handle and port left by OpenCardReader and takes the same type decisions, so both must
// be changed together. The card clock is closed without a test of the handle, because its address
// may be 0.
void CardHelper::CloseCardReader()
{
    const QString& type = s_.type;
    const QString& folder = s_.programFolder;
    if (type == kHCE300 || type == kYLE300) {
        if (MagneticStripeApi* api = type == kHCE300 ? LoadHce300(folder) : LoadYle300(folder))
            api->Close();
    } else if (type == kYLE4442) {
        if (Mwic32Api* api = LoadMwic32(folder); api && handle_ > 0)
            api->ic_exit(handle_);
    } else if (type == kDKQ_116D || type == kDKQ_A16D) {
        CloseIdentityReader(type, folder, port_);
    } else if (type == kURF_R330) {
        if (Mwrf32Api* api = LoadMwrf32(folder); api && handle_ > 0)
            api->rf_exit(handle_);
    } else if (type == kSURE_7AS) {
        if (Sure32Api* api = LoadSure32(folder))
            api->close_com();
    } else if (type == kJBC2900) {
        if (Jbc2900Api* api = LoadJbc2900(folder))
            api->Close_ComX();
    }
}

namespace {

// The SLE4442 card's checks before its memory is read or written; false after the message.
bool present4442(Mwic32Api& api, int handle, const QString& code, QWidget* owner)
{
    const auto refuse = [owner](const QString& text) {
        MsgBox(owner, text, QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return false;
    };
    // The order matters: a card must be present and of the right kind before the code is
    // presented, since an SLE4442 counts wrong codes and locks after repeated ones.
    short status = 0;
    if (api.get_status(handle, &status) != 0)
        return refuse(QStringLiteral("读卡器无卡！"));
    if (api.chk_4442(handle) != 0)
        return refuse(QStringLiteral("IC卡类型不正确!"));
    // The code is kept as hex text in the settings and converted to the three bytes that the card
    // compares.
    unsigned char bytes[3] = {0, 0, 0};
    api.asc_hex(code.toLatin1().constData(), bytes, 3);
    if (api.csc_4442(handle, 3, bytes) != 0)
        return refuse(QStringLiteral("密码错误！"));
    return true;
}

// The contactless card's key, selection and authentication of sector 1.
bool presentSector(Mwrf32Api& api, int handle, const QString& key, QWidget* owner)
{
    const auto refuse = [owner](const QString& text) {
        MsgBox(owner, text, QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return false;
    };
    if (api.rf_load_key_hex(handle, 0, 1, key.toLatin1().constData()) != 0)
        return refuse(QStringLiteral("加载密码失败！"));
    // The serial number itself is not used; the call is needed because it selects the card,
    // without which the authentication has nothing to work on.
    unsigned long serial = 0;
    if (api.rf_card(handle, 1, &serial) != 0)
        return refuse(QStringLiteral("获取IC卡系列号失败！"));
    if (api.rf_authentication(handle, 0, 1) != 0)
        return refuse(QStringLiteral("验证IC卡密码失败！"));
    return true;
}

}  // namespace

// Returns an empty text on every failure, after the message. Once the reader is open, each branch
// runs on to the common close at the end, so a branch must not return early.
QString CardHelper::ReadMemberCard()
{
    if (OpenCardReader())
        return {};
    const QString& type = s_.type;
    const QString& folder = s_.programFolder;
    QString number;
    if (type == kHCE300 || type == kYLE300) {
        MagneticStripeApi* api = type == kHCE300 ? LoadHce300(folder) : LoadYle300(folder);
        // One byte more than is read from it below, and zeroed, so a short answer ends at its own
        // length.
        char buffer[24] = {};
        if (api->Read(2, buffer) != 0)
            tell(kReadFailed, kTip);
        else
            number = decode(upToZero(buffer, 23));
    } else if (type == kYLE4442) {
        Mwic32Api* api = LoadMwic32(folder);
        if (present4442(*api, handle_, s_.code4442, owner_)) {
            unsigned char buffer[16] = {};
            if (api->srd_4442(handle_, 32, 15, buffer) != 0) {
                tell(kReadFailed, kTip);
            } else {
                number = decode(upToZero(reinterpret_cast<const char*>(buffer), 15));
                api->dv_beep(handle_, 20);
            }
        }
    } else if (type == kURF_R330) {
        Mwrf32Api* api = LoadMwrf32(folder);
        unsigned char version[64] = {};
        if (api->rf_get_status(handle_, version) != 0) {
            tell(QStringLiteral("获取硬件版本号失败！"), kTipColon, true);
        } else if (presentSector(*api, handle_, s_.sectorKey, owner_)) {
            char hex[40] = {};
            if (api->rf_read_hex(handle_, 4, hex) != 0) {
                tell(kReadFailed, kTip);
            } else {
                const QString block = QString::fromLatin1(upToZero(hex, 32));
                // The number ends at the first 'F', the filler that WriteMemberCard puts behind
                // it: "123456FF..." gives "123456". A block without any 'F' is taken whole.
                number = block.left(block.indexOf(u'F') < 0 ? block.size() : block.indexOf(u'F'));
                api->rf_beep(handle_, 20);
            }
        }
    } else if (type == kSURE_7AS) {
        Sure32Api* api = LoadSure32(folder);
        // The card type has to be selected before power is applied, and the code checked before
        // the memory is read; the write follows the same order.
        api->sele_card(43);
        if (api->power_on() != 0) {
            tell(QStringLiteral("读写器中无卡！"), kTipColon, true);
        } else if (api->chk_sc(0, 2, s_.codeSure.toLatin1().constData()) != 0) {
            tell(QStringLiteral("密码错误"), kDemo);
        } else {
            char buffer[24] = {};
            if (api->rd_str(1, 120, 20, buffer) != 0)
                tell(QStringLiteral("读卡错误！"), kDemo);
            else
                number = decode(upToZero(buffer, 19));
        }
    } else if (type == kDKQ_116D || type == kDKQ_A16D) {
        IdentityRecord record;
        if (ReadIdentityRecord(type, folder, port_, record))
            number = record.number;
        else
            tell(kIdFailed, kTip);
    } else if (type == kJBC2900) {
        Jbc2900Api* api = LoadJbc2900(folder);
        api->StorageMode(handle_, 0);
        std::vector<char> record(std::size_t(Jbc2900Api::kRecordSize), 0);
        // The clock's memory is cleared only after a record has been read, so a failed read loses
        // nothing. If the clearing fails, the number is withheld although it was read, as the same
        // record could otherwise be delivered again.
        if (api->ReadRamOne(handle_, record.data()) != 0) {
            tell(QStringLiteral("读取记录失败,请检查设备！"), kTip);
        } else if (api->ClearRam(handle_) != 0) {
            tell(QStringLiteral("清除卡钟数据失败,请检查设备！"), kTip);
        } else {
            // Six characters from position 20 of the record.
            number = decode(upToZero(record.data() + 19, 6));
        }
    }
    CloseCardReader();
    return number;
}

void CardHelper::WriteMemberCard(const QString& cardNumber, const QString& memberCode)
{
    if (OpenCardReader())
        return;
    const QString& type = s_.type;
    const QString& folder = s_.programFolder;
    // The write call's answer; unset when a preparatory step ended the write with its own message.
    std::optional<int> answer;
    // Three outcomes follow from the optional: unset shows nothing more, 0 reports success and any
    // other value reports failure.
    if (type == kHCE300 || type == kYLE300) {
        MagneticStripeApi* api = type == kHCE300 ? LoadHce300(folder) : LoadYle300(folder);
        answer = api->Write(2, padded(cardNumber, 20, 21).data());
    } else if (type == kYLE4442) {
        Mwic32Api* api = LoadMwic32(folder);
        if (present4442(*api, handle_, s_.code4442, owner_)) {
            std::vector<char> data = padded(cardNumber, 20, 21);
            // All 21 bytes are written, zeros included, so a shorter number wipes the rest of a
            // longer one: "12345" is followed by 16 zeros.
            answer = api->swr_4442(handle_, 32, 21, reinterpret_cast<unsigned char*>(data.data()));
            if (*answer == 0)
                api->dv_beep(handle_, 20);
        }
    } else if (type == kURF_R330) {
        Mwrf32Api* api = LoadMwrf32(folder);
        if (presentSector(*api, handle_, s_.sectorKey, owner_)) {
            // The block takes exactly 32 hex digits. "123456" is followed by 26 fillers; cutting
            // to 32 first keeps the filler count from going negative.
            QByteArray block = cardNumber.toLatin1().left(32);
            block += QByteArray(32 - block.size(), 'f');
            answer = api->rf_write_hex(handle_, 4, block.constData());
            if (*answer == 0)
                api->rf_beep(handle_, 20);
        }
    } else if (type == kSURE_7AS) {
        Sure32Api* api = LoadSure32(folder);
        api->sele_card(43);
        if (api->power_on() != 0) {
            tell(QStringLiteral("读写器中无卡！"), kDemo);
        } else if (api->chk_sc(0, 2, s_.codeSure.toLatin1().constData()) != 0) {
            tell(QStringLiteral("密码错误"), kDemo);
        } else if (api->wr_str(1, 120, 20, padded(cardNumber, 19, 21).data()) != 0) {
            tell(QStringLiteral("写卡错误！"), kDemo);
        } else {
            // Reached only when every step before it succeeded; the failures above have shown
            // their own text and leave the answer unset.
            answer = 0;
        }
    } else if (type == kJBC2900) {
        Jbc2900Api* api = LoadJbc2900(folder);
        api->SetMode(handle_, 1);
        // The temporary buffers live until the call returns, so their pointers are valid for its
        // duration only.
        answer = api->WriteCardIDRegister(handle_, padded(cardNumber, 20, 21).data(), encode(memberCode).constData(),
                                          encode(s_.clockCode).constData(), "D", 1);
    } else {
        // An identity card is not written.
        answer = 1;
    }
    CloseCardReader();
    // Tests whether an answer exists, not its value; a successful 0 passes too.
    if (answer)
        tell(*answer == 0 ? QStringLiteral("写卡成功！") : QStringLiteral("写卡失败！"), kTip);
}

bool CardHelper::ReadIDCard116D(RowSet& person, int personRow, RowSet* card, int cardRow, int layout)
{
    // The namespace must be spelled out, since the member of the same name would hide the free
    // function. Neither OpenCardReader nor CloseCardReader is needed around this call; it gets the
    // port setting, not the opened port.
    return cardreaders::ReadIDCard116D(s_.port, s_.programFolder, owner_, person, personRow, card, cardRow, layout);
}

bool CardHelper::ReadIDCardA16D(RowSet& person, int personRow, RowSet* card, int cardRow, int layout)
{
    return cardreaders::ReadIDCardA16D(s_.port, s_.programFolder, owner_, person, personRow, card, cardRow, layout);
}

// Builds a helper for this one read, so the settings in force at the moment of the call are used.
QString ReadMemberCard(const TFormDM& dm, QWidget* owner) { return CardHelper(ReaderSettings::Of(dm), owner).ReadMemberCard(); }

}  // namespace cardreaders
