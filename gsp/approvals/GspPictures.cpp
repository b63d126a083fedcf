/*
 * Runs the picture dialogs on one frame that reaches its pictures through the Slots callbacks:
 * column names a slot's column, get and set read and write it, and locked tells whether changes
 * are refused. rowSlots ties the callbacks to cells of the caller's row sets, heldSlots to an
 * array inside the dialog itself. A click passes its slot number to the matching method, and a
 * method that changes a picture goes through set and then RefreshButtons. The row sets are held by
 * reference, so they must outlive the dialog.
 */
#include "GspPictures.h"

#include "lists/Pickers.h"
#include "print/PreviewForm.h"
#include "print/PrintFormat.h"
#include "print/PrintFormatForms.h"
#include "base/Prompter.h"
#include "session/DMForm.h"
#include "ui/MsgUtils.h"
#include "ui/PictureSlots.h"
#include "ui/WindowRegistry.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace gsp {

namespace {
const QString kHint = QStringLiteral("提示：");

// The slot number goes into the object name (btPrint with slot 3 is btPrint3) and into the Tag
// property. Auto-default is switched off because Qt turns it on for push buttons in a dialog, and
// Enter could then press one of them.
QPushButton* slotButton(QWidget* parent, const QString& name, int slot, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name + QString::number(slot));
    b->setProperty("Tag", slot);
    b->setAutoDefault(false);
    return b;
}
}  // namespace

QString CertificateName(const QString& kind)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("0"), QStringLiteral("食品流通许可证")},
        {QStringLiteral("1"), QStringLiteral("药品经营许可证")},
        {QStringLiteral("2"), QStringLiteral("GSP/GMP认证证书")},
        {QStringLiteral("3"), QStringLiteral("工商营业执照")},
        {QStringLiteral("4"), QStringLiteral("消毒产品生产企业卫生许可证")},
        {QStringLiteral("5"), QStringLiteral("食品生产许可证")},
        {QStringLiteral("6"), QStringLiteral("质量保证协议书")},
        {QStringLiteral("7"), QStringLiteral("法人授权委托书")},
        {QStringLiteral("8"), QStringLiteral("医疗器械经营许可证")},
        {QStringLiteral("9"), QStringLiteral("蛋白同化制剂、肽类激素批发经营批准文件")},
        {QStringLiteral("10"), QStringLiteral("企业年度报告")},
        {QStringLiteral("80"), QStringLiteral("随货同行单模板")},
        {QStringLiteral("90"), QStringLiteral("印章印模签模板")},
    };
    return names.value(kind);
}

// The slot has to stay a single digit, so that the last digit is the slot and the rest the kind:
// kind "1" slot 1 is PIC11, kind "10" slot 1 is PIC101.
QString CertificateColumn(const QString& kind, int slot) { return QStringLiteral("PIC") + kind + QString::number(slot); }

// ---- The frame ----

