/*
 * Checks the purchase and order reports against a small set of documents whose sums can be worked
 * out by hand. The fixture writes master data and documents into the test database, and the first
 * three tests call the report code directly and compare whole result tables as joined strings, so
 * a changed value, column order or row order fails them. The last two drive the real windows
 * through their widgets and answer the dialogs with hooks registered before the click that opens
 * them. The tests share one data module, so rights, settings and session date set on it stay in
 * force until something sets them again. Changing an amount in the fixture means recalculating the
 * expected strings of several tests.
 */
#include "PurchaseReportForms.h"
#include "PurchaseReports.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "PdfText.h"
#include "print/ReportEngine.h"
#include "print/TablePrint.h"
#include "db/Db.h"
#include "ui/ChartForm.h"
#include "lists/QueryConditionsForm.h"
#include "ui/DataGrid.h"

#include <QBarSeries>
#include <QBarSet>
#include <QComboBox>
#include <QLineEdit>
#include <QDateEdit>
#include <QImage>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTableView>

namespace {

using namespace purchasing;

// May 2026 in departments 01 and 0101 (below 01), suppliers G1/G2, handlers E1/E2, warehouses
// K1/K2. Medicines: Y1 (category 01), Y2 (02, hidden "*"), Y3 (category 09, not in BM_YPLB), Y4
// (02, returned but not bought). Each family has an unapproved document and one of 1 June;
// R2 and O2 are dated 23:59:59 on the last day; R2's line total is not JE + SE.
class PurchaseReportsTest : public testkit::DataModuleTest {
protected:
    // The base preparation has to run first, because everything after it uses dm and the
    // connection. The window tests also rely on this session date: it is the date a new window
    // starts with and the one printed as 制表日期.
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2026, 5, 20);
        // FL holds the code of the parent, so 0101 hangs below 01. The names here differ on
        // purpose from those doc() writes into the headers ("部门01"), which shows where a report
        // takes its names from: the expected rows carry the header's name, not 总店.
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('01', '总店', '*', 0, '自营', 'T', ''), "
                         "('0101', '一店', '01', 1, '自营', 'T', '')");
        db::exec(conn(), "insert into BM_YPLB (BM, MC, FL, CC, QY_FLAG) values ('01', '西药', '*', 0, 'T'), "
                         "('02', '中药', '*', 0, 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, LB, BJ, QY_FLAG) values ('Y1', '阿莫西林', '01', '', 'T'), "
                         "('Y2', '特药', '02', '*', 'T'), ('Y3', '无类', '09', '', 'T'), ('Y4', '板蓝根', '02', '', 'T')");
        // The two edge times pin the period's upper end: 31 May 23:59:59 must count and 1 June
        // 00:00:00, one second later, must not.
        const QDateTime may3(QDate(2026, 5, 3), QTime(9, 0));
        const QDateTime lastSecond(QDate(2026, 5, 31), QTime(23, 59, 59));
        const QDateTime june(QDate(2026, 6, 1), QTime(0, 0));
        doc("RKD", "R1", may3, "0101", "G1", "E1", "T", {{"Y1", "K1", 10, 100, 13, 113}, {"Y2", "K2", 5, 50, 6.5, 56.5}});
        doc("RKD", "R2", lastSecond, "01", "G2", "E2", "T", {{"Y1", "K1", 2, 20, 2.6, 22.61}});
        // R3 and R4 differ from R1 only in approval or date and carry 1000 instead of 100, so a
        // lost filter moves the sums visibly instead of hiding in rounding.
        doc("RKD", "R3", may3, "0101", "G1", "E1", "F", {{"Y1", "K1", 100, 1000, 130, 1130}});
        doc("RKD", "R4", june, "0101", "G1", "E1", "T", {{"Y1", "K1", 100, 1000, 130, 1130}});
        // R5 is the one document with Y3, whose category has no master row. Its 10 therefore
        // counts in the other groupings but drops out of the category one. With a quantity of 1 it
        // is also one of the two lines the condition test keeps.
        doc("RKD", "R5", QDateTime(QDate(2026, 5, 12), QTime(10, 0)), "0101", "G1", "E1", "T", {{"Y3", "K1", 1, 10, 1.3, 11.3}});
        doc("THD", "T1", QDateTime(QDate(2026, 5, 20), QTime(8, 0)), "0101", "G1", "E1", "T", {{"Y1", "K1", 1, 10, 1.3, 11.3}});
        doc("THD", "T2", QDateTime(QDate(2026, 5, 20), QTime(8, 0)), "0101", "G1", "E1", "F", {{"Y1", "K1", 50, 500, 65, 565}});
        doc("THD", "T3", QDateTime(QDate(2026, 5, 21), QTime(8, 0)), "01", "G2", "E2", "T", {{"Y4", "K2", 3, 30, 3.9, 33.9}});
        // The last two numbers are the quantities arrived and not yet arrived. O2 has 0 arrived,
        // which the reports must show as an empty cell, not as "0".
        doc("DHD", "O1", may3, "0101", "G1", "E1", "T", {{"Y1", "", 10, 100, 13, 113, 4, 6}});
        doc("DHD", "O2", lastSecond, "01", "G2", "E2", "T", {{"Y2", "", 5, 50, 6.5, 56.5, 0, 5}});
        doc("DHD", "O3", may3, "0101", "G1", "E1", "F", {{"Y1", "", 100, 1, 1, 1, 1, 1}});
        doc("DHD", "O4", june, "0101", "G1", "E1", "T", {{"Y1", "", 100, 1, 1, 1, 1, 1}});
    }
    // Filled by position, so the order of the fields matters. hj is given rather than computed,
    // which lets R2 carry 22.61 although 20 + 2.6 is 22.6. yd and wd are read for order documents
    // alone and may be left out elsewhere.
    struct Line {
        const char* medicine;
        const char* warehouse;
        double sl, je, se, hj, yd = 0, wd = 0;
    };
    // Writes one header and its lines. The kind (RKD, THD or DHD) is joined into the table names,
    // since a table name can't be a bound parameter; all values are bound. Department, supplier
    // and handler names are built from their codes, so "G1" becomes "供G1" in the expected rows.
    void doc(const QString& kind, const char* id, const QDateTime& rq, const char* dept, const char* supplier,
             const char* handler, const char* approved, const QList<Line>& lines)
    {
        db::exec(conn(), "insert into " + kind + "_ZB (ID, RQ, BMBM, BMMC, DWBM, DWMC, JBRBM, JBRMC, SH) values "
                         "(:id, :rq, :bm, :bmmc, :dw, :dwmc, :jbr, :jbrmc, :sh)",
                 {{"id", id}, {"rq", rq}, {"bm", dept}, {"bmmc", QStringLiteral("部门") + dept}, {"dw", supplier},
                  {"dwmc", QStringLiteral("供") + supplier}, {"jbr", handler}, {"jbrmc", QStringLiteral("人") + handler},
                  {"sh", approved}});
        // Numbers the lines from 1 within the document and fills both NB and XH.
        int nb = 0;
        for (const Line& l : lines) {
            ++nb;
            // Order lines go into a different set of columns: arrived and open quantities instead
            // of a warehouse, which is why the order documents above pass an empty warehouse code.
            if (kind == "DHD") {
                db::exec(conn(), "insert into DHD_MX (ID, NB, XH, YPBM, SL, JE, SE, HJ, YDSL, WDSL) values "
                                 "(:id, :nb, :nb, :yp, :sl, :je, :se, :hj, :yd, :wd)",
                         {{"id", id}, {"nb", nb}, {"yp", l.medicine}, {"sl", l.sl}, {"je", l.je}, {"se", l.se},
                          {"hj", l.hj}, {"yd", l.yd}, {"wd", l.wd}});
            } else {
                db::exec(conn(), "insert into " + kind + "_MX (ID, NB, XH, YPBM, SL, JE, SE, HJ, CKBM, CKMC) values "
                                 "(:id, :nb, :nb, :yp, :sl, :je, :se, :hj, :ck, :ckmc)",
                         {{"id", id}, {"nb", nb}, {"yp", l.medicine}, {"sl", l.sl}, {"je", l.je}, {"se", l.se},
                          {"hj", l.hj}, {"ck", l.warehouse},
                          {"ckmc", QString::fromUtf8(l.warehouse) == "K1" ? QStringLiteral("一库") : QStringLiteral("二库")}});
            }
        }
    }
    // Each row as its fields joined by "|", empty cells empty.
    static QStringList rows(const ResultTable& t, const QStringList& fields)
    {
        // A null becomes an empty string while a real zero would print as "0", so the expected
        // rows can tell the two apart. Doubles go through QString::number with its default six
        // significant digits, which hides binary noise in sums such as 16.9 but would also round a
        // value like 12345.67.
        QStringList out;
        for (int r = 0; r < t.count(); ++r) {
            QStringList cells;
            for (const QString& f : fields) {
                const QVariant v = t.value(r, f);
                cells << (v.isNull() ? QString() : v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString());
            }
            out << cells.join('|');
        }
        return out;
    }
    // Leaves out four descriptive medicine columns that the fixture never fills, which keeps the
    // expected strings short. The remaining fields follow the declaration's order, and so do the
    // parts of each expected row.
    static QStringList fieldsOf(const report::LineReportDeclaration& d)
    {
        QStringList out;
        for (const ResultColumn& c : d.columns)
            if (c.field != "YPGG" && c.field != "JXMC" && c.field != "SCCJ" && c.field != "JLDW")
                out << c.field;
        return out;
    }
    // Runs one report over May 2026 straight through RunLineReport, without a window, so none of
    // the window's refusals apply. An empty grouping means a report without groups. Department and
    // category default to "%", which leaves them unrestricted.
    QStringList run(const report::LineReportDeclaration& d, const QString& grouping, const QString& dept = "%",
                    const QString& category = "%", const SqlFilter& extra = {})
    {
        const report::LineGrouping* g = d.grouping(grouping);
        // Catches a misspelt grouping name: a null result is accepted for an empty name and
        // nothing else.
        EXPECT_EQ(g == nullptr, grouping.isEmpty()) << grouping.toStdString();
        ResultTable t(conn());
        // The columns depend on the grouping, so they are added before the run fills the table.
        t.AddColumns(d.columnsFor(g));
        report::ReportScope scope;
        scope.from = QDate(2026, 5, 1);
        scope.to = QDate(2026, 5, 31);
        scope.department = dept;
        scope.extra = extra;
        report::RunLineReport(*dm, d, g, scope, category, t);
        int totals = 0;
        // Exactly one totals row is required in every run, even when no line matches.
        for (int r = 0; r < t.count(); ++r)
            totals += t.isTotalsRow(r);
        EXPECT_EQ(totals, 1);
        return rows(t, fieldsOf(d));
    }
    // The plain sum of one line column over a family's approved documents of May.
    double plainSum(const QString& kind, const QString& column)
    {
        db::Query q(conn(), "select sum(M." + column + ") from " + kind + "_ZB Z join " + kind +
                                "_MX M on Z.ID=M.ID where Z.SH='T' and Z.RQ>=:a and Z.RQ<:b");
        // The interval is half open, from 1 May 00:00 up to but not including 1 June 00:00, so the
        // last second of May needs no special treatment.
        q.bind("a", QDateTime(QDate(2026, 5, 1), QTime(0, 0)));
        q.bind("b", QDateTime(QDate(2026, 6, 1), QTime(0, 0)));
        q.exec();
        q.next();
        return q.value(0).toDouble();
    }
};

