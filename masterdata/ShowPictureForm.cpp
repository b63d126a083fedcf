/*
 * Holds the numbered pictures of one medicine in a row set and moves them between the database or
 * picture files and an image label. The slot buttons, the constructor and a finished capture or
 * deletion all go through ShowSlot, which makes sure the shown slot has a row; the capture and
 * choice handlers rely on that row. rowOf turns a slot number into a row and fileOf turns a row
 * into a path, so both storage kinds share the same handlers. Picture changes go out through save
 * at once, while the indications wait in their memo until done. The second window only displays
 * bytes it is given.
 */
#include "ShowPictureForm.h"

#include "base/IniFile.h"
#include "db/Db.h"
#include "devices/Camera.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/GridSetup.h"
#include "ui/MsgUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace masterdata::pictures {

QString PictureFolder(const QString& programFolder) { return capture::PictureFolder(programFolder); }

QString PictureFile(const QString& programFolder, const QString& drugCode, int slot, const QString& fileName)
{
    QString name = fileName.trimmed();
    if (name.isEmpty())
        name = drugCode + QLatin1Char('-') + QString::number(slot) + QStringLiteral(".JPG");
    // Backslashes are turned first so that the test for a folder part needs to know one separator
    // only: "old\a.jpg" becomes "old/a.jpg" and is returned without the Picture folder, while
    // "a.jpg" is placed in it.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!name.contains(QLatin1Char('/')))
        return QDir(PictureFolder(programFolder)).filePath(name);
    return name;
}

bool InPictureFolder(const QString& programFolder, const QString& path)
{
    // Canonical paths resolve links and ".." parts, so two spellings of one folder compare equal.
    // A path that does not exist gives an empty text; without the isEmpty test a missing Picture
    // folder would equal any other missing folder. Only the direct parent counts, so a file in
    // Picture/old is refused.
    const QString folder = QFileInfo(PictureFolder(programFolder)).canonicalFilePath();
    const QString dir = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    return !folder.isEmpty() && dir == folder;
}

QString RecordedFileName(const QString& chosenPath, bool fileSet) { return capture::RecordedFileName(chosenPath, fileSet); }

}  // namespace masterdata::pictures

using namespace masterdata::pictures;

