// 药品图片(例): up to five pictures of one medicine (YP_PIC, slots 1 to 5) with its indications
// (YP_FB.YT) and, for an operator who may see stock, its stock in a department. Pictures are kept
// in the database (PIC, JPEG bytes) or as files ([Public] FS 1: FileName, a full path or a bare
// name in the program's Picture folder). Each picture change is saved at once; the indications
// when the window closes. 图像 (TFormShowPic) shows one picture (JPEG, or any other Qt reads).
#pragma once

#include "db/RowSet.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TFormDM;

namespace masterdata::pictures {

inline constexpr int kSlots = 5;
enum class Storage { Database = 0, Files = 1 };

// <program folder>/Picture.
QString PictureFolder(const QString& programFolder);
// The file of a slot in file storage: FileName, or "<code>-<slot>.JPG" when it is empty; a name
// without a folder lies in the Picture folder.
QString PictureFile(const QString& programFolder, const QString& drugCode, int slot, const QString& fileName);
// True when the file lies directly in the Picture folder (the only files a deletion removes).
bool InPictureFolder(const QString& programFolder, const QString& path);
// What FileName records of a chosen file: the full path on a file set (SQLite), the bare name on a
// server set, where the workstations share only the name.
QString RecordedFileName(const QString& chosenPath, bool fileSet);

}  // namespace masterdata::pictures

class TFormShowPicture : public QDialog {
    Q_OBJECT
public:
    TFormShowPicture(QWidget* owner, TFormDM& dm, const QString& drugCode, const QString& deptCode);
    ~TFormShowPicture() override;

    // Shows slot n (1 to 5), adding a row for it when it has none.
    void ShowSlot(int n);
    int currentSlot() const { return slot_; }
    // True when the slot holds a picture (a row with PIC, or with an existing file).
    bool SlotHoldsPicture(int n) const;
    void btCaptureClick();
    void btChoiceClick();
    void btDeleteClick();

    QRadioButton* RadioButton[masterdata::pictures::kSlots];
    QLabel* Image1;
    QPlainTextEdit* DBMemo1;  // 功能主治：
    QPushButton* btCapture;
    QPushButton* btChoice;
    QPushButton* btDelete;
    QPushButton* btExit;

protected:
    void done(int result) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int rowOf(int n) const;
    QString fileOf(int row) const;
    void colourSlots();
    void save();

    TFormDM& dm_;
    QString drug_;
    masterdata::pictures::Storage storage_;
    RowSet pictures_;
    RowSet side_;
    int slot_ = 1;
    bool shown_ = false;
    bool resized_ = false;
    bool closed_ = false;
};

class TFormShowPic : public QDialog {
    Q_OBJECT
public:
    TFormShowPic(QWidget* owner, TFormDM& dm, const QByteArray& jpeg);

    QLabel* Image1;

protected:
    void done(int result) override;

private:
    TFormDM& dm_;
};
