/*
 * Drives receipt printing for one stored sale, R1, from the choice of format through the values a
 * layout can name to the bytes or PDF pages that come out. The fixture writes the sale to the test
 * database and redirects printing into a temporary directory. Some tests then call the choosing,
 * parsing and value code directly over row sets, while others open the till window and print
 * through it. The order inside a window test matters: database rows, insurance settings and format
 * entries are written first, then the window is opened, then the print is triggered. The expected
 * figures all derive from the fixture's nine line amounts, so a change there moves sums, page
 * subtotals and category totals together.
 */
#include "TillReceipt.h"
#include "XS_XSD_POSForm.h"

#include "DataModuleTest.h"
#include "FakeInsurance.h"
#include "Modal.h"
#include "TillNational.h"
#include "PdfText.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "print/CurrentPrinter.h"
#include "print/PrintFormatForms.h"
#include "print/ReportTemplate.h"
#include "ui/DataGrid.h"
#include "print/TemplateStore.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMutex>
#include <QTest>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace till;

// Sale R1 of 甲会员 (K1, card C-FIRST) with nine lines of JE 1 .. 9 over two top categories, two
// payment lines, one insurance record and two trace codes of the first line.
class TillReceiptTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        // The base step runs first because dm and conn(), used by all that follows, come from the
        // base class.
        DataModuleTest::prepare();
        dm->LoginName = "zs";
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "S1";
        dm->MachineCode = "01";
        dm->SessionDate = QDate::currentDate();
        // The rights are lists of codes, each in its own single quotes and separated by commas, so
        // a new code needs its quotes too.
        dm->DeptRights = "'S1'";
        dm->BillRights = "'XSD1','XSD2','XSD5'";
        dm->OtherRights = "'SEE_ALL_DJ'";
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW, PrintFormatDJ) values ('E0', '张三', 'T', 'S1', '销售岗', '1')");
        sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR) values ('K1', '甲会员', 4, 'T', '', '')");
        sql("insert into HY_CARD (CARD, KHBM) values ('C-FIRST', 'K1')");
        sql("insert into BM_YPLB (BM, MC, FL, CC) values ('01', '西药', '*', 0), ('02', '中成药', '*', 0)");
        sql("insert into BM_YP (BM, MC, QY_FLAG, LSJ, JJ, RT, MJSL, LB) values "
            "('01001', '阿莫西林', 'T', 15, 10, 0, 10, '01'), ('02001', '板蓝根', 'T', 12, 8, 0, 10, '02')");
        // The total of 45 must agree with the line amounts (1 + 2 + ... + 9) and with the two
        // payments below (30 + 15). The amount in words, 肆拾伍元整, is tested from it as well.
        sql("insert into XSD_ZB (ID, ZDR, SH, RQ, BMBM, DWBM, DWMC, ZHJ, YJS, TJE, FS, ZDZK, LX) values "
            "('R1', '张三', 'T', :rq, 'S1', 'K1', '甲会员', 45, 45, 0, 1, 100, '零售')",
            {{"rq", QDateTime(QDate::currentDate(), QTime(0, 0))}});
        for (int i = 1; i <= 9; ++i)
            sql("insert into XSD_MX (ID, NB, XH, YPBM, YPMC, XS, SL, DJ, JE, HJ, DZ, UID, CKBM) values "
                "('R1', :nb, :nb, :yp, :mc, 1, 1, :je, :je, :je, :dz, :uid, 'W1')",
                {{"nb", i}, {"yp", i % 2 ? "01001" : "02001"}, {"mc", i % 2 ? "阿莫西林" : "板蓝根"}, {"je", i},
                 {"dz", i <= 3 ? "F" : "T"}, {"uid", i == 9 ? QVariant() : QVariant(QString("U%1").arg(i))}});  // line 9 untraced
        sql("insert into XSD_JS (ID, XH, BM, MC, JSJE) values ('R1', 1, 'XJ', '现金', 30), ('R1', 2, 'YB', '医保', 15)");
        // U1 owns two codes and U2 one. The third code is what lets a test tell the codes of one
        // line from the codes of the whole sale.
        sql("insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB) values ('XSD', 'R1', 'U1', '81000000000000000001', 1), "
            "('XSD', 'R1', 'U1', '81000000000000000002', 2), ('XSD', 'R1', 'U2', '82000000000000000003', 3)");
        // The record is settled (Status 1) with medical type 41, so R1 qualifies for the XSD_MED
        // format whenever that one is set. GRZHYE and GRZF add up to the 135.5 expected of
        // YB#GRZHXFQYE.
        sql("insert into YB_JSXX (DJLX, DJID, PersonCode, PersonType, MedicalType, Status, GRZHYE, GRZF, "
            "SettlementDate, SettlementData, RegionCode, AreaCode, VisitNumber, SettlementNumber) values "
            "('XSD', 'R1', 'P9', '11', '41', '1', 120.5, 15, :d, '', 'R-42', 'A-42', 'V-1', 'S-1')",
            {{"d", QDateTime(QDate(2026, 12, 1), QTime(9, 30))}});
        // Sends report output to a file in the test's own directory. Ticket layouts don't use this
        // setting; they write to the port their layout names.
        report::CurrentPrinter().outputFile = dir.filePath("out.pdf");
    }
    void TearDown() override
    {
        // CurrentPrinter() hands out a shared object that outlives the test, so the choice is put
        // back to its default. Otherwise the next test would inherit a path inside a directory
        // that is deleted with this fixture.
        report::CurrentPrinter() = report::PrinterChoice();
        DataModuleTest::TearDown();
    }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& params = {})
    {
        // Parameters are bound by name, and one entry serves every use of that name in the
        // statement: the line insert above uses :je for DJ, JE and HJ.
        db::exec(conn(), statement, params);
    }
    // The rows of sale R1 as the window holds them.
    struct Rows {
        // The five sets share one connection and are read once, here. Rows changed in the database
        // later need a newly opened set, as the medical type case in ReceiptVariables shows. The
        // ORDER BY clauses fix the line indexes the tests rely on: index 0 is NB 1.
        explicit Rows(db::Connection& c) : header(c), lines(c), settlement(c), insurance(c), codes(c)
        {
            header.Open("select * from XSD_ZB where ID='R1'");
            lines.Open("select * from XSD_MX where ID='R1' order by NB");
            settlement.Open("select * from XSD_JS where ID='R1' order by XH");
            insurance.Open("select * from YB_JSXX where DJLX='XSD' and DJID='R1'");
            codes.Open("select * from JG_JGDTB where DJLX='XSD' and DJID='R1' order by NB");
        }
        RowSet header, lines, settlement, insurance, codes;
    };
    // Stores the addresses of the sets and copies no rows, so the Rows object must outlive the
    // returned state and anything built from it. Passing a temporary would leave dangling
    // pointers. Rows per page, card number, settlement data and yearly totals are left for the
    // test to fill in.
    ReceiptState state(const Rows& r)
    {
        ReceiptState s;
        s.bill.connection = &conn();
        s.header = &r.header;
        s.lines = &r.lines;
        s.settlement = &r.settlement;
        s.insurance = &r.insurance;
        s.traceCodes = &r.codes;
        return s;
    }
    // The operator's own format of a receipt: a file and its rows per page and copies.
    void ownFormat(const QString& shortName, const QString& path, int rows, int copies)
    {
        // Entries are keyed by the format's short name, so XSD_POS, XSD_MED and XSD_DIS can be set
        // independently. Passing 0 for rows or copies exercises the defaults of 7 and 1.
        dm->IniPrintFormat->WriteString(shortName, "FileName", path);
        dm->IniPrintFormat->WriteBool(shortName, "Preview", false);
        dm->IniPrintFormat->WriteString(shortName, "AllRows", QString::number(rows));
        dm->IniPrintFormat->WriteString(shortName, "AllCopies", QString::number(copies));
    }
    // Writes a small ticket layout with one title, one data and one footer line and registers it
    // under the short name. The port is a logical name such as LPT1, which the test maps to a real
    // path in the Ports section of IniDefault.
    QString ticketLayout(const QString& shortName, const QString& port, int copies)
    {
        const QString path = dir.filePath(shortName + ".mvf");
        {
            // The file is written in GBK, the encoding in which the ticket test also decodes the
            // printed bytes. The inner scope ends the IniFile before the path is registered and a
            // print can read it.
            IniFile ini(path, IniFile::Encoding::Gbk);
            ini.WriteString("Public", "XPPort", port);
            ini.WriteString("Title", "Count", "1");
            ini.WriteString("Title", "T0", "小票 [dwmc]");
            ini.WriteString("Data", "Count", "1");
            ini.WriteString("Data", "D0", "[ypmc] [je]");
            ini.WriteString("Footer", "Count", "1");
            ini.WriteString("Footer", "F0", "谢谢");
        }
        ownFormat(shortName, path, 0, copies);
        return path;
    }
    // CreateWithID gets no parent here, so the unique_ptr is the window's owner. Call this after
    // the rows and formats are in place; a test that changes the stored sale afterwards opens a
    // second window.
    std::unique_ptr<TFormXS_XSD_POS> till() { return std::unique_ptr<TFormXS_XSD_POS>(TFormXS_XSD_POS::CreateWithID(nullptr, *dm, "R1")); }

    QTemporaryDir dir;
};

}  // namespace

