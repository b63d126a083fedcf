// The medicine's pictures on both kinds: browsing stores nothing but the side row, a picture chosen
// for slot 3 after browsing slot 2 also writes slots 1 and 2 empty, the stock in the caption by right,
// deleting a slot shows the one before, a file from outside the Picture folder survives its row's
// deletion, and the file name a chosen file leaves by kind of set; the window opened through the
// data module's wrapper as the medicine windows open it.
#include "ShowPictureForm.h"

#include "DataModuleTest.h"
#include "Modal.h"

#include "base/IniFile.h"
#include "db/Db.h"
#include "lists/Pickers.h"
#include "ui/MsgUtils.h"
#include "PickerWindows.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace masterdata::pictures;

namespace {

// Encoding the same colour twice gives the same bytes, so a test can compare a stored PIC with a
// fresh jpeg(Qt::red) instead of keeping the first array.
QByteArray jpeg(QColor colour)
{
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 75);
    return bytes;
}

// Missing parent folders are made first, because opening a file for writing does not create them.
// A failed ASSERT_TRUE ends this helper alone; the calling test runs on with the failure recorded.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class PicturesTest : public testkit::DataModuleTest {
protected:
    // FormDM has to point at the fixture's data module for the wrapper test, where ShowDrugPicture
    // is called without one. The tables are emptied so that rows(), which counts across all
    // medicines, starts from 0.
    void prepare() override
    {
        DataModuleTest::prepare();
        FormDM = dm.get();
        for (const char* t : {"YP_PIC", "YP_FB", "KC_KCDTB"})
            db::exec(conn(), QString("delete from ") + t);
        // Department 01 holds Y1 in two batches, 3 + 4 = 7, and department 02 holds 9. The
        // caption's 7.00 thus shows that batches are added up and the other department is left
        // out; all three together would give 16.
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL) values "
                         "('01', 'W', 'Y1', 'p1', 'r1', 3), ('01', 'W', 'Y1', 'p2', 'r2', 4), ('02', 'W', 'Y1', 'p1', 'r1', 9)");
    }
    // With this set, a chosen picture is recorded by its FileName and PIC stays null. Both tests
    // that use it call it before they construct the window.
    void useFiles() { dm->IniDefault->WriteInteger("Public", "FS", 1); }
    // The condition is pasted into the SQL as it stands, so it must be a complete expression; the
    // default 1=1 counts the whole table.
    int rows(const QString& where = "1=1")
    {
        return db::scalar(conn(), "select count(*) from YP_PIC where " + where).toInt();
    }
    // Chooses the file in the window's file dialog.
    static void choose(TFormShowPicture& w, const QString& path)
    {
        // The handler is set before the click, since the click opens the modal dialog and the test
        // gets no turn until that is closed. The path is captured by value.
        testkit::onNextModal([path](QWidget* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            testkit::acceptFile(dialog, path);
        });
        w.btChoice->click();
    }
    QString pictureFolder() const { return PictureFolder(dm->ProgramFolder); }
    // A folder apart from the Picture folder, for files the window must treat as foreign; it is
    // removed together with the fixture.
    QTemporaryDir elsewhere;
};

}  // namespace