TGspPictureForm::TGspPictureForm(QWidget* owner, TFormDM& dm, const QString& name, const QString& caption, Slots slots)
    : QDialog(owner), dm_(dm), slots_(std::move(slots))
{
    // The button states are left to the derived constructors, which call RefreshButtons at their
    // end. Calling it here would run the get and locked callbacks while the members of
    // TFormGSP_CheckPic they point to are not yet constructed.
    setObjectName(name);
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    for (int i = 0; i < slots_.count; ++i) {
        // The button lists and the grid go by the index i, the callbacks by the slot. With first =
        // 1 the box captioned 图片1 has index 0 and slot 1; with first = 0 it has index 0 and slot
        // 0.
        const int slot = slots_.first + i;
        auto* box = new QGroupBox(QStringLiteral("  图片") + QString::number(i + 1) + u' ', this);
        auto* buttons = new QHBoxLayout(box);
        btCapture << slotButton(box, QStringLiteral("btCapture"), slot, QStringLiteral("拍照"));
        btChoice << slotButton(box, QStringLiteral("btChoice"), slot, QStringLiteral("选择"));
        btBrowse << slotButton(box, QStringLiteral("btBrowse"), slot, QStringLiteral("浏览"));
        btDelete << slotButton(box, QStringLiteral("btDelete"), slot, QStringLiteral("删除"));
        for (QPushButton* b : {btCapture.last(), btChoice.last(), btBrowse.last(), btDelete.last()})
            buttons->addWidget(b);
        // btPrint stays empty for a frame that is not printable, so it may be indexed only after
        // checking this flag, as RefreshButtons does.
        if (slots_.printable) {
            btPrint << slotButton(box, QStringLiteral("btPrint"), slot, QStringLiteral("打印"));
            buttons->addWidget(btPrint.last());
            connect(btPrint.last(), &QPushButton::clicked, this, [this, slot] { PrintSlot(slot); });
        }
        connect(btCapture.last(), &QPushButton::clicked, this, [this, slot] { Capture(slot); });
        connect(btChoice.last(), &QPushButton::clicked, this, [this, slot] { Choose(slot); });
        connect(btBrowse.last(), &QPushButton::clicked, this, [this, slot] { Browse(slot); });
        connect(btDelete.last(), &QPushButton::clicked, this, [this, slot] { Delete(slot); });
        // Five boxes to a grid row: index 7 lands in row 1, column 2.
        grid->addWidget(box, i / 5, i % 5);
        GroupBoxes << box;
    }
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    btExit->setAutoDefault(false);
    bottom->addWidget(btExit);
    // This row has to remain the last item of the layout, because TFormGSP_CheckPic finds it by
    // that position to insert its own button.
    layout->addLayout(bottom);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
}

QByteArray TGspPictureForm::picture(int slot) const { return slots_.get(slots_.column(slot)); }

// Has to run after each change of a picture or of the lock, since nothing else updates the
// buttons. The lock and the presence of a capture dialog are read once for the whole pass; whether
// a slot is filled is asked slot by slot.
void TGspPictureForm::RefreshButtons()
{
    const bool capture = Pickers::Has(QString::fromLatin1(kCaptureDialog));
    const bool locked = slots_.locked();
    for (int i = 0; i < slots_.count; ++i) {
        const PictureButtonState s = PictureSlotButtons(locked, !picture(slots_.first + i).isEmpty(), capture);
        btCapture[i]->setEnabled(s.capture);
        btChoice[i]->setEnabled(s.choose);
        btBrowse[i]->setEnabled(s.browse);
        btDelete[i]->setEnabled(s.remove);
        if (slots_.printable)
            btPrint[i]->setEnabled(s.print);
    }
}

void TGspPictureForm::Capture(int slot)
{
    // The method is public, so the slot range and the lock are checked here as well as through the
    // button states. With first = 1 and count = 5, slot 0 gives index -1 and slot 6 gives index 5,
    // and both are refused.
    if (indexOf(slot) < 0 || indexOf(slot) >= slots_.count || slots_.locked())
        return;
    const QString column = slots_.column(slot);
    // mid(3) drops the "PIC" prefix, so column PIC801 is captured under the suffix 801. An empty
    // result leaves the slot's present picture alone.
    const QByteArray taken = CapturePicture(this, column.mid(3));
    if (!taken.isEmpty())
        slots_.set(column, taken);
    RefreshButtons();
}

void TGspPictureForm::Choose(int slot)
{
    if (indexOf(slot) < 0 || indexOf(slot) >= slots_.count || slots_.locked())
        return;
    // A file that is no JPEG is told and changes nothing.
    const QByteArray chosen = ChooseJpegFile(this).bytes;
    // Empty bytes must not reach set, which would take them as an order to clear the slot.
    if (!chosen.isEmpty())
        slots_.set(slots_.column(slot), chosen);
    RefreshButtons();
}

// The stamp is put on only when the slot is filled, the frame stamps and the record is locked at
// this moment. It goes into the returned bytes alone; set is not called, so the stored picture
// stays unstamped.
QByteArray TGspPictureForm::ViewedPicture(int slot)
{
    const QByteArray held = picture(slot);
    if (held.isEmpty() || !slots_.stampLocked || !slots_.locked())
        return held;
    return StampedPicture(dm_, held);
}

