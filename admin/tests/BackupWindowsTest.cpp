#include "BackupRestore.h"
#include "ZT_BackupForm.h"
#include "session/DMForm.h"
#include "db/RowSet.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

class BackupWindows : public testkit::BothKinds {
protected:
    BackupWindows() : BothKinds(testkit::Contents::BaseData) {}
    void prepare() override
    {
        folder.writeFile("Default.ini", "[Backup]\nServerName=srv\nBackupName=share\nlx1=1\n");
        dm = folder.makeDataModule();
        dm->MainConnection.open(database().params());
        dm->LoginName = "admin";
        dm->OperatorCode = "0000";
        dm->ComputerName = "PC1";
        dm->AccountSetName = QStringLiteral("我的账套");
        dm->DatabaseName = "set";
        db::exec(conn(), "INSERT INTO BM_QXZ (BM, MC) VALUES ('01', 'kept')");
        conn().close();  // the data module's connection is the set's only session
    }
    void TearDown() override
    {
        if (dm)
            dm->MainConnection.close();
        dm.reset();
        BothKinds::TearDown();
    }
    int count(const char* sql) { return db::scalar(dm->MainConnection, sql).toInt(); }

    testkit::ProgramFolder folder;
    std::unique_ptr<TFormDM> dm;
    testkit::ScriptedPrompter prompter;
};

TEST_P(BackupWindows, BackUpThenRestoreFromTheLog)
{
    QString file;
    {
        TFormZT_Backup w(nullptr, *dm);
        EXPECT_FALSE(w.RB2->isEnabled());
        const QString name = w.LabeledEdit_FileName->text();
        EXPECT_TRUE(name.startsWith(QStringLiteral("我的账套(")) && name.endsWith(").bak") && name.size() == 4 + 1 + 12 + 5)
            << name.toStdString();
        w.LabeledEdit_FileName->clear();
        w.BitBtn1->click();
        EXPECT_EQ(prompter.texts().last(), "[备份文件名称]还没有填写呢！");
        w.LabeledEdit_FileName->setText(name);
        w.BitBtn1->click();
        EXPECT_EQ(prompter.texts().last(), "数据备份成功！");
        file = QDir(w.defaultFolder()).filePath(name);
        EXPECT_TRUE(QFileInfo::exists(file));
        w.reject();
    }
    EXPECT_EQ(count("SELECT count(*) FROM GG_LOG_BF"), 1);
    EXPECT_EQ(dm->IniDefault->ReadString("Backup", "ServerName", ""), "srv");  // the remote keys are kept
    EXPECT_TRUE(dm->IniDefault->ReadBool("Backup", "lx1", false));
    EXPECT_TRUE(dm->IniDefault->ReadBool("Backup", "lx0", false));

    db::exec(dm->MainConnection, "INSERT INTO BM_QXZ (BM, MC) VALUES ('02', 'later')");
    db::exec(dm->MainConnection, "UPDATE GG_LOG_BF SET XZ='T'");
    TFormZT_Restore w(nullptr, *dm);
    EXPECT_EQ(count("SELECT count(*) FROM GG_LOG_BF WHERE XZ='T'"), 0) << "opening unticks every row, stored";
    ASSERT_EQ(w.log().count(), 1);
    const int xz = w.log().columnIndex("XZ");
    const int bf = w.log().columnIndex("BF_FILE");
    EXPECT_FALSE(w.model->setData(w.model->index(0, bf), "/elsewhere.bak", Qt::EditRole)) << "the logged file is read-only";
    ASSERT_TRUE(w.model->setData(w.model->index(0, xz), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(w.LabeledEdit_FileName->text(), file);
    EXPECT_EQ(count("SELECT count(*) FROM GG_LOG_BF WHERE XZ='T'"), 1);
    prompter.clear();
    prompter.answerYes();
    w.BitBtn1->click();
    ASSERT_EQ(prompter.count(), 2);
    EXPECT_TRUE(prompter.texts()[0].startsWith(QStringLiteral("执行恢复后，当前数据库[set]")));
    EXPECT_EQ(prompter.texts()[1], "数据恢复成功！");
    ASSERT_TRUE(dm->MainConnection.isOpen());
    EXPECT_EQ(count("SELECT count(*) FROM BM_QXZ WHERE MC='later'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM BM_QXZ WHERE MC='kept'"), 1);
    EXPECT_EQ(w.log().count(), 0) << "the backup's own log row came after it";
}

TEST_P(BackupWindows, ADumpOutOfTimeIsReportedAndNotLogged)
{
    if (GetParam() != db::Kind::PostgreSQL)
        GTEST_SKIP() << "only a server set is dumped by a program";
    folder.writeFile("slow-dump", "#!/bin/sh\nwhile [ $# -gt 0 ]; do [ \"$1\" = -f ] && out=$2; shift; done\n"
                                  "printf PGDMP-partial > \"$out\"\nexec sleep 30\n");
    const QString dump = folder.file("slow-dump");
    QFile::setPermissions(dump, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    TFormZT_Backup w(nullptr, *dm);
    const QString file = QDir(w.defaultFolder()).filePath(w.LabeledEdit_FileName->text());
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old backup");
    }
    w.dumpProgram = {dump, 1000};
    w.BitBtn1->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.texts()[0].startsWith(QStringLiteral("数据备份失败！原因：程序["))) << prompter.texts()[0].toStdString();
    EXPECT_TRUE(prompter.texts()[0].contains(QStringLiteral("未在规定的1秒内完成"))) << prompter.texts()[0].toStdString();
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old backup");
    EXPECT_FALSE(QFileInfo::exists(file + ".part"));
    EXPECT_EQ(count("SELECT count(*) FROM GG_LOG_BF"), 0);
}

TEST_P(BackupWindows, RestoreAsksAndChecksTheFile)
{
    TFormZT_Restore w(nullptr, *dm);
    w.BitBtn1->click();
    EXPECT_EQ(prompter.texts().last(), "请选择备件文件！");
    w.LabeledEdit_FileName->setText(QDir(folder.path()).filePath("none.bak"));
    w.BitBtn1->click();
    EXPECT_TRUE(prompter.texts().last().startsWith("备件文件["));
    const QString file = QDir(folder.path()).filePath("copy.bak");
    BackupRestore::BackupSet(dm->MainConnection, file);
    db::exec(dm->MainConnection, "INSERT INTO BM_QXZ (BM, MC) VALUES ('02', 'later')");
    w.LabeledEdit_FileName->setText(file);
    prompter.clear();
    prompter.answerNo();
    w.BitBtn1->click();
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_EQ(count("SELECT count(*) FROM BM_QXZ WHERE MC='later'"), 1);
}

INSTANTIATE_BOTH_KINDS(BackupWindows);

}  // namespace
