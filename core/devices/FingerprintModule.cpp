/*
 * Drives a fingerprint reader and two matchers through functions looked up by name in vendor
 * libraries. One shared Module owns all three libraries, and its methods pass their arguments
 * straight on and narrow the answer. CaptureTemplate runs the device steps in a fixed order, from
 * opening to reading the characteristic, and turns the bytes into hexadecimal text. MatchTemplates
 * turns two such texts back into equal-length buffers and lets the live one choose the matcher.
 * The caller closes the device, also after a failed capture.
 */
#include "devices/FingerprintModule.h"

#include "devices/VendorLibrary.h"

#include <QFile>
#include <algorithm>
#include <memory>

namespace fingerprint {

namespace {

using cardreaders::LoadVendorLibrary;
using cardreaders::VendorLibrary;

const QStringList kReaderEntries{"ZAZOpenDeviceEx", "ZAZCloseDeviceEx", "ZAZVfyPwd",     "ZAZGetImage",
                                 "ZAZUpImage",      "ZAZImgData2BMP",   "ZAZGenChar",    "ZAZDownChar",
                                 "ZAZUpChar",       "ZAZRegModule",     "ZAZStoreChar",  "ZAZHighSpeedSearch",
                                 "ZAZEmpty"};

// Room for the largest image the module uploads (256 × 288 grey bytes) and one characteristic file.
constexpr int kImageBuffer = 256 * 288;
constexpr int kCharacteristicBuffer = 512;
constexpr int kCharacteristicBufferNo = 2;

// A function-local static is built at its first use, so it does not depend on the initialisation
// order of other files' globals.
std::unique_ptr<Module>& shared()
{
    static std::unique_ptr<Module> module;
    return module;
}

// The answers are 16-bit codes.
int code(int answer) { return qint16(answer); }

// The value 0 to 15 of a digit in either case ('b' is 98 - 97 + 10 = 11), or -1 for any other
// character.
int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}

}  // namespace

// Defined here so that the header needs no knowledge of VendorLibrary.
struct Module::Libraries {
    std::unique_ptr<VendorLibrary> reader, match2, charMatch;
};

Module::Module(std::unique_ptr<Libraries> libraries) : libraries_(std::move(libraries)) {}
// Must stay in this file: destroying the unique_ptr needs the complete Libraries type.
Module::~Module() = default;

// All or nothing: if one library fails, the local set is destroyed with those that did load, and
// nothing is kept. Once a set is kept, programFolder has no more effect until Free().
Module* Module::Shared(const QString& programFolder)
{
    if (!shared()) {
        auto l = std::make_unique<Libraries>();
        l->reader = LoadVendorLibrary(programFolder, QStringLiteral("Fingerprint\\ZAZAPIt.dll"), kReaderEntries);
        l->match2 = LoadVendorLibrary(programFolder, QStringLiteral("Fingerprint\\ARTH_DLL.dll"), {"Match2Fp"});
        l->charMatch = LoadVendorLibrary(programFolder, QStringLiteral("Fingerprint\\eAlgDLL.dll"), {"CharMatch"});
        if (l->reader && l->match2 && l->charMatch)
            shared() = std::make_unique<Module>(std::move(l));
    }
    return shared().get();
}

// Pointers handed out by Shared() dangle after this, so no capture or match may still be using
// one.
void Module::Free() { shared().reset(); }

// As in the methods below, code() keeps the low 16 bits with their sign: an answer of 65535 comes
// back as -1, and 0 stays 0.
int Module::OpenDeviceEx(int* handle, int type, int port, int baud, int packet, int device) const
{
    return code(libraries_->reader->call<int (*)(int*, int, int, int, int, int)>("ZAZOpenDeviceEx", handle, type, port,
                                                                                  baud, packet, device));
}

int Module::CloseDeviceEx(int handle) const
{
    return code(libraries_->reader->call<int (*)(int)>("ZAZCloseDeviceEx", handle));
}

int Module::VfyPwd(int handle, quint32 address, const unsigned char* password) const
{
    return code(libraries_->reader->call<int (*)(int, quint32, const unsigned char*)>("ZAZVfyPwd", handle, address,
                                                                                       password));
}

int Module::GetImage(int handle, quint32 address) const
{
    return code(libraries_->reader->call<int (*)(int, quint32)>("ZAZGetImage", handle, address));
}

int Module::UpImage(int handle, quint32 address, unsigned char* image, int* length) const
{
    return code(libraries_->reader->call<int (*)(int, quint32, unsigned char*, int*)>("ZAZUpImage", handle, address,
                                                                                       image, length));
}

int Module::ImgData2BMP(const unsigned char* image, const char* file) const
{
    return code(libraries_->reader->call<int (*)(const unsigned char*, const char*)>("ZAZImgData2BMP", image, file));
}

int Module::GenChar(int handle, quint32 address, int buffer) const
{
    return code(libraries_->reader->call<int (*)(int, quint32, int)>("ZAZGenChar", handle, address, buffer));
}

int Module::UpChar(int handle, quint32 address, int buffer, unsigned char* characteristic, int* length) const
{
    return code(libraries_->reader->call<int (*)(int, quint32, int, unsigned char*, int*)>(
        "ZAZUpChar", handle, address, buffer, characteristic, length));
}

int Module::Match2Fp(const unsigned char* live, const unsigned char* stored) const
{
    return code(libraries_->match2->call<int (*)(const unsigned char*, const unsigned char*)>("Match2Fp", live, stored));
}

int Module::CharMatch(const unsigned char* live, const unsigned char* stored) const
{
    return code(
        libraries_->charMatch->call<int (*)(const unsigned char*, const unsigned char*)>("CharMatch", live, stored));
}

