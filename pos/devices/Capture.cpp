/*
 * Carries a photo from the capture window to the place a picker request names. The registered
 * picker copies the request into a Target, opens the window of the configured device and passes it
 * a callback; each photo saved there goes through StorePicture, which encodes it and hands it to
 * StoreInColumn or, in mode 1, to StoreAsFile. Success travels back as a bool, and an empty byte
 * array counts as failure. The Target only points at the caller's record and rows, so they must
 * outlive the modal run.
 */
#include "Capture.h"

#include "CaptureForms.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "devices/Camera.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

namespace capture {

// Names are compared whole: 远程审方专用高拍仪(2) gives Camera2, while the same text with a trailing space
// gives None.
Window WindowFor(const QString& device)
{
    if (device.isEmpty() || device == QStringLiteral("普通摄像头"))
        return Window::Webcam;
    if (device == QStringLiteral("远程审方专用高拍仪(1)"))
        return Window::Camera1;
    if (device == QStringLiteral("远程审方专用高拍仪(2)"))
        return Window::Camera2;
    if (device == QStringLiteral("远程审方专用高拍仪(3)"))
        return Window::Camera3;
    return Window::None;
}

// Without settings the empty name is passed on, which WindowFor also maps to the webcam, so both
// fallbacks agree.
Window ConfiguredWindow(const TFormDM& dm)
{
    return WindowFor(dm.IniDefault ? dm.IniDefault->ReadString(QStringLiteral("Public"), QStringLiteral("CaptureDevice"),
                                                               QStringLiteral("普通摄像头"))
                                   : QString());
}

QByteArray JpegOf(const QImage& photo)
{
    QByteArray bytes;
    if (photo.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPG", 75);
    return bytes;
}

// A record is served first and always under "Picture"; the suffix matters for rows alone. Suffix
// "2" writes to PIC2 and leaves the update to the caller.
bool StoreInColumn(const Target& target, const QByteArray& jpeg)
{
    if (jpeg.isEmpty())
        return false;
    if (target.record) {
        target.record->insert(QStringLiteral("Picture"), jpeg);
        return true;
    }
    // With three rows, 0 to 2 are accepted; -1 stands for no row.
    if (!target.rows || target.row < 0 || target.row >= target.rows->count())
        return false;
    target.rows->setValue(target.row, QStringLiteral("PIC") + target.suffix, jpeg);
    // With a suffix the caller writes its row with the rest of its own changes.
    if (target.suffix.isEmpty())
        target.rows->ApplyUpdates();
    return true;
}

QString ProposedFileName(const Target& target)
{
    // A record keeps no column order: its own file name, when it has one, is proposed.
    if (target.record)
        return QFileInfo(target.record->value(QStringLiteral("FileName")).toString()).fileName();
    // The column check protects the read of column 0 below. An empty result leaves the dialog
    // without a proposed name.
    if (!target.rows || target.row < 0 || target.row >= target.rows->count() || target.rows->columns().isEmpty())
        return {};
    return target.rows->value(target.row, 0).toString();
}

bool StoreAsFile(const Target& target, const QString& path, const QByteArray& jpeg, bool sqliteSet)
{
    // A valid row takes the file name even when a record is set too.
    const bool toRow = target.rows && target.row >= 0 && target.row < target.rows->count();
    if (jpeg.isEmpty() || (!toRow && !target.record))
        return false;
    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier file of
    // that name intact. FileName is recorded after the commit and never names a picture that was
    // not written.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(jpeg) != jpeg.size() || !f.commit())
        return false;
    if (!toRow) {
        // The record's owner stores it with the rest of its changes.
        target.record->insert(QStringLiteral("FileName"), RecordedFileName(path, sqliteSet));
        return true;
    }
    target.rows->setValue(target.row, QStringLiteral("FileName"),
                          RecordedFileName(path, sqliteSet));
    target.rows->ApplyUpdates();
    return true;
}

bool StorePicture(QWidget* owner, TFormDM& dm, const Target& target, const QImage& photo)
{
    const QByteArray jpeg = JpegOf(photo);
    if (jpeg.isEmpty())
        return false;
    // Any mode other than 1 is stored as bytes.
    if (target.mode != 1)
        return StoreInColumn(target, jpeg);
    const QString folder = PictureFolder(dm.ProgramFolder);
    QDir().mkpath(folder);
    QString path;
    {
        QFileDialog dialog(owner);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDirectory(folder);
        dialog.setNameFilter(QStringLiteral("JPG files (*.JPG)"));
        dialog.setDefaultSuffix(QStringLiteral("JPG"));
        dialog.selectFile(ProposedFileName(target));
        // Cancelling is not an error and returns without a message; only a failed write is
        // reported.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        path = dialog.selectedFiles().constFirst();
    }
    if (!StoreAsFile(target, path, jpeg, dm.MainConnection.kind() == db::Kind::SQLite)) {
        MsgBox(owner, QStringLiteral("图片文件[%1]保存失败！").arg(QDir::toNativeSeparators(path)), QStringLiteral("提示"),
               mb::IconError);
        return false;
    }
    return true;
}

namespace {

class CapturePicker : public Pickers::Picker {
public:
    CapturePicker(QWidget* owner, Pickers::Request& request) : owner_(owner)
    {
        target_.mode = request.args.value(QStringLiteral("Mode")).toInt();
        target_.suffix = request.args.value(QStringLiteral("Suffix")).toString();
        target_.record = request.record;
        target_.rows = request.rows;
        // A request without a row gets -1, which the range checks refuse.
        target_.row = request.row ? *request.row : -1;
    }
    bool Run() override
    {
        TFormDM& dm = *FormDM;
        bool stored = false;
        // Reads window_ at the time of the call, so that the save dialog opens over the capture
        // window. One stored photo is enough: a later failure does not reset the result.
        const auto store = [&](const QImage& photo) {
            if (StorePicture(window_, dm, target_, photo))
                stored = true;
        };
        std::unique_ptr<TFormCapture> w = MakeCaptureWindow(ConfiguredWindow(dm), owner_, dm, store);
        if (!w)
            return false;
        // Has to be set before exec, during which the callback runs.
        window_ = w.get();
        w->exec();
        window_ = nullptr;
        return stored;
    }

private:
    QWidget* owner_;
    QWidget* window_ = nullptr;
    Target target_;
};

}  // namespace

void RegisterCapture()
{
    Pickers::Register(QStringLiteral("TCapture"), [](QWidget* owner, Pickers::Request& request) {
        return std::make_unique<CapturePicker>(owner, request);
    });
}

}  // namespace capture
