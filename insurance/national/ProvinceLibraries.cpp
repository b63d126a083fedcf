/*
 * Loads the vendor libraries of the provinces and carries card, login and insurance calls through
 * them, with text crossing the border as GBK bytes. Wrapper classes give the entries of each
 * library typed methods; those standing for COM servers also turn every failure into an exception.
 * Open fills a slot with a wrapper and initialises it where needed, and Call uses a filled slot,
 * falling back to the base class when it is empty. Attach has to come first, since the folder and
 * the settings are read through api_. Each call also reports through delivery whether the message
 * left and was answered.
 */
#include "ProvinceLibraries.h"

#include "NationHttp.h"

#include "session/DMForm.h"
#include "ui/MsgUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <cstring>
#include <functional>
#include <QStringConverter>
#include <stdexcept>

namespace nation {

using cardreaders::LoadVendorLibrary;
using cardreaders::VendorLibrary;

// Reads up to the first zero byte or maxLength, whichever comes first, so a buffer that a library
// filled without a terminator is not overrun. Where Qt offers no GBK codec, the bytes are read in
// the system's local encoding.
QString FromGbk(const char* bytes, int maxLength)
{
    const int length = int(qstrnlen(bytes, uint(maxLength)));
    QStringDecoder gbk("GBK");
    return gbk.isValid() ? QString(gbk.decode(QByteArrayView(bytes, length)))
                         : QString::fromLocal8Bit(bytes, length);
}

// The buffer's full size is the limit, so the text may fill it to the last byte.
QString TextBuffer::text() const { return FromGbk(bytes_.constData(), size()); }

// Unlike FromGbk this has no fallback: without the codec, or with a character GBK lacks, it gives
// nullopt, so that no name or message goes out altered. Empty text gives an empty array, which is
// a success. The caller must keep the array while a library holds its constData.
std::optional<QByteArray> ToGbk(const QString& text)
{
    QStringEncoder gbk("GBK");
    if (!gbk.isValid())
        return std::nullopt;
    // The type must be QByteArray and not auto: encode returns a proxy that converts on
    // assignment, and hasError below would otherwise be asked before anything had been encoded.
    QByteArray out = gbk.encode(text);
    if (gbk.hasError())
        return std::nullopt;
    return out;
}

// The field is either a path from NotGbkPath or the label of a setting, so the message tells the
// user which value to correct.
QString NotGbkMessage(const QString& field)
{
    return QStringLiteral("[") + field + QStringLiteral("]含有医保接口不能表示的字符");
}

// Searches depth first for the first text GBK cannot hold and gives its path; an empty result
// means none was found. A bad name in the first entry of a list gives input.list[0].name. Callers
// start with an object and an empty path, so a path found is not empty unless the key itself is.
QString NotGbkPath(const QJsonValue& value, const QString& path)
{
    if (value.isString())
        return ToGbk(value.toString()) ? QString() : path;
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QString bad = NotGbkPath(array.at(i), path + u'[' + QString::number(i) + u']');
            if (!bad.isEmpty())
                return bad;
        }
        return {};
    }
    // Numbers, booleans and null become an empty object here, so the loop does not run and they
    // count as representable.
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString member = path.isEmpty() ? it.key() : path + u'.' + it.key();
        // The key is tested before its value, as the whole message is encoded and a bad key would
        // spoil it just as well.
        if (!ToGbk(it.key()))
            return member;
        const QString bad = NotGbkPath(it.value(), member);
        if (!bad.isEmpty())
            return bad;
    }
    return {};
}

// Every dot becomes an underscore, while case is kept: yinhai.yh_hb_sctr gives
// yinhai_yh_hb_sctr.dll.
QString ServerLibraryFile(const QString& progId)
{
    QString file = progId;
    file.replace(u'.', u'_');
    return file + QStringLiteral(".dll");
}

