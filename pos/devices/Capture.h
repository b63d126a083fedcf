// Photo capture (TCapture, picker registry): the window of the workstation's camera ([Public]
// CaptureDevice) takes photos; each one saved is stored as JPEG (quality 75) where the caller asked.
// Request::args "Mode" and "Suffix"; the target is either Request::record, whose "Picture" receives
// the JPEG bytes (mode 0), or Request::rows at *Request::row: mode 0 writes the bytes into column
// "PIC" + suffix (written to the database at once when the suffix is empty, else left to the
// caller), mode 1 proposes the first column's text as file name in the program's Picture folder,
// writes the JPEG there and records FileName (the full path on a SQLite set, the bare name on a
// server set), written at once. Run() is true when a photo was stored. An unknown device opens
// nothing and stores nothing.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariantMap>

class QWidget;
class RowSet;
class TFormDM;

namespace capture {

enum class Window { None, Webcam, Camera1, Camera2, Camera3 };
// The window of a CaptureDevice value (empty: the webcam's).
Window WindowFor(const QString& device);
Window ConfiguredWindow(const TFormDM& dm);

// The photo as JPEG of quality 75; empty for a null image.
QByteArray JpegOf(const QImage& photo);

struct Target {
    int mode = 0;
    QString suffix;
    QVariantMap* record = nullptr;
    RowSet* rows = nullptr;
    int row = -1;
};

// Mode 0 into the target (PIC + suffix of the row, or the record's "Picture"); true when stored.
bool StoreInColumn(const Target& target, const QByteArray& jpeg);
// Mode 1: the file name proposed (the row's first column as text).
QString ProposedFileName(const Target& target);
// Mode 1 once a file is chosen: the JPEG written there and FileName recorded and written; false
// (nothing recorded) when the file cannot be written.
bool StoreAsFile(const Target& target, const QString& path, const QByteArray& jpeg, bool sqliteSet);

// Stores one saved photo as the target asks (mode 1 through the save dialog); true when stored.
bool StorePicture(QWidget* owner, TFormDM& dm, const Target& target, const QImage& photo);

// Registers "TCapture" with the picker registry.
void RegisterCapture();

}  // namespace capture
