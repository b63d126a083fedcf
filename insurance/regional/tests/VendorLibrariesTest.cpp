// The 浙大网新 and 中软 modules over the libraries themselves (the simulators copied into the
// program folder): loaded by name from there, GBK both ways, an init refused and tried again on
// the same library, an answer longer than the buffer cut at it, a slow answer waited for, and no
// library told with its file name.
#include "RegionalText.h"
#include "YB_ChinaSoftForm.h"
#include "YB_InSoftForm.h"

#include "DataModuleTest.h"
#include "db/RowSet.h"
#include "devices/VendorLibrary.h"
#include "session/SystemSettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Tests steer the library through files beside it: state() writes what it is to answer, refuse or
// delay, and read() fetches the input and call log it leaves. Both build their paths from lib, so
// install() has to run first.
class VendorLibraries : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // With empty factories the modules go to the library by name, which is why the first read
        // in each test fails on opening it.
        TFormYB_InSoft::SetInterfaceFactory({});
        TFormYB_ChinaSoft::SetInterfaceFactory({});
        dm->Settings.DEFAULT_KH = QStringLiteral("K-DEFAULT");
        dm->Settings.YB_UserId = QStringLiteral("JG01");
        dm->OperatorName = QStringLiteral("王收银");
        WriteSecretKey(*dm->IniDefault, "YB", "Password", "pw1");
    }
    void install(const QString& vendorFile)
    {
        lib = QDir(folder.path()).filePath(cardreaders::LibraryFile(vendorFile));
        // QFile::copy refuses to overwrite, so installing the same library twice in one folder
        // fails the assertion.
        ASSERT_TRUE(QFile::copy(
            QDir(QCoreApplication::applicationDirPath()).filePath("regionalsim/" + cardreaders::LibraryFile(vendorFile)),
            lib));
    }
    void state(const QString& name, const QByteArray& bytes)
    {
        QFile f(lib + "." + name);
        // Truncating means that writing empty bytes clears an earlier script, as the tests do with
        // "fail" and "options".
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray read(const QString& name)
    {
        QFile f(lib + "." + name);
        // A file that was not written reads as empty, so a call that did not happen shows up as a
        // failed comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString lib;
};

QString inSoftCard(const QString& name, const QString& tail = QString())
{
    // The 32 items joined by %% form the sixth of ten ~ fields. The tail is the last field, so a
    // cut inside it leaves the name and the balance whole.
    QStringList items(32);
    items[0] = "C-77";
    items[2] = name;
    items[15] = "0";
    items[17] = "3.5";
    return QStringList{"0", "", "", "", "", items.join("%%"), "", "", "", tail}.join("~");
}

TEST_P(VendorLibraries, InSoftThroughItsLibrary)
{
    QString member, card;
    {
        TFormYB_InSoft module(*dm);
        EXPECT_FALSE(module.ReadCard(nullptr, member, card, 0));
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_TRUE(prompter.last().text.startsWith("打开医保接口(BargaingApplyV3_06001.dll)失败！"));
        EXPECT_TRUE(prompter.last().text.contains("libBargaingApplyV3_06001.so"));
    }
    install("BargaingApplyV3_06001.dll");
    // One module lives through the refusal and the retry. The log below shows two inits and one
    // apply: the refused read stopped before applying, and the next read initialised again.
    TFormYB_InSoft module(*dm);
    state("answer.22", regional::ToGbk(inSoftCard("王五")));
    state("fail", "f_UserBargaingInit 1\n");
    prompter.clear();
    EXPECT_FALSE(module.ReadCard(nullptr, member, card, 0));
    EXPECT_EQ(prompter.texts(), QStringList{"初始化医保接口失败(refused)！"});
    state("fail", "");
    state("options", "delay_ms 300\n");
    QElapsedTimer waited;
    waited.start();
    ASSERT_TRUE(module.ReadCard(nullptr, member, card, 0));
    EXPECT_GE(waited.elapsed(), 300) << "the slow answer is waited for";
    EXPECT_EQ(dm->InsuredPerson.PersonName, "王五");
    EXPECT_DOUBLE_EQ(dm->InsuredPerson.AccountBalance, 3.5);
    EXPECT_EQ(read("input.22"), QByteArray("$$1~~1~1~10$$"));
    EXPECT_EQ(read("calls.log"), QByteArray("f_UserBargaingInit($$$$,JG01)\nf_UserBargaingInit($$$$,JG01)\n"
                                            "f_UserBargaingApply(22,0,0,JG01)\n"));
    state("options", "");

    // An answer longer than the buffer fills it without its zero: read up to the buffer's end.
    state("answer.22", regional::ToGbk(inSoftCard("赵六", QString(6000, 'x'))));
    // The 6000 filler characters come after the card's items, so the name is still read from the
    // part that fits.
    ASSERT_TRUE(module.ReadCard(nullptr, member, card, 0));
    EXPECT_EQ(dm->InsuredPerson.PersonName, "赵六");

    // The refund's message reaches the library as GBK.
    state("answer.31", "0~~~~~0~~~~");
    SettlementOutcome out;
    // The sixth field of the answer, 0, counts as refunded. The cashier's name in the expected
    // input is the OperatorName set in prepare().
    ASSERT_TRUE(module.Refund(nullptr, {{"PersonNumber", "C-77"}, {"SettlementNumber", "XSD001"}}, "XSD001", out));
    EXPECT_EQ(read("input.31"), regional::ToGbk("$$1~C-77~1~1~XSD001~王收银$$"));
}

TEST_P(VendorLibraries, ChinaSoftThroughItsLibrary)
{
    QString member, card;
    {
        TFormYB_ChinaSoft module(*dm);
        EXPECT_FALSE(module.ReadCard(nullptr, member, card, 0));
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_TRUE(prompter.last().text.startsWith("打开医保接口(ZRHosJK.dll)失败！"));
        EXPECT_TRUE(prompter.last().text.contains("libZRHosJK.so"));
    }
    install("ZRHosJK.dll");
    {
        // The block ends the module's life before the call log is compared, because
        // f_UserBargaingClose is logged only when the module goes.
        TFormYB_ChinaSoft module(*dm);
        // Split at |, the second field is the name and the fourteenth, 3.5, the balance.
        state("answer.YDSFSK", regional::ToGbk("P9|王五|C-9|3301|杭州|1|2|3|4|某厂|男|11|正常|3.5"));
        state("fail", "f_UserBargaingInit -1\n");
        prompter.clear();
        EXPECT_FALSE(module.ReadCard(nullptr, member, card, 0));
        EXPECT_EQ(prompter.texts(), QStringList{"初始化医保接口时出错：refused!"});
        state("fail", "");
        ASSERT_TRUE(module.ReadCard(nullptr, member, card, 0));
        EXPECT_EQ(dm->InsuredPerson.PersonName, "王五");
        EXPECT_DOUBLE_EQ(dm->InsuredPerson.AccountBalance, 3.5);

        // Longer than the 1 MiB buffer: cut at it.
        state("answer.YDSFSK", regional::ToGbk("P9|赵六|C-9|3301|杭州|1|2|3|4|某厂|男|11|正常|3.5|") +
                                   QByteArray(1 << 21, 'x'));
        // The filler is 1 << 21 = 2097152 bytes, twice the buffer, and follows the fourteen fields
        // that matter.
        ASSERT_TRUE(module.ReadCard(nullptr, member, card, 0));
        EXPECT_EQ(dm->InsuredPerson.PersonName, "赵六");

        state("fail", "f_UserBargaingApply -1\n");
        prompter.clear();
        SettlementOutcome out;
        // The record has no PersonNumber or AreaCode, so those fields go out empty: P9|王五|||JS9.
        // The number sent is the record's settlement number, not the sale's XSD9.
        EXPECT_FALSE(module.Refund(nullptr, {{"PersonCode", "P9"}, {"PersonName", "王五"}, {"SettlementNumber", "JS9"}},
                                   "XSD9", out));
        EXPECT_EQ(prompter.texts(), QStringList{"医保收费冲销出错：refused!"});
        EXPECT_EQ(read("input.YDSFCX"), regional::ToGbk("P9|王五|||JS9"));
    }
    // The first init is the refused one; the second serves both later card reads and the refund
    // without being repeated.
    EXPECT_EQ(read("calls.log"),
              QByteArray("f_UserBargaingInit(JG01)\nf_UserBargaingInit(JG01)\nf_UserBargaingApply(YDSFSK,none,output)\n"
                         "f_UserBargaingApply(YDSFSK,none,output)\nf_UserBargaingApply(YDSFCX,input,none)\n"
                         "f_UserBargaingClose()\n"));
}

INSTANTIATE_BOTH_KINDS(VendorLibraries);

}  // namespace
