// Fixed-text notices, error boxes, questions and the small modal dialogs.
#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

void ShowMessageInfo(QWidget* owner, const QString& text, const QString& caption = {});
void ShowSaveSucceeded(QWidget* owner);
void ShowDeleteSucceeded(QWidget* owner);
void ShowUploadSucceeded(QWidget* owner);
void PromptFillIn(QWidget* owner, const QString& label, bool inGridLine);
void PromptChoose(QWidget* owner, const QString& label, bool inGridLine);

// These three show nothing without an owner window (AskYesNo then answers No).
void ShowErrorBox(QWidget* owner, const QString& text, const QString& detail = {});
void ShowSaveFailed(QWidget* owner, const QString& detail);
void ShowDeleteFailed(QWidget* owner, const QString& detail);
void ShowWarningBox(QWidget* owner, const QString& text);
bool AskYesNo(QWidget* owner, const QString& text);
bool ConfirmExitUnsaved(QWidget* owner);
bool ConfirmSaveUnsaved(QWidget* owner);
bool ConfirmDeleteRow(QWidget* owner);

// Mode 0 plain, 1 masked with "*", 2 without a cancel button. True on OK; value then holds the text.
bool InputQueryDialog(const QString& caption, const QString& prompt, QString& value, int mode = 0);
// True on OK; index then holds the chosen item (-1 when none).
bool ChooseRadioDialog(const QString& caption, const QString& choices, int defaultIndex, int& index);
void ShowLongMessage(const QString& caption, const QString& heading, const QString& text);
void ShowTextDialog(const QString& caption, const QString& heading, const QString& text);
void ShowImageDialog(const QString& caption, const QString& imageSource);
// The same window over picture bytes held in memory (JPEG, PNG …); no file is written. Once the
// picture viewer "TFormShowPic" is registered it shows them instead (its own caption).
void ShowImageDataDialog(const QString& caption, const QByteArray& imageBytes);
// The picture windows' open dialog ("JPG files (*.JPG)"): the chosen file's bytes and path; empty
// bytes when cancelled, or when the file is no JPEG picture, which the user is then told.
struct ChosenJpeg {
    QByteArray bytes;
    QString path;
};
ChosenJpeg ChooseJpegFile(QWidget* owner);
// True when the bytes read, by their content, as a JPEG image.
bool IsJpegPicture(const QByteArray& bytes);
