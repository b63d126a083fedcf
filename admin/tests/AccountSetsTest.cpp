/*
 * Exercises account sets from the stored list up to the window that manages them: naming, building
 * a set's database from the catalogue, compaction, installation and rebuilding. Most checks act
 * through one object and then look through a second one, a fresh AccountSetList or db::Connection,
 * so that what was stored is compared and not what the first object holds in memory. The window
 * tests share one data module, whose ZTConnection holds the list and whose IniDefault holds the
 * administrator's password. Answers to questions and dialogs must be queued before the click that
 * raises them, because a modal dialog does not return until it is closed. Tests that need a
 * PostgreSQL server begin with REQUIRE_POSTGRES or stop halfway when none is configured.
 */
#include "catalogue/AccountSetBuilder.h"
#include "session/AccountSetFiles.h"
#include "AccountSetMaintenance.h"
#include "session/AccountSetList.h"
#include "session/DMForm.h"
#include "Installation.h"
#include "Modal.h"
#include "ProgramFolder.h"
#include "PasswordFile.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "ZT_SetupForm.h"
#include "base/Passwords.h"
#include "db/PgPass.h"
#include "print/PrintFormat.h"
#include "print/ShippedFormats.h"
#include "ui/InputQueryForm.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>

using testkit::ScriptedPrompter;

namespace {

// A program folder with an empty account-set list, open as the login would have it.
struct ListFixture {
    // Declared before the data module, which is made from it; members are destroyed in reverse
    // order, so the folder also outlives the module and its open connection.
    testkit::ProgramFolder folder;
    std::unique_ptr<TFormDM> dm = folder.makeDataModule();
    ListFixture()
    {
        // SQLite creates a database file that does not exist but not the folder around it, so the
        // path has to be there before open().
        QDir().mkpath(AccountSetFiles::DataFolder(folder.path()));
        dm->ZTConnection.open(AccountSetFiles::FileParams(AccountSetFiles::ZtFileName(folder.path())));
        AccountSetMaintenance::CreateZtDatabase(dm->ZTConnection, Catalogue::builtIn());
        // A fixed session date makes the proposed names predictable: 5 March 2024 gives names
        // starting with MyDB20240305.
        dm->SessionDate = QDate(2024, 3, 5);
    }
};

}  // namespace

// Rows are addressed by an index from 0, while XH counts from 1 and has to stay without gaps after
// a removal.
TEST(AccountSetList, NewRowsDefaultsDeleteAndRenumber)
{
    ListFixture f;
    AccountSetList list(f.dm->ZTConnection);
    list.Load();
    for (int i = 0; i < 3; ++i)
        list.Append(f.dm->SessionDate);
    // Index 2 is the third row of the day, so XH is 3 and both proposed names end in _3; the file
    // name carries .db and the database name does not.
    const AccountSetRow& r = list.row(2);
    EXPECT_EQ(r.XH, 3);
    EXPECT_EQ(r.DBName1, "MyDB20240305_3.db");
    EXPECT_EQ(r.DBName2, "MyDB20240305_3");
    EXPECT_EQ(r.TimeOut, 15);
    EXPECT_EQ(r.LineNo, 1);
    EXPECT_EQ(r.ServerName, "127.0.0.1");
    EXPECT_EQ(r.RQ.date(), QDate(2024, 3, 5));

    // Works on a copy of the row: nothing changes in the list until Update() hands the copy back.
    auto named = [&](int i, const QString& mc, int def) {
        AccountSetRow x = list.row(i);
        x.MC = mc;
        x.Default = def;
        list.Update(i, x);
    };
    named(0, "A", 1);
    named(1, "B", 1);  // clears A
    // Named while still unticked, so the next call is a plain change of Default from 0 to 1 on a
    // row that already shares its name with row 1. A tick clears rows of another name and leaves
    // those of the same name, which gives 0, 1, 1 in the end.
    named(2, "B", 0);
    named(2, "B", 1);  // the other B keeps its tick
    // A second list on the same connection sees what was written to the table; the check on the
    // first list below shows that its own rows were brought into line as well.
    AccountSetList reread(f.dm->ZTConnection);
    reread.Load();
    EXPECT_EQ(reread.row(0).Default, 0);
    EXPECT_EQ(reread.row(1).Default, 1);
    EXPECT_EQ(reread.row(2).Default, 1);
    EXPECT_EQ(list.row(0).Default, 0);

    // Removes the first B. The other B moves from index 2 to 1 and its XH from 3 to 2, in the
    // table and in the list in memory alike.
    list.Remove(1);
    reread.Load();
    ASSERT_EQ(reread.count(), 2);
    EXPECT_EQ(reread.row(0).MC, "A");
    EXPECT_EQ(reread.row(1).MC, "B");
    EXPECT_EQ(reread.row(1).XH, 2);
    EXPECT_EQ(list.row(1).XH, 2);
}