namespace {

using Text = const char*;

// The pattern of the plain wrappers: each owns its loaded library and names an entry together with
// its C signature. That signature is a cast which the compiler cannot check against the library,
// so a changed argument list must match the vendor's exactly. No sizes are passed, so the caller's
// buffers must be large enough for the answers.
class SiInterfaceHsf : public SiInterfaceHsfApi {
public:
    explicit SiInterfaceHsf(std::unique_ptr<VendorLibrary> lib) : lib_(std::move(lib)) {}
    int INIT(char* error) override { return lib_->call<int (*)(char*)>("INIT", error); }
    int BUSINESS_HANDLE(const char* input, char* output) override
    {
        return lib_->call<int (*)(Text, char*)>("BUSINESS_HANDLE", input, output);
    }
    static QString file() { return QStringLiteral("SiInterface_hsf.dll"); }
    // Handed to the loader together with the file; an entry called above belongs in this list too.
    static QStringList names() { return {"INIT", "BUSINESS_HANDLE"}; }

private:
    std::unique_ptr<VendorLibrary> lib_;
};

// SendMsg writes the answer and the error into separate buffers without being told their sizes;
// jiangxi below brings 10240 and 1024 for them.
class Fsi : public FsiApi {
public:
    explicit Fsi(std::unique_ptr<VendorLibrary> lib) : lib_(std::move(lib)) {}
    int GetCert(Text appId, Text secret, Text orgId, Text certType, char* answer, char* error) override
    {
        return lib_->call<int (*)(Text, Text, Text, Text, char*, char*)>("GetCert", appId, secret, orgId, certType,
                                                                          answer, error);
    }
    int SendMsg(Text appId, Text secret, Text text, char* output, char* error) override
    {
        return lib_->call<int (*)(Text, Text, Text, char*, char*)>("SendMsg", appId, secret, text, output, error);
    }
    static QString file() { return QStringLiteral("fsiapidll.dll"); }
    static QStringList names() { return {"GetCert", "SendMsg"}; }

private:
    std::unique_ptr<VendorLibrary> lib_;
};

// Init takes the reader's address text already in GBK, and its output buffer carries the
// explanation when it returns something other than 0, as Open relies on.
class HeaSec : public HeaSecReadInfoApi {
public:
    explicit HeaSec(std::unique_ptr<VendorLibrary> lib) : lib_(std::move(lib)) {}
    int Init(Text text, char* output) override { return lib_->call<int (*)(Text, char*)>("Init", text, output); }
    int ReadCardBas(Text header, char* answer) override
    {
        return lib_->call<int (*)(Text, char*)>("ReadCardBas", header, answer);
    }
    int ReadSFZ(int mode, char* answer, char* error) override
    {
        return lib_->call<int (*)(int, char*, char*)>("ReadSFZ", mode, answer, error);
    }
    int ChangePIN(Text header, char* answer) override
    {
        return lib_->call<int (*)(Text, char*)>("ChangePIN", header, answer);
    }
    static QString file() { return QStringLiteral("HeaSecReadInfo.dll"); }
    static QStringList names() { return {"Init", "ReadCardBas", "ReadSFZ", "ChangePIN"}; }

private:
    std::unique_ptr<VendorLibrary> lib_;
};

// One wrapper serves two reader kinds: Open loads it in the same way for CardDriver and
// CardDriverModes and leaves setMode to later callers.
class CardDriverLib : public SSCardDriverApi {
public:
    explicit CardDriverLib(std::unique_ptr<VendorLibrary> lib) : lib_(std::move(lib)) {}
    int iReadCardBas(int type, char* answer) override
    {
        return lib_->call<int (*)(int, char*)>("iReadCardBas", type, answer);
    }
    int iVerifyPIN(int type, char* answer) override { return lib_->call<int (*)(int, char*)>("iVerifyPIN", type, answer); }
    int iChangePIN(int type, char* answer) override { return lib_->call<int (*)(int, char*)>("iChangePIN", type, answer); }
    int setMode(int mode) override { return lib_->call<int (*)(int)>("setMode", mode); }
    int ReadCardBase2(char* answer) override { return lib_->call<int (*)(char*)>("ReadCardBase2", answer); }
    static QString file() { return QStringLiteral("SSCardDriver.dll"); }
    static QStringList names() { return {"iReadCardBas", "iVerifyPIN", "iChangePIN", "setMode", "ReadCardBase2"}; }

private:
    std::unique_ptr<VendorLibrary> lib_;
};

// Has no initialisation entry, so for Open this reader is ready as soon as the library is loaded.
class ReadCardLib : public ReadCardApi {
public:
    explicit ReadCardLib(std::unique_ptr<VendorLibrary> lib) : lib_(std::move(lib)) {}
    int ReadSSECard_s(char* answer, char* error) override
    {
        return lib_->call<int (*)(char*, char*)>("ReadSSECard_s", answer, error);
    }
    int ReadydSSECard(Text amounts, Text mdtrtArea, Text insuplcArea, char* answer, char* error) override
    {
        return lib_->call<int (*)(Text, Text, Text, char*, char*)>("ReadydSSECard", amounts, mdtrtArea, insuplcArea,
                                                                   answer, error);
    }
    int Certificate(Text code, Text operatorName, Text orgId, Text area, char* answer, char* error) override
    {
        return lib_->call<int (*)(Text, Text, Text, Text, char*, char*)>("Certificate", code, operatorName, orgId,
                                                                          area, answer, error);
    }
    int readIDcard(Text certNo, Text psnName, char* answer, char* error) override
    {
        return lib_->call<int (*)(Text, Text, char*, char*)>("readIDcard", certNo, psnName, answer, error);
    }
    static QString file() { return QStringLiteral("readcard.dll"); }
    static QStringList names() { return {"ReadSSECard_s", "ReadydSSECard", "Certificate", "readIDcard"}; }

private:
    std::unique_ptr<VendorLibrary> lib_;
};

// These entries take the size after most output buffers, so the size passed has to be the real
// capacity of that buffer. Init has no output at all, which is why Open has no detail to show when
// it fails.
class SSCardLib : public SSCardApi {
public:
    explicit SSCardLib(std::unique_ptr<VendorLibrary> lib) : lib_(std::move(lib)) {}
    int Init(Text address, Text centerCode) override { return lib_->call<int (*)(Text, Text)>("Init", address, centerCode); }
    int ReadCardBas(char* answer, int answerSize, char* error, int errorSize) override
    {
        return lib_->call<int (*)(char*, int, char*, int)>("ReadCardBas", answer, answerSize, error, errorSize);
    }
    int ChangeYBPZPass(Text orgId, Text number, Text name, Text area, char* answer, int answerSize) override
    {
        return lib_->call<int (*)(Text, Text, Text, Text, char*, int)>("ChangeYBPZPass", orgId, number, name, area,
                                                                        answer, answerSize);
    }
    int VerifyYBPZPass(Text orgId, Text certNo, Text area, char* answer, int answerSize) override
    {
        return lib_->call<int (*)(Text, Text, Text, char*, int)>("VerifyYBPZPass", orgId, certNo, area, answer,
                                                                 answerSize);
    }
    int ReadSFZ(char* answer, int answerSize, char* error, int errorSize) override
    {
        return lib_->call<int (*)(char*, int, char*, int)>("ReadSFZ", answer, answerSize, error, errorSize);
    }
    int GetQRBase(int timeout, char* answer, int answerSize, char* error, int errorSize) override
    {
        return lib_->call<int (*)(int, char*, int, char*, int)>("GetQRBase", timeout, answer, answerSize, error,
                                                                errorSize);
    }
    static QString file() { return QStringLiteral("SSCard.dll"); }
    static QStringList names()
    {
        return {"Init", "ReadCardBas", "ChangeYBPZPass", "VerifyYBPZPass", "ReadSFZ", "GetQRBase"};
    }

private:
    std::unique_ptr<VendorLibrary> lib_;
};

// A COM server as a library: every method answers 0, or raises with its text in the last buffer.
class Server {
public:
    explicit Server(std::unique_ptr<VendorLibrary> lib) : lib_(std::move(lib)) {}

protected:
    // Encodes an argument or throws before the server is called. The name in what appears in the
    // error text, so it should tell the reader which argument was at fault.
    QByteArray in(const QString& text, const char* what) const
    {
        const std::optional<QByteArray> bytes = ToGbk(text);
        if (!bytes)
            throw std::runtime_error(NotGbkMessage(QString::fromLatin1(what)).toStdString());
        return *bytes;
    }
    // Runs a method; a missing one, or one that raised, throws.
    template <class Fn, class... Args>
    void run(const char* method, Args... args) const
    {
        // The error buffer and its size are appended after the method's own arguments, so every Fn
        // given to run has to end in char*, int.
        TextBuffer error(2048);
        const int rc = lib_->call<Fn>(method, args..., error.data(), error.size());
        // A server might return the value of kMissingEntry for reasons of its own. The entry is
        // looked up as well, so that such a return is reported with the server's text and not as a
        // missing method.
        if (rc == kMissingEntry && !lib_->entry(method))
            throw std::runtime_error(QStringLiteral("方法[%1]不存在").arg(QLatin1String(method)).toStdString());
        if (rc != 0)
            throw std::runtime_error(error.text().toStdString());
    }
    std::unique_ptr<VendorLibrary> lib_;
};

using CallFn = int (*)(char*, int, Text, char*, int, char*, int);

// The "var transaction number, message, var result" shape of yh_hb_call, yh_CHS_call and gxyb_call.
void callShape(const std::function<void(char*, int, Text, char*, int)>& run, QString& transNo,
               const QByteArray& message, QString& result)
{
    // A number that GBK cannot hold is sent empty instead of failing the call; the message itself
    // was checked by the caller.
    QByteArray number = ToGbk(transNo).value_or(QByteArray());
    TextBuffer trans(64);
    // Copies at most 63 of the 64 bytes, which leaves the last one for the terminator; a longer
    // number is cut.
    std::memcpy(trans.data(), number.constData(), size_t(qMin<qsizetype>(number.size(), trans.size() - 1)));
    TextBuffer out(kServerTextSize);
    run(trans.data(), trans.size(), message.constData(), out.data(), out.size());
    // Written after run has returned: if it throws, the caller's transNo and result keep their old
    // values.
    transNo = trans.text();
    result = out.text();
}

// The Server base is private, so holders of a HubeiServer see the interface alone. The bytes from
// in are a temporary that lives until callShape returns, long enough for the pointer handed to the
// library.
class Hubei : public HubeiServer, Server {
public:
    using Server::Server;
    void yh_hb_call(QString& transNo, const QString& message, QString& result) override
    {
        callShape([this](char* t, int ts, Text m, char* r, int rs) { run<CallFn>("yh_hb_call", t, ts, m, r, rs); },
                  transNo, in(message, "message"), result);
    }
    static QStringList names() { return {"yh_hb_call"}; }
};

class Sichuan : public SichuanServer, Server {
public:
    using Server::Server;
    void yh_CHS_init(int& code, QString& message) override
    {
        TextBuffer text(4096);
        // Two outcomes are kept apart: run throws when the method itself failed, while code is the
        // server's own status and goes back to the caller, who has to test it.
        run<int (*)(int*, char*, int, char*, int)>("yh_CHS_init", &code, text.data(), text.size());
        message = text.text();
    }
    void yh_CHS_call(QString& transNo, const QString& message, QString& result) override
    {
        callShape([this](char* t, int ts, Text m, char* r, int rs) { run<CallFn>("yh_CHS_call", t, ts, m, r, rs); },
                  transNo, in(message, "message"), result);
    }
    // Has no arguments of its own, so the signature is just the error buffer run appends. It
    // throws like the others; ReleaseSichuan catches that.
    void yh_CHS_destroy() override { run<int (*)(char*, int)>("yh_CHS_destroy"); }
    static QStringList names() { return {"yh_CHS_init", "yh_CHS_call", "yh_CHS_destroy"}; }
};

// The same call shape as Hubei under another entry name: the number goes in and out, the answer
// comes back in result.
class Guangxi : public GuangxiServer, Server {
public:
    using Server::Server;
    void gxyb_call(QString& transNo, const QString& message, QString& result) override
    {
        callShape([this](char* t, int ts, Text m, char* r, int rs) { run<CallFn>("gxyb_call", t, ts, m, r, rs); },
                  transNo, in(message, "message"), result);
    }
    static QStringList names() { return {"gxyb_call"}; }
};

class Shanxi : public ShanxiServer, Server {
public:
    using Server::Server;
    void yh_call(const QString& message, QString& result, int& code, QString& text) override
    {
        // Held in a variable because its pointer is used inside run; the temporary would be gone
        // by then.
        const QByteArray bytes = in(message, "message");
        TextBuffer out(kServerTextSize);
        TextBuffer msg(4096);
        // No transaction number here: the answer, a status code and a message come back
        // separately. As in yh_CHS_init, code is not judged in this method.
        run<int (*)(Text, char*, int, int*, char*, int, char*, int)>("yh_call", bytes.constData(), out.data(),
                                                                     out.size(), &code, msg.data(), msg.size());
        result = out.text();
        text = msg.text();
    }
    static QStringList names() { return {"yh_call"}; }
};

class Heilongjiang : public HeilongjiangServer, Server {
public:
    using Server::Server;
    // The organisation's code is encoded before any buffer is made, so text GBK cannot hold throws
    // without touching the reader.
    QString iReadCardBas(int type, const QString& orgId) override
    {
        const QByteArray org = in(orgId, "orgId");
        TextBuffer out(8192);
        run<int (*)(int, Text, char*, int, char*, int)>("iReadCardBas", type, org.constData(), out.data(), out.size());
        return out.text();
    }
    QString iVerifyPIN(int type, const QString& pins, const QString& orgId) override { return pin("iVerifyPIN", type, pins, orgId); }
    QString iChangePIN(int type, const QString& pins, const QString& orgId) override { return pin("iChangePIN", type, pins, orgId); }
    static QStringList names() { return {"iReadCardBas", "iVerifyPIN", "iChangePIN"}; }

private:
    // Shared by verifying and changing a PIN, which differ in the entry name alone.
    QString pin(const char* method, int type, const QString& pins, const QString& orgId)
    {
        QByteArray p = in(pins, "password");
        // Overwrites the encoded password on every way out, exceptions included, and stands before
        // the next encoding because that may throw. p is the sole owner of its bytes, so fill
        // writes over them in place. The caller's own pins text is not touched.
        const auto wipe = qScopeGuard([&p] { p.fill('\0'); });
        const QByteArray org = in(orgId, "orgId");
        TextBuffer out(8192);
        run<int (*)(int, Text, Text, char*, int, char*, int)>(method, type, p.constData(), org.constData(), out.data(),
                                                              out.size());
        return out.text();
    }
};

// Gives null when the library cannot be loaded; otherwise the wrapper takes over the library and
// keeps it for its own lifetime.
template <class Impl>
std::unique_ptr<Impl> loadAs(const QString& folder, const QString& file)
{
    std::unique_ptr<VendorLibrary> lib = LoadVendorLibrary(folder, file, Impl::names());
    return lib ? std::make_unique<Impl>(std::move(lib)) : nullptr;
}

// A province library loaded into its slot once and reused by every later opening.
template <class Impl, class Api>
bool loadOnce(std::unique_ptr<Api>& slot, const QString& folder)
{
    // The file name and entry list come from Impl, while the slot is typed by the interface. True
    // means that the slot holds a library, whether loaded now or earlier.
    return cardreaders::LoadOnce(slot, folder, Impl::file(), Impl::names(), [](std::unique_ptr<VendorLibrary> lib) {
               return std::make_unique<Impl>(std::move(lib));
           }) != nullptr;
}

template <class Impl>
std::unique_ptr<Impl> createAs(const QString& folder, const QString& progId, QString& error)
{
    // The program identifier appears in two forms: as a file name for loading and unchanged in the
    // error text. error is written on failure alone, so a caller should test the pointer and not
    // the text.
    const QString file = ServerLibraryFile(progId);
    std::unique_ptr<Impl> server = loadAs<Impl>(folder, file);
    if (!server)
        error = QStringLiteral("无法创建[") + progId + QStringLiteral("]");
    return server;
}

}  // namespace

