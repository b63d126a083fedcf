/*
 * Checks which template file a print ends up with and how administrators and operators change that
 * choice. LookUp combines the login, the operator's BM_YG switch, the GG_PZ or GG_BB row, the
 * settings file and the files on disk, so the tests vary those and compare the file name, preview
 * flag, rows and copies. Later fixtures run the same path with the shipped templates and then
 * through the setup dialog and the list windows, whose saves feed the next lookup. Database rows,
 * the program folder and the global designer hooks are shared state, so the order of steps inside
 * a test matters.
 */
#include "session/DMForm.h"
#include "ui/WindowRegistry.h"
#include "base/IniFile.h"
#include "db/RowSet.h"
#include "app/MainForm.h"
#include "print/PrintFormat.h"
#include "print/PrintFormatForms.h"
#include "print/ShippedFormats.h"
#include "print/TemplateStore.h"
#include "devices/SetupXPFormatForm.h"
#include "ui/DataGrid.h"
#include "Modal.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "DataModuleTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QTest>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <functional>

using namespace PrintFormats;

namespace {

// The AddDate of the published rows. Cache files get times relative to it: a day earlier or later
// counts as stale, one second later still counts as fresh.
const QDateTime kPublished(QDate(2026, 12, 1), QTime(10, 0, 0));
// Also serves as a marker: a case whose expected content is kBytes got its file from the database,
// so the other cases must write different bytes.
const QByteArray kBytes("published template");

// A file that cannot be opened reads as empty, the same as an empty file, so callers compare with
// non-empty bytes when they want proof that the file exists.
QByteArray contentOf(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the missing parent folders first. A failed ASSERT inside returns only from this helper;
// the calling test records the failure and runs on.
void writeFile(const QString& fileName, const QByteArray& bytes, const QDateTime& modified = {})
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // The bytes must reach the file before its time is set, because a buffered write at closing
    // would move the modification time again.
    f.flush();
    // A default QDateTime is invalid, so callers that pass no time keep the one the write itself
    // gave.
    if (modified.isValid()) {
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
}

// Operators "01" own formats, "02" global, "03" neither; a document format XSD and a report KC108
// whose published template is a ReportMachine file.
class PrintFormatLookupTest : public testkit::BothKinds {
protected:
    PrintFormatLookupTest() : BothKinds(testkit::Contents::SystemTables) {}

public:
    void prepare() override
    {
        // PrintFormatDJ is the switch for documents and PrintFormatBB the one for reports: '1'
        // means own formats, '2' global ones and an empty value neither. Both are set alike here,
        // so the family does not change an operator's mode.
        db::exec(conn(), "INSERT INTO BM_YG (BM, PrintFormatDJ, PrintFormatBB) VALUES ('01', '1', '1'), "
                         "('02', '2', '2'), ('03', '', '')");
        // Preview 'T', 7 rows and 1 copy are what the document cases expect back whenever nothing
        // overrides the row.
        db::exec(conn(),
                 "INSERT INTO GG_PZ (ID, ShortName, FullName, Attribute, FileName, FileData, Preview, AllRows, "
                 "AllCopies, AddDate, IsPrint) VALUES (1, 'XSD', :fn, '', :file, :data, 'T', 7, 1, :at, 'T')",
                 {{"fn", QStringLiteral("销售出库单")}, {"file", QStringLiteral("销售出库单打印格式1.frf")},
                  {"data", kBytes}, {"at", kPublished}});
        // The file name a.rmf matters only for its extension: the cached copy is named after
        // ShortName and becomes KC108.rmf.
        db::exec(conn(),
                 "INSERT INTO GG_BB (ID, ShortName, FullName, FileName, FileData, Preview, AddDate) "
                 "VALUES (1, 'KC108', :fn, 'a.rmf', :data, 'F', :at)",
                 {{"fn", QStringLiteral("库存表")}, {"data", kBytes}, {"at", kPublished}});
    }
    // The lambdas in the case table reach the fixture through a PrintFormatLookupTest reference.
    // C++ denies the derived test class protected access through such a reference, so what they
    // use stands in the public section.
    db::Connection& db() { return conn(); }
    // The context carries a pointer to ini, so it must not outlive the fixture, and settings
    // written after it was built still count.
    Context context(const QString& login, const QString& op)
    {
        return Context{conn(), folder.path(), login, op, &ini};
    }
    // Shipped and own templates lie in a subfolder named after the format's full name, below
    // different roots. The cache has no such subfolder and names its file by ShortName.
    QString shipped() const { return FamilyFolder(folder.path(), Family::Bill) + QStringLiteral("销售出库单/"); }
    QString own() const { return OwnFolder(folder.path(), Family::Bill) + QStringLiteral("销售出库单/"); }
    QString cache() const { return CacheFolder(folder.path(), Family::Bill) + QStringLiteral("XSD.frf"); }

    testkit::ProgramFolder folder;
    // Must stay below folder: members are initialised in the order of declaration, and this path
    // is taken from folder.
    IniFile ini{folder.file("PrintFormat.ini")};
};

}  // namespace

TEST_P(PrintFormatLookupTest, ChoosesTheTemplateByTheOperatorsSwitch)
{
    const QString tmpl = QStringLiteral("销售出库单打印格式1.frf");
    // One row of the decision table. setUp prepares files and settings after the common reset, and
    // expected computes the path from the fixture. The trailing defaults describe the XSD
    // document, so only report cases and cases with a caller's file spell them out.
    struct Case {
        const char* name;
        QString login, op;
        std::function<void(PrintFormatLookupTest&)> setUp;
        std::function<QString(PrintFormatLookupTest&)> expected;  // the file, or empty
        bool preview;
        QVariant rows, copies;
        QByteArray content;  // of the result, when there is one
        Family family = Family::Bill;
        QString shortName = QStringLiteral("XSD");
        // Relative to the program folder; the loop makes it absolute. Empty means that the caller
        // passes no file.
        QString passed = {};
    };
    const auto none = [](PrintFormatLookupTest&) {};
    const auto noFile = [](PrintFormatLookupTest&) { return QString(); };
    const auto cached = [](PrintFormatLookupTest& t) { return t.cache(); };
    // The expected content is compared only when a file is found, and rows and copies only for
    // documents, so the report and no-file cases may leave those fields empty.
    const QList<Case> cases{
        // admin prints with global formats although its operator code says own ones
        {"admin, cache missing", "admin", "01", none, cached, true, 7, 1, kBytes},
        {"global, cache stale", "clerk", "02",
         [](PrintFormatLookupTest& t) { writeFile(t.cache(), "old", kPublished.addDays(-1)); }, cached, true, 7, 1,
         kBytes},
        {"global, workstation clock ahead of the server", "clerk", "02",
         [](PrintFormatLookupTest& t) { writeFile(t.cache(), "old", kPublished.addDays(1)); }, cached, true, 7, 1,
         kBytes},
        {"global, cache fresh", "clerk", "02",
         [](PrintFormatLookupTest& t) { writeFile(t.cache(), "kept", kPublished.addSecs(1)); }, cached, true, 7, 1,
         "kept"},
        {"global, nothing published", "clerk", "02",
         [](PrintFormatLookupTest& t) {
             // An empty blob counts as nothing published. With a cache a day too old and no bytes
             // to replace it, the lookup must give no file rather than print the outdated one.
             db::exec(t.db(), "UPDATE GG_PZ SET FileData=:d", {{"d", QByteArray("")}});
             writeFile(t.cache(), "old", kPublished.addDays(-1));
         },
         noFile, true, 7, 1, {}},
        {"global report keeps its extension", "clerk", "02", none,
         [](PrintFormatLookupTest& t) { return CacheFolder(t.folder.path(), Family::Report) + "KC108.rmf"; }, false,
         {}, {}, kBytes, Family::Report, "KC108"},
        {"own, no section, shipped folder", "clerk", "01",
         [tmpl](PrintFormatLookupTest& t) { writeFile(t.shipped() + tmpl, "shipped"); },
         [tmpl](PrintFormatLookupTest& t) { return t.shipped() + tmpl; }, true, 7, 1, "shipped"},
        {"own, no section, own copy", "clerk", "01",
         [tmpl](PrintFormatLookupTest& t) {
             // Both folders hold a file of the same name here; the own copy has to win over the
             // shipped one.
             writeFile(t.shipped() + tmpl, "shipped");
             writeFile(t.own() + tmpl, "own");
         },
         [tmpl](PrintFormatLookupTest& t) { return t.own() + tmpl; }, true, 7, 1, "own"},
        {"own, with a section", "clerk", "01",
         [](PrintFormatLookupTest& t) {
             writeFile(t.own() + "mine.mvf", "own");
             // Each key overrides its column: "0" turns the row's 'T' into no preview, and 12 and
             // 3 replace the row's 7 and 1.
             t.ini.WriteString("XSD", "FileName", "mine.mvf");
             t.ini.WriteString("XSD", "Preview", "0");
             t.ini.WriteString("XSD", "AllRows", "12");
             t.ini.WriteString("XSD", "AllCopies", "3");
         },
         [](PrintFormatLookupTest& t) { return t.own() + "mine.mvf"; }, false, 12, 3, "own"},
        {"own rows not a number stops before the copies", "clerk", "01",
         [tmpl](PrintFormatLookupTest& t) {
             writeFile(t.shipped() + tmpl, "shipped");
             // A value that is no number ends the reading of the section: the rows stay at the
             // row's 7, and the copies stay at 1 although the next key says 3.
             t.ini.WriteString("XSD", "AllRows", "x");
             t.ini.WriteString("XSD", "AllCopies", "3");
         },
         [tmpl](PrintFormatLookupTest& t) { return t.shipped() + tmpl; }, true, 7, 1, "shipped"},
        {"own rows empty", "clerk", "01",
         [tmpl](PrintFormatLookupTest& t) {
             writeFile(t.shipped() + tmpl, "shipped");
             // Empty differs from "x": it clears the rows to an empty QVariant, and reading goes
             // on, so the copies become 2.
             t.ini.WriteString("XSD", "AllRows", "");
             t.ini.WriteString("XSD", "AllCopies", "2");
         },
         [tmpl](PrintFormatLookupTest& t) { return t.shipped() + tmpl; }, true, QVariant(), 2, "shipped"},
        {"own path with backslashes", "clerk", "01",
         [](PrintFormatLookupTest& t) {
             writeFile(t.folder.path() + "/elsewhere/p.frf", "path");
             // A name with separators is taken as a path and not joined to the own folder. The
             // backslashes must come back as forward slashes, or the file would not be found on
             // every platform.
             t.ini.WriteString("XSD", "FileName", QString(t.folder.path() + "/elsewhere/p.frf").replace('/', '\\'));
         },
         [](PrintFormatLookupTest& t) { return t.folder.path() + "/elsewhere/p.frf"; }, true, 7, 1, "path"},
        {"own path missing", "clerk", "01",
         [](PrintFormatLookupTest& t) { t.ini.WriteString("XSD", "FileName", t.folder.path() + "/none/p.frf"); },
         noFile, true, 7, 1, {}},
        {"mode other keeps what was passed", "clerk", "03",
         [](PrintFormatLookupTest& t) { writeFile(t.folder.path() + "/built-in.frf", "caller"); },
         [](PrintFormatLookupTest& t) { return t.folder.path() + "/built-in.frf"; }, false, 7, 1, "caller",
         Family::Bill, "XSD", "built-in.frf"},
        {"mode other, passed file missing", "clerk", "03", none, noFile, false, 7, 1, {}, Family::Bill, "XSD",
         "missing.frf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wipes templates, cache and PrintFormat.ini together. A section left by an earlier case,
        // such as FileName=mine.mvf, would otherwise steer the following ones.
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        // Puts back the bytes that the case with nothing published has emptied. AddDate is not
        // touched by the table, so it needs no reset.
        db::exec(conn(), "UPDATE GG_PZ SET FileData=:d", {{"d", kBytes}});
        c.setUp(*this);
        const QString passed = c.passed.isEmpty() ? QString() : folder.path() + "/" + c.passed;
        const Lookup got = LookUp(context(c.login, c.op), c.family, c.shortName, passed, false);
        EXPECT_EQ(got.fileName, c.expected(*this));
        EXPECT_EQ(got.preview, c.preview);
        // The report row is inserted without rows or copies, so there is nothing to compare for
        // it.
        if (c.family == Family::Bill) {
            EXPECT_EQ(got.row.allRows, c.rows);
            EXPECT_EQ(got.row.allCopies, c.copies);
        }
        if (!got.fileName.isEmpty()) {
            EXPECT_EQ(contentOf(got.fileName), c.content);
        }
        // Comparing the content leaves out the fresh cache: "kept" was not fetched and rightly
        // keeps its own time, one second after the published one.
        if (got.fileName.startsWith(CacheFolder(folder.path(), c.family)) && c.content == kBytes) {
            EXPECT_TRUE(SameFileTime(QFileInfo(got.fileName).lastModified(), kPublished))
                << "a fetched template carries the time it was published";
        }
        // This applies to the single global case without a result, where the setup wrote a stale
        // XSD.frf that must have been deleted.
        if (c.expected(*this).isEmpty() && c.op == "02") {
            EXPECT_FALSE(QFile::exists(cache())) << "a stale cache goes even when nothing replaces it";
        }
        // The one file allowed is the cached template itself. A second one would be left over from
        // fetching.
        const QStringList left = QDir(CacheFolder(folder.path(), c.family)).entryList(QDir::Files);
        EXPECT_LE(left.size(), 1) << "no temporary file stays: " << left.join(",").toStdString();
    }
}

// The cache is judged by AddDate alone. Changing FileData without it goes unnoticed, so whatever
// publishes a template must set both columns together.
TEST_P(PrintFormatLookupTest, AFetchedTemplateIsKeptUntilItIsPublishedAgain)
{
    const Context global = context("clerk", "02");
    EXPECT_EQ(contentOf(LookUp(global, Family::Bill, "XSD").fileName), kBytes);
    db::exec(conn(), "UPDATE GG_PZ SET FileData=:d", {{"d", QByteArray("second")}});
    EXPECT_EQ(contentOf(LookUp(global, Family::Bill, "XSD").fileName), kBytes)
        << "the bytes are read only when the cache differs from AddDate";
    // A minute is well beyond the one second that the lookup tolerates between the file time and
    // AddDate, so the cache is now stale and "second" is fetched.
    db::exec(conn(), "UPDATE GG_PZ SET AddDate=:t", {{"t", kPublished.addSecs(60)}});
    const Lookup again = LookUp(global, Family::Bill, "XSD");
    EXPECT_EQ(contentOf(again.fileName), "second");
    EXPECT_TRUE(SameFileTime(QFileInfo(again.fileName).lastModified(), kPublished.addSecs(60)));
}

// Publishing takes the file's bytes with the server's time; a missing file leaves the row as it was.
TEST(PrintFormatPublish, AFileIsAttachedOnlyWhenItCanBeRead)
{
    // No table is read here: the row set gets just the two columns that AttachTemplateFile fills,
    // and one appended row whose values start as null.
    testkit::TestDatabase database(db::Kind::SQLite);
    RowSet rows(database.conn());
    rows.AddColumn({QStringLiteral("FileData"), QStringLiteral("image")});
    rows.AddColumn({QStringLiteral("AddDate"), QStringLiteral("datetime")});
    const int row = rows.Append();
    QTemporaryDir dir;
    const QString file = dir.path() + "/x.frf";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("template bytes");
    // Closed before attaching, so that the bytes are on disk when AttachTemplateFile opens the
    // same file by name.
    f.close();
    const QDateTime now(QDate(2026, 5, 1), QTime(10, 0, 0));

    EXPECT_FALSE(AttachTemplateFile(rows, row, dir.path() + "/missing.frf", now));
    EXPECT_FALSE(AttachTemplateFile(rows, row, dir.path(), now)) << "a folder is no file";
    // Both columns must stay null after a failure. A new AddDate without new bytes would make the
    // cached copies look stale for nothing.
    EXPECT_TRUE(rows.value(row, "FileData").isNull());
    EXPECT_TRUE(rows.value(row, "AddDate").isNull());

    EXPECT_TRUE(AttachTemplateFile(rows, row, file, now));
    EXPECT_EQ(rows.value(row, "FileData").toByteArray(), QByteArray("template bytes"));
    EXPECT_EQ(rows.value(row, "AddDate").toDateTime(), now);
}

// Membership is a plain substring test on the list's text, so "SD_P" matches because it occurs
// inside "XSD_POS".
TEST(PrintFormatLists, ANameBelongsToAListWhereverItOccursInTheText)
{
    EXPECT_TRUE(InKindList(DialogCopiesList, "XSD_POS"));
    EXPECT_TRUE(InKindList(DialogCopiesList, "SD_P")) << "stored formats may rely on the substring rule";
    // The empty string occurs in any text, so a format without a short name counts as listed.
    EXPECT_TRUE(InKindList(DialogRowsList, ""));
    EXPECT_TRUE(InKindList(LookupRowsList, "XSD_MED"));
    EXPECT_FALSE(InKindList(DialogRowsList, "XSD_MED"));
    EXPECT_FALSE(InKindList(DialogRowsList, "CLD"));
    // Only the part after the last separator counts, and a backslash is a separator too: the dot
    // in the folder b.c yields no extension.
    EXPECT_EQ(Extension("a\\b.c\\d"), "");
    EXPECT_EQ(Extension("a/b.frf"), ".frf");
    EXPECT_EQ(ResolveIn("/own/", "x.frf"), "/own/x.frf");
    EXPECT_EQ(ResolveIn("/own/", "C:\\t\\x.frf"), "C:/t/x.frf");
}

INSTANTIATE_BOTH_KINDS(PrintFormatLookupTest);

// A file chosen inside the program folder is stored relative to it, so the folder may move; one
// outside it keeps its path. A stored relative path lies in the program folder, an absolute one
// (an old absolute path, a Windows one) is read as it is, a bare name lies in the format's folder.
TEST(PrintFormatPaths, AChosenFileIsStoredRelativeToTheProgramFolder)
{
    // Three of these rows are edge cases. A file directly in /p is stored as "./a.frf", because
    // the bare "a.frf" would be read back from the format's folder. A path with ".." is cleaned
    // before it is compared. And /pp/a.frf shares the leading characters of /p without lying in
    // it, so it stays absolute.
    const struct {
        const char* chosen;
        const char* stored;
    } stores[] = {
        {"/p/PrintFormatDJ/自定义打印格式/销售出库单/a.frf", "PrintFormatDJ/自定义打印格式/销售出库单/a.frf"},
        {"/p/a.frf", "./a.frf"},
        {"/p/x/../PrintFormatDJ/a.frf", "PrintFormatDJ/a.frf"},
        {"/q/a.frf", "/q/a.frf"},
        {"/pp/a.frf", "/pp/a.frf"},
    };
    for (const auto& c : stores) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(StoredFileName("/p", QString::fromUtf8(c.chosen)), QString::fromUtf8(c.stored));
        // A program folder given with a trailing slash must store the same text as one without.
        EXPECT_EQ(StoredFileName("/p/", QString::fromUtf8(c.chosen)), QString::fromUtf8(c.stored));
    }
    // The reading side of the same rule. A separator tells a path from a bare name, so "./a.frf"
    // goes to /p while "x.frf" goes to /own. The joined path is not cleaned, hence "/p/./a.frf".
    const struct {
        const char* stored;
        const char* read;
    } reads[] = {
        {"PrintFormatDJ/自定义打印格式/a.frf", "/p/PrintFormatDJ/自定义打印格式/a.frf"},
        {"PrintFormatDJ\\a.frf", "/p/PrintFormatDJ/a.frf"},
        {"./a.frf", "/p/./a.frf"},
        {"/old/PrintFormatDJ/a.frf", "/old/PrintFormatDJ/a.frf"},
        {"C:\\t\\x.frf", "C:/t/x.frf"},
        {"x.frf", "/own/x.frf"},
    };
    for (const auto& c : reads) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(ResolveIn("/own/", QString::fromUtf8(c.stored), "/p"), QString::fromUtf8(c.read));
    }
}