void TGspPictureForm::Browse(int slot)
{
    // The lock is not asked here, because a locked record's pictures may still be viewed.
    if (indexOf(slot) < 0 || indexOf(slot) >= slots_.count)
        return;
    const QByteArray shown = ViewedPicture(slot);
    if (!shown.isEmpty())
        ShowImageDataDialog(windowTitle(), shown);
}

void TGspPictureForm::Delete(int slot)
{
    if (indexOf(slot) < 0 || indexOf(slot) >= slots_.count || slots_.locked())
        return;
    // Empty bytes are the clearing signal: a row set cell becomes null, a held picture becomes an
    // empty array.
    slots_.set(slots_.column(slot), QByteArray());
    RefreshButtons();
}

// ---- The windows ----

namespace {
// The lock and the pictures may lie in different row sets or in the same one. The row indexes are
// fixed here but compared with the row count at each call, so a row that is not there reads as an
// empty picture and ignores writes.
TGspPictureForm::Slots rowSlots(RowSet& lock, int lockRow, RowSet& pictures, int pictureRow, int first, int count,
                                std::function<QString(int)> column)
{
    TGspPictureForm::Slots s;
    s.first = first;
    s.count = count;
    s.column = std::move(column);
    s.get = [&pictures, pictureRow](const QString& c) {
        return pictureRow < pictures.count() ? pictures.value(pictureRow, c).toByteArray() : QByteArray();
    };
    s.set = [&pictures, pictureRow](const QString& c, const QByteArray& bytes) {
        // A cleared picture is stored as a null of byte array type, not as a value of zero length.
        if (pictureRow < pictures.count())
            pictures.setValue(pictureRow, c, bytes.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(bytes));
    };
    // A filled SHR in the lock row locks the pictures. It is read at each call, so a change of SHR
    // counts from the next click; a lock row that is not there counts as unlocked.
    s.locked = [&lock, lockRow] {
        return lockRow < lock.count() && !lock.value(lockRow, QStringLiteral("SHR")).toString().isEmpty();
    };
    return s;
}
}  // namespace

TFormGSP_OfficialPic::TFormGSP_OfficialPic(QWidget* owner, TFormDM& dm, RowSet& approval, int r)
    : TGspPictureForm(owner, dm, QStringLiteral("FormGSP_OfficialPic"), QStringLiteral("批文图片"),
                      rowSlots(approval, r, approval, r, 0, 10, [](int slot) { return QStringLiteral("PIC%1").arg(slot); }))
{
    RefreshButtons();
}

TFormGSP_CertificatesPic::TFormGSP_CertificatesPic(QWidget* owner, TFormDM& dm, RowSet& approval, RowSet& pictures,
                                                   const QString& kind)
    : TGspPictureForm(owner, dm, QStringLiteral("FormGSP_CertificatesPic"),
                      u'[' + CertificateName(kind) + QStringLiteral("]图片"),
                      rowSlots(approval, 0, pictures, 0, 1, 5, [kind](int slot) { return CertificateColumn(kind, slot); }))
{
    RefreshButtons();
}

namespace {
// Takes addresses only, so the array and the flag must live as long as the callbacks. The array
// needs ten entries, since the digit after "PIC" is the index: PIC7 is held[7].
TGspPictureForm::Slots heldSlots(QByteArray* held, const bool* readOnly)
{
    TGspPictureForm::Slots s;
    s.first = 0;
    s.count = 10;
    s.column = [](int slot) { return QStringLiteral("PIC%1").arg(slot); };
    s.get = [held](const QString& c) { return held[c.mid(3).toInt()]; };
    s.set = [held](const QString& c, const QByteArray& bytes) { held[c.mid(3).toInt()] = bytes; };
    s.locked = [readOnly] { return *readOnly; };
    // An inspection report is shown as it is.
    s.stampLocked = false;
    s.printable = true;
    return s;
}
}  // namespace

