/*
 * Runs fingerprint enrolment, verification, picture stamping and the RunAndWait launcher against a
 * fake Ferrox placed in a program folder made for the test. A test scripts the fake with control
 * lines, calls the function, then compares the result with what the fake recorded: its arguments
 * and the state of the exchange file it found. Template and verdict travel through that one file,
 * so the tests also check what lies there before and after a call. The configured device decides
 * between Ferrox, the fingerprint dialog and nothing, and a scripted prompter catches the
 * messages.
 */
#include "base/RunAndWait.h"
#include "devices/Ferrox.h"
#include "session/DMForm.h"
#include "FakeFerrox.h"
#include "FakePickers.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kMissing = QStringLiteral("[Ferrox.exe]文件不存在！");
const QString kNotEnrolled = QStringLiteral("请先在[基础资料-员工资料]中注册指纹信息！");
const QString kFerroxDevice = QStringLiteral("设备(2)");
// Sixteen characters, so it passes both length limits: more than 10 at enrolment and at least 10
// at verification.
const QString kTemplate = QStringLiteral("0123456789ABCDEF");

// A test starts with the Ferrox device configured but no Ferrox in the folder; one that needs the
// program creates a FakeFerrox itself.
class FerroxTest : public ::testing::Test {
protected:
    FerroxTest() : dm(folder.makeDataModule()) { useDevice(kFerroxDevice); }
    // Tests switch the device between calls on the same data module, so the functions under test
    // have to read this setting at call time, not keep a copy.
    void useDevice(const QString& device)
    {
        dm->IniDefault->WriteString(QStringLiteral("Public"), QStringLiteral("Fingerprint"), device);
    }
    QString exchange() const { return ferrox::ExchangeFilePath(folder.path()); }
    // Opening for writing truncates, so an earlier file's content is replaced. A failed ASSERT
    // here returns from this helper only; the calling test goes on.
    void leaveExchangeFile(const QByteArray& content, QFile::Permissions permissions) const
    {
        QFile f(exchange());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
        f.close();
        ASSERT_TRUE(QFile::setPermissions(exchange(), permissions));
    }
    // Expects exactly one message since the last clear, then clears it, so a test can call this
    // after one refused call after another.
    void expectHint(const QString& text)
    {
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.last().text, text);
        EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
        EXPECT_EQ(prompter.last().flags, 0x30u);
        prompter.clear();
    }

    // The folder stands before the data module because the constructor builds the module from it;
    // members are destroyed in reverse, so the module goes first.
    testkit::ProgramFolder folder;
    std::unique_ptr<TFormDM> dm;
    testkit::ScriptedPrompter prompter;
};

}  // namespace

// Nothing but "设备(2)" runs Ferrox; no device and a dialog that nobody registered give nothing,
// silently.
TEST_F(FerroxTest, OnlyTheFerroxDeviceRunsFerrox)
{
    testkit::FakeFerrox fake(folder.path());
    // Both answers are scripted at once, since the loop enrols and then verifies under the same
    // script.
    fake.control({QStringLiteral("register=") + kTemplate, QStringLiteral("verify=1")});
    // As the script says verify=1, a match comes exactly when Ferrox runs, so one flag gives the
    // expected result of both calls.
    struct Case {
        QString device;
        bool runs;
    };
    for (const Case& c : {Case{QString(), false}, Case{QStringLiteral("设备(3)"), false},
                          Case{QStringLiteral("设备(1)"), false}, Case{kFerroxDevice, true}}) {
        SCOPED_TRACE(c.device.toStdString());
        // Drops the recorded arguments, so that a non-empty fake.arguments() means Ferrox ran in
        // this pass.
        QFile::remove(fake.file(QStringLiteral("arguments.txt")));
        useDevice(c.device);
        EXPECT_EQ(RegisterFingerprint(*dm), c.runs ? kTemplate : QString());
        EXPECT_EQ(!fake.arguments().isEmpty(), c.runs);
        EXPECT_EQ(VerifyFingerprint(*dm, kTemplate), c.runs);
        EXPECT_EQ(prompter.count(), 0);
    }
}

