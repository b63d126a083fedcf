/*
 * Checks that storing a password rewrites the client library's password file with the new entry
 * first, and that an empty password takes the entry out again.
 */
#include "db/PgPass.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(PgPass, OurEntryComesFirstOthersStayAndTheFileIsPrivate)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("pgpass");
    // Points the library at a file in the temporary directory, so the user's own password file is
    // not touched.
    qputenv("PGPASSFILE", file.toUtf8());
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first line also fits user shop on any host, so it would win if it stayed above the
        // new entry.
        f.write("*:*:*:shop:old\nother:5432:*:x:y\n");
    }
    PgPass::Store("db.local", 6543, "shop", "n:e\\w");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "db.local:6543:*:shop:n\\:e\\\\w");  // the client library takes the first match
    EXPECT_TRUE(lines.contains("other:5432:*:x:y"));
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    EXPECT_TRUE(PgPass::HasEntry("db.local", 6543, "shop"));

    PgPass::Store("db.local", 6543, "shop", "second");
    PgPass::Store("db.local", 6543, "shop", "");  // an empty password removes the entry
    EXPECT_FALSE(PgPass::HasEntry("db.local", 6543, "shop"));
    qunsetenv("PGPASSFILE");
}
