// The 银海 module over the library itself (the simulator copied into the program folder): loaded
// by name from there, GBK both ways, an init refused and tried again on the same library, and no
// library told with its file name.
#include "RegionalText.h"
#include "YB_YinhaiForm.h"

#include "DataModuleTest.h"
#include "devices/VendorLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The fixture steers the copied library through files that sit beside it: state() writes one
// before a call, and read() collects what the library left after it. A test that has not called
// install() has no library at that path, which is how the failed opening is reached.
class YinhaiLibrary : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // The factory is set on the class and outlives a module, so it is emptied before each
        // test; one left behind could take the library's place.
        TFormYB_Yinhai::SetInterfaceFactory({});
        dm->Settings.DEFAULT_KH = QStringLiteral("K-DEFAULT");
        lib = QDir(folder.path()).filePath(cardreaders::LibraryFile(QStringLiteral("yinhai.hb.interface.dll")));
    }
    void install()
    {
        ASSERT_TRUE(QFile::copy(QDir(QCoreApplication::applicationDirPath())
                                    .filePath("regionalsim/" + cardreaders::LibraryFile("yinhai.hb.interface.dll")),
                                lib));
    }
    void state(const QString& name, const QByteArray& bytes)
    {
        // The name is the library's full path plus a suffix: state("fail", ...) writes lib +
        // ".fail". The file closes when the helper returns, so its bytes are on disk before the
        // next module call.
        QFile f(lib + "." + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray read(const QString& name)
    {
        QFile f(lib + "." + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString lib;
};

TEST_P(YinhaiLibrary, TheCardIsReadThroughTheLibraryInGbk)
{
    TFormYB_Yinhai module(*dm);
    QString member, card;
    // This call comes before install() on purpose: the same module must open the library later, so
    // a failed opening may not stick.
    EXPECT_FALSE(module.ReadCard(nullptr, member, card, 0));
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("打开医保接口失败！")) << prompter.last().text.toStdString();
    EXPECT_TRUE(prompter.last().text.contains("libyinhai.hb.interface.so"));

    install();
    state("answer.03", regional::ToGbk("<?xml version=\"1.0\" encoding=\"GBK\" standalone=\"yes\" ?>"
                                       "<output><aac001>P9</aac001><aac003>王五</aac003><akc087>3.5</akc087></output>"));
    state("fail", "yh_interface_init -1\n");
    prompter.clear();
    EXPECT_FALSE(module.ReadCard(nullptr, member, card, 0));
    EXPECT_EQ(prompter.texts(), QStringList{"医保接口初始化失败!refused"});
    state("fail", "");
    ASSERT_TRUE(module.ReadCard(nullptr, member, card, 0));
    EXPECT_EQ(dm->InsuredPerson.PersonName, "王五");
    EXPECT_DOUBLE_EQ(dm->InsuredPerson.AccountBalance, 3.5);
    EXPECT_EQ(member, "K-DEFAULT");
    EXPECT_EQ(read("input.03"), QByteArray("<?xml version=\"1.0\" encoding=\"GBK\" standalone=\"yes\" ?><input></input>"));
    // Two inits and one call: the refused init ended its reading before business 03 was sent, and
    // the next reading began with init again.
    EXPECT_EQ(read("calls.log"), QByteArray("yh_interface_init()\nyh_interface_init()\nyh_interface_call(03)\n"));
}

INSTANTIATE_BOTH_KINDS(YinhaiLibrary);

}  // namespace
