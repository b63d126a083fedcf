// Photo capture on both kinds: the window each CaptureDevice value opens (none for an unknown one),
// mode 0 into a record, into PIC with the row written at once and into PIC3 left to the caller,
// mode 1 as a file in the Picture folder recorded by full path on SQLite and bare name on
// PostgreSQL, a cancelled save storing nothing; each camera window over its simulated device: the
// frame through Capture.bmp (a stale one never passing for a new frame, a device that writes nothing
// leaving the photo as it was), the failures on show, document camera 1's formats (fewer than five)
// and bottom-up preview, document camera 2's lists, document camera 3's DeviceIndex, and the
// stretch setting kept per window; the medicine pictures' 拍摄图片 through the real dialog.
#include "devices/Capture.h"
#include "devices/CaptureForms.h"

#include "DataModuleTest.h"
#include "DeviceSims.h"
#include "base/Prompter.h"
#include "Modal.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "devices/Camera.h"
#include "lists/Pickers.h"
#include "MasterDataWindows.h"
#include "MedicineCategories.h"
#include "MedicineForm.h"
#include "PickerWindows.h"
#include "ShowPictureForm.h"
#include "WindowTest.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using capture::Window;

namespace {

const QString kWebcam = QStringLiteral("普通摄像头");
const QString kCamera1 = QStringLiteral("远程审方专用高拍仪(1)");
const QString kCamera2 = QStringLiteral("远程审方专用高拍仪(2)");
const QString kCamera3 = QStringLiteral("远程审方专用高拍仪(3)");

// A one-coloured picture makes a wrong source visible from a single pixel. The default of 32 by 24
// is checked again on a saved file.
QImage filled(QColor colour, int w = 32, int h = 24)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Compares each channel with a tolerance of 40 because JPEG is lossy and does not give back the
// exact colour. The colours used for a stale frame and a new one differ by far more.
bool near(QRgb a, QColor b) { return std::abs(qRed(a) - b.red()) < 40 && std::abs(qGreen(a) - b.green()) < 40 && std::abs(qBlue(a) - b.blue()) < 40; }

// Joins the data module with the device simulators. A test puts a frame or options in place, opens
// a window through window(), works its buttons, and reads the result from the photo, the saved
// list, the prompter or the call log.
class CaptureTest : public testkit::DataModuleTest, protected testkit::DeviceSims {
protected:
    // The dialog is registered for each test and unregistered in TearDown, so a test never finds
    // an entry left by the one before.
    void prepare() override
    {
        DataModuleTest::prepare();
        // FormDM is a global outside the fixture, so it has to be pointed at this test's data
        // module.
        FormDM = dm.get();
        db::exec(conn(), "delete from YP_PIC");
        db::exec(conn(), "delete from CFD_ZB");
        capture::RegisterCapture();
    }
    void TearDown() override
    {
        Pickers::Unregister("TCapture");
        DataModuleTest::TearDown();
    }
    void useDevice(const QString& device) { dm->IniDefault->WriteString("Public", "CaptureDevice", device); }
    // The simulators keep their files in the test's own folder, so frames, options and logs do not
    // mix between tests.
    QString simFolder() const override { return folder.path(); }
    // The device's frame: a picture of that colour, as the simulators hand it on.
    void frame(const QString& file, QColor colour)
    {
        filled(colour).save(state(file, "frame"), "BMP");
    }
    // Puts a picture where the webcam window looks for its driver's frame. The folder is made
    // first because saving an image does not create one.
    void webcamFrame(QColor colour)
    {
        const QString source = capture::WebcamSource(folder.path());
        QDir().mkpath(QFileInfo(source).path());
        ASSERT_TRUE(filled(colour).save(source, "BMP"));
    }
    QString captureFile() const { return capture::CaptureFile(folder.path()); }
    // A window of the kind over a callback that keeps the photos saved.
    std::unique_ptr<TFormCapture> window(Window kind)
    {
        auto w = capture::MakeCaptureWindow(kind, nullptr, *dm, [this](const QImage& p) { saved.append(p); });
        // show() and not a modal run, so the test goes on at once and can click the buttons
        // itself.
        w->show();
        return w;
    }
    QList<QImage> saved;
};

}  // namespace

