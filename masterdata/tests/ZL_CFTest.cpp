// Prescription options: the workstation's settings through Default.ini (stored by the save even
// when the list is refused), and the word lists with their numbering and initials.
#include "ZL_CFForm.h"

#include "base/IniFile.h"
#include "WindowTest.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QPushButton>

using namespace masterdata;

namespace {

class ZL_CFTest : public testkit::WindowTest {};

}  // namespace

TEST_P(ZL_CFTest, SettingsRoundTripThroughDefaultIni)
{
    {
        TFormZL_CF w(nullptr, *dm);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("选项配置"));
        // Missing keys: on-site review and password verification.
        EXPECT_EQ(w.RadioGroup_SFLX->checkedId(), 1);
        EXPECT_EQ(w.RadioGroup_YZLX->checkedId(), 1);
        w.cbCaptureDevice->setCurrentText(QStringLiteral("远程审方专用高拍仪(2)"));
        w.cbFingerprint->setCurrentText(QStringLiteral("设备(1)"));
        w.Edit_JGSJ->setText("30");
        w.cbXH->setCurrentText("DKQ-A16D");
        w.cbDK->setCurrentText("USB");
        w.RadioGroup_SFLX->button(0)->setChecked(true);
        w.RadioGroup_YZLX->button(0)->setChecked(true);
        // The sound from the program's Sound folder.
        const QString wav = QDir(dm->ProgramFolder).filePath("Sound/new.wav");
        QDir().mkpath(QFileInfo(wav).path());
        QFile(wav).open(QIODevice::WriteOnly);
        testkit::onNextModal([&](QWidget* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("选择提示音"));
            testkit::acceptFile(dialog, wav);
        });
        w.btBrowse->click();
        EXPECT_EQ(w.Edit_Sound->text(), QFileInfo(wav).absoluteFilePath());
        // A word without its name refuses the list; the settings are stored all the same.
        w.AddRow();
        EXPECT_FALSE(w.tbSaveClick());
        EXPECT_EQ(prompter.last().text, QStringLiteral("当前行[名称]还没有填呢！"));
        w.rows().CancelUpdates();
    }
    IniFile ini(dm->IniDefault->FileName());
    const struct {
        const char* section;
        const char* key;
        QString value;
    } stored[] = {
        {"Public", "CaptureDevice", QStringLiteral("远程审方专用高拍仪(2)")},
        {"Public", "Fingerprint", QStringLiteral("设备(1)")},
        {"CFD", "JGSJ", "30"},
        {"CFD", "XH", "DKQ-A16D"},
        {"CFD", "DK", "USB"},
        {"CFD", "SFLX", "0"},
        {"CFD", "YZLX", "0"},
    };
    for (const auto& s : stored)
        EXPECT_EQ(ini.ReadString(s.section, s.key, "missing"), s.value) << s.key;
    EXPECT_TRUE(ini.ReadString("CFD", "Sound", "").endsWith("Sound/new.wav"));

    // What the prescription window's card reading and the capture read, shown again.
    TFormZL_CF again(nullptr, *dm);
    const PrescriptionStation s = PrescriptionStation::Load(*dm->IniDefault);
    EXPECT_EQ(s.readerModel, "DKQ-A16D");
    EXPECT_EQ(s.readerPort, "USB");
    EXPECT_EQ(again.cbXH->currentText(), "DKQ-A16D");
    EXPECT_EQ(again.cbCaptureDevice->currentText(), QStringLiteral("远程审方专用高拍仪(2)"));
    EXPECT_EQ(again.RadioGroup_SFLX->checkedId(), 0);
}

TEST_P(ZL_CFTest, EachListNumbersItsWordsAndKeepsItsInitials)
{
    QStringList codes;
    for (const WordList& l : PrescriptionWordLists())
        codes << l.code;
    EXPECT_EQ(codes.join(","), "LY,LX,CF,TP,DW,YF,PL,BZ");
    db::exec(conn(), "insert into BM_CF (BM, XH, MC, JP) values ('YF', 1, :a, 'KF')", {{"a", QStringLiteral("口服")}});

    TFormZL_CF w(nullptr, *dm);
    EXPECT_EQ(w.ListCode(), "LY");
    EXPECT_EQ(w.rows().count(), 0);
    w.AddRow();
    w.AddRow();
    RowSetModel* m = w.DBGridEh1->model();
    m->setData(m->index(0, w.rows().columnIndex("MC")), QStringLiteral("门诊"), Qt::EditRole);
    m->setData(m->index(1, w.rows().columnIndex("MC")), QStringLiteral("门诊"), Qt::EditRole);  // the same word twice
    EXPECT_EQ(w.rows().value(1, "XH").toInt(), 2);
    EXPECT_EQ(w.rows().value(1, "BM").toString(), "LY");
    EXPECT_EQ(w.rows().value(0, "JP").toString(), "MZ");
    ASSERT_TRUE(w.tbSaveClick()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(prompter.last().text, QStringLiteral("保存成功！"));

    // Another list: unsaved words of the one left are dropped without a question.
    w.AddRow();
    prompter.clear();
    w.ListChosen(5);
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_EQ(w.ListCode(), "YF");
    ASSERT_EQ(w.rows().count(), 1);
    w.AddRow();
    EXPECT_EQ(w.rows().value(1, "XH").toInt(), 2);
    m->setData(m->index(1, w.rows().columnIndex("MC")), QStringLiteral("外用"), Qt::EditRole);
    ASSERT_TRUE(w.tbSaveClick());
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_CF where BM='LY'").toInt(), 2);
    EXPECT_EQ(db::scalar(conn(), "select JP from BM_CF where BM='YF' and XH=2").toString(), "WY");
    // The first word removed: a new one does not take the number the second still holds.
    w.rows().Remove(0);
    w.AddRow();
    EXPECT_EQ(w.rows().value(1, "XH").toInt(), 3);
    m->setData(m->index(1, w.rows().columnIndex("MC")), QStringLiteral("含服"), Qt::EditRole);
    ASSERT_TRUE(w.tbSaveClick()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_CF where BM='YF'").toInt(), 2);

    // Closing with an unsaved word asks; No keeps the window.
    w.show();
    w.AddRow();
    prompter.answerNo();
    w.reject();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(prompter.last().text, QStringLiteral("数据没有保存，您确信要退出吗"));
    prompter.answerYes();
    w.reject();
    EXPECT_FALSE(w.isVisible());
}

INSTANTIATE_BOTH_KINDS(ZL_CFTest);