// This and the Load functions after it give a new, uninitialised wrapper owned by the caller, or
// null without a reason.
std::unique_ptr<SiInterfaceHsfApi> LoadSiInterfaceHsf(const QString& folder)
{
    return loadAs<SiInterfaceHsf>(folder, SiInterfaceHsf::file());
}
std::unique_ptr<FsiApi> LoadFsiApiDll(const QString& folder) { return loadAs<Fsi>(folder, Fsi::file()); }
std::unique_ptr<HeaSecReadInfoApi> LoadHeaSecReadInfo(const QString& folder)
{
    return loadAs<HeaSec>(folder, HeaSec::file());
}
std::unique_ptr<SSCardDriverApi> LoadSSCardDriver(const QString& folder)
{
    return loadAs<CardDriverLib>(folder, CardDriverLib::file());
}
std::unique_ptr<ReadCardApi> LoadReadCardDll(const QString& folder)
{
    return loadAs<ReadCardLib>(folder, ReadCardLib::file());
}
std::unique_ptr<SSCardApi> LoadSSCard(const QString& folder) { return loadAs<SSCardLib>(folder, SSCardLib::file()); }

// The Create functions differ from the Load ones in that a null result comes with a text in error.
// They share one signature, which lets Open pass any of them to created.
std::unique_ptr<HubeiServer> CreateHubeiServer(const QString& folder, QString& error)
{
    return createAs<Hubei>(folder, QStringLiteral("yinhai.yh_hb_sctr"), error);
}
std::unique_ptr<SichuanServer> CreateSichuanServer(const QString& folder, QString& error)
{
    return createAs<Sichuan>(folder, QStringLiteral("YinHai.CHS.InterfaceSCS"), error);
}
std::unique_ptr<GuangxiServer> CreateGuangxiServer(const QString& folder, QString& error)
{
    return createAs<Guangxi>(folder, QStringLiteral("YinHai.XJ.Actual.Interface.New"), error);
}
std::unique_ptr<ShanxiServer> CreateShanxiServer(const QString& folder, QString& error)
{
    return createAs<Shanxi>(folder, QStringLiteral("YinHai.ShanXi.Interface"), error);
}
std::unique_ptr<HeilongjiangServer> CreateHeilongjiangServer(const QString& folder, QString& error)
{
    return createAs<Heilongjiang>(folder, QStringLiteral("SCardDriverHLJ.SCard"), error);
}

