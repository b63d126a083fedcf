/*
 * Checks how sales tickets are laid out and sent to a printer port. A layout file names the port
 * and the title, data and footer lines; variables in these lines are filled from the header row,
 * the current sale line and the database, padded to widths counted in GBK bytes, and written out.
 * The fixture maps LPT1 to a file in a temporary folder, so the tests can compare the exact bytes
 * sent. Other tests call the padding and the variable expansion directly, and one prints through a
 * printer driver into a PDF. The header and line rows are shared by the helpers, so a test that
 * changes them affects its later calls.
 */
#include "base/IniFile.h"
#include "db/RowSet.h"
#include "devices/Tickets.h"
#include "print/CurrentPrinter.h"
#include "DocumentRows.h"
#include "PdfText.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include <QFile>
#include <QStringConverter>
#include <QTemporaryDir>

namespace {

using testkit::FillRows;

QByteArray gbk(const QString& text) { return QStringEncoder("GBK").encode(text); }

// A file that cannot be opened reads as empty here, so tests that care whether a file exists ask
// for that separately.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A sale to member K1 with three lines: Y1 in stock with its shelf place, Y2 placed in its
// warehouse, Y3 placed only in the medicine's own record.
class TicketsTest : public testkit::BothKinds {
protected:
    TicketsTest() : BothKinds(testkit::Contents::BaseData) {}

    void prepare() override
    {
        // The balance of 50 works with the header's open amount WJS of 20: [qz_all] gives 50 and
        // [qz_prior] gives 50 − 20 = 30.
        sql("INSERT INTO BM_WLDW (BM, MC, WLYE, LJJF, SYJF) VALUES ('K1', '张三', 50, 120, 80)");
        sql("INSERT INTO HY_CARD (CARD, KHBM) VALUES ('C001', 'K1')");
        sql("INSERT INTO BM_YP (BM, MC, TM, HWBH) VALUES ('Y1', 'a', '6901234567890', 'G-1'), ('Y2', 'b', '', 'G-2'), "
            "('Y3', 'c', '', 'G-3')");
        // Y2 is in stock only as batch B9, without a place, while the sale line names batch B1, so
        // its place has to come from the warehouse table below. Y3 has no stock row at all and
        // falls back to its own record.
        sql("INSERT INTO KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, HWBH) VALUES ('D1', 'W1', 'Y1', 'B1', '', 7, 'K-1'), "
            "('D1', 'W1', 'Y2', 'B9', '', 1, '')");
        sql("INSERT INTO YP_HWBH (BMBM, CKBM, YPBM, HWBH) VALUES ('D1', 'W1', 'Y2', 'H-2')");

        headerRows = std::make_unique<RowSet>(conn());
        lineRows = std::make_unique<RowSet>(conn());
        FillRows(*headerRows, {{"ID", "varchar"}, {"RQ", "datetime"}, {"DWBM", "varchar"}, {"DWMC", "varchar"},
                               {"BMBM", "varchar"}, {"ZHJ", "numeric"}, {"ZL", "numeric"}, {"WJS", "numeric"}},
                 {{"XS001", QDateTime(QDate(2026, 12, 1), QTime(10, 11, 12)), "K1", QStringLiteral("张三"), "D1", 37.5,
                   0, 20}});
        FillRows(*lineRows, {{"YPBM", "varchar"}, {"YPMC", "varchar"}, {"CKBM", "varchar"}, {"SCPH", "varchar"},
                             {"SL", "numeric"}, {"DJ", "numeric"}, {"JE", "numeric"}},
                 {{"Y1", QStringLiteral("阿莫西林胶囊"), "W1", "B1", 2, 18.75, 12345.67},
                  {"Y2", QStringLiteral("维C"), "W1", "B1", 1, 3, 3},
                  {"Y3", QStringLiteral("板蓝根"), "W1", "", 4, 2, 8}});
        context.connection = &conn();
        context.operatorCode = "01";
        context.operatorName = QStringLiteral("王五");
        context.qtyDecimals = 0;
        context.priceDecimals = 2;
        setup.ports.Set("LPT1", dir.filePath("lpt1.out"));
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }
    QString fill(const QString& line, int row = 0)
    {
        return FillTicketVariables(context, *headerRows, 0, lineRows.get(), row, line);
    }
    // A layout file in GBK, section by section.
    QString layout(const QList<std::tuple<QString, QString, QString>>& keys)
    {
        // A new file per layout keeps keys of an earlier one from showing up in the next.
        const QString path = dir.filePath(QString("l%1.mvf").arg(++layouts));
        IniFile ini(path, IniFile::Encoding::Gbk);
        for (const auto& [section, key, value] : keys)
            ini.WriteString(section, key, value);
        return path;
    }
    bool print(const QString& layoutFile, const RowSet* lines = nullptr)
    {
        const IniFile ini(layoutFile, IniFile::Encoding::Gbk);
        return PrintTicket(nullptr, context, setup, *headerRows, 0, lines ? *lines : *lineRows, ini);
    }