// First the setting is mapped to a kind of window, then the registered dialog is run for each
// value. No key at all means the webcam, while a text that matches no device means no window.
TEST_P(CaptureTest, TheDeviceSettingPicksTheWindow)
{
    const struct {
        const char* device;  // null: no key
        Window kind;
    } cases[] = {{nullptr, Window::Webcam},        {"普通摄像头", Window::Webcam},
                 {"远程审方专用高拍仪(1)", Window::Camera1}, {"远程审方专用高拍仪(2)", Window::Camera2},
                 {"远程审方专用高拍仪(3)", Window::Camera3}, {"高拍仪", Window::None},
                 {"远程审方专用高拍仪(4)", Window::None}};
    for (const auto& c : cases) {
        // The key is removed in every round. Otherwise the null row would read whatever value was
        // stored last, and the missing key would not be tested.
        dm->IniDefault->DeleteKey("Public", "CaptureDevice");
        if (c.device)
            useDevice(QString::fromUtf8(c.device));
        EXPECT_EQ(capture::ConfiguredWindow(*dm), c.kind) << (c.device ? c.device : "missing");
    }
    // The picker opens the window of each known value …
    const struct {
        const char* device;
        const char* window;
    } opened[] = {{nullptr, "TFormCapture1"}, {"远程审方专用高拍仪(1)", "TFormCapture2"},
                  {"远程审方专用高拍仪(2)", "TFormCapture3"}, {"远程审方专用高拍仪(3)", "TFormCapture4"}};
    for (const auto& o : opened) {
        dm->IniDefault->DeleteKey("Public", "CaptureDevice");
        if (o.device)
            useDevice(QString::fromUtf8(o.device));
        QString shown, title;
        // Run blocks while the dialog is open, so the handler has to be waiting before it. Escape
        // then closes the window without a photo, which makes Run return false.
        testkit::onNextModal([&](QWidget* w) {
            shown = w->metaObject()->className();
            title = w->windowTitle();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QVariantMap record;
        Pickers::Request r;
        r.args = {{"Mode", 0}, {"Suffix", "1"}};
        r.record = &record;
        EXPECT_FALSE(Pickers::Run("TCapture", r)) << "closed without a photo saved";
        EXPECT_EQ(shown, o.window);
        EXPECT_EQ(title, "拍照");
        // Closing without saving must leave the caller's record without even an empty entry.
        EXPECT_TRUE(record.isEmpty());
        prompter.clear();
    }
    // … and none for another, storing nothing.
    useDevice("高拍仪");
    QVariantMap record;
    Pickers::Request r;
    r.args = {{"Mode", 0}, {"Suffix", "1"}};
    r.record = &record;
    EXPECT_FALSE(Pickers::Run("TCapture", r));
    EXPECT_TRUE(record.isEmpty());
    // An unknown device is passed over silently: no window, no message and nothing stored.
    EXPECT_EQ(prompter.count(), 0);
}

// StorePicture is called directly with its three mode 0 targets: a record, a picture column
// written at once, and a numbered column whose writing is left to the caller.
TEST_P(CaptureTest, ModeZeroFillsTheRecordOrThePictureColumn)
{
    const QImage photo = filled(Qt::green);
    // The record of a caller that writes its own row.
    QVariantMap record;
    // The target gives the mode, the suffix and the record. The bytes come back under Picture,
    // without the suffix 2 in the key.
    ASSERT_TRUE(capture::StorePicture(nullptr, *dm, {0, "2", &record}, photo));
    const QByteArray jpeg = record.value("Picture").toByteArray();
    EXPECT_TRUE(jpeg.startsWith("\xFF\xD8")) << "JPEG bytes";
    EXPECT_EQ(jpeg, capture::JpegOf(photo));
    // The same photo saved at quality 100 must come out larger than what JpegOf gives, which shows
    // that a lower quality is used.
    EXPECT_LT(capture::JpegOf(photo).size(), [&] {
        QByteArray best;
        QBuffer b(&best);
        b.open(QIODevice::WriteOnly);
        photo.save(&b, "JPG", 100);
        return best.size();
    }()) << "quality 75, not the best";

    // No suffix: PIC, written at once.
    RowSet pics(conn());
    // The table name and the key columns let the set write its changes back. The appended row
    // stays pending until something writes it.
    pics.Open("select * from YP_PIC where YPBM=:c", {{"c", "Y1"}}, db::Name("YP_PIC"), {"YPBM", "XH"});
    const int row = pics.Append();
    pics.setValue(row, "YPBM", "Y1");
    pics.setValue(row, "XH", 2);
    ASSERT_TRUE(capture::StorePicture(nullptr, *dm, {0, {}, nullptr, &pics, row}, photo));
    EXPECT_FALSE(pics.HasPendingUpdates());
    // Read through a separate query, so this proves the row reached the database and not only the
    // set in memory.
    EXPECT_EQ(db::scalar(conn(), "select PIC from YP_PIC where YPBM='Y1' and XH=2").toByteArray(), jpeg);

    // A suffix: PIC3 of the row, the writing left to the caller.
    db::exec(conn(), "insert into CFD_ZB (ID) values ('CF1')");
    RowSet header(conn());
    header.Open("select * from CFD_ZB where ID=:id", {{"id", "CF1"}}, db::Name("CFD_ZB"), {"ID"});
    // With suffix 3 the photo goes to PIC3 of row 0. The set holds it as a pending change while
    // the database still has a null there, so the caller must write the set or the photo is lost.
    ASSERT_TRUE(capture::StorePicture(nullptr, *dm, {0, "3", nullptr, &header, 0}, photo));
    EXPECT_EQ(header.value(0, "PIC3").toByteArray(), jpeg);
    EXPECT_TRUE(header.HasPendingUpdates());
    EXPECT_TRUE(db::scalar(conn(), "select PIC3 from CFD_ZB where ID='CF1'").isNull());

    // An empty photo stores nothing.
    QVariantMap untouched;
    // A null image is refused before the record is touched, so a caller's earlier picture would
    // not be overwritten by an empty one.
    EXPECT_FALSE(capture::StorePicture(nullptr, *dm, {0, "1", &untouched}, QImage()));
    EXPECT_TRUE(untouched.isEmpty());
}

// In mode 1 the photo becomes a file chosen in a save dialog and the row keeps its name. The
// cancelled run comes first, on the same pending row, to show that it neither writes the row nor
// spoils it for the second run.
TEST_P(CaptureTest, ModeOneSavesAFileAndRecordsItsNameByKindOfSet)
{
    RowSet pics(conn());
    pics.Open("select * from YP_PIC where YPBM=:c", {{"c", "Y7"}}, db::Name("YP_PIC"), {"YPBM", "XH"});
    const int row = pics.Append();
    // YPBM is the first column, and its text becomes the proposed file name, here Y7.
    pics.setValue(row, "YPBM", "Y7");
    pics.setValue(row, "XH", 1);
    const capture::Target target{1, {}, nullptr, &pics, row};
    const QString pictures = capture::PictureFolder(folder.path());

    // Cancelled: no file, nothing recorded.
    QString proposed, where;
    testkit::onNextModal([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr);
        where = QDir(d->directory()).canonicalPath();
        // The folder and the proposed name are copied out now because the dialog is gone once
        // StorePicture returns.
        proposed = d->selectedFiles().value(0);
        d->reject();
    });
    EXPECT_FALSE(capture::StorePicture(nullptr, *dm, target, filled(Qt::red)));
    // Canonical paths are compared, so a symbolic link in the temporary folder's path makes no
    // difference.
    EXPECT_EQ(where, QDir(pictures).canonicalPath()) << "the Picture folder, made when missing";
    EXPECT_EQ(QFileInfo(proposed).completeBaseName(), "Y7") << "the first column's text";
    // The appended row is still only in memory. A cancelled save must not write it as a side
    // effect.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from YP_PIC").toInt(), 0);
    EXPECT_TRUE(QDir(pictures).entryList(QDir::Files).isEmpty());

    const QString file = QDir(pictures).filePath("Y7-1.JPG");
    testkit::onNextModal([&](QWidget* w) { testkit::acceptFile(qobject_cast<QFileDialog*>(w), file); });
    ASSERT_TRUE(capture::StorePicture(nullptr, *dm, target, filled(Qt::red)));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The two bytes are the marker every JPEG file begins with, so the content is checked and not
    // just the file's ending.
    EXPECT_TRUE(written.readAll().startsWith("\xFF\xD8"));
    const QString recorded = db::scalar(conn(), "select FileName from YP_PIC where YPBM='Y7' and XH=1").toString();
    // The parameter of the test is the kind of database: on SQLite the full path is recorded, on
    // the other kind only the file name.
    EXPECT_EQ(recorded, GetParam() == db::Kind::SQLite ? QFileInfo(file).absoluteFilePath() : QString("Y7-1.JPG"));
    // In file mode the picture column stays null, so the photo is not kept twice.
    EXPECT_TRUE(db::scalar(conn(), "select PIC from YP_PIC where YPBM='Y7'").isNull());

    // A record (a document line) gets its file name back the same way; its owner stores it.
    QVariantMap record;
    // A target without a set: row -1 and no RowSet, so the file name goes into the record under
    // FileName and nothing is written to a table.
    const capture::Target toRecord{1, {}, &record, nullptr, -1};
    const QString other = QDir(pictures).filePath("R1.JPG");
    testkit::onNextModal([&](QWidget* w) { testkit::acceptFile(qobject_cast<QFileDialog*>(w), other); });
    ASSERT_TRUE(capture::StorePicture(nullptr, *dm, toRecord, filled(Qt::blue)));
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_EQ(record.value("FileName").toString(),
              GetParam() == db::Kind::SQLite ? QFileInfo(other).absoluteFilePath() : QString("R1.JPG"));
}

// The device hands its picture over as a file that the window reads and then deletes. The blue
// file placed beforehand would show up as a blue photo if it were not removed or replaced before
// reading.
TEST_P(CaptureTest, TheWebcamTakesItsFrameThroughTheCaptureFile)
{
    webcamFrame(Qt::green);
    auto w = window(Window::Webcam);
    EXPECT_EQ(w->objectName(), "FormCapture1");
    EXPECT_EQ(w->PC1->currentWidget(), w->TabVideo);
    // A stale frame is no new one: it goes before the device writes.
    ASSERT_TRUE(filled(Qt::blue).save(captureFile(), "BMP"));
    // The driver's frame is green and the leftover file blue, so the pixel below tells which of
    // them was read.
    w->tbCapture->click();
    ASSERT_FALSE(w->photo().isNull());
    EXPECT_TRUE(near(w->photo().pixel(1, 1), Qt::green));
    EXPECT_FALSE(QFile::exists(captureFile())) << "read and deleted";
    EXPECT_EQ(w->PC1->currentWidget(), w->TabVideo) << "the window does not switch pages itself";
    EXPECT_TRUE(saved.isEmpty()) << "only 保存 stores";
    w->tbSave->click();
    w->tbSave->click();
    // Saving does not use the photo up: two clicks give two entries in the list.
    EXPECT_EQ(saved.size(), 2) << "every save stores the photo shown";

    // Without a driver: 拍照片失败, the photo as it was.
    QFile::remove(capture::WebcamSource(folder.path()));
    // A second window, opened after the driver's frame was removed. A blue file waits again, so a
    // window that simply read the file would wrongly show a photo.
    auto closed = window(Window::Webcam);
    ASSERT_TRUE(filled(Qt::blue).save(captureFile(), "BMP"));
    closed->tbCapture->click();
    EXPECT_EQ(prompter.texts(), QStringList{"拍照片失败"});
    EXPECT_EQ(prompter.last().caption, "提示");
    EXPECT_TRUE(closed->photo().isNull());
    EXPECT_FALSE(QFile::exists(captureFile()));
    closed->tbSave->click();
    // The list is shared by both windows, so it keeps the two photos of the first one and gains
    // none.
    EXPECT_EQ(saved.size(), 2) << "no photo, nothing stored";
}

// A first capture succeeds and a second one fails, to show what a failure leaves behind: the
// earlier photo, no leftover file, a message and a window still open.
TEST_P(CaptureTest, ADeviceThatWritesNoFrameLeavesThePhoto)
{
    install("libdyp.so");
    frame("libdyp.so", Qt::red);
    auto w = window(Window::Camera1);
    w->tbCapture->click();
    ASSERT_FALSE(w->photo().isNull());
    EXPECT_TRUE(near(w->photo().pixel(0, 0), Qt::red));
    EXPECT_EQ(prompter.count(), 0);

    // The fail file names the device call that is to fail, together with the value it returns. The
    // window is already open, so only the next capture is affected.
    write("libdyp.so", "fail", "dypSaveImage 1\n");
    ASSERT_TRUE(filled(Qt::blue).save(captureFile(), "BMP"));
    w->tbCapture->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.contains("Capture.bmp")) << prompter.last().text.toStdString();
    // The mask keeps the icon bits of the message flags, so the check holds whatever buttons the
    // message has.
    EXPECT_EQ(prompter.last().flags & 0xF0u, unsigned(mb::IconError));
    EXPECT_TRUE(near(w->photo().pixel(0, 0), Qt::red)) << "the photo stays, never the stale file";
    EXPECT_FALSE(QFile::exists(captureFile()));
    EXPECT_TRUE(w->isVisible());
}

