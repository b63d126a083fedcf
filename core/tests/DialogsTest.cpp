/*
 * Drives the query, radio, message and picture dialogs as a user would and checks what they show
 * and hand back. Where a test goes through one of the blocking dialog functions, it first queues a
 * handler with onNextModal; the handler gets the open window, casts it to the expected form,
 * checks its widgets and closes it. Control then returns to the test body, which checks the result
 * and any output variable. Layout, choice splitting and page HTML are tested directly on the
 * forms, with no modal loop.
 */
#include "ui/InputQueryForm.h"
#include "Modal.h"
#include "ui/MsgUtils.h"
#include "ui/RadiosForm.h"
#include "ui/ShowImageForm.h"
#include "ui/ShowMessageForm.h"

#include <QBuffer>
#include <QImage>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <gtest/gtest.h>

using testkit::onNextModal;

TEST(InputQueryDialog, OkReturnsTheTypedTextCancelKeepsTheValue)
{
    QString value = "old";
    // Must be queued before InputQueryDialog is called, since that call returns only once the
    // handler has closed the dialog.
    onNextModal([](QWidget* w) {
        auto* f = qobject_cast<TFormInputQuery*>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("数量"));
        EXPECT_EQ(f->Edit1->text(), "old");
        f->Edit1->clear();
        QTest::keyClicks(f->Edit1, "12");
        QTest::keyClick(f->Edit1, Qt::Key_Return);  // Enter confirms
    });
    EXPECT_TRUE(InputQueryDialog(QStringLiteral("数量"), QStringLiteral("请输入数量"), value, 0));
    EXPECT_EQ(value, "12");

    // The text set here differs from the "12" left by the first half, so a cancelled dialog that
    // still wrote its output would be noticed.
    onNextModal([](QWidget* w) {
        auto* f = qobject_cast<TFormInputQuery*>(w);
        f->Edit1->setText("ignored");
        f->btCanel->click();
    });
    EXPECT_FALSE(InputQueryDialog("c", "p", value, 0));
    EXPECT_EQ(value, "12");
}

// A short prompt keeps the dialog's size; a long one widens it so the prompt shows whole.
TEST(InputQueryDialog, ALongPromptShowsWhole)
{
    TFormInputQuery shortOne(nullptr, "c", QStringLiteral("请输入数量"), "", 0);
    EXPECT_EQ(shortOne.size(), QSize(247, 117));
    TFormInputQuery longOne(nullptr, "c", QStringLiteral("管理员的登录密码尚未设置，请输入新密码："), "", 1);
    // Guards the checks below: a prompt that fitted in 215 pixels would pass them without any
    // widening.
    ASSERT_GT(longOne.Label1->sizeHint().width(), 215) << "the prompt is longer than the box";
    EXPECT_GE(longOne.Label1->width(), longOne.Label1->sizeHint().width());
    EXPECT_LE(longOne.Label1->geometry().right(), longOne.width());
    EXPECT_LE(longOne.btCanel->geometry().right(), longOne.width());
    EXPECT_EQ(longOne.Edit1->width(), longOne.Label1->width());
}

TEST(InputQueryDialog, MaskedAndNoCancelModes)
{
    QString value;
    onNextModal([](QWidget* w) {
        auto* f = qobject_cast<TFormInputQuery*>(w);
        EXPECT_EQ(f->Edit1->echoMode(), QLineEdit::Password);
        QTest::keyClicks(f->Edit1, "s3cret");
        f->btOK->click();
    });
    EXPECT_TRUE(InputQueryDialog("c", "p", value, 1));
    EXPECT_EQ(value, "s3cret");

    // Mode 2 leaves only the OK button, placed where cancel would be. The form has to be shown
    // first, because children of a hidden window report isVisible() as false anyway.
    TFormInputQuery form(nullptr, "c", "p", "", 2);
    form.show();
    EXPECT_FALSE(form.btCanel->isVisible());
    EXPECT_EQ(form.btOK->pos(), form.btCanel->pos());
}