    std::unique_ptr<RowSet> headerRows, lineRows;
    TicketContext context;
    DeviceSetup setup;
    QTemporaryDir dir;
    int layouts = 0;
    testkit::ScriptedPrompter prompter;
};

}  // namespace

TEST(TicketText, PadTextCountsGbkBytesAndKeepsWidthsExact)
{
    // Width 0 leaves the text as it is, and a negative one empties it. "L" cuts at the end and "R"
    // at the front; the unknown "X" pads like "R". A character is never halved: 中文 takes four
    // bytes, so at width 3 one character stays and a blank fills the third byte. 地尔硫䓬 counts 2 + 2
    // + 2 + 1 = 7 bytes and gets one blank at width 8.
    const struct {
        const char* text;
        int width;
        const char* align;
        const char* expected;
    } cases[] = {
        {"abc", 0, "L", "abc"},       {"abc", 5, "L", "abc  "},     {"abcdef", 3, "L", "abc"},
        {"abc", 5, "R", "  abc"},     {"abcdef", 3, "R", "def"},    {"abc", -1, "L", ""},
        {"中文", 4, "L", "中文"},      {"中文", 3, "L", "中 "},        {"中文", 3, "R", " 文"},
        {"a中", 2, "L", "a "},         {"中a", 2, "R", " a"},          {"中文", 6, "X", "  中文"},
        // As many bytes as GBK gives: one "?" for a character it lacks, one byte for "€".
        {"地尔硫䓬", 8, "L", "地尔硫䓬 "}, {"䓬片", 3, "R", "䓬片"},      {"😀a", 3, "L", "😀a "},
        {"€5", 2, "L", "€5"},
    };
    for (const auto& c : cases) {
        const QString out = PadText(QString::fromUtf8(c.text), c.width, c.align);
        EXPECT_EQ(out, QString::fromUtf8(c.expected)) << c.text << " " << c.width << c.align;
        if (c.width > 0) {
            // Checked apart from the expected text, because the printer's columns depend on the
            // encoded length and not on the number of characters.
            EXPECT_EQ(gbk(out).size(), c.width) << c.text;
        }
    }
    // The last argument decides what text that is not a number becomes: nothing, or a formatted
    // zero.
    EXPECT_EQ(FormatNumberText("12.5", 12, 2, false), "12.50");
    EXPECT_EQ(FormatNumberText("abc", 12, 2, false), "");
    EXPECT_EQ(FormatNumberText("abc", 12, 2, true), "0.00");
    EXPECT_EQ(FormatNumberText("-3", 12, 0, false), "-3");
}

