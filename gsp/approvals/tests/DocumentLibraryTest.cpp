// The GSP document library on both kinds: a document stored only from a file read whole, the copy
// written under its base name inside "Document" (a stored name with folders cannot lead elsewhere),
// the question before an unusual type opens, the filter, and the administrator's delete.
#include "GSP_DocForm.h"

#include "DataModuleTest.h"
#include "OpenedUrls.h"
#include "db/Db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace gsp;

// The originals live in a temporary directory of this class's own, apart from the base's folder
// under which the window writes its copies. A file found below folder is therefore the window's
// copy and cannot be the original.
class DocumentLibraryTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = QStringLiteral("管理员");
    }
    // Writes the content to a real file and returns its full path. The local QFile closes on
    // return, so the bytes are on disk before the caller hands the path to AddFile.
    QString source(const QString& name, const QByteArray& content)
    {
        const QString path = QDir(files.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    int documents() { return db::scalar(conn(), "select count(*) from GSP_DOC").toInt(); }
    QTemporaryDir files;
};

TEST(LibraryCopyName, KeepsOnlyTheLastPartOfAStoredName)
{
    // Backslashes separate folders as slashes do. "a/b/" ends in a separator, so its last part is
    // empty and the copy takes the fallback name, as do "." and "..", which name directories
    // rather than files.
    const struct {
        const char* stored;
        const char* copy;
    } cases[] = {{"规程.docx", "规程.docx"}, {"../../x.sh", "x.sh"}, {"..\\..\\y.bat", "y.bat"}, {"a/b/", "文档"},
                 {"..", "文档"},            {".", "文档"},          {"", "文档"},              {"/etc/passwd", "passwd"}};
    for (const auto& c : cases)
        EXPECT_EQ(LibraryCopyName(QString::fromUtf8(c.stored)), QString::fromUtf8(c.copy)) << c.stored;
    EXPECT_TRUE(IsUsualDocumentType("a.PDF"));
    EXPECT_TRUE(IsUsualDocumentType(QStringLiteral("制度.docx")));
    EXPECT_FALSE(IsUsualDocumentType("x.sh"));
    EXPECT_FALSE(IsUsualDocumentType("noextension"));
}

TEST_P(DocumentLibraryTest, AddingStoresTheFileUnderItsNameAndOpeningWritesTheCopyInsideDocument)
{
    testkit::OpenedUrls opened({QStringLiteral("file")});
    auto* w = new TFormGSP_Doc(nullptr, *dm);
    w->AddFile(source(QStringLiteral("质量手册.pdf"), "PDF-1"));
    // This path was never created, so the read fails: one message, and the count below stays at
    // the one document already stored.
    w->AddFile(QDir(files.path()).filePath("missing.doc"));
    EXPECT_EQ(prompter.texts().size(), 1) << "a file that cannot be read is told";
    EXPECT_EQ(documents(), 1);
    ASSERT_EQ(w->rows().count(), 1);
    EXPECT_EQ(w->rows().value(0, "DocName").toString(), QStringLiteral("质量手册.pdf"));
    EXPECT_EQ(w->rows().value(0, "Author").toString(), QStringLiteral("管理员"));
    w->btBrowseClick();
    const QString copy = QDir(folder.path()).filePath(QStringLiteral("Document/质量手册.pdf"));
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls.value(0).toLocalFile(), copy);
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "PDF-1");
    EXPECT_FALSE(QFileInfo(copy).isExecutable());

    // A name stored by hand with folders in it: the copy stays inside, and the type is asked about.
    db::exec(conn(), "insert into GSP_DOC (DocName, Author, Content) values ('../../x.sh', 'x', :c)",
             {{"c", QByteArray("echo hi")}});
    // The window reads the library when it opens.
    w->close();
    w = new TFormGSP_Doc(nullptr, *dm);
    // The filter leaves the hand-stored row alone in the list, so that is the row the browse
    // button acts on.
    w->Edit_FilterContent->setText("x.sh");
    ASSERT_EQ(w->rows().count(), 1);
    prompter.clear();
    prompter.answerNo();
    w->btBrowseClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("该文件不是常用文档类型，您确信要打开吗?")});
    // After No the count is still one, the PDF opened before.
    EXPECT_EQ(opened.urls.size(), 1);
    // QLineEdit signals no change when it is given the text it already holds; emptying it first
    // makes the second setText a real change.
    w->Edit_FilterContent->setText(QString());
    w->Edit_FilterContent->setText("x.sh");
    prompter.answerYes();
    w->btBrowseClick();
    ASSERT_EQ(opened.urls.size(), 2);
    EXPECT_EQ(opened.urls.value(1).toLocalFile(), QDir(folder.path()).filePath("Document/x.sh"));
    EXPECT_FALSE(QFileInfo(QDir(folder.path()).filePath("Document/x.sh")).isExecutable());
    // Joined unchanged to Document, "../../x.sh" would land one level above folder, which is the
    // place checked here.
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath("../x.sh")));
    w->close();
}

TEST_P(DocumentLibraryTest, OnlyTheAdministratorDeletesAndIsAskedFirst)
{
    auto* w = new TFormGSP_Doc(nullptr, *dm);
    w->AddFile(source("a.txt", "A"));
    // OperatorName stays 管理员 throughout, yet this login is refused: the right follows LoginName,
    // not the displayed name.
    dm->LoginName = "zhang";
    w->btDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("不好意思，您无权删除！\n若确需删除，请与系统管理员联系。")});
    EXPECT_EQ(documents(), 1);
    dm->LoginName = "admin";
    prompter.clear();
    prompter.answerNo();
    w->btDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信要删除当前行文件吗?")});
    EXPECT_EQ(documents(), 1);
    prompter.answerYes();
    w->btDeleteClick();
    EXPECT_EQ(documents(), 0);
    // The open window's list drops the row by itself; it need not be opened again.
    EXPECT_EQ(w->rows().count(), 0);
    w->close();
}

// The TEST_P bodies run only through this instantiation. LibraryCopyName is a plain TEST, needs no
// database and runs once.
INSTANTIATE_BOTH_KINDS(DocumentLibraryTest);

}  // namespace
