// The qualification and inspection picture windows: the buttons by lock state and pictures, a
// chosen file kept only as a JPEG, the approval stamp on a locked record's view (the stored bytes
// untouched), the certificate kinds' captions and columns, and the inspection window's read-only
// flag, print and registry contract.
#include "GspPictures.h"

#include "DataModuleTest.h"
#include "FakeFerrox.h"
#include "FakePickers.h"
#include "Modal.h"
#include "PdfText.h"
#include "print/CurrentPrinter.h"
#include "print/TablePrint.h"
#include "print/TemplateStore.h"
#include "db/Db.h"
#include "devices/Camera.h"
#include "devices/Capture.h"
#include "devices/CaptureForms.h"
#include "ui/ShowImageForm.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace gsp;

QByteArray jpeg(const QColor& colour)
{
    QImage square(16, 16, QImage::Format_RGB32);
    square.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    square.save(&buffer, "JPG");
    return bytes;
}

// Each slot's buttons as letters: c 拍照, s 选择, b 浏览, d 删除, p 打印; "-" for a disabled one.
QStringList buttons(const TGspPictureForm& w)
{
    QStringList out;
    for (int i = 0; i < w.btCapture.size(); ++i) {
        QString s = QString(w.btCapture[i]->isEnabled() ? "c" : "-") + (w.btChoice[i]->isEnabled() ? "s" : "-") +
                    (w.btBrowse[i]->isEnabled() ? "b" : "-") + (w.btDelete[i]->isEnabled() ? "d" : "-");
        if (i < w.btPrint.size())
            s += w.btPrint[i]->isEnabled() ? "p" : "-";
        out << s;
    }
    return out;
}

QList<QByteArray> viewedWhile(const std::function<void()>& act)
{
    QList<QByteArray> seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&seen] {
        if (auto* viewer = qobject_cast<TFormShowImage*>(QApplication::activeModalWidget()); viewer && viewer->isVisible()) {
            seen << viewer->ImageData();
            viewer->reject();
        }
    });
    poll.start(5);
    act();
    poll.stop();
    return seen;
}

// A format of the inspection picture: the page without any data band (it reads no dataset).
report::ReportTemplate pictureOnly(report::ReportTemplate t)
{
    t.datasets.clear();
    QList<report::Band> kept;
    for (const report::Band& b : t.bands)
        if (b.dataset.isEmpty() && b.kind != report::BandKind::MasterData)
            kept << b;
    t.bands = kept;
    return t;
}

class GspPicturesTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        db::exec(conn(), "insert into GSP_FirstMedicine (YPBM, SHR, PIC1) values ('Y1', :shr, :pic)",
                 {{"shr", QString()}, {"pic", picture}});
        approval = std::make_unique<RowSet>(conn());
        approval->Open("select * from GSP_FirstMedicine where YPBM='Y1'", {}, "GSP_FirstMedicine");
    }
    void lock(bool locked) { approval->setValue(0, "SHR", locked ? QStringLiteral("张三") : QString()); }
    QByteArray picture = jpeg(Qt::blue);
    std::unique_ptr<RowSet> approval;
};

