// The fingerprint dialog over the simulated module: the libraries all three or none, the opening
// order (USB, the second kind, serial ports 1 to 16), the password of the installation setting,
// the image attempts (the 302nd still counts, the 303rd is too late), each step's failure giving an
// empty template and its line, a template of 512 digits from the first 256 bytes, matching by
// Match2Fp for a first byte 03 and CharMatch otherwise with a score above 50; enrolment and the
// check through RegisterFingerprint and VerifyFingerprint, and the employee window's 指纹[&F].
#include "devices/FingerprintForm.h"

#include "DataModuleTest.h"
#include "DeviceSims.h"
#include "Modal.h"
#include "WindowTest.h"

#include "Staff.h"
#include "db/Db.h"
#include "devices/Ferrox.h"
#include "devices/FingerprintModule.h"
#include "lists/Pickers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

const QString kReader = QStringLiteral("Fingerprint/libZAZAPIt.so");
const QString kMatch2 = QStringLiteral("Fingerprint/libARTH_DLL.so");
const QString kCharMatch = QStringLiteral("Fingerprint/libeAlgDLL.so");

// 256 characteristic bytes starting with 'first', then 256 more the template leaves out.
QByteArray characteristic(char first)
{
    QByteArray bytes(512, '\0');
    for (int i = 0; i < 512; ++i)
        bytes[i] = char(i * 7 + 1);
    bytes[0] = first;
    return bytes;
}

class FingerprintTest : public testkit::WindowTest, protected testkit::DeviceSims {
protected:
    void prepare() override
    {
        WindowTest::prepare();
        FormDM = dm.get();
        fingerprint::Module::Free();
        for (const QString& f : {kReader, kMatch2, kCharMatch})
            install(f);
        dm->IniDefault->WriteString("Install", "FingerprintPassword", "1A2B3C4D");
        dm->IniDefault->WriteString("Public", "Fingerprint", QStringLiteral("设备(1)"));
        card(characteristic('\x03'));
        RegisterFingerprintDialog();
    }
    void TearDown() override
    {
        Pickers::Unregister("TFormFingerprint");
        fingerprint::Module::Free();
        WindowTest::TearDown();
    }
    QString simFolder() const override { return folder.path(); }
    void card(const QByteArray& bytes) const { write(kReader, "card", bytes); }
    void forget()
    {
        for (const QString& f : {kReader, kMatch2, kCharMatch})
            QFile::remove(state(f, "calls.log"));
    }
    // One capture as the dialog runs it: the template, and the lines told (closing ones marked).
    QString capture(QStringList* lines = nullptr)
    {
        fingerprint::CaptureSteps steps;
        steps.programFolder = folder.path();
        steps.password = fingerprint::ModulePassword(dm->IniDefault->ReadString("Install", "FingerprintPassword", ""));
        steps.imageFile = QDir(folder.path()).filePath("finger.bmp");
        QStringList told;
        int handle = -1;
        const QString t = fingerprint::CaptureTemplate(
            steps, [&](const QString& l, bool closes) { told << (closes ? l + " |" : l); }, &handle);
        if (lines)
            *lines = told;
        return t;
    }
};

}  // namespace

TEST_P(FingerprintTest, TheModuleOpensByUsbThenTheSecondKindThenTheSerialPorts)
{
    const struct {
        long opens;
        int calls;
        const char* last;
    } cases[] = {{0, 1, "ZAZOpenDeviceEx(0,0,1,2,0)"},
                 {-2, 2, "ZAZOpenDeviceEx(2,0,1,2,0)"},
                 {1, 3, "ZAZOpenDeviceEx(1,1,6,2,0)"},
                 {16, 18, "ZAZOpenDeviceEx(1,16,6,2,0)"},
                 {-9, 18, "ZAZOpenDeviceEx(1,16,6,2,0)"}};
    for (const auto& c : cases) {
        write(kReader, "options", "opens " + QByteArray::number(qlonglong(c.opens)) + "\n");
        forget();
        QStringList lines;
        const QString t = capture(&lines);
        const QStringList opens = calls(kReader).filter("ZAZOpenDeviceEx");
        EXPECT_EQ(opens.size(), c.calls) << c.opens;
        EXPECT_EQ(opens.value(opens.size() - 1), c.last) << c.opens;
        if (c.opens == -9) {
            EXPECT_EQ(lines, QStringList{"打开设备失败，请检查连接! |"});
            EXPECT_TRUE(t.isEmpty());
            EXPECT_TRUE(calls(kReader).filter("ZAZVfyPwd").isEmpty());
        } else {
            EXPECT_EQ(lines, (QStringList{"打开设备成功!", "请将手指压在指纹仪上...", "采集指纹特征码完成! |"}));
            EXPECT_EQ(t.size(), 512);
        }
    }
}

