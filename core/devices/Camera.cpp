/*
 * Takes photo frames through a bitmap file and wraps three vendor camera libraries in classes of
 * their own. CaptureFrame owns the file's life: it clears the old one, lets the caller's function
 * write a new one, reads it and deletes it. FileCamera serves a picture file as a webcam. Each
 * DocumentCamera class is made by its Load, holds its library for as long as it lives and turns
 * vendor answers into Qt values; what counts as success differs from call to call.
 */
#include "devices/Camera.h"

#include "devices/VendorLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <cstring>

namespace capture {

namespace {

using cardreaders::LibraryFile;
using cardreaders::LoadVendorLibrary;
using cardreaders::VendorLibrary;

// Size in bytes of the zero-filled buffers for names and error text. Readers bound the length with
// strnlen, so text that fills a buffer without a terminator is still read within it.
constexpr int kNameLength = 256;
// One format record of dyp: a 16-byte name, then width and height as 32-bit integers.
constexpr int kFormatRecord = 24;
constexpr int kFormatName = 16;

const QStringList kDypEntries{"dypOpenDevice", "dypCloseDevice", "dypGetDeviceName", "dypListDevices",
                              "dypGetSupportedFormats", "dypGetWidth", "dypGetHeight", "dypGetSize",
                              "dypGetPreviewImage", "dypSaveImage"};
const QStringList kScanEntries{"ScanCtrlCall"};
const QStringList kVideoEntries{"CreateVideoInput", "ReleaseVideoInput", "SetPreviewWindow", "OpenDevice",
                                "StartPlayDevice", "GetDeviceCount", "GetDeviceName", "GrabToFile"};

// The scanner control's stand-in: one call by dispatch number; text in (a path) and text out (a
// name, or the control's error when the answer is below 0).
using ScanCall = int (*)(int dispatch, int index, const char* text, char* buffer, int size);

}  // namespace

QString PictureFolder(const QString& programFolder) { return QDir(programFolder).filePath(QStringLiteral("Picture")); }

// A relative path is made absolute against the current directory, so the record does not depend on
// that directory later. With fileSet false, D:/Picture/a.jpg is recorded as a.jpg.
QString RecordedFileName(const QString& path, bool fileSet)
{
    return fileSet ? QFileInfo(path).absoluteFilePath() : QFileInfo(path).fileName();
}

QString CaptureFile(const QString& programFolder) { return QDir(programFolder).filePath(QStringLiteral("Capture.bmp")); }

QImage CaptureFrame(const QString& programFolder, const std::function<bool(const QString& path)>& write, QString* error)
{
    const QString path = CaptureFile(programFolder);
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        if (error)
            *error = QStringLiteral("无法删除旧的图片文件：%1").arg(QDir::toNativeSeparators(path));
        return {};
    }
    // The function's answer is not used: whether the file can be read as a picture decides.
    write(path);
    // The reader is used instead of loading a QImage directly because it can tell why a read
    // failed.
    QImageReader reader(path);
    QImage frame = reader.read();
    if (frame.isNull() && error)
        *error = QStringLiteral("无法读取图片文件：%1（%2）").arg(QDir::toNativeSeparators(path), reader.errorString());
    QFile::remove(path);
    return frame;
}

bool FileCamera::Open(int driver)
{
    // The frame doubles as the open flag, as IsOpen tests it for null. A driver number other than
    // 0, or an unreadable file, therefore leaves the camera closed even if it was open before.
    frame_ = driver == 0 ? QImage(source_) : QImage();
    return !frame_.isNull();
}

bool FileCamera::SaveFrame(const QString& bitmapPath)
{
    if (frame_.isNull())
        return false;
    // The source is read again so a changed picture is the next frame.
    const QImage now(source_);
    // While the source cannot be read, for instance because it is being replaced, the last good
    // frame stays and is saved again. A new picture also becomes what Preview shows.
    if (!now.isNull())
        frame_ = now;
    return frame_.save(bitmapPath, "BMP");
}

QString WebcamSource(const QString& programFolder) { return QDir(programFolder).filePath(QStringLiteral("Camera/frame.bmp")); }

std::unique_ptr<Camera> MakeWebcam(const QString& programFolder)
{
    return std::make_unique<FileCamera>(WebcamSource(programFolder));
}

// Document camera 1.

DocumentCamera1::DocumentCamera1(std::unique_ptr<VendorLibrary> library) : library_(std::move(library)) {}
// Defined here because the header merely declares VendorLibrary, and unique_ptr needs the complete
// type to delete it.
DocumentCamera1::~DocumentCamera1() = default;

std::unique_ptr<DocumentCamera1> DocumentCamera1::Load(const QString& programFolder)
{
    auto library = LoadVendorLibrary(programFolder, QStringLiteral("dyp.dll"), kDypEntries);
    if (!library)
        return nullptr;
    // The constructor is private, so make_unique could not call it.
    return std::unique_ptr<DocumentCamera1>(new DocumentCamera1(std::move(library)));
}