// Runs the window with six, five and three paper formats. The fifth is chosen when it exists and
// the last one otherwise: index 4 for six and for five formats, index 2 for three.
TEST_P(CaptureTest, DocumentCameraOneListsFormatsAndPreviewsUpsideDownRows)
{
    install("libdyp.so");
    const struct {
        int formats;
        int chosen;
        const char* text;
    } cases[] = {{6, 4, "F4 @ 3200 * 2400"}, {5, 4, "F4 @ 3200 * 2400"}, {3, 2, "F2 @ 1920 * 1440"}};
    for (const auto& c : cases) {
        // The options must be written before the window opens, since it asks for the devices and
        // formats while opening.
        write("libdyp.so", "options", QByteArray("devices 2\nformats ") + QByteArray::number(c.formats) + "\n");
        // A new log for each round, because the open and close calls are compared or counted
        // exactly.
        QFile::remove(state("libdyp.so", "calls.log"));
        auto w = window(Window::Camera1);
        // The cast relies on Camera1 giving a TFormCapture2, which the test of the device setting
        // confirms by class name.
        auto* d = static_cast<TFormCapture2*>(w.get());
        EXPECT_EQ(d->ComboBox_DeviceName->count(), 2);
        EXPECT_EQ(d->ComboBox_DeviceName->currentText(), "DYP-0");
        EXPECT_EQ(d->ComboBox_ScanSize->count(), c.formats);
        EXPECT_EQ(d->ComboBox_ScanSize->currentIndex(), c.chosen) << c.formats;
        EXPECT_EQ(d->ComboBox_ScanSize->currentText(), c.text);
        EXPECT_TRUE(d->Timer1->isActive());
        EXPECT_EQ(d->Timer1->interval(), 1000);
        const QStringList opens = calls("libdyp.so").filter("dypOpenDevice");
        // The device is opened once without a format, which is needed to learn the formats, and
        // then again with the chosen one.
        EXPECT_EQ(opens, (QStringList{"dypOpenDevice(0,-)", QString("dypOpenDevice(0,F%1)").arg(c.chosen)}));
        // The timer's work is called directly, so the test need not wait a second for it.
        d->Timer1Timer();
        const QImage preview = d->ImagePreview->pixmap().toImage();
        // The size is asserted first, because the pixel positions below mean nothing in a picture
        // of another size.
        ASSERT_EQ(preview.size(), QSize(4, 3));
        // The buffer is stored bottom-up. Its first row, the red one, must appear at y 2 of the
        // three rows, with black at the top.
        EXPECT_TRUE(near(preview.pixel(0, 2), Qt::red)) << "buffer row 0 is the picture's last";
        EXPECT_TRUE(near(preview.pixel(0, 0), Qt::black));
        w->reject();
        // The timer must stop at closing, or it would go on asking a closed device for pictures.
        EXPECT_FALSE(d->Timer1->isActive());
        EXPECT_EQ(calls("libdyp.so").filter("dypCloseDevice").size(), 2) << "before the format, and at closing";
    }
}

