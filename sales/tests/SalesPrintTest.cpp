#include "SalesPrint.h"
#include "XS_BHDForm.h"
#include "XS_DHDForm.h"
#include "XS_THDForm.h"
#include "XS_XSDForm.h"

#include "BillPages.h"
#include "DataModuleTest.h"
#include "Modal.h"
#include "OpenedUrls.h"
#include "PdfText.h"
#include "SellerLogin.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "print/CurrentPrinter.h"
#include "print/ShippedFormats.h"
#include "print/TemplateStore.h"
#include "ui/XlsxReader.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace sales;

struct Line {
    const char* code;
    const char* name;
    double amount;
};

// The sales windows of salesperson 张三 (E0, store S1), who prints with own formats
// (PrintFormat.ini); medicines of two top-level categories, 西药 "01" (with 抗生素 "0101") and
// 中成药 "02", and a third one no medicine uses.
class SalesPrintTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsSeller(*dm);
        dm->LoginName = "zs";
        QStringList rights;
        for (const char* k : {"XSD", "XTD", "XDD", "BHD"})
            for (char digit = '1'; digit <= '7'; ++digit)
                rights << QStringLiteral("'%1%2'").arg(QLatin1String(k)).arg(QLatin1Char(digit));
        dm->BillRights = rights.join(',');
        dm->Settings.JSFS = "01";
        dm->Settings.DWMC = "康宁药店";
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW, PrintFormatDJ) values ('E0', '张三', 'T', 'S1', '销售岗', '1')");
        sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR) values ('K1', '甲客户', 2, 'T', '', '')");
        sql("insert into HY_CARD (CARD, KHBM) values ('C-FIRST', 'K1')");
        sql("insert into BM_JSFS (BM, MC, LX, QY_FLAG, KMBM, KMQC, KM1BM) values "
            "('01', '现金', 0, 'T', '1001', '库存现金', '1001')");
        sql("insert into BM_YPLB (BM, MC, FL, CC) values ('01', '西 药', '*', 0), ('0101', '抗生素', '01', 1), "
            "('02', '中成药', '*', 0), ('03', '保健食品类', '*', 0)");
        sql("insert into BM_YP (BM, MC, QY_FLAG, LSJ, JJ, RT, MJSL, LB) values "
            "('01001', '阿莫西林', 'T', 15, 10, 0, 10, '0101'), ('01002', '布洛芬', 'T', 8, 5, 0, 10, '01'), "
            "('02001', '板蓝根', 'T', 12, 8, 0, 10, '02')");
        report::CurrentPrinter().outputFile = dir.filePath("out.pdf");
    }
    void TearDown() override
    {
        report::CurrentPrinter() = report::PrinterChoice();
        DataModuleTest::TearDown();
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }

    std::unique_ptr<TSalesDocumentForm> window(const QString& kind)
    {
        if (kind == "XSD")
            return std::make_unique<TFormXS_XSD>(nullptr, *dm, false);
        if (kind == "XTD")
            return std::make_unique<TFormXS_THD>(nullptr, *dm, false);
        if (kind == "XDD")
            return std::make_unique<TFormXS_DHD>(nullptr, *dm, false);
        return std::make_unique<TReplenishmentForm>(nullptr, *dm, QString());
    }
    // A new document of the window's kind under the number, its header as the save needs it and
    // one line per given medicine (one piece at the amount).
    void fill(TSalesDocumentForm& w, const QString& id, const QList<Line>& lines)
    {
        w.Edit_ID->setText(id);
        w.Edit_IDExit();
        GoodsDocument& d = w.document();
        ASSERT_TRUE(d.isOpen());
        if (d.header().columnIndex("DWBM") >= 0) {
            d.setHeaderValue("DWBM", "K1");
            d.setHeaderValue("DWMC", "甲客户");
        }
        d.setHeaderValue("BMBM", "S1");
        d.setHeaderValue("JBRBM", "E0");
        for (int i = 0; i < lines.size(); ++i) {
            const int r = i < d.lines().count() ? i : d.AppendLine();
            RowSet& l = d.lines();
            l.setValue(r, "YPBM", lines[i].code);
            l.setValue(r, "YPMC", QString::fromUtf8(lines[i].name));
            l.setValue(r, "SL", 1);
            for (const char* c : {"DJ", "JE", "HJ"})
                if (l.columnIndex(c) >= 0)
                    l.setValue(r, c, lines[i].amount);
            if (l.columnIndex("CKBM") >= 0)
                l.setValue(r, "CKBM", "W1");
        }
        if (d.header().columnIndex("YJS") >= 0)
            d.setHeaderValue("YJS", 99.5);
    }
    static QList<Line> sixteen()
    {
        static const char* names[] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸", "子", "丑", "寅", "卯", "辰", "巳"};
        QList<Line> lines;
        for (int i = 0; i < 16; ++i)
            lines << Line{i % 2 ? "01002" : "02001", names[i], double(i + 1)};
        return lines;
    }
    // The operator's own format of the kind: a report template (".frf", ".rmf") or the given
    // ticket layout file.
    QString ownFormat(const QString& kind, const QString& ext, int copies = 0, bool preview = false)
    {
        const QString path = dir.filePath(kind + ext);
        if (ext == ".frf" || ext == ".rmf")
            report::TemplateStore::SaveFile(path, PrintFormats::DefaultDocumentTemplate(SalesPrintTitle(kind)));
        dm->IniPrintFormat->WriteString(kind, "FileName", path);
        dm->IniPrintFormat->WriteBool(kind, "Preview", preview);
        dm->IniPrintFormat->WriteString(kind, "AllRows", "0");
        dm->IniPrintFormat->WriteString(kind, "AllCopies", QString::number(copies));
        return path;
    }
    // A ticket layout (GBK) whose title names the customer and whose data lines the medicines.
    QString ticketLayout(const QString& kind, const QString& port, int copies = 0)
    {
        const QString path = ownFormat(kind, ".mvf", copies);
        IniFile ini(path, IniFile::Encoding::Gbk);
        ini.WriteString("Public", "XPPort", port);
        ini.WriteString("Title", "Count", "1");
        ini.WriteString("Title", "T0", "小票 [dwmc]");
        ini.WriteString("Data", "Count", "1");
        ini.WriteString("Data", "D0", "[ypmc]");
        ini.WriteString("Footer", "Count", "1");
        ini.WriteString("Footer", "F0", "谢谢");
        return path;
    }
    QString pdf() const { return dir.filePath("out.pdf"); }
    int pdfPages() const { return QFile::exists(pdf()) ? testkit::PdfPageCount(pdf()) : 0; }
    QString pdfText() const { return QFile::exists(pdf()) ? testkit::PdfPageTexts(pdf()).join("\f") : QString(); }

    QTemporaryDir dir;
};

}  // namespace

