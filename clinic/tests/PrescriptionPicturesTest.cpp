// The prescription window's pictures driven through its buttons: the button rule, viewing with and
// without the approval stamp, choosing a file, the platform's image file, deleting, taking a
// picture through the capture dialog and the pictures in the print.
#include "PrescriptionPictures.h"
#include "XS_CF_AddForm.h"

#include "DataModuleTest.h"
#include "FakeFerrox.h"
#include "FakePickers.h"
#include "Modal.h"
#include "OpenedUrls.h"
#include "PdfText.h"
#include "db/Db.h"
#include "devices/Camera.h"
#include "devices/Capture.h"
#include "devices/CaptureForms.h"
#include "print/CurrentPrinter.h"
#include "print/TemplateStore.h"
#include "ui/ShowImageForm.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

using namespace clinic;

QByteArray jpeg(const QColor& colour)
{
    QImage square(32, 32, QImage::Format_RGB32);
    square.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    square.save(&buffer, "JPG");
    return bytes;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the picture viewer showed while act ran: its caption and bytes, each viewer closed at once.
struct Viewed {
    QStringList captions;
    QList<QByteArray> pictures;
};
Viewed viewed(const std::function<void()>& act)
{
    Viewed seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&seen] {
        if (auto* viewer = qobject_cast<TFormShowImage*>(QApplication::activeModalWidget()); viewer && viewer->isVisible()) {
            seen.captions << viewer->windowTitle();
            seen.pictures << viewer->ImageData();
            viewer->reject();
        }
    });
    poll.start(5);
    act();
    poll.stop();
    return seen;
}

// Each slot's buttons as letters: c 拍照, s 选择, d 删除, b 浏览; "-" for a disabled one.
QStringList buttons(const PrescriptionPictures& p)
{
    QStringList slots;
    for (int i = 0; i < kPictureSlots; ++i)
        slots << QString(p.btCapture[i]->isEnabled() ? "c" : "-") + (p.btChoice[i]->isEnabled() ? "s" : "-") +
                     (p.btDelete[i]->isEnabled() ? "d" : "-") + (p.btBrowse[i]->isEnabled() ? "b" : "-");
    return slots;
}

class PrescriptionPicturesTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "0101";
        dm->OperatorDept = "01";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 5, 6);
        sql("insert into BM_BM (BM, MC, FL, LX, QY_FLAG) values ('01', '一店', '*', '自营', 'T')");
    }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& values = {}) { db::exec(conn(), statement, values); }
    // A stored prescription with one line; pictures by slot.
    void store(const QString& id, const QString& sfzt, const QString& sh, const QMap<int, QByteArray>& pictures = {},
               const QString& source = QStringLiteral("本院"))
    {
        sql("insert into CFD_ZB (ID, ZDR, SH, SFZT, XM, XB, BMBM, BMMC, RQ, CFLY) values (:id, '张三', :sh, :sfzt, '病人', '男', '01', '一店', "
            "'2024-05-01 10:00:00', :cfly)",
            {{"id", id}, {"sh", sh}, {"sfzt", sfzt}, {"cfly", source}});
        sql("insert into CFD_MX (ID, XH, NB, YPBM, YPMC, ZL) values (:id, 11, 1, 'Y1', '阿莫西林', 2)", {{"id", id}});
        for (auto it = pictures.begin(); it != pictures.end(); ++it)
            sql(QStringLiteral("update CFD_ZB set PIC%1=:pic where ID=:id").arg(it.key()), {{"pic", it.value()}, {"id", id}});
    }
    std::unique_ptr<TFormXS_CF_Add> open(const QString& id)
    {
        std::unique_ptr<TFormXS_CF_Add> w(TFormXS_CF_Add::CreateFor(nullptr, *dm, nullptr, {}, id, 0));
        w->show();
        return w;
    }
    QByteArray stored(const QString& id, int slot)
    {
        return db::scalar(conn(), QStringLiteral("select PIC%1 from CFD_ZB where ID=:id").arg(slot), {{"id", id}}).toByteArray();
    }
    // Runs the choose button of a slot, the file dialog answered with path; what the dialog offered.
    QString choose(TFormXS_CF_Add& w, int slot, const QString& path)
    {
        QString offered;
        testkit::onNextModal([&](QWidget* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            offered = dialog->defaultSuffix() + "|" + dialog->nameFilters().join(";");
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(path);
            static_cast<QDialog*>(dialog)->accept();
        });
        w.Pictures->btChoice[slot - 1]->click();
        return offered;
    }
    QString stampFile() const { return folder.file("Picture/已审核.png"); }
};

}  // namespace