// Nothing is installed at the start, so opening fails in each window. The user gets a message,
// capture and save are switched off, and 退出 still works.
TEST_P(CaptureTest, AMissingLibraryOrControlLeavesOnlyClosing)
{
    const struct {
        Window kind;
        const char* text;
        const char* caption;
        // Set for the window whose open button is checked as well.
        bool openButton;
    } cases[] = {{Window::Camera1, "打开【远程审方专用高拍仪(1)】接口(dyp.dll)失败！", "提示", false},
                 {Window::Camera3, "打开【远程审方专用高拍仪(3)】接口(VideoInput.dll)失败！", "提示", true}};
    for (const auto& c : cases) {
        prompter.clear();
        auto w = window(c.kind);
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(c.text)});
        EXPECT_EQ(prompter.last().caption, QString::fromUtf8(c.caption));
        EXPECT_FALSE(w->tbCapture->isEnabled());
        EXPECT_FALSE(w->tbSave->isEnabled());
        EXPECT_TRUE(w->tbExit->isEnabled());
        if (c.openButton) {
            // Without its library this window could not open a device either, so this button is
            // off too.
            EXPECT_FALSE(static_cast<TFormCapture4*>(w.get())->tbOpen->isEnabled());
        }
        w->reject();
    }
    // The index is written at closing only after a device list was loaded. Writing it here would
    // replace the user's choice with a meaningless one.
    EXPECT_FALSE(dm->IniDefault->ReadSection("FormCapture4").contains("DeviceIndex")) << "nothing loaded, nothing kept";

    // The scanner control: missing, or failing to count its devices: the reason told.
    prompter.clear();
    auto missing = window(Window::Camera2);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("打开【远程审方专用高拍仪(2)】失败！原因："));
    // The reason comes from the system and its wording can differ, so the test asks only that some
    // text follows the fixed beginning.
    EXPECT_GT(prompter.last().text.size(), QString("打开【远程审方专用高拍仪(2)】失败！原因：").size());
    EXPECT_EQ(prompter.last().caption, "提示：");
    install("libScanCtrl.so");
    // The library loads now, but the call that counts the devices returns -1, so this reason has a
    // fixed text and can be compared in full.
    write("libScanCtrl.so", "fail", "ScanCtrl40 -1\n");
    prompter.clear();
    auto failing = window(Window::Camera2);
    EXPECT_EQ(prompter.texts(), QStringList{"打开【远程审方专用高拍仪(2)】失败！原因：Class not registered"});
    EXPECT_EQ(prompter.last().flags & 0xF0u, unsigned(mb::IconWarning));
    auto* d = static_cast<TFormCapture3*>(failing.get());
    for (QPushButton* b : {d->tbOpen, d->tbCapture, d->tbSave})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // No device at all: the same buttons off, without a message.
    write("libScanCtrl.so", "fail", "");
    // The failure is lifted and the count is a valid 0. Having no device is not an error, so the
    // buttons are off without a message.
    write("libScanCtrl.so", "options", "devices 0\n");
    prompter.clear();
    auto none = window(Window::Camera2);
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_FALSE(static_cast<TFormCapture3*>(none.get())->tbOpen->isEnabled());
}

