/*
 * Exercises the work around the program's start and end: choosing the product line, refusing a
 * second copy, closing the database, reporting an escaped error, loading the Chinese texts and
 * preparing the runtime folder. The data-module tests build a ProgramFolder, usually with chosen
 * ini text, and take their TFormDM from it, while a ScriptedPrompter counts the message boxes
 * where these matter. The later tests change state shared by the whole process, namely the message
 * handler, the default locale and environment variables, so small guard objects put it back when a
 * test ends.
 */
#include "session/DMForm.h"
#include "app/MainSequence.h"
#include "LogFolder.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QLocale>
#include <QTranslator>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using testkit::ProgramFolder;

TEST(Startup, ProductLineTitleAndWholesaleModeFromDefaultIni)
{
    struct Case {
        QByteArray ini;
        TFormDM::StartResult result;
        int line;
        QString title;
        bool wholesale;
    };
    using R = TFormDM::StartResult;
    // SoftName1 replaces the part of the title after the brand, so 禾岳药店管理系统 becomes 禾岳连锁版.
    // Wholesale mode needs the exact text 批发版 in VerType1 or VerType2; 批发 alone does not switch it
    // on.
    const std::vector<Case> cases = {
        {QByteArray(), R::Ok, 2, QStringLiteral("澜衡医药管理系统"), false},  // no file at all
        {"[POS]\nX=1\n", R::Ok, 2, QStringLiteral("澜衡医药管理系统"), false},
        {"[Public]\nSoftType=0\n", R::Ok, 0, QStringLiteral("霁川医药管理系统"), false},
        {"[Public]\nSoftType=1\n", R::Ok, 1, QStringLiteral("禾岳药店管理系统"), false},
        {"[Public]\nSoftType=1\nSoftName1=连锁版\n", R::Ok, 1, QStringLiteral("禾岳连锁版"), false},
        {"[Public]\nSoftType=abc\n", R::Ok, 2, QStringLiteral("澜衡医药管理系统"), false},
        {"[Public]\nVerType1=零售版\nVerType2=批发版\n", R::Ok, 2, QStringLiteral("澜衡医药管理系统"), true},
        {"[Public]\nVerType1=批发版\n", R::Ok, 2, QStringLiteral("澜衡医药管理系统"), true},
        {"[Public]\nVerType1=批发\n", R::Ok, 2, QStringLiteral("澜衡医药管理系统"), false},
        {"[Public]\nSoftType=3\n", R::InvalidProductLine, 3, QString(), false},
        {"[Public]\nSoftType=-1\n", R::InvalidProductLine, -1, QString(), false},
    };
    for (const Case& c : cases) {
        // A new prompter for each case keeps its count at that case's boxes alone. dm is declared
        // after folder and so is destroyed before it.
        testkit::ScriptedPrompter prompter;
        ProgramFolder folder(c.ini);
        auto dm = folder.makeDataModule();
        EXPECT_EQ(dm->InitAppConfig(QStringLiteral("后台")), c.result) << c.ini.toStdString();
        EXPECT_EQ(dm->SoftType, c.line) << c.ini.toStdString();
        EXPECT_EQ(dm->ProductTitle, c.title) << c.ini.toStdString();
        EXPECT_EQ(dm->WholesaleMode, c.wholesale) << c.ini.toStdString();
        EXPECT_EQ(prompter.count(), 0) << "an invalid line ends silently";
    }
}