ProvinceLibraries::ProvinceLibraries() = default;
ProvinceLibraries::~ProvinceLibraries() = default;

// Keeps a pointer and takes no ownership, so the api must outlive its use here.
void ProvinceLibraries::Attach(TYB_NationApi& api) { api_ = &api; }

// Before Attach the folder is empty instead of a null pointer being followed.
QString ProvinceLibraries::folder() const { return api_ ? api_->dm().ProgramFolder : QString(); }

// Lets the server end its session before the wrapper goes. A failing destroy is ignored so that
// the slot is emptied in any case; the next Open then creates a new server. Without a server the
// call does nothing.
void ProvinceLibraries::ReleaseSichuan()
{
    if (!sichuan_)
        return;
    try {
        sichuan_->yh_CHS_destroy();
    } catch (const std::exception&) {
    }
    sichuan_.reset();
}

// Makes a reader ready: the library is loaded once and kept, but the initialisation calls of those
// readers that have one run at every Open. A library whose initialisation failed stays in its
// slot, so another attempt repeats just the initialisation.
ProvinceInterfaces::Opened ProvinceLibraries::Open(ReaderKind reader, const QString& initText)
{
    // Asked first and kept as the answer for a library that does not load and for a kind without a
    // case below, so its message has one source.
    const Opened refused = ProvinceInterfaces::Open(reader, initText);
    const Opened ok{true, {}, {}};
    // Past the loading, every failure is the device's or the server's own: an error box.
    auto failure = [](const QString& message, const QString& detail) {
        return Opened{false, message, detail, Box::Error};
    };
    const QString dir = folder();
    QString error;
    // A library that does not load: the default's message; one whose initialisation fails: its own.
    auto created = [&](auto& slot, auto create) -> Opened {
        // A server that already exists is used again. In that case create does not run and error
        // stays empty.
        if (!slot)
            slot = create(dir, error);
        if (slot)
            return ok;
        return failure(refused.message, error);
    };
    switch (reader) {
    case ReaderKind::None: return ok;
    case ReaderKind::ChongqingLibrary: {
        // A failed load gives the base class's answer; from INIT onwards the text comes from the
        // library's buffer.
        if (!loadOnce<nation::SiInterfaceHsf>(chongqing_, dir))
            return refused;
        TextBuffer buffer(2048);
        if (chongqing_->INIT(buffer.data()) != 0)
            return failure(QStringLiteral("医保接口初始化失败!"), buffer.text());
        return ok;
    }
    case ReaderKind::JiangxiLibrary: return loadOnce<nation::Fsi>(fsi_, dir) ? ok : refused;
    case ReaderKind::HubeiServer: return created(hubei_, CreateHubeiServer);
    case ReaderKind::GuangxiReader: return created(guangxi_, CreateGuangxiServer);
    case ReaderKind::ShanxiReader: return created(shanxi_, CreateShanxiServer);
    case ReaderKind::HeilongjiangReader: return created(heilongjiang_, CreateHeilongjiangServer);
    case ReaderKind::SichuanReader: {
        // Creation and initialisation fail with different messages, so the result of the first is
        // passed on unchanged before the second is tried.
        const Opened made = created(sichuan_, CreateSichuanServer);
        if (!made.ok)
            return made;
        int code = 0;
        QString text;
        try {
            sichuan_->yh_CHS_init(code, text);
        } catch (const std::exception& e) {
            return failure(QStringLiteral("初始化医保读卡接口失败!"), QString::fromStdString(e.what()));
        }
        // Just a negative code is a failure here; 0 and positive values pass. The other readers
        // initialised in this method want exactly 0.
        if (code < 0)
            return failure(QStringLiteral("初始化医保读卡接口失败!"), text);
        return ok;
    }
    case ReaderKind::ShaanxiLibrary: return loadOnce<nation::ReadCardLib>(readcard_, dir) ? ok : refused;
    case ReaderKind::NeimengguLibrary: {
        if (!loadOnce<nation::HeaSec>(heasec_, dir))
            return refused;
        // Checked before Init, so an address GBK cannot hold is named in the message and does not
        // reach the reader.
        const std::optional<QByteArray> text = ToGbk(initText);
        if (!text)
            return failure(QStringLiteral("读卡器初始化失败!"), NotGbkMessage(QStringLiteral("读卡初始化地址")));
        TextBuffer buffer(2048);
        // The box shows both the address sent and the library's answer, since either may explain
        // the failure.
        if (heasec_->Init(text->constData(), buffer.data()) != 0)
            return failure(QStringLiteral("读卡器初始化失败!"),
                           QStringLiteral("入参:") + initText + QStringLiteral(",出参:") + buffer.text());
        return ok;
    }
    case ReaderKind::CardDriver:
    case ReaderKind::CardDriverModes: return loadOnce<nation::CardDriverLib>(driver_, dir) ? ok : refused;
    case ReaderKind::CardLibrary: {
        if (!loadOnce<nation::SSCardLib>(sscard_, dir))
            return refused;
        // Follows api_ without a test, so this reader needs Attach beforehand.
        const SystemSettings& s = api_->dm().Settings;
        const std::optional<QByteArray> address = ToGbk(s.YB_CardAddress);
        const std::optional<QByteArray> center = ToGbk(s.YB_CenterCode);
        // The address is reported first: when both are bad the message names it, and the district
        // code is named once the address is good.
        if (!address || !center)
            return failure(QStringLiteral("读卡器初始化失败!"),
                           NotGbkMessage(address ? QStringLiteral("定点医疗机构行政区划") : QStringLiteral("读卡初始化地址")));
        if (sscard_->Init(address->constData(), center->constData()) != 0)
            return failure(QStringLiteral("读卡器初始化失败!"), {});
        return ok;
    }
    }
    return refused;
}

