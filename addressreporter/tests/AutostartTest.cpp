#include "Autostart.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The entry lies in the user's autostart folder under the link name, runs the program with its
// argument, quoted as desktop entries require, and is gone after a delete.
TEST(Autostart, CreateFindAndDeleteTheEntry)
{
    QTemporaryDir config;
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const QString program = "/opt/my apps/brenlow";
    EXPECT_EQ(autostart::EntryFile(program, "ZIvur"), config.path() + "/autostart/ZIvur.desktop");
    EXPECT_FALSE(autostart::ShortcutExists(program, "ZIvur"));
    ASSERT_TRUE(autostart::CreateShortcut(program, "ZIvur", "-auto"));
    EXPECT_TRUE(autostart::ShortcutExists(program, "ZIvur"));
    QFile f(config.path() + "/autostart/ZIvur.desktop");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/opt/my apps/brenlow\" \"-auto\"\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nName=ZIvur\n"));
    EXPECT_TRUE(autostart::DeleteShortcut(program, "ZIvur"));
    EXPECT_FALSE(autostart::ShortcutExists(program, "ZIvur"));
    EXPECT_EQ(autostart::ExecLine("/a/$b\"c", "50%"), "\"/a/\\$b\\\"c\" \"50%%\"");
    qputenv("XDG_CONFIG_HOME", before);
}