TEST_P(PrintFormatLookupTest, AStoredRelativePathLiesInTheProgramFolder)
{
    const QString relative = QStringLiteral("PrintFormatDJ/自定义打印格式/销售出库单/mine.frf");
    writeFile(folder.path() + "/" + relative, "mine");
    // Joined to the own folder like a bare name, this value would repeat the folders it already
    // contains and point at no file.
    ini.WriteString("XSD", "FileName", relative);
    EXPECT_EQ(LookUp(context("clerk", "01"), Family::Bill, "XSD").fileName, folder.path() + "/" + relative);
    // The caller's file of an operator on neither.
    EXPECT_EQ(LookUp(context("clerk", "03"), Family::Bill, "XSD", relative).fileName, folder.path() + "/" + relative);
    // An absolute path stored before keeps working.
    ini.WriteString("XSD", "FileName", folder.path() + "/" + relative);
    EXPECT_EQ(contentOf(LookUp(context("clerk", "01"), Family::Bill, "XSD").fileName), "mine");
}

namespace {

// A new account set on a freshly laid program folder, with an operator on own formats.
class ShippedFormatsLookupTest : public testkit::BothKinds {
protected:
    ShippedFormatsLookupTest() : BothKinds(testkit::Contents::BaseData) {}

public:
    // T01 prints documents with own formats; its report switch is not set because these tests look
    // up documents.
    void prepare() override { db::exec(conn(), "INSERT INTO BM_YG (BM, PrintFormatDJ) VALUES ('T01', '1')"); }
    testkit::ProgramFolder folder;
};

}  // namespace

