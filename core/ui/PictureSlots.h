// The picture slots that quality records and prescriptions share: a row of numbered slots, each
// with 拍照, 选择, 浏览, 删除 (and 打印 where a window prints one), over JPEG bytes held in the
// caller's row. The rule of the buttons, the capture through the registry's capture dialog and
// the approval stamp of a locked record's view.
//
// The capture dialog's contract: it is registered with the picker registry as "TCapture"; it gets
// Request::args "Mode" 0 and "Suffix" the slot's column suffix as text, shows the workstation's
// capture dialog and, when a picture was taken, writes its JPEG bytes into Request::record
// "Picture" and closes with OK. Cancelled, or no bytes: the picture stays as it was.
#pragma once

#include <QByteArray>
#include <QString>

class QWidget;
class TFormDM;

inline constexpr const char* kCaptureDialog = "TCapture";

struct PictureButtonState {
    bool capture = false, choose = false, remove = false, browse = false, print = false;
    bool operator==(const PictureButtonState&) const = default;
};

// The buttons of one slot: capture and choose while not locked (capture only with a registered
// capture dialog); browse and print with a picture; delete with one while not locked.
PictureButtonState PictureSlotButtons(bool locked, bool held, bool captureRegistered);

// Runs the capture dialog for a slot's suffix: the JPEG bytes taken, or empty (cancelled, none
// registered, or bytes that are no JPEG, which the user is told).
QByteArray CapturePicture(QWidget* owner, const QString& suffix);

// The picture with the approval stamp <program folder>/Picture/已审核.png: written to a temporary
// file of its own in that folder, stamped there by Ferrox, read back and removed. The plain picture
// when the stamp cannot be applied (no stamp file or folder, no Ferrox, nothing readable back).
// Runs Ferrox and waits for it: never inside a database transaction.
QByteArray StampedPicture(TFormDM& dm, const QByteArray& picture);
