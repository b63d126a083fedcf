// Whole-file replacements of set files must survive a crash: the new file is on the disk before it
// takes the old one's name, and the rename itself is flushed with the folder. The order of the
// system calls is watched by wrapping fsync and rename in this test program.
#include "AccountSetMaintenance.h"
#include "session/AccountSetFiles.h"
#include "db/Db.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <mutex>
#include <unistd.h>

namespace {

// Guards calls and watched. The flag watching is atomic so that the wrappers can test it without
// taking the lock.
std::mutex callsLock;
QStringList calls;       // "fsync <path>" and "rename <from> <to>" under `watched`
QString watched;         // a folder; empty: nothing is recorded
std::atomic<bool> watching{false};

void record(const QString& call, const QString& path)
{
    std::lock_guard<std::mutex> hold(callsLock);
    if (!watched.isEmpty() && path.startsWith(watched))
        calls << call;
}

QString pathOfDescriptor(int fd)
{
    // Linux keeps a link for each open descriptor in this folder, and its target is the path of
    // the open file.
    return QFileInfo(QStringLiteral("/proc/self/fd/") + QString::number(fd)).symLinkTarget();
}

}  // namespace

// A definition in the program itself is found before the one in the C library, so calls from
// shared libraries such as Qt can land here too. RTLD_NEXT looks up the next definition, which
// does the real work.
extern "C" int fsync(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    const int result = real(fd);
    if (watching)
        record(QStringLiteral("fsync ") + pathOfDescriptor(fd), pathOfDescriptor(fd));
    return result;
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    static const auto real = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
    const int result = real(from, to);
    // Only a rename that succeeded is recorded, whereas a flush is recorded whatever its result.
    if (watching && result == 0) {
        // The source no longer exists under this name after the rename. A canonical path would
        // come back empty, so the absolute one is used.
        const QString f = QFileInfo(QString::fromLocal8Bit(from)).absoluteFilePath();
        record(QStringLiteral("rename ") + f + u' ' + QFileInfo(QString::fromLocal8Bit(to)).absoluteFilePath(), f);
    }
    return result;
}

namespace {

struct Watch {
    explicit Watch(const QString& folder)
    {
        std::lock_guard<std::mutex> hold(callsLock);
        calls.clear();
        // The links under /proc give resolved paths, so the prefix must be resolved as well.
        // Otherwise nothing would match under a temporary folder reached through a symbolic link.
        watched = QFileInfo(folder).canonicalFilePath();
        watching = true;
    }
    ~Watch()
    {
        // Switched off first, so that new calls skip recording before the folder is cleared.
        watching = false;
        std::lock_guard<std::mutex> hold(callsLock);
        watched.clear();
    }
    QStringList seen() const
    {
        std::lock_guard<std::mutex> hold(callsLock);
        return calls;
    }
};

void makeSet(const QString& file, int rows)
{
    db::Connection c;
    c.open(AccountSetFiles::FileParams(file));
    c.execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, MC TEXT)"));
    for (int i = 0; i < rows; ++i)
        db::exec(c, QStringLiteral("INSERT INTO T (MC) VALUES (:m)"), {{QStringLiteral("m"), QString(50, u'x')}});
    // Leaving WAL mode, if the file was in it, brings all content into the main file. The set can
    // then be moved as a single file.
    c.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
}

// The rename of `from` onto `to`, right after a flush of `from` and right before one of the folder.
void expectDurableRename(const QStringList& seen, const QString& from, const QString& to)
{
    const QString folder = QFileInfo(to).canonicalPath();
    // The source is gone by now, so only its folder is resolved and the file name added.
    const QString f = QFileInfo(QFileInfo(from).absolutePath()).canonicalFilePath() + u'/' + QFileInfo(from).fileName();
    const QString t = folder + u'/' + QFileInfo(to).fileName();
    const qsizetype at = seen.indexOf(QStringLiteral("rename ") + f + u' ' + t);
    ASSERT_GE(at, 0) << seen.join(u'\n').toStdString();
    // value() returns an empty string outside the list, so a rename recorded first or last fails
    // the comparison instead of reading past the end.
    EXPECT_EQ(seen.value(at - 1), QStringLiteral("fsync ") + f) << seen.join(u'\n').toStdString();
    EXPECT_EQ(seen.value(at + 1), QStringLiteral("fsync ") + folder) << seen.join(u'\n').toStdString();
}

}  // namespace

TEST(DurableReplace, CompactionAndRebuildFlushTheNewFileAndTheFolder)
{
    QTemporaryDir dir;
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const QString file = QDir(folder).filePath(QStringLiteral("set.db"));
    makeSet(file, 200);
    {
        // Each watch covers a single operation. The flushes of makeSet() happen outside it and
        // cannot be mistaken for those under test.
        Watch watch(folder);
        ASSERT_EQ(AccountSetMaintenance::CompactFile(file), "");
        expectDurableRename(watch.seen(), file + QStringLiteral(".compact"), file);
    }

    const QString rebuilt = file + QStringLiteral(".new");
    makeSet(rebuilt, 3);
    {
        Watch watch(folder);
        ASSERT_EQ(AccountSetMaintenance::ReplaceSetFile(rebuilt, file), "");
        expectDurableRename(watch.seen(), rebuilt, file);
    }
    db::Connection c;
    c.open(AccountSetFiles::FileParams(file));
    // The old set had 200 rows and the rebuilt one 3, so the count tells which file now has the
    // name.
    EXPECT_EQ(db::scalar(c, QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 3);
}

TEST(DurableReplace, AFileThatCannotBeFlushedIsNotRenamed)
{
    QTemporaryDir dir;
    const QString target = QDir(dir.path()).filePath(QStringLiteral("set.db"));
    makeSet(target, 1);
    QString error;
    EXPECT_FALSE(AccountSetFiles::AtomicReplace(QDir(dir.path()).filePath(QStringLiteral("missing.db")), target, error));
    // The source does not exist, so the flush is the step that must fail. The prefix shows that
    // the replacement stopped there and never got to the rename.
    EXPECT_TRUE(error.startsWith(QStringLiteral("fsync "))) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(target));
}
