// The pictures of a prescription: up to five JPEG pictures in PIC1 … PIC5 of its header row, taken
// with the capture dialog, chosen from a file, deleted and viewed. They change only the row held in
// the window and are written with it when the prescription is saved. A prescription of the outside
// platform (CFLY "鹤汀云诊") shows the platform's own image file instead, and an approved one's
// pictures are viewed with the approval stamp. The rules are plain functions; PrescriptionPictures
// is the row of five group boxes that the prescription windows show.
//
// The capture dialog's contract: it is registered with the picker registry as "TCapture"; it gets
// Request::args "Mode" 0 and "Suffix" the slot as text ("1" … "5"), shows the workstation's capture
// dialog and, when a picture was taken, writes its JPEG bytes into Request::record "Picture" and
// closes with OK (the contract of ui/PictureSlots.h). While nothing is registered under "TCapture"
// the capture buttons stay disabled.
#pragma once

#include "print/ReportEngine.h"
#include "ui/PictureSlots.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

class GoodsDocument;
class QGroupBox;
class QPushButton;
class TFormDM;

namespace clinic {

inline constexpr int kPictureSlots = 5;
using ::kCaptureDialog;
using ::PictureButtonState;
using ::StampedPicture;

// The source that marks a prescription of the outside platform.
QString PlatformSource();
// "PIC1" … "PIC5".
QString PictureColumn(int slot);
// The picture of a slot in the header row; empty when there is none (or nothing is open).
QByteArray PictureOf(const GoodsDocument& d, int slot);
// True when the bytes read as a JPEG image.
bool IsJpeg(const QByteArray& bytes);

struct PictureOptions {
    bool platformImages = true;  // a "鹤汀云诊" prescription shows the platform's image file
    bool stampApproved = true;   // an approved prescription's pictures are viewed with the stamp
};

// The buttons of a slot by the shared slot rule (PictureSlotButtons); a platform prescription's
// browse of slot 1 in any case. Nothing without one open.
PictureButtonState PictureButtonsFor(const GoodsDocument& d, int slot, const PictureOptions& options,
                                     bool captureRegistered);

// The platform's image file of a name (image_files): <program folder>/Ferrox/download/<name>.
// Empty when the name is not a plain file name (a separator, ".", "..", a control character) or
// not a picture's (jpg, jpeg, png, bmp, pdf in any case), which is never opened.
QString PlatformImagePath(const QString& programFolder, const QString& name);

// The print's values with the pictures: "Picture1" … "Picture5" are the header's PICn when it
// holds one, so an image object named so shows it; any other name, or an empty picture, is next's.
// The document must outlive the print.
report::VariableCallback WithPictures(const GoodsDocument& d, report::VariableCallback next);

class PrescriptionPictures : public QWidget {
    Q_OBJECT
public:
    PrescriptionPictures(TFormDM& dm, GoodsDocument& document, PictureOptions options, QWidget* parent);

    const PictureOptions& options() const { return options_; }

    // The buttons by the rule; after every load of a prescription and after each picture action.
    void RefreshPictureButtons();

    // The actions of slot n (1 … 5); each needs a loaded prescription, a change an unlocked one.
    void Capture(int n);
    void Choose(int n);
    void Delete(int n);
    void Browse(int n);

    QGroupBox* GroupBox[kPictureSlots];
    QPushButton* btCapture[kPictureSlots];
    QPushButton* btChoice[kPictureSlots];
    QPushButton* btDelete[kPictureSlots];
    QPushButton* btBrowse[kPictureSlots];

private:
    // One handler per kind for all slots: the slot is the last character of the clicked button's name.
    void btCapture1Click();
    void btChoice1Click();
    void btDelete1Click();
    void btBrowse1Click();
    int clickedSlot() const;
    bool editable() const;
    void browsePlatform();

    TFormDM& dm_;
    GoodsDocument& doc_;
    const PictureOptions options_;
};

}  // namespace clinic