// Pages of seven lines carry the sum of their own lines; a format row with AllRows 0 gives 7. The
// request answers neither name (its template's own rows per page).
TEST_P(SalesPrintTest, SixteenLinesAtSevenPerPageCarryEachPagesSubtotal)
{
    for (const QString& k : {QString("XSD"), QString("XTD"), QString("XDD")}) {
        SCOPED_TRACE(k.toStdString());
        ownFormat(k, ".frf");
        auto w = window(k);
        fill(*w, k + "P1", sixteen());
        const BillPrintValues values(BillPrintContextOf(*dm), w->document().header(), 0, &w->document().lines(), k, 0);
        const QStringList pages = testkit::PageFooterTexts(*w, values, "XJ=[CurrentXJ] AR=[AllRows]");
        EXPECT_EQ(w->rowsPerPage, 7);
        // 1+…+7, 8+…+14, 15+16.
        EXPECT_EQ(pages, QStringList({"XJ=28 AR=7", "XJ=77 AR=7", "XJ=31 AR=7"}));
    }
    TReplenishmentForm request(nullptr, *dm, QString());
    fill(request, "BHDP1", sixteen());
    EXPECT_FALSE(request.printVariable("AllRows", 0).has_value());
    const BillPrintValues values(BillPrintContextOf(*dm), request.document().header(), 0, &request.document().lines(),
                                 "销售补货单", 0);
    const report::ReportData data = request.PrintData(values, std::nullopt, PrintKindOf("BHD").pageVariables);
    EXPECT_FALSE(data.variables({"CurrentXJ", report::BandKind::PageFooter, 0, 1, 0, 6}).has_value())
        << "left to the report layer";
}

