// The province client libraries and COM servers of the national platform client, one interface
// each with exactly the entries the client calls. Every library is loaded by its file name from
// the program folder only, never from the library search path; a COM server is a library of its
// own named after its programmatic identifier ("yinhai.yh_hb_sctr" is yinhai_yh_hb_sctr). An entry
// a library lacks answers kMissingEntry. Texts go in and come back as zero-terminated GBK; an
// answer is read only within the buffer handed to the entry, so an unterminated one is cut at the
// buffer's end. A COM method that raises throws std::runtime_error with the server's text.
// The tests build a simulator of each (insurance/national/tests/sim/).
#pragma once

#include "YB_NationApi.h"

#include "devices/VendorLibrary.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <memory>
#include <optional>

namespace nation {

using cardreaders::kMissingEntry;

// A zero-filled buffer handed to an entry; freed with its scope on every path.
class TextBuffer {
public:
    explicit TextBuffer(int size) : bytes_(size, '\0') {}
    char* data() { return bytes_.data(); }
    int size() const { return int(bytes_.size()); }
    // The GBK text up to its terminator, or up to the buffer's end when it has none.
    QString text() const;

private:
    QByteArray bytes_;
};

// text as GBK; nullopt when a character has no GBK form (it would go out as "?").
std::optional<QByteArray> ToGbk(const QString& text);
QString FromGbk(const char* bytes, int maxLength);
// The message of a text that cannot go out as GBK, naming its field.
QString NotGbkMessage(const QString& field);
// The path ("input.data.psn_name", "list[2].name") of the first member of value, in key order,
// whose name or text has no GBK form; empty when every one has.
QString NotGbkPath(const QJsonValue& value, const QString& path = {});

// SiInterface_hsf.dll (重庆).
class SiInterfaceHsfApi {
public:
    virtual ~SiInterfaceHsfApi() = default;
    virtual int INIT(char* error2048) = 0;
    virtual int BUSINESS_HANDLE(const char* input, char* output10240) = 0;
};

// fsiapidll.dll (江西).
class FsiApi {
public:
    virtual ~FsiApi() = default;
    virtual int GetCert(const char* appId, const char* secret, const char* orgId, const char* certType,
                        char* answer2048, char* error2048) = 0;
    virtual int SendMsg(const char* appId, const char* secret, const char* text, char* output10240,
                        char* error1024) = 0;
};

// HeaSecReadInfo.dll (内蒙古).
class HeaSecReadInfoApi {
public:
    virtual ~HeaSecReadInfoApi() = default;
    virtual int Init(const char* text, char* output2048) = 0;
    virtual int ReadCardBas(const char* header, char* answer1024) = 0;
    virtual int ReadSFZ(int mode, char* answer1024, char* error1024) = 0;
    virtual int ChangePIN(const char* header, char* answer1024) = 0;
};

// SSCardDriver.dll (安徽, 河南; the mode entries of "湖南-停用").
class SSCardDriverApi {
public:
    virtual ~SSCardDriverApi() = default;
    virtual int iReadCardBas(int type, char* answer1024) = 0;
    virtual int iVerifyPIN(int type, char* answer1024) = 0;
    virtual int iChangePIN(int type, char* answer1024) = 0;
    virtual int setMode(int mode) = 0;
    virtual int ReadCardBase2(char* answer1024) = 0;
};

// readcard.dll (陕西).
class ReadCardApi {
public:
    virtual ~ReadCardApi() = default;
    virtual int ReadSSECard_s(char* answer1024, char* error1024) = 0;
    // The settlement credential of a card: amounts "medfee|acct|fund" and the two divisions.
    virtual int ReadydSSECard(const char* amounts, const char* mdtrtArea, const char* insuplcArea, char* answer1024,
                              char* error1024) = 0;
    virtual int Certificate(const char* code, const char* operatorName, const char* orgId, const char* area,
                            char* answer1024, char* error1024) = 0;
    // The settlement credential of an ID card.
    virtual int readIDcard(const char* certNo, const char* psnName, char* answer1024, char* error1024) = 0;
};

// SSCard.dll (every other district).
class SSCardApi {
public:
    virtual ~SSCardApi() = default;
    virtual int Init(const char* address, const char* centerCode) = 0;
    virtual int ReadCardBas(char* answer, int answerSize, char* error, int errorSize) = 0;
    virtual int ChangeYBPZPass(const char* orgId, const char* number, const char* name, const char* area,
                               char* answer, int answerSize) = 0;
    virtual int VerifyYBPZPass(const char* orgId, const char* certNo, const char* area, char* answer,
                               int answerSize) = 0;
    virtual int ReadSFZ(char* answer, int answerSize, char* error, int errorSize) = 0;
    virtual int GetQRBase(int timeout, char* answer, int answerSize, char* error, int errorSize) = 0;
};

// The COM servers: "var" texts and integers are references the server writes.
class HubeiServer {  // yinhai.yh_hb_sctr
public:
    virtual ~HubeiServer() = default;
    virtual void yh_hb_call(QString& transNo, const QString& message, QString& result) = 0;
};
class SichuanServer {  // YinHai.CHS.InterfaceSCS
public:
    virtual ~SichuanServer() = default;
    virtual void yh_CHS_init(int& code, QString& message) = 0;
    virtual void yh_CHS_call(QString& transNo, const QString& message, QString& result) = 0;
    virtual void yh_CHS_destroy() = 0;
};
class GuangxiServer {  // YinHai.XJ.Actual.Interface.New
public:
    virtual ~GuangxiServer() = default;
    virtual void gxyb_call(QString& transNo, const QString& message, QString& result) = 0;
};
class ShanxiServer {  // YinHai.ShanXi.Interface
public:
    virtual ~ShanxiServer() = default;
    virtual void yh_call(const QString& message, QString& result, int& code, QString& text) = 0;
};
class HeilongjiangServer {  // SCardDriverHLJ.SCard
public:
    virtual ~HeilongjiangServer() = default;
    virtual QString iReadCardBas(int type, const QString& orgId) = 0;
    virtual QString iVerifyPIN(int type, const QString& pins, const QString& orgId) = 0;
    virtual QString iChangePIN(int type, const QString& pins, const QString& orgId) = 0;
};

// The size of a text a COM server hands back (longer ones are cut).
constexpr int kServerTextSize = 262144;

// The file a COM server's library is loaded from: its identifier with "." as "_".
QString ServerLibraryFile(const QString& progId);

// Loaders: the library from the program folder, null when it cannot be loaded.
std::unique_ptr<SiInterfaceHsfApi> LoadSiInterfaceHsf(const QString& programFolder);
std::unique_ptr<FsiApi> LoadFsiApiDll(const QString& programFolder);
std::unique_ptr<HeaSecReadInfoApi> LoadHeaSecReadInfo(const QString& programFolder);
std::unique_ptr<SSCardDriverApi> LoadSSCardDriver(const QString& programFolder);
std::unique_ptr<ReadCardApi> LoadReadCardDll(const QString& programFolder);
std::unique_ptr<SSCardApi> LoadSSCard(const QString& programFolder);
// Creators: the server, or null with the reason in error.
std::unique_ptr<HubeiServer> CreateHubeiServer(const QString& programFolder, QString& error);
std::unique_ptr<SichuanServer> CreateSichuanServer(const QString& programFolder, QString& error);
std::unique_ptr<GuangxiServer> CreateGuangxiServer(const QString& programFolder, QString& error);
std::unique_ptr<ShanxiServer> CreateShanxiServer(const QString& programFolder, QString& error);
std::unique_ptr<HeilongjiangServer> CreateHeilongjiangServer(const QString& programFolder, QString& error);

// The province interfaces for real: what InitInterface opens by district, loaded and created
// once and reused by every later opening, and the 重庆, 江西 and 湖北 transports.
class ProvinceLibraries : public ProvinceInterfaces {
public:
    ProvinceLibraries();
    ~ProvinceLibraries() override;
    void Attach(TYB_NationApi& api) override;
    Opened Open(ReaderKind reader, const QString& initText) override;
    QJsonObject Call(TransportKind transport, const QString& infno, const QJsonObject& message,
                     Delivery& delivery) override;

