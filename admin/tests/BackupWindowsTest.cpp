/*
 * Drives the backup and restore windows as a user would, by filling fields, ticking rows and
 * pressing buttons, and checks the messages, the files and the set afterwards. The windows work on
 * the data module's connection, which is the set's only session, because a restore is refused
 * while another one is in use. A scripted prompter records each message and supplies the Yes and
 * No answers, so answers are queued before the click that asks for them. Files are made in a
 * temporary program folder and, where the set's origin matters, a second test set provides the
 * foreign backup.
 */
#include "AccountSetMaintenance.h"
#include "BackupRestore.h"
#include "ZT_BackupForm.h"
#include "session/AccountSetFiles.h"
#include "session/AccountSetList.h"
#include "session/DMForm.h"
#include "db/RowSet.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class BackupWindows : public testkit::BothKinds {
protected:
    BackupWindows() : BothKinds(testkit::Contents::BaseData) {}
    void prepare() override
    {
        // The remote keys are there beforehand, so the first test can see that a local backup
        // leaves them alone.
        folder.writeFile("Default.ini", "[Backup]\nServerName=srv\nBackupName=share\nlx1=1\n");
        dm = folder.makeDataModule();
        dm->MainConnection.open(database().params());
        dm->LoginName = "admin";
        dm->OperatorCode = "0000";
        dm->ComputerName = "PC1";
        dm->AccountSetName = QStringLiteral("我的账套");
        // The name the restore question shows in brackets, as in [set].
        dm->DatabaseName = "set";
        db::exec(conn(), "INSERT INTO BM_QXZ (BM, MC) VALUES ('01', 'kept')");
        conn().close();  // the data module's connection is the set's only session
    }
    void TearDown() override
    {
        // The check covers a prepare() that stopped before dm was made. The connection is closed
        // and the module released before the base class clears up, so no session of this fixture
        // is left on the set.
        if (dm)
            dm->MainConnection.close();
        dm.reset();
        BothKinds::TearDown();
    }
    // Goes through the data module's connection, since conn() was closed in prepare().
    int count(const char* sql) { return db::scalar(dm->MainConnection, sql).toInt(); }

    testkit::ProgramFolder folder;
    std::unique_ptr<TFormDM> dm;
    // The windows are not handed the prompter, yet their messages arrive in it, so it has to exist
    // for as long as they are used.
    testkit::ScriptedPrompter prompter;
};