QByteArray ModulePassword(const QString& setting)
{
    const QString text = setting.trimmed();
    if (text.size() != 8)
        return {};
    // A bad pair stops the conversion early: eight characters with a 'G' in third place give one
    // byte, not four, and so an empty password.
    const QByteArray bytes = TemplateBytes(text);
    return bytes.size() == 4 ? bytes : QByteArray();
}

QString TemplateText(const QByteArray& characteristic)
{
    // At most 256 bytes are taken, so the 512-byte buffer of a capture gives 512 digits and not
    // 1024.
    return QString::fromLatin1(characteristic.left(kTemplateBytes).toHex().toUpper());
}

QByteArray TemplateBytes(const QString& text)
{
    QByteArray out;
    // A last single digit is ignored: "03A" gives the one byte 03. Text beyond 512 digits is not
    // read.
    for (qsizetype i = 0; i + 1 < text.size() && out.size() < kTemplateBytes; i += 2) {
        const int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            break;
        // "A3" gives 10 * 16 + 3 = 163.
        out.append(char(hi * 16 + lo));
    }
    return out;
}

QString CaptureTemplate(const CaptureSteps& steps, const Status& status, int* handle)
{
    *handle = -1;
    Module* module = Module::Shared(steps.programFolder);
    if (!module) {
        status(QStringLiteral("打开接口失败!"), true);
        return {};
    }
    int h = 0;
    // The second kind is tried only when the first does not answer 0, and the serial loop below
    // only when both fail; the first success ends the search, so h belongs to that device.
    bool opened = module->OpenDeviceEx(&h, 0, 0, 1, 2, 0) == 0 || module->OpenDeviceEx(&h, 2, 0, 1, 2, 0) == 0;
    for (int port = 1; !opened && port <= 16; ++port)
        opened = module->OpenDeviceEx(&h, 1, port, 6, 2, 0) == 0;
    if (!opened) {
        status(QStringLiteral("打开设备失败，请检查连接!"), true);
        return {};
    }
    *handle = h;
    // The handle is already with the caller at this point, so every return from here on leaves a
    // device to close.
    status(QStringLiteral("打开设备成功!"), false);
    // VfyPwd is given no length, so the size is checked before the pointer is passed; an empty
    // password from a malformed setting ends here.
    if (steps.password.size() != 4 ||
        module->VfyPwd(h, kAddress, reinterpret_cast<const unsigned char*>(steps.password.constData())) != 0) {
        status(QStringLiteral("较验密码失败!"), true);
        return {};
    }
    status(QStringLiteral("请将手指压在指纹仪上..."), false);
    bool image = false;
    // Ends at the first image or after 302 failed attempts. waiting() runs after each failure, and
    // how long the whole wait lasts depends on it and on the device.
    for (int attempt = 0; attempt < kImageAttempts && !image; ++attempt) {
        image = module->GetImage(h, kAddress) == 0;
        if (!image && steps.waiting)
            steps.waiting();
    }
    if (!image) {
        status(QStringLiteral("生成指纹图出错!"), true);
        return {};
    }
    // UpImage is not told the buffer's size, so the buffer must hold the largest image, 256 * 288
    // = 73728 bytes.
    QByteArray picture(kImageBuffer, '\0');
    int length = 0;
    if (module->UpImage(h, kAddress, reinterpret_cast<unsigned char*>(picture.data()), &length) != 0) {
        status(QStringLiteral("下指纹图出错!"), true);
        return {};
    }
    // Kept in a variable because the pointer from constData() is valid only while the array lives.
    const QByteArray file = QFile::encodeName(steps.imageFile);
    if (module->ImgData2BMP(reinterpret_cast<const unsigned char*>(picture.constData()), file.constData()) != 0) {
        status(QStringLiteral("载入指纹图片失败!"), true);
        return {};
    }
    // GenChar and UpChar must name the same buffer number, and in this order, for the
    // characteristic read to be that of this finger.
    module->GenChar(h, kAddress, kCharacteristicBufferNo);
    QByteArray characteristic(kCharacteristicBuffer, '\0');
    length = 0;
    if (module->UpChar(h, kAddress, kCharacteristicBufferNo, reinterpret_cast<unsigned char*>(characteristic.data()),
                       &length) != 0) {
        status(QStringLiteral("生成指纹特征码失败!"), true);
        return {};
    }
    // Success closes the dialog as well, so the flag does not tell success from failure; the
    // returned text does.
    status(QStringLiteral("采集指纹特征码完成!"), true);
    return TemplateText(characteristic);
}

bool MatchTemplates(const Module& module, const QString& live, const QString& stored)
{
    if (live.isEmpty() || stored.isEmpty())
        return false;
    // Both read side by side, stopping where either runs out; the matchers see 256 bytes each.
    QByteArray a = TemplateBytes(live), b = TemplateBytes(stored);
    // With 256 live bytes and 200 stored ones, both are cut to 200 and then padded with 56 zeros,
    // so that bytes only one side has do not count.
    const qsizetype n = std::min(a.size(), b.size());
    if (n == 0)
        return false;
    a.resize(n);
    b.resize(n);
    // n is at least 1 here, so the first byte exists.
    const bool first3 = quint8(a[0]) == 3;
    a.append(QByteArray(kTemplateBytes - n, '\0'));
    b.append(QByteArray(kTemplateBytes - n, '\0'));
    const auto* x = reinterpret_cast<const unsigned char*>(a.constData());
    const auto* y = reinterpret_cast<const unsigned char*>(b.constData());
    const int score = first3 ? module.Match2Fp(x, y) : module.CharMatch(x, y);
    // A score of 50 is no match and 51 is one; a negative answer is none either.
    return score > kMatchScore;
}

}  // namespace fingerprint
