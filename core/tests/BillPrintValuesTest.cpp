/*
 * Checks what a printed document gets from BillPrintValues: fixed variables, sums over the lines,
 * database lookups and table references. The fixture seeds a database and builds one header row
 * and three lines. A test then asks GetBillPrintValue for a name on a line, or gives Callback() to
 * a ReportEngine beside the header and line datasets and reads the result back. The text "empty"
 * leaves a name to the engine, while an empty string prints blank, and many expectations rest on
 * that difference. Seeded numbers and expected texts are coupled, so a change to one row can shift
 * several results.
 */
#include "db/RowSet.h"
#include "docs/AmountInWords.h"
#include "print/BillPrintValues.h"
#include "print/ReportVariables.h"
#include "print/PrintFormat.h"
#include "print/ShippedFormats.h"
#include "print/TemplateStore.h"
#include "DocumentRows.h"
#include "PdfText.h"
#include "TestDatabase.h"

#include <QTemporaryDir>

namespace {

using testkit::FillRows;

// A member K1 with a balance, a card, a category and a level; stock of Y1 in two batches; a
// department, an employee and the system row with secrets beside the columns a print may show.
class BillPrintValuesTest : public testkit::BothKinds {
protected:
    BillPrintValuesTest() : BothKinds(testkit::Contents::BaseData) {}

    // The row sets are built here and not in the constructor because they need conn(). The seeded
    // codes must agree with the header and lines below, since the lookups go from those codes to
    // these tables.
    void prepare() override
    {
        // QZ_PRIOR and CZ_PRIOR start from these two balances and take the header's WJS 20 and HJ
        // 50 off them: 120.5 - 20 = 100.5 and 300 - 50 = 250.
        sql("INSERT INTO BM_WLDW (BM, MC, WLYE, CARD_YE, LB, HYJB) VALUES ('K1', '张三', 120.5, 300, 'L1', 'J1')");
        sql("INSERT INTO BM_DWLB (BM, MC) VALUES ('L1', 'VIP客户')");
        sql("INSERT INTO BM_HYJB (BM, MC) VALUES ('J1', '金卡')");
        // Two cards, the later number stored first: the first by number is the member's.
        sql("INSERT INTO HY_CARD (CARD, KHBM, MM) VALUES ('C009', 'K1', 'hash'), ('C001', 'K1', 'hash')");
        // KCSL must give 7 + 3 = 10 for D1 and W1. The third row repeats batch B1 in W2, so a sum
        // that ignored the warehouse would give 110.
        sql("INSERT INTO KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL) VALUES ('D1', 'W1', 'Y1', 'B1', '', 7), "
            "('D1', 'W1', 'Y1', 'B2', '', 3), ('D1', 'W2', 'Y1', 'B1', '', 100)");
        // MJSL is the package size the BZSL variables divide by. Y2 has 0, which must not become a
        // division by zero.
        sql("INSERT INTO BM_YP (BM, MC, MJSL) VALUES ('Y1', '阿莫西林', 10), ('Y2', '维C', 0)");
        sql("INSERT INTO YP_PRICE (BMBM, YPBM, LSJ) VALUES ('D1', 'Y1', 12.5)");
        // app_key, app_secret and the MM and AdminPassword values below are filled on purpose: a
        // blank print then proves that the column was withheld, not that it had no content.
        sql("INSERT INTO BM_BM (BM, MC, app_key, app_secret) VALUES ('D1', '一店', 'key', 'secret'), ('D2', '二店', '', '')");
        sql("INSERT INTO BM_YG (BM, MC, MM) VALUES ('E1', '李四', 'pbkdf2$hash')");
        // An UPDATE, because the row is already there with the base data; without it this
        // statement would change nothing and TITLE would still come from the context.
        sql("UPDATE GG_XTBL SET DWJC='康宁', AdminPassword='pbkdf2$admin'");

        headerRows = std::make_unique<RowSet>(conn());
        lineRows = std::make_unique<RowSet>(conn());
        summaryRows = std::make_unique<RowSet>(conn());
        // Values follow the column order. D1 and D2 stand in DCBMBM and DRBMBM so that BM_DCBM and
        // BM_DRBM, which read the same department table, give different names.
        FillRows(header(), {{"ID", "varchar"}, {"DWBM", "varchar"}, {"BMBM", "varchar"}, {"DCBMBM", "varchar"},
                          {"DRBMBM", "varchar"}, {"JBRBM", "varchar"}, {"ID_CFD", "varchar"}, {"PJLX", "int"},
                          {"ZHJ", "numeric"}, {"ZZK", "numeric"}, {"ZSE", "numeric"}, {"YHE", "numeric"},
                          {"TJE", "numeric"}, {"WJS", "numeric"}, {"HJ", "numeric"}, {"RQ", "datetime"}, {"DJBH", "varchar"}, {"DWMC", "varchar"}},
                 {{"XSD001", "K1", "D1", "D1", "D2", "E1", "CF1", 1, 100, 5, 10, 2, 3, 20, 50,
                   QDateTime(QDate(2026, 12, 1), QTime(0, 0)), "XSD001", QStringLiteral("张三")}});
        // Each line is there for its edge cases. The first has DJ 8 against DJ_LSJ 10 and YXQX 0;
        // the second has a negative quantity, DJ_LSJ 0 and YXQX 365; the third has an item without
        // a package size, YXQX -1 and a null date.
        FillRows(lines(), {{"YPBM", "varchar"}, {"YPMC", "varchar"}, {"YPGG", "varchar"}, {"CKBM", "varchar"},
                         {"JLDW", "varchar"}, {"SL", "numeric"}, {"DJ", "numeric"}, {"DJ_LSJ", "numeric"},
                         {"JE", "numeric"}, {"ZK", "numeric"}, {"YXQX", "int"}, {"YXQZ", "datetime"}},
                 {{"Y1", "阿莫西林", "0.25g", "W1", "盒", 25, 8, 10, 200, 80, 0,
                   QDateTime(QDate(2027, 1, 31), QTime(0, 0))},
                  {"Y1", "阿莫西林", "0.25g", "W1", "盒", -25, 8, 0, -200, 95, 365,
                   QDateTime(QDate(2027, 1, 31), QTime(0, 0))},
                  {"Y2", "维C", "100片", "W1", "瓶", 7, 3, 3, 21, 100, -1, QVariant()}});
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }
    // Returned by value, so a test can change its own copy, as the cost test does with hideCost.
    // It points to the fixture's connection and must not outlive it.
    BillPrintContext context() { return BillPrintContext{&conn(), QStringLiteral("康宁"), "01", "TILL-1"}; }