// First the lists for three size classes, then one capture with other choices, checked through the
// numbers that reach the control.
TEST_P(CaptureTest, DocumentCameraTwoFillsItsListsAndCapturesByNumber)
{
    install("libScanCtrl.so");
    frame("libScanCtrl.so", Qt::yellow);
    const QStringList sizes{"A4", "A5", "A6", "A7", "名片", "身份证"};
    // Class 1 offers no named sizes, class 2 adds A4 and the smaller ones, and class 8 puts A3
    // before them. 全部 stays first and 自定义 last in all three.
    const struct {
        int sizeClass;
        QStringList listed;
    } cases[] = {{1, {"全部", "自定义"}},
                 {2, QStringList{"全部"} + sizes + QStringList{"自定义"}},
                 {8, QStringList{"全部", "A3"} + sizes + QStringList{"自定义"}}};
    for (const auto& c : cases) {
        write("libScanCtrl.so", "options", "devices 2\nsizeclass " + QByteArray::number(c.sizeClass) + "\n");
        QFile::remove(state("libScanCtrl.so", "calls.log"));
        auto w = window(Window::Camera2);
        auto* d = static_cast<TFormCapture3*>(w.get());
        QStringList listed;
        for (int i = 0; i < d->ComboBox_ScanSize->count(); ++i)
            listed << d->ComboBox_ScanSize->itemText(i);
        EXPECT_EQ(listed, c.listed) << c.sizeClass;
        EXPECT_EQ(d->ComboBox_ScanSize->currentIndex(), 0);
        EXPECT_EQ(d->ComboBox_DeviceName->itemText(1), "Scanner-1");
        EXPECT_EQ(d->ComboBox_Resolution->count(), 2);
        EXPECT_EQ(d->ComboBox_Resolution->itemText(1), "1536*1152");
        EXPECT_EQ(d->ComboBox_Resolution->currentIndex(), 0);
        EXPECT_TRUE(calls("libScanCtrl.so").contains("ScanCtrl3(0,-)")) << "the live view started";
        w->reject();
    }
    // The rounds above left calls in the log, and the checks below must see only those of this
    // last window.
    QFile::remove(state("libScanCtrl.so", "calls.log"));
    auto w = window(Window::Camera2);
    auto* d = static_cast<TFormCapture3*>(w.get());
    // Setting an index from code does not emit activated, which Qt keeps for a choice by the user,
    // so the signal is emitted by hand.
    d->ComboBox_DeviceName->activated(1);
    d->ComboBox_Resolution->activated(1);
    d->ComboBox_ScanSize->activated(2);
    d->tbCapture->click();
    ASSERT_FALSE(d->photo().isNull());
    EXPECT_TRUE(near(d->photo().pixel(2, 2), Qt::yellow));
    w->reject();
    const QStringList log = calls("libScanCtrl.so");
    EXPECT_TRUE(log.contains("ScanCtrl42(1,-)"));
    EXPECT_TRUE(log.contains("ScanCtrl10(1,-)"));
    // The control gets the position in the list and not the text: the third size arrives as 2.
    EXPECT_TRUE(log.contains("ScanCtrl11(2,-)"));
    // The control writes the frame straight to the capture file, so the path it gets must be the
    // one the window reads afterwards.
    EXPECT_TRUE(log.contains(QString("ScanCtrl9(0,%1)").arg(captureFile())));
    EXPECT_EQ(log.last(), "ScanCtrl4(0,-)") << "the live view stopped at closing";
}

