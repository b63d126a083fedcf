/*
 * Provides the photo dialogs: a base with a video tab, a photo tab and the common buttons, and one
 * derived window per kind of camera. The first showing restores the settings and calls opened(),
 * where the document camera windows load their device and fill their lists. A capture runs through
 * takePhoto, which keeps the frame in photo_, and the save button passes that frame to the
 * caller's callback. done() releases the device before the dialog ends. A device that fails to
 * load leaves a null pointer, which the handlers check.
 */
#include "CaptureForms.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "devices/Camera.h"
#include "session/DMForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace capture;

namespace {

// Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press one of
// them, for instance while a list has the focus.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QComboBox* list(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(false);
    return c;
}

// The explicit minimum of 1 by 1 overrides the label's size hint, which follows the picture;
// otherwise a large frame could keep the dialog from being made smaller.
QLabel* picture(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumSize(1, 1);
    return l;
}

void labelled(QHBoxLayout* bar, QWidget* parent, const QString& label, QWidget* w)
{
    bar->addWidget(new QLabel(label, parent));
    bar->addWidget(w);
}

const QString kHint = QStringLiteral("提示");

}  // namespace

TFormCapture::TFormCapture(QWidget* owner, TFormDM& dm, PictureCallback store, int number)
    : QDialog(owner), dm_(dm), store_(std::move(store))
{
    // The object name is also the settings section: number 2 reads and writes under FormCapture2.
    // Changing it loses the values stored so far.
    setObjectName(QStringLiteral("FormCapture%1").arg(number));
    setWindowTitle(QStringLiteral("拍照"));
    resize(720, 560);
    PC1 = new QTabWidget(this);
    PC1->setObjectName(QStringLiteral("PC1"));
    TabVideo = new QWidget(PC1);
    TabPhoto = new QWidget(PC1);
    PC1->addTab(TabVideo, QStringLiteral("视频"));
    PC1->addTab(TabPhoto, QStringLiteral("照片"));
    video_ = new QVBoxLayout(TabVideo);
    Image1 = picture(TabPhoto, "Image1");
    (new QVBoxLayout(TabPhoto))->addWidget(Image1);
    tbCapture = button(this, "tbCapture", QStringLiteral("拍照(&C)"));
    tbSave = button(this, "tbSave", QStringLiteral("保存(&S)"));
    tbExit = button(this, "tbExit", QStringLiteral("退出(&E)"));
    CheckBox1 = new QCheckBox(QStringLiteral("照片自动缩放"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Still empty here, like the layout of the video tab. The derived constructors fill both with
    // their own controls, so these two must exist before a derived constructor's body runs.
    bar_ = new QHBoxLayout;
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox1);
    buttons->addStretch();
    for (QPushButton* b : {tbCapture, tbSave, tbExit})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PC1, 1);
    layout->addLayout(bar_);
    layout->addLayout(buttons);
    connect(tbCapture, &QPushButton::clicked, this, [this] { tbCaptureClick(); });
    connect(tbSave, &QPushButton::clicked, this, &TFormCapture::tbSaveClick);
    connect(tbExit, &QPushButton::clicked, this, &QDialog::reject);
    // Written at each change, not when the window closes, so the choice survives however the
    // window ends.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        setStretch(on);
        if (dm_.IniDefault)
            dm_.IniDefault->WriteBool(section(), QStringLiteral("Capture_Stretch"), on);
    });
}

TFormCapture::~TFormCapture() = default;

QString TFormCapture::section() const { return objectName(); }

// When on, the photo fills the label in both directions without keeping its proportions; when off,
// it is shown centred in its own size.
void TFormCapture::setStretch(bool on)
{
    Image1->setScaledContents(on);
}

// A dialog hidden and shown again gets this event a second time. shown_ limits the set-up to the
// first, so the device is not opened twice.
void TFormCapture::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    const bool stretch =
        dm_.IniDefault && dm_.IniDefault->ReadBool(section(), QStringLiteral("Capture_Stretch"), false);
    {
        // Setting the box would otherwise fire its toggled handler and write back the value just
        // read. As the handler is silenced, setStretch is called directly below.
        const QSignalBlocker quiet(CheckBox1);
        CheckBox1->setChecked(stretch);
    }
    setStretch(stretch);
    PC1->setCurrentWidget(TabVideo);
    // Comes last because opened() may put up a message, and the window should be set up behind it
    // by then.
    opened();
}