TEST_P(FingerprintTest, EachFailingStepLeavesAnEmptyTemplateAndItsLine)
{
    const struct {
        const char* password;  // the setting
        const char* fail;      // the simulator's fail file
        const char* finger;    // the attempt the finger arrives at
        const char* line;
    } cases[] = {{"1A2B3C4D", "", "302", "采集指纹特征码完成!"},
                 {"1A2B3C4E", "", "1", "较验密码失败!"},
                 {"", "", "1", "较验密码失败!"},
                 {"1A2B3C", "", "1", "较验密码失败!"},
                 {"1A2B3C4D", "", "303", "生成指纹图出错!"},
                 {"1A2B3C4D", "ZAZUpImage 1", "1", "下指纹图出错!"},
                 {"1A2B3C4D", "ZAZImgData2BMP 1", "1", "载入指纹图片失败!"},
                 {"1A2B3C4D", "ZAZUpChar 1", "1", "生成指纹特征码失败!"}};
    for (const auto& c : cases) {
        dm->IniDefault->WriteString("Install", "FingerprintPassword", c.password);
        write(kReader, "fail", QByteArray(c.fail) + "\n");
        write(kReader, "options", QByteArray("finger ") + c.finger + "\n");
        forget();
        QStringList lines;
        const QString t = capture(&lines);
        EXPECT_EQ(lines.last(), QString::fromUtf8(c.line) + " |") << c.password << ' ' << c.fail << ' ' << c.finger;
        const bool done = QString::fromUtf8(c.line) == "采集指纹特征码完成!";
        EXPECT_EQ(t.isEmpty(), !done) << c.line;
    }
    // The password went as its four bytes to the module's address.
    dm->IniDefault->WriteString("Install", "FingerprintPassword", "1a2b3c4d");
    write(kReader, "fail", "");
    forget();
    EXPECT_EQ(capture().size(), 512);
    EXPECT_EQ(calls(kReader).filter("ZAZVfyPwd"), QStringList{"ZAZVfyPwd(5,FFFFFFFF,1A2B3C4D)"});
    EXPECT_EQ(calls(kReader).filter("ZAZGenChar"), QStringList{"ZAZGenChar(5,FFFFFFFF,2)"});
    EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath("finger.bmp")));
}

TEST_P(FingerprintTest, AllThreeLibrariesOrNoneOnceForTheRun)
{
    QFile::remove(QDir(folder.path()).filePath(kCharMatch));
    QStringList lines;
    EXPECT_TRUE(capture(&lines).isEmpty());
    EXPECT_EQ(lines, QStringList{"打开接口失败! |"});
    EXPECT_TRUE(calls(kReader).isEmpty()) << "nothing called while one is missing";
    install(kCharMatch);
    EXPECT_EQ(capture().size(), 512);
    // Loaded: a library gone from the folder no longer matters for this run.
    QFile::rename(QDir(folder.path()).filePath(kMatch2), QDir(folder.path()).filePath(kMatch2 + ".away"));
    EXPECT_NE(fingerprint::Module::Shared(folder.path()), nullptr);
    QFile::rename(QDir(folder.path()).filePath(kMatch2 + ".away"), QDir(folder.path()).filePath(kMatch2));
}

TEST_P(FingerprintTest, TheTemplateIsTheFirst256BytesInUpperCaseHex)
{
    const QString t = capture();
    EXPECT_EQ(t, QString::fromLatin1(characteristic('\x03').left(256).toHex().toUpper()));
    EXPECT_EQ(fingerprint::TemplateBytes(t), characteristic('\x03').left(256));
    EXPECT_EQ(fingerprint::TemplateBytes("0aFf1"), QByteArray("\x0a\xff", 2)) << "two digits at a time, a lone one dropped";
    EXPECT_EQ(fingerprint::TemplateBytes("0AXY1B"), QByteArray("\x0a", 1)) << "up to a pair that is no number";
}