TEST_P(PicturesTest, BrowsingStoresNoPictureRowsAndTheSideRowWithTheIndicationsAtClosing)
{
    {
        TFormShowPicture w(nullptr, *dm, "Y1", "");
        EXPECT_EQ(w.windowTitle(), "药品图片(例)") << "no department: no stock";
        EXPECT_EQ(w.currentSlot(), 1);
        EXPECT_EQ(w.Image1->text(), "无图片(例)");
        EXPECT_FALSE(w.btCapture->isEnabled()) << "no capture dialog registered";
        EXPECT_GE(w.width(), 512);
        EXPECT_GE(w.height(), 445);
        // Slots count from 1 but the RadioButton array from 0, so RadioButton[2] is slot 3. The
        // walk ends on the last slot, which is why currentSlot() is 5 afterwards.
        for (int n = 1; n <= kSlots; ++n)
            w.RadioButton[n - 1]->click();
        EXPECT_EQ(w.currentSlot(), 5);
        // The text is stored although the window is left through reject(): the side row does not
        // depend on an accepting close.
        w.DBMemo1->setPlainText("清热解毒");
        w.reject();
    }
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(db::scalar(conn(), "select YT from YP_FB where YPBM='Y1'").toString(), "清热解毒");

    // The stock of the department in the caption; 无 for none.
    TFormShowPicture stocked(nullptr, *dm, "Y1", "01");
    EXPECT_EQ(stocked.windowTitle(), "药品图片(例) - 库存数量:7.00");
    // Department 03 has no stock rows at all, and the caption then says 无 rather than 0.00. The
    // memo also shows that the text saved by the first window is read back by a later one.
    TFormShowPicture none(nullptr, *dm, "Y1", "03");
    EXPECT_EQ(none.windowTitle(), "药品图片(例) - 库存数量:无");
    EXPECT_EQ(none.DBMemo1->toPlainText(), "清热解毒");
}