    RowSet& header() { return *headerRows; }
    RowSet& lines() { return *lineRows; }
    RowSet& summary() { return *summaryRows; }

    // Null until prepare() has run, so the accessors above may be used only after that.
    std::unique_ptr<RowSet> headerRows, lineRows, summaryRows;
};

}  // namespace

// A print without a header (labels, tags): what reads the header prints empty, not as a zero total
// or a lookup of nothing; what reads the lines, the set or nothing prints as on a document; names
// the routine does not supply stay "empty".
TEST_P(BillPrintValuesTest, WithoutAHeader)
{
    RowSet none(conn());
    // The row set was never opened and the row is -1, which is how a print without a header is
    // expressed. The title is empty too, so TITLE is the company name alone.
    const BillPrintValues values(context(), none, -1, &lines(), QString(), 0);
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"PJLX", ""},          {"ZQHJ", ""},           {"LSJHJ", ""},     {"ZK_ADD_TJ", ""},       {"QZ_ALL", ""},
        {"QZ_PRIOR", ""},      {"CZ_PRIOR", ""},       {"HYKH", ""},      {"DWLB", ""},            {"HYJB", ""},
        {"KCSL", ""},          {"SQL_ZB.\"ID\"", ""},  {"BM_WLDW.\"MC\"", ""}, {"BM_BM.\"MC\"", ""}, {"YP_PRICE.\"LSJ\"", ""},
        {"BM_YG.\"MC\"", ""},  {"CFD_ZB.\"ID\"", ""},
        {"TITLE", "康宁"},     {"CZYBM", "01"},        {"RECORDCOUNT", "3"}, {"PMGG", "阿莫西林0.25g"},
        {"BZSL_DW", "2件5盒"}, {"BM_YP.\"MC\"", "阿莫西林"}, {"GG_XTBL.\"DWJC\"", "康宁"},
        {"SQL_MX.\"YPMC\"", "empty"}, {"NOSUCH", "empty"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(values.GetBillPrintValue(QString::fromUtf8(c.name), 0), QString::fromUtf8(c.expected)) << c.name;
}