namespace {

const QString kPictureSection = QStringLiteral("FormShowPicture");
const QString kPicSection = QStringLiteral("FormShowPic");

QSize storedSize(TFormDM& dm, const QString& section)
{
    int w = 0, h = 0;
    if (dm.IniDefault) {
        w = dm.IniDefault->ReadInteger(section, QStringLiteral("width"), 0);
        h = dm.IniDefault->ReadInteger(section, QStringLiteral("height"), 0);
    }
    // A missing setting or settings file leaves 0, so the lower limit is also the default: a
    // stored 300 x 600 opens as 512 x 600.
    return {std::max(w, 512), std::max(h, 445)};
}

void storeSize(TFormDM& dm, const QString& section, const QSize& size)
{
    if (!dm.IniDefault)
        return;
    dm.IniDefault->WriteInteger(section, QStringLiteral("width"), size.width());
    dm.IniDefault->WriteInteger(section, QStringLiteral("height"), size.height());
}

// The medicine's slots hold JPEG; the viewer shows any picture Qt reads (a stamped prescription
// picture comes back as PNG).
void showJpeg(QLabel* label, const QByteArray& bytes, const char* format = "JPEG")
{
    // Empty and undecodable bytes both give a null image, so callers can pass a null PIC or the
    // result of a failed read without testing it.
    const QImage image = QImage::fromData(bytes, format);
    if (image.isNull()) {
        label->setPixmap({});
        label->setText(QStringLiteral("无图片(例)"));
        return;
    }
    // The text is cleared before the pixmap is set. A QLabel holds one or the other, and setText
    // afterwards would drop the picture.
    label->setText({});
    label->setPixmap(QPixmap::fromImage(image));
}

QLabel* imageLabel(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("Image1"));
    l->setAlignment(Qt::AlignCenter);
    l->setScaledContents(true);
    // The label would otherwise ask for at least the pixmap's own size; this lets the window
    // become smaller than the picture.
    l->setMinimumSize(1, 1);
    return l;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty array as an empty file, which showJpeg
    // turns into the placeholder text.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// storage_ is fixed here for the window's life: FS has to read exactly 1 for files, and any other
// value, or no settings file, means the database.
TFormShowPicture::TFormShowPicture(QWidget* owner, TFormDM& dm, const QString& drugCode, const QString& deptCode)
    : QDialog(owner), dm_(dm), drug_(drugCode),
      storage_(dm.IniDefault && dm.IniDefault->ReadInteger(QStringLiteral("Public"), QStringLiteral("FS"), 0) == 1
                   ? Storage::Files
                   : Storage::Database),
      pictures_(dm.MainConnection), side_(dm.MainConnection)
{
    setObjectName(kPictureSection);
    setWindowTitle(QStringLiteral("药品图片(例)"));
    resize(storedSize(dm, kPictureSection));

    auto* slots = new QHBoxLayout;
    for (int i = 0; i < kSlots; ++i) {
        RadioButton[i] = new QRadioButton(QStringLiteral("图片%1").arg(i + 1), this);
        RadioButton[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        slots->addWidget(RadioButton[i]);
        // clicked is not emitted by setChecked, so ShowSlot can tick the button itself without
        // being called again.
        connect(RadioButton[i], &QRadioButton::clicked, this, [this, i] { ShowSlot(i + 1); });
    }
    slots->addStretch();
    Image1 = imageLabel(this);
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setMaximumHeight(90);
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    btCapture = button("btCapture", QStringLiteral("拍摄图片[&F]"));
    btChoice = button("btChoice", QStringLiteral("选择图片[&C]"));
    btDelete = button("btDelete", QStringLiteral("删除图片[&D]"));
    btExit = button("btExit", QStringLiteral("退出[&E]"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btCapture, btChoice, btDelete, btExit})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(slots);
    layout->addWidget(Image1, 1);
    layout->addWidget(new QLabel(QStringLiteral("功能主治："), this));
    layout->addWidget(DBMemo1);
    layout->addLayout(buttons);
    // As every capture button: off while no capture dialog is registered.
    btCapture->setEnabled(Pickers::Has(QStringLiteral("TCapture")));
    connect(btCapture, &QPushButton::clicked, this, &TFormShowPicture::btCaptureClick);
    connect(btChoice, &QPushButton::clicked, this, &TFormShowPicture::btChoiceClick);
    connect(btDelete, &QPushButton::clicked, this, &TFormShowPicture::btDeleteClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);

    pictures_.Open(QStringLiteral("select * from YP_PIC where YPBM=:c"), {{QStringLiteral("c"), drug_}},
                   db::Name("YP_PIC"), {QStringLiteral("YPBM"), QStringLiteral("XH")});
    side_.Open(QStringLiteral("select * from YP_FB where YPBM=:c"), {{QStringLiteral("c"), drug_}}, db::Name("YP_FB"));
    // A medicine without a YP_FB row gets one in memory, so row 0 can be read here and set in done
    // without a further check.
    if (side_.count() == 0)
        side_.setValue(side_.Append(), QStringLiteral("YPBM"), drug_);
    DBMemo1->setPlainText(side_.value(0, QStringLiteral("YT")).toString());

    // A true result of CheckOtherRight refuses, as in the button handlers. The sum over no stock
    // rows is null, reads as 0 and shows as "无".
    if (!deptCode.isEmpty() && !CheckOtherRight(dm, nullptr, QStringLiteral("POS_SEE_KCSL"))) {
        const double stock = db::scalar(dm.MainConnection,
                                        QStringLiteral("select sum(KCSL) from KC_KCDTB where BMBM=:d and YPBM=:c"),
                                        {{QStringLiteral("d"), deptCode}, {QStringLiteral("c"), drug_}})
                                 .toDouble();
        setWindowTitle(windowTitle() + QStringLiteral(" - 库存数量:") +
                       (stock == 0 ? QStringLiteral("无")
                                   : FormatFloatText(12, DecimalPlaces(dm.MainConnection, QStringLiteral("SL")), true, stock)));
    }
    RadioButton[0]->setChecked(true);
    ShowSlot(1);
}

TFormShowPicture::~TFormShowPicture() = default;

int TFormShowPicture::rowOf(int n) const
{
    for (int r = 0; r < pictures_.count(); ++r)
        if (pictures_.value(r, QStringLiteral("XH")).toInt() == n)
            return r;
    return -1;
}

QString TFormShowPicture::fileOf(int row) const
{
    return PictureFile(dm_.ProgramFolder, drug_, pictures_.value(row, QStringLiteral("XH")).toInt(),
                       pictures_.value(row, QStringLiteral("FileName")).toString());
}

bool TFormShowPicture::SlotHoldsPicture(int n) const
{
    const int r = rowOf(n);
    if (r < 0)
        return false;
    // A row that ShowSlot merely added has a null PIC and does not count as a picture.
    if (storage_ == Storage::Database)
        return !pictures_.value(r, QStringLiteral("PIC")).isNull();
    // An empty FileName can still count: slot 2 of medicine 1001 holds a picture when 1001-2.JPG
    // exists in the Picture folder.
    return QFileInfo::exists(fileOf(r));
}

void TFormShowPicture::colourSlots()
{
    for (int i = 0; i < kSlots; ++i) {
        QPalette p = RadioButton[i]->palette();
        // The normal colour comes from the dialog's palette, because the button's own may still be
        // blue from before a deletion.
        p.setColor(QPalette::WindowText, SlotHoldsPicture(i + 1) ? QColor(Qt::blue) : palette().color(QPalette::WindowText));
        RadioButton[i]->setPalette(p);
    }
}

void TFormShowPicture::ShowSlot(int n)
{
    // A number out of range leaves the current slot as it is; RadioButton[n - 1] below depends on
    // this test.
    if (n < 1 || n > kSlots)
        return;
    slot_ = n;
    RadioButton[n - 1]->setChecked(true);
    colourSlots();
    // A row only shown is written with the next picture saved, and dropped at closing otherwise.
    int r = rowOf(n);
    if (r < 0) {
        r = pictures_.Append();
        pictures_.setValue(r, QStringLiteral("YPBM"), drug_);
        pictures_.setValue(r, QStringLiteral("XH"), n);
    }
    if (storage_ == Storage::Database)
        showJpeg(Image1, pictures_.value(r, QStringLiteral("PIC")).toByteArray());
    else
        showJpeg(Image1, readFile(fileOf(r)));
}

void TFormShowPicture::save()
{
    pictures_.ApplyUpdates();
}

void TFormShowPicture::btCaptureClick()
{
    if (CheckOtherRight(dm_, this, QStringLiteral("YPTZ")))
        return;
    if (!Pickers::Require(QStringLiteral("TCapture"), QStringLiteral("拍照"), this))
        return;
    int row = rowOf(slot_);
    pictures_.setValue(row, QStringLiteral("YPBM"), drug_);
    Pickers::Request request;
    // The dialog gets this window's own row set to work on. row is a local, so the pointer to it
    // holds only until this method returns.
    request.args = {{QStringLiteral("Mode"), int(storage_)}, {QStringLiteral("Suffix"), QString()}};
    request.rows = &pictures_;
    request.row = &row;
    // A capture closed without a photo saved is no save: rows only shown stay unwritten.
    if (Pickers::Run(QStringLiteral("TCapture"), request) && pictures_.HasPendingUpdates())
        save();
    // Shown again whatever the outcome, so the picture and the slot colours follow the row as the
    // dialog left it.
    ShowSlot(slot_);
}

void TFormShowPicture::btChoiceClick()
{
    if (CheckOtherRight(dm_, this, QStringLiteral("YPTZ")))
        return;
    const ChosenJpeg chosen = ChooseJpegFile(this);
    if (chosen.bytes.isEmpty())
        return;
    const QByteArray& bytes = chosen.bytes;
    const QString& path = chosen.path;
    const int row = rowOf(slot_);
    pictures_.setValue(row, QStringLiteral("YPBM"), drug_);
    // The database takes the bytes themselves; in file storage only the name is recorded and this
    // method copies no file.
    if (storage_ == Storage::Database)
        pictures_.setValue(row, QStringLiteral("PIC"), bytes);
    else
        pictures_.setValue(row, QStringLiteral("FileName"), RecordedFileName(path, dm_.MainConnection.kind() == db::Kind::SQLite));
    save();
    showJpeg(Image1, bytes);
    colourSlots();
}

void TFormShowPicture::btDeleteClick()
{
    if (CheckOtherRight(dm_, this, QStringLiteral("YPTZ")))
        return;
    if (pictures_.count() == 0 || !SlotHoldsPicture(slot_))
        return;
    if (MsgBox(this, QStringLiteral("您确信要删除该图片吗?"), QStringLiteral("提示："), mb::YesNo | mb::DefaultButton2) !=
        mb::IdYes)
        return;
    const int row = rowOf(slot_);
    // Only a file of the Picture folder goes with its row; one chosen from elsewhere stays.
    if (storage_ == Storage::Files) {
        // The path is worked out while the row still exists; after Remove the same number would
        // mean another row or none.
        const QString file = fileOf(row);
        if (InPictureFolder(dm_.ProgramFolder, file))
            QFile::remove(file);
    }
    pictures_.Remove(row);
    save();
    // The slot before it comes up next: after deleting 3 the window shows 2. Slot 1 stays, and
    // ShowSlot gives it a new row.
    ShowSlot(slot_ == 1 ? 1 : slot_ - 1);
}

void TFormShowPicture::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    shown_ = true;
    // Resizes that arrive before the window is shown come from the constructor and the layout.
    // shown_ and this reset keep them out, so only a later resize makes done store the size.
    resized_ = false;
}

void TFormShowPicture::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (shown_)
        resized_ = true;
}

