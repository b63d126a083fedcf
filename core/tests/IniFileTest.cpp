/*
 * Checks reading and writing of ini files on real files in a temporary directory. Tests write a
 * starting file, change it through IniFile and then compare the raw bytes or read it with another
 * IniFile object, so a value kept only in memory would not pass. Three rules run through them:
 * names ignore case, a write changes only the lines it concerns, and a reader sees at once what
 * another object wrote to the same file.
 */
#include "base/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Takes bytes and opens the file without text mode, so line endings and encoding land on disk
// exactly as given. The file is closed when f goes out of scope, so the content is complete by the
// time the caller opens the path.
QString writeFile(const QTemporaryDir& dir, const QByteArray& content)
{
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Default.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

}  // namespace

TEST(IniFile, MissingFileReadsAsDefaults)
{
    QTemporaryDir dir;
    IniFile ini(QDir(dir.path()).filePath(QStringLiteral("none.ini")));
    // Each read falls back to the default of its own call, and a missing file is no error.
    EXPECT_EQ(ini.ReadString("Public", "SoftType", "x"), "x");
    EXPECT_EQ(ini.ReadInteger("Public", "SoftType", 2), 2);
    EXPECT_TRUE(ini.ReadBool("Public", "Flag", true));
    EXPECT_FALSE(ini.SectionExists("Public"));
}

TEST(IniFile, SectionsAndKeysIgnoreCase)
{
    QTemporaryDir dir;
    // The blanks around the equals sign and at the end of the line belong to neither the key nor
    // the value.
    IniFile ini(writeFile(dir, "[Public]\r\nSoftType=1\r\nSoftName1 = 药店 \r\n"));
    EXPECT_EQ(ini.ReadInteger("PUBLIC", "softtype", 2), 1);
    EXPECT_EQ(ini.ReadString("public", "SOFTNAME1", ""), QStringLiteral("药店"));
    EXPECT_TRUE(ini.ValueExists("pUbLiC", "SoftType"));
}

TEST(IniFile, ValueReadingRules)
{
    QTemporaryDir dir;
    IniFile ini(writeFile(dir, "[A]\nempty=\nquoted=\" x \"\nhex=0x1F\nword=abc\nbool=2\nf=1.25\n; note=1\n"));
    EXPECT_EQ(ini.ReadString("A", "empty", "def"), "");  // present but empty is not the default
    // Quotes are taken off, but the blanks inside them stay; this is how a value can keep blanks
    // at its ends.
    EXPECT_EQ(ini.ReadString("A", "quoted", ""), " x ");
    // The 0x prefix is understood: 1F is 16 + 15 = 31.
    EXPECT_EQ(ini.ReadInteger("A", "hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("A", "word", 7), 7);
    // A number other than 0 counts as true, here 2.
    EXPECT_TRUE(ini.ReadBool("A", "bool", false));
    EXPECT_TRUE(ini.ReadBool("A", "word", true));   // not an integer: the default
    EXPECT_FALSE(ini.ReadBool("A", "word", false));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("A", "f", 0), 1.25);
    EXPECT_FALSE(ini.ValueExists("A", "note"));     // a comment is no key
}

TEST(IniFile, WritesKeepOtherLinesAndReachTheFileAtOnce)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "; shop settings\n[Public]\nSoftType=1\nOther=keep\n\n[POS]\nX=1\n");
    IniFile ini(path);
    // The existing line is found whatever the case and keeps the file's spelling: SoftType=2, not
    // softtype=2.
    ini.WriteString("public", "softtype", "2");
    // New keys go to the end of their section's entries, with 1 for true and 0 for false; a
    // missing section is added together with its first key.
    ini.WriteBool("POS", "Drawer", true);
    ini.WriteBool("POS", "Display", false);
    ini.WriteString("New", "Key", "值");

    const QString text = QString::fromUtf8(readFile(path));
    EXPECT_TRUE(text.startsWith("; shop settings\n[Public]\nSoftType=2\nOther=keep\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("[POS]\nX=1\nDrawer=1\nDisplay=0\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("[New]\nKey=值\n")) << text.toStdString();

    IniFile fresh(path);
    EXPECT_EQ(fresh.ReadString("Public", "Other", ""), "keep");
    EXPECT_EQ(fresh.ReadString("new", "key", ""), QStringLiteral("值"));
}

TEST(IniFile, TwoWritersOfDifferentKeysBothSurvive)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "[Public]\nA=0\n");
    IniFile first(path);
    IniFile second(path);
    EXPECT_EQ(first.ReadString("Public", "A", ""), "0");  // both have read the file before writing
    EXPECT_EQ(second.ReadString("Public", "A", ""), "0");
    first.WriteString("Public", "A", "1");
    second.WriteString("Public", "B", "2");
    // The first object has not read since the second wrote B. If it wrote from its old copy of the
    // file, B would be lost.
    first.WriteString("Update1", "C", "3");
    EXPECT_EQ(second.ReadString("Public", "A", ""), "1");  // a reader sees the other writer's key
    IniFile check(path);
    EXPECT_EQ(check.ReadString("Public", "A", ""), "1");
    EXPECT_EQ(check.ReadString("Public", "B", ""), "2");
    EXPECT_EQ(check.ReadString("Update1", "C", ""), "3");
}