void TFormCapture::say(const QString& text, const QString& caption, unsigned flags)
{
    MsgBox(this, text, caption, flags);
}

// Takes one frame by giving CaptureFrame a function that writes the picture to a path. Two kinds
// of failure are told apart: the camera refused to write, or no usable frame came back.
void TFormCapture::takePhoto(const std::function<bool(const QString& path)>& write, const QString& failure)
{
    // Starts as true so that a failure before write is ever called is not mistaken for a refusal
    // by the camera; the error text is shown then.
    bool wrote = true;
    QString error;
    const QImage frame = CaptureFrame(
        dm_.ProgramFolder,
        [&](const QString& path) {
            wrote = write(path);
            return wrote;
        },
        &error);
    // With an empty failure text a refused write falls through to the general error below.
    if (!wrote && !failure.isEmpty()) {
        say(failure, kHint);
        return;
    }
    if (frame.isNull()) {
        say(error, QStringLiteral("错误"), mb::IconError);
        return;
    }
    // Replaced only on success, so after a failed attempt the earlier photo is still shown and can
    // still be saved.
    photo_ = frame;
    Image1->setPixmap(QPixmap::fromImage(photo_));
}

// Does nothing until a photo was taken. The photo is kept afterwards, so a second click passes the
// same one to the callback again.
void TFormCapture::tbSaveClick()
{
    if (!photo_.isNull() && store_)
        store_(photo_);
}

// The webcam.

TFormCapture1::TFormCapture1(QWidget* owner, TFormDM& dm, PictureCallback store)
    : TFormCapture(owner, dm, std::move(store), 1), camera_(MakeWebcam(dm.ProgramFolder))
{
    VideoCap1 = picture(TabVideo, "VideoCap1");
    VideoCap1->setScaledContents(true);
    video_->addWidget(VideoCap1);
    tbOpen = button(this, "tbOpen", QStringLiteral("打开视频"));
    BitBtn21 = button(this, "BitBtn21", QStringLiteral("视频格式"));
    BitBtn22 = button(this, "BitBtn22", QStringLiteral("视频来源"));
    for (QPushButton* b : {tbOpen, BitBtn21, BitBtn22})
        bar_->addWidget(b);
    bar_->addStretch();
    connect(tbOpen, &QPushButton::clicked, this, &TFormCapture1::tbOpenClick);
    // The driver's own dialogs: this camera's format is its picture's size, its source the file.
    connect(BitBtn21, &QPushButton::clicked, this, [this] {
        // Asks for a frame just to learn its size: one of 640 by 480 is reported as "640 * 480",
        // and a null one as a video that is not open.
        const QImage frame = camera_->Preview();
        say(frame.isNull() ? QStringLiteral("视频未打开") : QStringLiteral("%1 * %2").arg(frame.width()).arg(frame.height()),
            QStringLiteral("视频格式"));
    });
    connect(BitBtn22, &QPushButton::clicked, this,
            [this] { say(WebcamSource(dm_.ProgramFolder), QStringLiteral("视频来源")); });
}

TFormCapture1::~TFormCapture1() = default;

// There is no timer in this window, so each click shows a single still frame. The camera is opened
// here and not when the window appears.
void TFormCapture1::tbOpenClick()
{
    camera_->Open(0);
    VideoCap1->setPixmap(QPixmap::fromImage(camera_->Preview()));
}

void TFormCapture1::tbCaptureClick()
{
    // SaveFrame is tried only on an open camera. A capture before the video was opened therefore
    // ends in the message given here.
    takePhoto([this](const QString& path) { return camera_->IsOpen() && camera_->SaveFrame(path); },
              QStringLiteral("拍照片失败"));
}

// accept, reject and closing the dialog all end in done, which makes it the one place to release
// the camera.
void TFormCapture1::done(int result)
{
    camera_->Close();
    TFormCapture::done(result);
}

// Document camera 1.

