#include "DMForm.h"
#include "ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Folder {
    QTemporaryDir program;
    QTemporaryDir locks;
    explicit Folder(const QByteArray& ini)
    {
        if (ini.isNull())
            return;
        QFile f(QDir(program.path()).filePath("Default.ini"));
        f.open(QIODevice::WriteOnly);
        f.write(ini);
    }
    std::unique_ptr<TFormDM> module() const
    {
        auto dm = std::make_unique<TFormDM>(program.path());
        dm->LockFolder = locks.path();
        return dm;
    }
};

}  // namespace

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
        testkit::ScriptedPrompter prompter;
        Folder folder(c.ini);
        auto dm = folder.module();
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
    Folder folder("[Public]\nSoftType=1\n");
    auto first = folder.module();
    ASSERT_EQ(first->InitAppConfig(QStringLiteral("后台")), TFormDM::StartResult::Ok);

    auto second = folder.module();
    EXPECT_EQ(second->InitAppConfig(QStringLiteral("后台")), TFormDM::StartResult::AlreadyRunning);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("程序已经运行!"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(prompter.last().flags, 0u);

    // The front desk beside the back office is allowed, and so is another product title.
    auto frontDesk = folder.module();
    EXPECT_EQ(frontDesk->InitAppConfig(QStringLiteral("前台")), TFormDM::StartResult::Ok);
    Folder other("[Public]\nSoftType=2\n");
    auto otherTitle = other.module();
    otherTitle->LockFolder = first->LockFolder;
    EXPECT_EQ(otherTitle->InitAppConfig(QStringLiteral("后台")), TFormDM::StartResult::Ok);

    // Once the first copy is gone, the program starts again.
    first.reset();
    second.reset();
    auto again = folder.module();
    EXPECT_EQ(again->InitAppConfig(QStringLiteral("后台")), TFormDM::StartResult::Ok);
    EXPECT_EQ(prompter.count(), 1);
}

TEST(Startup, CloseAllConnectionsEndsTheLoginsDatabaseUse)
{
    Folder folder("[Public]\nSoftType=2\n");
    auto dm = folder.module();
    db::ConnectParams p;
    p.file = QDir(folder.program.path()).filePath("set.db");
    dm->MainConnection.open(p);
    ASSERT_TRUE(dm->MainConnection.isOpen());
    dm->CloseAllConnections();
    EXPECT_FALSE(dm->MainConnection.isOpen());
    EXPECT_EQ(dm->IniDefault, nullptr);
}