// Which format prints: only a settled record chooses an insurance format, and a missing one
// falls back to the plain sale's; rows and copies of 0 are taken as 7 and 1.
TEST_P(TillReceiptTest, FormatChoiceAndItsFallbacks)
{
    // medSet and disSet say whether XSD_MED and XSD_DIS are set up. The two insurance formats do
    // not stand in for each other: type 14 with only XSD_MED set gives the plain receipt, as does
    // type 41 with only XSD_DIS. The last case shows that blanks around the status are ignored.
    const struct {
        const char* status;
        const char* medicalType;
        bool medSet, disSet;
        int chosen;
    } cases[] = {
        {nullptr, nullptr, true, true, PosReceipt}, {"0", "41", true, true, PosReceipt},
        {"1", "41", false, true, PosReceipt},       {"1", "41", true, false, MedReceipt},
        {"1", "14", true, false, PosReceipt},       {"1", "14", false, true, DisReceipt},
        {" 1 ", "41", true, true, MedReceipt},
    };
    for (const auto& c : cases) {
        // The null checks are needed because building a std::string from a null pointer is
        // undefined behaviour.
        SCOPED_TRACE(std::string(c.status ? c.status : "none") + " " + (c.medicalType ? c.medicalType : ""));
        QVariantMap record;
        if (c.status)
            record = {{"Status", c.status}, {"MedicalType", c.medicalType}};
        EXPECT_EQ(ChooseReceiptKind(record, c.medSet, c.disSet), c.chosen);
    }
    // Each value is given to both functions. Null, 0 and -3 give the defaults, while 12 is taken
    // as it is for rows and for copies.
    for (const auto& [given, rows, copies] : {std::tuple{QVariant(), 7, 1}, std::tuple{QVariant(0), 7, 1},
                                              std::tuple{QVariant(12), 12, 12}, std::tuple{QVariant(-3), 7, 1}}) {
        EXPECT_EQ(ReceiptRows(given), rows);
        EXPECT_EQ(ReceiptCopies(given), copies);
    }
    EXPECT_EQ(ReceiptShortName(MedReceipt), "XSD_MED");
}