TEST_P(GspPicturesTest, TheButtonsFollowTheLockAndThePictures)
{
    const struct {
        const char* name;
        bool locked;
        bool camera;  // a capture dialog registered
        QString slot0, slot1;
    } states[] = {
        {"unlocked", false, false, "-s--", "-sbd"},
        {"locked", true, false, "----", "--b-"},
        {"unlocked with a camera", false, true, "cs--", "csbd"},
        {"locked with a camera", true, true, "----", "--b-"},
    };
    for (const auto& s : states) {
        std::unique_ptr<testkit::PickerScript> camera;
        if (s.camera)
            camera = std::make_unique<testkit::PickerScript>("TCapture");
        lock(s.locked);
        TFormGSP_OfficialPic w(nullptr, *dm, *approval);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("批文图片"));
        ASSERT_EQ(w.GroupBoxes.size(), 10);
        EXPECT_EQ(w.GroupBoxes[0]->title(), QStringLiteral("  图片1 "));
        EXPECT_EQ(w.btBrowse[1]->property("Tag").toInt(), 1);
        const QStringList b = buttons(w);
        EXPECT_EQ(b[0], s.slot0) << s.name;
        EXPECT_EQ(b[1], s.slot1) << s.name;
        EXPECT_EQ(b[9], s.slot0) << s.name;
    }
    // A deletion needs no question and turns the slot's browse and delete off at once; only the
    // caller's row changes.
    lock(false);
    TFormGSP_OfficialPic w(nullptr, *dm, *approval);
    w.btDelete[1]->click();
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_EQ(buttons(w)[1], "-s--");
    EXPECT_TRUE(approval->value(0, "PIC1").toByteArray().isEmpty());
    EXPECT_EQ(db::scalar(conn(), "select PIC1 from GSP_FirstMedicine").toByteArray(), picture);
}

TEST_P(GspPicturesTest, AChosenFileIsTakenOnlyWhenItIsAJpeg)
{
    QTemporaryDir dir;
    const QString scan = dir.filePath("scan.JPG"), fake = dir.filePath("fake.JPG");
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(scan, "JPG"));
    ASSERT_TRUE(image.save(fake, "PNG"));
    TFormGSP_OfficialPic w(nullptr, *dm, *approval);
    auto choose = [&](int slot, const QString& path) {
        QString offered;
        testkit::onNextModal([&](QWidget* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            offered = dialog->defaultSuffix() + "|" + dialog->nameFilters().join(";");
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(path);
            static_cast<QDialog*>(dialog)->accept();
        });
        w.btChoice[slot]->click();
        return offered;
    };
    EXPECT_EQ(choose(1, fake), "JPG|JPG files (*.JPG)");
    EXPECT_EQ(prompter.texts(), QStringList({"文件[" + fake + "]不是JPG图片，图片没有改变！"}));
    EXPECT_EQ(approval->value(0, "PIC1").toByteArray(), picture);
    EXPECT_FALSE(approval->HasPendingUpdates());
    prompter.clear();
    choose(3, scan);
    EXPECT_TRUE(prompter.texts().isEmpty());
    QFile f(scan);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(approval->value(0, "PIC3").toByteArray(), f.readAll());
    EXPECT_EQ(buttons(w)[3], "-sbd");
}

TEST_P(GspPicturesTest, ALockedViewIsStampedAndTheStoredPictureStaysAsItWas)
{
    QDir().mkpath(folder.file("Picture"));
    folder.writeFile("Picture/已审核.png", "stamp-png");
    testkit::FakeFerrox ferrox(folder.path());
    lock(false);
    {
        TFormGSP_OfficialPic w(nullptr, *dm, *approval);
        EXPECT_EQ(viewedWhile([&] { w.btBrowse[1]->click(); }), QList<QByteArray>({picture}));
        EXPECT_TRUE(ferrox.arguments().isEmpty());
    }
    lock(true);
    {
        TFormGSP_OfficialPic w(nullptr, *dm, *approval);
        EXPECT_EQ(viewedWhile([&] { w.btBrowse[1]->click(); }),
                  QList<QByteArray>({picture + "|stamp|" + QByteArray("stamp-png")}));
    }
    EXPECT_EQ(approval->value(0, "PIC1").toByteArray(), picture);
    // No stamp to put on: the picture unstamped.
    QFile::remove(folder.file("Picture/已审核.png"));
    TFormGSP_OfficialPic w(nullptr, *dm, *approval);
    EXPECT_EQ(viewedWhile([&] { w.btBrowse[1]->click(); }), QList<QByteArray>({picture}));
}

