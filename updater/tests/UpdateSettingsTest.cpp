#include "UpdateSettings.h"

#include "base/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using updater::ReadUpdateSettings;
using updater::UpdateSettings;

namespace {

UpdateSettings read(const QByteArray& ini)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("Default.ini"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ini);
    f.close();
    return ReadUpdateSettings(IniFile(dir.filePath("Default.ini")));
}

struct Case {
    const char* what;
    QByteArray ini;
    int line;
    QString path;
    QStringList files;
};

}  // namespace

// Which section, path and files a run takes: the list ends at the first gap; the OEM line falls
// back to Update1 and then Update, and its path is "OEM/" + path + the OEM number.
TEST(UpdateSettings, SectionPathAndFilesByProductLine)
{
    const Case cases[] = {
        {"default line 2, no FileName1", "[Update2]\nPath=lh\nFileName2=b\n", 2, "lh", {}},
        {"1 and 3 set, 2 empty", "[Public]\nSoftType=1\n[Update1]\nPath=hy\nFileName1=a\nFileName2=\nFileName3=c\n", 1,
         "hy", {"a"}},
        {"OEM 7, path from Update1", "[OEM]\nOemType=7\n[Update1]\nPath=abc\nFileName1=x\n[Update]\nFileName2=y\n", 3,
         "OEM/abc7", {"x", "y"}},
        {"OEM with its own section", "[OEM]\nOemType=2\n[Update3]\nPath=own\nFileName1=z\n[Update1]\nPath=abc\nFileName1=x\n",
         3, "OEM/own2", {"z"}},
        {"OEM path from Update", "[OEM]\nOemType=1\n[Update]\nPath=base\n", 3, "OEM/base1", {}},
        {"line 0 ignores the OEM sections", "[Public]\nSoftType=0\n[Update0]\nFileName1=p\n[Update1]\nPath=abc\n", 0, "",
         {"p"}},
    };
    for (const Case& c : cases) {
        const UpdateSettings s = read(c.ini);
        EXPECT_EQ(s.productLine, c.line) << c.what;
        EXPECT_EQ(s.section, "Update" + QString::number(c.line)) << c.what;
        EXPECT_EQ(s.path, c.path) << c.what;
        EXPECT_EQ(s.files, c.files) << c.what;
    }
}

// The caption and the title panel name the line by the shared product-line table; an unknown
// line has no brand word (and no download base in the window).
TEST(UpdateSettings, CaptionAndTitleFromTheProductLine)
{
    UpdateSettings s = read("[Public]\nSoftType=1\nSoftName1=药店系统\nVerType1=连锁版\n");
    EXPECT_EQ(updater::DovrinCaption(s), QStringLiteral("禾岳软件自动升级工具 Ver25.0225"));
    EXPECT_EQ(updater::DovrinTitle(s), QStringLiteral(" 升级 << 禾岳药店系统[连锁版] >> ..."));
    s = read("[OEM]\nOemType=4\nSoftName=贴牌\nVerType=专业版\n");
    EXPECT_EQ(updater::DovrinTitle(s), QStringLiteral(" 升级 << 贴牌[专业版] >> ..."));
    s = read("[Public]\nSoftType=9\n");
    EXPECT_EQ(s.productLine, 9);
    EXPECT_EQ(s.brand, QString());
    EXPECT_EQ(updater::DownloadUrl("http://d.test", "lh", "tessaro"), "http://d.test/download/lh_update/tessaro");
}