TEST(Startup, SecondCopyOfTheSameProgramIsRefused)
{
    testkit::ScriptedPrompter prompter;
    ProgramFolder folder("[Public]\nSoftType=1\n");
    // Has to stay alive until the reset below, because the refusal of the second copy depends on
    // it.
    auto first = folder.makeDataModule();
    ASSERT_EQ(first->InitAppConfig(QStringLiteral("后台")), TFormDM::StartResult::Ok);

    auto second = folder.makeDataModule();
    EXPECT_EQ(second->InitAppConfig(QStringLiteral("后台")), TFormDM::StartResult::AlreadyRunning);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("程序已经运行!"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(prompter.last().flags, 0u);

    // The front desk beside the back office is allowed, and so is another product title.
    auto frontDesk = folder.makeDataModule();
    EXPECT_EQ(frontDesk->InitAppConfig(QStringLiteral("前台")), TFormDM::StartResult::Ok);
    ProgramFolder other("[Public]\nSoftType=2\n");
    auto otherTitle = other.makeDataModule();
    // Two program folders would otherwise separate the copies by themselves. With one lock folder
    // and the same 后台 argument, the title is what still tells them apart.
    otherTitle->LockFolder = first->LockFolder;
    EXPECT_EQ(otherTitle->InitAppConfig(QStringLiteral("后台")), TFormDM::StartResult::Ok);

    // Once the first copy is gone, the program starts again.
    first.reset();
    second.reset();
    // Same folder and same argument as the first copy, so this start succeeds only if destroying
    // that copy released its claim.
    auto again = folder.makeDataModule();
    EXPECT_EQ(again->InitAppConfig(QStringLiteral("后台")), TFormDM::StartResult::Ok);
    EXPECT_EQ(prompter.count(), 1);
}

TEST(Startup, CloseAllConnectionsEndsTheLoginsDatabaseUse)
{
    ProgramFolder folder("[Public]\nSoftType=2\n");
    auto dm = folder.makeDataModule();
    db::ConnectParams p;
    p.file = folder.file("set.db");
    dm->MainConnection.open(p);
    // Without this check a failed open would make the closed state below look like a success.
    ASSERT_TRUE(dm->MainConnection.isOpen());
    dm->CloseAllConnections();
    EXPECT_FALSE(dm->MainConnection.isOpen());
    EXPECT_EQ(dm->IniDefault, nullptr);
}

// An error that escaped every handler is told and logged before the program ends; inside an open
// transaction it is only logged.
TEST(Startup, AnEscapedErrorIsShownAndLoggedBeforeTheEnd)
{
    testkit::LogFolder logFolder;
    // Reads the log afresh at each call, because it grows during the test.
    auto log = [&] { return logFolder.today(); };
    testkit::ScriptedPrompter prompter;
    const QString driverText = QStringLiteral("relation \"xsd_zb\" does not exist");
    ReportEscapedException(std::make_exception_ptr(db::DbError(driverText)));
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.contains(driverText)) << prompter.last().text.toStdString();
    EXPECT_EQ(prompter.last().caption, QStringLiteral("出错信息"));
    EXPECT_EQ(prompter.last().flags, unsigned(mb::IconError));
    EXPECT_TRUE(log().contains(driverText)) << log().toStdString();

    {
        testkit::TestDatabase database(db::Kind::SQLite);
        // ReportEscapedException receives only the exception, not this connection, so it has to
        // learn of the open transaction by itself.
        db::Transaction t(database.conn());
        ReportEscapedException(std::make_exception_ptr(std::runtime_error("disk full")));
    }
    EXPECT_EQ(prompter.count(), 1) << "no box inside the transaction";
    EXPECT_TRUE(log().contains("disk full"));
}