TEST_P(TicketsTest, VariablesExpandByTheNameAndWidthRules)
{
    // Expanding the result again would put the same variable back each time, so a single pass is
    // required.
    headerRows->setValue(0, "DWMC", "x[dwmc]y");  // a value holding a variable
    // Text keeps its front and numbers keep their end: [ypmc,10] holds the first five characters
    // of two bytes each, while 12345.67 in five places leaves 45.67. A name that is not known
    // prints as itself, without separators and without padding to the width.
    const struct {
        const char* line;
        int row;
        const char* expected;
    } cases[] = {
        {"[sl,6]", 0, "     2"},
        {"[ypmc,10]", 0, "阿莫西林胶"},
        {"[ypmc,5]", 0, "阿莫 "},        // a cut inside a character drops it
        {"[zl,8]", 0, "        "},      // zero prints as blanks
        {"[zl]", 0, ""},
        {"[je,5]", 0, "45.67"},         // a long number loses its front
        {"[dj]", 0, "18.75"},
        {"[ID]", 0, "ID"},              // names match exactly, in lower case
        {"[spmc,10]", 0, "spmc"},
        {"[sl ,6]", 0, "sl "},          // a blank before the comma stays in the name
        {"[ sl,6]", 0, "     2"},
        {"[\tsl, 6]", 0, "     2"},
        {"[sl,-3]|", 0, "|"},
        {"no variables", 0, "no variables"},
        {"", 0, ""},
        {"[id] [rq]", 0, "XS001 2026-12-01 10:11:12"},
        {"[czybm][czymc]", 0, "01王五"},
        {"[dwmc]", 0, "x[dwmc]y"},      // a value is not expanded again
        {"a[b", 0, "a[b"},              // no right separator: the rest as it stands
        {"[ypmc] [", 0, "阿莫西林胶囊 ["},
        {"[sl]]", 0, "2]"},
        {"[kcsl]", 0, "7"},
        {"[hwbh]", 0, "K-1"},           // the batch's place in stock
        {"[hwbh]", 1, "H-2"},           // else the place in the warehouse
        {"[hwbh]", 2, "G-3"},           // else the medicine's own
        {"[txm,14]", 0, "6901234567890 "},
        {"[ljjf]/[syjf]", 0, "120/80"},
        {"[hykh]", 0, "C001"},
        {"[qz_all]", 0, "50"},
        {"[qz_prior]", 0, "30"},
        {"[pmgg]", 1, "维C"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fill(QString::fromUtf8(c.line), c.row), QString::fromUtf8(c.expected)) << c.line << " row " << c.row;

    // A width that is not a number, or is left out after the comma, is an error, unlike the
    // negative width above, which gives an empty value.
    EXPECT_THROW(fill("[sl,x]"), TicketError);
    EXPECT_THROW(fill("[sl,]"), TicketError);

    // A partner without a row: the open amount alone, negated; the balance empty.
    headerRows->setValue(0, "DWBM", "K1' OR '1'='1");
    // With no balance found the result is 0 − 20. The quotes must stay part of the code: read as
    // SQL, they would match K1's row and give 30.
    EXPECT_EQ(fill("[qz_prior]"), "-20");
    EXPECT_EQ(fill("[qz_all]|[hykh]"), "|");

    context.separatorL = "{";
    context.separatorR = "}";
    EXPECT_EQ(fill("{sl,3}[sl]"), "  2[sl]");
}

TEST_P(TicketsTest, ATicketIsWrittenByteForByte)
{
    // T2 lies beyond the Count of 2 and must not be printed: Count, not the keys present, decides
    // how many lines an area has.
    const QString file = layout({{"Public", "XPPort", "LPT1"},
                                 {"Public", "KH_BT", "0"},
                                 {"Public", "KH_BW", "1"},
                                 {"Public", "QZ_Auto", "1"},
                                 {"Title", "Count", "2"},
                                 {"Title", "T0", QStringLiteral("[dwmc]购物小票")},
                                 {"Title", "T1", QStringLiteral("单号:[id]")},
                                 {"Title", "T2", QStringLiteral("not counted")},
                                 {"Data", "Count", "1"},
                                 {"Data", "D0", "[ypmc,10][sl,4]"},
                                 {"Footer", "Count", "1"},
                                 {"Footer", "F0", QStringLiteral("合计:[zhj,8]")}});
    ASSERT_TRUE(print(file));
    QByteArray expected("\x1C\x26", 2);
    expected += "\r\n";
    expected += gbk(QStringLiteral("张三购物小票\r\n单号:XS001\r\n"));
    // The name fills ten bytes and the quantity four. 维C takes three bytes, so seven blanks follow
    // it, then three more before the 1.
    expected += gbk(QStringLiteral("阿莫西林胶   2\r\n维C          1\r\n板蓝根       4\r\n"));
    expected += gbk(QStringLiteral("合计:   37.50\r\n"));
    expected += "\r\n\r\n";
    expected += QByteArray("\x1B\x69\x1C\x2E", 4);
    EXPECT_EQ(contentOf(dir.filePath("lpt1.out")), expected);
    EXPECT_EQ(prompter.count(), 0);
}

// Names with characters GBK writes as two bytes, one "?", or nothing at all: every data line the
// port receives is as wide as the layout says, so the quantity column stays in its place.
TEST_P(TicketsTest, OddCharactersKeepTheTicketColumnsInPlaceOnThePort)
{
    // The width must follow the bytes really sent. The emoji name counts 1 + 2 + 2 = 5 and needs
    // five blanks; the last name would take 12 bytes, so it loses 剂 and fits exactly in 10.
    const QStringList names = {
        QStringLiteral("\u202E阿莫西林"),     // right-to-left override: GBK writes nothing
        QStringLiteral("维\u200BC片"),         // zero-width space
        QStringLiteral("a\u200Db\u2066c\u2069"),  // joiner, isolates
        QStringLiteral("\U0001F600止痛"),      // emoji: one "?"
        QStringLiteral("e\u0301x"),           // a combining accent
        QStringLiteral("€地尔硫䓬片剂"),
    };
    RowSet lines(conn());
    QList<QVariantList> rows;
    for (int i = 0; i < names.size(); ++i)
        rows << QVariantList{names[i], i + 1};
    FillRows(lines, {{"YPMC", "varchar"}, {"SL", "numeric"}}, rows);
    const QString file = layout({{"Public", "XPPort", "LPT1"},
                                 {"Public", "KH_BT", "-1"},
                                 {"Public", "KH_BW", "-1"},
                                 {"Data", "Count", "1"},
                                 {"Data", "D0", "[ypmc,10]|[sl,4]|"}});
    ASSERT_TRUE(print(file, &lines));
    ASSERT_EQ(gbk(QStringLiteral("\u202E")).size(), 0) << "GBK writes no byte for the mark";
    QByteArray out = contentOf(dir.filePath("lpt1.out"));
    ASSERT_TRUE(out.startsWith("\x1C\x26") && out.endsWith("\x1C\x2E")) << out.toHex().toStdString();
    // The two marks of two bytes are taken off first. The last line ends in a line feed too, so
    // the split gives one empty piece more than there are names.
    const QList<QByteArray> printed = out.mid(2, out.size() - 4).split('\n');
    ASSERT_EQ(printed.size(), names.size() + 1) << out.toHex().toStdString();
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const QByteArray& line = printed[i];
        EXPECT_EQ(line.size(), 10 + 1 + 4 + 1 + 1) << line.toHex().toStdString();  // with its CR
        EXPECT_EQ(line.mid(10), "|   " + QByteArray::number(i + 1) + "|\r") << line.toHex().toStdString();
    }
}