    SSCardApi* SSCard() override { return sscard_.get(); }
    HeaSecReadInfoApi* HeaSec() override { return heasec_.get(); }
    SSCardDriverApi* CardDriver() override { return driver_.get(); }
    ReadCardApi* ReadCard() override { return readcard_.get(); }
    FsiApi* Fsi() override { return fsi_.get(); }
    SichuanServer* Sichuan() override { return sichuan_.get(); }
    GuangxiServer* Guangxi() override { return guangxi_.get(); }
    ShanxiServer* Shanxi() override { return shanxi_.get(); }
    HeilongjiangServer* Heilongjiang() override { return heilongjiang_.get(); }
    void ReleaseSichuan() override;

private:
    QJsonObject chongqing(const QString& infno, const QJsonObject& message, Delivery& delivery);
    QJsonObject jiangxi(const QString& infno, const QJsonObject& message, Delivery& delivery);
    QJsonObject hubei(const QString& infno, const QJsonObject& message, Delivery& delivery);
    QString folder() const;

    TYB_NationApi* api_ = nullptr;
    std::unique_ptr<SiInterfaceHsfApi> chongqing_;
    std::unique_ptr<FsiApi> fsi_;
    std::unique_ptr<HeaSecReadInfoApi> heasec_;
    std::unique_ptr<SSCardDriverApi> driver_;
    std::unique_ptr<ReadCardApi> readcard_;
    std::unique_ptr<SSCardApi> sscard_;
    std::unique_ptr<HubeiServer> hubei_;
    std::unique_ptr<SichuanServer> sichuan_;
    std::unique_ptr<GuangxiServer> guangxi_;
    std::unique_ptr<ShanxiServer> shanxi_;
    std::unique_ptr<HeilongjiangServer> heilongjiang_;
};

}  // namespace nation