// With the program folder given, Append() passes over names used by rows in memory, by either name
// of a row, and by files in the data folder.
TEST(AccountSetList, ProposesNamesNoOtherSetUses)
{
    ListFixture f;
    AccountSetList list(f.dm->ZTConnection);
    list.Load();
    const QDate day(2024, 3, 5);
    const QString program = f.folder.path();
    // Append() returns the index of the new row, which row() takes directly.
    EXPECT_EQ(list.row(list.Append(day, program)).DBName1, "MyDB20240305.db");
    EXPECT_EQ(list.row(list.Append(day, program)).DBName1, "MyDB20240305_2.db") << "an unsaved row counts too";

    // A file already in the data folder, a row whose file was typed without ".db", and a row whose
    // file moved but whose database keeps the first name.
    QFile existing(AccountSetFiles::NormalizeFileName(program, "MyDB20240305_3.db"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    // Changes the file name and leaves DBName2 at MyDB20240305, so the plain name stays taken.
    // With _2 held by the unsaved second row, _3 by the file just made and _4 by this row, the
    // next free name is _5.
    AccountSetRow a = list.row(0);
    a.MC = "A";
    a.DBName1 = "MyDB20240305_4";
    list.Update(0, a);
    const AccountSetRow next = list.row(list.Append(day, program));
    EXPECT_EQ(next.DBName1, "MyDB20240305_5.db");
    EXPECT_EQ(next.DBName2, "MyDB20240305_5");

    AccountSetList reread(f.dm->ZTConnection);
    reread.Load();
    ASSERT_EQ(reread.count(), 1) << "only the named row is stored";
    // The unsaved row that held _2 is gone after the reload, while the plain name is still held by
    // the DBName2 of row A. The search therefore stops at _2 and does not go on from the highest
    // number used.
    EXPECT_EQ(reread.row(reread.Append(day, program)).DBName1, "MyDB20240305_2.db");
}

// Relative names land in the program's data folder and absolute ones stay where they are; .db is
// added only to a name without a point.
TEST(AccountSetFiles, NamesOfFileSets)
{
    const QString p = "/opt/shop";
    EXPECT_EQ(AccountSetFiles::NormalizeFileName(p, "Shop"), "/opt/shop/data/Shop.db");
    EXPECT_EQ(AccountSetFiles::NormalizeFileName(p, "Shop.db"), "/opt/shop/data/Shop.db");
    EXPECT_EQ(AccountSetFiles::NormalizeFileName(p, "/srv/sets/main"), "/srv/sets/main.db");
    EXPECT_EQ(AccountSetFiles::NormalizeFileName(p, "/srv/v2.1/main"), "/srv/v2.1/main");  // a point anywhere counts

    const struct {
        const char* typed;
        const char* host;
        int port;
    } servers[] = {
        {" db.local , 6543", "db.local", 6543}, {"db.local:6543", "db.local", 6543}, {" 10.0.0.5 : 6000 ", "10.0.0.5", 6000},
        {"10.0.0.5", "10.0.0.5", 5432},         {"10.0.0.5:x", "10.0.0.5", 5432},   {"fe80::1", "fe80::1", 5432},
    };
    for (const auto& c : servers) {
        QString host;
        // Starts at 0 so that the rows expecting 5432 prove that the call itself writes the
        // default.
        int port = 0;
        AccountSetFiles::SplitServerName(c.typed, host, port);
        EXPECT_EQ(host, c.host) << c.typed;
        EXPECT_EQ(port, c.port) << c.typed;
    }

    // A name starts with a letter or underscore and goes on with letters, digits and underscores.
    // A leading digit, a hyphen, a blank, a quote or Chinese characters make it invalid.
    for (const char* ok : {"MyDB20240305", "_x", "a1_b"})
        EXPECT_TRUE(AccountSetFiles::IsValidDatabaseName(ok)) << ok;
    for (const char* bad : {"", "1db", "a-b", "a\"; drop database x; --", "名字", "a b"})
        EXPECT_FALSE(AccountSetFiles::IsValidDatabaseName(bad)) << bad;
}

// CompactFile() takes the step that puts the compacted copy in place of the original as an
// argument, so a failure there can be brought about without filling a disk.
TEST(AccountSetFiles, CompactionKeepsTheFileWhenTheReplaceFails)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("set.db");
    {
        // The connection lives in its own block because the file must be closed before it is
        // compacted; the end of this test shows the refusal otherwise.
        db::Connection c;
        c.open(AccountSetFiles::FileParams(file));
        // 2000 rows of 200 characters come to some 400,000 bytes, and deleting all but ten leaves
        // mostly free pages. SQLite keeps such pages in the file after a DELETE, so the compaction
        // has something to win back.
        c.execute("CREATE TABLE T (ID INTEGER PRIMARY KEY, MC TEXT)");
        // One transaction around the inserts spares a commit for each of the 2000 rows.
        db::Transaction t(c);
        for (int i = 0; i < 2000; ++i)
            db::exec(c, "INSERT INTO T (MC) VALUES (:m)", {{"m", QString(200, u'x')}});
        t.commit();
        db::exec(c, "DELETE FROM T WHERE ID > 10");
    }
    const qint64 before = QFileInfo(file).size();
    // The replacement step reports failure by returning false and setting its last argument, and
    // CompactFile() hands that text on as its result.
    const QString error = AccountSetMaintenance::CompactFile(file, [](const QString&, const QString&, QString& e) {
        e = "disk full";
        return false;
    });
    EXPECT_EQ(error, "disk full");
    EXPECT_EQ(QFileInfo(file).size(), before) << "the original stays in place";
    // The working copy is written beside the original and has to be cleared away after a failure
    // too.
    EXPECT_FALSE(QFileInfo::exists(file + ".compact"));
    {
        db::Connection c;
        c.open(AccountSetFiles::FileParams(file));
        EXPECT_EQ(db::scalar(c, "SELECT COUNT(*) FROM T").toInt(), 10);
    }

    EXPECT_EQ(AccountSetMaintenance::CompactFile(file), "");
    EXPECT_LT(QFileInfo(file).size(), before);
    // Stays open on purpose up to the end of the test: it first reads the compacted file and then
    // plays the other program.
    db::Connection c;
    c.open(AccountSetFiles::FileParams(file));
    EXPECT_EQ(db::scalar(c, "SELECT COUNT(*) FROM T").toInt(), 10);

    // Another program with the file open: the compaction refuses rather than orphan its writes.
    EXPECT_NE(AccountSetMaintenance::CompactFile(file), "");
    EXPECT_EQ(db::scalar(c, "SELECT COUNT(*) FROM T").toInt(), 10);
}

// Adds nothing to BothKinds and keeps its default contents, since the test creates and fills the
// tables itself.
class FullAccountSet : public testkit::BothKinds {};

TEST_P(FullAccountSet, BuiltFromTheShippedCatalogue)
{
    // Declared before the builder, whose callback keeps a reference to it. The callback would
    // agree to anything, so the list is what shows that building in a fresh database asks nothing.
    QStringList questions;
    AccountSetBuilder b(conn(), Catalogue::builtIn(), [&](const QString& q) {
        questions << q;
        return true;
    });
    b.setExtraColumns(1);
    ASSERT_TRUE(b.CreateSystemTables());
    // With false the demonstration data stays out, which is why the tables in
    // DemonstrationOnlyTables() are expected to be empty below even where the catalogue ships rows
    // for them.
    ASSERT_TRUE(b.LoadBaseData(false));
    EXPECT_TRUE(questions.isEmpty()) << questions.join("\n").toStdString();
    const Catalogue& c = Catalogue::builtIn();
    // The set carries its own copy of the catalogue: one row per table in GG_TB_ZB and one per
    // column in GG_TB_MX.
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM GG_TB_ZB").toInt(), c.tables().size());
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM GG_TB_MX").toInt(), c.allColumns().size());
    for (const CatalogueTable& t : c.tables()) {
        // The two catalogue tables are filled from the catalogue itself and were counted above, so
        // comparing them with shipped base data would not fit.
        if (!t.used() || t.TableName == "GG_TB_ZB" || t.TableName == "GG_TB_MX")
            continue;
        const std::optional<TsvTable> shipped = c.baseData(t.TableName);
        // Three cases: shipped rows are expected one for one, demonstration-only data counts as 0,
        // and so does a table with no shipped data. An exact count catches rows loaded twice as
        // well as rows lost.
        const int expected = shipped && !AccountSetBuilder::DemonstrationOnlyTables().contains(t.TableName)
                                 ? int(shipped->rows.size())
                                 : 0;
        EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM " + conn().dialect().identifier(t.TableName)).toInt(), expected)
            << t.TableName.toStdString();
    }
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM GG_XTBL").toInt(), 1);
    EXPECT_GT(db::scalar(conn(), "SELECT COUNT(*) FROM GG_QX").toInt(), 0);
    EXPECT_GT(db::scalar(conn(), "SELECT COUNT(*) FROM GG_TB_XS").toInt(), 0);
}

INSTANTIATE_BOTH_KINDS(FullAccountSet);

// A sales document holds one settlement line per line number and one insurance settlement per
// kind and number: a sale and the return that refunds it may carry the same number.
class SalesSettlementTables : public testkit::BothKinds {
protected:
    // Asks for a database that already has its system tables, as the tests insert straight into
    // them.
    SalesSettlementTables() : BothKinds(testkit::Contents::SystemTables) {}
};

TEST_P(SalesSettlementTables, AreKeyedByTheirDocument)
{
    for (const char* table : {"XSD_JS", "XTD_JS", "XDD_JS"}) {
        SCOPED_TRACE(table);
        const QString insert = QStringLiteral("INSERT INTO %1 (ID, XH, JSJE) VALUES (:id, :xh, 1)").arg(table);
        // Thirty characters show that a document number of that length fits the ID column, besides
        // serving as the repeated key.
        const QString number(30, u'8');
        db::exec(conn(), insert, {{"id", number}, {"xh", 1}});
        db::exec(conn(), insert, {{"id", number}, {"xh", 2}});
        db::exec(conn(), insert, {{"id", "D2"}, {"xh", 1}});
        EXPECT_THROW(db::exec(conn(), insert, {{"id", number}, {"xh", 1}}), db::DbError);
    }
    // DJID is fixed at D1, so DJLX alone tells the rows apart: XSD and XTD go in side by side and
    // a second XSD fails.
    const QString insert = "INSERT INTO YB_JSXX (DJLX, DJID, OS) VALUES (:k, 'D1', :os)";
    db::exec(conn(), insert, {{"k", "XSD"}, {"os", 1}});
    db::exec(conn(), insert, {{"k", "XTD"}, {"os", -1}});
    EXPECT_THROW(db::exec(conn(), insert, {{"k", "XSD"}, {"os", 1}}), db::DbError);
}

INSTANTIATE_BOTH_KINDS(SalesSettlementTables);

// Runs the installation twice over the same folder: the first run creates the list and its set,
// the second must leave both alone and still restore a print format file that has been removed.
TEST(Installation, LaysDownTheListAndADefaultFileSetOnce)
{
    testkit::ProgramFolder folder;
    ASSERT_EQ(InstallDefaultData(folder.path()), "");
    EXPECT_TRUE(QFileInfo::exists(folder.file("Navigator/index.htm")));
    EXPECT_TRUE(QFileInfo::exists(folder.file("WholeSale/left.htm")));
    db::Connection zt;
    zt.open(AccountSetFiles::FileParams(AccountSetFiles::ZtFileName(folder.path())));
    AccountSetList list(zt);
    list.Load();
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.row(0).Default, 1);
    EXPECT_EQ(list.row(0).DBType, 0);
    EXPECT_EQ(db::scalar(zt, "SELECT COUNT(*) FROM TB_ZB").toInt(), Catalogue::builtIn().tables().size());
    db::Connection set;
    // The set's path is derived from the name stored in the list, so this also proves that the row
    // points at the file that was really created.
    set.open(AccountSetFiles::FileParams(AccountSetFiles::NormalizeFileName(folder.path(), list.row(0).DBName1)));
    EXPECT_EQ(db::scalar(set, "SELECT COUNT(*) FROM GG_XTBL").toInt(), 1);
    // Each shipped document or receipt format has its row in GG_PZ, and the loop below checks that
    // its file was laid down too; the two have to agree.
    EXPECT_EQ(db::scalar(set, "SELECT COUNT(*) FROM GG_PZ WHERE IsPrint='T'").toInt(),
              PrintFormats::ShippedDocumentFormats().size() + PrintFormats::ShippedReceiptFormats().size());
    for (const auto& f : PrintFormats::ShippedDocumentFormats() + PrintFormats::ShippedReceiptFormats()) {
        const QString file = PrintFormats::FamilyFolder(folder.path(), PrintFormats::Family::Bill) + f.fullName + "/" +
                             f.fileName();
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
    }
    const QString xsd = PrintFormats::FamilyFolder(folder.path(), PrintFormats::Family::Bill) +
                        QStringLiteral("销售出库单/销售出库单打印格式1.frf");
    ASSERT_TRUE(QFile::remove(xsd));

    ASSERT_EQ(InstallDefaultData(folder.path()), "");  // nothing twice
    // Loads again through the connection opened before the second run, so a second default set
    // would show up as a count of 2.
    list.Load();
    EXPECT_EQ(list.count(), 1);
    EXPECT_TRUE(QFileInfo(xsd).isFile()) << "a removed shipped format is laid again";
}