// The simulated library offers two devices. A kept index of 1 is used again, while 5 is out of
// range and falls back to 0.
TEST_P(CaptureTest, DocumentCameraThreeKeepsItsDeviceIndex)
{
    install("libVideoInput.so");
    frame("libVideoInput.so", Qt::cyan);
    const struct {
        int stored;
        int chosen;
    } cases[] = {{1, 1}, {5, 0}, {0, 0}};
    for (const auto& c : cases) {
        dm->IniDefault->WriteInteger("FormCapture4", "DeviceIndex", c.stored);
        QFile::remove(state("libVideoInput.so", "calls.log"));
        auto w = window(Window::Camera3);
        auto* d = static_cast<TFormCapture4*>(w.get());
        EXPECT_EQ(d->ComboBox_DeviceName->count(), 2);
        EXPECT_EQ(d->ComboBox_DeviceName->currentIndex(), c.chosen) << c.stored;
        const QStringList log = calls("libVideoInput.so");
        // The same 7 runs through the preview, open, play and release calls, so they all work on
        // one instance of the library.
        EXPECT_TRUE(log.contains("SetPreviewWindow(7,window)"));
        EXPECT_TRUE(log.contains(QString("OpenDevice(7,%1)").arg(c.chosen)));
        EXPECT_TRUE(log.contains(QString("StartPlayDevice(7,%1)").arg(c.chosen)));
        w->reject();
        // Releasing has to be the last call, since nothing may use the instance after it.
        EXPECT_EQ(calls("libVideoInput.so").last(), "ReleaseVideoInput(7)");
        // The index in use is written back at closing, so an unusable 5 in the settings is
        // replaced by 0.
        EXPECT_EQ(dm->IniDefault->ReadInteger("FormCapture4", "DeviceIndex", -1), c.chosen);
    }
    auto w = window(Window::Camera3);
    w->tbCapture->click();
    ASSERT_FALSE(w->photo().isNull());
    EXPECT_TRUE(near(w->photo().pixel(3, 3), Qt::cyan));
}

// The setting is kept under the name of each window. One is set beforehand and the other changed
// by a click, and each must leave the other alone.
TEST_P(CaptureTest, EachWindowKeepsItsOwnStretch)
{
    webcamFrame(Qt::green);
    // Written before any window opens, and under the document camera's name, so the webcam window
    // must still start unticked.
    dm->IniDefault->WriteBool("FormCapture2", "Capture_Stretch", true);
    auto webcam = window(Window::Webcam);
    EXPECT_FALSE(webcam->CheckBox1->isChecked());
    EXPECT_FALSE(webcam->Image1->hasScaledContents());
    webcam->CheckBox1->click();
    EXPECT_TRUE(webcam->Image1->hasScaledContents());
    // The default passed here is the opposite of the expected value, so the check cannot pass on a
    // missing key. The reads below that expect false do the same with true.
    EXPECT_TRUE(dm->IniDefault->ReadBool("FormCapture1", "Capture_Stretch", false)) << "written at once";
    // This camera's library is not installed here, yet the window still opens and reads its
    // stretch setting.
    auto camera1 = window(Window::Camera1);
    EXPECT_TRUE(camera1->CheckBox1->isChecked());
    EXPECT_TRUE(camera1->Image1->hasScaledContents());
    camera1->CheckBox1->click();
    EXPECT_FALSE(dm->IniDefault->ReadBool("FormCapture2", "Capture_Stretch", true));
    EXPECT_TRUE(dm->IniDefault->ReadBool("FormCapture1", "Capture_Stretch", false));
}