TFormCapture2::TFormCapture2(QWidget* owner, TFormDM& dm, PictureCallback store)
    : TFormCapture(owner, dm, std::move(store), 2)
{
    ImagePreview = picture(TabVideo, "ImagePreview");
    ImagePreview->setScaledContents(true);
    video_->addWidget(ImagePreview);
    ComboBox_DeviceName = list(this, "ComboBox_DeviceName");
    ComboBox_ScanSize = list(this, "ComboBox_ScanSize");
    labelled(bar_, this, QStringLiteral("视频来源："), ComboBox_DeviceName);
    labelled(bar_, this, QStringLiteral("视频格式："), ComboBox_ScanSize);
    bar_->addStretch();
    Timer1 = new QTimer(this);
    // One preview frame a second.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFormCapture2::Timer1Timer);
    // activated fires for the user's choices only, not for setCurrentIndex. Code that sets an
    // index has to call chooseDevice or chooseFormat itself, as opened() does.
    connect(ComboBox_DeviceName, &QComboBox::activated, this, &TFormCapture2::chooseDevice);
    connect(ComboBox_ScanSize, &QComboBox::activated, this, &TFormCapture2::chooseFormat);
}

TFormCapture2::~TFormCapture2() = default;

void TFormCapture2::opened()
{
    camera_ = DocumentCamera1::Load(dm_.ProgramFolder);
    // The window stays open without the interface, but with nothing left to capture or save.
    if (!camera_) {
        say(QStringLiteral("打开【远程审方专用高拍仪(1)】接口(dyp.dll)失败！"), kHint);
        tbCapture->setEnabled(false);
        tbSave->setEnabled(false);
        return;
    }
    const int n = camera_->DeviceCount();
    // No device leaves device_ at -1 and the timer stopped; the capture button then returns at
    // once.
    if (n < 1)
        return;
    for (int i = 0; i < n; ++i)
        ComboBox_DeviceName->addItem(camera_->DeviceName(i));
    ComboBox_DeviceName->setCurrentIndex(0);
    chooseDevice(0);
    Timer1->start();
}

// device_ is the index of the open device, or -1 for none. Resetting it makes a second call
// harmless.
void TFormCapture2::closeDevice()
{
    if (device_ >= 0)
        camera_->Close(device_);
    device_ = -1;
}

// Opens the device once without a format to ask what it offers, then lets chooseFormat open it
// again with the one selected.
void TFormCapture2::chooseDevice(int index)
{
    if (!camera_ || index < 0)
        return;
    closeDevice();
    ComboBox_ScanSize->clear();
    formats_.clear();
    if (!camera_->Open(index, nullptr))
        return;
    device_ = index;
    const QList<DocumentCamera1::Format> formats = camera_->Formats(index);
    for (const auto& f : formats) {
        // The list entry and its record are added together, so a position in the box is also the
        // position in formats_.
        ComboBox_ScanSize->addItem(QStringLiteral("%1 @ %2 * %3").arg(f.name).arg(f.width).arg(f.height));
        formats_.append(f.record);
    }
    // The fifth format; a device offering fewer gets its last.
    const int chosen = std::min<int>(4, int(formats.size()) - 1);
    if (chosen >= 0) {
        ComboBox_ScanSize->setCurrentIndex(chosen);
        chooseFormat(chosen);
    }
}

// The format is an argument of Open, so changing it means closing and opening again. If that
// fails, device_ stays -1 and the timer and the capture do nothing until another choice succeeds.
void TFormCapture2::chooseFormat(int index)
{
    const int device = ComboBox_DeviceName->currentIndex();
    if (!camera_ || device < 0 || index < 0 || index >= formats_.size())
        return;
    closeDevice();
    DocumentCamera1::Format f;
    f.record = formats_[index];
    if (camera_->Open(device, &f))
        device_ = device;
}

void TFormCapture2::Timer1Timer()
{
    if (!camera_ || device_ < 0)
        return;
    const QImage frame = camera_->Preview(device_);
    // A missed frame leaves the last picture standing instead of blanking the preview.
    if (!frame.isNull())
        ImagePreview->setPixmap(QPixmap::fromImage(frame));
}

void TFormCapture2::tbCaptureClick()
{
    if (!camera_ || device_ < 0)
        return;
    takePhoto([this](const QString& path) { return camera_->SaveImage(device_, path); });
}

void TFormCapture2::done(int result)
{
    // Stopped first so that no tick asks for a preview while the device is being released. The
    // device is closed while camera_ still exists, and only then is the interface let go.
    Timer1->stop();
    if (camera_) {
        closeDevice();
        camera_.reset();
    }
    TFormCapture::done(result);
}

// Document camera 2.