TEST_P(ShippedFormatsLookupTest, ANewSetFindsEveryShippedTemplate)
{
    // An empty string reports success; anything else is an error text, which the assertion then
    // prints.
    ASSERT_EQ(LayShippedFormats(folder.path()), "");
    // There is no settings file, so the file name always comes from the GG_PZ row.
    const Context context{conn(), folder.path(), "clerk", "T01", nullptr};
    // The loops below prove that each shipped format has a row. This count proves the reverse,
    // that no printable row lacks a shipped format.
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM GG_PZ WHERE IsPrint='T'").toInt(),
              ShippedDocumentFormats().size() + ShippedReceiptFormats().size());
    for (const ShippedFormat& f : ShippedDocumentFormats()) {
        SCOPED_TRACE(f.shortName.toStdString());
        const Lookup found = LookUp(context, Family::Bill, f.shortName);
        ASSERT_TRUE(found.row.found);
        EXPECT_EQ(found.row.fullName, f.fullName);
        EXPECT_EQ(found.row.fileName, f.fullName + QStringLiteral("打印格式1.frf"));
        EXPECT_TRUE(found.preview);
        EXPECT_EQ(found.row.allRows.toInt(), 0);
        EXPECT_EQ(found.row.allCopies.toInt(), 0);
        EXPECT_EQ(found.fileName, FamilyFolder(folder.path(), Family::Bill) + f.fullName + "/" + found.row.fileName);
        // Laid files hold the packed form, so they are unpacked before being compared with the
        // template built in code.
        EXPECT_EQ(report::TemplateStore::Unpack(contentOf(found.fileName)), DefaultDocumentTemplate(f.fullName));
    }
    // The till's receipts are found the same way and print without preview.
    for (const ShippedFormat& f : ShippedReceiptFormats()) {
        SCOPED_TRACE(f.shortName.toStdString());
        const Lookup found = LookUp(context, Family::Bill, f.shortName);
        ASSERT_TRUE(found.row.found);
        EXPECT_EQ(found.row.fullName, f.fullName);
        EXPECT_FALSE(found.preview);
        EXPECT_EQ(found.fileName, FamilyFolder(folder.path(), Family::Bill) + f.fullName + "/" + f.fileName());
    }
    // An operator's edit of a shipped file survives the next laying.
    const QString xsd = LookUp(context, Family::Bill, "XSD").fileName;
    // Laying again must skip files that already exist; overwriting them would discard what
    // operators changed.
    writeFile(xsd, "edited");
    ASSERT_EQ(LayShippedFormats(folder.path()), "");
    EXPECT_EQ(contentOf(xsd), "edited");
}