// held_ and readOnly_ are initialised after the base class, so the base constructor may keep their
// addresses but must not call the callbacks.
TFormGSP_CheckPic::TFormGSP_CheckPic(QWidget* owner, TFormDM& dm, bool readOnly)
    : TGspPictureForm(owner, dm, QStringLiteral("FormGSP_CheckPic"), QStringLiteral("检验报告图片"),
                      heldSlots(held_, &readOnly_)),
      readOnly_(readOnly)
{
    btDesign = new QPushButton(QStringLiteral("打印格式设计"), this);
    btDesign->setAutoDefault(false);
    // The frame's last layout item is the bottom row, holding the stretch at index 0 and the exit
    // button at 1; inserting at 1 puts this button between them.
    if (auto* bottom = qobject_cast<QBoxLayout*>(layout()->itemAt(layout()->count() - 1)->layout()))
        bottom->insertWidget(1, btDesign);
    connect(btDesign, &QPushButton::clicked, this, &TFormGSP_CheckPic::btDesignClick);
    lookUpFormat();
    RefreshButtons();
}

QVariantList TFormGSP_CheckPic::pictures() const
{
    QVariantList out;
    for (const QByteArray& b : held_)
        out << QVariant(b);
    return out;
}

void TFormGSP_CheckPic::setPictures(const QVariantList& pictures)
{
    // All ten slots are replaced: a list of three pictures empties slots 3 to 9, and entries past
    // the tenth are ignored. The read-only flag does not stop this, as it is how the caller loads
    // the pictures.
    for (int i = 0; i < 10; ++i)
        held_[i] = i < pictures.size() ? pictures.at(i).toByteArray() : QByteArray();
    RefreshButtons();
}

void TFormGSP_CheckPic::lookUpFormat()
{
    const PrintFormats::Lookup format =
        PrintFormats::LookUp(PrintFormats::ContextOf(dm_), PrintFormats::Family::Gsp, QStringLiteral("CheckPic"));
    FormatFile = format.fileName;
    PreviewReport = format.preview;
}

void TFormGSP_CheckPic::btDesignClick()
{
    OpenPrintFormatSetup(dm_, QStringLiteral("GSP"), QStringLiteral("CheckPic"));
    lookUpFormat();
}

void TFormGSP_CheckPic::PrintSlot(int slot)
{
    if (slot < 0 || slot >= 10)
        return;
    // Looked up anew for each print, so a format set up since the window opened is used.
    lookUpFormat();
    if (FormatFile.isEmpty()) {
        MsgBox(this, QStringLiteral("打印格式文件不存在！"), kHint, mb::Ok);
        return;
    }
    const ChosenFormat chosen = ChoosePrintFormat(this, PrintFormats::ContextOf(dm_), PrintFormats::Family::Gsp,
                                                  QStringLiteral("CheckPic"), report::ReportTemplate(), false);
    // Taken straight from the held pictures, so the print carries no stamp. The callback below
    // captures its own copy of the bytes.
    const QByteArray printed = held_[slot];
    // The image object "Picture1" takes the printed slot's picture; an empty slot leaves it as laid.
    const report::VariableCallback values = [printed](const report::VariableRequest& r) -> std::optional<QVariant> {
        if (!printed.isEmpty() && r.name.compare(QLatin1String("Picture1"), Qt::CaseInsensitive) == 0)
            return QVariant(printed);
        return std::nullopt;
    };
    // The preview choice comes from the format just chosen, not from PreviewReport. The completion
    // message is shown only after a direct print that reported success.
    const bool preview = chosen.lookup.preview;
    if (report::ShowReport(this, chosen.report, {}, values, preview, 1, chosen.rowsPerPage()) && !preview)
        MsgBox(this, QStringLiteral("打印完成！"), kHint, mb::Ok);
}

void RegisterGspPictureWindows()
{
    // FormDM is dereferenced when the window is made, not at registration. With no argument,
    // args.value(0) is an empty string and the window opens for editing.
    WindowRegistry::Register(QStringLiteral("TFormGSP_CheckPic"), [](QWidget* owner, const QStringList& args) -> QWidget* {
        return new TFormGSP_CheckPic(owner, *FormDM, args.value(0) == QLatin1String("T"));
    });
}

}  // namespace gsp
