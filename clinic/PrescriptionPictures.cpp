/*
 * Keeps a prescription's pictures as bytes in numbered header columns and shows a group of four
 * buttons for each slot. A click gets its slot from the button's object name; the action checks
 * slot and document again, and one that changes a picture writes the header value and refreshes
 * the buttons. A prescription from the platform source is browsed through a file in the download
 * folder instead of its stored bytes. For reports, a callback answers picture variables from the
 * same header columns.
 */
#include "PrescriptionPictures.h"

#include "GoodsDocument.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/MsgUtils.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPushButton>
#include <QUrl>

namespace clinic {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

bool platformPrescription(const GoodsDocument& d, const PictureOptions& options)
{
    // Both must hold, and CFLY is compared without trimming.
    return options.platformImages && text(d.headerValue(QStringLiteral("CFLY"))) == PlatformSource();
}

}  // namespace

QString PlatformSource() { return QStringLiteral("鹤汀云诊"); }

QString PictureColumn(int slot) { return QStringLiteral("PIC%1").arg(slot); }

QByteArray PictureOf(const GoodsDocument& d, int slot)
{
    // A closed document, a slot out of range and an empty column all come back as an empty array,
    // so callers need only one test.
    if (!d.isOpen() || slot < 1 || slot > kPictureSlots)
        return {};
    return d.headerValue(PictureColumn(slot)).toByteArray();
}

bool IsJpeg(const QByteArray& bytes) { return IsJpegPicture(bytes); }

PictureButtonState PictureButtonsFor(const GoodsDocument& d, int slot, const PictureOptions& options,
                                     bool captureRegistered)
{
    if (!d.isOpen())
        return {};
    PictureButtonState s = PictureSlotButtons(d.locked(), !PictureOf(d, slot).isEmpty(), captureRegistered);
    s.print = false;  // a prescription prints its pictures with the prescription
    // Slot 1 can be browsed on a platform prescription even when PIC1 is empty, because the
    // picture is then the file named in the header.
    s.browse = s.browse || (slot == 1 && platformPrescription(d, options));
    return s;
}

QString PlatformImagePath(const QString& programFolder, const QString& name)
{
    // The name comes from outside: only a file of the download folder itself is ever opened.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(u'/') ||
        name.contains(u'\\') || QDir::isAbsolutePath(name))
        return {};
    // Refuses control characters, such as a line break or a NUL, anywhere in the name.
    for (const QChar c : name)
        if (c.unicode() < 0x20)
            return {};
    // Handed to the desktop's handler: a program or script there would run, so pictures only.
    static const QStringList pictures{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                      QStringLiteral("bmp"), QStringLiteral("pdf")};
    // The suffix is what follows the last dot, in any case: "SCAN.JPG" passes, "a.jpg.exe" counts
    // as "exe" and is refused.
    if (!pictures.contains(QFileInfo(name).suffix(), Qt::CaseInsensitive))
        return {};
    // Only builds the path; whether the file exists is left to the caller.
    return QDir(programFolder).filePath(QStringLiteral("Ferrox/download/") + name);
}

report::VariableCallback WithPictures(const GoodsDocument& d, report::VariableCallback next)
{
    // The document is captured by reference and must outlive the callback, while the next callback
    // is moved in and owned.
    return [&d, next = std::move(next)](const report::VariableRequest& r) -> std::optional<QVariant> {
        for (int n = 1; n <= kPictureSlots; ++n)
            if (r.name.compare(QStringLiteral("Picture%1").arg(n), Qt::CaseInsensitive) == 0) {
                const QByteArray picture = PictureOf(d, n);
                // An empty slot is not answered here: the break leads to the next callback, which
                // may supply the variable itself. Without one the result is none.
                if (!picture.isEmpty())
                    return QVariant(picture);
                break;
            }
        if (next)
            return next(r);
        return std::nullopt;
    };
}