TEST_P(TicketsTest, BlankLinesEmptyAreasAndDocumentsWithoutLines)
{
    RowSet none(conn());
    FillRows(none, {{"YPMC", "varchar"}}, {});
    // The blank lines number one more than the setting: 0 gives one, 2 gives three and -1 none.
    // KH_BT counts those before the title, KH_BW those after the footer.
    const struct {
        const char* title;
        int bt, bw;
        bool cut, lines;
        QByteArray body;
    } cases[] = {
        {"T", 0, 0, false, true, "\r\nT\r\nL\r\nL\r\nL\r\nF\r\n\r\n"},
        {"T", -1, -1, false, true, "T\r\nL\r\nL\r\nL\r\nF\r\n"},
        {"T", 2, 0, false, false, "\r\n\r\n\r\nT\r\nF\r\n\r\n"},  // no lines: title and footer
        {"", 0, 0, true, true, "\r\nL\r\nL\r\nL\r\nF\r\n\r\n\x1B\x69"},
    };
    for (const auto& c : cases) {
        QList<std::tuple<QString, QString, QString>> keys = {{"Public", "KH_BT", QString::number(c.bt)},
                                                             {"Public", "KH_BW", QString::number(c.bw)},
                                                             {"Public", "QZ_Auto", c.cut ? "1" : "0"},
                                                             {"Data", "Count", "1"},
                                                             {"Data", "D0", "L"},
                                                             {"Footer", "Count", "1"},
                                                             {"Footer", "F0", "F"}};
        // For an empty title the whole section is left out, so a missing Count has to mean no
        // lines.
        if (*c.title)
            keys << std::tuple<QString, QString, QString>{"Title", "Count", "1"}
                 << std::tuple<QString, QString, QString>{"Title", "T0", c.title};
        ASSERT_TRUE(print(layout(keys), c.lines ? nullptr : &none));  // XPPort missing: LPT1
        // The cases share one output file, so the whole-file comparison also requires that a
        // ticket replaces the one before it instead of being appended.
        EXPECT_EQ(contentOf(dir.filePath("lpt1.out")), QByteArray("\x1C\x26", 2) + c.body + QByteArray("\x1C\x2E", 2))
            << "KH_BT " << c.bt << " KH_BW " << c.bw << " title " << c.title;
    }
}