int DocumentCamera1::DeviceCount() const { return std::max(0, library_->call<int (*)()>("dypListDevices")); }

QString DocumentCamera1::DeviceName(int index) const
{
    // A missing entry and a null name both give an empty string. The text is copied into the
    // QString, so the library's pointer is not kept.
    const auto f = reinterpret_cast<const char* (*)(int)>(library_->entry("dypGetDeviceName"));
    const char* name = f ? f(index) : nullptr;
    return name ? QString::fromLocal8Bit(name) : QString();
}

bool DocumentCamera1::Open(int index, const Format* format) const
{
    // The library gets a bare pointer without a length, so a record of another size is not passed
    // on; the device is then opened as if no format had been given.
    const void* record = format && format->record.size() == kFormatRecord ? format->record.constData() : nullptr;
    return library_->call<int (*)(int, const void*)>("dypOpenDevice", index, record) == 1;
}

void DocumentCamera1::Close(int index) const { library_->call<int (*)(int)>("dypCloseDevice", index); }

QList<DocumentCamera1::Format> DocumentCamera1::Formats(int index) const
{
    using Fn = int (*)(int, void*);
    // The call with a null buffer asks for the number of formats; the second call fills a buffer
    // of that size.
    const int n = library_->call<Fn>("dypGetSupportedFormats", index, static_cast<void*>(nullptr));
    if (n <= 0)
        return {};
    QByteArray records(n * kFormatRecord, '\0');
    // The smaller number counts, so a larger second answer does not lead the loop past the buffer,
    // and a negative one skips it. With n = 3 the buffer has 72 bytes, and record 1 starts at byte
    // 24 with its width at 40 and height at 44.
    const int filled = std::min(n, library_->call<Fn>("dypGetSupportedFormats", index, static_cast<void*>(records.data())));
    QList<Format> out;
    for (int i = 0; i < filled; ++i) {
        const char* r = records.constData() + i * kFormatRecord;
        Format f;
        // A name may use all 16 bytes and then has no terminator.
        f.name = QString::fromLocal8Bit(r, int(strnlen(r, kFormatName)));
        qint32 w = 0, h = 0;
        // Copied byte by byte, since a cast pointer into a byte buffer would break the language's
        // aliasing rules.
        std::memcpy(&w, r + kFormatName, 4);
        std::memcpy(&h, r + kFormatName + 4, 4);
        f.width = w;
        f.height = h;
        f.record = QByteArray(r, kFormatRecord);
        out.append(f);
    }
    return out;
}

QImage DocumentCamera1::Preview(int index) const
{
    using Fn = int (*)(int);
    const int w = library_->call<Fn>("dypGetWidth", index);
    const int h = library_->call<Fn>("dypGetHeight", index);
    const int size = library_->call<Fn>("dypGetSize", index);
    // Three bytes a pixel, computed in 64 bits so large dimensions do not overflow. A 640 x 480
    // frame has rows of 1920 bytes and needs 921600 in all; a smaller size is refused because the
    // copy below would read past the buffer.
    const qint64 rowBytes = qint64(w) * 3;
    if (w <= 0 || h <= 0 || size < rowBytes * h)
        return {};
    QByteArray buffer(size, '\0');
    library_->call<int (*)(int, void*, int)>("dypGetPreviewImage", index, static_cast<void*>(buffer.data()), 1);
    QImage image(w, h, QImage::Format_BGR888);
    // The buffer's first row is the picture's last.
    for (int y = 0; y < h; ++y)
        std::memcpy(image.scanLine(h - 1 - y), buffer.constData() + y * rowBytes, size_t(rowBytes));
    return image;
}

bool DocumentCamera1::SaveImage(int index, const QString& path) const
{
    // The encoded path is held in a variable so its bytes outlive the call. Here 0 is already
    // success, whereas Open needs exactly 1.
    const QByteArray file = QFile::encodeName(path);
    return library_->call<int (*)(int, const char*, int)>("dypSaveImage", index, file.constData(), 0) >= 0;
}

// Document camera 2.

DocumentCamera2::DocumentCamera2(std::unique_ptr<VendorLibrary> library) : library_(std::move(library)) {}
DocumentCamera2::~DocumentCamera2() = default;

std::unique_ptr<DocumentCamera2> DocumentCamera2::Load(const QString& programFolder, QString* error)
{
    const QString file = QDir(programFolder).absoluteFilePath(LibraryFile(QStringLiteral("ScanCtrl.dll")));
    auto library = LoadVendorLibrary(programFolder, QStringLiteral("ScanCtrl.dll"), kScanEntries);
    if (!library || !library->entry("ScanCtrlCall")) {
        if (error) {
            // Loading once more serves the message: if it works, the text says the control has no
            // call interface, otherwise the system's own reason is given.
            QLibrary probe(file);
            *error = probe.load() ? QStringLiteral("控件无调用接口") : probe.errorString();
        }
        return nullptr;
    }
    return std::unique_ptr<DocumentCamera2>(new DocumentCamera2(std::move(library)));
}