TEST_P(BackupWindows, BackUpThenRestoreFromTheLog)
{
    QString file;
    {
        TFormZT_Backup w(nullptr, *dm);
        EXPECT_FALSE(w.RB2->isEnabled());
        const QString name = w.LabeledEdit_FileName->text();
        // The length is 22: four characters of the set's name, an opening bracket, twelve digits
        // from year to minute, and the five of ").bak".
        EXPECT_TRUE(name.startsWith(QStringLiteral("我的账套(")) && name.endsWith(").bak") && name.size() == 4 + 1 + 12 + 5)
            << name.toStdString();
        // An empty name must stop at the message. The single log row counted further down confirms
        // that this click made no backup.
        w.LabeledEdit_FileName->clear();
        w.BitBtn1->click();
        EXPECT_EQ(prompter.texts().last(), "[备份文件名称]还没有填写呢！");
        w.LabeledEdit_FileName->setText(name);
        w.BitBtn1->click();
        EXPECT_EQ(prompter.texts().last(), "数据备份成功！");
        file = QDir(w.defaultFolder()).filePath(name);
        EXPECT_TRUE(QFileInfo::exists(file));
        // a backup holds the whole set: only its owner reads it or lists its folder
        const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        EXPECT_EQ(QFileInfo(file).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), owner);
        // The folder also needs the owner's execute right, without which it could not be entered.
        EXPECT_EQ(QFileInfo(w.defaultFolder()).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                  owner | QFileDevice::ExeOwner);
        // the two kinds it backs up are named as this program has them
        for (QWidget* child : w.findChildren<QWidget*>()) {
            // A widget without a text property gives an empty string here, so the loop can take in
            // each child whatever its type.
            const QString text = child->property("text").toString();
            EXPECT_FALSE(text.contains("SQLServer") || text.contains("Access")) << text.toStdString();
        }
        EXPECT_TRUE(w.RB1->text().contains("PostgreSQL") && w.RB1->text().contains("SQLite")) << w.RB1->text().toStdString();
        // the remote way is explained, and like its fields not to be chosen
        ASSERT_NE(w.LabelRemote, nullptr);
        EXPECT_EQ(w.LabelRemote->text(),
                  QStringLiteral("    这种方式是把当前帐套中的数据备份下来，放在PostgreSQL服务器中本软件的Backup目录中。"
                                 "它要求您将PostgreSQL服务器上本软件所在目录中的Backup目录共享出来，且共享类型为“完全控制”。"));
        EXPECT_FALSE(w.LabelRemote->isEnabled());
        w.reject();
    }
    EXPECT_EQ(count("SELECT count(*) FROM GG_LOG_BF"), 1);
    EXPECT_EQ(dm->IniDefault->ReadString("Backup", "ServerName", ""), "srv");  // the remote keys are kept
    EXPECT_TRUE(dm->IniDefault->ReadBool("Backup", "lx1", false));
    // The ini file had no lx0 and the default is false, so true can only have been stored by the
    // window.
    EXPECT_TRUE(dm->IniDefault->ReadBool("Backup", "lx0", false));

    db::exec(dm->MainConnection, "INSERT INTO BM_QXZ (BM, MC) VALUES ('02', 'later')");
    // Ticks the logged row in the table, so that opening the window has something to reset.
    db::exec(dm->MainConnection, "UPDATE GG_LOG_BF SET XZ='T'");
    TFormZT_Restore w(nullptr, *dm);
    EXPECT_EQ(count("SELECT count(*) FROM GG_LOG_BF WHERE XZ='T'"), 0) << "opening unticks every row, stored";
    ASSERT_EQ(w.log().count(), 1);
    // The same index serves for the row set, the model and the grid, so the three have to keep
    // their columns in the same order.
    const int xz = w.log().columnIndex("XZ");
    const int bf = w.log().columnIndex("BF_FILE");
    QStringList titles;
    // Goes through the columns in model order, not in the order on screen. That is why the tick's
    // title comes last in the list although the column is shown first.
    for (int c = 0; c < w.model->columnCount(); ++c)
        if (!w.DBGridEh1->isColumnHidden(c))
            titles << w.model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("备份时间"), QStringLiteral("备份文件"), QStringLiteral("机器号"),
                                   QStringLiteral("操作员"), QStringLiteral("选择")}));
    // as shown: the tick first, the time to the minute
    EXPECT_EQ(w.DBGridEh1->horizontalHeader()->visualIndex(xz), 0);
    const int at = w.log().columnIndex("BF_TIME");
    const QModelIndex time = w.model->index(0, at);
    // A column may have no delegate of its own, in which case the grid's common one does the
    // drawing.
    QAbstractItemDelegate* shown = w.DBGridEh1->itemDelegateForColumn(at);
    auto* styled = qobject_cast<QStyledItemDelegate*>(shown ? shown : w.DBGridEh1->itemDelegate());
    ASSERT_NE(styled, nullptr);
    EXPECT_EQ(styled->displayText(time.data(), QLocale()),
              db::toDateTime(w.log().value(0, "BF_TIME")).toString("yyyy-MM-dd hh:mm"));
    EXPECT_FALSE(w.model->setData(w.model->index(0, bf), "/elsewhere.bak", Qt::EditRole)) << "the logged file is read-only";
    // Ticking has two effects, both checked below: the file goes into the name field and the tick
    // is stored in the table.
    ASSERT_TRUE(w.model->setData(w.model->index(0, xz), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(w.LabeledEdit_FileName->text(), file);
    EXPECT_EQ(count("SELECT count(*) FROM GG_LOG_BF WHERE XZ='T'"), 1);
    prompter.clear();
    prompter.answerYes();
    w.BitBtn1->click();
    // One question and one message of success. The backup comes from this very set, so the extra
    // question about a foreign set is not asked.
    ASSERT_EQ(prompter.count(), 2);
    EXPECT_TRUE(prompter.texts()[0].startsWith(QStringLiteral("执行恢复后，当前数据库[set]")));
    EXPECT_EQ(prompter.texts()[1], "数据恢复成功！");
    // The restore exchanges the set underneath this connection and must leave it open for the
    // counts that follow.
    ASSERT_TRUE(dm->MainConnection.isOpen());
    EXPECT_EQ(count("SELECT count(*) FROM BM_QXZ WHERE MC='later'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM BM_QXZ WHERE MC='kept'"), 1);
    EXPECT_EQ(w.log().count(), 1) << "the backups made until the restore stay listed";
}

TEST_P(BackupWindows, ADumpOutOfTimeIsReportedAndNotLogged)
{
    if (GetParam() != db::Kind::PostgreSQL)
        GTEST_SKIP() << "only a server set is dumped by a program";
    folder.writeFile("slow-dump", "#!/bin/sh\nwhile [ $# -gt 0 ]; do [ \"$1\" = -f ] && out=$2; shift; done\n"
                                  "printf PGDMP-partial > \"$out\"\nexec sleep 30\n");
    const QString dump = folder.file("slow-dump");
    // Without the execute right the script could not be started, and the test would see a
    // different failure.
    QFile::setPermissions(dump, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    TFormZT_Backup w(nullptr, *dm);
    // The name holds the minute at which the window was opened, so it is read from the field and
    // not worked out a second time.
    const QString file = QDir(w.defaultFolder()).filePath(w.LabeledEdit_FileName->text());
    {
        // The inner block closes the file before the backup tries to write its own.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old backup");
    }
    // The limit is 1000 milliseconds, which the message shows as 1 second; the script would sleep
    // for 30.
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
    // Three clicks stop at three different points: no file chosen, a file that does not exist, and
    // a good file with No to the question. The 'later' row added after the backup proves that No
    // left the set alone.
    w.BitBtn1->click();
    EXPECT_EQ(prompter.texts().last(), "请选择备件文件！");
    w.LabeledEdit_FileName->setText(QDir(folder.path()).filePath("none.bak"));
    w.BitBtn1->click();
    EXPECT_TRUE(prompter.texts().last().startsWith("备件文件["));
    const QString file = QDir(folder.path()).filePath("copy.bak");
    BackupRestore::BackupSet(dm->MainConnection, file, {"PC1", "0000"});
    db::exec(dm->MainConnection, "INSERT INTO BM_QXZ (BM, MC) VALUES ('02', 'later')");
    w.LabeledEdit_FileName->setText(file);
    prompter.clear();
    prompter.answerNo();
    w.BitBtn1->click();
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_EQ(count("SELECT count(*) FROM BM_QXZ WHERE MC='later'"), 1);
}

TEST_P(BackupWindows, AnotherSetsBackupIsNamedAndNeedsItsOwnYes)
{
    testkit::TestDatabase other(GetParam(), testkit::Contents::BaseData);
    db::exec(other.conn(), "INSERT INTO BM_QXZ (BM, MC) VALUES ('09', 'theirs')");
    const QString file = QDir(folder.path()).filePath("theirs.bak");
    BackupRestore::BackupSet(other.conn(), file, {"PC2", "0002"});
    const QString theirSet = BackupRestore::SetOf(other.conn());
    // The other set's own session is not needed once its backup and its name are taken.
    other.conn().close();
    // the list names the set the backup was made of
    AccountSetRow row;
    // Both database names are filled in and DBType tells which one counts: 0 for a SQLite file, 1
    // for a PostgreSQL database.
    row.MC = QStringLiteral("二店");
    row.DBType = GetParam() == db::Kind::SQLite ? 0 : 1;
    row.DBName1 = other.params().file;
    row.DBName2 = other.params().database;
    // SQLite creates a missing file but not a missing folder, so the folder has to come first.
    QDir().mkpath(AccountSetFiles::DataFolder(folder.path()));
    dm->ZTConnection.open(AccountSetFiles::FileParams(AccountSetFiles::ZtFileName(folder.path())));
    AccountSetMaintenance::CreateZtDatabase(dm->ZTConnection, Catalogue::builtIn());
    {
        AccountSetList list(dm->ZTConnection);
        list.Load();
        // Append makes the entry and Update then fills it with the row's name and database.
        list.Update(list.Append(QDate(2026, 1, 1), dm->ProgramFolder), row);
    }

    TFormZT_Restore w(nullptr, *dm);
    w.LabeledEdit_FileName->setText(file);
    prompter.answerNo();
    w.BitBtn1->click();
    // A No to the question about the foreign set ends the matter, and the usual question does not
    // follow.
    ASSERT_EQ(prompter.count(), 1);
    const testkit::Prompt asked = prompter.last();
    EXPECT_TRUE(asked.text.contains(QStringLiteral("账套[二店](") + theirSet + ")")) << asked.text.toStdString();
    EXPECT_TRUE(asked.text.contains(QStringLiteral("当前账套[我的账套](") + BackupRestore::SetOf(dm->MainConnection) + ")"))
        << asked.text.toStdString();
    // With the second button as the default, pressing Enter means No.
    EXPECT_EQ(asked.flags, unsigned(mb::YesNo | mb::IconWarning | mb::DefaultButton2));
    EXPECT_EQ(count("SELECT count(*) FROM BM_QXZ WHERE MC='kept'"), 1);

    // Yes to both questions: the other set's data is restored here.
    prompter.clear();
    prompter.answerYes();
    prompter.answerYes();
    w.BitBtn1->click();
    // The question about the other set, the usual question and the message of success.
    ASSERT_EQ(prompter.count(), 3) << prompter.texts().join("\n").toStdString();
    EXPECT_EQ(prompter.texts()[2], "数据恢复成功！");
    EXPECT_EQ(count("SELECT count(*) FROM BM_QXZ WHERE MC='theirs'"), 1);

    // Its own backup asks only the usual question.
    const QString own = QDir(folder.path()).filePath("own.bak");
    // The set now holds the other one's data, yet a backup of it counts as its own: the origin
    // follows the set that was backed up and not where its rows came from.
    BackupRestore::BackupSet(dm->MainConnection, own, {"PC1", "0000"});
    w.LabeledEdit_FileName->setText(own);
    prompter.clear();
    prompter.answerNo();
    w.BitBtn1->click();
    ASSERT_EQ(prompter.count(), 1) << prompter.texts().join("\n").toStdString();
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("执行恢复后"))) << prompter.last().text.toStdString();
}

