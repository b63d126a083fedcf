/*
 * Drives the TFormSetupXPFormat editor through its widgets and judges it by the file it leaves
 * behind. The fixture writes a small GBK layout file into a temporary folder before each test; one
 * test edits and saves that layout, the other opens a path where no file exists yet. After the
 * click on tbSave the result is read back through IniFile, and in the first test also as raw bytes
 * and through a second editor.
 */
#include "base/IniFile.h"
#include "devices/SetupXPFormatForm.h"
#include "ScriptedPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringConverter>
#include <QTemporaryDir>

namespace {

QByteArray gbk(const QString& text) { return QStringEncoder("GBK").encode(text); }

class SetupXPFormatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath("小票.mvf");
        // f closes, and so flushes, when SetUp returns; the editor opens the path only after that.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Count=2 leaves T2=old beyond the counted lines, XPPrinter and Logo are keys the save has
        // to carry over, and there is no [Footer] section at all.
        f.write(gbk(QStringLiteral("[Public]\r\nXPPort=驱动\r\nXPPrinter=前台小票机\r\nKH_BT=2\r\nKH_BW=x\r\nQZ_Auto=1\r\n"
                                   "Logo=keep\r\n[Title]\r\nCount=2\r\nT0=欢迎光临\r\nT1=单号:[id]\r\nT2=old\r\n"
                                   "[Data]\r\nCount=1\r\nD0=[ypmc,10][sl,6]\r\n")));
    }
    QString path;
    QTemporaryDir dir;
    testkit::ScriptedPrompter prompter;
};

}  // namespace

TEST_F(SetupXPFormatTest, ShowsTheLayoutAndSavesItInGbkKeepingWhatItDoesNotShow)
{
    TFormSetupXPFormat editor(nullptr, path);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("小票打印格式设计 - ") + path);
    EXPECT_EQ(editor.ComboBox1->currentText(), QStringLiteral("驱动"));
    EXPECT_EQ(editor.LabeledEdit1->text(), "2");
    EXPECT_EQ(editor.LabeledEdit2->text(), "x");
    EXPECT_TRUE(editor.CheckBox1->isChecked());
    EXPECT_EQ(editor.Memo1->toPlainText(), QStringLiteral("欢迎光临\n单号:[id]")) << "Count lines only";
    EXPECT_EQ(editor.Memo2->toPlainText(), "[ypmc,10][sl,6]");
    // Empty because the file has no [Footer]; the save below has to create that section.
    EXPECT_EQ(editor.Memo3->toPlainText(), "");
    EXPECT_TRUE(editor.Memo4->isReadOnly());
    EXPECT_TRUE(editor.Memo4->toPlainText().contains("32"));

    editor.ComboBox1->setCurrentText("LPT2");
    editor.LabeledEdit2->setText("1");
    editor.CheckBox1->setChecked(false);
    editor.Memo1->setPlainText(QStringLiteral("第一行\n第二行\n第三行\n"));  // the last empty line does not count
    editor.Memo3->setPlainText(QStringLiteral("谢谢惠顾"));
    editor.tbSave->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(prompter.last().flags, mb::Ok);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes are looked at before IniFile decodes them, since a writer and a reader sharing one
    // wrong encoding could still agree with each other.
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains(gbk(QStringLiteral("T2=第三行")))) << "written in GBK";
    EXPECT_FALSE(bytes.contains(QStringLiteral("第三行").toUtf8()));

    const IniFile ini(path, IniFile::Encoding::Gbk);
    EXPECT_EQ(ini.ReadString("Public", "XPPort", ""), "LPT2");
    EXPECT_EQ(ini.ReadString("Public", "XPPrinter", ""), QStringLiteral("前台小票机")) << "kept, though not shown";
    EXPECT_EQ(ini.ReadString("Public", "Logo", ""), "keep");
    EXPECT_EQ(ini.ReadString("Public", "KH_BT", ""), "2");
    EXPECT_EQ(ini.ReadString("Public", "KH_BW", ""), "1");
    EXPECT_EQ(ini.ReadString("Public", "QZ_Auto", ""), "0");
    // The whole key list is compared, so a leftover or missing line key fails here. T2 is now a
    // counted line and no longer holds "old".
    EXPECT_EQ(ini.ReadSection("Title"), QStringList({"Count", "T0", "T1", "T2"}));
    EXPECT_EQ(ini.ReadInteger("Title", "Count", 0), 3);
    EXPECT_EQ(ini.ReadString("Title", "T0", ""), QStringLiteral("第一行"));
    EXPECT_EQ(ini.ReadSection("Data"), QStringList({"Count", "D0"}));
    EXPECT_EQ(ini.ReadString("Footer", "F0", ""), QStringLiteral("谢谢惠顾"));
    EXPECT_EQ(ini.ReadInteger("Footer", "Count", 0), 1);

    // Shown again from the file, the layout reads as saved.
    TFormSetupXPFormat again(nullptr, path);
    EXPECT_EQ(again.Memo1->toPlainText(), QStringLiteral("第一行\n第二行\n第三行"));
    EXPECT_FALSE(again.CheckBox1->isChecked());
}

TEST_F(SetupXPFormatTest, ANewFileGetsTheDefaults)
{
    TFormSetupXPFormat editor(nullptr, dir.filePath("new.mvf"));
    EXPECT_EQ(editor.ComboBox1->currentText(), "LPT1");
    EXPECT_EQ(editor.LabeledEdit1->text(), "0");
    EXPECT_EQ(editor.LabeledEdit2->text(), "0");
    EXPECT_FALSE(editor.CheckBox1->isChecked());
    editor.tbSave->click();
    const IniFile ini(dir.filePath("new.mvf"), IniFile::Encoding::Gbk);
    // The fallback of -1 differs from the expected 0, so a Count that was never written fails the
    // test.
    EXPECT_EQ(ini.ReadInteger("Title", "Count", -1), 0);
    // An empty memo is saved as zero lines, not as one empty T0.
    EXPECT_EQ(ini.ReadSection("Title"), QStringList({"Count"}));
}