// Chooses the transport and requires its slot to be filled by Open. With an empty slot, or for
// Ferrox, the message goes to the base class, which then answers and sets delivery.
QJsonObject ProvinceLibraries::Call(TransportKind transport, const QString& infno, const QJsonObject& message,
                                    Delivery& delivery)
{
    // Set before anything else, so a refusal ahead of the library call truthfully says that
    // nothing was sent. The transports raise it step by step.
    delivery = Delivery::NotSent;
    switch (transport) {
    case TransportKind::Chongqing:
        if (chongqing_)
            return chongqing(infno, message, delivery);
        break;
    case TransportKind::Jiangxi:
        if (fsi_)
            return jiangxi(infno, message, delivery);
        break;
    case TransportKind::Hubei:
        if (hubei_)
            return hubei(infno, message, delivery);
        break;
    case TransportKind::Ferrox: break;
    }
    return ProvinceInterfaces::Call(transport, infno, message, delivery);
}

namespace {

// The parse of a library's answer text; an unreadable one is an answer lost.
std::optional<QJsonObject> parsed(const QString& text)
{
    // The text was decoded from GBK, and QJsonDocument reads UTF-8, hence the conversion. Valid
    // JSON that is not an object, such as a list, also counts as unreadable.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Adds the outcome to the library's own answer: its other members stay readable, while code and
// message are replaced. Code 0 is the value that the upload methods take for a refusal.
QJsonObject failed(QJsonObject out, const QString& message)
{
    out.insert(QStringLiteral("code"), QStringLiteral("0"));
    out.insert(QStringLiteral("message"), message);
    return out;
}

QJsonObject succeeded(QJsonObject out, const QString& infno)
{
    out.insert(QStringLiteral("code"), QStringLiteral("1"));
    // For 9102 the output is repeated as text under data, next to the original output member.
    if (infno == QLatin1String("9102"))
        out.insert(QStringLiteral("data"), TextOf(out.value(QStringLiteral("output"))));
    return out;
}

const QString kErrMsg = QStringLiteral("err_msg");
const QString kInfcode = QStringLiteral("infcode");

}  // namespace

// Sends a message through the Chongqing library and joins its return code and its JSON into one
// outcome. Both have to be good for a success.
QJsonObject ProvinceLibraries::chongqing(const QString& infno, const QJsonObject& message, Delivery& delivery)
{
    const std::optional<QByteArray> text = ToGbk(Compact(message));
    // The whole message is encoded in one go; NotGbkPath searches it again just when that fails,
    // to name the member.
    if (!text)
        return Failure(NotGbkMessage(NotGbkPath(message)));
    TextBuffer buffer(10240);
    // Set just before the call: from here on the message may have arrived, and it stays marked
    // that way until an answer has been understood.
    delivery = Delivery::SentNoAnswer;
    const int rc = chongqing_->BUSINESS_HANDLE(text->constData(), buffer.data());
    const QString answer = buffer.text();
    const std::optional<QJsonObject> out = parsed(answer);
    if (!out) {
        // Unreadable text with a nonzero code is taken as the library's plain error message, so
        // the call was answered. With code 0 the business may have gone through, so delivery stays
        // SentNoAnswer and the caller learns that the outcome is unknown.
        if (rc != 0) {
            delivery = Delivery::Answered;
            return Failure(answer);
        }
        return Failure(QStringLiteral("医保接口返回结果无法解析：") + answer.left(200));
    }
    delivery = Delivery::Answered;
    // A return of 0 with infcode -1 is a refusal, and so is a nonzero return with infcode 0.
    if (rc == 0 && TextOf(out->value(kInfcode)) == QLatin1String("0"))
        return succeeded(*out, infno);
    return failed(*out, TextOf(out->value(kErrMsg)));
}

// Here the return code alone decides first: if it is not 0 the text comes from the error buffer
// and the output is not read.
QJsonObject ProvinceLibraries::jiangxi(const QString& infno, const QJsonObject& message, Delivery& delivery)
{
    const SystemSettings& s = api_->dm().Settings;
    const std::optional<QByteArray> text = ToGbk(Compact(message));
    const std::optional<QByteArray> appId = ToGbk(s.YB_AppId);
    const std::optional<QByteArray> secret = ToGbk(s.YB_Secret);
    // Message, AppId and secret are checked together, and the first bad one in that order is
    // named. The secret is named by its label, so its value does not enter the message.
    if (!text || !appId || !secret)
        return Failure(NotGbkMessage(!text ? NotGbkPath(message) : !appId ? QStringLiteral("AppId")
                                                                              : QStringLiteral("AppSecret")));
    TextBuffer output(10240);
    TextBuffer error(1024);
    delivery = Delivery::SentNoAnswer;
    const int rc = fsi_->SendMsg(appId->constData(), secret->constData(), text->constData(), output.data(), error.data());
    if (rc != 0) {
        delivery = Delivery::Answered;
        return Failure(error.text());
    }
    // For this transaction the output is a file name and not JSON, so it must be handled before
    // the parse below. What counts as delivered is then the helper's result, taken over from
    // LastDelivery.
    if (infno == QLatin1String("9102")) {
        // The library downloaded the file; Ferrox unpacks it and answers for it.
        const QJsonObject out =
            api_->CallHelper(QStringLiteral("UnzipFile"), QJsonObject{{QStringLiteral("filename"), output.text()}});
        delivery = api_->LastDelivery;
        return out;
    }
    const std::optional<QJsonObject> out = parsed(output.text());
    // delivery is still SentNoAnswer here, which is right for an answer that came but could not be
    // read. The first 200 characters are shown to help find the cause.
    if (!out)
        return Failure(QStringLiteral("医保接口返回结果无法解析：") + output.text().left(200));
    delivery = Delivery::Answered;
    // 9102 has already returned above, so succeeded has no data member to add and gets no
    // transaction number.
    if (TextOf(out->value(kInfcode)) == QLatin1String("0"))
        return succeeded(*out, QString());
    return failed(*out, TextOf(out->value(kErrMsg)));
}

// Sends through the Hubei server, whose failures arrive as exceptions. Each of them ends in the
// one handler below, which logs and answers for it.
QJsonObject ProvinceLibraries::hubei(const QString& infno, const QJsonObject& message, Delivery& delivery)
{
    QString result;
    // The wrapper would check the text again, but by throwing with just the word message. Testing
    // here names the member and leaves delivery at NotSent.
    if (!ToGbk(Compact(message)))
        return Failure(NotGbkMessage(NotGbkPath(message)));
    try {
        // A copy, because the server writes a number back into it, while infno is still needed for
        // the log and for succeeded.
        QString number = infno;
        delivery = Delivery::SentNoAnswer;
        hubei_->yh_hb_call(number, Compact(message), result);
        api_->WriteTransLog(infno, QStringLiteral("出参"), TYB_NationApi::LoggedAnswer(result));
        if (result.isEmpty())
            return Failure(QStringLiteral("调用医保接口返回值为空"));
        const std::optional<QJsonObject> out = parsed(result);
        // Thrown instead of returned, so that an unreadable answer is logged by the handler too.
        // delivery still says SentNoAnswer at this point.
        if (!out)
            throw std::runtime_error(QStringLiteral("医保接口返回结果无法解析").toStdString());
        delivery = Delivery::Answered;
        const QJsonValue code = out->value(kInfcode);
        // Just -1 refuses, as a number or as text with blanks around it; 0, 1 or another code
        // succeeds. The other two libraries work the other way round and accept nothing but 0.
        const bool refused = code.isDouble() ? code.toInt() == -1 : TextOf(code).trimmed() == QLatin1String("-1");
        if (refused)
            return failed(*out, TextOf(out->value(kErrMsg)));
        return succeeded(*out, infno);
    } catch (const std::exception& e) {
        // If the server raised, result is still empty; if the answer could not be parsed, it holds
        // the text received.
        api_->WriteTransLog(infno, QStringLiteral("调用yh_hb_call出错"), TYB_NationApi::LoggedAnswer(result));
        return Failure(QString::fromStdString(e.what()));
    }
}

}  // namespace nation