// The dialog's template counts whatever button closed it (its timer closes it); its verdict is
// the match.
TEST_F(FerroxTest, TheDialogDeviceEnrolsAndVerifiesThroughTheFingerprintDialog)
{
    useDevice(QStringLiteral("设备(1)"));
    testkit::FakeFerrox fake(folder.path());
    testkit::PickerScript dialog(QStringLiteral("TFormFingerprint"));
    dialog.ok = false;
    // The template is handed back through the request's record, apart from the ok result, which is
    // false here.
    dialog.act = [](Pickers::Request& r) { (*r.record)[QStringLiteral("Template")] = kTemplate; };
    EXPECT_EQ(RegisterFingerprint(*dm), kTemplate);
    EXPECT_EQ(dialog.args.value("Mode").toString(), "1");

    // With no action the record is left alone, and the verdict can come from ok only.
    dialog.act = {};
    for (const bool match : {true, false}) {
        dialog.ok = match;
        EXPECT_EQ(VerifyFingerprint(*dm, kTemplate), match);
        EXPECT_EQ(dialog.args.value("Mode").toString(), "2");
        EXPECT_EQ(dialog.args.value("Template").toString(), kTemplate);
    }
    // One enrolment and two verifications; the fake Ferrox was in place all the time and was not
    // started.
    EXPECT_EQ(dialog.runs, 3);
    EXPECT_TRUE(fake.arguments().isEmpty());
    EXPECT_EQ(prompter.count(), 0);
}

// No FakeFerrox is created, so the program is missing from the folder. Enrolling and verifying
// give one message apiece, while the watermark just returns false.
TEST_F(FerroxTest, AMissingFerroxIsToldForFingerprintsAndSilentForStamps)
{
    EXPECT_EQ(RegisterFingerprint(*dm), QString());
    expectHint(kMissing);
    EXPECT_FALSE(VerifyFingerprint(*dm, kTemplate));
    expectHint(kMissing);
    EXPECT_FALSE(QFileInfo::exists(exchange())) << "no template left for nobody";
    folder.writeFile(QStringLiteral("picture.png"), "picture");
    // One file serves as picture and stamp, since the call fails before its content could matter.
    EXPECT_FALSE(AddPictureWatermark(*dm, folder.file("picture.png"), folder.file("picture.png")));
    EXPECT_EQ(prompter.count(), 0);
}