TEST_P(TicketsTest, AnOutputThatCannotOpenIsToldAndNothingIsWritten)
{
    const QString plain = dir.filePath("plain.txt");
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    // LPT9 and USB7 have no entry in the port setup, and the other two are paths of a plain file,
    // one existing and one not.
    for (const QString& port : {QStringLiteral("LPT9"), plain, dir.filePath("new.txt"), QStringLiteral("USB7")}) {
        prompter.clear();
        EXPECT_FALSE(print(layout({{"Public", "XPPort", port}, {"Title", "Count", "1"}, {"Title", "T0", "x"}})));
        ASSERT_EQ(prompter.count(), 1) << port.toStdString();
        EXPECT_EQ(prompter.last().text, QStringLiteral("打印失败！原因：未能打开") + port + QStringLiteral("端口！"));
        EXPECT_EQ(prompter.last().caption, QStringLiteral("提示"));
        EXPECT_EQ(prompter.last().flags, mb::Ok);
    }
    EXPECT_EQ(contentOf(plain), "keep") << "a layout never overwrites a plain file";
    EXPECT_FALSE(QFile::exists(dir.filePath("new.txt"))) << "nor creates one";
    // A named port that fails must not fall back to LPT1, although LPT1 is what a missing XPPort
    // means.
    EXPECT_FALSE(QFile::exists(dir.filePath("lpt1.out")));
}

TEST_P(TicketsTest, TheDriverPortPrintsALineOfTextPerLineAndBecomesTheCurrentPrinter)
{
    // The current printer is state shared by the whole program, so it is copied here and put back
    // below. The name "Somewhere" makes it visible that printing replaced the choice.
    const report::PrinterChoice before = report::CurrentPrinter();
    report::CurrentPrinter().name = "Somewhere";
    report::CurrentPrinter().outputFile = dir.filePath("ticket.pdf");
    const QString file = layout({{"Public", "XPPort", QStringLiteral("驱动")},
                                 {"Public", "XPPrinter", "NoSuchPrinter"},
                                 {"Title", "Count", "1"},
                                 {"Title", "T0", QStringLiteral("单号:[id]")},
                                 {"Data", "Count", "1"},
                                 {"Data", "D0", "[ypmc,10][sl,4]"}});
    const bool printed = print(file);
    const QString chosen = report::CurrentPrinter().name;
    // Restored before the first assertion, since a failed one leaves the test at once and would
    // pass the changed printer on to later tests.
    report::CurrentPrinter() = before;
    ASSERT_TRUE(printed) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(chosen, "") << "a printer that is not installed: the default one";
    const QString text = testkit::PdfPageTexts(dir.filePath("ticket.pdf")).join('\n');
    EXPECT_TRUE(text.contains("XS001")) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("板蓝根"))) << text.toStdString();
}

// The TEST_P cases run only through this line, once per database kind; the padding test above is a
// plain TEST and needs no database.
INSTANTIATE_BOTH_KINDS(TicketsTest);
