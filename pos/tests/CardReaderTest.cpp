// The card readers over their simulators: each vendor library is a shared library copied into the
// test's program folder and loaded from there by the real loader; the simulator records every
// call with its arguments, keeps the card in a file and fails at the step a test names.
#include "devices/CardReader.h"
#include "devices/CardReaderLibraries.h"

#include "ScriptedPrompter.h"

#include "db/Db.h"
#include "db/RowSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cardreaders;

namespace {

// The library file of each model below the program folder.
QString libraryOf(const QString& type)
{
    // Two models keep their library in a subfolder, which install() has to create. A type that is
    // not in the map gives an empty name.
    static const QMap<QString, QString> files{
        {kHCE300, "HCE300_Api.dll"},   {kYLE300, "YLE300_Api.dll"},
        {kYLE4442, "MWIC_32.dll"},     {kURF_R330, "mwrf32.dll"},
        {kSURE_7AS, "SURE32WC.DLL"},   {kDKQ_116D, "DKQ-116D\\Syn_IDCardRead.dll"},
        {kDKQ_A16D, "DKQ-A16D\\SynIDCardAPI.dll"}, {kJBC2900, "JBC2900.dll"}};
    return LibraryFile(files.value(type));
}

// A new model belongs in this list as well as in the map above; the test for silent failures
// installs and checks what is listed here.
const QStringList kModels{kHCE300, kYLE300, kYLE4442, kURF_R330, kSURE_7AS, kDKQ_116D, kDKQ_A16D, kJBC2900};

// Identity records hold their text as GBK, where a Chinese character takes two bytes, so field
// lengths must be counted in bytes and not in characters.
QByteArray gbk(const QString& text) { return QStringEncoder("GBK").encode(text); }

// Gives each test a temporary program folder and talks to the simulators through files beside the
// library: "card" holds the contents, "fail" names the step to refuse, "options" sets behaviour
// and "calls.log" lists the calls made. A test installs a model, writes those files, runs a
// CardHelper and then compares the log, the returned number and the recorded prompts.
class CardReaderTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the libraries are unloaded before the temporary
    // folder is deleted; Windows refuses to delete a library that is still loaded.
    void TearDown() override { FreeCardLibraries(); }