namespace {

// Collects what the code under test logs through Qt's message routine.
class LogCapture {
public:
    LogCapture() { previous_ = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture()
    {
        // The old handler goes back first, then the list is emptied, so the next capture starts
        // with no lines.
        qInstallMessageHandler(previous_);
        lines().clear();
    }
    // Qt takes a plain function as handler, which has no object to write to; hence the static
    // list, shared by all captures.
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { lines() << message; }
    QtMessageHandler previous_ = nullptr;
};

// Builds a new box at each call, so the text reflects the translators installed at that moment.
QString cancelText()
{
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

// Sets or clears an environment variable for one test and puts the old value back.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {}
    ~EnvGuard()
    {
        // An unset variable and an empty one both read as empty bytes from qgetenv, so had_
        // decides whether to restore or to unset.
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// Puts the default locale back after a test that loads the Chinese support.
class LocaleGuard {
public:
    ~LocaleGuard() { QLocale::setDefault(before_); }

private:
    // A default-constructed QLocale copies the default locale of that moment, so the guard must
    // exist before the Chinese support is loaded.
    QLocale before_;
};

}  // namespace

TEST(Startup, QtStandardButtonsReadChineseWithTheTranslation)
{
    LogCapture log;
    LocaleGuard locale;
    // Fixes the starting point: without it, a translation already installed would make the later
    // change prove nothing.
    ASSERT_EQ(cancelText(), QStringLiteral("Cancel"));
    {
        QTranslator translator;
        const ChineseSupport found = LoadChineseSupport(translator);
        EXPECT_EQ(QLocale().name(), "zh_CN") << "Qt's own texts are Chinese whatever the machine's locale";
        EXPECT_TRUE(found.translation);
        EXPECT_TRUE(found.font) << "scripts/setup installs a font for Simplified Chinese";
        EXPECT_TRUE(found.printFaces) << "scripts/setup installs the print faces";
        EXPECT_EQ(cancelText(), QStringLiteral("取消"));
        EXPECT_TRUE(LogCapture::lines().isEmpty()) << LogCapture::lines().join(u'\n').toStdString();
    }
    // The translator removes itself when it goes.
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
}

TEST(Startup, MissingTranslationIsLoggedAndNotFatal)
{
    LogCapture log;
    LocaleGuard locale;
    QTemporaryDir empty;
    QTranslator translator;
    const ChineseSupport found = LoadChineseSupport(translator, empty.path());
    EXPECT_FALSE(found.translation);
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
    // Asserted, not just expected, because first() below needs a line to be there.
    ASSERT_EQ(LogCapture::lines().size(), 1);
    EXPECT_TRUE(LogCapture::lines().first().contains(QStringLiteral("qtbase_zh_CN.qm")));
    EXPECT_TRUE(LogCapture::lines().first().contains(empty.path()));
}

TEST(Startup, RuntimeFolderIsMadeOwnerOnlyWhenTheSessionNamesNone)
{
    // Both guards come before the first change, so the old values return even when an assertion
    // leaves the test early.
    EnvGuard runtime("XDG_RUNTIME_DIR");
    EnvGuard tmp("TMPDIR");
    QTemporaryDir temp;
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const QString expected = temp.path() + QStringLiteral("/runtime-") + QString::number(::getuid());
    // The mask drops the file type and keeps the permission bits. A missing path gives -1, which
    // can never equal 0700.
    auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };

    // Made when missing; a folder left open by an earlier run is closed again.
    for (bool exists : {false, true}) {
        // The call in the first round sets this variable; left in place, the second round would
        // just get that value back and never reach the folder with mode 0755.
        qunsetenv("XDG_RUNTIME_DIR");
        if (exists) {
            ASSERT_TRUE(QDir().mkpath(expected));
            ::chmod(QFile::encodeName(expected).constData(), 0755);
        }
        EXPECT_EQ(EnsureRuntimeFolder(), expected) << exists;
        EXPECT_EQ(mode(expected), 0700) << exists;
        EXPECT_EQ(qEnvironmentVariable("XDG_RUNTIME_DIR"), expected) << exists;
        // Clears the path for the next round, and at the end for the link, which cannot be created
        // over an existing folder.
        QDir(expected).removeRecursively();
    }

    // A link in its place is refused, and the session's own folder is kept as it is.
    qunsetenv("XDG_RUNTIME_DIR");
    // The link leads to a real folder of the same user, so the refusal must come from its being a
    // link, not from a missing target.
    ASSERT_TRUE(QFile::link(temp.path(), expected));
    EXPECT_EQ(EnsureRuntimeFolder(), QString());
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"));
    qputenv("XDG_RUNTIME_DIR", "/run/user/4242");
    EXPECT_EQ(EnsureRuntimeFolder(), QStringLiteral("/run/user/4242"));
}