// The note prints the format's copies, the return one whatever the format says; 0 copies is one.
// Printing saves first and tells when done.
TEST_P(SalesPrintTest, TheNotePrintsItsFormatsCopiesAndTheReturnOne)
{
    const struct {
        const char* kind;
        int copies;
        int pages;
    } cases[] = {{"XSD", 3, 3}, {"XSD", 0, 1}, {"XTD", 3, 1}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.copies));
        ownFormat(c.kind, ".frf", c.copies);
        QFile::remove(pdf());
        auto w = window(c.kind);
        const QString id = QStringLiteral("C%1").arg(++n);
        fill(*w, id, {{"01001", "阿莫西林", 15}});
        prompter.clear();
        w->tbPrintClick();
        EXPECT_EQ(prompter.texts(), QStringList({"打印完成！"}));
        EXPECT_EQ(db::scalar(conn(), QStringLiteral("select count(*) from %1_ZB where ID=:id").arg(c.kind), {{"id", id}}).toInt(),
                  1)
            << "saved first";
        EXPECT_EQ(pdfPages(), c.pages);
        EXPECT_TRUE(pdfText().contains("阿莫西林"));
    }
}

// Without a format file the note and the return print with their shipped formats (previewed, as
// their rows say); the order and the request print the built-in default. A ".rmf" prints on the
// return too; on the order a layout file is read as a template (and, being none, the default
// prints after the message).
TEST_P(SalesPrintTest, FormatsByExtensionAndKind)
{
    const struct {
        const char* kind;
        const char* ext;  // "" no format
        bool printed;
        int messages;  // before "打印完成！"
        bool previewed = false;
    } cases[] = {
        {"XSD", "", true, 0, true}, {"XTD", "", true, 0, true}, {"XDD", "", true, 0},    {"BHD", "", true, 0},
        {"XSD", ".rmf", true, 0}, {"XTD", ".rmf", true, 0}, {"XDD", ".mvf", true, 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + c.ext);
        dm->IniPrintFormat->EraseSection(c.kind);
        if (QString(c.ext) == ".mvf")
            ticketLayout(c.kind, "LPT1");
        else if (*c.ext)
            ownFormat(c.kind, c.ext);
        QFile::remove(pdf());
        auto w = window(c.kind);
        fill(*w, QStringLiteral("F%1").arg(++n), {{"02001", "板蓝根", 12}});
        prompter.clear();
        bool previewed = false;
        if (c.previewed)
            testkit::onNextModal([&](QWidget* dialog) {
                previewed = true;
                dialog->findChild<QPushButton*>("btnPrint")->click();
                static_cast<QDialog*>(dialog)->reject();
            });
        w->tbPrintClick();
        EXPECT_EQ(previewed, c.previewed);
        EXPECT_EQ(QFile::exists(pdf()), c.printed);
        if (!c.printed) {
            EXPECT_EQ(prompter.count(), 0);
            continue;
        }
        ASSERT_EQ(prompter.count(), c.messages + 1) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(prompter.last().text, "打印完成！");
        EXPECT_EQ(prompter.last().caption, "提示：");
        EXPECT_TRUE(pdfText().contains(SalesPrintTitle(c.kind))) << pdfText().toStdString();
        EXPECT_TRUE(pdfText().contains("板蓝根"));
    }
}

// A new set where the administrator published nothing: the note prints as it ships, previewed as
// its row says, and printing from the preview says done.
TEST_P(SalesPrintTest, ANewSetPrintsTheNoteWithItsShippedFormat)
{
    dm->LoginName = "admin";
    auto w = window("XSD");
    fill(*w, "N1", {{"02001", "板蓝根", 12}});
    bool previewed = false;
    testkit::onNextModal([&](QWidget* dialog) {
        previewed = true;
        dialog->findChild<QPushButton*>("btnPrint")->click();
        static_cast<QDialog*>(dialog)->reject();
    });
    prompter.clear();
    w->tbPrintClick();
    EXPECT_TRUE(previewed);
    EXPECT_EQ(prompter.texts(), QStringList({"打印完成！"}));
    EXPECT_TRUE(pdfText().contains("销售出库单")) << pdfText().toStdString();
    EXPECT_TRUE(pdfText().contains("板蓝根"));
}

