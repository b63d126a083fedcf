#include "base/IniFile.h"
#include "print/PrintFormat.h"
#include "ProgramFolder.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

using namespace PrintFormats;

namespace {

const QDateTime kPublished(QDate(2026, 12, 1), QTime(10, 0, 0));
const QByteArray kBytes("published template");

QByteArray contentOf(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& fileName, const QByteArray& bytes, const QDateTime& modified = {})
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.flush();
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
        db::exec(conn(), "INSERT INTO BM_YG (BM, PrintFormatDJ, PrintFormatBB) VALUES ('01', '1', '1'), "
                         "('02', '2', '2'), ('03', '', '')");
        db::exec(conn(),
                 "INSERT INTO GG_PZ (ID, ShortName, FullName, Attribute, FileName, FileData, Preview, AllRows, "
                 "AllCopies, AddDate, IsPrint) VALUES (1, 'XSD', :fn, '', :file, :data, 'T', 7, 1, :at, 'T')",
                 {{"fn", QStringLiteral("销售出库单")}, {"file", QStringLiteral("销售出库单打印格式1.frf")},
                  {"data", kBytes}, {"at", kPublished}});
        db::exec(conn(),
                 "INSERT INTO GG_BB (ID, ShortName, FullName, FileName, FileData, Preview, AddDate) "
                 "VALUES (1, 'KC108', :fn, 'a.rmf', :data, 'F', :at)",
                 {{"fn", QStringLiteral("库存表")}, {"data", kBytes}, {"at", kPublished}});
    }
    db::Connection& db() { return conn(); }
    Context context(const QString& login, const QString& op)
    {
        return Context{conn(), folder.path(), login, op, &ini};
    }
    QString shipped() const { return FamilyFolder(folder.path(), Family::Bill) + QStringLiteral("销售出库单/"); }
    QString own() const { return OwnFolder(folder.path(), Family::Bill) + QStringLiteral("销售出库单/"); }
    QString cache() const { return CacheFolder(folder.path(), Family::Bill) + QStringLiteral("XSD.frf"); }

    testkit::ProgramFolder folder;
    IniFile ini{folder.file("PrintFormat.ini")};
};

}  // namespace

TEST_P(PrintFormatLookupTest, ChoosesTheTemplateByTheOperatorsSwitch)
{
    const QString tmpl = QStringLiteral("销售出库单打印格式1.frf");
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
        QString passed = {};
    };
    const auto none = [](PrintFormatLookupTest&) {};
    const auto noFile = [](PrintFormatLookupTest&) { return QString(); };
    const auto cached = [](PrintFormatLookupTest& t) { return t.cache(); };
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
             writeFile(t.shipped() + tmpl, "shipped");
             writeFile(t.own() + tmpl, "own");
         },
         [tmpl](PrintFormatLookupTest& t) { return t.own() + tmpl; }, true, 7, 1, "own"},
        {"own, with a section", "clerk", "01",
         [](PrintFormatLookupTest& t) {
             writeFile(t.own() + "mine.mvf", "own");
             t.ini.WriteString("XSD", "FileName", "mine.mvf");
             t.ini.WriteString("XSD", "Preview", "0");
             t.ini.WriteString("XSD", "AllRows", "12");
             t.ini.WriteString("XSD", "AllCopies", "3");
         },
         [](PrintFormatLookupTest& t) { return t.own() + "mine.mvf"; }, false, 12, 3, "own"},
        {"own rows not a number stops before the copies", "clerk", "01",
         [tmpl](PrintFormatLookupTest& t) {
             writeFile(t.shipped() + tmpl, "shipped");
             t.ini.WriteString("XSD", "AllRows", "x");
             t.ini.WriteString("XSD", "AllCopies", "3");
         },
         [tmpl](PrintFormatLookupTest& t) { return t.shipped() + tmpl; }, true, 7, 1, "shipped"},
        {"own rows empty", "clerk", "01",
         [tmpl](PrintFormatLookupTest& t) {
             writeFile(t.shipped() + tmpl, "shipped");
             t.ini.WriteString("XSD", "AllRows", "");
             t.ini.WriteString("XSD", "AllCopies", "2");
         },
         [tmpl](PrintFormatLookupTest& t) { return t.shipped() + tmpl; }, true, QVariant(), 2, "shipped"},
        {"own path with backslashes", "clerk", "01",
         [](PrintFormatLookupTest& t) {
             writeFile(t.folder.path() + "/elsewhere/p.frf", "path");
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
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        db::exec(conn(), "UPDATE GG_PZ SET FileData=:d", {{"d", kBytes}});
        c.setUp(*this);
        const QString passed = c.passed.isEmpty() ? QString() : folder.path() + "/" + c.passed;
        const Lookup got = LookUp(context(c.login, c.op), c.family, c.shortName, passed, false);
        EXPECT_EQ(got.fileName, c.expected(*this));
        EXPECT_EQ(got.preview, c.preview);
        if (c.family == Family::Bill) {
            EXPECT_EQ(got.row.allRows, c.rows);
            EXPECT_EQ(got.row.allCopies, c.copies);
        }
        if (!got.fileName.isEmpty()) {
            EXPECT_EQ(contentOf(got.fileName), c.content);
        }
        if (got.fileName.startsWith(CacheFolder(folder.path(), c.family)) && c.content == kBytes) {
            EXPECT_TRUE(SameFileTime(QFileInfo(got.fileName).lastModified(), kPublished))
                << "a fetched template carries the time it was published";
        }
        if (c.expected(*this).isEmpty() && c.op == "02") {
            EXPECT_FALSE(QFile::exists(cache())) << "a stale cache goes even when nothing replaces it";
        }
        const QStringList left = QDir(CacheFolder(folder.path(), c.family)).entryList(QDir::Files);
        EXPECT_LE(left.size(), 1) << "no temporary file stays: " << left.join(",").toStdString();
    }
}

TEST(PrintFormatLists, ANameBelongsToAListWhereverItOccursInTheText)
{
    EXPECT_TRUE(InKindList(DialogCopiesList, "XSD_POS"));
    EXPECT_TRUE(InKindList(DialogCopiesList, "SD_P")) << "stored formats may rely on the substring rule";
    EXPECT_TRUE(InKindList(DialogRowsList, ""));
    EXPECT_TRUE(InKindList(LookupRowsList, "XSD_MED"));
    EXPECT_FALSE(InKindList(DialogRowsList, "XSD_MED"));
    EXPECT_FALSE(InKindList(DialogRowsList, "CLD"));
    EXPECT_EQ(Extension("a\\b.c\\d"), "");
    EXPECT_EQ(Extension("a/b.frf"), ".frf");
    EXPECT_EQ(ResolveIn("/own/", "x.frf"), "/own/x.frf");
    EXPECT_EQ(ResolveIn("/own/", "C:\\t\\x.frf"), "C:/t/x.frf");
}

INSTANTIATE_BOTH_KINDS(PrintFormatLookupTest);