// Enter in a field moves to the next control in both windows; it neither presses a button nor
// opens a dialog (one opened by mistake is closed and counted, so a fault fails, not waits).
TEST_P(BackupWindows, EnterMovesToTheNextControl)
{
    int strayDialogs = 0;
    QTimer guard;
    // A modal dialog runs an event loop of its own in which the timer still fires, so the guard
    // can close a dialog that would otherwise block the key press for good.
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            ++strayDialogs;
            m->close();
        }
    });
    guard.start(50);
    // Shows the window without making the test wait for it, sends Enter to the field and returns
    // the control that has the focus afterwards. The window must be active first, or the focus
    // would not really move.
    auto enterIn = [](QDialog& w, QLineEdit* field) {
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        return w.focusWidget();
    };
    {
        TFormZT_Backup w(nullptr, *dm);
        EXPECT_EQ(enterIn(w, w.LabeledEdit_FileName), w.LabeledEdit_BackupPath);
        w.reject();
    }
    {
        TFormZT_Restore w(nullptr, *dm);
        EXPECT_EQ(enterIn(w, w.LabeledEdit_FileName), w.spBrowse);
        w.reject();
    }
    EXPECT_EQ(strayDialogs, 0);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("\n").toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM GG_LOG_BF"), 0);
}

// Runs the cases above for both kinds of set.
INSTANTIATE_BOTH_KINDS(BackupWindows);

}  // namespace
