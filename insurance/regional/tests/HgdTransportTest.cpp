// The 哈工大 transport: answers read as the module reads them (declarations of any length, the
// "error" text, page, rows and values in order, a text that does not parse), values escaped in
// the input; and the library itself (the simulator copied into the program folder): loaded by
// name from there, GBK both ways, jbcard.ini written before the call, a slow answer waited for.
#include "HgdStandIn.h"

#include "DataModuleTest.h"
#include "KeysIntoFocus.h"
#include "devices/VendorLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks answer parsing and escaping on plain strings, then drives a whole card window against a
// library loaded from disk. The library fixture talks to the simulator through files beside the
// copied library: state() leaves an answer, an option or an emptied log there, and read() fetches
// the log of calls. The library test depends on its order, because its first F1 must find no
// library and install() puts one there only afterwards.
TEST(HgdAnswer, ReadAsTheModuleReadsIt)
{
    const QString decl = hgdtest::kDecl;
    const struct {
        const char* name;
        QString text;
        QString error;  // a prefix for a parse failure
        bool hasPage;
        QList<QStringList> rows;
    } cases[] = {
        {"values", decl + "<error></error><page><row><d>1</d><d>甲</d><d></d></row><row><d>2</d></row></page>", "", true,
         {{"1", "甲", ""}, {"2"}}},
        {"another declaration", "<?xml version=\"1.0\"?><page><row><d>x</d></row></page>", "", true, {{"x"}}},
        {"no declaration", "<page><row><d>x</d></row></page>", "", true, {{"x"}}},
        {"error text", decl + "<error> 卡已挂失 </error><page><row><d>1</d></row></page>", "卡已挂失", true, {{"1"}}},
        {"no page", decl + "<error></error><other>1</other>", "", false, {}},
        {"page without row", decl + "<page></page>", "", true, {}},
        {"only the first page", decl + "<page><row><d>1</d></row></page><page><row><d>2</d></row></page>", "", true, {{"1"}}},
        {"escaped value", decl + "<page><row><d>a&amp;b</d></row></page>", "", true, {{"a&b"}}},
        {"not parseable", decl + "<page><row><d>1</d></page>", "返回数据无法解析：", false, {}},
        {"empty", "", "", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const hgd::Answer a = hgd::ParseAnswer(c.text);
        // An expected error ending in the full-width colon is only a beginning, with the parser's
        // detail after it; the other cases, the empty text included, must match exactly.
        if (c.error.endsWith(u'：')) {
            EXPECT_TRUE(a.error.startsWith(c.error)) << a.error.toStdString();
        } else {
            EXPECT_EQ(a.error, c.error);
        }
        EXPECT_EQ(a.hasPage, c.hasPage);
        EXPECT_EQ(a.rows, c.rows);
    }
    // values(2) cuts the row of three to its first two; a page without rows gives an empty list.
    const hgd::Answer a = hgd::ParseAnswer(decl + "<page><row><d>1</d><d>2</d><d>3</d></row></page>");
    EXPECT_EQ(a.values(2), (QStringList{"1", "2"}));
    EXPECT_TRUE(hgd::ParseAnswer(decl + "<page></page>").values(2).isEmpty());
}

TEST(HgdAnswer, ValuesCannotChangeTheMessage)
{
    EXPECT_EQ(hgd::Parm("</parm><parm>x"), "<parm>&lt;/parm&gt;&lt;parm&gt;x</parm>");
    EXPECT_EQ(hgd::D("a&b\"c"), "<d>a&amp;b&quot;c</d>");
}

class HgdLibrary : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        TFormYB_Hgd::SetLibraryFactory({});
        dm->Settings.DEFAULT_KH = QStringLiteral("K-DEFAULT");
        // Only the target path: nothing is copied yet. state() and read() add a dot and their
        // suffix to it.
        lib = QDir(folder.path()).filePath(cardreaders::LibraryFile(QStringLiteral("JbHis.dll")));
    }
    void install()
    {
        // QFile::copy does not overwrite, so install() works once per folder.
        ASSERT_TRUE(QFile::copy(
            QDir(QCoreApplication::applicationDirPath()).filePath("regionalsim/" + cardreaders::LibraryFile("JbHis.dll")),
            lib));
    }
    void state(const QString& name, const QByteArray& bytes)
    {
        QFile f(lib + "." + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray read(const QString& name)
    {
        QFile f(lib + "." + name);
        // A file that cannot be opened reads the same as an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString lib;
};

TEST_P(HgdLibrary, TheCardIsReadThroughTheLibraryInGbk)
{
    TFormYB_Hgd w(*dm);
    ASSERT_TRUE(testkit::ShowActive(w));
    w.certificateKind(1)->setChecked(true);
    w.EdtPassword->setFocus();
    QTest::keyClicks(w.EdtPassword, "654321");
    QTest::keyClick(w.EdtPassword, Qt::Key_F1);
    // The same window succeeds further down, so a failed load must not be remembered.
    EXPECT_EQ(prompter.texts(), QStringList{"药店读卡失败，原因 : 未能打开医保接口(JbHis.dll)！!"});

    install();
    // Places count from zero: the name is the fifth value, the card number the tenth and the
    // balance the seventeenth.
    QStringList values(20, QStringLiteral("0"));
    values[4] = QStringLiteral("王五");
    values[9] = QStringLiteral("卡-9");
    values[16] = QStringLiteral("3.5");
    state("answer.2001", regional::ToGbk(hgdtest::RowAnswer(values)));
    state("options", "delay 300\n");
    prompter.clear();
    QElapsedTimer timer;
    timer.start();
    // The password is not typed again: the edit still holds 654321, which the log shows.
    QTest::keyClick(w.EdtPassword, Qt::Key_F1);
    EXPECT_GE(timer.elapsed(), 300) << "the slow answer was waited for";
    EXPECT_EQ(prompter.texts(), QStringList{});
    EXPECT_EQ(dm->InsuredPerson.PersonName, "王五");
    EXPECT_EQ(dm->InsuredPerson.PersonNumber, "卡-9");
    EXPECT_DOUBLE_EQ(dm->InsuredPerson.AccountBalance, 3.5);
    EXPECT_TRUE(w.Memo1->toPlainText().contains("姓名：王五"));
    EXPECT_EQ(read("calls.log"), QByteArray("2001\t654321<insuranceKind>3</insuranceKind>\tReadType=1\n"))
        << "the reader type was in jbcard.ini when the library was called";

    // GBK both ways: a Chinese value in the input arrives as its two-byte codes.
    state("calls.log", "");
    // Only answer.2001 was written, so 2201 comes back as an error, but the call is logged all the
    // same.
    EXPECT_EQ(w.CallInterface("2201", hgd::Parm("自费")), "no answer for 2201");
    // Two characters make four GBK bytes, D7 D4 and B7 D1; UTF-8 would make six.
    EXPECT_EQ(read("calls.log"), QByteArray("2201\t<parm>\xD7\xD4\xB7\xD1</parm><insuranceKind>3</insuranceKind>\tReadType=1\n"));
}

INSTANTIATE_BOTH_KINDS(HgdLibrary);

}  // namespace