    // The model's simulator in the program folder.
    void install(const QString& type)
    {
        const QString file = libraryOf(type);
        const QString built = QDir(QCoreApplication::applicationDirPath()).filePath("cardsim/" + file);
        const QString target = dir.filePath(file);
        // QFile::copy does not overwrite, so a second install of the same model would fail without
        // this return. The tables below list several rows per model and rely on it.
        if (QFile::exists(target))
            return;
        QDir().mkpath(QFileInfo(target).path());
        // A failed assertion leaves only this helper; the calling test goes on and fails at its
        // own checks.
        ASSERT_TRUE(QFile::copy(built, target)) << built.toStdString();
    }
    QString state(const QString& type, const QString& name) const
    {
        // The suffix is added to the full file name, for example HCE300_Api.dll.calls.log.
        return dir.filePath(libraryOf(type)) + '.' + name;
    }
    void write(const QString& type, const QString& name, const QByteArray& content) const
    {
        QFile f(state(type, name));
        // Truncating means each write replaces the earlier contents; empty content therefore
        // switches a failure off.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    QByteArray read(const QString& type, const QString& name) const
    {
        QFile f(state(type, name));
        // A file that does not exist reads as empty, so a library that was not called yields an
        // empty call list and not an error.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void fail(const QString& type, const QString& entry, int answer)
    {
        // The file holds one line with the entry name and the answer it must give. It is
        // overwritten each time, so only one step fails at once.
        write(type, "fail", (entry + ' ' + QString::number(answer) + '\n').toLatin1());
    }
    QStringList calls(const QString& type) const
    {
        return QString::fromUtf8(read(type, "calls.log")).split('\n', Qt::SkipEmptyParts);
    }
    void clearCalls(const QString& type) const { QFile::remove(state(type, "calls.log")); }

    ReaderSettings settings(const QString& type, const QString& port) const
    {
        // The codes and keys set here appear again as arguments in the expected calls further
        // down; changing one means changing those tables too.
        ReaderSettings s;
        s.type = type;
        s.port = port;
        s.programFolder = dir.path();
        s.code4442 = "A1B2C3";
        s.sectorKey = "0123456789AB";
        s.codeSure = "5A5A";
        s.clockCode = "246810";
        return s;
    }

    QTemporaryDir dir;
    testkit::ScriptedPrompter prompter;
};

// A 547-byte identity record with the five fields at their offsets.
QByteArray identityRecord(const QByteArray& name, const QByteArray& sex, const QByteArray& birth,
                          const QByteArray& address, const QByteArray& number)
{
    // Zero filling leaves unused bytes as terminators. The fields start at 0, 32, 58, 76 and 148,
    // so a name may take 32 bytes before it reaches the sex.
    QByteArray r(547, '\0');
    // Replacing as many bytes as are put in keeps the record at 547 bytes. The length is not
    // checked against the field, so a value that is too long runs into the next one.
    const auto put = [&r](int offset, const QByteArray& v) { r.replace(offset, v.size(), v); };
    put(0, name);
    put(32, sex);
    put(58, birth);
    put(76, address);
    put(148, number);
    return r;
}

}  // namespace

TEST_F(CardReaderTest, EachModelOpensWithItsOwnArgumentsAndClosesAsItOpened)
{
    // The models use the port differently. COM3 is passed as 3 to some and as 2 to auto_init and
    // init_com, USB becomes 0 for one model and stays text for another, and the A16D opens the
    // port that its search reported, 1001, whatever is configured. Closing must use the handle or
    // port obtained at opening, such as 5 in ic_exit(5).
    const struct {
        QString type, port;
        QStringList opening;
        QString closing;
    } cases[] = {
        {kHCE300, "COM3", {"HCE300_Open(3)", "HCE300_SetTrack2Density(0)", "HCE300_SetRecordFormat(0)", "HCE300_SetShowDialog(1)"}, "HCE300_Close()"},
        {kHCE300, "USB", {"HCE300_Open(0)", "HCE300_SetTrack2Density(0)", "HCE300_SetRecordFormat(0)", "HCE300_SetShowDialog(1)"}, "HCE300_Close()"},
        {kYLE300, "COM12", {"YLE300_Open(12)", "YLE300_SetTrack2Density(0)", "YLE300_SetRecordFormat(0)", "YLE300_SetShowDialog(1)"}, "YLE300_Close()"},
        {kYLE4442, "COM3", {"auto_init(2,9600)"}, "ic_exit(5)"},
        {kURF_R330, "COM3", {"rf_init(0,9600)"}, "rf_exit(7)"},
        {kSURE_7AS, "COM3", {"init_com(2)"}, "close_com()"},
        {kDKQ_116D, "COM3", {"Syn_OpenPort(3)"}, "Syn_ClosePort(3)"},
        {kDKQ_A16D, "COM3", {"Syn_FindReader()", "Syn_OpenPort(1001)"}, "Syn_ClosePort(1001)"},
        {kJBC2900, "USB", {"Open_ComX(USB,9600)", "SearchAR(0)"}, "Close_ComX()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.type + " " + c.port).toStdString());
        install(c.type);
        clearCalls(c.type);
        CardHelper reader(settings(c.type, c.port));
        // OpenCardReader returns true when it fails, so false is the success here and in the other
        // tests.
        EXPECT_FALSE(reader.OpenCardReader());
        EXPECT_EQ(calls(c.type), c.opening);
        reader.CloseCardReader();
        // The closing call has to come directly after the opening ones. value() gives an empty
        // string if the log is too short, which fails the comparison without reading past the end.
        EXPECT_EQ(calls(c.type).value(c.opening.size()), c.closing);
        EXPECT_EQ(prompter.count(), 0);
        // Unload first, then empty the folder and create it again under the same path. The next
        // row thus loads a fresh library with no card, failure or log left over.
        FreeCardLibraries();
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
    }
}

TEST_F(CardReaderTest, TheCardClockIsSearchedAtTheAddressesZeroToTen)
{
    install(kJBC2900);
    // Makes the simulated clock answer at address 3 only, so the search has to try 0, 1 and 2
    // first and stop at 3.
    write(kJBC2900, "options", "address 3\n");
    CardHelper reader(settings(kJBC2900, "COM3"));
    EXPECT_FALSE(reader.OpenCardReader());
    EXPECT_EQ(calls(kJBC2900), (QStringList{"Open_ComX(COM3,9600)", "SearchAR(0)", "SearchAR(1)", "SearchAR(2)", "SearchAR(3)"}));
    EXPECT_EQ(reader.deviceHandle(), 3) << "the address that answered";
    reader.CloseCardReader();

    // No clock at any address: the port closed again, told, and nothing is read.
    write(kJBC2900, "options", "address 11\n");
    clearCalls(kJBC2900);
    EXPECT_EQ(CardHelper(settings(kJBC2900, "COM3")).ReadMemberCard(), QString());
    EXPECT_EQ(prompter.texts(), QStringList{"搜索卡钟失败,请检查设备！"});
    EXPECT_EQ(prompter.last().caption, "提示");
    const QStringList made = calls(kJBC2900);
    // One opening, eleven searches and one closing make 13 calls. Index 11 is therefore the search
    // at address 10 and index 12 the closing.
    EXPECT_EQ(made.size(), 13) << made.join(' ').toStdString();
    EXPECT_EQ(made.mid(11), (QStringList{"SearchAR(10)", "Close_ComX()"}));
}

TEST_F(CardReaderTest, NoPortANumberlessComPortOrAnUnknownModelFailSilently)
{
    // Every library is present, so silence cannot come from a missing file, which would be
    // reported with a message.
    for (const QString& type : kModels)
        install(type);
    // The first five rows have a known model with a port that is empty or lacks a clean number
    // after COM. The last three have a usable port and a type that matches no model: the
    // comparison is case sensitive, and the text URF_R330 is not the value of the constant with
    // that name.
    const struct {
        QString type, port;
    } cases[] = {{kHCE300, ""}, {kYLE4442, "COM"}, {kURF_R330, "COMx"}, {kSURE_7AS, "COM3a"}, {kJBC2900, "COM-1"},
                 {"hce300", "COM3"}, {"", "COM3"}, {"URF_R330", "COM3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE((c.type + " '" + c.port + "'").toStdString());
        CardHelper reader(settings(c.type, c.port));
        EXPECT_TRUE(reader.OpenCardReader()) << "not opened";
        // Reading and writing open the reader themselves, so both must give up just as quietly.
        EXPECT_EQ(reader.ReadMemberCard(), QString());
        reader.WriteMemberCard("123", "M1");
    }
    EXPECT_EQ(prompter.count(), 0);
    // The type and port are rejected before any library entry is called, so no log has a line.
    for (const QString& type : kModels)
        EXPECT_EQ(calls(type), QStringList()) << type.toStdString();
}

TEST_F(CardReaderTest, AMissingLibraryIsToldByItsFileNameAndTriedAgainNextTime)
{
    // The message carries the bare file name even for the two libraries that sit in a subfolder.
    const struct {
        QString type, message;
    } cases[] = {{kHCE300, "打开读卡器接口(HCE300_Api.dll)失败！"},   {kYLE300, "打开读卡器接口(YLE300_Api.dll)失败！"},
                 {kYLE4442, "打开读卡器接口(MWIC_32.dll)失败！"},     {kURF_R330, "打开读卡器接口(mwrf32.dll)失败！"},
                 {kSURE_7AS, "打开读卡器接口(SURE32WC.DLL)失败！"},   {kDKQ_116D, "打开读卡器接口(Syn_IDCardRead.dll)失败！"},
                 {kDKQ_A16D, "打开读卡器接口(SynIDCardAPI.dll)失败！"}, {kJBC2900, "打开读卡器接口(JBC2900.dll)失败！"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        prompter.clear();
        // Nothing has been installed for this model yet, so the opening inside the read is what
        // fails.
        EXPECT_EQ(CardHelper(settings(c.type, "COM1")).ReadMemberCard(), QString());
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.last().text, c.message);
        EXPECT_EQ(prompter.last().caption, "提示");
        // Once it is there the next attempt loads it.
        install(c.type);
        prompter.clear();
        // A failed load must not be remembered, or a library added later would be ignored until
        // the libraries are freed.
        EXPECT_FALSE(CardHelper(settings(c.type, "COM1")).OpenCardReader());
        EXPECT_EQ(prompter.count(), 0);
    }
}

TEST_F(CardReaderTest, OpeningFailuresAreToldAndTheReaderStaysClosed)
{
    // What counts as failure differs by entry: 0 is a failure for auto_init and Syn_FindReader, a
    // negative value for rf_init, and a positive one for HCE300_Open. init_com refuses 4 but
    // accepts 3, so that row expects an open reader and no message.
    const struct {
        QString type, entry;
        int answer;
        QString message, caption;
        bool opened;
    } cases[] = {
        {kHCE300, "HCE300_Open", 1, "打开读卡器失败,请检查设备！", "提示", false},
        {kYLE300, "YLE300_Open", -3, "打开读卡器失败,请检查设备！", "提示", false},
        {kYLE4442, "auto_init", 0, "打开读卡器失败,请检查设备！", "提示", false},
        {kURF_R330, "rf_init", -1, "打开读卡器失败,请检查设备！", "提示", false},
        {kSURE_7AS, "init_com", 4, "串口初始化错误！", "提示：", false},
        {kSURE_7AS, "init_com", 3, "", "", true},
        {kDKQ_116D, "Syn_OpenPort", 2, "打开读卡器失败,请检查设备！", "提示", false},
        {kDKQ_A16D, "Syn_FindReader", 0, "没有找到读卡器,请检查设备！", "提示", false},
        {kDKQ_A16D, "Syn_OpenPort", 1, "打开读卡器失败,请检查设备！", "提示", false},
        {kJBC2900, "Open_ComX", 1, "打开读卡器失败,请检查设备！", "提示", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.type + " " + c.entry + " " + QString::number(c.answer)).toStdString());
        install(c.type);
        fail(c.type, c.entry, c.answer);
        clearCalls(c.type);
        prompter.clear();
        CardHelper reader(settings(c.type, "COM3"));
        EXPECT_EQ(reader.OpenCardReader(), !c.opened);
        if (c.opened) {
            EXPECT_EQ(prompter.count(), 0);
        } else {
            // Stops the test when there is no prompt, since last() below needs one.
            ASSERT_EQ(prompter.count(), 1);
            EXPECT_EQ(prompter.last().text, c.message);
            EXPECT_EQ(prompter.last().caption, c.caption);
            // The mask keeps only the icon bits of the message box flags. The caption ending in a
            // full-width colon goes with the warning icon, the other one with no icon.
            EXPECT_EQ(prompter.last().flags & 0xF0u, c.caption == "提示：" ? mb::IconWarning : 0u);
            // A read that cannot open reads nothing and closes nothing.
            clearCalls(c.type);
            EXPECT_EQ(reader.ReadMemberCard(), QString());
            // The three patterns cover the closing names of all models: HCE300_Close and
            // Close_ComX, ic_exit and rf_exit, and close_com.
            for (const QString& call : calls(c.type))
                EXPECT_TRUE(!call.contains("Close") && !call.contains("exit") && !call.contains("close")) << call.toStdString();
        }
        FreeCardLibraries();
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
    }
}

TEST_F(CardReaderTest, AWrittenNumberReadsBackAsEachCardKeepsIt)
{
    // The contactless card takes 32 hex digits, so the 8 digit number is filled up with 24 f,
    // which the read drops again. The 4442 writes 21 bytes, the 20 characters and a zero, but its
    // read asks for 15 from the same address, so the number comes back as its first 15 characters.
    const struct {
        QString type, number, readBack;
        QStringList writeCalls;  // the calls of the write between opening and closing
        QByteArray stored;       // the card's contents after the write (empty: not compared)
        QString readCall;        // how the read asks for the number
    } cases[] = {
        {kHCE300, "6225880012345678", "6225880012345678", {"HCE300_Write(2,6225880012345678)"}, "6225880012345678",
         "HCE300_Read(2)"},
        {kURF_R330, "12345678", "12345678",
         {"rf_load_key_hex(7,0,1,0123456789AB)", "rf_card(7,1)", "rf_authentication(7,0,1)",
          "rf_write_hex(7,4,12345678ffffffffffffffffffffffff)", "rf_beep(7,20)"},
         "12345678ffffffffffffffffffffffff", "rf_read_hex(7,4)"},
        {kYLE4442, "ABCDEFGHIJ0123456789", "ABCDEFGHIJ01234",
         {"get_status(5)", "chk_4442(5)", "asc_hex(A1B2C3,3)", "csc_4442(5,3,A1B2C3)",
          "swr_4442(5,32,21,4142434445464748494A3031323334353637383900)", "dv_beep(5,20)"},
         {}, "srd_4442(5,32,15)"},
        {kSURE_7AS, "M0001", "M0001", {"sele_card(43)", "power_on()", "chk_sc(0,2,5A5A)", "wr_str(1,120,20,M0001)"}, {},
         "rd_str(1,120,20)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        install(c.type);
        prompter.clear();
        CardHelper(settings(c.type, "COM3")).WriteMemberCard(c.number, "M01");
        EXPECT_EQ(prompter.texts(), QStringList{"写卡成功！"});
        EXPECT_EQ(prompter.last().caption, "提示");
        const QStringList made = calls(c.type);
        ASSERT_GE(made.size(), c.writeCalls.size() + 2);
        // The write calls are the ones just before the single closing call. For HCE300 the log has
        // 4 opening calls, 1 write and 1 closing, so the slice starts at 6 - 1 - 1 = 4.
        EXPECT_EQ(made.mid(made.size() - 1 - c.writeCalls.size(), c.writeCalls.size()), c.writeCalls);
        if (!c.stored.isEmpty()) {
            EXPECT_EQ(read(c.type, "card"), c.stored);
        }
        prompter.clear();
        clearCalls(c.type);
        // A new helper reads the card file that the write left behind, so the number cannot come
        // from the state of the first helper.
        EXPECT_EQ(CardHelper(settings(c.type, "COM3")).ReadMemberCard(), c.readBack);
        EXPECT_EQ(prompter.count(), 0);
        EXPECT_TRUE(calls(c.type).contains(c.readCall)) << calls(c.type).join(' ').toStdString();
    }
    // Where the 4442 number lives: text and a zero in the 21 bytes from address 32.
    const QByteArray memory = read(kYLE4442, "card");
    // The explicit length of 21 is needed to include the final zero in the comparison.
    EXPECT_EQ(memory.mid(32, 21), QByteArray("ABCDEFGHIJ0123456789\0", 21));
    // The write must leave the bytes in front of the number as they were.
    EXPECT_EQ(memory.mid(0, 32), QByteArray(32, '\0'));
    // A longer number is cut at 20 characters on the stripe and at 32 on the contactless card.
    CardHelper(settings(kHCE300, "COM3")).WriteMemberCard("123456789012345678901234", "M01");
    EXPECT_EQ(read(kHCE300, "card"), "12345678901234567890");
}

TEST_F(CardReaderTest, TheCardClockRegistersTheNumberWithTheMemberAndReadsTheLastSwipe)
{
    install(kJBC2900);
    CardHelper(settings(kJBC2900, "COM2")).WriteMemberCard("C0001", "M01");
    EXPECT_EQ(prompter.texts(), QStringList{"写卡成功！"});
    // mid(2) skips opening the port and finding the clock at address 0. This is the one model
    // whose write also passes the member's code on; the others send only the number.
    EXPECT_EQ(calls(kJBC2900).mid(2),
              (QStringList{"SetMode(0,1)", "WriteCardIDRegister(0,C0001,M01,246810,D,1)", "Close_ComX()"}));

    // The filler is a visible character, so a read that is off by one would return an x in the
    // number.
    QByteArray record(251, 'x');
    record.replace(19, 6, "M00042");
    write(kJBC2900, "card", record);
    clearCalls(kJBC2900);
    prompter.clear();
    EXPECT_EQ(CardHelper(settings(kJBC2900, "COM2")).ReadMemberCard(), "M00042") << "six characters from position 20";
    // The record is cleared from the clock after it has been read and before the port is closed.
    EXPECT_EQ(calls(kJBC2900).mid(2),
              (QStringList{"StorageMode(0,0)", "ReadRamOne(0)", "ClearRam(0)", "Close_ComX()"}));
    EXPECT_EQ(prompter.count(), 0);

    // A write that the clock refuses.
    fail(kJBC2900, "WriteCardIDRegister", 1);
    CardHelper(settings(kJBC2900, "COM2")).WriteMemberCard("C0001", "M01");
    // The prompter was cleared before the read, which told nothing, so this single text belongs to
    // the refused write.
    EXPECT_EQ(prompter.texts(), QStringList{"写卡失败！"});
}

TEST_F(CardReaderTest, EveryFailingReadStepIsToldLeavesTheNumberEmptyAndClosesTheReader)
{
    const QByteArray stripe = "6225880012345678";
    // Each content below puts a number where that model looks for it: from byte 32 on the 4442,
    // from byte 120 on the SURE card and from byte 19 in the clock record.
    QByteArray memory(256, '\0');
    memory.replace(32, 6, QByteArray("C12345", 6));
    QByteArray zone(256, '\0');
    zone.replace(120, 5, "M0001");
    const QByteArray identity = identityRecord(gbk("张三"), gbk("男"), "19900102", gbk("北京市"), "110105199001021234");
    QByteArray clock(251, ' ');
    clock.replace(19, 6, "M00042");
    // Each row names one step of the read, the message it must cause and the call that must come
    // last. The last row matters most when changing the order: the record has already been read
    // when ClearRam fails, and the number is still dropped.
    const struct {
        QString type;
        QByteArray card;
        QString entry, message, caption;
        bool warning;
        QString closing;
    } cases[] = {
        {kHCE300, stripe, "HCE300_Read", "读取会员卡号失败！", "提示", false, "HCE300_Close()"},
        {kYLE300, stripe, "YLE300_Read", "读取会员卡号失败！", "提示", false, "YLE300_Close()"},
        {kYLE4442, memory, "get_status", "读卡器无卡！", "提示：", true, "ic_exit(5)"},
        {kYLE4442, memory, "chk_4442", "IC卡类型不正确!", "提示：", true, "ic_exit(5)"},
        {kYLE4442, memory, "csc_4442", "密码错误！", "提示：", true, "ic_exit(5)"},
        {kYLE4442, memory, "srd_4442", "读取会员卡号失败！", "提示", false, "ic_exit(5)"},
        {kURF_R330, "12345678ffffffffffffffffffffffff", "rf_get_status", "获取硬件版本号失败！", "提示：", true, "rf_exit(7)"},
        {kURF_R330, "12345678ffffffffffffffffffffffff", "rf_load_key_hex", "加载密码失败！", "提示：", true, "rf_exit(7)"},
        {kURF_R330, "12345678ffffffffffffffffffffffff", "rf_card", "获取IC卡系列号失败！", "提示：", true, "rf_exit(7)"},
        {kURF_R330, "12345678ffffffffffffffffffffffff", "rf_authentication", "验证IC卡密码失败！", "提示：", true, "rf_exit(7)"},
        {kURF_R330, "12345678ffffffffffffffffffffffff", "rf_read_hex", "读取会员卡号失败！", "提示", false, "rf_exit(7)"},
        {kSURE_7AS, zone, "power_on", "读写器中无卡！", "提示：", true, "close_com()"},
        {kSURE_7AS, zone, "chk_sc", "密码错误", "演示", false, "close_com()"},
        {kSURE_7AS, zone, "rd_str", "读卡错误！", "演示", false, "close_com()"},
        {kDKQ_116D, identity, "Syn_ReadMsg", "读取会员身份证失败！", "提示", false, "Syn_ClosePort(3)"},
        {kDKQ_A16D, identity, "Syn_ReadMsg", "读取会员身份证失败！", "提示", false, "Syn_ClosePort(1001)"},
        {kJBC2900, clock, "ReadRamOne", "读取记录失败,请检查设备！", "提示", false, "Close_ComX()"},
        {kJBC2900, clock, "ClearRam", "清除卡钟数据失败,请检查设备！", "提示", false, "Close_ComX()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.type + " " + c.entry).toStdString());
        install(c.type);
        write(c.type, "card", c.card);
        // Rows for the same model share one folder here, so the failure of the previous row has to
        // be switched off first.
        write(c.type, "fail", {});
        prompter.clear();
        // The card reads whole before the step fails.
        EXPECT_FALSE(CardHelper(settings(c.type, "COM3")).ReadMemberCard().isEmpty());
        EXPECT_EQ(prompter.count(), 0);
        // The answer 1 counts as a failure for every entry in this table. Since the same card was
        // read successfully just before, the empty result can only come from this step.
        fail(c.type, c.entry, 1);
        clearCalls(c.type);
        EXPECT_EQ(CardHelper(settings(c.type, "COM3")).ReadMemberCard(), QString());
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.last().text, c.message);
        EXPECT_EQ(prompter.last().caption, c.caption);
        EXPECT_EQ((prompter.last().flags & 0xF0u) == mb::IconWarning, c.warning);
        // The reader must be released after a failure as well, with the handle or port it was
        // opened with.
        EXPECT_EQ(calls(c.type).last(), c.closing);
        // The signal tells the user that the card was accepted, so none of the beep or sound
        // entries may be called here.
        for (const QString& call : calls(c.type))
            EXPECT_FALSE(call.contains("beep") || call.contains("Sound")) << "no beep after a failure";
    }
}

TEST_F(CardReaderTest, AFailedPreparationEndsTheWriteWithItsOwnMessageOnly)
{
    // notCalled is the later step that must not run once the named one has failed; it is empty
    // where there is nothing to check. For the SURE model, power_on has a different caption here
    // than in the reading test, so the two paths cannot simply share one message.
    const struct {
        QString type, entry, message, caption;
        QString notCalled;
    } cases[] = {
        {kHCE300, "HCE300_Write", "写卡失败！", "提示", ""},
        {kYLE4442, "get_status", "读卡器无卡！", "提示：", "swr_4442"},
        {kYLE4442, "csc_4442", "密码错误！", "提示：", "swr_4442"},
        {kYLE4442, "swr_4442", "写卡失败！", "提示", "dv_beep"},
        {kURF_R330, "rf_authentication", "验证IC卡密码失败！", "提示：", "rf_write_hex"},
        {kURF_R330, "rf_write_hex", "写卡失败！", "提示", "rf_beep"},
        {kSURE_7AS, "power_on", "读写器中无卡！", "演示", "wr_str"},
        {kSURE_7AS, "chk_sc", "密码错误", "演示", "wr_str"},
        {kSURE_7AS, "wr_str", "写卡错误！", "演示", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.type + " " + c.entry).toStdString());
        install(c.type);
        fail(c.type, c.entry, 1);
        clearCalls(c.type);
        prompter.clear();
        CardHelper(settings(c.type, "COM3")).WriteMemberCard("C1", "M1");
        // Exactly one text is expected: a failed preparation must not be followed by the general
        // write failure message as well.
        EXPECT_EQ(prompter.texts(), QStringList{c.message});
        EXPECT_EQ(prompter.last().caption, c.caption);
        for (const QString& call : calls(c.type)) {
            // The added bracket makes the whole entry name match, not just its beginning.
            EXPECT_TRUE(c.notCalled.isEmpty() || !call.startsWith(c.notCalled + "(")) << call.toStdString();
        }
    }
    // An identity card is never written.
    for (const QString& type : {kDKQ_116D, kDKQ_A16D}) {
        install(type);
        clearCalls(type);
        prompter.clear();
        CardHelper(settings(type, "COM3")).WriteMemberCard("C1", "M1");
        EXPECT_EQ(prompter.texts(), QStringList{"写卡失败！"});
        // The 116D logs opening and closing, and the A16D has the search for the reader in front
        // of them, which makes three.
        EXPECT_EQ(calls(type).size(), type == kDKQ_116D ? 2 : 3) << "opened and closed only";
    }
}

TEST_F(CardReaderTest, AnIdentityCardIsAMemberCardByItsNumber)
{
    // The name fills its 32 bytes without a zero: the sex after it is no part of it.
    const QByteArray name = gbk("欧阳娜娜") + QByteArray(24, 'A');
    const QByteArray identity = identityRecord(name, gbk("女"), "1990.01.02", gbk("北京市海淀区"), " 11010519900102123X ");
    for (const QString& type : {kDKQ_116D, kDKQ_A16D}) {
        SCOPED_TRACE(type.toStdString());
        install(type);
        write(type, "card", identity);
        EXPECT_EQ(CardHelper(settings(type, "COM3")).ReadMemberCard(), "11010519900102123X") << "trimmed";
    }
    // The log is compared whole because order counts: find, select and read follow the opening,
    // and the sound comes only after a successful read. The A16D sets its output formats before it
    // looks for a card and makes no sound.
    EXPECT_EQ(calls(kDKQ_116D), (QStringList{"Syn_OpenPort(3)", "Syn_StartFindIDCard(3,0)", "Syn_SelectIDCard(3,0)",
                                             "Syn_ReadMsg(3,0)", "Syn_SendSound(0)", "Syn_ClosePort(3)"}));
    EXPECT_EQ(calls(kDKQ_A16D),
              (QStringList{"Syn_FindReader()", "Syn_OpenPort(1001)", "Syn_SetSexType(1)", "Syn_SetNationType(1)",
                           "Syn_SetBornType(2)", "Syn_SetUserLifeBType(3)", "Syn_SetUserLifeEType(4,1)",
                           "Syn_SetMaxRFByte(1001,80,0)", "Syn_StartFindIDCard(1001,0)", "Syn_SelectIDCard(1001,0)",
                           "Syn_ReadMsg(1001,0)", "Syn_ClosePort(1001)"}));
    EXPECT_EQ(prompter.count(), 0);

    const IdentityRecord r = IdentityRecord::Parse(identity);
    // Decoded, the name has 28 characters: the 8 bytes become 4, and the 24 letters remain.
    EXPECT_EQ(r.name, QString::fromUtf8("欧阳娜娜") + QString(24, 'A'));
    EXPECT_EQ(r.sex, "女");
    EXPECT_EQ(r.birth, "1990.01.02");
    EXPECT_EQ(r.address, "北京市海淀区");
    // A short record gives what lies within it.
    EXPECT_EQ(IdentityRecord::Parse(identity.left(40)).sex, "女");
    // 40 bytes cover the name and the sex at 32, but the number starts at 148 and so comes back
    // empty.
    EXPECT_EQ(IdentityRecord::Parse(identity.left(40)).number, QString());
}

TEST_F(CardReaderTest, TheIdentityCardFillsThePersonByLayout)
{
    const QByteArray identity = identityRecord(gbk("张三"), gbk("男"), "1990.01.02", gbk("北京市海淀区"), "110105199001021234");
    // The layout chooses the columns: 0 fills MC only, 1 puts the name into XM, and 2 fills MC and
    // SFZ. The two readers differ in layout 1, where the 116D also fills SFZ and the A16D leaves
    // it alone.
    const struct {
        QString type;
        int layout;
        QString MC, XM, SFZ;
    } cases[] = {
        {kDKQ_116D, 0, "张三", "old", "old"}, {kDKQ_116D, 1, "old", "张三", "110105199001021234"},
        {kDKQ_116D, 2, "张三", "old", "110105199001021234"}, {kDKQ_A16D, 0, "张三", "old", "old"},
        {kDKQ_A16D, 1, "old", "张三", "old"}, {kDKQ_A16D, 2, "张三", "old", "110105199001021234"},
    };
    // The connection is not opened; the row sets below are used in memory only.
    db::Connection none;
    for (const auto& c : cases) {
        SCOPED_TRACE((c.type + " layout " + QString::number(c.layout)).toStdString());
        install(c.type);
        write(c.type, "card", identity);
        RowSet person(none);
        for (const char* column : {"MC", "XM", "SFZ", "XB", "SR", "DZ"})
            person.AddColumn({column, "varchar"});
        const int row = person.Append();
        // Every column starts with a marker value, so one that the routine leaves alone can be
        // told from one it fills.
        for (const char* column : {"MC", "XM", "SFZ", "XB", "SR", "DZ"})
            person.setValue(row, column, "old");
        RowSet card(none);
        card.AddColumn({"CARD", "varchar"});
        card.Append();
        // The configured model does not matter: each routine uses its own reader.
        CardHelper reader(settings(kHCE300, "COM3"));
        const bool read = c.type == kDKQ_116D ? reader.ReadIDCard116D(person, row, &card, 0, c.layout)
                                              : reader.ReadIDCardA16D(person, row, &card, 0, c.layout);
        EXPECT_TRUE(read);
        EXPECT_EQ(person.value(row, "MC").toString(), c.MC);
        EXPECT_EQ(person.value(row, "XM").toString(), c.XM);
        EXPECT_EQ(person.value(row, "SFZ").toString(), c.SFZ);
        EXPECT_EQ(person.value(row, "XB").toString(), "男");
        // The dots are taken out of the birth date: 1990.01.02 is stored as 19900102.
        EXPECT_EQ(person.value(row, "SR").toString(), "19900102");
        EXPECT_EQ(person.value(row, "DZ").toString(), "北京市海淀区");
        // The card row gets the number in every layout, even in layout 0, where SFZ keeps its old
        // value.
        EXPECT_EQ(card.value(0, "CARD").toString(), "110105199001021234");
        EXPECT_EQ(calls(c.type).contains("Syn_SendSound(0)"), c.type == kDKQ_116D);
        EXPECT_EQ(calls(c.type).last(), c.type == kDKQ_116D ? "Syn_ClosePort(3)" : "Syn_ClosePort(1001)");
        FreeCardLibraries();
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
    }
    EXPECT_EQ(prompter.count(), 0);

    // No card on the reader: told, nothing filled, no card row touched.
    install(kDKQ_116D);
    RowSet person(none);
    person.AddColumn({"MC", "varchar"});
    person.Append();
    // The folder was emptied after the last row, so the simulator has no card file. The null
    // pointer stands for a caller without a card row.
    EXPECT_FALSE(CardHelper(settings(kDKQ_116D, "COM3")).ReadIDCard116D(person, 0, nullptr, 0, 0));
    EXPECT_EQ(prompter.texts(), QStringList{"读取会员身份证失败！"});
    // The appended row starts as null and must still be null, not an empty string, after the
    // failed read.
    EXPECT_TRUE(person.value(0, "MC").isNull());
    EXPECT_EQ(calls(kDKQ_116D).last(), "Syn_ClosePort(3)");
}