// Through the window with the national platform: "41" without XSD_MED prints the plain format
// and asks nothing; with XSD_DIS an other type reads its settlement data and the person's totals.
TEST_P(TillReceiptTest, ChoiceReadsTheInsuranceDataOnlyForAnInsuranceFormat)
{
    // Declared before the window so that it is destroyed after it. The vendor has to be set before
    // StartInsuranceModule, which starts the module for the configured vendor.
    testkit::FakeInsurance fake(insurance::kNational);
    fake.script.cumulative = {{"yearly", 300}};
    dm->Settings.InsuranceVendor = insurance::kNational;
    dm->StartInsuranceModule();
    sql("update YB_JSXX set SettlementData=:d", {{"d", R"({"setlinfo":{"hifp_pay":12}})"}});
    // An empty template is enough, since this test chooses a format but never prints it.
    report::TemplateStore::SaveFile(dir.filePath("dis.frf"), report::ReportTemplate());
    ownFormat("XSD_DIS", dir.filePath("dis.frf"), 0, 0);
    auto w = till();
    TTillSaleFrame& f = w->sale();
    ASSERT_TRUE(f.document().isOpen());
    EXPECT_FALSE(f.receipt().format(MedReceipt).isSet());
    EXPECT_TRUE(f.receipt().format(DisReceipt).isSet());
    // R1 is stored with type 41 and only XSD_DIS is set, so the choice falls back to the plain
    // format. The next two checks show that it then neither parses the settlement data nor calls
    // the module.
    EXPECT_EQ(f.ChoosePrintFormat(), PosReceipt);
    EXPECT_FALSE(f.receipt().settlementData());
    EXPECT_TRUE(fake.script.arguments.value("GetCumulativeInfo").isEmpty());

    // Changes the record held by the open window, not the database row. The next choice sees it at
    // once, so the choice reads the window's current data.
    f.document().side(1).setValue(0, "MedicalType", "14");
    EXPECT_EQ(f.ChoosePrintFormat(), DisReceipt);
    ASSERT_TRUE(f.receipt().settlementData());
    EXPECT_EQ(f.receipt().settlementData()->value("setlinfo").toMap().value("hifp_pay").toInt(), 12);
    // The module is asked once, with the person code and the settlement time taken from the
    // record.
    EXPECT_EQ(fake.script.arguments.value("GetCumulativeInfo"), QStringList{"P9|2026-12-01 09:30:00"});
    ASSERT_TRUE(f.receipt().cumulative());
    EXPECT_EQ(f.receipt().cumulative()->value("yearly").toInt(), 300);

    // Another vendor reads neither.
    dm->Settings.InsuranceVendor = "银海";
    // The format depends on the record and the formats that are set, not on the vendor. Choosing
    // again also drops the settlement data and totals left by the previous choice, so one print
    // cannot show values from an earlier one.
    EXPECT_EQ(f.ChoosePrintFormat(), DisReceipt);
    EXPECT_FALSE(f.receipt().settlementData());
    EXPECT_FALSE(f.receipt().cumulative());
}