// ---- the window ----

namespace {

// The order of construction matters: the base opens the data module first, then come the prompter
// and the form. Destruction runs the other way, so the form goes while the module and the prompter
// still exist.
struct WindowFixture : ListFixture {
    ScriptedPrompter prompter;
    std::unique_ptr<TFormZT_Setup> form = std::make_unique<TFormZT_Setup>();
    WindowFixture()
    {
        // an installation whose first use of the window is behind it
        dm->IniDefault->WriteString("Install", "DefaultAdminPassword", Passwords::Hash("649"));
        // show() and not exec(), which would block here and leave the test no chance to work the
        // controls.
        form->show();
    }
    // QLineEdit does not emit editingFinished on setText(); it comes from Enter or from losing the
    // focus. Raising it by hand makes the form take the text over as it would after real typing.
    void type(QLineEdit* edit, const QString& text)
    {
        edit->setText(text);
        Q_EMIT edit->editingFinished();
    }
    // Answers the next password question with `typed`; its prompt is kept.
    void givePassword(const QString& typed = QStringLiteral("649"))
    {
        // Must be called before the click that leads to the question. The text is captured by
        // value because the handler runs after this function has returned.
        testkit::onNextModal([this, typed](QWidget* w) {
            auto* q = qobject_cast<TFormInputQuery*>(w);
            ASSERT_NE(q, nullptr) << w->metaObject()->className();
            passwordPrompt = q->Label1->text();
            q->Edit1->setText(typed);
            q->btOK->click();
        });
    }
    // Stays as it was until a password dialog is answered; tests read it to see that the question
    // names the file or database about to be replaced.
    QString passwordPrompt;
};

// Runs the account-set window: true when it got past its password prompts and showed (it is
// then closed at once).
bool SetupWindowOpens()
{
    TFormZT_Setup form;
    bool opened = false;
    // A child of the form, so it goes with it. It repeats every 10 ms because the moment at which
    // the password prompts end is not known beforehand.
    auto* closer = new QTimer(&form);
    QObject::connect(closer, &QTimer::timeout, &form, [&] {
        // While the password prompts are up the form itself is not visible yet, so these ticks do
        // nothing; once it shows, reject() ends exec().
        if (form.isVisible()) {
            opened = true;
            form.reject();
        }
    });
    closer->start(10);
    // Both outcomes end in Rejected, a refused password as well as the timer's reject(), so the
    // flag and not the result code tells them apart.
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    return opened;
}

}  // namespace

