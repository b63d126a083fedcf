// The include rules of the source tree: core's folders are layers that include only downward,
// core includes nothing outside itself, the documents layer includes only core, and no subsystem
// includes another. A wrong include builds fine (every library sees the headers it links), so only
// this test keeps the layers apart.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

const QString kTop = QStringLiteral(PHARMA_SOURCE_DIR);

// The rank of each folder of core: a file may include its own folder and those of lower rank.
// The middle folders (rank 3) may include each other.
int coreRank(const QString& folder)
{
    static const QHash<QString, int> ranks = {
        {QStringLiteral("db"), 0},       {QStringLiteral("base"), 1},    {QStringLiteral("session"), 2},
        {QStringLiteral("ui"), 3},       {QStringLiteral("docs"), 3},    {QStringLiteral("lists"), 3},
        {QStringLiteral("print"), 3},    {QStringLiteral("report"), 3},  {QStringLiteral("net"), 3},
        {QStringLiteral("devices"), 3},  {QStringLiteral("catalogue"), 3}, {QStringLiteral("app"), 4},
    };
    return ranks.value(folder, -1);
}

// The libraries above core, each a top-level folder (gsp's are two levels deep).
const QStringList& subsystems()
{
    static const QStringList s = {
        QStringLiteral("admin"),       QStringLiteral("masterdata"),    QStringLiteral("purchasing"),
        QStringLiteral("sales"),       QStringLiteral("pos"),           QStringLiteral("inventory"),
        QStringLiteral("settlement"),  QStringLiteral("bookkeeping"),   QStringLiteral("reports"),
        QStringLiteral("clinic"),      QStringLiteral("gsp/registers"), QStringLiteral("gsp/approvals"),
        QStringLiteral("frontdesk"),   QStringLiteral("insurance/national"), QStringLiteral("updater"),
        QStringLiteral("addressreporter"),
    };
    return s;
}

struct Source {
    QString path;     // relative to the top
    QString library;  // "core", "documents" or a subsystem
    QString folder;   // core's folder; else empty
};

bool isSource(const QString& name)
{
    return name.endsWith(QLatin1String(".h")) || name.endsWith(QLatin1String(".cpp")) ||
           name.endsWith(QLatin1String(".inc"));
}

// The sources of a library, without its tests.
QList<Source> sourcesOf(const QString& library)
{
    QList<Source> found;
    QDirIterator it(kTop + u'/' + library, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString full = it.next();
        const QString rel = QDir(kTop).relativeFilePath(full);
        if (!isSource(rel) || rel.contains(QLatin1String("/tests/")) || rel.contains(QLatin1String("/schema/")))
            continue;
        Source s{rel, library, {}};
        if (library == QLatin1String("core"))
            s.folder = rel.section(u'/', 1, 1);
        found << s;
    }
    return found;
}

