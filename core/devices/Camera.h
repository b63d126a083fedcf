// The cameras a photo is taken with. Whatever the camera, the frame reaches the program the same
// way: the device writes it as the bitmap "Capture.bmp" in the program folder, which is read and
// deleted at once (CaptureFrame). The webcam is a Camera of our own; this build's one reads its
// frames from a picture file. The three document cameras are vendor libraries loaded by name from
// the program folder while their window is open (DocumentCamera1 "dyp", DocumentCamera2 the
// scanner control's stand-in "ScanCtrl", DocumentCamera3 "VideoInput"); each call is the vendor's.
// Device calls block the GUI thread: never inside a database transaction.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace cardreaders {
class VendorLibrary;
}

namespace capture {

// <program folder>/Picture, where pictures kept as files live.
QString PictureFolder(const QString& programFolder);
// What FileName records of a picture file: the full path on a file set (SQLite), the bare name on
// a server set, where the workstations share only the name.
QString RecordedFileName(const QString& path, bool fileSet);

// <program folder>/Capture.bmp, the only place a frame is written and read.
QString CaptureFile(const QString& programFolder);

// A frame taken through the capture file: a stale file is removed first so an old frame never
// passes for a new one, then write(path) has the device write it, then the file is read and
// deleted. A null image when the device wrote nothing readable; error then tells why.
QImage CaptureFrame(const QString& programFolder, const std::function<bool(const QString& path)>& write, QString* error);

// The ordinary webcam.
class Camera {
public:
    virtual ~Camera() = default;
    // Opens the driver of that number with its live preview; false when there is none.
    virtual bool Open(int driver) = 0;
    virtual bool IsOpen() const = 0;
    // The current frame as a bitmap file; false when no driver is open or it cannot be written.
    virtual bool SaveFrame(const QString& bitmapPath) = 0;
    // The live view's current frame (null while closed).
    virtual QImage Preview() const = 0;
    virtual void Close() = 0;
};

// A camera whose frames are one picture file (any format Qt reads): its driver 0 opens while the
// file reads as a picture.
class FileCamera : public Camera {
public:
    explicit FileCamera(QString source) : source_(std::move(source)) {}
    bool Open(int driver) override;
    bool IsOpen() const override { return !frame_.isNull(); }
    bool SaveFrame(const QString& bitmapPath) override;
    QImage Preview() const override { return frame_; }
    void Close() override { frame_ = {}; }

private:
    QString source_;
    QImage frame_;
};

// The workstation's webcam: the file camera over <program folder>/Camera/frame.bmp.
QString WebcamSource(const QString& programFolder);
std::unique_ptr<Camera> MakeWebcam(const QString& programFolder);

// Document camera 1 ("dyp.dll").
class DocumentCamera1 {
public:
    struct Format {
        QString name;
        int width = 0, height = 0;
        QByteArray record;  // the device's own 24 bytes, handed back to open with it
    };
    // Null when the library cannot be loaded.
    static std::unique_ptr<DocumentCamera1> Load(const QString& programFolder);
    ~DocumentCamera1();

    int DeviceCount() const;
    QString DeviceName(int index) const;
    // True when the device answered 1; format null opens without one.
    bool Open(int index, const Format* format) const;
    void Close(int index) const;
    QList<Format> Formats(int index) const;
    // The preview frame, the device's bottom-up rows turned the right way up; null when it has none.
    QImage Preview(int index) const;
    bool SaveImage(int index, const QString& path) const;

private:
    explicit DocumentCamera1(std::unique_ptr<cardreaders::VendorLibrary> library);
    std::unique_ptr<cardreaders::VendorLibrary> library_;
};

// Document camera 2: the scanner control, called by its dispatch numbers through a library that
// stands for it. Load fails, and every call answers its failure, with the control's error text.
class DocumentCamera2 {
public:
    static std::unique_ptr<DocumentCamera2> Load(const QString& programFolder, QString* error);
    ~DocumentCamera2();

    // Number of devices (40); -1 when the control fails, error then holding its text.
    int DeviceCount(QString* error) const;
    QString DeviceName(int index) const;    // 41
    bool ChooseDevice(int index) const;     // 42
    int ResolutionCount() const;            // 5
    int ResolutionWidth(int index) const;   // 6
    int ResolutionHeight(int index) const;  // 7
    bool ChooseResolution(int index) const; // 10
    int SizeClass() const;                  // 8
    bool ChooseScanSize(int index) const;   // 11
    void StartView() const;                 // 3
    void StopView() const;                  // 4
    bool SaveImage(const QString& path) const;  // 9

private:
    explicit DocumentCamera2(std::unique_ptr<cardreaders::VendorLibrary> library);
    int number(int dispatch, int index = 0) const;
    std::unique_ptr<cardreaders::VendorLibrary> library_;
};

// Document camera 3 ("VideoInput.dll"): one input made when loaded, released when freed.
class DocumentCamera3 {
public:
    static std::unique_ptr<DocumentCamera3> Load(const QString& programFolder);
    ~DocumentCamera3();

    void SetPreviewWindow(quintptr window) const;
    int DeviceCount() const;
    QString DeviceName(int index) const;
    // OpenDevice and StartPlayDevice.
    void Open(int index) const;
    bool GrabToFile(const QString& path) const;

private:
    explicit DocumentCamera3(std::unique_ptr<cardreaders::VendorLibrary> library);
    std::unique_ptr<cardreaders::VendorLibrary> library_;
    int handle_ = 0;
};

}  // namespace capture