// For dispatch numbers that neither take nor return text: the control gets a valid buffer pointer
// with size 0. The answer is passed on raw, and each caller decides what counts as failure.
int DocumentCamera2::number(int dispatch, int index) const
{
    char none[1] = {};
    return library_->call<ScanCall>("ScanCtrlCall", dispatch, index, static_cast<const char*>(nullptr), none, 0);
}

// A negative answer is returned as it is, not raised to 0 as in the other two cameras, so the
// caller can tell a failed control from one without devices.
int DocumentCamera2::DeviceCount(QString* error) const
{
    char text[kNameLength] = {};
    const int n = library_->call<ScanCall>("ScanCtrlCall", 40, 0, static_cast<const char*>(nullptr), text, kNameLength);
    if (n < 0 && error)
        *error = QString::fromUtf8(text, int(strnlen(text, kNameLength)));
    return n;
}

QString DocumentCamera2::DeviceName(int index) const
{
    char text[kNameLength] = {};
    // Below 0 the buffer holds the control's error, which must not pass for a device name.
    if (library_->call<ScanCall>("ScanCtrlCall", 41, index, static_cast<const char*>(nullptr), text, kNameLength) < 0)
        return {};
    return QString::fromUtf8(text, int(strnlen(text, kNameLength)));
}

bool DocumentCamera2::ChooseDevice(int index) const { return number(42, index) > 0; }
int DocumentCamera2::ResolutionCount() const { return std::max(0, number(5)); }
// Width and height are passed on unchanged, so a failed call shows as a negative number.
int DocumentCamera2::ResolutionWidth(int index) const { return number(6, index); }
int DocumentCamera2::ResolutionHeight(int index) const { return number(7, index); }
bool DocumentCamera2::ChooseResolution(int index) const { return number(10, index) > 0; }
int DocumentCamera2::SizeClass() const { return number(8); }
bool DocumentCamera2::ChooseScanSize(int index) const { return number(11, index) > 0; }
void DocumentCamera2::StartView() const { number(3); }
void DocumentCamera2::StopView() const { number(4); }

bool DocumentCamera2::SaveImage(const QString& path) const
{
    char none[1] = {};
    const QByteArray file = path.toUtf8();
    return library_->call<ScanCall>("ScanCtrlCall", 9, 0, file.constData(), none, 0) > 0;
}

// Document camera 3.

DocumentCamera3::DocumentCamera3(std::unique_ptr<VendorLibrary> library) : library_(std::move(library))
{
    // The handle made here goes into each later vendor call of this object.
    handle_ = library_->call<int (*)()>("CreateVideoInput");
}

// The body runs before the members are destroyed, so the library is still there for the release.
DocumentCamera3::~DocumentCamera3() { library_->call<int (*)(int)>("ReleaseVideoInput", handle_); }

std::unique_ptr<DocumentCamera3> DocumentCamera3::Load(const QString& programFolder)
{
    auto library = LoadVendorLibrary(programFolder, QStringLiteral("VideoInput.dll"), kVideoEntries);
    if (!library)
        return nullptr;
    return std::unique_ptr<DocumentCamera3>(new DocumentCamera3(std::move(library)));
}

void DocumentCamera3::SetPreviewWindow(quintptr window) const
{
    library_->call<int (*)(int, quintptr)>("SetPreviewWindow", handle_, window);
}

int DocumentCamera3::DeviceCount() const { return std::max(0, library_->call<int (*)(int)>("GetDeviceCount", handle_)); }

QString DocumentCamera3::DeviceName(int index) const
{
    char name[kNameLength] = {};
    // One byte less than the buffer is offered, so its last zero stays as terminator. If the call
    // writes nothing, the name is empty.
    library_->call<int (*)(int, int, char*, int)>("GetDeviceName", handle_, index, name, 255);
    return QString::fromLocal8Bit(name, int(strnlen(name, kNameLength)));
}

void DocumentCamera3::Open(int index) const
{
    library_->call<int (*)(int, int)>("OpenDevice", handle_, index);
    library_->call<int (*)(int, int)>("StartPlayDevice", handle_, index);
}

// utf16() gives terminated text owned by the path, which outlives the call. As with camera 1, 0 or
// more is success.
bool DocumentCamera3::GrabToFile(const QString& path) const
{
    // The vendor takes the path as UTF-16 text.
    return library_->call<int (*)(int, const char16_t*)>("GrabToFile", handle_,
                                                         reinterpret_cast<const char16_t*>(path.utf16())) >= 0;
}

}  // namespace capture
