// 拍照: the capture windows of TCapture, one per camera kind. Each shows the live view (page 视频)
// and the photo (page 照片); 拍照(&C) has the device write "Capture.bmp" in the program folder,
// which becomes the photo; 保存(&S) hands the photo shown to the window's callback (every save
// stores the photo of that moment); 退出(&E) closes. 照片自动缩放 is kept per window
// ([FormCaptureN] Capture_Stretch). The device is opened when the window is shown and closed with it.
#pragma once

#include "Capture.h"

#include <QDialog>
#include <QImage>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;
class QVBoxLayout;
class QHBoxLayout;
class TFormDM;

namespace capture {
class Camera;
class DocumentCamera1;
class DocumentCamera2;
class DocumentCamera3;
}  // namespace capture

using PictureCallback = std::function<void(const QImage& photo)>;

class TFormCapture : public QDialog {
    Q_OBJECT
public:
    TFormCapture(QWidget* owner, TFormDM& dm, PictureCallback store, int number);
    ~TFormCapture() override;

    virtual void tbCaptureClick() = 0;
    void tbSaveClick();
    const QImage& photo() const { return photo_; }

    QTabWidget* PC1;
    QWidget* TabVideo;
    QWidget* TabPhoto;
    QLabel* Image1;
    QPushButton* tbCapture;
    QPushButton* tbSave;
    QPushButton* tbExit;
    QCheckBox* CheckBox1;

protected:
    void showEvent(QShowEvent* event) override;
    // The device opened on the first showing.
    virtual void opened() {}
    // Has the device write the capture file; the photo then read from it. A write that answers
    // false with a failure text shows that text instead of the file's error.
    void takePhoto(const std::function<bool(const QString& path)>& write, const QString& failure = {});
    void say(const QString& text, const QString& caption, unsigned flags = 0);

    TFormDM& dm_;
    QVBoxLayout* video_;  // the live-view page
    QHBoxLayout* bar_;    // the window's own controls before the buttons

private:
    QString section() const;
    void setStretch(bool on);

    PictureCallback store_;
    QImage photo_;
    bool shown_ = false;
};

// The ordinary webcam.
class TFormCapture1 : public TFormCapture {
    Q_OBJECT
public:
    TFormCapture1(QWidget* owner, TFormDM& dm, PictureCallback store);
    ~TFormCapture1() override;
    void tbOpenClick();
    void tbCaptureClick() override;

    QLabel* VideoCap1;
    QPushButton* tbOpen;
    QPushButton* BitBtn21;  // 视频格式
    QPushButton* BitBtn22;  // 视频来源

protected:
    void opened() override { tbOpenClick(); }
    void done(int result) override;

private:
    std::unique_ptr<capture::Camera> camera_;
};

// Document camera 1 (dyp).
class TFormCapture2 : public TFormCapture {
    Q_OBJECT
public:
    TFormCapture2(QWidget* owner, TFormDM& dm, PictureCallback store);
    ~TFormCapture2() override;
    void tbCaptureClick() override;
    // One preview tick (the timer's).
    void Timer1Timer();
    int openDevice() const { return device_; }

    QLabel* ImagePreview;
    QComboBox* ComboBox_DeviceName;
    QComboBox* ComboBox_ScanSize;
    QTimer* Timer1;

protected:
    void opened() override;
    void done(int result) override;

private:
    void chooseDevice(int index);
    void chooseFormat(int index);
    void closeDevice();

    std::unique_ptr<capture::DocumentCamera1> camera_;
    QList<QByteArray> formats_;
    int device_ = -1;
};

// Document camera 2 (the scanner control).
class TFormCapture3 : public TFormCapture {
    Q_OBJECT
public:
    TFormCapture3(QWidget* owner, TFormDM& dm, PictureCallback store);
    ~TFormCapture3() override;
    void tbOpenClick();
    void tbCaptureClick() override;

    QComboBox* ComboBox_DeviceName;
    QComboBox* ComboBox_Resolution;
    QComboBox* ComboBox_ScanSize;
    QPushButton* tbOpen;

protected:
    void opened() override;
    void done(int result) override;

private:
    void fillLists();

    std::unique_ptr<capture::DocumentCamera2> ScanCtrl1;
};

// Document camera 3 (VideoInput).
class TFormCapture4 : public TFormCapture {
    Q_OBJECT
public:
    TFormCapture4(QWidget* owner, TFormDM& dm, PictureCallback store);
    ~TFormCapture4() override;
    void tbOpenClick();
    void tbCaptureClick() override;

    QWidget* VideoCap1;
    QComboBox* ComboBox_DeviceName;
    QPushButton* tbOpen;

protected:
    void opened() override;
    void done(int result) override;

private:
    std::unique_ptr<capture::DocumentCamera3> camera_;
};

namespace capture {
// The window of a kind; null for Window::None.
std::unique_ptr<TFormCapture> MakeCaptureWindow(Window kind, QWidget* owner, TFormDM& dm, PictureCallback store);
}  // namespace capture