// Three triples of amount, tax and total: stock-ins, returns, net. Stock-ins are 100 + 50 + 20 +
// 10 = 180 and returns 10 + 30 = 40. The net total is 140 + 18.2 = 158.2; subtracting the line
// totals would give 203.41 - 45.2 = 158.21, so R2's odd cent shows which formula is used.
const QString kSummaryTotals = QStringLiteral("180|23.4|203.41|40|5.2|45.2|140|18.2|158.2");

}  // namespace

// Every grouping of the purchase summary: stock-ins less returns merged by key, the net total as
// net amount plus net tax, a return without purchase as its own row, zero cells empty, and the
// totals row where its code sorts (empty code first, "合计" after the dates).
TEST_P(PurchaseReportsTest, ThePurchaseSummaryNetsStockInsAndReturnsByEachGrouping)
{
    // The warehouse case asks for department 01 and still expects the full totals, so the filter
    // has to take in 0101 below it: K1 has 100 from R1, 20 from R2 and 10 from R5, together 130.
    // The category case totals 170 instead of 180, because R5's medicine belongs to a category
    // without a master row. On 21 May there is only a return, so the stock-in cells are empty and
    // the net is -30.
    const struct {
        const char* grouping;
        const char* dept;
        QStringList expected;
    } cases[] = {
        {"部门", "%",
         {QStringLiteral("|合计|") + kSummaryTotals, QStringLiteral("01|部门01|20|2.6|22.61|30|3.9|33.9|-10|-1.3|-11.3"),
          QStringLiteral("0101|部门0101|160|20.8|180.8|10|1.3|11.3|150|19.5|169.5")}},
        {"仓库", "01",
         {QStringLiteral("|合计|") + kSummaryTotals, QStringLiteral("K1|一库|130|16.9|146.91|10|1.3|11.3|120|15.6|135.6"),
          QStringLiteral("K2|二库|50|6.5|56.5|30|3.9|33.9|20|2.6|22.6")}},
        {"日期", "%",
         {"2026-05-03|2026-05-03|150|19.5|169.5||||150|19.5|169.5", "2026-05-12|2026-05-12|10|1.3|11.3||||10|1.3|11.3",
          "2026-05-20|2026-05-20||||10|1.3|11.3|-10|-1.3|-11.3", "2026-05-21|2026-05-21||||30|3.9|33.9|-30|-3.9|-33.9",
          "2026-05-31|2026-05-31|20|2.6|22.61||||20|2.6|22.6", QStringLiteral("合计||") + kSummaryTotals}},
        {"年月", "%", {"2026-05|2026-05|" + kSummaryTotals, QStringLiteral("合计||") + kSummaryTotals}},
        {"类别", "%",
         {QStringLiteral("|合计|170|22.1|192.11|40|5.2|45.2|130|16.9|146.9"),
          QStringLiteral("01|西药|120|15.6|135.61|10|1.3|11.3|110|14.3|124.3"),
          QStringLiteral("02|中药|50|6.5|56.5|30|3.9|33.9|20|2.6|22.6")}},
        {"供货商", "%",
         {QStringLiteral("|合计|") + kSummaryTotals, QStringLiteral("G1|供G1|160|20.8|180.8|10|1.3|11.3|150|19.5|169.5"),
          QStringLiteral("G2|供G2|20|2.6|22.61|30|3.9|33.9|-10|-1.3|-11.3")}},
        {"经办人", "%",
         {QStringLiteral("|合计|") + kSummaryTotals, QStringLiteral("E1|人E1|160|20.8|180.8|10|1.3|11.3|150|19.5|169.5"),
          QStringLiteral("E2|人E2|20|2.6|22.61|30|3.9|33.9|-10|-1.3|-11.3")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grouping);
        EXPECT_EQ(run(PurchaseSummaryReport(), QString::fromUtf8(c.grouping), c.dept), c.expected);
    }
    // The totals agree with plain sums over the approved lines of the period.
    EXPECT_DOUBLE_EQ(plainSum("RKD", "JE"), 180);
    // The line totals add up to 169.5 + 22.61 + 11.3 = 203.41, odd cent included.
    EXPECT_DOUBLE_EQ(plainSum("RKD", "HJ"), 203.41);
    EXPECT_DOUBLE_EQ(plainSum("THD", "JE"), 40);
}

// The details list per medicine (totals row first, its code empty); the category box takes its
// sub-categories; the order reports sum quantities arrived and not yet arrived.
TEST_P(PurchaseReportsTest, TheDetailsAndOrderReportsSumPerMedicineAndGroup)
{
    // Each row holds quantity and amount for stock-ins, returns and net. Y3 appears here in spite
    // of its unknown category, so the detail's totals stay at 180, unlike those of the category
    // summary.
    EXPECT_EQ(run(PurchaseDetailReport(), QString()),
              (QStringList{QStringLiteral("|合  计|18|180|4|40|14|140"), QStringLiteral("Y1|阿莫西林|12|120|1|10|11|110"),
                           QStringLiteral("Y2|特药|5|50|||5|50"), QStringLiteral("Y3|无类|1|10|||1|10"),
                           QStringLiteral("Y4|板蓝根|||3|30|-3|-30")}));
    // The totals row follows the filter too: 50 bought of Y2 less 30 returned of Y4 leaves 20.
    EXPECT_EQ(run(PurchaseDetailReport(), QString(), "%", "02"),
              (QStringList{QStringLiteral("|合  计|5|50|3|30|2|20"), QStringLiteral("Y2|特药|5|50|||5|50"),
                           QStringLiteral("Y4|板蓝根|||3|30|-3|-30")}));
    EXPECT_EQ(run(OrderSummaryReport(), QStringLiteral("日期")),
              (QStringList{"2026-05-03|2026-05-03|10|100|13|113|4|6", "2026-05-31|2026-05-31|5|50|6.5|56.5||5",
                           QStringLiteral("合计||15|150|19.5|169.5|4|11")}));
    // The department filter reaches downwards only: 0101 gives O1 alone, without O2 of its parent
    // 01.
    EXPECT_EQ(run(OrderSummaryReport(), QStringLiteral("部门"), "0101"),
              (QStringList{QStringLiteral("|合计|10|100|13|113|4|6"), QStringLiteral("0101|部门0101|10|100|13|113|4|6")}));
    // The extra condition is raw SQL with its own bound value and relies on the report's query
    // calling the header table Z. Only O2 belongs to G2.
    EXPECT_EQ(run(OrderSummaryReport(), QStringLiteral("供货商"), "%", "%", SqlFilter{"Z.DWBM = :g", {{"g", "G2"}}}),
              (QStringList{QStringLiteral("|合计|5|50|6.5|56.5||5"), QStringLiteral("G2|供G2|5|50|6.5|56.5||5")}));
    EXPECT_EQ(run(OrderDetailReport(), QString()),
              (QStringList{QStringLiteral("|合  计|15|150|19.5|169.5|4|11"), QStringLiteral("Y1|阿莫西林|10|100|13|113|4|6"),
                           QStringLiteral("Y2|特药|5|50|6.5|56.5||5")}));
    // Open quantities of O1 and O2 are 6 + 5 = 11; the unapproved O3 and the June O4 would each
    // add 1.
    EXPECT_DOUBLE_EQ(plainSum("DHD", "WDSL"), 11);
}

// The administrator sees everything; a limited operator only the departments and medicines the
// rights give; an operator without departments only the empty totals row.
TEST_P(PurchaseReportsTest, AnOperatorSeesOnlyWhatTheRightsAllow)
{
    // Rights are lists of quoted codes. For department 0101 the stock-ins are 10 of Y1 and 1 of
    // Y3, together 11; SEE_ALL_YP adds the 5 of the hidden Y2 and makes it 16. The totals row must
    // leave out what the operator can't see, or it would give the hidden amount away. An empty
    // department list means no access for zs but no limit for admin.
    const struct {
        const char* name;
        const char* login;
        QString others, depts;
        QStringList expected;
    } cases[] = {
        {"admin", "admin", "", "",
         {QStringLiteral("|合  计|18|180|4|40|14|140"), QStringLiteral("Y1|阿莫西林|12|120|1|10|11|110"),
          QStringLiteral("Y2|特药|5|50|||5|50"), QStringLiteral("Y3|无类|1|10|||1|10"), QStringLiteral("Y4|板蓝根|||3|30|-3|-30")}},
        {"one department, no SEE_ALL_YP", "zs", "", "'0101'",
         {QStringLiteral("|合  计|11|110|1|10|10|100"), QStringLiteral("Y1|阿莫西林|10|100|1|10|9|90"),
          QStringLiteral("Y3|无类|1|10|||1|10")}},
        {"one department with SEE_ALL_YP", "zs", "'SEE_ALL_YP'", "'0101'",
         {QStringLiteral("|合  计|16|160|1|10|15|150"), QStringLiteral("Y1|阿莫西林|10|100|1|10|9|90"),
          QStringLiteral("Y2|特药|5|50|||5|50"), QStringLiteral("Y3|无类|1|10|||1|10")}},
        {"no department", "zs", "'SEE_ALL_YP'", "", {QStringLiteral("|合  计||||||")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three values are set in every round, because dm lives on between rounds and would
        // otherwise keep the rights of the previous case.
        dm->LoginName = c.login;
        dm->OtherRights = c.others;
        dm->DeptRights = c.depts;
        EXPECT_EQ(run(PurchaseDetailReport(), QString()), c.expected);
    }
}

// The summary window: the grouping names the columns, the refusals keep the last result, the
// chart draws the net amounts without the totals row, and only the detail hides its amounts
// from an operator without the cost right.
TEST_P(PurchaseReportsTest, TheWindowsRefuseKeepAndHideAsDeclared)
{
    TFormCG101 w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("采购开单汇总表"));
    EXPECT_EQ(w.ComboBox1->currentText(), QStringLiteral("日期"));
    EXPECT_EQ(w.DateTimePicker1->date(), dm->SessionDate);
    QTableView* view = w.DBGridEh1->view();
    const int bm = w.table().rows().columnIndex("BM");
    const int mc = w.table().rows().columnIndex("MC");
    const auto title = [&](int column) { return view->model()->headerData(column, Qt::Horizontal).toString(); };
    // For dates the code and the name are the same text, as the summary's expected rows show, so
    // the name column is hidden until a grouping needs it.
    EXPECT_EQ(title(bm), QStringLiteral("日期"));
    EXPECT_TRUE(view->isColumnHidden(mc));

    // Setting the text fires the box's change signal, and that alone has to rename and show the
    // columns; no run has happened yet.
    w.ComboBox1->setCurrentText(QStringLiteral("供货商"));
    EXPECT_EQ(title(bm), QStringLiteral("供货商编码"));
    EXPECT_FALSE(view->isColumnHidden(mc));
    w.DateTimePicker1->setDate(QDate(2026, 5, 1));
    w.DateTimePicker2->setDate(QDate(2026, 5, 31));
    w.tbHZ->click();
    // The totals row plus G1 and G2. The print, chart and refusal checks below build on this
    // result, so the test stops here if it is wrong.
    ASSERT_EQ(w.table().count(), 3);
    EXPECT_EQ(w.frame->printOptions.Title, QStringLiteral("采购开单汇总表-供货商"));
    EXPECT_EQ(w.frame->printOptions.PageHeader, QStringLiteral("开单日期:2026-05-01 00:00:00至2026-05-31 23:59:59"));

    // The report's variables and the plain table, printed to PDF.
    const auto variable = [&](const char* name) {
        // A name the window doesn't know turns into an empty string, so the comparison fails with
        // a readable message instead of reading an empty optional.
        report::VariableRequest r;
        r.name = QString::fromUtf8(name);
        return w.frame->printVariables(r).value_or(QVariant()).toString();
    };
    EXPECT_EQ(variable("起始日期"), "2026-05-01 00:00:00");
    EXPECT_EQ(variable("截止日期"), "2026-05-31 23:59:59");
    EXPECT_EQ(variable("名称"), QStringLiteral("供货商"));
    EXPECT_EQ(variable("部门"), QStringLiteral("全部"));
    {
        // The directory and the files in it go away at the end of this block.
        QTemporaryDir dir;
        TablePrintOptions options = w.frame->printOptions;
        options.Title = w.frame->printTitle();
        // The same column list builds both the template and the dataset, so the two agree on what
        // is printed.
        const QList<TablePrintColumn> columns = w.frame->printColumns();
        report::ReportEngine engine(TablePrintTemplate(options, columns));
        engine.SetDataset("DATA", TablePrintDataset(*w.frame->model(), columns));
        const QString pdf = dir.filePath("summary.pdf");
        engine.SavePdf(pdf);
        const QString text = testkit::PdfPageTexts(pdf).join("\n");
        EXPECT_TRUE(text.contains(QStringLiteral("采购开单汇总表-供货商"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("开单日期:2026-05-01 00:00:00至2026-05-31 23:59:59"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("制表日期：2026-05-20"))) << text.toStdString();
        // Printed amounts have two decimals, so the net total 158.2 reads 158.20 on paper.
        EXPECT_TRUE(text.contains("158.20")) << text.toStdString();
        // pdftoppm adds the .png to the given prefix itself. At 50 dpi the short side of A4 is 210
        // / 25.4 * 50, about 413 pixels; taking the smaller side makes the check work for portrait
        // and landscape alike.
        testkit::RunTool("pdftoppm", {"-r", "50", "-png", "-singlefile", pdf, dir.filePath("page")});
        const QImage page(dir.filePath("page.png"));
        ASSERT_FALSE(page.isNull());
        EXPECT_NEAR(std::min(page.width(), page.height()), 210 / 25.4 * 50, 2) << "A4";
    }

    QList<double> bars;
    // Registered before the click, since the chart is modal and the click returns only after it
    // closes. The hook therefore has to read the bars and dismiss the dialog itself.
    testkit::onNextModal([&](QWidget* m) {
        auto* chart = qobject_cast<TFormChart*>(m);
        ASSERT_NE(chart, nullptr);
        EXPECT_TRUE(chart->windowTitle().startsWith(QStringLiteral("采购开单情况"))) << chart->windowTitle().toStdString();
        // value(0) gives null when the series has no set; the loop then reads nothing and the
        // comparison below fails cleanly.
        const QBarSet* set = chart->Series1->barSets().value(0);
        for (int i = 0; set && i < set->count(); ++i)
            bars << set->at(i);
        chart->reject();
    });
    w.tbChart->click();
    // One bar each for G1 and G2; the totals row would have added a 140.
    EXPECT_EQ(bars, (QList<double>{150, -10}));

    // Refused before anything changes: a warehouse summary under 全部, then no grouping.
    w.frame->table().Clear();
    w.tbHZ->click();
    // Snapshot of a good result. Both refusals below must leave exactly these rows in place.
    const QStringList before = rows(w.table(), {"BM", "MC", "SRJE"});
    {
        // A change of grouping normally empties the table, as checked further down. With the
        // signal blocked, the rows stay, and what happens to them is due to the refused run alone.
        const QSignalBlocker quiet(w.ComboBox1);
        w.ComboBox1->setCurrentText(QStringLiteral("仓库"));
    }
    // Drops earlier messages so that the comparison sees those of this click only.
    prompter.clear();
    w.tbHZ->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请选择[部门]！")});
    EXPECT_EQ(rows(w.table(), {"BM", "MC", "SRJE"}), before);
    {
        const QSignalBlocker quiet(w.ComboBox1);
        w.ComboBox1->setCurrentIndex(-1);
    }
    prompter.clear();
    w.tbHZ->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请选择[汇总方式]！")});
    EXPECT_EQ(rows(w.table(), {"BM", "MC", "SRJE"}), before);

    // This time the signal gets through. Choosing 年月 empties the table and sets the period to the
    // first ten days of the month, which moves the end date from 31 May to 10 May.
    w.ComboBox1->setCurrentText(QStringLiteral("年月"));
    EXPECT_EQ(w.table().count(), 0) << "a new grouping empties the result";
    EXPECT_EQ(w.ComboBox_sd->currentText(), QStringLiteral("上旬"));
    EXPECT_EQ(w.DateTimePicker2->date(), QDate(2026, 5, 10));

    // Cost columns per window.
    dm->Settings.HideCost = true;
    TFormCG101 summary(nullptr, *dm);
    const int srje = summary.table().rows().columnIndex("SRJE");
    EXPECT_FALSE(summary.DBGridEh1->view()->isColumnHidden(srje));
    TFormCG102 detail(nullptr, *dm);
    detail.tbHZ->click();
    for (const char* f : {"RKJE", "THJE", "SRJE"})
        EXPECT_TRUE(detail.DBGridEh1->view()->isColumnHidden(detail.table().rows().columnIndex(f))) << f;
    EXPECT_FALSE(detail.DBGridEh1->view()->isColumnHidden(detail.table().rows().columnIndex("RKSL")));
    TFormCG002 orders(nullptr, *dm);
    orders.tbHZ->click();
    for (const char* f : {"DHJE", "DHSE", "DHHJ"})
        EXPECT_TRUE(orders.DBGridEh1->view()->isColumnHidden(orders.table().rows().columnIndex(f))) << f;
    TFormCG001 orderSummary(nullptr, *dm);
    EXPECT_FALSE(orderSummary.DBGridEh1->view()->isColumnHidden(orderSummary.table().rows().columnIndex("DHJE")));
}

// 条件: the dialog's condition over the line goes into both reads from the next run on; a cancel
// keeps the last one, an empty confirmation removes it.
TEST_P(PurchaseReportsTest, TheConditionsApplyToStockInsAndReturnsAlike)
{
    // Offers the dialog for CG_101 a single item, a numeric condition on the line's quantity. It
    // is the entry that SelectItem(0) picks below.
    db::exec(conn(), "insert into GG_CXXM (BB, XH, XM, LX, Z1, Z2, ZD) values ('CG_101', 1, '数量', 'numeric', NULL, NULL, 'M.SL')");
    TFormCG101 w(nullptr, *dm);
    w.ComboBox1->setCurrentText(QStringLiteral("供货商"));
    w.DateTimePicker1->setDate(QDate(2026, 5, 1));
    w.DateTimePicker2->setDate(QDate(2026, 5, 31));
    // Opens the condition dialog and answers it in one of three ways: cancel, confirm with a
    // quantity, or confirm with nothing entered. The hook is registered first because tbTJClick
    // doesn't return until the dialog is closed.
    const auto choose = [&](bool confirm, const QString& quantity) {
        testkit::onNextModal([confirm, quantity](QWidget* m) {
            auto* d = qobject_cast<TFormCX_TJ*>(m);
            ASSERT_NE(d, nullptr);
            if (!confirm) {
                d->reject();
                return;
            }
            // Starts from an empty list, so a condition left from an earlier opening isn't
            // combined with the new one, and confirming without a quantity really removes it.
            d->ClearConditions();
            if (!quantity.isEmpty()) {
                d->SelectItem(0);
                d->Edit_NUM->setText(quantity);
                d->AddCondition();
            }
            d->accept();
        });
        w.tbTJClick();
    };
    const QStringList fields{"BM", "MC", "RKJE", "RKSE", "RKHJ", "THJE", "THSE", "THHJ", "SRJE", "SRSE", "SRHJ"};
    // Only R5 and T1 have a line with quantity 1, both from G1 and both worth 10. They cancel out,
    // and the net cells are empty rather than 0. Had the condition reached only one of the two
    // reads, the other side would show its full amount.
    const QStringList one{QStringLiteral("|合计|10|1.3|11.3|10|1.3|11.3|||"), QStringLiteral("G1|供G1|10|1.3|11.3|10|1.3|11.3|||")};
    choose(true, "1");
    EXPECT_EQ(w.table().count(), 0) << "the result waits for the next run";
    w.tbHZ->click();
    EXPECT_EQ(rows(w.table(), fields), one);
    // The run after the cancel matters: it shows that the stored condition itself survived, not
    // just the rows on screen.
    choose(false, QString());
    w.tbHZ->click();
    EXPECT_EQ(rows(w.table(), fields), one) << "a cancel keeps the condition";
    choose(true, QString());
    w.tbHZ->click();
    // Without a condition both suppliers are back beside the totals row.
    EXPECT_EQ(w.table().count(), 3);
    testkit::cancelPendingModals();
}

// Tests written with TEST_P run only once their suite is instantiated; without this line none of
// the cases above would be executed.
INSTANTIATE_BOTH_KINDS(PurchaseReportsTest);