// With the preview flag: closing the preview prints nothing and the note says nothing; printing
// from it says done on the note and the return, not on the order.
TEST_P(SalesPrintTest, DoneIsSaidOnlyAfterPagesWentToThePrinter)
{
    const struct {
        const char* kind;
        bool printFromPreview;
        bool done;
    } cases[] = {{"XSD", false, false}, {"XSD", true, true}, {"XTD", true, true}, {"XDD", true, false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.printFromPreview ? " printed" : " closed"));
        ownFormat(c.kind, ".frf", 0, true);
        QFile::remove(pdf());
        auto w = window(c.kind);
        fill(*w, QStringLiteral("V%1").arg(++n), {{"01001", "阿莫西林", 15}});
        bool previewed = false;
        testkit::onNextModal([&](QWidget* dialog) {
            previewed = true;
            if (c.printFromPreview)
                dialog->findChild<QPushButton*>("btnPrint")->click();
            static_cast<QDialog*>(dialog)->reject();
        });
        prompter.clear();
        w->tbPrintClick();
        EXPECT_TRUE(previewed);
        EXPECT_EQ(QFile::exists(pdf()), c.printFromPreview);
        EXPECT_EQ(prompter.texts(), c.done ? QStringList({"打印完成！"}) : QStringList());
    }
}

// Print by class asks for each top-level category the lines have, in code order (a category
// without lines is not asked); No goes on, Yes prints that category's lines with their own page
// subtotal, and nothing says done. Cancel ends the run.
TEST_P(SalesPrintTest, PrintByClassAsksPerCategoryAndPrintsOnlyTheChosenOne)
{
    ownFormat("XSD", ".frf");
    TFormXS_XSD w(nullptr, *dm, false);
    w.CheckBox_FL->setChecked(true);
    fill(w, "K1", {{"01001", "阿莫西林", 15}, {"02001", "板蓝根", 12}, {"01002", "布洛芬", 8}});
    prompter.answerNo();
    prompter.answerYes();
    w.tbPrintClick();
    const QString tail = QStringLiteral("类药品吗?\r\r是->打印 ; 否->打印下一类 ; 取消->退出打印");
    EXPECT_EQ(prompter.texts(), QStringList({"您确认要打印【西 药】" + tail, "您确认要打印【中成药】" + tail}));
    EXPECT_EQ(prompter.last().flags & 0xF, mb::YesNoCancel);
    ASSERT_EQ(pdfPages(), 1);
    const QString text = pdfText();
    EXPECT_TRUE(text.contains("板蓝根"));
    EXPECT_FALSE(text.contains("阿莫西林") || text.contains("布洛芬")) << text.toStdString();

    QFile::remove(pdf());
    prompter.clear();
    prompter.answer(mb::IdCancel);
    w.tbPrintClick();
    EXPECT_EQ(prompter.count(), 1) << "cancel ends the run";
    EXPECT_FALSE(QFile::exists(pdf()));

    // The page subtotal of a class's print is of its own lines.
    std::optional<QList<int>> rows = LinesOfCategory(w.document().lines(), "01");
    EXPECT_EQ(*rows, QList<int>({0, 2}));
    const BillPrintValues values(BillPrintContextOf(*dm), w.document().header(), 0, &w.document().lines(), "", 0);
    const report::ReportData data = w.PrintData(values, rows);
    EXPECT_EQ(data.datasets.value("SQL_MX").rows.size(), 2);
    EXPECT_EQ(data.variables({"CurrentXJ", report::BandKind::PageFooter, 1, 1, 0, 1})->toDouble(), 23.0);
    EXPECT_EQ(data.variables({"PMGG", report::BandKind::MasterData, 1, 1, 0, 1})->toString(), "布洛芬")
        << "the shared values read the printed line";
}

