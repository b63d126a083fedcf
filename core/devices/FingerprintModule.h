// The fingerprint module of the fingerprint dialog: its three vendor libraries in the program's
// Fingerprint folder ("Fingerprint\ZAZAPIt.dll" the reader, "ARTH_DLL" and "eAlgDLL" the two
// matchers), loaded together at the first use and kept for the rest of the run; and the capture
// and matching of a template, GUI-free. A template is the module's first 256 characteristic bytes
// written as 512 upper-case hexadecimal digits. The module's password is an installation value
// ([Install] FingerprintPassword, 8 hexadecimal digits), never one of the program's.
// Device calls block the GUI thread: never inside a database transaction.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace fingerprint {

constexpr int kTemplateBytes = 256;
constexpr int kImageAttempts = 302;
// A match scores above this.
constexpr int kMatchScore = 50;

class Module {
public:
    // The loaded module; null when one of the three libraries cannot be loaded (tried again at the
    // next call).
    static Module* Shared(const QString& programFolder);
    // Unloads the libraries (at the end of a run, and between tests).
    static void Free();

    int OpenDeviceEx(int* handle, int type, int port, int baud, int packet, int device) const;
    int CloseDeviceEx(int handle) const;
    int VfyPwd(int handle, quint32 address, const unsigned char* password) const;
    int GetImage(int handle, quint32 address) const;
    int UpImage(int handle, quint32 address, unsigned char* image, int* length) const;
    int ImgData2BMP(const unsigned char* image, const char* file) const;
    int GenChar(int handle, quint32 address, int buffer) const;
    int UpChar(int handle, quint32 address, int buffer, unsigned char* characteristic, int* length) const;
    int Match2Fp(const unsigned char* live, const unsigned char* stored) const;
    int CharMatch(const unsigned char* live, const unsigned char* stored) const;

    struct Libraries;
    explicit Module(std::unique_ptr<Libraries> libraries);
    ~Module();

private:
    std::unique_ptr<Libraries> libraries_;
};

// The module's address: every bit set.
constexpr quint32 kAddress = 0xFFFFFFFFu;

// The 4 password bytes of the setting's 8 hexadecimal digits; empty when it is missing or malformed.
QByteArray ModulePassword(const QString& setting);

// Up to 256 bytes as upper-case hexadecimal digits, and back (two digits at a time, stopping at
// the text's end or at a pair that is no hexadecimal number).
QString TemplateText(const QByteArray& characteristic);
QByteArray TemplateBytes(const QString& text);

// What a capture tells as it goes: a status line, and whether it ends the capture (the dialog then
// closes by itself).
using Status = std::function<void(const QString& line, bool closes)>;

struct CaptureSteps {
    QString programFolder;
    QByteArray password;            // ModulePassword of the setting
    QString imageFile;              // where the finger's image is written ("finger.bmp")
    std::function<void()> waiting;  // between image attempts: let the window breathe
};

// Opens the module (USB, then the second kind, then serial ports 1 to 16), verifies its password,
// waits for a finger and reads its template; every failure tells its line and gives an empty
// template. handle: the open module's, for the caller to close (-1 when none was opened).
QString CaptureTemplate(const CaptureSteps& steps, const Status& status, int* handle);

// The score of a live template against a stored one: Match2Fp when the live one's first byte is 3,
// else CharMatch. A match scores above kMatchScore; an empty template is none.
bool MatchTemplates(const Module& module, const QString& live, const QString& stored);

}  // namespace fingerprint