TEST_P(GspPicturesTest, ACertificateKindNamesTheCaptionAndTheColumns)
{
    RowSet pictures(conn());
    pictures.Open("select * from GSP_FirstMedicine where YPBM='Y1'", {}, "GSP_FirstMedicine");
    const struct {
        const char* kind;
        const char* caption;
        const char* column;
    } kinds[] = {{"80", "[随货同行单模板]图片", "PIC801"}, {"1", "[药品经营许可证]图片", "PIC13"},
                 {"10", "[企业年度报告]图片", "PIC101"},   {"11", "[]图片", "PIC111"}};
    for (const auto& k : kinds) {
        TFormGSP_CertificatesPic w(nullptr, *dm, *approval, pictures, QString::fromLatin1(k.kind));
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8(k.caption)) << k.kind;
        ASSERT_EQ(w.btBrowse.size(), 5) << k.kind;
        EXPECT_EQ(w.btBrowse[0]->property("Tag").toInt(), 1) << k.kind;
        EXPECT_EQ(CertificateColumn(QString::fromLatin1(k.kind), k.kind == QByteArray("1") ? 3 : 1),
                  QString::fromLatin1(k.column))
            << k.kind;
    }
}

TEST_P(GspPicturesTest, APictureIsTakenIntoTheSlotsColumnThroughTheCaptureDialog)
{
    db::exec(conn(), "insert into GSP_FirstEnterprisePic (ID) values ('G1')");
    RowSet pictures(conn());
    pictures.Open("select * from GSP_FirstEnterprisePic where ID='G1'", {}, "GSP_FirstEnterprisePic");
    const QByteArray taken = jpeg(Qt::green);
    testkit::PickerScript capture("TCapture");
    capture.act = [&taken](Pickers::Request& r) {
        ASSERT_NE(r.record, nullptr);
        (*r.record)["Picture"] = taken;
    };
    const struct {
        const char* name;
        std::function<std::unique_ptr<TGspPictureForm>()> open;
        int button;
        const char* suffix;
        RowSet* row;
        const char* column;
    } windows[] = {
        {"official slot 1", [&] { return std::make_unique<TFormGSP_OfficialPic>(nullptr, *dm, *approval); }, 1, "1",
         approval.get(), "PIC1"},
        {"certificate kind 80 slot 1",
         [&] { return std::make_unique<TFormGSP_CertificatesPic>(nullptr, *dm, *approval, pictures, "80"); }, 0, "801",
         &pictures, "PIC801"},
    };
    for (const auto& c : windows) {
        lock(false);
        auto w = c.open();
        const QByteArray before = c.row->value(0, c.column).toByteArray();
        // Cancelled: the slot keeps what it held.
        capture.ok = false;
        w->btCapture[c.button]->click();
        EXPECT_EQ(c.row->value(0, c.column).toByteArray(), before) << c.name;
        capture.ok = true;
        w->btCapture[c.button]->click();
        EXPECT_EQ(capture.args.value("Mode").toInt(), 0) << c.name;
        EXPECT_EQ(capture.args.value("Suffix").toString(), QString::fromLatin1(c.suffix)) << c.name;
        EXPECT_EQ(c.row->value(0, c.column).toByteArray(), taken) << c.name;
        EXPECT_EQ(buttons(*w).value(c.button), "csbd") << c.name;
        EXPECT_TRUE(prompter.texts().isEmpty()) << c.name << " " << prompter.texts().join("|").toStdString();
    }
}

TEST_P(GspPicturesTest, TheWorkstationsCameraTakesAnApprovalsPicture)
{
    // The capture dialog itself over the camera simulator's frame.
    const QString source = capture::WebcamSource(dm->ProgramFolder);
    QDir().mkpath(QFileInfo(source).path());
    QImage frame(24, 24, QImage::Format_RGB32);
    frame.fill(Qt::green);
    ASSERT_TRUE(frame.save(source, "BMP"));
    capture::RegisterCapture();
    const auto unregister = qScopeGuard([] { Pickers::Unregister("TCapture"); });
    lock(false);
    TFormGSP_OfficialPic w(nullptr, *dm, *approval);
    ASSERT_TRUE(w.btCapture[0]->isEnabled());
    testkit::onNextModal([](QWidget* d) {
        auto* c = qobject_cast<TFormCapture1*>(d);
        ASSERT_NE(c, nullptr);
        c->tbCapture->click();
        c->tbSave->click();
        c->tbExit->click();
    });
    w.btCapture[0]->click();
    const QByteArray picture = approval->value(0, "PIC0").toByteArray();
    ASSERT_FALSE(picture.isEmpty());
    const QImage shot = QImage::fromData(picture, "JPEG");
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(QColor(shot.pixel(4, 4)).green(), 200);
    EXPECT_EQ(buttons(w)[0], "csbd");
}

