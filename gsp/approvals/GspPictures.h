// The picture windows of the quality records: TFormGSP_OfficialPic (批文图片, ten slots of a
// first-time medicine approval), TFormGSP_CertificatesPic ("[…]图片", five slots of one
// certificate kind of a partner's picture row) and TFormGSP_CheckPic (检验报告图片, ten slots of an
// inspection, each printable). None writes the database: each changes the pictures its caller
// holds, and the caller's save writes them.
//
// TFormGSP_CheckPic's contract in the window registry: made with the arguments {flag}, flag "T"
// opening it for viewing only; the caller sets the property "Pictures" (a list of ten byte arrays,
// slots 0 … 9, an empty one for an empty slot) before running it and reads the property back after.
#pragma once

#include "db/RowSet.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>

class QGroupBox;
class QPushButton;
class TFormDM;

namespace gsp {

// The certificate kinds' names ("1": "药品经营许可证"); empty for any other kind.
QString CertificateName(const QString& kind);
// "PIC" + kind + slot: kind "80", slot 1 is PIC801.
QString CertificateColumn(const QString& kind, int slot);

// The slots' frame: a group box per slot with 拍照, 选择, 浏览, 删除 (and 打印), each carrying its
// slot as its tag.
class TGspPictureForm : public QDialog {
    Q_OBJECT
public:
    struct Slots {
        int first = 0, count = 10;
        std::function<QString(int slot)> column;      // the slot's column, also the capture suffix after "PIC"
        std::function<QByteArray(const QString& column)> get;
        std::function<void(const QString& column, const QByteArray& bytes)> set;  // empty bytes: cleared
        std::function<bool()> locked;
        bool stampLocked = true;  // a locked record's view carries the approval stamp
        bool printable = false;
    };
    TGspPictureForm(QWidget* owner, TFormDM& dm, const QString& name, const QString& caption, Slots slots);

    void RefreshButtons();
    void Capture(int slot);
    void Choose(int slot);
    void Browse(int slot);
    void Delete(int slot);
    // The slot's picture as the viewer would show it (stamped when locked and stamping).
    QByteArray ViewedPicture(int slot);

    QList<QGroupBox*> GroupBoxes;
    QList<QPushButton*> btCapture, btChoice, btBrowse, btDelete, btPrint;
    QPushButton* btExit;

protected:
    TFormDM& dm_;
    Slots slots_;
    int indexOf(int slot) const { return slot - slots_.first; }
    QByteArray picture(int slot) const;
    virtual void PrintSlot(int slot) { Q_UNUSED(slot); }
};

class TFormGSP_OfficialPic : public TGspPictureForm {
    Q_OBJECT
public:
    // row: the approval row (GSP_FirstMedicine) at index r, held by the sheet.
    TFormGSP_OfficialPic(QWidget* owner, TFormDM& dm, RowSet& approval, int r = 0);
};

class TFormGSP_CertificatesPic : public TGspPictureForm {
    Q_OBJECT
public:
    // approval: the partner's approval row (its SHR locks); pictures: its picture row.
    TFormGSP_CertificatesPic(QWidget* owner, TFormDM& dm, RowSet& approval, RowSet& pictures, const QString& kind);
};

class TFormGSP_CheckPic : public TGspPictureForm {
    Q_OBJECT
    Q_PROPERTY(QVariantList Pictures READ pictures WRITE setPictures)
public:
    TFormGSP_CheckPic(QWidget* owner, TFormDM& dm, bool readOnly);

    QVariantList pictures() const;
    void setPictures(const QVariantList& pictures);
    void btDesignClick();

    QPushButton* btDesign;
    QString FormatFile;  // the "CheckPic" GSP format; empty: none
    bool PreviewReport = false;

protected:
    void PrintSlot(int slot) override;

private:
    void lookUpFormat();
    QByteArray held_[10];
    bool readOnly_;
};

// Registers TFormGSP_CheckPic with the window registry.
void RegisterGspPictureWindows();

}  // namespace gsp
