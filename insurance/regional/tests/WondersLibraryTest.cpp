// The 万达 card driver loaded as a library (the simulator copied into the program folder): no
// library is the set-up's message, the card's values come through the zero-filled buffer in GBK,
// and a refused reading shows the driver's text.
#include "RegionalText.h"
#include "WondersPeers.h"
#include "YB_WondersForm.h"

#include "DataModuleTest.h"
#include "devices/VendorLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Runs the card reading against a driver library looked up in the test's own folder, so a test
// decides whether the library is there. The path in lib is worked out in prepare(), but the file
// exists only after install(). state() and read() work on files beside it, named after the library
// with a suffix, while peers answers the web calls that follow a successful reading.
class WondersLibrary : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        TFormYB_Wonders::SetDriverFactory({});
        dm->Settings.DEFAULT_KH = QStringLiteral("K-DEFAULT");
        dm->Settings.YB_UserId = QStringLiteral("330100123456");
        dm->Settings.YB_Secret = QStringLiteral("token");
        dm->Settings.YB_ServiceAddress = QStringLiteral("http://yb.wonders.test/yb");
        dm->IniDefault->WriteString(QStringLiteral("YB"), QStringLiteral("SmartServiceAddress"),
                                    QStringLiteral("http://smart.wonders.test/smart"));
        peers.answers.insert("XX001", wonderstest::vendorAnswer({{"aac002", "P9"}, {"aac003", "王五"}}));
        lib = QDir(folder.path()).filePath(cardreaders::LibraryFile(QStringLiteral("SSCardDriver_SZ.dll")));
    }
    // QFile::copy does not overwrite, so a second call in one test would fail. A failed ASSERT
    // here leaves only this helper; the test itself runs on.
    void install()
    {
        ASSERT_TRUE(QFile::copy(QDir(QCoreApplication::applicationDirPath())
                                    .filePath("regionalsim/" + cardreaders::LibraryFile("SSCardDriver_SZ.dll")),
                                lib));
    }
    // Truncate matters: state("fail", "") empties the earlier refusal instead of leaving its text
    // behind.
    void state(const QString& name, const QByteArray& bytes)
    {
        QFile f(lib + "." + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray read(const QString& name)
    {
        QFile f(lib + "." + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    wonderstest::Peers peers;
    QString lib;
};

TEST_P(WondersLibrary, TheCardIsReadThroughTheLibrary)
{
    TFormYB_Wonders module(*dm);
    QString member, card;
    // The same module object is used before and after install(), so a failed load must not be
    // remembered.
    EXPECT_FALSE(module.ReadCard(nullptr, member, card, 2));
    EXPECT_EQ(prompter.texts(), QStringList{"打开医保读卡接口(SSCardDriver_SZ.dll)失败！"});

    install();
    // Fifteen values parted by bars: MED is the 13th, and the verify code joins the 12th and the
    // 14th.
    state("card", regional::ToGbk("330100|S|C|I|王五|R|2|d|e|T|DEV|PSAM|MED|FAC|V3"));
    state("fail", "iReadCardBas 5\n");
    prompter.clear();
    EXPECT_FALSE(module.ReadCard(nullptr, member, card, 2));
    EXPECT_EQ(prompter.texts(), QStringList{"读卡失败!refused"});
    EXPECT_TRUE(peers.peer.requests().isEmpty());

    state("fail", "");
    prompter.clear();
    ASSERT_TRUE(module.ReadCard(nullptr, member, card, 2)) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(dm->InsuredPerson.PersonName, "王五");
    EXPECT_EQ(module.medicalCertNo(), "MED");
    EXPECT_EQ(module.verifyCodeValue(), "PSAM|FAC");
    EXPECT_EQ(module.transVersion(), "V3");
    // Entry 0 is left out; the two entries after it must be equal, so the input is built once for
    // both readings.
    const QList<QByteArray> calls = read("calls.log").split('\n');
    ASSERT_GE(calls.size(), 3);
    EXPECT_TRUE(calls[1].startsWith("iReadCardBas(1,XX001|330100123456")) << calls[1].toStdString();
    EXPECT_EQ(calls[1], calls[2]) << "read twice with the same input";
}

INSTANTIATE_BOTH_KINDS(WondersLibrary);

}  // namespace