PrescriptionPictures::PrescriptionPictures(TFormDM& dm, GoodsDocument& document, PictureOptions options, QWidget* parent)
    : QWidget(parent), dm_(dm), doc_(document), options_(options)
{
    setObjectName(QStringLiteral("PrescriptionPictures"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    const auto button = [](QWidget* parent, const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, parent);
        // The name must end in the slot number, as clickedSlot reads it back from there.
        b->setObjectName(name);
        // Keeps Enter in a surrounding dialog from pressing one of these buttons.
        b->setAutoDefault(false);
        return b;
    };
    for (int i = 0; i < kPictureSlots; ++i) {
        const QString n = QString::number(i + 1);
        GroupBox[i] = new QGroupBox(QStringLiteral("  图片") + n + QStringLiteral(" "), this);
        GroupBox[i]->setObjectName(QStringLiteral("GroupBox_Pic") + n);
        auto* grid = new QGridLayout(GroupBox[i]);
        btCapture[i] = button(GroupBox[i], QStringLiteral("btCapture") + n, QStringLiteral("拍照"));
        btChoice[i] = button(GroupBox[i], QStringLiteral("btChoice") + n, QStringLiteral("选择"));
        btDelete[i] = button(GroupBox[i], QStringLiteral("btDelete") + n, QStringLiteral("删除"));
        btBrowse[i] = button(GroupBox[i], QStringLiteral("btBrowse") + n, QStringLiteral("浏览"));
        grid->addWidget(btCapture[i], 0, 0);
        grid->addWidget(btChoice[i], 0, 1);
        grid->addWidget(btDelete[i], 1, 0);
        grid->addWidget(btBrowse[i], 1, 1);
        row->addWidget(GroupBox[i]);
        connect(btCapture[i], &QPushButton::clicked, this, &PrescriptionPictures::btCapture1Click);
        connect(btChoice[i], &QPushButton::clicked, this, &PrescriptionPictures::btChoice1Click);
        connect(btDelete[i], &QPushButton::clicked, this, &PrescriptionPictures::btDelete1Click);
        connect(btBrowse[i], &QPushButton::clicked, this, &PrescriptionPictures::btBrowse1Click);
    }
    RefreshPictureButtons();
}

// Nothing in this class's code follows the document by itself, so this must run again after it is
// opened, closed or locked.
void PrescriptionPictures::RefreshPictureButtons()
{
    // Asked on each refresh, so a capture dialog registered later enables the buttons the next
    // time.
    const bool capture = Pickers::Has(QString::fromLatin1(kCaptureDialog));
    for (int i = 0; i < kPictureSlots; ++i) {
        const PictureButtonState s = PictureButtonsFor(doc_, i + 1, options_, capture);
        btCapture[i]->setEnabled(s.capture);
        btChoice[i]->setEnabled(s.choose);
        btDelete[i]->setEnabled(s.remove);
        btBrowse[i]->setEnabled(s.browse);
    }
}

int PrescriptionPictures::clickedSlot() const
{
    const QObject* b = sender();
    // Reads one digit, "btCapture3" giving 3, so slot numbers must stay below 10. Without a sender
    // the 0 fails the range check of every action.
    return b ? b->objectName().right(1).toInt() : 0;
}

bool PrescriptionPictures::editable() const { return doc_.isOpen() && !doc_.locked(); }

void PrescriptionPictures::btCapture1Click() { Capture(clickedSlot()); }
void PrescriptionPictures::btChoice1Click() { Choose(clickedSlot()); }
void PrescriptionPictures::btDelete1Click() { Delete(clickedSlot()); }
void PrescriptionPictures::btBrowse1Click() { Browse(clickedSlot()); }

void PrescriptionPictures::Capture(int n)
{
    // The document may have been locked since the buttons were last refreshed, so the state is
    // tested again here.
    if (n < 1 || n > kPictureSlots || !editable())
        return;
    const QByteArray picture = CapturePicture(this, QString::number(n));
    // An empty result leaves the picture already in the slot.
    if (!picture.isEmpty())
        doc_.setHeaderValue(PictureColumn(n), picture);
    RefreshPictureButtons();
}

void PrescriptionPictures::Choose(int n)
{
    if (n < 1 || n > kPictureSlots || !editable())
        return;
    const QByteArray picture = ChooseJpegFile(this).bytes;
    if (picture.isEmpty())
        return;
    doc_.setHeaderValue(PictureColumn(n), picture);
    RefreshPictureButtons();
}

void PrescriptionPictures::Delete(int n)
{
    if (n < 1 || n > kPictureSlots || !editable())
        return;
    // Writes a null of the byte array type, so the column is emptied and PictureOf finds nothing
    // in the slot.
    doc_.setHeaderValue(PictureColumn(n), QVariant(QMetaType::fromType<QByteArray>()));
    RefreshPictureButtons();
}

void PrescriptionPictures::Browse(int n)
{
    // Being open is enough, so the pictures of a locked prescription can still be viewed.
    if (n < 1 || n > kPictureSlots || !doc_.isOpen())
        return;
    // Goes before the stored bytes: whichever slot was clicked, a platform prescription opens its
    // one file.
    if (platformPrescription(doc_, options_)) {
        browsePlatform();
        return;
    }
    const QByteArray picture = PictureOf(doc_, n);
    if (picture.isEmpty())
        return;
    // Anything but "F" counts as approved, a null or empty SH included. The stamp goes only into
    // the picture shown; the header value is not written.
    const bool approved = text(doc_.headerValue(QStringLiteral("SH"))) != QLatin1String("F");
    ShowImageDataDialog(QStringLiteral("图像"), approved && options_.stampApproved ? StampedPicture(dm_, picture) : picture);
}

void PrescriptionPictures::browsePlatform()
{
    const QString name = text(doc_.headerValue(QStringLiteral("image_files")));
    // Trimming serves this test only; the name is passed on exactly as stored.
    if (name.trimmed().isEmpty())
        return;
    const QString path = PlatformImagePath(dm_.ProgramFolder, name);
    // An empty path means the name was refused, which gets its own message, apart from that for a
    // file that is not there.
    if (path.isEmpty()) {
        ShowMessageInfo(this, QStringLiteral("图片文件名[") + name + QStringLiteral("]不是下载目录中的文件名，不能打开！"));
        return;
    }
    // isFile is also false for a folder of that name, so only an existing file reaches the
    // desktop.
    if (!QFileInfo(path).isFile()) {
        ShowMessageInfo(this, QStringLiteral("文件[") + QDir::toNativeSeparators(path) + QStringLiteral("]不存在"));
        return;
    }
    // The desktop's own viewer for the file; no shell command is built.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace clinic
