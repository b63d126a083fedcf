#include "ui/MsgUtils.h"

#include "ui/BLL_2.h"
#include "session/DMForm.h"
#include "ui/InputQueryForm.h"
#include "ui/RadiosForm.h"
#include "lists/Pickers.h"
#include "ui/ShowImageForm.h"
#include "ui/ShowMessageForm.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>

namespace {

// Dialogs are centred on the main window when there is one.
QWidget* dialogParent()
{
    return FormDM ? FormDM->MainForm.data() : nullptr;
}

}  // namespace

void ShowMessageInfo(QWidget* owner, const QString& text, const QString& caption)
{
    MsgBox(owner, text, caption.isEmpty() ? QStringLiteral("提示信息") : caption, mb::Ok);
}

void ShowSaveSucceeded(QWidget* owner) { ShowMessageInfo(owner, QStringLiteral("保存成功！")); }
void ShowDeleteSucceeded(QWidget* owner) { ShowMessageInfo(owner, QStringLiteral("删除成功！")); }
void ShowUploadSucceeded(QWidget* owner) { ShowMessageInfo(owner, QStringLiteral("上传成功！")); }

void PromptFillIn(QWidget* owner, const QString& label, bool inGridLine)
{
    ShowMessageInfo(owner, inGridLine ? QStringLiteral("当前行的[") + label + QStringLiteral("]还没有填呢！")
                                      : QStringLiteral("请先输入[") + label + u']');
}

void PromptChoose(QWidget* owner, const QString& label, bool inGridLine)
{
    ShowMessageInfo(owner, inGridLine ? QStringLiteral("当前行的[") + label + QStringLiteral("]还没有选择呢！")
                                      : QStringLiteral("请先选择[") + label + u']');
}

void ShowErrorBox(QWidget* owner, const QString& text, const QString& detail)
{
    if (!owner)
        return;
    MsgBox(owner, detail.isEmpty() ? text : text + QStringLiteral("，") + detail, QStringLiteral("出错信息"),
           mb::IconWarning);
}

void ShowSaveFailed(QWidget* owner, const QString& detail) { ShowErrorBox(owner, QStringLiteral("保存失败！"), detail); }
void ShowDeleteFailed(QWidget* owner, const QString& detail) { ShowErrorBox(owner, QStringLiteral("删除失败！"), detail); }

void ShowWarningBox(QWidget* owner, const QString& text)
{
    if (!owner)
        return;
    MsgBox(owner, text, QStringLiteral("警告信息"), mb::IconWarning);
}

bool AskYesNo(QWidget* owner, const QString& text)
{
    if (!owner)
        return false;
    return MsgBox(owner, text, QStringLiteral("询问信息"), mb::YesNo | mb::IconQuestion | mb::DefaultButton2) == mb::IdYes;
}

bool ConfirmExitUnsaved(QWidget* owner) { return AskYesNo(owner, QStringLiteral("数据还没有保存，您确信要退出吗？")); }
bool ConfirmSaveUnsaved(QWidget* owner) { return AskYesNo(owner, QStringLiteral("数据没有保存，现在保存吗？")); }
bool ConfirmDeleteRow(QWidget* owner) { return AskYesNo(owner, QStringLiteral("您确信要删除当前行吗？")); }

bool InputQueryDialog(const QString& caption, const QString& prompt, QString& value, int mode)
{
    bool ok = false;
    {
        TFormInputQuery form(dialogParent(), caption, prompt, value, mode);
        ok = form.exec() == QDialog::Accepted;
        if (ok)
            value = form.Edit1->text();
    }
    QApplication::processEvents();
    return ok;
}

bool ChooseRadioDialog(const QString& caption, const QString& choices, int defaultIndex, int& index)
{
    bool ok = false;
    {
        TFormRadios form(dialogParent(), caption, choices, defaultIndex);
        ok = form.exec() == QDialog::Accepted;
        if (ok)
            index = form.ItemIndex();
    }
    QApplication::processEvents();
    return ok;
}

void ShowTextDialog(const QString& caption, const QString& heading, const QString& text)
{
    TFormShowMessage form(dialogParent(), caption, heading, text);
    form.exec();
}

void ShowLongMessage(const QString& caption, const QString& heading, const QString& text)
{
    ShowTextDialog(caption, heading, text);
    QApplication::processEvents();
}

void ShowImageDialog(const QString& caption, const QString& imageSource)
{
    {
        TFormShowImage form(dialogParent(), caption, imageSource);
        form.exec();
    }
    QApplication::processEvents();
}

void ShowImageDataDialog(const QString& caption, const QByteArray& imageBytes)
{
    // The picture viewer of the master data, once registered, stands in for this page.
    if (Pickers::Has(QStringLiteral("TFormShowPic"))) {
        Pickers::Request request;
        request.args[QStringLiteral("Picture")] = imageBytes;
        Pickers::Run(QStringLiteral("TFormShowPic"), request);
        return;
    }
    {
        TFormShowImage form(dialogParent(), caption, QString());
        form.SetImageData(imageBytes);
        form.exec();
    }
    QApplication::processEvents();
}

ChosenJpeg ChooseJpegFile(QWidget* owner)
{
    ChosenJpeg chosen;
    {
        QFileDialog dialog(owner);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("JPG"));
        dialog.setNameFilter(QStringLiteral("JPG files (*.JPG)"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return chosen;
        chosen.path = dialog.selectedFiles().constFirst();
    }
    QFile f(chosen.path);
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    if (!IsJpegPicture(bytes)) {
        ShowMessageInfo(owner, QStringLiteral("文件[") + QDir::toNativeSeparators(chosen.path) +
                                   QStringLiteral("]不是JPG图片，图片没有改变！"));
        return chosen;
    }
    chosen.bytes = bytes;
    return chosen;
}

bool IsJpegPicture(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return reader.format() == "jpeg" && !reader.read().isNull();
}