// 拍摄图片 of the medicine pictures through the registered dialog: in the database the slot's
// PIC, as files a JPEG in the Picture folder recorded by kind of set; closed without saving,
// nothing is stored.
TEST_P(CaptureTest, TheMedicinePicturesTakeAPhotoThroughTheDialog)
{
    webcamFrame(Qt::green);
    // Runs one visit to the camera window: take a photo, save it if asked, and leave. With a file
    // name it also answers the save dialog that appears in file mode.
    const auto take = [&](TFormShowPicture& w, bool save, const QString& file = {}) {
        testkit::onNextModal([save, file](QWidget* d) {
            auto* c = qobject_cast<TFormCapture1*>(d);
            ASSERT_NE(c, nullptr);
            c->tbCapture->click();
            if (save) {
                // The file dialog opens inside the click on save, so its handler must be queued
                // before that click.
                if (!file.isEmpty())
                    testkit::onNextModal([file](QWidget* s) { testkit::acceptFile(qobject_cast<QFileDialog*>(s), file); });
                c->tbSave->click();
            }
            c->tbExit->click();
        });
        // Returns once the camera window is closed, so the caller can check the result on the next
        // line.
        w.btCaptureClick();
    };
    {
        TFormShowPicture w(nullptr, *dm, "Y1", "");
        EXPECT_TRUE(w.btCapture->isEnabled()) << "on once the dialog is registered";
        w.ShowSlot(2);
        // A photo is taken but not saved, which must leave the table empty.
        take(w, false);
        EXPECT_EQ(db::scalar(conn(), "select count(*) from YP_PIC").toInt(), 0);
        take(w, true);
        EXPECT_TRUE(w.SlotHoldsPicture(2));
        EXPECT_FALSE(w.Image1->pixmap().isNull());
        w.reject();
    }
    // Read after the window has closed, so this is the stored picture and not the one held in its
    // slot.
    const QByteArray stored = db::scalar(conn(), "select PIC from YP_PIC where YPBM='Y1' and XH=2").toByteArray();
    const QImage photo = QImage::fromData(stored, "JPEG");
    ASSERT_FALSE(photo.isNull());
    EXPECT_TRUE(near(photo.pixel(5, 5), Qt::green));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from YP_PIC where YPBM='Y1' and PIC is null").toInt(), 1)
        << "slot 1, shown before, written empty with the photo";

    // This setting turns the picture window from storing in the database to storing files, so it
    // must be written before the next window is built.
    dm->IniDefault->WriteInteger("Public", "FS", 1);
    const QString file = QDir(capture::PictureFolder(folder.path())).filePath("Y2-1.JPG");
    {
        TFormShowPicture w(nullptr, *dm, "Y2", "");
        take(w, true, file);
        EXPECT_TRUE(w.SlotHoldsPicture(1));
        w.reject();
    }
    // The file is loaded as an image, which checks in one line that it exists, can be decoded and
    // kept the size of the frame.
    EXPECT_TRUE(QImage(file).size() == QSize(32, 24));
    EXPECT_EQ(db::scalar(conn(), "select FileName from YP_PIC where YPBM='Y2' and XH=1").toString(),
              GetParam() == db::Kind::SQLite ? QFileInfo(file).absoluteFilePath() : QString("Y2-1.JPG"));
}

INSTANTIATE_BOTH_KINDS(CaptureTest);