// The note's and the return's own variables, then the shared values (title and total per kind).
TEST_P(SalesPrintTest, TheWindowsOwnVariables)
{
    TFormXS_XSD note(nullptr, *dm, false);
    fill(note, "N1", {{"01001", "阿莫西林", 15}, {"02001", "板蓝根", 12}, {"01002", "布洛芬", 8.25}});
    RowSet& lines = note.document().lines();
    lines.setValue(0, "DZ", "T");
    lines.setValue(0, "JE", 14);
    RowSet& pay = note.document().side(0);
    pay.RemoveFrom(0);
    pay.Append();
    pay.setValue(0, "BM", "wx");
    pay.setValue(0, "JSJE", 30.5);
    RowSet& insurance = note.document().side(1);
    insurance.Append();
    insurance.setValue(0, "PersonName", "李雷");
    insurance.setValue(0, "TCZF", 12.3);
    const struct {
        const char* name;
        int line;
        QVariant expected;  // invalid: not the window's
    } cases[] = {
        {"BDZ", 0, 20.25},  // 12 + 8.25: the lines without the discount flag
        {"KDZ", 0, 14.0},
        {"HJ#01", 0, 23.25},
        {"HJ#0101", 0, 15.0},
        {"HJ#03", 0, 0.0},
        {"JSFS#WX", 0, 30.5},
        {"JSFS#99", 0, 0.0},
        {"HYKH", 0, "C-FIRST"},
        {"YB#PersonName", 0, "李雷"},
        {"YB#TCZF", 0, "12.3"},
        {"YB#NOSUCH", 0, ""},
        {"YB#FL", 1, ""},  // the set has no insurance catalogue
        {"SFXM", 0, "西药 西药 中成药 "},
        {"SFXM#HH", 0, "西药 \n西药 \n中成药 \n"},
        // Padded to the longest top-level name (保健食品类, 10 GBK bytes), then "%12.2f".
        {"SFXM#JE", 0, "西 药      " + QString(7, ' ') + "15.00\n西 药      " + QString(8, ' ') + "8.25\n中成药     " +
                           QString(7, ' ') + "12.00\n"},
        {"bdz", 0, {}},
        {"DXJE", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto v = note.printVariable(c.name, c.line);
        ASSERT_EQ(v.has_value(), c.expected.isValid());
        if (!v)
            continue;
        if (c.expected.typeId() == QMetaType::Double) {
            EXPECT_DOUBLE_EQ(v->toDouble(), c.expected.toDouble());
        } else {
            EXPECT_EQ(v->toString(), c.expected.toString());
        }
    }
    // Through the print: the window's own names first, a name nobody knows left to the layer (empty).
    const BillPrintValues shared(BillPrintContextOf(*dm), note.document().header(), 0, &lines, "销售出库单", 99.5);
    EXPECT_EQ(testkit::PageFooterTexts(note, shared, "[JSFS#99]|[JSFS#wx]|[HYKH]|[NOSUCH]|[TITLE]"),
              QStringList({"0|30.5|C-FIRST||销售出库单"}));
    // Without the cost right the money prints empty, as on the window.
    dm->Settings.HideCost = true;
    for (const char* name : {"BDZ", "KDZ", "HJ#01", "JSFS#WX", "SFXM#JE"})
        EXPECT_EQ(note.printVariable(name, 0), QVariant(QString())) << name;
    EXPECT_EQ(note.printVariable("SFXM", 0)->toString(), "西药 西药 中成药 ") << "the names still print";
    dm->Settings.HideCost = false;
    note.CardNumber = "C-TYPED";
    EXPECT_EQ(note.printVariable("HYKH", 0)->toString(), "C-TYPED") << "the card entered in the window first";

    TFormXS_THD ret(nullptr, *dm, false);
    fill(ret, "R1", {{"01001", "阿莫西林", 15}});
    ret.document().side(1).Append();
    ret.document().side(1).setValue(0, "BS", "甲类");
    EXPECT_EQ(ret.printVariable("HYKH", 0)->toString(), "C-FIRST");
    EXPECT_FALSE(ret.printVariable("BDZ", 0).has_value());
    EXPECT_FALSE(ret.printVariable("SFXM", 0).has_value());
    EXPECT_EQ(ret.printVariable("YB#BS", 0)->toString(), "甲类");
    TFormXS_DHD order(nullptr, *dm, false);
    fill(order, "O1", {{"01001", "阿莫西林", 15}, {"02001", "板蓝根", 12.5}});
    EXPECT_FALSE(order.printVariable("HYKH", 0).has_value());

    // Title and the total in capitals: the header's YJS on the note, the lines' HJ on the order.
    EXPECT_EQ(SalesPrintTotal("XSD", note.document().header(), lines), 99.5);
    EXPECT_EQ(SalesPrintTotal("XDD", order.document().header(), order.document().lines()), 27.5);
    const BillPrintValues values(BillPrintContextOf(*dm), order.document().header(), 0, &order.document().lines(),
                                 SalesPrintTitle("XDD"),
                                 SalesPrintTotal("XDD", order.document().header(), order.document().lines()));
    EXPECT_EQ(values.GetBillPrintValue("DX", 0), "贰拾柒元伍角整");
    EXPECT_EQ(SalesPrintTitle("BHD"), "销售补货单");
}

// A ticket layout goes to its port: once per copy on the note, once on the return, the customer
// and each medicine in GBK. A port that cannot be opened is told and nothing said done.
TEST_P(SalesPrintTest, TicketsGoToThePortOncePerCopy)
{
    const QString fifo = dir.filePath("lpt1");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const int reader = ::open(fifo.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    dm->IniDefault->WriteString("Ports", "LPT1", fifo);
    dm->IniDefault->WriteString("Ports", "LPT2", dir.filePath("lpt2.out"));
    ticketLayout("XSD", "LPT1", 3);
    TFormXS_XSD note(nullptr, *dm, false);
    fill(note, "T1", {{"01001", "阿莫西林", 15}, {"02001", "板蓝根", 12}});
    note.tbPrintClick();
    QByteArray sent;
    char buffer[4096];
    for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;)
        sent.append(buffer, got);
    ::close(reader);
    const QString text = QStringDecoder("GBK").decode(sent);  // NOLINT
    EXPECT_EQ(text.count("小票 甲客户"), 3) << text.toStdString();
    EXPECT_EQ(text.count("板蓝根"), 3);
    EXPECT_EQ(sent.count(QByteArray("\x1C\x26", 2)), 3);
    EXPECT_EQ(prompter.texts(), QStringList({"打印完成！"}));

    ticketLayout("XTD", "LPT2", 3);
    TFormXS_THD ret(nullptr, *dm, false);
    fill(ret, "T2", {{"01002", "布洛芬", 8}});
    prompter.clear();
    ret.tbPrintClick();
    QFile out(dir.filePath("lpt2.out"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray bytes = out.readAll();
    EXPECT_TRUE(bytes.startsWith(QByteArray("\x1C\x26", 2)));
    EXPECT_TRUE(bytes.contains(QByteArray(QStringEncoder("GBK").encode(QStringLiteral("小票 甲客户\r\n")))));
    EXPECT_EQ(QString(QStringDecoder("GBK").decode(bytes)).count("布洛芬"), 1);
    EXPECT_EQ(prompter.texts(), QStringList({"打印完成！"}));

    // An unmapped port that is no device: told, not done.
    ticketLayout("XTD", "LPT9");
    prompter.clear();
    ret.tbPrintClick();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("打印失败！原因：")) << prompter.last().text.toStdString();
}

// The export writes the lines under the company's and the window's title (the order's also the
// customer), read back from the workbook.
TEST_P(SalesPrintTest, TheExportCarriesTheTitleAndTheLines)
{
    testkit::OpenedUrls opened({"file"});
    const struct {
        const char* kind;
        const char* title;
    } cases[] = {{"XSD", "康宁药店销售出库单"}, {"XDD", "康宁药店销售订货单-甲客户"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto w = window(c.kind);
        fill(*w, QStringLiteral("E%1").arg(++n), {{"01001", "阿莫西林", 15}, {"02001", "板蓝根", 12}});
        const QString file = dir.filePath(QStringLiteral("%1.xlsx").arg(c.kind));
        QString proposed;
        testkit::onNextModal([&](QWidget* dialog) {
            auto* f = qobject_cast<QFileDialog*>(dialog);
            proposed = f->selectedFiles().value(0);
            testkit::acceptFile(f, file);
        });
        w->tbDCClick();
        EXPECT_TRUE(proposed.endsWith(QString::fromUtf8(c.title) + ".xlsx")) << proposed.toStdString();
        XlsxWorkbook book;
        QString error;
        ASSERT_TRUE(book.Open(file, error)) << error.toStdString();
        XlsxTable sheet;
        ASSERT_TRUE(book.ReadSheet(book.SheetNames().value(0), sheet, error)) << error.toStdString();
        EXPECT_EQ(sheet.Titles.value(0), QString::fromUtf8(c.title));
        ASSERT_EQ(sheet.Rows.size(), 3) << "the column titles and two lines";
        const int name = int(sheet.Rows[0].indexOf(QVariant("药品名称")));
        ASSERT_GE(name, 0);
        EXPECT_EQ(sheet.Rows[1].value(name).toString(), "阿莫西林");
        EXPECT_EQ(sheet.Rows[2].value(name).toString(), "板蓝根");
    }
}

INSTANTIATE_BOTH_KINDS(SalesPrintTest);