// A new set publishes nothing and an operator may have chosen nothing: every kind that ships a
// format prints with it (its laid file, else the same template built in code) and as its row says
// (documents previewed, receipts not); a published format wins; a kind that ships none has no
// format, and the print that needs one says which.
TEST_P(ShippedFormatsLookupTest, EveryShippedKindPrintsWithNothingChosen)
{
    db::exec(conn(), "INSERT INTO BM_YG (BM, PrintFormatDJ) VALUES ('T03', '')");
    // The first entry pairs the admin login with T01, whose row says own formats, to show that the
    // login overrides the switch.
    const struct {
        const char* who;
        QString login, op;
    } operators[] = {{"admin: global formats", "admin", "T01"},
                     {"own formats", "clerk", "T01"},
                     {"neither", "clerk", "T03"}};
    const QList<ShippedFormat> all = ShippedDocumentFormats() + ShippedReceiptFormats();
    // The pass without files has to come first: laying fills the program folder and nothing
    // empties it again before the second pass.
    for (bool laid : {false, true}) {
        if (laid) {
            ASSERT_EQ(LayShippedFormats(folder.path()), "");
        }
        for (const auto& o : operators) {
            const Context context{conn(), folder.path(), o.login, o.op, nullptr};
            for (const ShippedFormat& f : all) {
                SCOPED_TRACE(std::string(o.who) + (laid ? ", laid " : ", not laid ") + f.shortName.toStdString());
                const ChosenFormat chosen = ChoosePrintFormat(nullptr, context, Family::Bill, f.shortName, {});
                ASSERT_TRUE(chosen.isSet());
                EXPECT_FALSE(chosen.ticketLayout);
                // The report is the same whether it comes from the laid file or from code, so the
                // file name and the shipped flag below have to tell the two sources apart.
                EXPECT_EQ(chosen.report, DefaultDocumentTemplate(f.fullName));
                // Previewed as the row says, but for an operator on neither (the caller's: none).
                const bool receipt = f.shortName.startsWith(QLatin1String("XSD_"));
                EXPECT_EQ(chosen.lookup.preview, !receipt && o.op == QLatin1String("T01"));
                // A template built in code has no file name. The shipped flag marks the fallback
                // after a lookup without result: once the files are laid, clerk with T01 finds its
                // file directly and the flag is false, while admin and T03 still need the
                // fallback.
                EXPECT_EQ(chosen.lookup.fileName, laid ? ShippedFileName(folder.path(), f) : QString());
                // Own formats find a laid shipped file through the lookup itself.
                EXPECT_EQ(chosen.shipped, !laid || o.op != QLatin1String("T01") || o.login == QLatin1String("admin"));
            }
        }
    }
    // The administrator's published format comes first.
    db::exec(conn(), "UPDATE GG_PZ SET FileData=:d, AddDate=:t WHERE ShortName='XSD'",
             {{"d", report::TemplateStore::Pack(report::ReportTemplate())}, {"t", kPublished}});
    const Context admin{conn(), folder.path(), "admin", "T01", nullptr};
    const ChosenFormat published = ChoosePrintFormat(nullptr, admin, Family::Bill, "XSD", {});
    EXPECT_FALSE(published.shipped);
    EXPECT_EQ(published.lookup.fileName, CacheFolder(folder.path(), Family::Bill) + "XSD.frf");
    // The published bytes are a packed default ReportTemplate, so equality here shows that they
    // were fetched into the cache and unpacked.
    EXPECT_EQ(published.report, report::ReportTemplate());

    // The till's return ships no format, nor does a report.
    testkit::ScriptedPrompter prompter;
    // The second pair reuses the short name XSD, which does ship as a document: a report of that
    // name must not pick up the document's template.
    for (const auto& [family, shortName] : {std::pair{Family::Bill, QStringLiteral("XTD_POS")},
                                            std::pair{Family::Report, QStringLiteral("XSD")}}) {
        const ChosenFormat none = ChoosePrintFormat(nullptr, admin, family, shortName, {});
        EXPECT_FALSE(none.isSet()) << shortName.toStdString();
    }
    // The name passed in is only a fallback. It appears for XTD_POS, while for JBD the message
    // shows 交(接)班单 instead of the passed 交班.
    TellNoPrintFormat(nullptr, ChoosePrintFormat(nullptr, admin, Family::Bill, "XTD_POS", {}), QStringLiteral("前台退货"));
    TellNoPrintFormat(nullptr, ChoosePrintFormat(nullptr, admin, Family::Bill, "JBD", {}), QStringLiteral("交班"));
    EXPECT_EQ(prompter.texts(), QStringList({QStringLiteral("[前台退货]没有打印格式，请先设置打印格式！"),
                                             QStringLiteral("[交(接)班单]没有打印格式，请先设置打印格式！")}));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
}