namespace {

// Runs the application's own windows from their registry, so the way from an empty set to a stored
// picture is tested with the registered dialogs.
class FirstPictureTest : public testkit::WindowTest {
protected:
    void prepare() override
    {
        WindowTest::prepare();
        FormDM = dm.get();
        // The windows, the pickers and the capture dialog are looked up by name later, so they are
        // registered before a test creates anything.
        RegisterMasterDataWindows();
        RegisterPickerWindows();
        capture::RegisterCapture();
    }
    void TearDown() override
    {
        Pickers::Unregister("TCapture");
        WindowTest::TearDown();
    }
    // Writes a cell through the view's model with the edit role, as a finished cell edit does. It
    // is a template because the two windows are different types that share these member names.
    template <class W>
    static void edit(W& w, int row, const char* column, const QVariant& value)
    {
        auto* model = w.DBGridEh1->view()->model();
        model->setData(model->index(row, w.table().rows().columnIndex(column)), value, Qt::EditRole);
    }
    // Qt shortcuts react only in the active window, so the Alt keys below would be lost without
    // waiting for activation.
    static void activate(QWidget& w)
    {
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
};

}  // namespace

// A user's first medicine picture on a new set: a category and a medicine entered in their
// windows, then 药品图片设置 (Alt+5), 拍摄图片 (Space on the button), and in the camera window
// 拍照 (Alt+C), 保存 (Alt+S) and 退出 (Alt+E); the photo is the medicine's first picture in the
// database.
TEST_P(FirstPictureTest, AMedicinesPictureIsTakenFromTheCameraByKeys)
{
    const QString source = capture::WebcamSource(folder.path());
    QDir().mkpath(QFileInfo(source).path());
    // 40 by 30 differs from the other fixture's frame size and is checked again at the end, which
    // shows the photo was not scaled on its way.
    QImage frame(40, 30, QImage::Format_RGB32);
    frame.fill(Qt::green);
    ASSERT_TRUE(frame.save(source, "BMP"));

    std::unique_ptr<QWidget> categoryWindow(WindowRegistry::Create("TFormZL_YPLB", nullptr));
    auto* categories = qobject_cast<TFormZL_YPLB*>(categoryWindow.get());
    ASSERT_NE(categories, nullptr);
    categories->show();
    categories->AddRow();
    edit(*categories, 0, "MC", QStringLiteral("西药"));
    ASSERT_TRUE(categories->Save()) << prompter.texts().join("|").toStdString();
    // The category window is freed before the medicine window is created, so the category must be
    // found from the saved data.
    categoryWindow.reset();

    std::unique_ptr<QWidget> medicineWindow(WindowRegistry::Create("TFormZL_YP", nullptr));
    auto* medicines = qobject_cast<TFormZL_YP*>(medicineWindow.get());
    ASSERT_NE(medicines, nullptr);
    medicines->resize(1000, 600);
    medicines->show();
    activate(*medicines);
    select(*medicines, "01");
    medicines->AddRow();
    const int row = medicines->table().rows().count() - 1;
    // The code is given to the new row before it is saved. It is kept here because the queries
    // below look for the medicine and its picture by it.
    const QString code = medicines->table().rows().value(row, "BM").toString();
    edit(*medicines, row, "MC", QStringLiteral("阿莫西林胶囊"));
    edit(*medicines, row, "TYMC", QStringLiteral("阿莫西林"));
    edit(*medicines, row, "GG", "0.25g");
    // The answer is prepared before the save, which may put a question to the user.
    prompter.answerYes();
    ASSERT_TRUE(medicines->Save()) << prompter.texts().join("|").toStdString();
    ASSERT_EQ(db::scalar(conn(), "select count(*) from BM_YP where BM=:b", {{"b", code}}).toInt(), 1);
    activate(*medicines);
    // The side tools are on the page 增强属性 of the properties the user shows.
    medicines->CheckBox1->click();
    // Looks for the tab page that holds the button. QTabWidget keeps its pages in an inner stack,
    // so a page is recognised by its grandparent being the tab widget. The loop climbs from the
    // button until that fits and brings the page to the front.
    for (QWidget* p = medicines->sideButtons[4]; p; p = p->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr)) {
            tabs->setCurrentWidget(p);
            break;
        }
    // The shortcut of a hidden button does not work, so the test stops here with a clear cause and
    // not later at the key press.
    ASSERT_TRUE(medicines->sideButtons[4]->isVisible());

    // The handlers can only leave themselves on a failed ASSERT, so these flags carry their
    // progress out to the checks after the key press.
    bool held = false, picturesOpened = false, cameraOpened = false;
    testkit::onNextModal([&](QWidget* w) {
        auto* pictures = qobject_cast<TFormShowPicture*>(w);
        ASSERT_NE(pictures, nullptr);
        picturesOpened = true;
        activate(*pictures);
        // Queued from inside the first handler, once the pictures window is open, and before Space
        // opens the camera window.
        testkit::onNextModal([&](QWidget* c) {
            ASSERT_NE(qobject_cast<TFormCapture1*>(c), nullptr);
            cameraOpened = true;
            activate(*c);
            QTest::keyClick(c, Qt::Key_C, Qt::AltModifier);
            QTest::keyClick(c, Qt::Key_S, Qt::AltModifier);
            QTest::keyClick(c, Qt::Key_E, Qt::AltModifier);
        });
        EXPECT_TRUE(pictures->btCapture->isEnabled());
        pictures->btCapture->setFocus();
        // Returns after the camera window has been closed by its own handler, so the next line
        // already sees the saved photo.
        QTest::keyClick(pictures->btCapture, Qt::Key_Space);
        held = pictures->SlotHoldsPicture(1);
        QTest::keyClick(pictures, Qt::Key_Escape);
    });
    // This key press opens the pictures window and does not return until Escape has closed it.
    QTest::keyClick(medicines, Qt::Key_5, Qt::AltModifier);
    ASSERT_TRUE(picturesOpened) << medicines->sideButtons[4]->isVisible() << medicines->sideButtons[4]->isEnabled();
    ASSERT_TRUE(cameraOpened) << prompter.texts().join("|").toStdString();
    EXPECT_TRUE(held);
    const QImage stored = QImage::fromData(
        db::scalar(conn(), "select PIC from YP_PIC where YPBM=:b and XH=1", {{"b", code}}).toByteArray(), "JPEG");
    ASSERT_EQ(stored.size(), QSize(40, 30));
    EXPECT_TRUE(near(stored.pixel(10, 10), Qt::green));
    // Exactly one row: the photo went to slot 1, and no empty slot was written beside it.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from YP_PIC").toInt(), 1);
}

INSTANTIATE_BOTH_KINDS(FirstPictureTest);