// Anyone may reach the login screen: the window opens only with the installation's administrator
// password ([Install] DefaultAdminPassword).
TEST(ZtSetupWindow, OpensOnlyWithTheAdministratorsPassword)
{
    ListFixture f;
    ScriptedPrompter prompter;
    // Stored as plain text here, while WindowFixture stores a hash: the window has to accept the
    // right password against either form.
    f.dm->IniDefault->WriteString("Install", "DefaultAdminPassword", "s3cret");
    // A wrong password is answered with a message, cancelling ends quietly with none, and the
    // right password opens the window.
    const struct {
        const char* typed;  // null: cancelled
        bool opens;
        const char* told;
    } cases[] = {{"649", false, "系统管理员密码不正确！"}, {nullptr, false, nullptr}, {"s3cret", true, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "cancel");
        prompter.clear();
        QString first, prompt;
        testkit::onNextModal([&](QWidget* w) {
            first = w->metaObject()->className();
            auto* q = qobject_cast<TFormInputQuery*>(w);
            // Closing any other dialog lets exec() return, so an unexpected window shows up as a
            // wrong class name below and does not hang the test.
            if (!q) {
                w->close();
                return;
            }
            prompt = q->Label1->text();
            q->Edit1->setText(QString::fromLatin1(c.typed));
            (c.typed ? q->btOK : q->btCanel)->click();
        });
        const bool opened = SetupWindowOpens();
        EXPECT_EQ(first, "TFormInputQuery");
        EXPECT_EQ(prompt, QStringLiteral("请输入系统管理员密码："));
        EXPECT_EQ(opened, c.opens);
        EXPECT_EQ(prompter.count(), c.told ? 1 : 0);
        if (c.told && prompter.count() > 0) {
            EXPECT_EQ(prompter.last().text, QString::fromUtf8(c.told));
        }
    }
}

// The shipped installation password opens nothing: the first use sets a new one, kept as a hash.
TEST(ZtSetupWindow, TheFirstUseSetsANewInstallationPassword)
{
    ListFixture f;
    ScriptedPrompter prompter;
    // Opens the window once, feeds the answers to its prompts in order and returns whether it
    // opened together with the prompts that were seen. The captured locals remain valid because
    // exec() has finished before they go out of scope.
    const auto opens = [&](const QStringList& answers) {
        QStringList prompts;
        int next = 0;  // each prompt arms the next answer
        // A std::function and not auto, since the handler has to name itself to arm the following
        // prompt.
        std::function<void(QWidget*)> answer = [&](QWidget* w) {
            auto* q = qobject_cast<TFormInputQuery*>(w);
            if (!q) {
                w->close();
                return;
            }
            prompts << q->Label1->text();
            // Keeps its own index and arms the next handler before pressing OK, because that click
            // can lead straight to the next prompt. Nothing is armed after the last answer, so no
            // handler is left waiting for an unrelated dialog.
            const int mine = next++;
            if (next < answers.size())
                testkit::onNextModal(answer);
            q->Edit1->setText(answers.value(mine));
            q->btOK->click();
        };
        testkit::onNextModal(answer);
        const bool opened = SetupWindowOpens();
        return std::make_pair(opened, prompts);
    };
    // Reads the setting afresh on each call, so it can be compared before and after an attempt.
    const auto stored = [&] { return f.dm->IniDefault->ReadString("Install", "DefaultAdminPassword", ""); };

    for (const char* shipped : {"", "649"}) {
        SCOPED_TRACE(shipped);
        f.dm->IniDefault->WriteString("Install", "DefaultAdminPassword", shipped);
        prompter.clear();
        // a mismatch and an empty password are refused, and the shipped one is not asked at all
        auto r = opens({"n3w", "n3x"});
        EXPECT_FALSE(r.first);
        EXPECT_EQ(r.second, QStringList({QStringLiteral("首次使用，请设置新的系统管理员密码："),
                                         QStringLiteral("请再次输入新的系统管理员密码：")}));
        EXPECT_EQ(prompter.last().text, QStringLiteral("[新密码]与[验证密码]不一致！，请重新填写！"));
        r = opens({""});
        EXPECT_FALSE(r.first);
        EXPECT_EQ(prompter.last().text, QStringLiteral("[新密码]还没有填写呢！"));
        // Neither refusal may have touched the stored value; otherwise the next opening would no
        // longer count as a first use.
        EXPECT_EQ(stored(), QString::fromLatin1(shipped));
    }
    auto r = opens({"n3w-pass", "n3w-pass"});
    EXPECT_TRUE(r.first);
    // What is kept is a hash, and the typed text must not appear inside it.
    EXPECT_TRUE(Passwords::IsHash(stored()));
    EXPECT_FALSE(stored().contains("n3w-pass"));
    // from now on the window asks the new password, and the printed one is wrong
    prompter.clear();
    r = opens({"649"});
    EXPECT_FALSE(r.first);
    // Exactly one prompt, the ordinary one: with a hash stored, the window no longer takes the
    // path of the first use.
    EXPECT_EQ(r.second, QStringList({QStringLiteral("请输入系统管理员密码：")}));
    EXPECT_EQ(prompter.last().text, QStringLiteral("系统管理员密码不正确！"));
    EXPECT_TRUE(opens({"n3w-pass"}).first);
}

