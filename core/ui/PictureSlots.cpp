#include "PictureSlots.h"

#include "devices/Ferrox.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/MsgUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QVariantMap>

PictureButtonState PictureSlotButtons(bool locked, bool held, bool captureRegistered)
{
    PictureButtonState s;
    s.capture = !locked && captureRegistered;
    s.choose = !locked;
    s.browse = held;
    s.print = held;
    s.remove = held && !locked;
    return s;
}

QByteArray CapturePicture(QWidget* owner, const QString& suffix)
{
    const QString dialog = QString::fromLatin1(kCaptureDialog);
    if (!Pickers::Has(dialog))
        return {};
    QVariantMap record;
    Pickers::Request request;
    request.args = {{QStringLiteral("Mode"), 0}, {QStringLiteral("Suffix"), suffix}};
    request.record = &record;
    if (!Pickers::Run(dialog, request))
        return {};
    const QByteArray picture = record.value(QStringLiteral("Picture")).toByteArray();
    if (!picture.isEmpty() && !IsJpegPicture(picture)) {
        ShowMessageInfo(owner, QStringLiteral("拍摄的图片不是JPG图片，图片没有改变！"));
        return {};
    }
    return picture;
}

QByteArray StampedPicture(TFormDM& dm, const QByteArray& picture)
{
    const QDir folder(QDir(dm.ProgramFolder).filePath(QStringLiteral("Picture")));
    const QString stamp = folder.filePath(QStringLiteral("已审核.png"));
    if (!QFileInfo(stamp).isFile())
        return picture;
    // A file of its own: two windows viewing at once never stamp each other's picture.
    QTemporaryFile file(folder.filePath(QStringLiteral("XXXXXX.jpg")));
    if (!file.open() || file.write(picture) != picture.size() || !file.flush())
        return picture;
    file.close();
    if (!AddPictureWatermark(dm, file.fileName(), stamp))
        return picture;
    QFile f(file.fileName());
    const QByteArray stamped = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    return stamped.isEmpty() ? picture : stamped;
}