TFormCapture3::TFormCapture3(QWidget* owner, TFormDM& dm, PictureCallback store)
    : TFormCapture(owner, dm, std::move(store), 3)
{
    auto* view = new QLabel(QStringLiteral("ScanCtrl1"), TabVideo);
    view->setObjectName(QStringLiteral("ScanCtrlView"));
    view->setAlignment(Qt::AlignCenter);
    video_->addWidget(view);
    ComboBox_DeviceName = list(this, "ComboBox_DeviceName");
    ComboBox_Resolution = list(this, "ComboBox_Resolution");
    ComboBox_ScanSize = list(this, "ComboBox_ScanSize");
    labelled(bar_, this, QStringLiteral("视频来源："), ComboBox_DeviceName);
    labelled(bar_, this, QStringLiteral("分 辨 率："), ComboBox_Resolution);
    labelled(bar_, this, QStringLiteral("扫描尺寸："), ComboBox_ScanSize);
    tbOpen = button(this, "tbOpen", QStringLiteral("打开视频"));
    bar_->addWidget(tbOpen);
    bar_->addStretch();
    connect(tbOpen, &QPushButton::clicked, this, &TFormCapture3::tbOpenClick);
    connect(ComboBox_DeviceName, &QComboBox::activated, this, [this](int i) {
        if (!ScanCtrl1)
            return;
        // The resolutions and sizes belong to the device, so both lists are filled anew after the
        // change.
        ScanCtrl1->ChooseDevice(i);
        fillLists();
    });
    connect(ComboBox_Resolution, &QComboBox::activated, this, [this](int i) {
        if (ScanCtrl1)
            ScanCtrl1->ChooseResolution(i);
    });
    connect(ComboBox_ScanSize, &QComboBox::activated, this, [this](int i) {
        if (ScanCtrl1)
            ScanCtrl1->ChooseScanSize(i);
    });
}

TFormCapture3::~TFormCapture3() = default;

void TFormCapture3::opened()
{
    QString error;
    ScanCtrl1 = DocumentCamera2::Load(dm_.ProgramFolder, &error);
    // A failed load is turned into the same -1 as a failed count, and either way the reason is in
    // error.
    int n = ScanCtrl1 ? ScanCtrl1->DeviceCount(&error) : -1;
    if (n < 0) {
        say(QStringLiteral("打开【远程审方专用高拍仪(2)】失败！原因：") + error, QStringLiteral("提示："), mb::IconWarning);
        // From here on a failure is treated like having no device: the buttons are disabled, but
        // only the failure was reported.
        n = 0;
    }
    if (n == 0) {
        for (QPushButton* b : {tbOpen, tbCapture, tbSave})
            b->setEnabled(false);
        return;
    }
    for (int i = 0; i < n; ++i)
        ComboBox_DeviceName->addItem(ScanCtrl1->DeviceName(i));
    ComboBox_DeviceName->setCurrentIndex(0);
    fillLists();
    tbOpenClick();
}

// Needs a loaded ScanCtrl1; the callers see to that. The positions in both boxes are handed to the
// control unchanged, so the order of the entries matters.
void TFormCapture3::fillLists()
{
    ComboBox_Resolution->clear();
    for (int i = 0, n = ScanCtrl1->ResolutionCount(); i < n; ++i)
        ComboBox_Resolution->addItem(
            QStringLiteral("%1*%2").arg(ScanCtrl1->ResolutionWidth(i)).arg(ScanCtrl1->ResolutionHeight(i)));
    ComboBox_Resolution->setCurrentIndex(ComboBox_Resolution->count() ? 0 : -1);
    ComboBox_ScanSize->clear();
    ComboBox_ScanSize->addItem(QStringLiteral("全部"));
    // A class of 1 or less offers only 全部 and 自定义. Classes above 1 add the six sizes from A4 on,
    // and class 8 puts A3 before them, which moves A4 from position 1 to position 2.
    if (const int sizeClass = ScanCtrl1->SizeClass(); sizeClass > 1) {
        if (sizeClass == 8)
            ComboBox_ScanSize->addItem(QStringLiteral("A3"));
        for (const char* size : {"A4", "A5", "A6", "A7", "名片", "身份证"})
            ComboBox_ScanSize->addItem(QString::fromUtf8(size));
    }
    ComboBox_ScanSize->addItem(QStringLiteral("自定义"));
    ComboBox_ScanSize->setCurrentIndex(0);
}

void TFormCapture3::tbOpenClick()
{
    if (ScanCtrl1)
        ScanCtrl1->StartView();
}

void TFormCapture3::tbCaptureClick()
{
    if (!ScanCtrl1)
        return;
    takePhoto([this](const QString& path) { return ScanCtrl1->SaveImage(path); });
}