INSTANTIATE_BOTH_KINDS(ShippedFormatsLookupTest);

namespace {

// A data module logged in as a clerk whose documents print with own formats and whose reports
// print with global ones; two listed document formats.
class PrintFormatWindowsTest : public testkit::DataModuleTest {
protected:
    PrintFormatWindowsTest() : DataModuleTest(testkit::Contents::SystemTables, "clerk", "01") {}
    void prepare() override
    {
        // The switches differ by family on purpose: "DJ" opens the own-format dialog for this
        // clerk, while "BB" is refused.
        db::exec(conn(), "INSERT INTO BM_YG (BM, PrintFormatDJ, PrintFormatBB) VALUES ('01', '1', '2')");
        // XSD and RKD have IsPrint 'T' and form the list window's two rows; CLD has 'F' and must
        // not appear there.
        db::exec(conn(),
                 "INSERT INTO GG_PZ (ID, ShortName, FullName, Attribute, FileName, Preview, AllRows, AllCopies, IsPrint) "
                 "VALUES (1, 'XSD', :a, '', 'x.frf', 'T', 7, 1, 'T'), (2, 'RKD', :b, '', 'r.frf', 'T', 0, 0, 'T'), "
                 "(3, 'CLD', :c, '', 'c.frf', 'T', 0, 0, 'F')",
                 {{"a", QStringLiteral("销售出库单")}, {"b", QStringLiteral("采购入库单")}, {"c", QStringLiteral("调价单")}});
        // Runs after the inserts, so that whatever the base reads while preparing already finds
        // these rows.
        DataModuleTest::prepare();
    }
    QString own(const QString& fullName) const
    {
        return OwnFolder(folder.path(), Family::Bill) + fullName + "/";
    }
    // A column name cannot be bound as a parameter, so it is pasted into the SQL and must come
    // from the test's own literals; the short name is bound.
    QVariant stored(const char* column, const char* shortName = "XSD")
    {
        return db::scalar(conn(), QString("SELECT %1 FROM GG_PZ WHERE ShortName=:s").arg(column), {{"s", shortName}});
    }

};

}  // namespace