void TFormShowPicture::done(int result)
{
    // The closing work runs once, even if done is called again after pictures_ has been closed.
    if (!closed_) {
        closed_ = true;
        if (resized_)
            storeSize(dm_, kPictureSection, size());
        pictures_.Close();
        // A null YT and an empty memo both read as empty text, so they compare equal and the
        // column is not set.
        if (side_.value(0, QStringLiteral("YT")).toString() != DBMemo1->toPlainText())
            side_.setValue(0, QStringLiteral("YT"), DBMemo1->toPlainText());
        if (side_.HasPendingUpdates())
            side_.ApplyUpdates();
    }
    QDialog::done(result);
}

TFormShowPic::TFormShowPic(QWidget* owner, TFormDM& dm, const QByteArray& jpeg) : QDialog(owner), dm_(dm)
{
    setObjectName(kPicSection);
    setWindowTitle(QStringLiteral("图像"));
    resize(storedSize(dm, kPicSection));
    Image1 = imageLabel(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image1);
    // No format is named, so Qt recognises the picture type from the bytes.
    showJpeg(Image1, jpeg, nullptr);
}

void TFormShowPic::done(int result)
{
    // Unlike the window above, this one stores its size at each closing, resized or not.
    storeSize(dm_, kPicSection, size());
    QDialog::done(result);
}