TEST(IniFile, DeleteKeyAndEraseSection)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "[A]\nx=1\ny=2\n[B]\nz=3\n");
    IniFile ini(path);
    ini.DeleteKey("a", "X");
    ini.EraseSection("b");
    EXPECT_EQ(ini.ReadSection("A"), QStringList{"y"});
    EXPECT_EQ(ini.ReadSections(), QStringList{"A"});
}

TEST(IniFile, ABatchOfChangesWritesWhatTheSingleWritesWould)
{
    // Existing and new keys in other case, a new section, a delete of a present and of an absent
    // key, a key written twice and a key written then deleted, over a file with comments and CRLF.
    const QByteArray start = "; shop\r\n[Public]\r\nLoginName=li\r\nOemType=1\r\n\r\n[OEM]\r\nVerType=2\r\nkeep=x\r\n";
    // A change without a value is a delete. Changes apply in order: Path ends as b, and OemType is
    // first set to 3 and then removed.
    const QList<IniFile::Change> changes = {
        {"public", "loginname", QString("zhang")}, {"Public", "RememberUser", QString("1")},
        {"Public", "LoginZT", QString("测试账套")},  {"OEM", "VerType", std::nullopt},
        {"OEM", "SoftName", std::nullopt},         {"Update1", "Path", QString("a")},
        {"Update1", "Path", QString("b")},         {"Public", "OemType", QString("3")},
        {"Public", "OemType", std::nullopt},
    };
    QTemporaryDir dir;
    const QString one = writeFile(dir, start);
    {
        IniFile ini(one);
        for (const IniFile::Change& c : changes)
            c.value ? ini.WriteString(c.section, c.key, *c.value) : ini.DeleteKey(c.section, c.key);
    }
    // Both files get the same name in the same directory, so the next writeFile overwrites this
    // one. The expected bytes must be read before that.
    const QByteArray expected = readFile(one);
    const QString batch = writeFile(dir, start);
    IniFile(batch).Apply(changes);
    EXPECT_EQ(readFile(batch), expected);
    EXPECT_EQ(IniFile(batch).ReadString("Public", "LoginZT", ""), "测试账套");

    // Nothing to change: the file is not written.
    const QDateTime written = QFileInfo(batch).lastModified();
    // VerType was already removed by the first batch and the section Nowhere does not exist. Equal
    // bytes alone would also result from a needless rewrite, so the file's time is compared too.
    IniFile(batch).Apply({{"OEM", "VerType", std::nullopt}, {"Nowhere", "x", std::nullopt}});
    EXPECT_EQ(readFile(batch), expected);
    EXPECT_EQ(QFileInfo(batch).lastModified(), written);
}

TEST(IniFile, KeepsWindowsLineEndings)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "[A]\r\nx=1\r\n");
    // The added line takes the line ending already used in the file.
    IniFile(path).WriteString("A", "y", "2");
    EXPECT_EQ(readFile(path), QByteArray("[A]\r\nx=1\r\ny=2\r\n"));
}

TEST(IniFile, ARewriteOfTheSameLengthIsSeenAtOnce)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "[POS]\nDrawer=0\n");
    IniFile reader(path);
    IniFile writer(path);
    // 0 and 1 have the same length, so the file size never gives a change away, and rapid rounds
    // may share one time stamp. The reader must still see the new value in each round.
    for (int i = 0; i < 50; ++i) {
        const QString v = QString::number(i % 2);
        writer.WriteString("POS", "Drawer", v);
        ASSERT_EQ(reader.ReadString("POS", "Drawer", ""), v) << i;
    }
}

TEST(IniFile, AGbkFileKeepsTheRulesAndItsBytes)
{
    QTemporaryDir dir;
    QStringEncoder gbk("GBK");
    const QByteArray original = gbk.encode(QStringLiteral("; 小票\r\n[public]\r\nXPPort = 驱动 \r\nOther=旧\r\n"));
    const QString path = writeFile(dir, original);
    IniFile ini(path, IniFile::Encoding::Gbk);
    // Reading drops the blanks around the value, but the line in the file keeps them, as the
    // comparison after the write shows.
    EXPECT_EQ(ini.ReadString("PUBLIC", "xpport", ""), QStringLiteral("驱动"));
    ini.WriteString("Public", "XPPrinter", QStringLiteral("小票机"));
    // The added line is in GBK with CRLF like the rest, and the bytes before it are unchanged.
    EXPECT_EQ(readFile(path), gbk.encode(QStringLiteral("; 小票\r\n[public]\r\nXPPort = 驱动 \r\nOther=旧\r\n"
                                                        "XPPrinter=小票机\r\n")));
    EXPECT_EQ(IniFile(path).ReadString("Public", "Other", "") == QStringLiteral("旧"), false)
        << "the UTF-8 reader does not take GBK bytes for text";
}