// Covers the fixed names in one table. Mixed spellings such as dxje, Dx and kcsl show that case
// does not matter.
TEST_P(BillPrintValuesTest, FixedVariablesAndLookups)
{
    const BillPrintValues values(context(), header(), 0, &lines(), QStringLiteral("销售出库单"), 1234.5);
    // Worked from the seeded rows: ZK_ADD_TJ is ZZK 5 + TJE 3 = 8. On the first line HY_ZKL is 8 /
    // 10 = 80 percent and HY_ZKE is (10 - 8) x 25 = 50. A quantity of 25 with package size 10
    // splits into 2 whole and 5 loose. BZSLHJ adds the split of the three lines: 2 - 2 + 0 = 0
    // whole and 5 - 5 + 7 = 7 loose.
    const struct {
        const char* name;
        int line;
        const char* expected;
    } cases[] = {
        {"TITLE", 0, "康宁销售出库单"},
        {"dxje", 0, "合计：壹仟贰佰叁拾肆元伍角整 ￥1234.50"},
        {"Dx", 0, "壹仟贰佰叁拾肆元伍角整"},
        {"JQH", 0, "TILL-1"},
        {"CZYBM", 0, "01"},
        {"RECORDCOUNT", 0, "3"},
        {"PJLX", 0, "普通发票"},
        {"PMGG", 0, "阿莫西林0.25g"},
        {"YXQZ", 0, "长期"},        // no shelf life, whatever the date says
        {"YXQZ", 1, "2027-01-31"},
        {"YXQZ", 2, "empty"},       // a negative shelf life is left to the engine
        {"ZQHJ", 0, "105"},
        {"YJHJ", 0, "105"},
        {"LSJHJ", 0, "92"},
        {"ZK_ADD_TJ", 0, "8"},
        {"HY_ZKL", 0, "80"},
        {"HY_ZKL", 1, "95"},        // no retail price: the line's discount
        {"HY_ZKE", 0, "50"},
        {"QZ_ALL", 0, "120.5"},
        {"QZ_PRIOR", 0, "100.5"},
        {"CZ_ALL", 0, "300"},
        {"CZ_PRIOR", 0, "250"},
        {"HYKH", 0, "C001"},
        {"DWLB", 0, "VIP客户"},
        {"HYJB", 0, "金卡"},
        {"kcsl", 0, "10"},          // both batches of that warehouse only
        {"BZSL_JS", 0, "2"},
        {"BZSL_SS", 0, "5"},
        {"BZSL_DW", 0, "2件5盒"},
        {"BZSL_JS", 1, "-2"},       // truncated toward zero
        {"BZSL_SS", 1, "-5"},
        {"BZSL_DW", 2, "0件7瓶"},   // no package size: all loose
        {"BZSLHJ", 1, "整件数合计:0  散装数合计:7"},
        {"PAGE#", 0, "empty"},
        {"NOSUCH", 0, "empty"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(values.GetBillPrintValue(QString::fromUtf8(c.name), c.line), QString::fromUtf8(c.expected))
            << c.name << " line " << c.line;
    // NOW has no fixed text to compare with, so it is only checked for not being blank.
    EXPECT_FALSE(values.GetBillPrintValue("NOW", 0).isEmpty());

    // Without lines every line variable is the engine's.
    const BillPrintValues noLines(context(), header(), 0, nullptr, QStringLiteral("充值单"), 0);
    // A null line set differs from a missing header: these names give "empty" here, whereas header
    // names without a header give a blank.
    for (const char* name : {"PMGG", "RECORDCOUNT", "BZSLHJ", "KCSL", "BM_YP.\"MC\""})
        EXPECT_EQ(noLines.GetBillPrintValue(name, 0), "empty") << name;
    // The amount does not depend on lines. For zero the words are still written out, but nothing
    // follows the currency sign.
    EXPECT_EQ(noLines.GetBillPrintValue("DXJE", 0), QStringLiteral("合计：零元整 ￥"));
}

// Table references have three outcomes: the value, a blank for a known table whose column is
// secret, uncatalogued or unavailable, and "empty" for a reference that is not accepted at all,
// such as an unknown table or a column without quotes.
TEST_P(BillPrintValuesTest, TableReferencesPrintCataloguedColumnsOnlyAndNoSecrets)
{
    const BillPrintValues values(context(), header(), 0, &lines(), QString(), 0);
    // Table and column match in any case, and this holds for the secret columns too: APP_SECRET is
    // withheld just as app_key is.
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"SQL_ZB.\"ID\"", "XSD001"},
        {"sql_zb.\"rq\"", "2026-12-01"},
        {"SQL_ZB.\"NOSUCH\"", "empty"},
        {"SQL_MX.\"YPMC\"", "empty"},  // the engine's own line dataset
        {"BM_WLDW.\"MC\"", "张三"},
        {"bm_bm.\"mc\"", "一店"},
        {"BM_DCBM.\"MC\"", "一店"},
        {"BM_DRBM.\"MC\"", "二店"},
        {"BM_YG.\"MC\"", "李四"},
        {"BM_YP.\"MC\"", "阿莫西林"},
        {"YP_PRICE.\"LSJ\"", "12.5"},
        {"GG_XTBL.\"DWJC\"", "康宁"},
        {"BM_YG.\"MM\"", ""},
        {"GG_XTBL.\"AdminPassword\"", ""},
        {"BM_BM.\"app_key\"", ""},
        {"BM_BM.\"APP_SECRET\"", ""},
        {"BM_WLDW.\"NOSUCH\"", ""},       // not a column of the catalogue
        {"CFD_ZB.\"BZ\"", ""},            // a table this set does not have
        {"BM_WLDW.\"MC FROM BM_YG --\"", "empty"},  // no plain column name
        {"BM_WLDW.MC", "empty"},
        {"OTHER.\"MC\"", "empty"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(values.GetBillPrintValue(QString::fromUtf8(c.name), 0), QString::fromUtf8(c.expected)) << c.name;

    // The partner's code is a bound value, never SQL.
    header().setValue(0, "DWBM", "K1' OR '1'='1");
    // With the code pasted into the SQL text, the OR would match a row and print a name. The
    // header was changed after values was built, so this also shows that the row is read at the
    // time of the call.
    EXPECT_EQ(values.GetBillPrintValue("BM_WLDW.\"MC\"", 0), "");
    EXPECT_EQ(values.GetBillPrintValue("HYKH", 0), "");
    EXPECT_EQ(values.GetBillPrintValue("QZ_PRIOR", 0), "-20");  // no row: the balance counts 0
}

// Runs the whole path from template to PDF, with header fields, line fields and computed variables
// supplied by three different sources.
TEST_P(BillPrintValuesTest, AShippedTemplatePrintsTheDocumentWithItsCapitalsToPdf)
{
    QTemporaryDir dir;
    const BillPrintValues values(context(), header(), 0, &lines(), QStringLiteral("销售出库单"), 1234.5);
    report::ReportEngine engine(PrintFormats::DefaultDocumentTemplate(QStringLiteral("销售出库单")));
    // The header dataset is limited to row 0, while the line dataset takes the full row set so
    // that the template can repeat over it.
    engine.SetDataset("SQL_ZB", report::Dataset::FromRowSet(header(), 0));
    engine.SetDataset("SQL_MX", report::Dataset::FromRowSet(lines()));
    // values is declared before engine and therefore destroyed after it, so the callback's source
    // is alive for as long as the engine exists.
    engine.SetVariables(values.Callback());
    const QString path = dir.filePath("xsd.pdf");
    engine.SavePdf(path);
    // Pages are joined first, so a text counts wherever the layout has placed it.
    const QString text = testkit::PdfPageTexts(path).join('\n');
    EXPECT_TRUE(text.contains(QStringLiteral("合计：壹仟贰佰叁拾肆元伍角整 ￥1234.50"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("XSD001"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("阿莫西林"))) << text.toStdString();
}

// Without the cost right a document's print shows no price, amount, total or balance, as its window
// does not; quantities, names and the number still print.
TEST_P(BillPrintValuesTest, WithoutTheCostRightThePrintShowsNoMoney)
{
    // Prints the same document with and without the right and returns the PDF text plus nine
    // values asked for directly. Their order here must match the expected lists below.
    const auto print = [&](bool hideCost) {
        BillPrintContext c = context();
        c.hideCost = hideCost;
        const BillPrintValues values(c, header(), 0, &lines(), QStringLiteral("采购入库单"), 1234.5);
        EXPECT_EQ(values.hidesCost(), hideCost);
        report::ReportEngine engine(PrintFormats::DefaultDocumentTemplate(QStringLiteral("采购入库单")));
        // Money reaches the page by two routes, the datasets and the variable callback. Both are
        // given hideCost, because hiding in one alone would let the other still print amounts.
        engine.SetDataset("SQL_ZB", PrintDataset(header(), hideCost, 0));
        engine.SetDataset("SQL_MX", PrintDataset(lines(), hideCost));
        engine.SetVariables(values.Callback());
        QTemporaryDir dir;
        const QString path = dir.filePath("rkd.pdf");
        engine.SavePdf(path);
        return std::pair{testkit::PdfPageTexts(path).join('\n'), QStringList{
            values.GetBillPrintValue("DXJE", 0), values.GetBillPrintValue("DX", 0), values.GetBillPrintValue("ZQHJ", 0),
            values.GetBillPrintValue("LSJHJ", 0), values.GetBillPrintValue("QZ_ALL", 0),
            values.GetBillPrintValue("SQL_ZB.\"ZHJ\"", 0), values.GetBillPrintValue("SQL_MX.\"JE\"", 0),
            values.GetBillPrintValue("BM_YP.\"JJ\"", 0), values.GetBillPrintValue("BM_WLDW.\"WLYE\"", 0)}};
    };
    // Gives BM_YP."JJ" a value, so that its blank in the hidden print is a real difference from
    // the 6.5 in the shown one.
    sql("UPDATE BM_YP SET JJ=6.5 WHERE BM='Y1'");
    const auto [shown, shownValues] = print(false);
    EXPECT_TRUE(shown.contains("8.0000") && shown.contains("200.00") && shown.contains("1234.50"))
        << shown.toStdString();
    // SQL_MX."JE" is "empty" here because the engine takes it from its own line dataset; the page
    // check above shows that its 200.00 does print.
    EXPECT_EQ(shownValues, QStringList({"合计：壹仟贰佰叁拾肆元伍角整 ￥1234.50", "壹仟贰佰叁拾肆元伍角整", "105", "92",
                                         "120.5", "100", "empty", "6.5", "120.5"}));

    const auto [hidden, hiddenValues] = print(true);
    // All nine are blank, including SQL_MX."JE", which is no longer left to the engine as "empty".
    EXPECT_EQ(hiddenValues, QStringList(9, QString()));
    // These cover a unit price, line amounts, the total in figures and the start of the total in
    // words.
    for (const char* money : {"8.0000", "200.00", "1234.50", "壹仟", "21.00"})
        EXPECT_FALSE(hidden.contains(QString::fromUtf8(money))) << money << "\n" << hidden.toStdString();
    // Guards against passing on an empty page: the item name, the quantity 25.00 and the document
    // number must still be there.
    EXPECT_TRUE(hidden.contains(QStringLiteral("阿莫西林")) && hidden.contains("25.00")) << hidden.toStdString();
    EXPECT_TRUE(hidden.contains(QStringLiteral("单据编号：XSD001"))) << hidden.toStdString();
}

// A header date takes the template's date format.
TEST_P(BillPrintValuesTest, AHeaderDatePrintsInTheTemplatesFormat)
{
    // Asked directly, SQL_ZB."RQ" gives 2026-12-01, so the expected text below can only come from
    // the object's own dateFormat.
    const BillPrintValues values(context(), header(), 0, &lines(), QStringLiteral("销售出库单"), 0);
    // The smallest template that shows a date: one title band with one object. No PDF is needed,
    // as the prepared page items already hold the final text.
    report::ReportTemplate t;
    report::ReportObject day;
    day.rect = QRectF(0, 0, 80, 6);
    day.text = QStringLiteral("日期：[SQL_ZB.\"RQ\"]");
    day.dateFormat = QStringLiteral("yyyy年MM月dd日");
    report::Band title;
    title.kind = report::BandKind::Title;
    title.height = 6;
    title.objects = {day};
    t.bands = {title};
    report::ReportEngine engine(t);
    engine.SetDataset("SQL_ZB", report::Dataset::FromRowSet(header(), 0));
    engine.SetVariables(values.Callback());
    engine.Prepare();
    EXPECT_EQ(engine.pages()[0].items[0].text, QStringLiteral("日期：2026年12月01日"));
}

// Each shipped format, as laid down, prints the document's number from the header its window
// hands over: a row of the kind's own header table, which keeps the number in ID.
TEST_P(BillPrintValuesTest, EveryShippedFormatPrintsTheDocumentNumber)
{
    QTemporaryDir dir;
    ASSERT_EQ(PrintFormats::LayShippedFormats(dir.path()), "");
    for (const PrintFormats::ShippedFormat& f : PrintFormats::ShippedDocumentFormats()) {
        SCOPED_TRACE(f.shortName.toStdString());
        if (f.label || f.tag)
            continue;  // labels have no document header: their read-back test prints them
        RowSet head(conn());
        // The condition is never true, so this loads the table's columns without rows. The row
        // appended next then has just the fields that this kind's header table really has.
        head.Open(QStringLiteral("SELECT * FROM %1_ZB WHERE 1=0").arg(f.shortName));
        const int row = head.Append();
        const QString number = f.shortName + QStringLiteral("2026120100017");
        head.setValue(row, "ID", number);
        head.setValue(row, "RQ", QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
        // Loads the file that was laid down on disk, not a built-in default, so the folder layout
        // and the saved form of the template are tested as well.
        const QString file = PrintFormats::FamilyFolder(dir.path(), PrintFormats::Family::Bill) + f.fullName + '/' +
                             f.fileName();
        report::ReportEngine engine(report::TemplateStore::LoadFile(file));
        const BillPrintValues values(context(), head, 0, &lines(), f.fullName, 0);
        engine.SetDataset("SQL_ZB", report::Dataset::FromRowSet(head, 0));
        engine.SetDataset("SQL_MX", report::Dataset::FromRowSet(lines()));
        engine.SetVariables(values.Callback());
        const QString path = dir.filePath(f.shortName + ".pdf");
        engine.SavePdf(path);
        const QString text = testkit::PdfPageTexts(path).join('\n');
        // The caption depends on the kind, with prescription tested before voucher. Checking
        // caption and number together rejects a number that appears elsewhere on the page.
        const QString label = f.prescription ? QStringLiteral("处方单号：")
                              : f.voucher    ? QStringLiteral("凭证编号：")
                                             : QStringLiteral("单据编号：");
        EXPECT_TRUE(text.contains(label + number)) << text.toStdString();
    }
}

// A receipt's and a payment's source lines name each document's kind by its format's name and
// keep a whole document number on one line.
TEST_P(BillPrintValuesTest, ASourceLineNamesItsDocumentKindAndKeepsItsNumberWhole)
{
    QTemporaryDir dir;
    for (const char* kind : {"SKD", "FKD"}) {
        SCOPED_TRACE(kind);
        const QString id = QString::fromLatin1(kind) + "202612010001";
        // A table name cannot be a bound parameter, so it is put in from the fixed list above,
        // while the values are bound.
        db::exec(conn(), QStringLiteral("INSERT INTO %1_ZB (ID) VALUES (:id)").arg(kind), {{"id", id}});
        // This local array hides the fixture's lines() inside the loop; the printed lines come
        // from the sources row set instead.
        const struct {
            int xh;
            const char* kind;
            const char* number;
        } lines[] = {{1, "XSD", "XSD2026120100017"}, {2, "THD", "THD2026120100018"}};
        for (const auto& l : lines)
            db::exec(conn(),
                     QStringLiteral("INSERT INTO %1_MX (ID, XH, DJLX, DJID, DJRQ, XJS) VALUES (:id, :xh, :lx, :dj, :rq, 12.5)")
                         .arg(kind),
                     {{"id", id}, {"xh", l.xh}, {"lx", l.kind}, {"dj", l.number},
                      {"rq", QDateTime(QDate(2026, 12, 1), QTime(0, 0))}});
        RowSet head(conn()), sources(conn());
        head.Open(QStringLiteral("SELECT * FROM %1_ZB WHERE ID=:id").arg(kind), {{"id", id}});
        sources.Open(QStringLiteral("SELECT * FROM %1_MX WHERE ID=:id ORDER BY XH").arg(kind), {{"id", id}});
        const PrintFormats::ShippedFormat* f = PrintFormats::FindShippedFormat(kind);
        // Stops here if the kind has no shipped format, because the pointer is dereferenced right
        // below.
        ASSERT_NE(f, nullptr);
        report::ReportEngine engine(PrintFormats::DefaultDocumentTemplate(f->fullName));
        const BillPrintValues values(context(), head, 0, &sources, f->fullName, 25);
        engine.SetDataset("SQL_ZB", PrintDataset(head, false, 0));
        engine.SetDataset("SQL_MX", PrintDataset(sources, false));
        engine.SetVariables(values.Callback());
        const QString path = dir.filePath(QString::fromLatin1(kind) + ".pdf");
        engine.SavePdf(path);
        const QStringList text = testkit::PdfPageTexts(path).join('\n').split('\n');
        // Returns the first text line holding the number, with runs of spaces between columns
        // reduced to one. If the number was wrapped over two lines nothing matches, and the empty
        // result fails the startsWith check.
        const auto lineWith = [&](const char* number) {
            for (const QString& line : text)
                if (line.contains(QString::fromLatin1(number)))
                    return line.simplified();
            return QString();
        };
        EXPECT_TRUE(lineWith("XSD2026120100017").startsWith(QStringLiteral("销售出库单 XSD2026120100017 2026-12-01")))
            << text.join('\n').toStdString();
        EXPECT_TRUE(lineWith("THD2026120100018").startsWith(QStringLiteral("采购退货单 THD2026120100018 2026-12-01")))
            << text.join('\n').toStdString();
    }
}

// Checks which format name becomes the summary. A partner name is added in brackets, without one
// the brackets go too, and a call replaces the earlier text instead of adding to it.
TEST_P(BillPrintValuesTest, FillBillSummaryTakesTheFirstFormatOfTheKind)
{
    // The shipped XSD row (ID 8) comes before a later kind that starts the same.
    sql("INSERT INTO GG_PZ (ID, ShortName, FullName) VALUES (30, 'XSD_PF', '零售单'), (40, 'X_D', '下划线单')");
    FillRows(summary(), {{"ZY", "varchar"}}, {{"as typed"}});
    EXPECT_TRUE(FillBillSummary(conn(), "XSD", summary(), 0, QStringLiteral("张三")));
    EXPECT_EQ(summary().value(0, "ZY").toString(), QStringLiteral("销售出库[张三]"));
    EXPECT_TRUE(FillBillSummary(conn(), "XSD", summary(), 0, QString()));
    EXPECT_EQ(summary().value(0, "ZY").toString(), QStringLiteral("销售出库"));
    // "_" is a character like any other, and a kind without a format leaves the summary.
    summary().setValue(0, "ZY", "kept");
    // If "_" worked as a wildcard, "XS_" would match XSD and overwrite "kept".
    EXPECT_FALSE(FillBillSummary(conn(), "XS_", summary(), 0, QString()));
    EXPECT_FALSE(FillBillSummary(conn(), "QQD", summary(), 0, QString()));
    EXPECT_EQ(summary().value(0, "ZY").toString(), "kept");
}

TEST(BillPrintVariables, TheDesignerListsThem)
{
    // The list is filled by this call, so it has to come before the registered variables are read.
    RegisterBillPrintVariables();
    bool found = false;
    for (const auto& g : report::RegisteredVariables())
        if (g.heading == QStringLiteral("单据")) {
            // Without this flag the test would pass when the group is missing, since the checks
            // inside the loop would never run.
            found = true;
            EXPECT_TRUE(g.names.contains("DXJE"));
            EXPECT_TRUE(g.names.contains("BZSLHJ"));
        }
    EXPECT_TRUE(found);
}

// The TEST_P cases need this instantiation to run; the plain TEST above does not depend on it.
INSTANTIATE_BOTH_KINDS(BillPrintValuesTest);