// The buttons by the review state, the pictures held and the capture dialog; a platform
// prescription's first browse button is on without a picture.
TEST_P(PrescriptionPicturesTest, TheButtonsFollowTheStateAndThePictures)
{
    const QByteArray picture = jpeg(Qt::red);
    const QString platform = PlatformSource();
    const struct {
        const char* id;
        const char* sfzt;
        int slot;  // the slot holding a picture (0: none)
        QString source;
        bool capture;  // a capture dialog registered
        QStringList expected;
    } cases[] = {
        {"B1", "2", 3, "本院", true, {"----", "----", "---b", "----", "----"}},
        {"B2", "1", 3, "本院", true, {"cs--", "cs--", "csdb", "cs--", "cs--"}},
        {"B3", "5", 3, "本院", false, {"-s--", "-s--", "-sdb", "-s--", "-s--"}},
        {"B4", "1", 0, platform, false, {"-s-b", "-s--", "-s--", "-s--", "-s--"}},
        {"B5", "4", 2, platform, false, {"---b", "---b", "----", "----", "----"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::unique_ptr<testkit::PickerScript> capture;
        if (c.capture)
            capture = std::make_unique<testkit::PickerScript>("TCapture");
        QMap<int, QByteArray> pictures;
        if (c.slot)
            pictures.insert(c.slot, picture);
        store(c.id, c.sfzt, "F", pictures, c.source);
        auto w = open(c.id);
        ASSERT_EQ(w->CurrentID(), c.id);
        EXPECT_EQ(buttons(*w->Pictures), c.expected);
        EXPECT_EQ(w->Pictures->GroupBox[2]->title(), QStringLiteral("  图片3 "));
    }
    // The edition without platform images treats a platform prescription as any other.
    auto w = open("B4");
    PrescriptionPictures plain(*dm, w->prescription().document(), {false, false}, nullptr);
    EXPECT_EQ(buttons(plain), QStringList({"-s--", "-s--", "-s--", "-s--", "-s--"}));
    // Nothing open: nothing on.
    PrescriptionPictures none(*dm, w->prescription().document(), {}, nullptr);
    w->prescription().document().Close();
    none.RefreshPictureButtons();
    EXPECT_EQ(buttons(none), QStringList({"----", "----", "----", "----", "----"}));
}

// An unapproved prescription's picture is shown as stored; an approved one's carries the stamp,
// applied by Ferrox to a file of its own in the Picture folder that is gone afterwards; without
// Ferrox, without the stamp file or in the edition without stamps it is shown as stored.
TEST_P(PrescriptionPicturesTest, ViewingShowsTheStampOnlyOnAnApprovedPrescription)
{
    const QByteArray picture = jpeg(Qt::blue);
    store("F1", "1", "F", {{2, picture}});
    store("T1", "4", "T", {{2, picture}});
    QDir().mkpath(folder.file("Picture"));
    const QByteArray stamp = "stamp-png";
    auto viewOf = [&](const QString& id, PictureOptions options = {}) {
        auto w = open(id);
        PrescriptionPictures own(*dm, w->prescription().document(), options, nullptr);
        const Viewed seen = viewed([&] { own.btBrowse[1]->click(); });
        EXPECT_EQ(seen.captions, QStringList({QStringLiteral("图像")}));
        return seen.pictures.value(0);
    };

    // No Ferrox, then no stamp file: the plain picture.
    folder.writeFile("Picture/已审核.png", stamp);
    EXPECT_EQ(viewOf("T1"), picture);
    testkit::FakeFerrox ferrox(folder.path());
    QFile::remove(stampFile());
    EXPECT_EQ(viewOf("T1"), picture);
    EXPECT_TRUE(ferrox.arguments().isEmpty());
    folder.writeFile("Picture/已审核.png", stamp);

    EXPECT_EQ(viewOf("F1"), picture) << "unapproved";
    EXPECT_TRUE(ferrox.arguments().isEmpty());
    EXPECT_EQ(viewOf("T1", {true, false}), picture) << "the edition without stamps";
    EXPECT_TRUE(ferrox.arguments().isEmpty());

    // Approved: the stand-in appends its mark and the stamp to the picture it is given.
    EXPECT_EQ(viewOf("T1"), picture + "|stamp|" + stamp);
    const QStringList args = ferrox.arguments();
    ASSERT_EQ(args.size(), 3);
    EXPECT_EQ(args[0], "-wartermark");
    EXPECT_EQ(QFileInfo(args[1]).absolutePath(), QFileInfo(folder.file("Picture")).absoluteFilePath());
    EXPECT_NE(QFileInfo(args[1]).fileName(), "temp.jpg");
    EXPECT_EQ(args[2], stampFile());
    EXPECT_EQ(QDir(folder.file("Picture")).entryList(QDir::Files), QStringList({QStringLiteral("已审核.png")}))
        << "the stamped copy is removed";
    // The window's own pictures, with the options the ordinary window passes, stamp as well.
    {
        auto w = open("T1");
        const Viewed seen = viewed([&] { w->Pictures->btBrowse[1]->click(); });
        EXPECT_EQ(seen.pictures, QList<QByteArray>({picture + "|stamp|" + stamp}));
        auto unapproved = open("F1");
        EXPECT_EQ(viewed([&] { unapproved->Pictures->btBrowse[1]->click(); }).pictures, QList<QByteArray>({picture}));
    }
    // The stored picture is not touched by viewing.
    EXPECT_EQ(stored("T1", 2), picture);
}

// Only a file that reads as a JPEG image becomes the picture; anything else is told and changes
// nothing. A chosen picture is saved with the prescription and reads back.
TEST_P(PrescriptionPicturesTest, AChosenFileIsKeptOnlyWhenItIsAJpeg)
{
    const QByteArray before = jpeg(Qt::red);
    store("C1", "1", "F", {{2, before}});
    QTemporaryDir dir;
    const QString scan = dir.filePath("scan.JPG"), png = dir.filePath("fake.JPG"), note = dir.filePath("note.JPG");
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(scan, "JPG"));
    ASSERT_TRUE(image.save(png, "PNG"));
    {
        QFile f(note);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    auto w = open("C1");
    GoodsDocument& d = w->prescription().document();
    for (const QString& refused : {png, note}) {
        SCOPED_TRACE(refused.toStdString());
        prompter.clear();
        EXPECT_EQ(choose(*w, 2, refused), "JPG|JPG files (*.JPG)");
        EXPECT_EQ(prompter.texts(), QStringList({"文件[" + refused + "]不是JPG图片，图片没有改变！"}));
        EXPECT_EQ(PictureOf(d, 2), before);
        EXPECT_FALSE(d.HasPendingUpdates());
    }
    // A cancelled dialog changes nothing either.
    testkit::onNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    w->Pictures->btChoice[3]->click();
    EXPECT_TRUE(PictureOf(d, 4).isEmpty());

    prompter.clear();
    choose(*w, 4, scan);
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_EQ(PictureOf(d, 4), fileBytes(scan));
    EXPECT_EQ(buttons(*w->Pictures).value(3), "-sdb");
    ASSERT_TRUE(w->btSave1Click()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(stored("C1", 4), fileBytes(scan));
    EXPECT_EQ(stored("C1", 2), before);
    w.reset();
    auto again = open("C1");
    EXPECT_EQ(PictureOf(again->prescription().document(), 4), fileBytes(scan));
    EXPECT_EQ(viewed([&] { again->Pictures->btBrowse[3]->click(); }).pictures, QList<QByteArray>({fileBytes(scan)}));
}

// A platform prescription opens the platform's image file from Ferrox's download folder with the
// desktop's viewer, whatever slot is browsed; an empty name does nothing, a missing file is told,
// and a name that is not a plain file name or not a picture's is refused without opening anything.
TEST_P(PrescriptionPicturesTest, APlatformPrescriptionOpensOnlyItsDownloadedImage)
{
    testkit::OpenedUrls opened({QStringLiteral("file")});
    const QString download = folder.file("Ferrox/download");
    QDir().mkpath(download);
    folder.writeFile("Ferrox/download/rx2.jpg", jpeg(Qt::red));
    for (const char* name : {"c.JPG", "d.Pdf", "x.exe", "a.sh", "b.desktop", "rx3", "rx2.jpg.sh"})
        folder.writeFile(QStringLiteral("Ferrox/download/") + name, "x");
    folder.writeFile("Ferrox/secret.jpg", jpeg(Qt::red));
    const QString refused = QStringLiteral("]不是下载目录中的文件名，不能打开！");
    const struct {
        const char* id;
        QString name;
        int slot;
        QString message;  // empty: none
        QString file;     // the file opened (empty: none)
    } cases[] = {
        {"H1", "", 1, "", ""},
        {"H2", "rx1.jpg", 1, "文件[" + QDir(download).filePath("rx1.jpg") + "]不存在", ""},
        {"H3", "rx2.jpg", 1, "", QDir(download).filePath("rx2.jpg")},
        {"H4", "rx2.jpg", 3, "", QDir(download).filePath("rx2.jpg")},
        {"H5", "../secret.jpg", 1, "图片文件名[../secret.jpg" + refused, ""},
        {"H6", folder.file("Ferrox/secret.jpg"), 1, "图片文件名[" + folder.file("Ferrox/secret.jpg") + refused, ""},
        {"H7", "sub/rx2.jpg", 1, "图片文件名[sub/rx2.jpg" + refused, ""},
        {"H8", "..", 1, "图片文件名[.." + refused, ""},
        {"H9", "..\\secret.jpg", 1, "图片文件名[..\\secret.jpg" + refused, ""},
        // Only pictures go to the desktop's handler: a program or script there would run.
        {"H10", "x.exe", 1, "图片文件名[x.exe" + refused, ""},
        {"H11", "a.sh", 1, "图片文件名[a.sh" + refused, ""},
        {"H12", "b.desktop", 1, "图片文件名[b.desktop" + refused, ""},
        {"H13", "rx3", 1, "图片文件名[rx3" + refused, ""},
        {"H14", "rx2.jpg.sh", 1, "图片文件名[rx2.jpg.sh" + refused, ""},
        {"H15", "c.JPG", 1, "", QDir(download).filePath("c.JPG")},
        {"H16", "d.Pdf", 1, "", QDir(download).filePath("d.Pdf")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        store(c.id, "1", "F", {{1, jpeg(Qt::blue)}, {3, jpeg(Qt::blue)}}, PlatformSource());
        sql("update CFD_ZB set image_files=:name where ID=:id", {{"name", c.name}, {"id", c.id}});
        auto w = open(c.id);
        EXPECT_TRUE(w->Pictures->btBrowse[0]->isEnabled());
        opened.urls.clear();
        prompter.clear();
        const Viewed seen = viewed([&] { w->Pictures->Browse(c.slot); });
        EXPECT_TRUE(seen.pictures.isEmpty()) << "the stored pictures are not shown";
        EXPECT_EQ(prompter.texts(), c.message.isEmpty() ? QStringList() : QStringList({c.message}));
        if (!c.message.isEmpty()) {
            EXPECT_EQ(prompter.last().caption, QStringLiteral("提示信息"));
        }
        EXPECT_EQ(opened.urls, c.file.isEmpty() ? QList<QUrl>() : QList<QUrl>({QUrl::fromLocalFile(c.file)}));
    }
}

// Deleting asks nothing and empties the slot in the window only: leaving without saving (the
// question answered Yes) keeps the stored picture; a save writes the slot empty.
TEST_P(PrescriptionPicturesTest, ADeletedPictureIsGoneOnlyOnceSaved)
{
    const QByteArray picture = jpeg(Qt::red);
    store("D1", "1", "F", {{1, picture}, {5, picture}});
    auto w = open("D1");
    GoodsDocument& d = w->prescription().document();
    EXPECT_FALSE(d.HasPendingUpdates());
    prompter.clear();
    w->Pictures->btDelete[0]->click();
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_TRUE(PictureOf(d, 1).isEmpty());
    EXPECT_EQ(buttons(*w->Pictures).value(0), "-s--");
    EXPECT_TRUE(d.HasPendingUpdates());
    prompter.answerYes();
    w->reject();
    EXPECT_EQ(prompter.texts(), QStringList({"数据还没有保存，您确信要退出吗？"}));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(stored("D1", 1), picture);

    auto again = open("D1");
    again->Pictures->btDelete[4]->click();
    ASSERT_TRUE(again->btSave1Click()) << prompter.texts().join("|").toStdString();
    EXPECT_TRUE(db::scalar(conn(), "select PIC5 from CFD_ZB where ID='D1'").isNull());
    EXPECT_EQ(stored("D1", 1), picture);
}

// The capture dialog is asked for the slot; the picture it hands back becomes the slot's, a
// cancelled capture, one without bytes or one that is not a JPEG changes nothing.
TEST_P(PrescriptionPicturesTest, APictureIsTakenThroughTheCaptureDialog)
{
    store("K1", "1", "F");
    const QByteArray taken = jpeg(Qt::green);
    testkit::PickerScript capture("TCapture");
    QByteArray handed = taken;
    capture.act = [&handed](Pickers::Request& r) {
        ASSERT_NE(r.record, nullptr);
        (*r.record)["Picture"] = handed;
    };
    auto w = open("K1");
    GoodsDocument& d = w->prescription().document();
    capture.ok = false;
    w->Pictures->btCapture[3]->click();
    handed.clear();
    capture.ok = true;
    w->Pictures->btCapture[3]->click();
    EXPECT_EQ(capture.runs, 2);
    EXPECT_TRUE(PictureOf(d, 4).isEmpty());
    EXPECT_FALSE(d.HasPendingUpdates());
    EXPECT_EQ(prompter.count(), 0);

    // Bytes that are not a JPEG are told and kept out of the slot, as a chosen file's are.
    QImage square(16, 16, QImage::Format_RGB32);
    square.fill(Qt::yellow);
    const QList<QByteArray> notJpeg{[&] {
                                        QByteArray png;
                                        QBuffer buffer(&png);
                                        buffer.open(QIODevice::WriteOnly);
                                        square.save(&buffer, "PNG");
                                        return png;
                                    }(),
                                    QByteArray("not a picture")};
    for (const QByteArray& bytes : notJpeg) {
        prompter.clear();
        handed = bytes;
        w->Pictures->btCapture[3]->click();
        EXPECT_EQ(prompter.texts(), QStringList({QStringLiteral("拍摄的图片不是JPG图片，图片没有改变！")}));
        EXPECT_TRUE(PictureOf(d, 4).isEmpty());
        EXPECT_FALSE(d.HasPendingUpdates());
    }

    handed = taken;
    w->Pictures->btCapture[3]->click();
    EXPECT_EQ(capture.args.value("Mode").toInt(), 0);
    EXPECT_EQ(capture.args.value("Suffix").toString(), "4");
    EXPECT_EQ(PictureOf(d, 4), taken);
    EXPECT_EQ(buttons(*w->Pictures).value(3), "csdb");
    ASSERT_TRUE(w->btSave1Click()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(stored("K1", 4), taken);
}

// The print fills the image objects named Picture1 … Picture5 with the pictures held; an empty
// slot leaves the template's own picture.
TEST_P(PrescriptionPicturesTest, ThePrintShowsThePicturesByName)
{
    store("P1", "4", "T", {{1, jpeg(Qt::red)}});
    auto image = [](double x, const QString& name, const QByteArray& own) {
        report::ReportObject o;
        o.kind = report::ObjectKind::Image;
        o.rect = QRectF(x, 0, 40, 40);
        o.text = name;
        o.image = own;
        return o;
    };
    report::ReportTemplate t;
    report::Band title;
    title.kind = report::BandKind::Title;
    title.height = 50;
    title.objects = {image(0, "[Picture1]", {}), image(60, "[Picture2]", jpeg(Qt::blue))};
    t.bands << title;
    QTemporaryDir dir;
    const QString format = dir.filePath("CFD.frf");
    report::TemplateStore::SaveFile(format, t);
    sql("update GG_PZ set FileName='CFD.frf', FileData=:data, AddDate=:at, Preview='F' where ShortName='CFD'",
        {{"data", fileBytes(format)}, {"at", QDateTime(QDate(2024, 5, 1), QTime(8, 0))}});
    const report::PrinterChoice before = report::CurrentPrinter();
    report::CurrentPrinter().outputFile = dir.filePath("rx.pdf");
    auto w = open("P1");
    prompter.clear();
    w->btPrintClick();
    report::CurrentPrinter() = before;
    ASSERT_EQ(prompter.texts(), QStringList({"打印完成！"}));
    testkit::RunTool("pdftoppm", {"-r", "50", "-png", "-singlefile", dir.filePath("rx.pdf"), dir.filePath("page")});
    const QImage page(dir.filePath("page.png"));
    ASSERT_FALSE(page.isNull());
    // The page's margins are 10 mm; the objects' middles at 20 and 80 mm across, 20 mm down.
    auto at = [&](double xMm, double yMm) { return page.pixelColor(int((xMm + 10) / 25.4 * 50), int((yMm + 10) / 25.4 * 50)); };
    const QColor first = at(20, 20), second = at(80, 20);
    EXPECT_TRUE(first.red() > 200 && first.green() < 60 && first.blue() < 60) << first.name().toStdString();
    EXPECT_TRUE(second.blue() > 200 && second.red() < 60 && second.green() < 60) << second.name().toStdString();
}

// The registered capture dialog over the workstation's webcam: the photo saved there becomes the
// slot's JPEG, written with the prescription.
TEST_P(PrescriptionPicturesTest, APhotoOfTheWebcamBecomesTheSlotsPicture)
{
    FormDM = dm.get();
    store("K3", "1", "F");
    const QString source = capture::WebcamSource(dm->ProgramFolder);
    QDir().mkpath(QFileInfo(source).path());
    QImage frame(24, 24, QImage::Format_RGB32);
    frame.fill(Qt::green);
    ASSERT_TRUE(frame.save(source, "BMP"));
    capture::RegisterCapture();
    const auto unregister = qScopeGuard([] { Pickers::Unregister("TCapture"); });
    auto w = open("K3");
    ASSERT_TRUE(w->Pictures->btCapture[1]->isEnabled());
    testkit::onNextModal([](QWidget* d) {
        auto* c = qobject_cast<TFormCapture1*>(d);
        ASSERT_NE(c, nullptr);
        c->tbCapture->click();
        c->tbSave->click();
        c->tbExit->click();
    });
    w->Pictures->btCapture[1]->click();
    const QByteArray picture = PictureOf(w->prescription().document(), 2);
    ASSERT_TRUE(IsJpeg(picture));
    EXPECT_GT(QColor(QImage::fromData(picture, "JPEG").pixel(4, 4)).green(), 200);
    ASSERT_TRUE(w->btSave1Click()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(stored("K3", 2), picture);
}

INSTANTIATE_BOTH_KINDS(PrescriptionPicturesTest);

// The veterinary window shows its stored pictures as they are, approved or not, and knows no
// platform image.
TEST_P(PrescriptionPicturesTest, TheVeterinaryWindowShowsItsPicturesUnstamped)
{
    const QByteArray picture = jpeg(Qt::green);
    store("V1", "4", "T", {{2, picture}}, QStringLiteral("鹤汀云诊"));
    QDir().mkpath(folder.file("Picture"));
    folder.writeFile("Picture/已审核.png", "stamp-png");
    testkit::FakeFerrox ferrox(folder.path());
    std::unique_ptr<TFormXS_CF_Add> w(
        TFormXS_CF_Add::CreateFor(nullptr, *dm, nullptr, {}, "V1", 0, PrescriptionEdition::Veterinary));
    w->show();
    EXPECT_EQ(buttons(*w->Pictures), QStringList({"----", "---b", "----", "----", "----"}));
    const Viewed seen = viewed([&] { w->Pictures->btBrowse[1]->click(); });
    EXPECT_EQ(seen.pictures, QList<QByteArray>({picture}));
    EXPECT_TRUE(ferrox.arguments().isEmpty());
}