TEST(ChooseRadioDialog, SplitsChoicesAndReturnsTheChosenIndex)
{
    // Three commas, yet three choices: the one inside the quotes doesn't split. The space after a
    // comma is dropped, while the one within a choice stays.
    EXPECT_EQ(TFormRadios::SplitChoices(QStringLiteral("现金, 银行 卡,\"医保,统筹\"")),
              (QStringList{QStringLiteral("现金"), QStringLiteral("银行 卡"), QStringLiteral("医保,统筹")}));
    EXPECT_EQ(TFormRadios::SplitChoices(""), QStringList{});

    // 99 matches no choice, so the 2 expected later can only come from the dialog. Preset 1 checks
    // "b c", then clicking the third button, "d", gives index 2.
    int index = 99;
    onNextModal([](QWidget* w) {
        auto* f = qobject_cast<TFormRadios*>(w);
        ASSERT_NE(f, nullptr);
        const auto buttons = f->RadioGroup1->findChildren<QRadioButton*>();
        // Stops the handler before buttons[1] and buttons[2] are read from a shorter list.
        ASSERT_EQ(buttons.size(), 3);
        EXPECT_TRUE(buttons[1]->isChecked());
        EXPECT_EQ(buttons[1]->text(), "b c");
        EXPECT_EQ(f->RadioGroup1->title(), QStringLiteral("付款方式"));
        buttons[2]->click();
        f->btOK->click();
    });
    EXPECT_TRUE(ChooseRadioDialog(QStringLiteral("付款方式"), "a, b c,d", 1, index));
    EXPECT_EQ(index, 2);

    // The preset here is 0 while index still holds 2, so a cancel that stored the selection would
    // change it.
    onNextModal([](QWidget* w) { qobject_cast<TFormRadios*>(w)->btCanel->click(); });
    EXPECT_FALSE(ChooseRadioDialog("g", "a,b", 0, index));
    EXPECT_EQ(index, 2);
}

TEST(ShowDialogs, LongTextAndPicture)
{
    onNextModal([](QWidget* w) {
        auto* f = qobject_cast<TFormShowMessage*>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Label1->text(), QStringLiteral("注意"));
        EXPECT_EQ(f->RichEdit1->toPlainText(), QStringLiteral("第一行\n第二行"));
        EXPECT_TRUE(f->RichEdit1->isReadOnly());
        f->btOK->click();
    });
    ShowLongMessage(QStringLiteral("说明"), QStringLiteral("注意"), QStringLiteral("第一行\n第二行"));

    // The source stays one attribute value, whatever it holds.
    const QString html = TFormShowImage::PageHtml("x.jpg\" onerror=\"alert(1)");
    // Quotes in the source come out as &quot;, so they can't end the src attribute and start a new
    // one.
    EXPECT_FALSE(html.contains("\" onerror"));
    EXPECT_TRUE(html.contains("x.jpg&quot; onerror=&quot;alert(1)"));
    EXPECT_TRUE(TFormShowImage::PageHtml("/tmp/a.jpg")
                    .startsWith("<html><body style=\"text-align:center\"><img src=\"/tmp/a.jpg\" style="));
}

// Picture bytes held in memory are what the window shows, without a file.
TEST(ShowDialogs, PictureBytesFromMemory)
{
    QImage square(40, 40, QImage::Format_RGB32);
    square.fill(Qt::green);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    square.save(&buffer, "JPG");
    // Filled by the handler through its reference capture, so the values can still be compared
    // once the dialog has closed.
    QByteArray shown;
    QString caption;
    onNextModal([&](QWidget* w) {
        auto* f = qobject_cast<TFormShowImage*>(w);
        ASSERT_NE(f, nullptr);
        shown = f->ImageData();
        caption = f->windowTitle();
        EXPECT_TRUE(f->WebBrowser1->toHtml().contains(TFormShowImage::DataUrl().toString()));
        // Painted, not only held: the picture's pixels are on the page.
        const QImage page = f->WebBrowser1->viewport()->grab().toImage();
        int green = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                // Adds 1 for a nearly pure green pixel, otherwise 0. The limits leave room for
                // JPEG loss, which may shift the colour slightly from (0, 255, 0).
                green += c.green() > 200 && c.red() < 60 && c.blue() < 60;
            }
        // The picture has 40 * 40 = 1600 pixels; asking for 900 tolerates altered edges but fails
        // on a blank page or a broken-image icon.
        EXPECT_GE(green, 30 * 30);
        // Ends the modal loop so that ShowImageDataDialog returns.
        f->reject();
    });
    ShowImageDataDialog(QStringLiteral("图像"), jpeg);
    EXPECT_EQ(caption, QStringLiteral("图像"));
    EXPECT_EQ(shown, jpeg);
}