TEST_P(FingerprintTest, MatchingByTheFirstByteWithAScoreAbove50)
{
    fingerprint::Module* module = fingerprint::Module::Shared(folder.path());
    ASSERT_NE(module, nullptr);
    const QString stored = fingerprint::TemplateText(characteristic('\x07'));
    const struct {
        const char* live;
        int score;
        const char* matcher;
        bool match;
    } cases[] = {{"03AA", 51, "Match2Fp", true}, {"03AA", 50, "Match2Fp", false}, {"04AA", 51, "CharMatch", true},
                 {"30AA", 50, "CharMatch", false}, {"0300", 100, "Match2Fp", true}};
    for (const auto& c : cases) {
        for (const QString& f : {kMatch2, kCharMatch})
            write(f, "options", "score " + QByteArray::number(c.score) + "\n");
        forget();
        EXPECT_EQ(fingerprint::MatchTemplates(*module, c.live, stored), c.match) << c.live << ' ' << c.score;
        const QString file = QString::fromLatin1(c.matcher) == "Match2Fp" ? kMatch2 : kCharMatch;
        const QString other = file == kMatch2 ? kCharMatch : kMatch2;
        EXPECT_EQ(calls(file), QStringList{QString("%1(%2,07%3)").arg(QString::fromLatin1(c.matcher), QString(c.live).toUpper(),
                                                                          stored.mid(2, 2))});
        EXPECT_TRUE(calls(other).isEmpty());
    }
    forget();
    EXPECT_FALSE(fingerprint::MatchTemplates(*module, "03AA", ""));
    EXPECT_FALSE(fingerprint::MatchTemplates(*module, "", stored));
    EXPECT_TRUE(calls(kMatch2).isEmpty() && calls(kCharMatch).isEmpty());
}

TEST_P(FingerprintTest, EnrolAndCheckThroughTheCoreRoutines)
{
    // Enrolment: the dialog shown, its lines, closing by itself.
    QString title, memo;
    testkit::onNextModal([&](QWidget* w) {
        auto* d = qobject_cast<TFormFingerprint*>(w);
        ASSERT_NE(d, nullptr);
        title = d->windowTitle();
        ASSERT_TRUE(QTest::qWaitFor([d] { return d->Timer1->isActive(); }, 30000));
        EXPECT_EQ(d->Timer1->interval(), 2000);
        memo = d->Memo1->toPlainText();
        d->Timer1Timer();
    });
    const QString enrolled = RegisterFingerprint(*dm);
    EXPECT_EQ(title, "注册指纹信息");
    EXPECT_EQ(enrolled.size(), 512);
    EXPECT_EQ(memo, "打开设备成功!\n\n请将手指压在指纹仪上...\n\n采集指纹特征码完成!\n");
    EXPECT_EQ(calls(kReader).last(), "ZAZCloseDeviceEx(5)") << "the module closed with the window";

    // The check: not shown, the live finger against the stored template.
    forget();
    EXPECT_TRUE(VerifyFingerprint(*dm, enrolled));
    EXPECT_EQ(calls(kMatch2).size(), 1);
    write(kMatch2, "options", "score 50\n");
    EXPECT_FALSE(VerifyFingerprint(*dm, enrolled));
    write(kReader, "options", "finger 303\n");
    forget();
    EXPECT_FALSE(VerifyFingerprint(*dm, enrolled)) << "no finger in time";
    EXPECT_TRUE(calls(kMatch2).isEmpty());
    EXPECT_EQ(prompter.count(), 0);
}

TEST_P(FingerprintTest, TheEmployeeWindowEnrolsThroughTheDialog)
{
    db::exec(conn(), "INSERT INTO BM_BM (BM, MC, FL, CC, LX, QY_FLAG) VALUES ('01', '部01', '*', 0, '总部', 'T')");
    db::exec(conn(),
             "INSERT INTO BM_YG (BM, MC, DLMC, BMBM, MM, QX_CD, QY_FLAG) VALUES ('0101', '甲', 'a', '01', 'h', 'r', 'T')");
    TFormZL_YG w(nullptr, *dm);
    select(w, "01");
    ASSERT_EQ(w.table().rows().count(), 1);
    w.setCurrentRow(0);
    testkit::onNextModal([](QWidget* d) {
        auto* f = qobject_cast<TFormFingerprint*>(d);
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([f] { return f->Timer1->isActive(); }, 30000));
        f->Timer1Timer();
    });
    w.tbFingerprint->click();
    const QString stored = db::scalar(conn(), "SELECT Fingerprint FROM BM_YG WHERE BM='0101'").toString();
    EXPECT_EQ(stored, fingerprint::TemplateText(characteristic('\x03')));
    w.close();
}

INSTANTIATE_BOTH_KINDS(FingerprintTest);