TEST_P(PrintFormatWindowsTest, AnOperatorOnGlobalFormatsIsRefusedTheOwnFormatDialog)
{
    EXPECT_FALSE(OpenPrintFormatSetup(*dm, "BB", "KC108"));
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("您在[基础资料->员工资料->业务报表打印格式]中设置的是使用[全局打印格式]。"
                                                   "\r\r您无权进行[打印格式设置(即自定义格式)]操作！"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(prompter.last().flags, mb::Ok);

    dm->LoginName = "admin";  // admin is never refused, whatever its employee row says
    bool shown = false;
    // The handler is armed before the call because a modal dialog blocks until it closes. Without
    // the reject inside it, OpenPrintFormatSetup would not return.
    testkit::onNextModal([&](QWidget* w) {
        shown = w->windowTitle().endsWith(QStringLiteral(" ( 全局打印格式 )"));
        static_cast<QDialog*>(w)->reject();
    });
    EXPECT_TRUE(OpenPrintFormatSetup(*dm, "BB", "KC108"));
    EXPECT_TRUE(shown);
    EXPECT_EQ(prompter.count(), 1);
}

TEST_P(PrintFormatWindowsTest, ClosingTheDialogStoresOwnValuesInTheSettingsFile)
{
    // A key in the settings file wins over the row when the dialog fills its fields: 8 is shown
    // instead of 7, while the file name and the copies still come from the row.
    dm->IniPrintFormat->WriteString("XSD", "AllRows", "8");
    QString caption;
    bool rowsShown = false, copiesShown = false;
    testkit::onNextModal([&](QWidget* w) {
        auto* d = static_cast<TFormPrintFormat_ALL*>(w);
        caption = d->windowTitle();
        // Visibility has to be read while the dialog is open; after closing, each of its fields
        // would report itself as hidden.
        rowsShown = d->Edit_Rows->isVisible();
        copiesShown = d->Edit_Copies->isVisible();
        EXPECT_EQ(d->Edit_FileName->text(), "x.frf");
        EXPECT_EQ(d->Edit_Rows->text(), "8");
        EXPECT_EQ(d->Edit_Copies->text(), "1");
        d->Edit_FileName->setText("mine.frf");
        d->CheckBox1->setChecked(false);
        d->Edit_Copies->setText("2");
        d->btExit->click();
    });
    EXPECT_TRUE(OpenPrintFormatSetup(*dm, "DJ", "XSD"));
    EXPECT_EQ(caption, QStringLiteral("<<销售出库单>>打印格式设置 ( 自定义打印格式 )"));
    EXPECT_TRUE(rowsShown && copiesShown);
    IniFile& ini = *dm->IniPrintFormat;
    EXPECT_EQ(ini.ReadString("XSD", "FileName", ""), "mine.frf");
    EXPECT_EQ(ini.ReadString("XSD", "Preview", ""), "0");
    EXPECT_EQ(ini.ReadString("XSD", "AllRows", ""), "8");
    EXPECT_EQ(ini.ReadString("XSD", "AllCopies", ""), "2");
    EXPECT_EQ(stored("FileName").toString(), "x.frf") << "the table is the administrator's";

    testkit::onNextModal([&](QWidget* w) {
        auto* d = static_cast<TFormPrintFormat_ALL*>(w);
        rowsShown = d->Edit_Rows->isVisible();
        copiesShown = d->Edit_Copies->isVisible();
        d->reject();  // Esc and the close box store as well
    });
    EXPECT_TRUE(OpenPrintFormatSetup(*dm, "DJ", "RKD"));
    EXPECT_TRUE(rowsShown);
    EXPECT_FALSE(copiesShown);
    // The copies field is hidden for RKD, so no key may be written for it. The visible fields are
    // stored even when unchanged, which is why r.frf turns up in the section.
    EXPECT_FALSE(ini.ValueExists("RKD", "AllCopies"));
    EXPECT_EQ(ini.ReadString("RKD", "FileName", ""), "r.frf");
}

TEST_P(PrintFormatWindowsTest, ClosingTheDialogAsAdminPublishesTheFile)
{
    dm->LoginName = "admin";
    const QByteArray bytes("designed");
    // The bare name typed below resolves to the own folder, so the file to publish has to lie
    // there.
    writeFile(own(QStringLiteral("销售出库单")) + "mine.frf", bytes);
    testkit::onNextModal([&](QWidget* w) {
        auto* d = static_cast<TFormPrintFormat_ALL*>(w);
        d->Edit_FileName->setText("mine.frf");
        d->CheckBox1->setChecked(false);
        d->Edit_Rows->setText("x");  // not a whole number: left as it was
        d->Edit_Copies->setText("3");
        d->reject();
    });
    // Two seconds of slack keep the comparison valid if the database stores the time less
    // precisely than GetServerNow returns it.
    const QDateTime before = dm->GetServerNow().addSecs(-2);
    EXPECT_TRUE(OpenPrintFormatSetup(*dm, "DJ", "XSD"));
    EXPECT_EQ(stored("FileName").toString(), "mine.frf");
    EXPECT_EQ(stored("Preview").toString(), "F");
    // The invalid "x" leaves 7 in place but does not hold back the copies, which become 3. Reading
    // the settings file behaves differently and stops at such a value.
    EXPECT_EQ(stored("AllRows").toInt(), 7);
    EXPECT_EQ(stored("AllCopies").toInt(), 3);
    EXPECT_EQ(stored("FileData").toByteArray(), bytes);
    EXPECT_GE(db::toDateTime(stored("AddDate")), before);
    // An administrator's values go to the table only. A section written here as well would shadow
    // later published settings on this workstation.
    EXPECT_FALSE(dm->IniPrintFormat->SectionExists("XSD"));
    EXPECT_EQ(prompter.count(), 0);

    // The published bytes reach a workstation on global formats at its next print.
    db::exec(conn(), "UPDATE BM_YG SET PrintFormatDJ='2'");
    const Lookup got = LookUp(ContextOf(*dm), Family::Bill, "XSD");
    EXPECT_EQ(contentOf(got.fileName), bytes);
}

TEST_P(PrintFormatWindowsTest, TheGlobalListPublishesInOneTransaction)
{
    // Has to run before Create, which finds the window classes by their registered names.
    RegisterPrintFormatWindows();
    ASSERT_TRUE(WindowRegistry::Has("TFormPrintFormat_BB") && WindowRegistry::Has("TFormPrintFormat_GSP"));
    auto* window = static_cast<TFormPrintFormat_List*>(WindowRegistry::Create("TFormPrintFormat_DJ", nullptr));
    // Becomes null when the window is deleted, which is how the test tells a refused close from a
    // real one.
    QPointer<QWidget> alive(window);
    window->show();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("单据打印格式设置 ( 全局打印格式 )"));
    RowSet& rows = window->rows();
    ASSERT_EQ(rows.count(), 2) << "only formats listed for the window";
    // Both files must be readable, so that saving attaches bytes to both rows and has two updates
    // to roll back or commit.
    writeFile(own(QStringLiteral("销售出库单")) + "x.frf", "xsd");
    writeFile(own(QStringLiteral("采购入库单")) + "r.frf", "rkd");

    // Another workstation changes the second row meanwhile: nothing is written.
    db::exec(conn(), "UPDATE GG_PZ SET Preview='F' WHERE ShortName='RKD'");
    // The window still holds Preview 'T' for RKD while the table now says 'F', so the second
    // update conflicts and the whole save fails.
    window->tbSave->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("保存失败！"))) << prompter.last().text.toStdString();
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
    EXPECT_TRUE(stored("FileData").isNull()) << "the first row was rolled back with the second";
    // The edits must survive the rollback, or closing the window would lose them without a
    // question.
    EXPECT_TRUE(rows.HasPendingUpdates());

    // Unsaved: closing asks, No keeps the window.
    prompter.answerNo();
    window->close();
    ASSERT_TRUE(alive);
    EXPECT_EQ(prompter.last().text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
    EXPECT_EQ(prompter.last().flags, mb::YesNo | mb::IconQuestion | mb::DefaultButton2);
    prompter.answerYes();
    window->close();
    // Deferred deletion normally waits for an event loop, and none is running here, so the pending
    // delete events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);

    // A new window reads the rows afresh, including the changed RKD, so the same save no longer
    // conflicts.
    auto* again = static_cast<TFormPrintFormat_List*>(WindowRegistry::Create("TFormPrintFormat_DJ", nullptr));
    alive = again;
    again->tbSave->click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(stored("FileData").toByteArray(), "xsd");
    EXPECT_EQ(stored("FileData", "RKD").toByteArray(), "rkd");
    EXPECT_EQ(stored("AddDate"), stored("AddDate", "RKD")) << "one server time for the whole save";
    const int before = prompter.count();
    again->close();
    EXPECT_EQ(prompter.count(), before) << "nothing unsaved, no question";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}