// An answer or template left by an earlier command is gone before Ferrox enrols, so a failed
// enrolment gives nothing.
TEST_F(FerroxTest, EnrolmentRemovesALeftoverExchangeFileFirst)
{
    testkit::FakeFerrox fake(folder.path());
    fake.control({});
    QDir().mkpath(QFileInfo(exchange()).path());
    // The second leftover is 16 characters long and would pass for a captured template if it were
    // read. The first is too short for that, so only the "absent" check below would notice it.
    for (const QByteArray& leftover : {QByteArray("1\r\n"), QByteArray("FEDCBA9876543210\r\n")}) {
        SCOPED_TRACE(leftover.toStdString());
        leaveExchangeFile(leftover, QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(RegisterFingerprint(*dm), QString());
        EXPECT_EQ(fake.seen(), "absent\n");
        EXPECT_EQ(fake.arguments(), QStringList{"-finger_register"});
    }
    EXPECT_EQ(prompter.count(), 0);
}

// Longer than 10 characters is a template; the line break is not part of it; the exchange file
// is removed once read.
TEST_F(FerroxTest, EnrolmentKeepsTemplatesLongerThanTenCharacters)
{
    testkit::FakeFerrox fake(folder.path());
    // Lengths 10, 11 and 16: the first gives an empty result, the other two come back whole. Exit
    // code 4 changes nothing, and the file is removed even when its content is refused.
    for (const QString& captured : {QStringLiteral("0123456789"), QStringLiteral("0123456789A"), kTemplate}) {
        SCOPED_TRACE(captured.toStdString());
        fake.control({QStringLiteral("register=") + captured, QStringLiteral("exit=4")});
        EXPECT_EQ(RegisterFingerprint(*dm), captured.size() > 10 ? captured : QString());
        EXPECT_FALSE(QFileInfo::exists(exchange()));
    }
}

// A stored template shorter than 10 characters was never enrolled: told whatever the device,
// and no device is asked.
TEST_F(FerroxTest, VerifyingANineCharacterTemplateAsksToEnrolFirst)
{
    testkit::FakeFerrox fake(folder.path());
    fake.control({QStringLiteral("verify=1")});
    testkit::PickerScript dialog(QStringLiteral("TFormFingerprint"));
    for (const QString& device : {QString(), QStringLiteral("设备(1)"), kFerroxDevice}) {
        SCOPED_TRACE(device.toStdString());
        useDevice(device);
        EXPECT_FALSE(VerifyFingerprint(*dm, QStringLiteral("012345678")));
        expectHint(kNotEnrolled);
    }
    EXPECT_EQ(dialog.runs, 0);
    EXPECT_TRUE(fake.arguments().isEmpty());

    // Ten characters are enough here, although enrolment refuses a capture of that length. The
    // loop has to end with the Ferrox device, because this call relies on that setting.
    EXPECT_TRUE(VerifyFingerprint(*dm, QStringLiteral("0123456789")));
    EXPECT_EQ(fake.arguments(), QStringList{"-finger_verify"});
    EXPECT_EQ(prompter.count(), 0);
}

// Ferrox finds the template as the only line of a file made new for the owner alone, even over a
// leftover that others could read; only "1" is a match, its exit code aside; no answer file is no
// match; nothing stays behind.
TEST_F(FerroxTest, VerificationHandsTheTemplateOverPrivatelyAndReadsTheVerdict)
{
    testkit::FakeFerrox fake(folder.path());
    struct Case {
        QStringList control;
        bool match;
    };
    // "11" begins with a 1 and still fails, so the whole answer is compared, not its first
    // character.
    const QList<Case> cases{{{"verify=1"}, true},      {{"verify=1", "exit=3"}, true}, {{"verify=0"}, false},
                            {{"verify=gone"}, false},  {{"verify=11"}, false},         {{}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control.join(' ').toStdString());
        // The leftover would itself read as a match, and its mode is 644.
        leaveExchangeFile("1\r\n", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        fake.control(c.control);
        EXPECT_EQ(VerifyFingerprint(*dm, kTemplate), c.match);
        // Mode 600 shows a new file: rewriting the leftover in place would have kept 644.
        EXPECT_EQ(fake.seen(), "600\n" + kTemplate.toUtf8() + "\r\n");
        EXPECT_FALSE(QFileInfo::exists(exchange()));
    }
    EXPECT_EQ(prompter.count(), 0);
}

// Each path is one argument, blanks and all; the picture is stamped in place; Ferrox's exit code
// is not examined.
TEST_F(FerroxTest, TheWatermarkHandsBothPathsOverWhole)
{
    testkit::FakeFerrox fake(folder.path());
    fake.control({QStringLiteral("exit=1")});
    QDir(folder.path()).mkpath(QStringLiteral("my pictures/a \"b\""));
    const QString picture = folder.file(QStringLiteral("my pictures/a \"b\"/处方 1.png"));
    const QString stamp = folder.file(QStringLiteral("my pictures/已 审核.png"));
    {
        // Both files close at the end of this block, so their bytes are on disk before Ferrox
        // opens them.
        QFile p(picture), s(stamp);
        ASSERT_TRUE(p.open(QIODevice::WriteOnly) && p.write("PICTURE") == 7);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly) && s.write("STAMP") == 5);
    }
    EXPECT_TRUE(AddPictureWatermark(*dm, picture, stamp));
    EXPECT_EQ(fake.arguments(), (QStringList{"-wartermark", picture, stamp}));
    QFile p(picture);
    ASSERT_TRUE(p.open(QIODevice::ReadOnly));
    // Picture bytes, then the fake's mark, then stamp bytes: both paths led to the right files and
    // the result replaced the picture.
    EXPECT_EQ(p.readAll(), "PICTURE|stamp|STAMP");
}

// A result of 0 means either that the program ended with 0 or that it never started; the caller
// can't tell which.
TEST(RunAndWaitTest, GivesTheExitCodeOrZeroWhenNothingStarted)
{
    testkit::ProgramFolder folder;
    testkit::FakeFerrox fake(folder.path());
    // A blank, quotes, an empty argument and shell text. A shell would expand $HOME and run exit
    // 9, and careless joining would lose the empty one.
    const QStringList args{"a b", "\"quoted\"", "", "$HOME;exit 9"};
    for (const int showMode : {0, 1}) {
        fake.control({QStringLiteral("exit=7")});
        EXPECT_EQ(RunAndWait(fake.program(), args, showMode), 7);
        EXPECT_EQ(fake.arguments(), args) << "as they are, no shell";
        fake.control({});
        EXPECT_EQ(RunAndWait(fake.program(), {}, showMode), 0);
    }

    // If this script did run, the result would be 5 and not 0.
    folder.writeFile(QStringLiteral("not-a-program"), "#!/bin/sh\nexit 5\n");
    for (const QString& program : {folder.file(QStringLiteral("missing")), folder.file(QStringLiteral("not-a-program")),
                                   folder.path(), QString()}) {
        SCOPED_TRACE(program.toStdString());
        EXPECT_EQ(RunAndWait(program, {}, 1), 0);
    }
}