TEST_P(GspPicturesTest, TheInspectionWindowIsViewOnlyWithTAndPrintsThroughItsFormat)
{
    RegisterGspPictureWindows();
    QDir().mkpath(folder.file("Picture"));
    folder.writeFile("Picture/已审核.png", "stamp-png");
    testkit::FakeFerrox ferrox(folder.path());
    const struct {
        const char* flag;
        QString slot0, slot2;
    } flags[] = {{"T", "-----", "--b-p"}, {"F", "-s---", "-sbdp"}};
    for (const auto& f : flags) {
        std::unique_ptr<QWidget> w(WindowRegistry::Create("TFormGSP_CheckPic", nullptr, {QString::fromLatin1(f.flag)}));
        ASSERT_NE(w, nullptr);
        w->setProperty("Pictures", QVariantList{QByteArray(), QByteArray(), picture});
        auto& form = static_cast<TFormGSP_CheckPic&>(*w);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("检验报告图片"));
        EXPECT_EQ(buttons(form)[0], f.slot0) << f.flag;
        EXPECT_EQ(buttons(form)[2], f.slot2) << f.flag;
        // An inspection report is viewed as it is, whatever the flag.
        EXPECT_EQ(viewedWhile([&] { form.btBrowse[2]->click(); }), QList<QByteArray>({picture})) << f.flag;
        prompter.clear();
        form.btPrint[2]->click();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("打印格式文件不存在！")}) << f.flag;
    }
    EXPECT_TRUE(ferrox.arguments().isEmpty());
    // The caller reads back what the window holds: a deletion there empties the slot.
    std::unique_ptr<QWidget> w(WindowRegistry::Create("TFormGSP_CheckPic", nullptr, {"F"}));
    w->setProperty("Pictures", QVariantList{picture});
    static_cast<TFormGSP_CheckPic&>(*w).btDelete[0]->click();
    const QVariantList back = w->property("Pictures").toList();
    ASSERT_EQ(back.size(), 10);
    EXPECT_TRUE(back[0].toByteArray().isEmpty());
    WindowRegistry::Unregister("TFormGSP_CheckPic");
}

TEST_P(GspPicturesTest, AnInspectionSlotPrintsThroughTheCheckPicFormat)
{
    QTemporaryDir dir;
    report::CurrentPrinter().outputFile = dir.filePath("out.pdf");
    const auto restore = qScopeGuard([] { report::CurrentPrinter() = report::PrinterChoice(); });
    TablePrintOptions t;
    t.Title = QStringLiteral("检验报告单");
    db::exec(conn(),
             "insert into GSP_BB (ID, ShortName, FullName, FileName, FileData, Preview, AddDate) "
             "values (1, 'CheckPic', '检验报告图片', '', :d, 'F', :t)",
             {{"d", report::TemplateStore::Pack(pictureOnly(TablePrintTemplate(t, {})))},
              {"t", QDateTime(QDate(2026, 1, 1), QTime(0, 0))}});
    TFormGSP_CheckPic w(nullptr, *dm, true);
    EXPECT_FALSE(w.FormatFile.isEmpty());
    w.setPictures({QByteArray(), picture});
    w.btPrint[1]->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("打印完成！")});
    ASSERT_TRUE(QFile::exists(dir.filePath("out.pdf")));
    EXPECT_TRUE(testkit::PdfPageTexts(dir.filePath("out.pdf")).join("\f").contains(QStringLiteral("检验报告单")));
}

INSTANTIATE_BOTH_KINDS(GspPicturesTest);

}  // namespace