// Takes two rows through the window: naming, switching one to the server kind, moving the default
// tick and deleting. The texts of the prompts are compared in full, so a change of wording has to
// be made here too.
TEST(ZtSetupWindow, AddNameDefaultAndDelete)
{
    WindowFixture f;
    EXPECT_EQ(f.form->windowTitle(), QStringLiteral("账套管理"));
    f.form->btInsert->click();
    f.type(f.form->DBEdit_ZTMC, QStringLiteral("门店"));
    f.form->btInsert->click();
    ASSERT_EQ(f.form->DBGridEh1->model()->rowCount(), 2);
    EXPECT_EQ(f.form->currentRow(), 1);
    f.type(f.form->DBEdit_ZTMC, QStringLiteral("连锁总店"));
    EXPECT_EQ(f.form->LabelCaption->text(), QStringLiteral("请配置[连锁总店]数据库"));
    EXPECT_EQ(f.form->btPublic->text(), QStringLiteral("压缩修复数据库"));

    // The server kind shows the server page and its maintenance button.
    QAbstractItemModel* m = f.form->DBGridEh1->model();
    ASSERT_TRUE(m->setData(m->index(1, AccountSetModel::cServer), Qt::Checked, Qt::CheckStateRole));
    // One button serves both kinds: it compacts a file set and deals with the log of a server set,
    // so its caption and its action have to follow the kind of the current row.
    EXPECT_EQ(f.form->btPublic->text(), QStringLiteral("清除数据库日志"));
    EXPECT_EQ(f.form->PageControl1->currentWidget(), f.form->TabSheetServer);
    f.form->btPublic->click();
    EXPECT_EQ(f.prompter.last().text, QStringLiteral("PostgreSQL数据库的日志由服务器自动回收，无需清除。"));

    ASSERT_TRUE(m->setData(m->index(0, AccountSetModel::cDefault), Qt::Checked, Qt::CheckStateRole));
    // The two rows have different names, so ticking the second takes the tick from the first.
    ASSERT_TRUE(m->setData(m->index(1, AccountSetModel::cDefault), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(m->data(m->index(0, AccountSetModel::cDefault), Qt::CheckStateRole).toInt(), Qt::Unchecked);

    // Deleting asks first; No keeps the row.
    f.form->selectRow(0);
    f.prompter.clear();
    f.prompter.answerNo();
    f.form->btDelete->click();
    ASSERT_EQ(f.prompter.count(), 1);
    EXPECT_EQ(f.prompter.last().text, QStringLiteral("您确信要删除账套[门店]吗?\n\n账套的数据库不会随之删除。"));
    // DefaultButton2 preselects No in a Yes/No question, so pressing Enter at once deletes
    // nothing.
    EXPECT_EQ(f.prompter.last().flags, unsigned(mb::YesNo | mb::IconQuestion | mb::DefaultButton2));
    EXPECT_EQ(f.form->list().count(), 2);

    f.prompter.answerYes();
    f.form->btDelete->click();
    AccountSetList stored(f.dm->ZTConnection);
    stored.Load();
    ASSERT_EQ(stored.count(), 1);
    EXPECT_EQ(stored.row(0).MC, QStringLiteral("连锁总店"));
    // The remaining row was number 2 and moves up to 1, keeping its default tick.
    EXPECT_EQ(stored.row(0).XH, 1);
    EXPECT_EQ(stored.row(0).Default, 1);
}

TEST(ZtSetupWindow, ARowIsStoredOnlyWithAName)
{
    WindowFixture f;
    // Reads the table anew on each call and returns the list by value, so every check sees what is
    // stored at that moment and not the form's rows.
    auto stored = [&] {
        AccountSetList l(f.dm->ZTConnection);
        l.Load();
        return l;
    };
    f.form->btInsert->click();
    // The file name is typed first on purpose: the row cannot be stored yet, and the name given
    // further down must bring this text along.
    f.type(f.form->DBEdit_DBName1, "Nameless");
    f.form->btCreate->click();
    ASSERT_EQ(f.prompter.count(), 1);
    EXPECT_EQ(f.prompter.last().text, QStringLiteral("[账套名称]没有填写！"));
    EXPECT_FALSE(QFileInfo::exists(AccountSetFiles::NormalizeFileName(f.folder.path(), "Nameless")));
    // Blanks do not count as a name, so the row still stays out of the table.
    f.type(f.form->DBEdit_ZTMC, "   ");
    EXPECT_EQ(stored().count(), 0) << "no row without a name";

    f.type(f.form->DBEdit_ZTMC, QStringLiteral("门店"));
    ASSERT_EQ(stored().count(), 1);
    EXPECT_EQ(stored().row(0).DBName1, "Nameless") << "what was typed before the name is kept";

    // A stored row keeps its name, from the edit and from the grid.
    f.prompter.clear();
    f.type(f.form->DBEdit_ZTMC, "");
    ASSERT_EQ(f.prompter.count(), 1);
    EXPECT_EQ(f.prompter.last().text, QStringLiteral("[账套名称]没有填写！"));
    EXPECT_EQ(f.form->DBEdit_ZTMC->text(), QStringLiteral("门店"));
    QAbstractItemModel* m = f.form->DBGridEh1->model();
    // The grid's way in refuses the same edit: setData() returns false and the stored name stays.
    EXPECT_FALSE(m->setData(m->index(0, AccountSetModel::cMC), "", Qt::EditRole));
    EXPECT_EQ(stored().row(0).MC, QStringLiteral("门店"));

    // An unsaved row goes at once with "-".
    f.prompter.clear();
    f.form->btInsert->click();
    f.form->btDelete->click();
    EXPECT_EQ(f.prompter.count(), 0);
    EXPECT_EQ(f.form->list().count(), 1);

    // "+" and then 退出: blank rows go with the window, even while a name edit has the focus, and a
    // named row after one of them takes its place in the numbering.
    f.form->btInsert->click();
    // With 门店 as row 1, the three inserts make rows 2, 3 and 4, and 3 gets the name 分店. On
    // leaving, 2 and 4 are dropped, so 分店 ends with XH 2.
    f.form->btInsert->click();
    f.type(f.form->DBEdit_ZTMC, QStringLiteral("分店"));
    f.form->btInsert->click();
    f.form->DBEdit_ZTMC->setFocus();
    f.form->BitBtn1->click();
    const AccountSetList left = stored();
    ASSERT_EQ(left.count(), 2);
    EXPECT_EQ(left.row(1).MC, QStringLiteral("分店"));
    EXPECT_EQ(left.row(1).XH, 2);
}

TEST(ZtSetupWindow, CreatesAFileSetAndRebuildsItOnlyWhenAsked)
{
    WindowFixture f;
    f.form->btInsert->click();
    f.type(f.form->DBEdit_ZTMC, QStringLiteral("门店"));
    f.type(f.form->DBEdit_DBName1, "Shop");
    const QString file = AccountSetFiles::NormalizeFileName(f.folder.path(), "Shop");

    // There is no such file yet, so creating it needs neither a question nor a password: the
    // success message is the only prompt.
    f.form->btCreate->click();
    ASSERT_EQ(f.prompter.count(), 1) << f.prompter.texts().join("\n").toStdString();
    EXPECT_EQ(f.prompter.last().text, QStringLiteral("创建正式数据库成功！"));
    ASSERT_TRUE(QFileInfo::exists(file));
    {
        db::Connection set;
        set.open(AccountSetFiles::FileParams(file));
        EXPECT_EQ(db::scalar(set, "SELECT COUNT(*) FROM GG_XTBL").toInt(), 1);
        // A mark in the single row of GG_XTBL: as long as DWMC reads "kept", the file is still the
        // first set. The block closes the connection, since an open one would make a rebuild
        // refuse.
        db::exec(set, "UPDATE GG_XTBL SET DWMC = :n", {{"n", "kept"}});
    }

    // No to the rebuild question leaves the set as it was.
    f.prompter.clear();
    f.prompter.answerNo();
    f.form->btCreateDemo->click();
    ASSERT_EQ(f.prompter.count(), 1);
    EXPECT_TRUE(f.prompter.last().text.endsWith(QStringLiteral("已存在，您确信要重新创建吗?")));
    {
        db::Connection set;
        set.open(AccountSetFiles::FileParams(file));
        EXPECT_EQ(db::scalar(set, "SELECT DWMC FROM GG_XTBL").toString(), "kept");
    }

    // Yes, then the administrator's password: a wrong one leaves the set, the right one rebuilds it.
    f.prompter.clear();
    f.prompter.answerYes();
    f.givePassword("wrong");
    f.form->btCreateDemo->click();
    EXPECT_EQ(f.prompter.last().text, QStringLiteral("系统管理员密码不正确！"));
    // The password question names the very file that is about to be replaced.
    EXPECT_TRUE(f.passwordPrompt.contains(file)) << f.passwordPrompt.toStdString();
    {
        db::Connection set;
        set.open(AccountSetFiles::FileParams(file));
        EXPECT_EQ(db::scalar(set, "SELECT DWMC FROM GG_XTBL").toString(), "kept");
    }
    f.prompter.clear();
    f.prompter.answerYes();
    f.givePassword();
    f.form->btCreateDemo->click();
    EXPECT_EQ(f.prompter.last().text, QStringLiteral("创建演示数据库成功！"));
    db::Connection set;
    set.open(AccountSetFiles::FileParams(file));
    EXPECT_NE(db::scalar(set, "SELECT DWMC FROM GG_XTBL").toString(), "kept");
    // The new database is built under the name with .new added and then takes the place of the old
    // one, so nothing may remain under that name after success.
    EXPECT_FALSE(QFileInfo::exists(file + ".new"));
    // Closed before the compaction that follows, which refuses a file that is open elsewhere.
    set.close();

    // Compaction of the new set.
    f.prompter.clear();
    // Compaction asks before it starts, so a Yes has to be waiting.
    f.prompter.answerYes();
    f.form->btPublic->click();
    EXPECT_EQ(f.prompter.last().text, QStringLiteral("压缩修复数据库成功！"));

    // Missing file name and missing file.
    f.type(f.form->DBEdit_DBName1, "");
    f.prompter.clear();
    f.form->btCreate->click();
    EXPECT_EQ(f.prompter.last().text, QStringLiteral("[数据库文件]没有填写！"));
    f.type(f.form->DBEdit_DBName1, "Missing");
    f.prompter.answerYes();
    f.form->btPublic->click();
    EXPECT_TRUE(f.prompter.last().text.endsWith(QStringLiteral("Missing.db不存在！"))) << f.prompter.last().text.toStdString();
}

TEST(ZtSetupWindow, ARebuildLeavesASetInUseAndDiscardsALeftoverLog)
{
    WindowFixture f;
    f.form->btInsert->click();
    f.type(f.form->DBEdit_ZTMC, QStringLiteral("门店"));
    f.type(f.form->DBEdit_DBName1, "Busy");
    const QString file = AccountSetFiles::NormalizeFileName(f.folder.path(), "Busy");
    f.form->btCreate->click();
    ASSERT_EQ(f.prompter.last().text, QStringLiteral("创建正式数据库成功！"));

    // Another program has the set open: the rebuild refuses and the set stays.
    {
        // Remains open across the click, which makes it the other program, and is then used to see
        // that its own data is still there.
        db::Connection other;
        other.open(AccountSetFiles::FileParams(file));
        db::exec(other, "UPDATE GG_XTBL SET DWMC = 'in use'");
        f.prompter.clear();
        f.prompter.answerYes();
        f.givePassword();
        f.form->btCreate->click();
        // Only the start of the message is compared, because the reason after it is not fixed
        // here.
        EXPECT_TRUE(f.prompter.last().text.startsWith(QStringLiteral("创建数据库失败！"))) << f.prompter.texts().join("\n").toStdString();
        EXPECT_EQ(db::scalar(other, "SELECT DWMC FROM GG_XTBL").toString(), "in use");
        EXPECT_FALSE(QFileInfo::exists(file + ".new"));
    }

    // A log left by a crash belongs to the old file and does not reach the new one.
    {
        db::Connection crashed;
        crashed.open(AccountSetFiles::FileParams(file));
        // Without automatic checkpoints the new table stays in the -wal file and is not moved into
        // the database by itself.
        crashed.execute("PRAGMA wal_autocheckpoint=0");
        crashed.execute("CREATE TABLE LEFTOVER (X int)");
        // Has to be copied while the connection is open: closing the last connection makes SQLite
        // write the log back and delete it. Put back after the block, the copy looks like the log
        // of a crashed program.
        QFile::copy(file + "-wal", file + "-wal.keep");
    }
    QFile::rename(file + "-wal.keep", file + "-wal");
    f.prompter.clear();
    f.prompter.answerYes();
    f.givePassword();
    f.form->btCreate->click();
    EXPECT_EQ(f.prompter.last().text, QStringLiteral("创建正式数据库成功！")) << f.prompter.texts().join("\n").toStdString();
    db::Connection set;
    set.open(AccountSetFiles::FileParams(file));
    EXPECT_EQ(db::scalar(set, "SELECT COUNT(*) FROM GG_XTBL").toInt(), 1);
    // If the old log were replayed into the rebuilt file, LEFTOVER would be listed here; an
    // invalid value means that the query found no row.
    EXPECT_FALSE(db::scalar(set, "SELECT 1 FROM sqlite_master WHERE name = 'LEFTOVER'").isValid());
}

// Neither the set nor the list may remain after a failure, or the next run could take a half-made
// installation for a finished one. Once the obstacle is gone, the same call has to succeed from
// the start.
TEST(Installation, AFailedInstallationLeavesNothingToAdopt)
{
    testkit::ProgramFolder folder;
    const QString setFile = AccountSetFiles::NormalizeFileName(folder.path(), "Default.db");
    QDir().mkpath(setFile + ".new");  // a folder where the file must go
    EXPECT_NE(InstallDefaultData(folder.path()), "");
    EXPECT_FALSE(QFileInfo::exists(setFile));
    EXPECT_FALSE(QFileInfo::exists(AccountSetFiles::ZtFileName(folder.path())));
    QDir(setFile + ".new").removeRecursively();
    EXPECT_EQ(InstallDefaultData(folder.path()), "");
    EXPECT_TRUE(QFileInfo::exists(setFile));
}

TEST(ZtSetupWindow, CreatesAServerSet)
{
    REQUIRE_POSTGRES();
    WindowFixture f;
    f.form->btInsert->click();
    f.type(f.form->DBEdit_ZTMC, QStringLiteral("总店"));
    QAbstractItemModel* m = f.form->DBGridEh1->model();
    ASSERT_TRUE(m->setData(m->index(0, AccountSetModel::cServer), Qt::Checked, Qt::CheckStateRole));
    // The parameters of the server's postgres database supply host, port and user for the form,
    // and later the connection used for cleaning up.
    const db::ConnectParams server = testkit::postgresParams("postgres");
    // Id128 writes the UUID as bare hexadecimal digits, so zt_ and 12 of them make a valid
    // database name of 15 characters that does not clash between runs.
    const QString name = "zt_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    EXPECT_TRUE(f.form->DBEdit_ServerName->placeholderText().contains(QStringLiteral("逗号或冒号")));
    f.type(f.form->DBEdit_ServerName, server.host + ":" + QString::number(server.port));
    f.type(f.form->DBEdit_UserID, server.user);
    f.type(f.form->DBEdit_DBName2, "bad-name");
    f.form->btCreate->click();
    EXPECT_TRUE(f.prompter.last().text.startsWith(QStringLiteral("[数据库]名称"))) << f.prompter.last().text.toStdString();

    f.type(f.form->DBEdit_DBName2, name);
    f.prompter.clear();
    f.prompter.answerYes();  // 您确信要新建数据库吗?
    f.form->btCreate->click();
    // Two prompts: the question whether to create the database, answered Yes, and the success
    // message.
    ASSERT_EQ(f.prompter.count(), 2) << f.prompter.texts().join("\n").toStdString();
    EXPECT_EQ(f.prompter.last().text, QStringLiteral("创建正式数据库成功！"));
    db::ConnectParams setParams = testkit::postgresParams(name);
    {
        db::Connection set;
        set.open(setParams);
        EXPECT_EQ(db::scalar(set, "SELECT COUNT(*) FROM GG_XTBL").toInt(), 1);
        db::exec(set, "UPDATE GG_XTBL SET DWMC = 'old'");
    }
    f.prompter.clear();
    // Rebuilding on a server takes two answers, this one for creating a database and the next for
    // replacing the existing one, and then the administrator's password.
    f.prompter.answerYes();
    f.prompter.answerYes();  // 已存在，您确信要重新创建吗?
    f.givePassword();
    f.form->btCreate->click();
    EXPECT_TRUE(f.passwordPrompt.contains(name)) << f.passwordPrompt.toStdString();
    EXPECT_EQ(f.prompter.last().text, QStringLiteral("创建正式数据库成功！")) << f.prompter.texts().join("\n").toStdString();
    {
        db::Connection set;
        set.open(setParams);
        EXPECT_NE(db::scalar(set, "SELECT DWMC FROM GG_XTBL").toString(), "old");
    }
    // PostgreSQL cannot drop the database a session is connected to, so the cleanup works from
    // another one; FORCE ends sessions that are still on the set.
    db::Connection admin;
    admin.open(server);
    EXPECT_FALSE(db::scalar(admin, "SELECT 1 FROM pg_database WHERE datname = :n", {{"n", name + "_new"}}).isValid());
    admin.execute("DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)");
}

using testkit::PasswordFile;

TEST(ZtSetupWindow, AServerPasswordIsKeptOnlyOnceTheServerTookIt)
{
    // Declared before the window fixture, so it is in place before the form exists and is still
    // there when the form goes.
    PasswordFile passwords;
    WindowFixture f;
    f.form->btInsert->click();
    f.type(f.form->DBEdit_ZTMC, QStringLiteral("总店"));
    QAbstractItemModel* m = f.form->DBGridEh1->model();
    ASSERT_TRUE(m->setData(m->index(0, AccountSetModel::cServer), Qt::Checked, Qt::CheckStateRole));
    f.type(f.form->DBEdit_ServerName, "127.0.0.1:1");  // nothing listens there
    f.type(f.form->DBEdit_UserID, "postgres");
    // Finishing the password edit is what tries the connection. After the failure there is one
    // message, no entry is stored, and the edit is cleared without the hint that a password is
    // saved.
    f.type(f.form->Edit_UserPass, "secret");
    ASSERT_EQ(f.prompter.count(), 1);
    EXPECT_TRUE(f.prompter.last().text.startsWith(QStringLiteral("数据库链接失败，密码未保存！"))) << f.prompter.last().text.toStdString();
    EXPECT_FALSE(PgPass::HasEntry("127.0.0.1", 1, "postgres"));
    EXPECT_NE(f.form->Edit_UserPass->placeholderText(), QStringLiteral("已保存"));
    EXPECT_EQ(f.form->Edit_UserPass->text(), "");

    if (!testkit::postgresConfigured())
        return;  // the accepted half needs the test server
    const db::ConnectParams server = testkit::postgresParams("postgres");
    f.prompter.clear();
    // The comma form of the server name; the entry is then looked up by host, port and user, so
    // the text must have been split before saving.
    f.type(f.form->DBEdit_ServerName, server.host + "," + QString::number(server.port));
    f.type(f.form->DBEdit_UserID, server.user);
    f.type(f.form->Edit_UserPass, "accepted");
    EXPECT_EQ(f.prompter.count(), 0) << f.prompter.texts().join("\n").toStdString();
    EXPECT_TRUE(PgPass::HasEntry(server.host, server.port, server.user));
    EXPECT_EQ(f.form->Edit_UserPass->placeholderText(), QStringLiteral("已保存"));
}

TEST(AccountSetMaintenance, AFailedServerSwapKeepsTheSetAndDropsTheBuild)
{
    REQUIRE_POSTGRES();
    db::Connection server;
    server.open(testkit::postgresParams("postgres"));
    const QString target = "zt_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    // Makes a database whose single MARK row tells the old set from the new one after a swap. The
    // local connection closes on return, which matters because PostgreSQL does not rename a
    // database that has sessions.
    auto makeSet = [&](const QString& name, const QString& mark) {
        AccountSetMaintenance::CreateDatabase(server, name);
        db::Connection c;
        c.open(testkit::postgresParams(name));
        c.execute("CREATE TABLE MARK (V varchar(10))");
        db::exec(c, "INSERT INTO MARK VALUES (:v)", {{"v", mark}});
    };
    auto markOf = [&](const QString& name) {
        db::Connection c;
        c.open(testkit::postgresParams(name));
        return db::scalar(c, "SELECT V FROM MARK").toString();
    };
    // Counts every database whose name begins like the target, so a copy left behind under a
    // longer name would raise the result above 1.
    auto setsNamedAfterTarget = [&] {
        return db::scalar(server, "SELECT count(*) FROM pg_database WHERE datname LIKE :p", {{"p", target + "%"}}).toInt();
    };
    makeSet(target, "old");

    // A session on the build database makes its rename fail.
    const QString build = AccountSetMaintenance::FreeDatabaseName(server, target, "_n");
    makeSet(build, "new");
    {
        db::Connection holder;
        holder.open(testkit::postgresParams(build));
        EXPECT_NE(AccountSetMaintenance::ReplaceServerDatabase(server, build, target), "");
    }
    // After the failed swap the target answers under its own name with its old content.
    EXPECT_EQ(markOf(target), "old");
    EXPECT_FALSE(AccountSetMaintenance::DatabaseExists(server, build)) << "the build is dropped";
    EXPECT_EQ(setsNamedAfterTarget(), 1) << "nothing is left under a temporary name";

    // Asks for a free name again and builds anew, because the failed attempt dropped its build;
    // with no session on it, the same swap now goes through.
    const QString again = AccountSetMaintenance::FreeDatabaseName(server, target, "_n");
    makeSet(again, "new");
    EXPECT_EQ(AccountSetMaintenance::ReplaceServerDatabase(server, again, target), "");
    EXPECT_EQ(markOf(target), "new");
    EXPECT_EQ(setsNamedAfterTarget(), 1);
    EXPECT_EQ(AccountSetMaintenance::DropDatabase(server, target), "");
}

TEST(ZtSetupWindow, OpensTheLoginsOfAServerSetOnItsDatabase)
{
    REQUIRE_POSTGRES();
    testkit::TestDatabase set(db::Kind::PostgreSQL);
    WindowFixture f;
    f.form->btInsert->click();
    f.type(f.form->DBEdit_ZTMC, QStringLiteral("门店"));
    // a file set has no logins: the button's page is not shown and the button does nothing
    EXPECT_FALSE(f.form->PageControl1->isTabVisible(f.form->PageControl1->indexOf(f.form->TabSheetServer)));
    EXPECT_TRUE(f.form->TabSheetServer->isAncestorOf(f.form->btUserManager));
    // Called directly because the button sits on a hidden page.
    f.form->btUserManagerClick();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    QAbstractItemModel* m = f.form->DBGridEh1->model();
    ASSERT_TRUE(m->setData(m->index(0, AccountSetModel::cServer), Qt::Checked, Qt::CheckStateRole));
    const db::ConnectParams p = set.params();
    f.type(f.form->DBEdit_ServerName, p.host + ":" + QString::number(p.port));
    f.type(f.form->DBEdit_UserID, p.user);
    f.type(f.form->DBEdit_DBName2, p.database);
    QString opened, database;
    testkit::onNextModal([&](QWidget* w) {
        opened = w->metaObject()->className();
        // Asks the server, over the data module's main connection, which database it is on while
        // the dialog is open; this proves that the logins shown belong to the chosen set.
        database = db::scalar(f.dm->MainConnection, "select current_database()").toString();
        w->close();
    });
    f.form->btUserManager->click();
    EXPECT_EQ(opened, "TFormUserManager");
    EXPECT_EQ(database, p.database);
    // The main connection is borrowed for the dialog and has to be closed again once it ends.
    EXPECT_FALSE(f.dm->MainConnection.isOpen());
}