// 系统维护 → 单据格式 as the administrator: each shown column holds the field its title names, the
// name with its attribute first; F4 in the file column chooses a file, stored relative to the
// program folder, and the save publishes the file read from there.
TEST_P(PrintFormatWindowsTest, TheListFromTheMenuShowsItsColumnsAndStoresARelativePath)
{
    // The menu item opens its window through the registry, so the classes are registered before
    // the main form is used.
    RegisterPrintFormatWindows();
    dm->LoginName = "admin";
    db::exec(conn(), "UPDATE GG_PZ SET Attribute=:a WHERE ShortName='XSD'", {{"a", QStringLiteral("－前台")}});
    TFormMain main;
    main.show();
    main.Item("XT_DJGS")->trigger();
    auto* window = qobject_cast<TFormPrintFormat_List*>(main.OpenWindow("XT_DJGS"));
    ASSERT_NE(window, nullptr);
    DataGrid& grid = *window->DBGridEh1;
    QTableView* view = grid.view();
    const QHeaderView* header = view->horizontalHeader();
    QStringList shown;
    // Walks the columns in their visual order and maps each back to its model index, so both the
    // order and the hidden columns are part of the check.
    for (int v = 0; v < header->count(); ++v) {
        const int i = header->logicalIndex(v);
        if (!view->isColumnHidden(i))
            shown << grid.model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString() + "=" + grid.cellText(grid.model()->index(0, i));
    }
    EXPECT_EQ(shown, QStringList({QStringLiteral("单据名称=销售出库单－前台"), QStringLiteral("打印格式文件=x.frf"),
                                  QStringLiteral("打印份数=1"), QStringLiteral("每页行数=7"), QStringLiteral("预览="),
                                  QStringLiteral("添加日期=")}));
    const int previewColumn = grid.columnOf("Preview");
    // Preview is drawn as a check box: its text is empty in the list above, and its value is
    // available only through the check state role.
    EXPECT_EQ(grid.model()->index(0, previewColumn).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(header->visualIndex(previewColumn), header->visualIndex(grid.columnOf("AllRows")) + 1);

    const QString chosen = own(QStringLiteral("销售出库单")) + "mine.frf";
    writeFile(chosen, "designed");
    view->setFocus();
    // F4 acts on the current cell, so the focus and the file column have to be set before the key
    // is sent.
    view->setCurrentIndex(grid.model()->index(0, grid.columnOf("FileName")));
    QString title;
    testkit::onNextModal([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr);
        title = d->windowTitle();
        testkit::acceptFile(d, chosen);
    });
    QTest::keyClick(view, Qt::Key_F4);
    EXPECT_EQ(title, QStringLiteral("选择“销售出库单”打印格式文件"));
    // The full relative path is stored although the file lies in the format's own folder, where a
    // bare name would have been found too.
    const QString relative = QStringLiteral("PrintFormatDJ/自定义打印格式/销售出库单/mine.frf");
    EXPECT_EQ(window->rows().value(0, "FileName").toString(), relative);
    EXPECT_EQ(grid.cellText(grid.model()->index(0, grid.columnOf("FileName"))), relative);
    // Saving has to resolve the relative path against the program folder to read the bytes it
    // publishes.
    window->tbSave->click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(stored("FileName").toString(), relative);
    EXPECT_EQ(stored("FileData").toByteArray(), "designed");
    window->close();
}