// The receipt's own variables, one table over the sale's rows.
TEST_P(TillReceiptTest, ReceiptVariables)
{
    const Rows rows(conn());
    ReceiptState s = state(rows);
    s.rowsPerPage = 7;
    s.settlementData = QVariantMap{
        {"setlinfo", QVariantMap{{"medfee_sumamt", 100.5}, {"inscp_scp_amt", 80}, {"hifp_pay", 60}, {"psn_name", "王五"}}}};
    s.cumulative = QVariantMap{{"hifp_sum", 1234.5}};
    const TillReceiptValues v(s);
    auto value = [&v](const char* name, int line = 0) {
        const auto answer = v.Value(QString::fromUtf8(name), line);
        return answer ? answer->toString() : QStringLiteral("<none>");
    };
    const struct {
        const char* name;
        int line;
        const char* expected;
    } cases[] = {
        {"AllRows", 0, "7"},
        {"CurrentXJ", 0, "28"},  // 1 .. 7
        {"CurrentXJ", 8, "17"},  // 8 + 9
        {"BDZ", 0, "6"},
        {"KDZ", 0, "39"},
        {"TraceCode", 0, "81000000000000000001\r81000000000000000002\r"},
        {"TraceCode", 2, ""},
        {"TraceCode", 8, ""},  // no UID: none of the sale's codes
        {"TraceCodex", 0, "81000000000000000001\r81000000000000000002\r82000000000000000003\r"},
        {"HYKH", 0, "C-FIRST"},
        {"SFXM", 0, "西药 中成药 "},
        {"SFXM#HH", 0, "西药 \r中成药 \r"},  // the till's printer takes CR
        {"HJ#02", 0, "20"},
        {"JSFS#xj", 0, "30"},
        {"JSFS#YB", 0, "15"},
        {"JSFS#KA", 0, "0"},
        {"YB#GRZHXFQYE", 0, "135.5"},
        {"YB#PersonCode", 0, "P9"},
        {"YB#Status", 0, "1"},
        {"YB#NoSuchColumn", 0, ""},
        {"YB#PersonType", 0, "11"},  // no BM_RYLB row: the code itself
        {"YB#FL", 0, ""},          // nor an insurance catalogue row
        {"setlinfo#out_amt", 0, "20.5"},
        {"setlinfo#hifp_pay1", 0, "60"},
        {"setlinfo#hifp_pay2", 0, ""},
        {"setlinfo#psn_name", 0, "王五"},
        {"setlinfo#no_member", 0, ""},
        {"accinfo#hifp_sum", 0, "1234.5"},
        {"accinfo#missing", 0, ""},
        {"DX", 0, "肆拾伍元整"},
        {"NOT_A_VALUE", 0, "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value(c.name, c.line), QString::fromUtf8(c.expected)) << c.name << " line " << c.line;
    // Names padded to the longest in GBK bytes (中成药: 6).
    EXPECT_EQ(value("SFXM#JE"), QStringLiteral("西药   ") + QString::asprintf("%12.2f", 25.0) + "\r" +
                                    QStringLiteral("中成药 ") + QString::asprintf("%12.2f", 20.0) + "\r");

    // The person type's name, once the set has it.
    sql("insert into BM_RYLB (BM, MC, QY_FLAG) values ('11', :mc, 'T')", {{"mc", QStringLiteral("在职职工")}});
    // The same TillReceiptValues answered "11" before the insert, so a name that was not found
    // must not be remembered for later calls.
    EXPECT_EQ(value("YB#PersonType"), QStringLiteral("在职职工"));

    // Another medical type moves the fund's payment to the second variable.
    RowSet other(conn());
    // The set is opened after the update so that it carries type 14. The copied state t differs
    // from s only in this pointer.
    sql("update YB_JSXX set MedicalType='14'");
    other.Open("select * from YB_JSXX where DJLX='XSD' and DJID='R1'");
    ReceiptState t = s;
    t.insurance = &other;
    const TillReceiptValues w(t);
    // The variable that does not apply differs between the two types: for 41 the second is empty,
    // while for 14 the first is "0".
    EXPECT_EQ(w.Value("setlinfo#hifp_pay1", 0)->toString(), "0");
    EXPECT_EQ(w.Value("setlinfo#hifp_pay2", 0)->toString(), "60");

    // Without settlement data, or without its setlinfo object, every setlinfo# is "0"; without
    // the yearly totals every accinfo# is "0"; a card read with the customer wins over HY_CARD.
    for (const std::optional<QVariantMap>& data : {std::optional<QVariantMap>(), std::optional(QVariantMap{{"x", 1}})}) {
        // Two kinds of absence are run through the same checks: no settlement data at all, and an
        // object without a setlinfo entry. Both give "0", unlike a missing key inside setlinfo,
        // which gives an empty string.
        ReceiptState n = state(rows);
        n.settlementData = data;
        n.cardNumber = "C-READ";
        const TillReceiptValues none(n);
        EXPECT_EQ(none.Value("setlinfo#psn_name", 0)->toString(), "0");
        EXPECT_EQ(none.Value("setlinfo#out_amt", 0)->toString(), "0");
        EXPECT_EQ(none.Value("accinfo#hifp_sum", 0)->toString(), "0");
        EXPECT_EQ(none.Value("HYKH", 0)->toString(), "C-READ");
    }
}

// The settlement data is parsed only as a JSON object.
TEST_P(TillReceiptTest, SettlementDataParsing)
{
    EXPECT_FALSE(ParseSettlementData(""));
    EXPECT_FALSE(ParseSettlementData("not json"));
    // This is valid JSON, but its root is an array, so there is no map to return.
    EXPECT_FALSE(ParseSettlementData("[1,2]"));
    const auto data = ParseSettlementData(R"({"setlinfo":{"psn_no":"P9"}})");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->value("setlinfo").toMap().value("psn_no").toString(), "P9");
}

// A ticket layout prints once per copy: the bytes of two copies are the bytes of one, twice.
TEST_P(TillReceiptTest, TicketPrintsOncePerCopyByteForByte)
{
    // The ticket port is mapped to an ordinary file, whose content after one copy becomes the
    // reference for the two-copy run.
    dm->IniDefault->WriteString("Ports", "LPT2", dir.filePath("one.out"));
    ticketLayout("XSD_POS", "LPT2", 0);
    QByteArray one;
    {
        auto w = till();
        EXPECT_EQ(w->sale().receipt().format(PosReceipt).copies, 1);
        w->sale().PrintSale();
        QFile out(dir.filePath("one.out"));
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        one = out.readAll();
    }
    ASSERT_FALSE(one.isEmpty());
    const QString text = QStringDecoder("GBK").decode(one);
    EXPECT_TRUE(text.contains("小票 甲会员")) << text.toStdString();
    // 阿莫西林 stands on the five odd lines, so the whole sale is on the ticket and not just the first
    // 7 rows.
    EXPECT_EQ(text.count("阿莫西林"), 5);

    // A FIFO collects everything written to it in order, even if the port is opened anew for each
    // copy, where an ordinary file could be overwritten by the second one.
    const QString fifo = dir.filePath("lpt1");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    // The reading end is opened before the print, because opening a FIFO for writing normally
    // blocks until there is a reader. O_NONBLOCK lets this open return although nobody is writing
    // yet. Nothing is read until the print has returned, so both copies must fit in the pipe's
    // buffer.
    const int reader = ::open(fifo.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    dm->IniDefault->WriteString("Ports", "LPT1", fifo);
    ticketLayout("XSD_POS", "LPT1", 2);
    auto w = till();
    EXPECT_EQ(w->sale().receipt().format(PosReceipt).copies, 2);
    prompter.clear();
    // This run goes through the print button's handler instead of PrintSale. The prompter was
    // cleared just before, so the count below covers this print alone.
    w->sale().btDYClick();
    QByteArray sent;
    char buffer[4096];
    // Ends on 0, when the writer has closed and the pipe is empty, or on -1, when a non-blocking
    // read finds no data.
    for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;)
        sent.append(buffer, got);
    ::close(reader);
    EXPECT_EQ(sent, one + one);
    EXPECT_EQ(prompter.count(), 0);
}

// A report template prints to the run's printer (a PDF here) with the receipt's variables: the
// card, and the page subtotal of JE at the format's rows per page.
TEST_P(TillReceiptTest, TemplateToPdfWithPageSubtotals)
{
    report::ReportTemplate t;
    t.datasets = {"SQL_ZB", "SQL_MX"};
    // Builds a band holding a single text object. Only the data band names a dataset, which makes
    // it repeat for each sale line.
    auto band = [](report::BandKind kind, const QString& text, const QString& dataset = {}) {
        report::Band b;
        b.kind = kind;
        b.height = 8;
        b.dataset = dataset;
        report::ReportObject o;
        o.rect = QRectF(0, 0, 150, 7);
        o.text = text;
        b.objects << o;
        return b;
    };
    t.bands << band(report::BandKind::Title, "会员卡 [HYKH]")
            << band(report::BandKind::MasterData, "[SQL_MX.\"YPMC\"] [SQL_MX.\"JE\"]", "SQL_MX")
            << band(report::BandKind::PageFooter, "本页小计 [CurrentXJ] 每页[AllRows]行");
    report::TemplateStore::SaveFile(dir.filePath("pos.frf"), t);
    // Five rows per page is deliberately different from the default of 7, so the subtotals prove
    // that the format's own number is used. The 0 for copies counts as one, so the PDF holds a
    // single copy.
    ownFormat("XSD_POS", dir.filePath("pos.frf"), 5, 0);
    auto w = till();
    w->sale().PrintSale();
    const QString pdf = dir.filePath("out.pdf");
    ASSERT_TRUE(QFile::exists(pdf));
    const QStringList pages = testkit::PdfPageTexts(pdf);
    // Nine lines at five per page fill one page and leave four lines for the second. The page
    // footer is evaluated for each page, so the subtotal starts again there.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("会员卡 C-FIRST")) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains("本页小计 15 每页5行")) << pages[0].toStdString();  // 1 .. 5
    EXPECT_TRUE(pages[1].contains("本页小计 30 每页5行")) << pages[1].toStdString();  // 6 .. 9
}

// The province message goes on a worker thread with the record's six values copied, only after
// an XSD_DIS print on the national platform.
TEST_P(TillReceiptTest, ProvinceMessageAfterTheChronicIllnessFormat)
{
    testkit::FakeInsurance fake(insurance::kNational);
    dm->Settings.InsuranceVendor = insurance::kNational;
    dm->StartInsuranceModule();
    // Must come before the window is opened, since the window loads the record then. Type 14 with
    // XSD_DIS set selects the format that triggers the message.
    sql("update YB_JSXX set MedicalType='14'");
    report::TemplateStore::SaveFile(dir.filePath("dis.frf"), report::ReportTemplate());
    ownFormat("XSD_DIS", dir.filePath("dis.frf"), 0, 0);
    // Both formats use the same empty template, so the two prints below differ in the chosen
    // format and not in what they print.
    ownFormat("XSD_POS", dir.filePath("dis.frf"), 0, 0);
    auto w = till();
    // The fake's arguments are filled from the worker thread, so they are read under its mutex and
    // returned as a copy.
    auto sentYH03 = [&fake] {
        const QMutexLocker lock(fake.script.mutex.get());
        return fake.script.arguments.value("SendYH03");
    };
    w->sale().PrintSale();
    // The print can return before the worker has delivered the message, so the test polls for up
    // to five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(sentYH03().size(), 1, 5000);
    // The values are region, area, visit number, settlement number, person code and medical type,
    // in that order.
    EXPECT_EQ(sentYH03().first(), "R-42|A-42|V-1|S-1|P9|14");

    // The plain format sends nothing.
    sql("update YB_JSXX set Status='0'");
    auto plain = till();
    plain->sale().PrintSale();
    // Absence cannot be polled for, so a stray message gets 200 ms to arrive. The count is the
    // fake's running total and must stay at the 1 from the first print.
    QTest::qWait(200);
    EXPECT_EQ(sentYH03().size(), 1);
}

// Hot key 421 sets up the chosen ticket's format and loads that one again: the insurance format
// set there chooses itself at once.
TEST_P(TillReceiptTest, FormatSetupReloadsItsFormat)
{
    report::TemplateStore::SaveFile(dir.filePath("med.frf"), report::ReportTemplate());
    auto w = till();
    TTillSaleFrame& f = w->sale();
    ASSERT_FALSE(f.receipt().format(MedReceipt).isSet());
    // Handlers for modal dialogs are registered before the command, because RunCommand does not
    // return until the dialogs are closed. The inner handler is registered before the first dialog
    // is accepted, since accepting it is what brings up the setup dialog.
    testkit::onNextModal([this](QWidget* d) {
        d->findChild<QComboBox*>("ComboBox_Kind")->setCurrentIndex(1);
        testkit::onNextModal([this](QWidget* setup) {
            auto* form = qobject_cast<TFormPrintFormat_ALL*>(setup);
            ASSERT_NE(form, nullptr);
            form->Edit_FileName->setText(dir.filePath("med.frf"));
            // The dialog is closed with reject, yet the format is set afterwards: the file name
            // takes effect without an accept.
            form->reject();
        });
        static_cast<QDialog*>(d)->accept();
    });
    f.RunCommand(421);
    EXPECT_TRUE(f.receipt().format(MedReceipt).isSet());
    // No row count was entered, so the default of 7 applies. R1 is settled with type 41, so the
    // choice moves to XSD_MED in the window that is already open.
    EXPECT_EQ(f.receipt().format(MedReceipt).rows, 7);
    EXPECT_EQ(f.ChoosePrintFormat(), MedReceipt);
}

// The till's national calls go to the configured module; without one each answers as a module
// that offers nothing.
TEST_P(TillReceiptTest, NationalCallsWithAndWithoutAModule)
{
    const Rows rows(conn());
    const QVariantMap record{{"PersonCode", "P9"}, {"BusinessSequence", "B-7"}};
    // Makes the five calls in a fixed order, which the list of recorded calls below depends on.
    // Four return a number that goes into the answer; NotifyEcSettle returns nothing and shows up
    // only in that list.
    auto callAll = [&](QVariantMap& totals) {
        SettlementOutcome out;
        QStringList answers;
        answers << QString::number(national::Settle(*dm, nullptr, rows.header, rows.lines, record, out))
                << QString::number(national::ReverseTrans(*dm, nullptr, record, "B-7"))
                << QString::number(national::RxSaleUpload(*dm, nullptr, "RX-1", "CHK-1", rows.header, rows.lines))
                << QString::number(national::GetCumulativeInfo(*dm, nullptr, "P9", "2026-12-01", totals));
        national::NotifyEcSettle(*dm, nullptr, rows.header, record);
        return answers.join(',') + ' ' + out.SettlementNumber;
    };
    // The stale entry proves that GetCumulativeInfo empties the map even when no module is there
    // to fill it.
    QVariantMap totals{{"stale", 1}};
    // The trailing blank is followed by the settlement number, which stays empty without a module.
    EXPECT_EQ(callAll(totals), "0,0,0,0 ");
    EXPECT_TRUE(totals.isEmpty());

    testkit::FakeInsurance fake(insurance::kNational);
    fake.script.outcome.SettlementNumber = "S-9";
    fake.script.cumulative = {{"yearly", 3}};
    dm->Settings.InsuranceVendor = insurance::kNational;
    dm->StartInsuranceModule();
    EXPECT_EQ(callAll(totals), "1,1,1,1 S-9");
    // ReverseTrans reaches the module under the name ReverseSettlement; the other calls keep their
    // names.
    EXPECT_EQ(fake.script.calls,
              (QStringList{"Settle", "ReverseSettlement", "RxSaleUpload", "GetCumulativeInfo", "NotifyEcSettle"}));
    EXPECT_EQ(fake.script.arguments.value("RxSaleUpload"), QStringList{"RX-1|CHK-1"});
    EXPECT_EQ(totals.value("yearly").toInt(), 3);
}

// A TEST_P runs only through an instantiation. Googletest applies one to all tests of the suite,
// including the one defined below it.
INSTANTIATE_BOTH_KINDS(TillReceiptTest);

// A new set with nothing chosen or published: the administrator's 打印 of an approved sale prints
// the plain receipt as it ships (no preview), and Ctrl+F5 reprints it; an insurance sale prints
// with the plain receipt while no insurance format is chosen.
TEST_P(TillReceiptTest, ANewSetPrintsAndReprintsTheShippedReceipt)
{
    dm->LoginName = "admin";
    auto w = till();
    w->show();
    TTillSaleFrame& f = w->sale();
    ASSERT_TRUE(f.document().approved());
    EXPECT_TRUE(f.receipt().format(PosReceipt).isSet());
    // R1's record is settled with type 41, so the missing XSD_MED format is what sends this sale
    // to the plain receipt.
    EXPECT_FALSE(f.receipt().format(MedReceipt).isSet());
    const QString pdf = dir.filePath("out.pdf");
    for (const char* how : {"打印", "Ctrl+F5"}) {
        SCOPED_TRACE(how);
        // Removed on each round, so that the file found afterwards can only come from the way of
        // printing under test.
        QFile::remove(pdf);
        prompter.clear();
        if (QString::fromUtf8(how) == QStringLiteral("打印")) {
            // click() does nothing on a disabled button, so this also proves that the button is
            // enabled for this sale, which calling its handler directly would not.
            f.btDY->click();
        } else {
            // The key goes to the grid with the focus on it, so the shortcut has to work from
            // where the operator edits lines.
            f.grid().view()->setFocus();
            QTest::keyClick(f.grid().view(), Qt::Key_F5, Qt::ControlModifier);
        }
        EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
        ASSERT_TRUE(QFile::exists(pdf));
        // The pages are joined so that the checks do not depend on where the receipt breaks.
        const QString text = testkit::PdfPageTexts(pdf).join('\n');
        EXPECT_TRUE(text.contains(QStringLiteral("普通药店购药"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("单据编号：R1")));
        EXPECT_TRUE(text.contains(QStringLiteral("板蓝根")));
    }
}