// The view is stopped while the control still exists. The null check lets a window whose control
// failed to load close normally.
void TFormCapture3::done(int result)
{
    if (ScanCtrl1) {
        ScanCtrl1->StopView();
        ScanCtrl1.reset();
    }
    TFormCapture::done(result);
}

// Document camera 3.

TFormCapture4::TFormCapture4(QWidget* owner, TFormDM& dm, PictureCallback store)
    : TFormCapture(owner, dm, std::move(store), 4)
{
    VideoCap1 = new QWidget(TabVideo);
    VideoCap1->setObjectName(QStringLiteral("VideoCap1"));
    // Gives the widget a native window of its own, whose handle opened() passes to the camera for
    // the preview.
    VideoCap1->setAttribute(Qt::WA_NativeWindow);
    video_->addWidget(VideoCap1, 1);
    ComboBox_DeviceName = list(this, "ComboBox_DeviceName");
    labelled(bar_, this, QStringLiteral("视频来源："), ComboBox_DeviceName);
    tbOpen = button(this, "tbOpen", QStringLiteral("打开视频"));
    bar_->addWidget(tbOpen);
    bar_->addStretch();
    connect(tbOpen, &QPushButton::clicked, this, &TFormCapture4::tbOpenClick);
}

TFormCapture4::~TFormCapture4() = default;

void TFormCapture4::opened()
{
    camera_ = DocumentCamera3::Load(dm_.ProgramFolder);
    if (!camera_) {
        say(QStringLiteral("打开【远程审方专用高拍仪(3)】接口(VideoInput.dll)失败！"), kHint);
        for (QPushButton* b : {tbOpen, tbCapture, tbSave})
            b->setEnabled(false);
        return;
    }
    // Set before tbOpenClick below, so the camera knows where to draw when it is opened.
    camera_->SetPreviewWindow(quintptr(VideoCap1->winId()));
    for (int i = 0, n = camera_->DeviceCount(); i < n; ++i)
        ComboBox_DeviceName->addItem(camera_->DeviceName(i));
    int index = dm_.IniDefault ? dm_.IniDefault->ReadInteger(objectName(), QStringLiteral("DeviceIndex"), 0) : 0;
    // The remembered device may be gone: a stored 2 with one device left falls back to 0.
    if (index < 0 || index >= ComboBox_DeviceName->count())
        index = 0;
    // With no devices the index is -1, and tbOpenClick then opens nothing.
    ComboBox_DeviceName->setCurrentIndex(ComboBox_DeviceName->count() ? index : -1);
    tbOpenClick();
}

void TFormCapture4::tbOpenClick()
{
    if (camera_ && ComboBox_DeviceName->currentIndex() >= 0)
        camera_->Open(ComboBox_DeviceName->currentIndex());
}

void TFormCapture4::tbCaptureClick()
{
    if (!camera_)
        return;
    takePhoto([this](const QString& path) { return camera_->GrabToFile(path); });
}

// The device index is saved only when the camera interface was loaded, so a failed load does not
// overwrite the remembered one. An empty list is stored as 0, not -1.
void TFormCapture4::done(int result)
{
    if (camera_) {
        camera_.reset();
        if (dm_.IniDefault)
            dm_.IniDefault->WriteInteger(objectName(), QStringLiteral("DeviceIndex"),
                                         std::max(0, ComboBox_DeviceName->currentIndex()));
    }
    TFormCapture::done(result);
}

namespace capture {

// Hands the callback on to the window that is built. The enumerators are offset from the classes
// by one: Camera1 is TFormCapture2, and so on.
std::unique_ptr<TFormCapture> MakeCaptureWindow(Window kind, QWidget* owner, TFormDM& dm, PictureCallback store)
{
    switch (kind) {
    case Window::Webcam:
        return std::make_unique<TFormCapture1>(owner, dm, std::move(store));
    case Window::Camera1:
        return std::make_unique<TFormCapture2>(owner, dm, std::move(store));
    case Window::Camera2:
        return std::make_unique<TFormCapture3>(owner, dm, std::move(store));
    case Window::Camera3:
        return std::make_unique<TFormCapture4>(owner, dm, std::move(store));
    // Named instead of using a default, so compilers that check switches over enums can point out
    // a kind added later. The caller gets null and must test for it.
    case Window::None:
        break;
    }
    return nullptr;
}

}  // namespace capture