QStringList includesOf(const QString& path)
{
    QFile f(kTop + u'/' + path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression re(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"),
                                       QRegularExpression::MultilineOption);
    QStringList out;
    auto m = re.globalMatch(QString::fromUtf8(f.readAll()));
    while (m.hasNext())
        out << m.next().captured(1);
    return out;
}

// The library whose folder holds a header named as included ("docs/Rounding.h" is core's,
// "StockPosting.h" whichever library has a file of that name), looked up in the includer's own
// library first, as the compiler's search path does.
QString libraryOfInclude(const Source& from, const QString& include)
{
    auto exists = [](const QString& rel) { return QFile::exists(kTop + u'/' + rel); };
    const QString dir = from.path.section(u'/', 0, -2);
    if (exists(dir + u'/' + include))
        return from.library;
    if (exists(QStringLiteral("core/") + include))
        return QStringLiteral("core");
    if (exists(from.library + u'/' + include))
        return from.library;
    if (exists(QStringLiteral("documents/") + include))
        return QStringLiteral("documents");
    for (const QString& s : subsystems())
        if (exists(s + u'/' + include))
            return s;
    return {};  // a generated file or one outside the libraries
}

TEST(Layers, CoreFoldersIncludeOnlyDownwardAndNothingAboveCore)
{
    QStringList wrong;
    for (const Source& s : sourcesOf(QStringLiteral("core"))) {
        const int rank = coreRank(s.folder);
        if (rank < 0) {
            wrong << s.path + QStringLiteral(": a folder without a layer");
            continue;
        }
        for (const QString& inc : includesOf(s.path)) {
            const QString lib = libraryOfInclude(s, inc);
            if (!lib.isEmpty() && lib != QLatin1String("core")) {
                wrong << s.path + QStringLiteral(" includes ") + inc + QStringLiteral(" of ") + lib;
                continue;
            }
            const QString folder = inc.contains(u'/') ? inc.section(u'/', 0, 0) : s.folder;
            const int other = coreRank(folder);
            if (other < 0 || (other > rank) || (other == rank && rank != 3 && folder != s.folder))
                wrong << s.path + QStringLiteral(" includes ") + inc;
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

// The test kit, like a subsystem, stands on core and the documents layer alone, so every
// subsystem's tests can use it.
TEST(Layers, TheDocumentsLayerIncludesOnlyCoreAndNoSubsystemIncludesAnother)
{
    QStringList wrong;
    QList<Source> sources = sourcesOf(QStringLiteral("documents")) + sourcesOf(QStringLiteral("testkit"));
    for (const QString& s : subsystems())
        sources << sourcesOf(s);
    for (const Source& s : sources) {
        for (const QString& inc : includesOf(s.path)) {
            const QString lib = libraryOfInclude(s, inc);
            if (lib.isEmpty() || lib == QLatin1String("core") || lib == s.library)
                continue;
            if (lib == QLatin1String("documents") && s.library != QLatin1String("documents"))
                continue;
            // The till sells the delivery note on the sales frame and its customer, price and
            // totals rules, which it shares with the back office; sales never includes the till.
            if (s.library == QLatin1String("pos") && lib == QLatin1String("sales"))
                continue;
            // The insurance code tables are windows of the code-table frame; masterdata never
            // includes the insurance client.
            if (s.library == QLatin1String("insurance/national") && lib == QLatin1String("masterdata"))
                continue;
            // The stock-taking is a document of the money-document frame; settlement never
            // includes the inventory.
            if (s.library == QLatin1String("inventory") && lib == QLatin1String("settlement"))
                continue;
            // The till's store exchange uploads through the head office's exchange (its
            // connection, settings dialog and merge engine); the exchange never includes the till.
            if (s.library == QLatin1String("frontdesk") && lib == QLatin1String("admin"))
                continue;
            // The GSP approval lists stand on the register frame (its list window and description);
            // the registers never include the approvals.
            if (s.library == QLatin1String("gsp/approvals") && lib == QLatin1String("gsp/registers"))
                continue;
            wrong << s.path + QStringLiteral(" includes ") + inc + QStringLiteral(" of ") + lib;
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

// The rule is only as good as its view of the tree: it must see the files it judges.
TEST(Layers, TheRulesSeeTheTree)
{
    EXPECT_GT(sourcesOf(QStringLiteral("core")).size(), 100);
    EXPECT_GT(sourcesOf(QStringLiteral("documents")).size(), 5);
    const Source probe{QStringLiteral("core/docs/Rounding.cpp"), QStringLiteral("core"), QStringLiteral("docs")};
    EXPECT_EQ(libraryOfInclude(probe, QStringLiteral("StockPosting.h")), QStringLiteral("documents"));
    EXPECT_EQ(libraryOfInclude(probe, QStringLiteral("CG_RKDForm.h")), QStringLiteral("purchasing"));
    EXPECT_EQ(libraryOfInclude(probe, QStringLiteral("session/DMForm.h")), QStringLiteral("core"));
}

}  // namespace

// A QLatin1String of a non-ASCII literal reads the UTF-8 bytes as Latin-1: compared with a
// Chinese text it never matches, so such a condition silently never holds.
TEST(SourceTextTest, NoLatin1StringHoldsAChineseLiteral)
{
    static const QRegularExpression latin1(QStringLiteral(R"(QLatin1String\("([^"\\]|\\.)*[^\x00-\x7F])"));
    QStringList found;
    QDirIterator it(kTop, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(kTop).relativeFilePath(path);
        if (relative.startsWith(QLatin1String("build")) || relative.startsWith(QLatin1String(".git/")))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        int line = 0;
        for (const QByteArray& text : f.readAll().split('\n')) {
            ++line;
            if (latin1.match(QString::fromUtf8(text)).hasMatch())
                found << relative + u':' + QString::number(line);
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(u' ').toStdString();
}