TEST_P(PicturesTest, AChosenPictureForSlotThreeAfterBrowsingTwoWritesTheSlotsShownEmpty)
{
    const QString file = elsewhere.filePath("box.jpg");
    writeFile(file, jpeg(Qt::red));
    TFormShowPicture w(nullptr, *dm, "Y1", "");
    w.RadioButton[1]->click();
    w.RadioButton[2]->click();
    choose(w, file);
    // The slots shown before (1 at opening, then 2) go with it, without a picture.
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(rows("PIC is null and XH in (1, 2)"), 2);
    // The bytes must equal the file's exactly, so a picture is stored as it was read and not
    // encoded again.
    EXPECT_EQ(db::scalar(conn(), "select PIC from YP_PIC where YPBM='Y1' and XH=3").toByteArray(), jpeg(Qt::red));
    EXPECT_TRUE(w.SlotHoldsPicture(3));
    EXPECT_FALSE(w.SlotHoldsPicture(2));
    // Blue marks a slot that holds a picture, not one that merely has a row: slot 2 has just got
    // its empty row and must not turn blue.
    EXPECT_EQ(w.RadioButton[2]->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_NE(w.RadioButton[1]->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_FALSE(w.Image1->pixmap().isNull());

    // A file that is no JPEG changes nothing.
    const QString text = elsewhere.filePath("note.JPG");
    writeFile(text, "not a picture");
    choose(w, text);
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_EQ(db::scalar(conn(), "select PIC from YP_PIC where YPBM='Y1' and XH=3").toByteArray(), jpeg(Qt::red));
}

TEST_P(PicturesTest, DeletingShowsTheSlotBeforeAndRemovesOnlyAFileOfThePictureFolder)
{
    useFiles();
    // Row 2 has a null FileName, so its picture is found through the default name built from code
    // and slot, here Y1-2.JPG.
    const QString own = QDir(pictureFolder()).filePath("Y1-2.JPG");
    writeFile(own, jpeg(Qt::green));
    // This name follows the default pattern for slot 3 as well, so it is the folder, not the name,
    // that spares the file from deletion.
    const QString foreign = elsewhere.filePath("Y1-3.JPG");
    writeFile(foreign, jpeg(Qt::blue));
    db::exec(conn(), "insert into YP_PIC (YPBM, XH, FileName) values ('Y1', 2, null), ('Y1', 3, :f)", {{"f", foreign}});

    TFormShowPicture w(nullptr, *dm, "Y1", "");
    EXPECT_TRUE(w.SlotHoldsPicture(2)) << "the default name in the Picture folder";
    EXPECT_TRUE(w.SlotHoldsPicture(3));
    // The window opens on slot 1, which has no picture, so the click must end before the question
    // is asked.
    w.btDelete->click();
    EXPECT_EQ(prompter.count(), 0) << "slot 1 holds nothing";
    w.RadioButton[2]->click();
    prompter.answerNo();
    w.btDelete->click();
    EXPECT_EQ(prompter.texts(), QStringList{"您确信要删除该图片吗?"});
    EXPECT_EQ(prompter.last().caption, "提示：");
    // DefaultButton2 puts the focus on No, so a hasty Enter keeps the picture.
    EXPECT_EQ(prompter.last().flags, unsigned(mb::YesNo | mb::DefaultButton2));
    EXPECT_EQ(rows("XH=3"), 1);

    prompter.answerYes();
    w.btDelete->click();
    EXPECT_EQ(rows("XH=3"), 0);
    EXPECT_TRUE(QFile::exists(foreign)) << "a file from elsewhere stays";
    EXPECT_EQ(w.currentSlot(), 2);
    EXPECT_TRUE(w.RadioButton[1]->isChecked());
    // Slot 2 is really loaded after the deletion, from its file in the Picture folder, and not
    // just marked as current.
    EXPECT_FALSE(w.Image1->pixmap().isNull());

    prompter.answerYes();
    w.btDelete->click();
    EXPECT_EQ(rows("XH=2"), 0);
    // The row named no file, yet the file goes: deletion resolves the default name just as display
    // does.
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_EQ(w.currentSlot(), 1);
}

TEST_P(PicturesTest, AChosenFileIsRecordedByFullPathOnAFileSetAndByNameOnAServer)
{
    useFiles();
    const QString file = elsewhere.filePath("shot.JPG");
    writeFile(file, jpeg(Qt::yellow));
    TFormShowPicture w(nullptr, *dm, "Y1", "");
    choose(w, file);
    const QString recorded = db::scalar(conn(), "select FileName from YP_PIC where YPBM='Y1' and XH=1").toString();
    // SQLite is the file set here. The full path works there from any folder, while a server gets
    // the bare name, which resolves to Picture/shot.JPG; no such file exists in this test, so the
    // slot counts as empty.
    const bool fileSet = GetParam() == db::Kind::SQLite;
    EXPECT_EQ(recorded, fileSet ? QFileInfo(file).absoluteFilePath() : QString("shot.JPG"));
    EXPECT_TRUE(QFile::exists(file));
    // On a server the name is looked for in the Picture folder only.
    EXPECT_EQ(w.SlotHoldsPicture(1), fileSet);
    EXPECT_TRUE(db::scalar(conn(), "select PIC from YP_PIC where YPBM='Y1' and XH=1").isNull());
}

TEST_P(PicturesTest, TheFileRules)
{
    const QString root = "/opt/shop";
    // Three rules in turn: an empty name becomes code-slot.JPG in the Picture folder, a bare name
    // is looked for in that folder, and a path with a drive is kept whole with its backslashes
    // turned into slashes.
    EXPECT_EQ(PictureFile(root, "Y1", 4, ""), "/opt/shop/Picture/Y1-4.JPG");
    EXPECT_EQ(PictureFile(root, "Y1", 4, "a.jpg"), "/opt/shop/Picture/a.jpg");
    EXPECT_EQ(PictureFile(root, "Y1", 4, "D:\\pics\\a.jpg"), "D:/pics/a.jpg");
    writeFile(QDir(pictureFolder()).filePath("in.JPG"), "x");
    EXPECT_TRUE(InPictureFolder(dm->ProgramFolder, QDir(pictureFolder()).filePath("in.JPG")));
    EXPECT_FALSE(InPictureFolder(dm->ProgramFolder, elsewhere.filePath("in.JPG")));
    // This path begins with the Picture folder's own path but leads to its parent. A comparison of
    // prefixes would accept it, so the path has to be resolved first.
    EXPECT_FALSE(InPictureFolder(dm->ProgramFolder, QDir(pictureFolder()).filePath("../in.JPG")));
}

TEST_P(PicturesTest, TheDataModulesWrapperOpensThePicturesAndTheViewerKeepsItsSize)
{
    RegisterPickerWindows();
    db::exec(conn(), "insert into YP_PIC (YPBM, XH, PIC) values ('Y1', 1, :p)", {{"p", jpeg(Qt::red)}});
    QString title;
    bool shown = false;
    // The handler runs inside ShowDrugPicture, while title and shown are still alive, so capturing
    // by reference is fine. It must close the window, or the call would not return. If no window
    // opened, title would stay empty and the check below would fail.
    testkit::onNextModal([&](QWidget* w) {
        auto* pictures = qobject_cast<TFormShowPicture*>(w);
        ASSERT_NE(pictures, nullptr);
        title = w->windowTitle();
        shown = !pictures->Image1->pixmap().isNull();
        pictures->btExit->click();
    });
    ShowDrugPicture(nullptr, "Y1", "01");
    EXPECT_EQ(title, "药品图片(例) - 库存数量:7.00");
    EXPECT_TRUE(shown);
    EXPECT_EQ(rows(), 1);

    testkit::onNextModal([&](QWidget* w) {
        ASSERT_NE(qobject_cast<TFormShowPic*>(w), nullptr);
        EXPECT_EQ(w->windowTitle(), "图像");
        EXPECT_FALSE(qobject_cast<TFormShowPic*>(w)->Image1->pixmap().isNull());
        // The size is changed before the close because the viewer writes its width and height to
        // the settings, which are read back below.
        w->resize(700, 500);
        static_cast<QDialog*>(w)->reject();
    });
    Pickers::Request request;
    request.args = {{"Picture", jpeg(Qt::red)}};
    Pickers::Run("TFormShowPic", request);
    EXPECT_EQ(dm->IniDefault->ReadInteger("FormShowPic", "width", 0), 700);
    EXPECT_EQ(dm->IniDefault->ReadInteger("FormShowPic", "height", 0), 500);
}

// The viewer shows any picture Qt reads: the prescription's stamped picture comes back as PNG.
// Registered, it is the window the core's picture page opens.
TEST_P(PicturesTest, TheViewerShowsJpegAndPngAndStandsInForThePicturePage)
{
    RegisterPickerWindows();
    QImage square(16, 12, QImage::Format_RGB32);
    square.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    square.save(&buffer, "PNG");
    const struct {
        const char* kind;
        QByteArray bytes;
        bool shown;
    } cases[] = {{"JPEG", jpeg(Qt::green), true}, {"PNG", png, true}, {"none", QByteArray("not a picture"), false}};
    for (const auto& c : cases) {
        QString title, text;
        QImage shown;
        // The handler serves the next modal window only, so each case sets its own.
        testkit::onNextModal([&](QWidget* w) {
            auto* v = qobject_cast<TFormShowPic*>(w);
            ASSERT_NE(v, nullptr);
            title = w->windowTitle();
            shown = v->Image1->pixmap().toImage();
            text = v->Image1->text();
            static_cast<QDialog*>(w)->reject();
        });
        ShowImageDataDialog(QStringLiteral("图像"), c.bytes);
        EXPECT_EQ(title, "图像") << c.kind;
        EXPECT_EQ(!shown.isNull(), c.shown) << c.kind;
        if (c.shown) {
            // JPEG is lossy, so the green is tested against a threshold instead of for equality
            // with 255. Pixel (4, 4) lies well inside the 16 by 12 square.
            EXPECT_GT(QColor(shown.pixel(4, 4)).green(), 200) << c.kind;
        } else {
            EXPECT_EQ(text, "无图片(例)");
        }
    }
}

// Runs each TEST_P above on both database kinds; GetParam() tells a test which one it has.
INSTANTIATE_BOTH_KINDS(PicturesTest);