// The own-format dialog stores a browsed file inside the program folder relative to it too, and
// the next print finds it there.
TEST_P(PrintFormatWindowsTest, TheDialogStoresABrowsedFileRelativeToTheProgramFolder)
{
    const QString chosen = own(QStringLiteral("销售出库单")) + "mine.frf";
    writeFile(chosen, "mine");
    QString shown;
    testkit::onNextModal([&](QWidget* w) {
        auto* d = static_cast<TFormPrintFormat_ALL*>(w);
        // Armed inside the outer handler, right before the click, because it must catch the file
        // dialog that opens on top of this one.
        testkit::onNextModal([&](QWidget* f) { testkit::acceptFile(qobject_cast<QFileDialog*>(f), chosen); });
        d->btBrowse->click();
        shown = d->Edit_FileName->text();
        d->btExit->click();
    });
    EXPECT_TRUE(OpenPrintFormatSetup(*dm, "DJ", "XSD"));
    const QString relative = QStringLiteral("PrintFormatDJ/自定义打印格式/销售出库单/mine.frf");
    EXPECT_EQ(shown, relative);
    EXPECT_EQ(dm->IniPrintFormat->ReadString("XSD", "FileName", ""), relative);
    EXPECT_EQ(LookUp(ContextOf(*dm), Family::Bill, "XSD").fileName, chosen);
}

TEST_P(PrintFormatWindowsTest, DesigningAMissingFileSaysSoAndAPresentOneCallsTheDesigner)
{
    QString designed;
    // DesignTemplate is a global hook, and this stub captures a local by reference. It has to be
    // cleared before the test returns, or a later call would write to a dead variable.
    DesignTemplate = [&](QWidget*, Family, const QString& file, const report::ReportData*) { designed = file; };
    TFormPrintFormat_DJ window(nullptr);
    // The design button works on the grid's current row, so one has to be selected first.
    window.DBGridEh1->view()->setCurrentIndex(window.DBGridEh1->model()->index(0, 0));
    window.tbDesign->click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("销售出库单格式文件(") + own(QStringLiteral("销售出库单")) +
                                        QStringLiteral("x.frf)不存在！"));
    EXPECT_EQ(prompter.last().flags, mb::Ok | mb::IconWarning);
    EXPECT_TRUE(designed.isEmpty());
    // The file is looked for at each click, so creating it now is enough for the same window to go
    // on to the designer.
    writeFile(own(QStringLiteral("销售出库单")) + "x.frf", "xsd");
    window.tbDesign->click();
    EXPECT_EQ(designed, own(QStringLiteral("销售出库单")) + "x.frf");
    DesignTemplate = {};
}

TEST_P(PrintFormatWindowsTest, DesigningATicketLayoutOpensTheLayoutEditor)
{
    RegisterTicketLayoutEditor();
    QString designed;
    DesignTemplate = [&](QWidget*, Family, const QString& file, const report::ReportData*) { designed = file; };
    const QString layout = own(QStringLiteral("销售出库单")) + "xp.mvf";
    // A ticket layout is a text file in ini form, not a packed template. The port LPT2 is written
    // only so that the editor's combo box can prove it loaded this file.
    writeFile(layout, QByteArray("[Public]\r\nXPPort=LPT2\r\n"));
    QString editorCaption, port;
    testkit::onNextModal([&](QWidget* w) {
        auto* d = static_cast<TFormPrintFormat_ALL*>(w);
        d->Edit_FileName->setText("xp.mvf");
        // The modals are nested: the editor opens from the dialog's design button and must close
        // itself through tbExit before the dialog's own exit can be clicked.
        testkit::onNextModal([&](QWidget* e) {
            auto* editor = qobject_cast<TFormSetupXPFormat*>(e);
            ASSERT_NE(editor, nullptr);
            editorCaption = editor->windowTitle();
            port = editor->ComboBox1->currentText();
            editor->tbExit->click();
        });
        d->btDesign->click();
        d->btExit->click();
    });
    EXPECT_TRUE(OpenPrintFormatSetup(*dm, "DJ", "XSD"));
    EXPECT_EQ(editorCaption, QStringLiteral("小票打印格式设计 - ") + layout);
    EXPECT_EQ(port, "LPT2");
    EXPECT_TRUE(designed.isEmpty()) << "a ticket layout is no report template";
    // Both hooks outlive the test, so they are reset here; otherwise later tests would run with
    // this test's designer stub and editor.
    DesignTemplate = {};
    EditTicketLayout = {};
}

INSTANTIATE_BOTH_KINDS(PrintFormatWindowsTest);
