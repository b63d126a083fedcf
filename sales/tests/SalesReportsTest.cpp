/*
 * Runs the sales reports and their windows against a small, hand-checkable set of documents and
 * compares the resulting rows as text. The fixture seeds the documents before a test; the tests
 * then call a report declaration or reader directly, or build a window, set its boxes and click
 * its buttons. Both ways end in a ResultTable that is flattened to strings, so row order, blanks
 * and figures are checked together. The summary is also compared with sums made from the raw
 * document lines. Login, rights and settings live on the shared dm, so a test that changes them
 * does so before the report or window that must see them.
 */
#include "SalesReports.h"
#include "XS101Form.h"
#include "XS102Form.h"
#include "XS103Form.h"
#include "XS104Form.h"
#include "XS107Form.h"
#include "XS108Form.h"
#include "HourlySales.h"
#include "base/IniFile.h"
#include "ui/WindowRegistry.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "db/Db.h"
#include "report/Ranking.h"
#include "ui/ChartForm.h"
#include "ui/DataGrid.h"

#include <QBarSet>
#include <QBarSeries>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <array>
#include <functional>

#include <map>

namespace {

using namespace sales;

// May 2026 in departments 01, 0101 (below 01) and the clinic section 0102 of 01; a member W1
// (level 01, partner category C1) and a walk-in W2 (no level); medicines Y1 (category 01, 厂A),
// Y2 (category 02, hidden "*"), Y3 (category 02, only returned). Sales from the till and the back
// office alike are XSD rows; each family has an unapproved document and one of 1 June; S2 is
// dated 23:59:59 on the last day and carries a gift line.
class SalesReportsTest : public testkit::DataModuleTest {
protected:
    // Seeds the data the expected rows are worked out from. The base preparation runs first, since
    // everything after it uses dm and conn(). Changing a figure here shifts the expected texts of
    // many tests at once; tests that need more add their own documents on top.
    void prepare() override
    {
        DataModuleTest::prepare();
        // The windows' opening dates are checked against this day: the hourly window must open on
        // it, and the year to date must start on 1 January 2026.
        dm->SessionDate = QDate(2026, 5, 20);
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('01', '总店', '*', 0, '自营', 'T', ''), "
                         "('0101', '一店', '01', 1, '自营', 'T', ''), ('0102', '内科', '01', 1, '科室', 'T', '')");
        db::exec(conn(), "insert into BM_YPLB (BM, MC, FL, CC, QY_FLAG) values ('01', '西药', '*', 0, 'T'), "
                         "('02', '中药', '*', 0, 'T')");
        db::exec(conn(), "insert into BM_HYJB (BM, MC, QY_FLAG) values ('01', '金卡', 'T')");
        db::exec(conn(), "insert into BM_DWLB (BM, MC, FL, CC, QY_FLAG) values ('C1', '零售客户', '*', 0, 'T')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, LB, HYJB, QY_FLAG) values ('W1', '会员甲', 'C1', '01', 'T'), "
                         "('W2', '散客', 'C1', '', 'T')");
        db::exec(conn(), "insert into BM_SCCJ (BM, MC, JP, QY_FLAG) values ('C1', '厂A', 'CA', 'T'), ('C2', '厂B', 'CB', 'T'), "
                         "('C3', '厂C', 'CBX', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, LB, BJ, SCCJ, YXFL, QY_FLAG) values "
                         "('Y1', '阿莫西林', '01', '', '厂A', '处方药', 'T'), ('Y2', '特药', '02', '*', '厂B', '', 'T'), "
                         "('Y3', '板蓝根', '02', '', '厂B', '', 'T')");
        // The last two moments sit on either side of the period's end: 31 May 23:59:59 must count
        // and 1 June 00:00 must not, so an end date taken as midnight or as inclusive of the next
        // day shows up.
        const QDateTime may3(QDate(2026, 5, 3), QTime(9, 0));
        const QDateTime lastSecond(QDate(2026, 5, 31), QTime(23, 59, 59));
        const QDateTime june(QDate(2026, 6, 1), QTime(0, 0));
        // The numbers of a line are quantity, amount, tax, amount with tax, cost and margin. They
        // agree with each other: 100 + 13 = 113 and 100 - 60 = 40.
        doc("XSD", "S1", may3, "0101", "W1", "E1", "T",
            {{"Y1", "K1", 10, 100, 13, 113, 60, 40}, {"Y2", "K2", 2, 20, 2.6, 22.6, 10, 10}});
        // The gift line has quantity 1 and no amount but a cost of 6, hence a margin of -6. With
        // it the sale comes to 4 pieces, 30.5, cost 24 and margin 6.5; a report that skips gifts
        // gets 3 pieces and cost 18.
        doc("XSD", "S2", lastSecond, "01", "W2", "E2", "T",
            {{"Y1", "K1", 3, 30.5, 3.97, 34.48, 18, 12.5}, {"Y1", "K1", 1, 0, 0, 0, 6, -6, "T"}});
        // The unapproved and the June sale carry 1000 each, far above the real figures, so letting
        // one of them in changes a total unmistakably.
        doc("XSD", "S3", may3, "0101", "W1", "E1", "F", {{"Y1", "K1", 100, 1000, 130, 1130, 1, 1}});
        doc("XSD", "S4", june, "0101", "W1", "E1", "T", {{"Y1", "K1", 100, 1000, 130, 1130, 1, 1}});
        doc("XSD", "S5", QDateTime(QDate(2026, 5, 12), QTime(10, 0)), "0102", "W2", "E1", "T",
            {{"Y1", "K1", 1, 9, 1.17, 10.17, 6, 3}});
        // The one line of Y3 in the basic data is this return, which gives the reports a medicine
        // with a negative net and no sale.
        doc("XTD", "T1", QDateTime(QDate(2026, 5, 20), QTime(8, 0)), "0101", "W1", "E1", "T",
            {{"Y3", "K1", 1, 8, 1.04, 9.04, 5, 3}});
        doc("XTD", "T2", QDateTime(QDate(2026, 5, 20), QTime(8, 0)), "0101", "W1", "E1", "F",
            {{"Y1", "K1", 50, 500, 65, 565, 1, 1}});
        doc("XTD", "T3", QDateTime(QDate(2026, 5, 21), QTime(8, 0)), "01", "W2", "E2", "T",
            {{"Y1", "K1", 1, 10, 1.3, 11.3, 6, 4}});
        // An order line has no warehouse, cost or margin, so these are placeholders that doc()
        // does not write. The last two numbers split the 5 ordered into 2 delivered and 3 open.
        doc("XDD", "O1", QDateTime(QDate(2026, 5, 31), QTime(18, 30)), "0101", "W1", "E1", "T",
            {{"Y1", "", 5, 50, 6.5, 56.5, 0, 0, "F", 2, 3}});
        doc("XDD", "O2", may3, "0101", "W1", "E1", "F", {{"Y1", "", 5, 50, 6.5, 56.5, 0, 0, "F", 2, 3}});
        // Y1 has 7 in 01 and 4 in 0101, so a stock of 7, 4 or 11 in a result tells which
        // departments were counted. The zero row of Y3 is expected to show as a blank, not as 0.
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE) values "
                         "('01', 'K1', 'Y1', 'P1', 'R1', 7, 7, 70), ('0101', 'K1', 'Y1', 'P1', 'R2', 4, 4, 40), "
                         "('0101', 'K1', 'Y3', 'P1', 'R3', 0, 0, 0)");
    }
    // Filled by position in the braces of the doc() calls, so a new member belongs at the end with
    // a default; one put in the middle would shift the numbers of the existing lines. An order
    // line has to spell out the gift mark "F" to reach the two quantities after it.
    struct Line {
        const char* medicine;
        const char* warehouse;
        double sl, je, se, hj, cb, ml;
        const char* gift = "F";
        double yf = 0, wf = 0;
    };
    // Writes one document: a header into the table kind + "_ZB" and its lines into kind + "_MX".
    // The kind goes straight into the table name, so both tables must exist for it. Department,
    // customer and handler names are made from their codes, for example 客W1 for W1, which is what
    // the summary window shows as the name.
    void doc(const QString& kind, const char* id, const QDateTime& rq, const char* dept, const char* customer,
             const char* handler, const char* approved, const QList<Line>& lines)
    {
        db::exec(conn(), "insert into " + kind + "_ZB (ID, RQ, BMBM, BMMC, DWBM, DWMC, JBRBM, JBRMC, SH) values "
                         "(:id, :rq, :bm, :bmmc, :dw, :dwmc, :jbr, :jbrmc, :sh)",
                 {{"id", id}, {"rq", rq}, {"bm", dept}, {"bmmc", QStringLiteral("部门") + dept}, {"dw", customer},
                  {"dwmc", QStringLiteral("客") + customer}, {"jbr", handler}, {"jbrmc", QStringLiteral("人") + handler},
                  {"sh", approved}});
        // One counter numbers the lines from 1 and fills both NB and XH.
        int nb = 0;
        for (const Line& l : lines) {
            ++nb;
            // Orders take a different set of columns: the delivered and open quantities in place
            // of cost, margin, warehouse and gift mark.
            if (kind == "XDD") {
                db::exec(conn(), "insert into XDD_MX (ID, NB, XH, YPBM, SL, JE, SE, HJ, YFSL, WFSL) values "
                                 "(:id, :nb, :nb, :yp, :sl, :je, :se, :hj, :yf, :wf)",
                         {{"id", id}, {"nb", nb}, {"yp", l.medicine}, {"sl", l.sl}, {"je", l.je}, {"se", l.se},
                          {"hj", l.hj}, {"yf", l.yf}, {"wf", l.wf}});
                continue;
            }
            // The warehouse name follows from the code: K1 becomes 一库 and any other code 二库.
            db::exec(conn(), "insert into " + kind + "_MX (ID, NB, XH, YPBM, SL, JE, SE, HJ, XSCB, XSML, CKBM, CKMC, ZP) values "
                             "(:id, :nb, :nb, :yp, :sl, :je, :se, :hj, :cb, :ml, :ck, :ckmc, :zp)",
                     {{"id", id}, {"nb", nb}, {"yp", l.medicine}, {"sl", l.sl}, {"je", l.je}, {"se", l.se}, {"hj", l.hj},
                      {"cb", l.cb}, {"ml", l.ml}, {"ck", l.warehouse},
                      {"ckmc", QString::fromUtf8(l.warehouse) == "K1" ? QStringLiteral("一库") : QStringLiteral("二库")},
                      {"zp", l.gift}});
        }
    }
    // A null becomes an empty text while a zero stays "0", so the expected rows can tell "no
    // figure" from "nothing left". Doubles are printed with Qt's default six significant digits,
    // which hides rounding noise of sums: 5.975 stays "5.975".
    static QString cell(const QVariant& v)
    {
        return v.isNull() ? QString() : v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString();
    }
    // Turns each table row, the totals row included, into its cells joined by "|" in the table's
    // present order. A comparison with such a list therefore checks the sorting too, and a row
    // ending in "|" has an empty last field.
    static QStringList rows(const ResultTable& t, const QStringList& fields)
    {
        QStringList out;
        for (int r = 0; r < t.count(); ++r) {
            QStringList cells;
            for (const QString& f : fields)
                cells << cell(t.value(r, f));
            out << cells.join('|');
        }
        return out;
    }
    // Runs a declared report for May into the caller's table and checks the totals row. It returns
    // nothing because ASSERT_GT needs a void function; the overload below adds the conversion to
    // text. A failed assertion leaves this helper alone, and the calling test goes on.
    void run(const report::LineReportDeclaration& d, const QString& grouping, ResultTable& t, const QString& dept = "%",
             const report::LineReportFilters& filters = {})
    {
        // An empty grouping must give no grouping object and a named one must give one, so a
        // misspelt grouping name fails here instead of running as an ungrouped report.
        const report::LineGrouping* g = d.grouping(grouping);
        EXPECT_EQ(g == nullptr, grouping.isEmpty()) << grouping.toStdString();
        // The columns depend on the grouping and must be in the table before the report fills it.
        t.AddColumns(d.columnsFor(g));
        report::ReportScope scope;
        scope.from = QDate(2026, 5, 1);
        scope.to = QDate(2026, 5, 31);
        scope.department = dept;
        report::RunLineReport(*dm, d, g, scope, filters, t);
        // isTotalsRow() is added up as 0 or 1, so a missing totals row and a doubled one both
        // fail.
        int totals = 0;
        for (int r = 0; r < t.count(); ++r)
            totals += t.isTotalsRow(r);
        EXPECT_EQ(totals, 1);
        ASSERT_GT(t.count(), 0);
        EXPECT_TRUE(t.isTotalsRow(0)) << "the totals row comes first";
        // The totals row carries 0 in Sort and data rows carry 1 once the column is marked, which
        // is what keeps it first when rows are ordered.
        EXPECT_EQ(t.value(0, "Sort").toInt(), 0);
    }
    // Same run on a table of its own, returning the wanted fields as text rows.
    QStringList run(const report::LineReportDeclaration& d, const QString& grouping, const QStringList& fields,
                    const QString& dept = "%", const report::LineReportFilters& filters = {})
    {
        ResultTable t(conn());
        run(d, grouping, t, dept, filters);
        return rows(t, fields);
    }

    // Every approved sales and return line of May with what a grouping may take, read plainly
    // (returns negative), for sums made here rather than by the report.
    struct Plain {
        // The day is kept as "yyyy-MM-dd" text, so its first seven characters serve as the key of
        // the month grouping.
        QString day, dept, warehouse, customer, handler, category, partnerCategory, level, medicine;
        double sl, je, se, cb, ml;
        bool returned;
    };
    // Builds the expected side of the summary test without the report code: plain joins of header,
    // line, medicine and customer, with the period and the sign applied here in C++.
    QList<Plain> plainLines()
    {
        QList<Plain> out;
        // The same query is read for both kinds of document; the flag beside the kind decides the
        // sign of its figures.
        for (const auto& [kind, returned] : {std::pair{"XSD", false}, std::pair{"XTD", true}}) {
            // The joins are inner ones, so a line needs a known medicine and customer to be read.
            // Both seeded customers exist, and the one without a level comes through with an empty
            // level, which the summary test then skips.
            db::Query q(conn(), QString("select Z.RQ, Z.BMBM, M.CKBM, Z.DWBM, Z.JBRBM, Y.LB, W.LB, W.HYJB, M.YPBM, M.SL, M.JE, M.SE, "
                                        "M.XSCB, M.XSML, Y.BJ from %1_ZB Z, %1_MX M, BM_YP Y, BM_WLDW W where Z.ID=M.ID and "
                                        "M.YPBM=Y.BM and Z.DWBM=W.BM and Z.SH='T'")
                                    .arg(QLatin1String(kind)));
            q.exec();
            while (q.next()) {
                // The date may come back as text or as a date-time value, depending on the
                // database behind the connection. For text the first ten characters hold the day.
                const QVariant v = q.value(0);
                const QDate day = v.typeId() == QMetaType::QString ? QDate::fromString(v.toString().left(10), "yyyy-MM-dd")
                                                                   : v.toDateTime().date();
                // Comparing days without their time keeps the sale of 31 May 23:59:59 and drops
                // the one of 1 June 00:00.
                if (day < QDate(2026, 5, 1) || day > QDate(2026, 5, 31))
                    continue;
                // Returns are stored with positive figures, so the sign is turned here: the return
                // of 10 with cost 6 and margin 4 counts as -10, -6 and -4.
                const double s = returned ? -1 : 1;
                out << Plain{day.toString("yyyy-MM-dd"), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString(), q.value(4).toString(), q.value(5).toString(), q.value(6).toString(),
                             q.value(7).toString(), q.value(8).toString(), s * q.value(9).toDouble(), s * q.value(10).toDouble(),
                             s * q.value(11).toDouble(), s * q.value(12).toDouble(), s * q.value(13).toDouble(), returned};
            }
        }
        return out;
    }
};

}  // namespace

// Builds the filters of the detail report, with defaults that narrow nothing: "%" for category and
// level, an empty text for class and manufacturer. A case names what comes before its own filter
// by these same defaults.
report::LineReportFilters filters(const QString& category = "%", const QString& level = "%", const QString& cls = {},
                                  const QString& maker = {})
{
    report::LineReportFilters f;
    f.category = category;
    f.memberLevel = level;
    f.marketingClass = cls;
    f.manufacturer = maker;
    return f;
}

// Every grouping of the summary equals the plain sums of its group: net amount and tax, cost and
// margin net of returns; the totals equal the sums of every line. A day with returns only has
// blank sales, a negative net and no margin rate.
TEST_P(SalesReportsTest, EachSummaryGroupEqualsThePlainNetSums)
{
    const QList<Plain> lines = plainLines();
    // Each case pairs a grouping with the function that gives a plain line's key in that grouping.
    // The warehouse case asks for department 01 rather than "%", yet the same lines are expected,
    // because 0101 and 0102 lie below 01.
    const struct {
        const char* grouping;
        const char* dept;
        std::function<QString(const Plain&)> key;
    } cases[] = {
        {"部门", "%", [](const Plain& p) { return p.dept; }},
        {"仓库", "01", [](const Plain& p) { return p.warehouse; }},
        {"日期", "%", [](const Plain& p) { return p.day; }},
        {"年月", "%", [](const Plain& p) { return p.day.left(7); }},
        {"客户", "%", [](const Plain& p) { return p.customer; }},
        {"经办人", "%", [](const Plain& p) { return p.handler; }},
        {"药品类别", "%", [](const Plain& p) { return p.category; }},
        {"单位类别", "%", [](const Plain& p) { return p.partnerCategory; }},
        // The walk-in customer has no level and falls out, as the inner join has it.
        {"会员级别", "%", [](const Plain& p) { return p.level; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grouping);
        ResultTable t(conn());
        run(SalesSummaryReport(), QString::fromUtf8(c.grouping), t, c.dept);
        // Looking up a new key creates four zeros, so the sums can be added without preparing the
        // groups first.
        std::map<QString, std::array<double, 4>> expected;  // SXJE, SXSE, XSCB, XSML
        std::array<double, 4> total{};
        for (const Plain& p : lines) {
            // A line without a key is left out of its group and of the total alike. By member
            // level that leaves the lines of W1, 120 sold less 8 returned, so the total row must
            // show 112 and not 141.5.
            const QString k = c.key(p);
            if (k.isEmpty())
                continue;
            // Adds the line to its group and to the grand total in one pass, so both rest on
            // exactly the same lines.
            for (auto* a : {&expected[k], &total}) {
                (*a)[0] += p.je;
                (*a)[1] += p.se;
                (*a)[2] += p.cb;
                (*a)[3] += p.ml;
            }
        }
        // One row for each expected group plus the totals row. This has to hold before the rows
        // are compared: it catches a missing group, which the loop over the report's rows would
        // not notice.
        ASSERT_EQ(t.count(), int(expected.size()) + 1);
        for (int r = 0; r < t.count(); ++r) {
            // A code the plain sums do not know gets an entry of zeros here, so the row fails on
            // its figures instead of being passed over.
            const std::array<double, 4>& e = t.isTotalsRow(r) ? total : expected[t.value(r, "BM").toString()];
            const QString where = t.value(r, "BM").toString();
            // Both sides add doubles in their own order, so the sums are compared with a tiny
            // tolerance rather than exactly.
            EXPECT_NEAR(t.value(r, "SXJE").toDouble(), e[0], 1e-9) << where.toStdString();
            EXPECT_NEAR(t.value(r, "SXHJ").toDouble(), e[0] + e[1], 1e-9) << where.toStdString();
            EXPECT_NEAR(t.value(r, "XSCB").toDouble(), e[2], 1e-9) << where.toStdString();
            EXPECT_NEAR(t.value(r, "XSML").toDouble(), e[3], 1e-9) << where.toStdString();
            // The rate is margin over net amount in percent, rounded to two places: 50 / 120 gives
            // 41.67 on 3 May. With a net amount of zero or less it must be null, as on 20 May,
            // where a return of 8 leaves a net of -8.
            if (e[0] > 0)
                EXPECT_DOUBLE_EQ(t.value(r, "XSMLL").toDouble(), RoundShown(e[3] / e[0] * 100, 2)) << where.toStdString();
            else
                EXPECT_TRUE(t.value(r, "XSMLL").isNull()) << where.toStdString();
        }
    }
    // The written-out rows also pin what the sums above don't look at: names, the blanks, and how
    // the net with tax is formed. That is net amount plus net tax, each already summed, so 31 May
    // gives 30.5 + 3.97 = 34.47 although the sale's own total is 34.48. The last field is blank
    // because no ranking was asked for.
    const QStringList fields{"BM", "MC", "XSJE", "XSHJ", "THJE", "THHJ", "SXJE", "SXSE", "SXHJ", "XSCB", "XSML", "XSMLL", "IsMC"};
    EXPECT_EQ(run(SalesSummaryReport(), QStringLiteral("日期"), fields),
              (QStringList{QStringLiteral("合计||159.5|180.25|18|20.34|141.5|18.4|159.9|89|52.5|37.1|"),
                           "2026-05-03|2026-05-03|120|135.6|||120|15.6|135.6|70|50|41.67|",
                           "2026-05-12|2026-05-12|9|10.17|||9|1.17|10.17|6|3|33.33|",
                           "2026-05-20|2026-05-20|||8|9.04|-8|-1.04|-9.04|-5|-3||",
                           "2026-05-21|2026-05-21|||10|11.3|-10|-1.3|-11.3|-6|-4||",
                           "2026-05-31|2026-05-31|30.5|34.48|||30.5|3.97|34.47|24|6.5|21.31|"}));
}

// The detail nets per medicine, keeps the gift line's cost, lists the available stock of the
// stock department (a section's store, not the departments below), and narrows by category,
// member level, class and manufacturer; the order detail sums delivered and open quantities over
// whole days.
TEST_P(SalesReportsTest, TheDetailNetsPerMedicineWithStockAndFilters)
{
    // Y1 sells 10 + 3 + 1 + 1 = 15 pieces, the gift among them, and one comes back, leaving 14.
    // Its cost is 60 + 18 + 6 + 6 less 6, that is 84, and its stock of 11 is 7 in 01 plus 4 in
    // 0101.
    const QStringList fields{"YPBM", "YPMC", "XSSL", "XSJE", "THSL", "THJE", "SXSL", "SXJE", "XSCB", "XSML", "XSMLL", "KCSL"};
    EXPECT_EQ(run(SalesDetailReport(), QString(), fields),
              (QStringList{QStringLiteral("|合  计|17|159.5|2|18|15|141.5|89|52.5|37.1|"),
                           QStringLiteral("Y1|阿莫西林|15|139.5|1|10|14|129.5|84|45.5|35.14|11"),
                           QStringLiteral("Y2|特药|2|20|||2|20|10|10|50|"),
                           QStringLiteral("Y3|板蓝根|||1|8|-1|-8|-5|-3||")}));
    // Department and filters vary while the data stays the same. Asking for 01 takes the sales of
    // the departments below it but its own stock of 7 alone. The section 0102 has no stock row,
    // and the 7 shown for it is that of 01.
    const struct {
        const char* name;
        const char* dept;
        report::LineReportFilters filters;
        QStringList expected;
    } cases[] = {
        {"department 01 and those below, stock of 01 alone", "01", {},
         {QStringLiteral("|合  计|17|159.5|2|18|15|141.5|89|52.5|37.1|"),
          QStringLiteral("Y1|阿莫西林|15|139.5|1|10|14|129.5|84|45.5|35.14|7"), QStringLiteral("Y2|特药|2|20|||2|20|10|10|50|"),
          QStringLiteral("Y3|板蓝根|||1|8|-1|-8|-5|-3||")}},
        {"the clinic section, its store's stock", "0102", {},
         {QStringLiteral("|合  计|1|9|||1|9|6|3|33.33|"), QStringLiteral("Y1|阿莫西林|1|9|||1|9|6|3|33.33|7")}},
        {"category 02", "%", filters("02"),
         {QStringLiteral("|合  计|2|20|1|8|1|12|5|7|58.33|"), QStringLiteral("Y2|特药|2|20|||2|20|10|10|50|"),
          QStringLiteral("Y3|板蓝根|||1|8|-1|-8|-5|-3||")}},
        {"member level 01", "%", filters("%", "01"),
         {QStringLiteral("|合  计|12|120|1|8|11|112|65|47|41.96|"), QStringLiteral("Y1|阿莫西林|10|100|||10|100|60|40|40|11"),
          QStringLiteral("Y2|特药|2|20|||2|20|10|10|50|"), QStringLiteral("Y3|板蓝根|||1|8|-1|-8|-5|-3||")}},
        {"class 处方药", "%", filters("%", "%", QStringLiteral("处方药")),
         {QStringLiteral("|合  计|15|139.5|1|10|14|129.5|84|45.5|35.14|"),
          QStringLiteral("Y1|阿莫西林|15|139.5|1|10|14|129.5|84|45.5|35.14|11")}},
        {"manufacturer 厂B", "%", filters("%", "%", QString(), QStringLiteral("厂B")),
         {QStringLiteral("|合  计|2|20|1|8|1|12|5|7|58.33|"), QStringLiteral("Y2|特药|2|20|||2|20|10|10|50|"),
          QStringLiteral("Y3|板蓝根|||1|8|-1|-8|-5|-3||")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(SalesDetailReport(), QString(), fields, c.dept, c.filters), c.expected);
    }
    // The order placed at 18:30 on the last day counts.
    EXPECT_EQ(run(SalesOrderDetailReport(), QString(), {"YPBM", "YPMC", "DHSL", "DHJE", "DHSE", "DHHJ", "YFSL", "WFSL"}),
              (QStringList{QStringLiteral("|合  计|5|50|6.5|56.5|2|3"), QStringLiteral("Y1|阿莫西林|5|50|6.5|56.5|2|3")}));
}

// A limited operator sees his departments' sales and, without SEE_ALL_YP, no "*" medicine, and
// his departments' stock; without any department right only the empty totals row.
TEST_P(SalesReportsTest, AnOperatorSeesOnlyWhatTheRightsAllow)
{
    const QStringList fields{"YPBM", "SXSL", "SXJE", "KCSL"};
    // The two rights texts are lists of codes in single quotes, separated by commas. For 0101 the
    // sale S1 and the return T1 remain: 10 of Y1 and -1 of Y3 make 9 and 92, and the right to "*"
    // medicines adds the 2 of Y2 for 11 and 112.
    const struct {
        const char* name;
        const char* login;
        QString others, depts;
        QStringList expected;
    } cases[] = {
        {"admin", "admin", "", "", {"|15|141.5|", "Y1|14|129.5|11", "Y2|2|20|", "Y3|-1|-8|"}},
        {"one department, no SEE_ALL_YP", "zs", "", "'0101'", {"|9|92|", "Y1|10|100|4", "Y3|-1|-8|"}},
        {"one department with SEE_ALL_YP", "zs", "'SEE_ALL_YP'", "'0101'", {"|11|112|", "Y1|10|100|4", "Y2|2|20|", "Y3|-1|-8|"}},
        {"no department", "zs", "'SEE_ALL_YP'", "", {"|||"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three values are set in every round, so no case inherits a right from the one
        // before.
        dm->LoginName = c.login;
        dm->OtherRights = c.others;
        dm->DeptRights = c.depts;
        // The department stays at "%", which leaves the operator's rights as the sole reason for a
        // narrower result. With no department the totals row is still there, its figures blank
        // rather than 0.
        EXPECT_EQ(run(SalesDetailReport(), QString(), fields), c.expected);
    }
}

// The day, month and hour keys read the same texts on both kinds (S2 at 23:59:59 on the last day).
TEST_P(SalesReportsTest, TheDateKeysAreTheSameTextOnBothKinds)
{
    // Reads the line sums directly, one layer below the reports, grouped by three keys at once.
    // The key expressions are built for the connection's dialect, and the texts they give must not
    // depend on it.
    report::LineSumsRequest r;
    r.kind = "XSD";
    const db::Dialect& d = conn().dialect();
    r.group = {{"BM", report::HourKey(d, "Z.RQ")}, {"MC", report::DayKey(d, "Z.RQ")}, {"MM", report::MonthKey(d, "Z.RQ")}};
    r.sums = {{"XSJE", "JE", 2}};
    r.scope.from = QDate(2026, 5, 1);
    r.scope.to = QDate(2026, 5, 31);
    QStringList got;
    for (const QVariantMap& row : report::ReadLineSums(*dm, r))
        got << row["BM"].toString() + "|" + row["MC"].toString() + "|" + row["MM"].toString() + "|" + cell(row["XSJE"]);
    // The reader's order is not what is tested, so the lines are sorted before comparing.
    got.sort();
    // The hour key has two digits, "09" and not "9". The sale of the last second falls in hour 23
    // of 31 May; the unapproved and the June sale are absent.
    EXPECT_EQ(got, (QStringList{"09|2026-05-03|2026-05|120", "10|2026-05-12|2026-05|9", "23|2026-05-31|2026-05|30.5"}));
}

// Ranks by a column from the largest; equal values take consecutive ranks (the later row the
// better), empty values come last, the totals row none and first; no ranking orders by the code
// and keeps the ranks.
TEST_P(SalesReportsTest, RankingOrdersTiesEmptiesAndTheTotalsRow)
{
    // A table made by hand, so ranking is tested without any report. IsMC takes the rank and Sort
    // separates the totals row from the data.
    ResultTable t(conn());
    t.AddColumns({MakeResultColumn("BM", "varchar", "BM"), MakeResultColumn("SXJE", "numeric", "SXJE"),
                  MakeResultColumn("IsMC", "int", "名次", 0), MakeResultColumn("Sort", "int", "", 0)});
    t.AppendTotalsRow({{"BM", ""}, {"SXJE", 70}});
    // B and D tie at 30, C has no value and E is negative. That shows a null ranking below a
    // negative number instead of being treated as zero.
    for (const auto& [code, value] : {std::pair{"A", QVariant(10.0)}, std::pair{"B", QVariant(30.0)}, std::pair{"C", QVariant()},
                                      std::pair{"D", QVariant(30.0)}, std::pair{"E", QVariant(-5.0)}})
        t.AppendRow({{"BM", code}, {"SXJE", value}});
    report::MarkSortColumn(t);
    report::RankBy(t, "SXJE");
    // D was appended after B and so takes rank 1 of the tied pair. The totals of 70 would be the
    // largest value but stay unranked at the top.
    EXPECT_EQ(rows(t, {"BM", "SXJE", "IsMC", "Sort"}),
              (QStringList{"|70||0", "D|30|1|1", "B|30|2|1", "A|10|3|1", "E|-5|4|1", "C||5|1"}));
    EXPECT_TRUE(t.isTotalsRow(0));
    // Ordering by code moves the rows but leaves the numbers given by the ranking, so A keeps 3.
    report::OrderBy(t, "BM");
    EXPECT_EQ(rows(t, {"BM", "IsMC"}), (QStringList{"|", "A|3", "B|2", "C|5", "D|1", "E|4"}));
    EXPECT_TRUE(t.isTotalsRow(0));
}

// The summary window: no run at opening; a ranking chosen after a run reorders the rows; 年月
// picks 今年; the chart draws the data rows' net amounts; under HideCost the cost, margin and
// rate columns are hidden.
TEST_P(SalesReportsTest, TheSummaryWindowRanksChartsAndHidesCost)
{
    TFormXS101 w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("销售开单汇总表"));
    EXPECT_EQ(w.table().count(), 0);
    ASSERT_NE(w.RadioGroup1, nullptr);
    // The buttons are used by position: the second ranks by margin and the last turns ranking off.
    // A button added in between would change what the clicks below mean.
    const QList<QRadioButton*> choices = w.RadioGroup1->findChildren<QRadioButton*>();
    ASSERT_EQ(choices.size(), 4);
    EXPECT_TRUE(choices.last()->isChecked());
    EXPECT_EQ(choices.last()->text(), QStringLiteral("不使用排行榜功能"));
    // The grouping is chosen before the dates because a choice can move the period, as 年月 does
    // further down.
    w.ComboBox1->setCurrentText(QStringLiteral("客户"));
    w.DateTimePicker1->setDate(QDate(2026, 5, 1));
    w.DateTimePicker2->setDate(QDate(2026, 5, 31));
    w.tbHZ->click();
    // W1 has 120 less 8, W2 30.5 + 9 less 10. The rank is blank as no ranking is chosen yet.
    EXPECT_EQ(rows(w.table(), {"BM", "MC", "SXJE", "IsMC"}),
              (QStringList{QStringLiteral("|合计|141.5|"), QStringLiteral("W1|客W1|112|"), QStringLiteral("W2|客W2|29.5|")}));
    EXPECT_EQ(w.frame->printOptions.Title, QStringLiteral("销售开单汇总表-客户"));
    // Ranking works on the rows already in the table; the run button is not clicked again.
    choices[1]->click();  // by margin
    EXPECT_EQ(rows(w.table(), {"BM", "XSML", "IsMC"}), (QStringList{"|52.5|", "W1|47|1", "W2|5.5|2"}));
    // Turning the ranking off goes back to the order of the codes, and the last ranks stay
    // visible.
    choices.last()->click();
    EXPECT_EQ(rows(w.table(), {"BM", "IsMC"}), (QStringList{"|", "W1|1", "W2|2"}));

    QList<double> bars;
    // The handler is set before the click because the chart opens as a modal dialog and the click
    // returns after it closes. The handler therefore reads the bars and closes the chart itself.
    testkit::onNextModal([&](QWidget* m) {
        auto* chart = qobject_cast<TFormChart*>(m);
        ASSERT_NE(chart, nullptr);
        EXPECT_TRUE(chart->windowTitle().startsWith(QStringLiteral("销售开单情况"))) << chart->windowTitle().toStdString();
        // value(0) gives a null pointer when the series has no set, which the loop condition
        // checks; the comparison after the click then fails on an empty list instead of crashing.
        const QBarSet* set = chart->Series1->barSets().value(0);
        for (int i = 0; set && i < set->count(); ++i)
            bars << set->at(i);
        chart->reject();
    });
    w.tbChart->click();
    // Two bars for the two customers; the total of 141.5 is not drawn.
    EXPECT_EQ(bars, (QList<double>{112, 29.5}));
    EXPECT_EQ(w.table().count(), 3) << "the totals row is back after the chart";

    // Another grouping makes the rows on screen out of date, so the table must be empty until the
    // next run.
    w.ComboBox1->setCurrentText(QStringLiteral("年月"));
    EXPECT_EQ(w.table().count(), 0);
    EXPECT_EQ(w.ComboBox_sd->currentText(), QStringLiteral("今年"));
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2026, 1, 1));

    // The setting is changed before the second window is built, which then has to open with the
    // three columns hidden. Net amount is checked as well, to show that the rest stays visible.
    dm->Settings.HideCost = true;
    TFormXS102 detail(nullptr, *dm);
    detail.tbHZ->click();
    for (const char* f : {"XSCB", "XSML", "XSMLL"})
        EXPECT_TRUE(detail.DBGridEh1->view()->isColumnHidden(detail.table().rows().columnIndex(f))) << f;
    EXPECT_FALSE(detail.DBGridEh1->view()->isColumnHidden(detail.table().rows().columnIndex("SXJE")));
}

// The manufacturer box: a code found fills the name (the filter), an edit clears it, a text that
// matches nothing is told and leaves the name empty.
TEST_P(SalesReportsTest, TheManufacturerBoxFindsByCodeOrInitials)
{
    TFormXS102 w(nullptr, *dm);
    ASSERT_NE(w.Edit_SCCJ, nullptr);
    // The exit handler is called directly, so the lookup does not hang on the focus really moving
    // in a test run.
    w.Edit_SCCJ->setText("C1");
    w.Edit_SCCJExit();
    EXPECT_EQ(w.stSCCJ->text(), QStringLiteral("厂A"));
    w.Edit_SCCJ->setFocus();
    // A real key press stands for the user editing the code. The name found earlier belongs to the
    // old text and would otherwise go on filtering.
    QTest::keyClick(w.Edit_SCCJ, Qt::Key_X);
    EXPECT_TRUE(w.stSCCJ->text().isEmpty());
    // Clears earlier messages, so the list compared below holds just the answer to this lookup.
    prompter.clear();
    w.Edit_SCCJ->setText("ZZ");
    w.Edit_SCCJExit();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("无符合条件的生产厂家！")});
    EXPECT_TRUE(w.stSCCJ->text().isEmpty());
    w.Edit_SCCJ->setText("CA");
    w.Edit_SCCJExit();
    EXPECT_EQ(w.stSCCJ->text(), QStringLiteral("厂A")) << "by initials";
    // The run proves that the name found is really used as the filter: 厂A makes Y1 alone, so Y2
    // and Y3 disappear and the totals equal its 129.5.
    w.DateTimePicker1->setDate(QDate(2026, 5, 1));
    w.DateTimePicker2->setDate(QDate(2026, 5, 31));
    w.tbHZ->click();
    EXPECT_EQ(rows(w.table(), {"YPBM", "SXJE"}), (QStringList{"|129.5", "Y1|129.5"}));
}

// Prescription sales: every line of a sale that carries a prescription (not the returns), each
// filled box an exact equality on the prescription; the staff lists follow the department and
// keep the text standing in the box.
TEST_P(SalesReportsTest, PrescriptionSalesCountEveryLineOfALinkedSale)
{
    db::exec(conn(), "insert into CFD_ZB (ID, RQ, CFYS, SFYS, TPRY, CFLX, CFLY, SH) values "
                     "('C1', :rq, '张医生', '李药师', '王调配', '普通', '门诊', 'T')",
             {{"rq", QDateTime(QDate(2026, 5, 3), QTime(8, 0))}});
    // Two sales are linked, but S4 is of 1 June. Its 1000 must stay out of the result even though
    // it carries a prescription.
    db::exec(conn(), "update XSD_ZB set ID_CFD='C1' where ID in ('S1', 'S4')");
    // E3 holds two posts in one comma-separated field and must appear in both staff lists, while
    // E1 holds the doctor's post alone. Their departments differ, so choosing one can shorten the
    // list.
    db::exec(conn(), "insert into BM_YG (BM, MC, GW, BMBM, QY_FLAG) values ('E1', '张医生', '处方开据岗', '0101', 'T'), "
                     "('E3', '赵医生', '处方开据岗,处方调配岗', '01', 'T')");
    // Inserted out of sequence on purpose of the check: the type list must follow XH, so 普通 with 1
    // comes before 急诊 with 2.
    db::exec(conn(), "insert into BM_CF (BM, XH, MC) values ('LX', 2, '急诊'), ('LX', 1, '普通'), ('LY', 1, '门诊')");
    const QStringList fields{"YPBM", "XSSL", "XSJE", "XSCB", "XSML", "XSMLL"};
    // Both lines of S1, with no return taken off: the amount is 120, not the net 112 that the same
    // customer's return of 8 would leave.
    const QStringList all{"|12|120|70|50|41.67", "Y1|10|100|60|40|40", "Y2|2|20|10|10|50"};
    const struct {
        const char* name;
        // Column and value pairs that must all match. A shortened doctor's name finds nothing,
        // which rules out a match on the beginning of the text.
        QList<QPair<db::Name, QVariant>> equals;
        QStringList expected;
    } cases[] = {
        {"no box", {}, all},
        {"doctor and type", {{db::Name("C.CFYS"), QStringLiteral("张医生")}, {db::Name("C.CFLX"), QStringLiteral("普通")}}, all},
        {"a doctor written otherwise", {{db::Name("C.CFYS"), QStringLiteral("张医")}}, {"|||||"}},
        {"another source", {{db::Name("C.CFLY"), QStringLiteral("网络")}}, {"|||||"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        report::LineReportFilters f;
        f.equals = c.equals;
        EXPECT_EQ(run(PrescriptionSalesReport(), QString(), fields, "%", f), c.expected);
    }

    TFormXS103 w(nullptr, *dm);
    EXPECT_EQ(w.tbTJ, nullptr) << "no conditions dialog";
    const auto items = [](QComboBox* b) {
        QStringList out;
        for (int i = 0; i < b->count(); ++i)
            out << b->itemText(i);
        return out;
    };
    // E3 comes before E1, so the list is not in the order of the employee codes.
    EXPECT_EQ(items(w.ComboBox_CFYS), (QStringList{QStringLiteral("赵医生"), QStringLiteral("张医生")}));
    EXPECT_EQ(items(w.ComboBox_TPRY), QStringList{QStringLiteral("赵医生")});
    EXPECT_EQ(items(w.ComboBox_CFLX), (QStringList{QStringLiteral("普通"), QStringLiteral("急诊")}));
    // The text is typed in before the department changes. 赵医生 belongs to 01 and drops out of the
    // list for 0101, yet the box keeps his name.
    w.ComboBox_CFYS->setEditText(QStringLiteral("赵医生"));
    ASSERT_TRUE(w.setDepartment("0101"));
    EXPECT_EQ(items(w.ComboBox_CFYS), QStringList{QStringLiteral("张医生")});
    EXPECT_EQ(w.ComboBox_CFYS->currentText(), QStringLiteral("赵医生")) << "the refill keeps the text";
    w.DateTimePicker1->setDate(QDate(2026, 5, 1));
    w.DateTimePicker2->setDate(QDate(2026, 5, 31));
    w.tbHZ->click();
    EXPECT_EQ(rows(w.table(), {"YPBM", "XSJE"}), QStringList{"|"}) << "the former department's doctor still filters";
    // Emptying the box removes its condition, and the linked sale of 0101 comes back in full.
    w.ComboBox_CFYS->setEditText(QString());
    w.tbHZ->click();
    EXPECT_EQ(rows(w.table(), {"YPBM", "XSJE"}), (QStringList{"|120", "Y1|100", "Y2|20"}));
}

// Commissions: with the employee's rates every non-gift line of the handler counts (a handler
// without rates is listed, last); with the medicine's only rated medicines, returns subtract, a
// salesperson with returns only is negative, a sale without handler sums under an empty code;
// without SEE_ALL_TC only the operator's own row; the totals row first, commissions only.
TEST_P(SalesReportsTest, CommissionsBySalespersonUnderEitherRates)
{
    // E1 earns 1 per piece, 2 percent of the amount and 10 percent of the margin. E2 has null
    // rates and so no commission at all, which must come out blank and rank last.
    db::exec(conn(), "insert into BM_YG (BM, MC, TCL_SL, TCL_JE, TCL_LR, QY_FLAG) values ('E1', '人E1', 1, 2, 10, 'T'), "
                     "('E2', '人E2', NULL, NULL, NULL, 'T'), ('E4', '人E4', 1, 1, 1, 'T')");
    db::exec(conn(), "update BM_YP set TCL_JE=5 where BM='Y1'");
    // Two more documents for the edge cases: E4 has a return and no sale, and the sale S6 has an
    // empty handler.
    doc("XTD", "T4", QDateTime(QDate(2026, 5, 22), QTime(9, 0)), "01", "W2", "E4", "T", {{"Y1", "K1", 2, 20, 2.6, 22.6, 14, 6}});
    doc("XSD", "S6", QDateTime(QDate(2026, 5, 25), QTime(9, 0)), "01", "W2", "", "T", {{"Y1", "K1", 1, 10, 1.3, 11.3, 8, 2}});
    const QStringList fields{"BM", "SL", "JE", "LR", "TC_SL", "TC_JE", "TC_LR", "TC_HJ", "IsMC"};
    // Reads the commissions of May under the given source of rates and returns them as text, so
    // the calls below differ only in rates and rights.
    const auto run107 = [&](CommissionRates rates) {
        ResultTable t(conn());
        t.AddColumns(StaffCommissionColumns());
        report::ReportScope scope;
        scope.from = QDate(2026, 5, 1);
        scope.to = QDate(2026, 5, 31);
        ReadStaffCommission(*dm, scope, rates, t);
        EXPECT_TRUE(t.isTotalsRow(0));
        return rows(t, fields);
    };
    // E1: 13 sold less 1, 129 less 8, margin 53 less 3; E4 only a return: 2, 20, 6 at 1 each.
    EXPECT_EQ(run107(CommissionRates::Employee),
              (QStringList{"||||10|2.22|4.94|17.16|", "E1|12|121|50|12|2.42|5|19.42|1",
                           "E4|-2|-20|-6|-2|-0.2|-0.06|-2.26|2", "E2|2|20.5|8.5|||||3"}));
    // Only Y1 is rated (5% of the amount); the gift of quantity 1 does not count, Y2 and Y3 not.
    EXPECT_EQ(run107(CommissionRates::Medicine),
              (QStringList{"|||||5.975||5.975|", "E1|11|109|43||5.45||5.45|1", "E2|2|20.5|8.5||1.025||1.025|2",
                           "|1|10|2||0.5||0.5|3", "E4|-2|-20|-6||-1||-1|4"}));
    // The operator may see all three departments, so the single row left comes from the missing
    // right to others' commissions and not from the departments. Totals and rank are then made
    // from that one row.
    dm->LoginName = "zs";
    dm->OperatorCode = "E2";
    dm->OtherRights = "";
    dm->DeptRights = "'01','0101','0102'";
    EXPECT_EQ(run107(CommissionRates::Medicine), (QStringList{"|||||1.025||1.025|", "E2|2|20.5|8.5||1.025||1.025|1"}));
    dm->OtherRights = "'SEE_ALL_TC'";
    EXPECT_EQ(run107(CommissionRates::Medicine).size(), 5);

    // The window reads the rate source at opening; the analysis gets the row's code, the pickers'
    // days and the last run's department; a window not registered is named.
    dm->LoginName = "admin";
    dm->OperatorCode = "admin";
    // Must be written before the window is built, since the window takes its rate source when it
    // opens.
    dm->IniDefault->WriteInteger("Public", "TC", 1);
    TFormXS107 w(nullptr, *dm);
    EXPECT_EQ(w.rates(), CommissionRates::Medicine);
    w.DateTimePicker1->setDate(QDate(2026, 5, 1));
    w.DateTimePicker2->setDate(QDate(2026, 5, 31));
    ASSERT_TRUE(w.setDepartment("01"));
    w.tbHZ->click();
    ASSERT_EQ(w.table().count(), 5);
    // The end date moves after the run and no new run follows. The table still shows May, but the
    // analysis below must receive 30 June, extended to 23:59:59.
    w.DateTimePicker2->setDate(QDate(2026, 6, 30));
    QTableView* view = w.DBGridEh1->view();
    // Row 0 is the totals row, so row 1 is the best ranked employee, here E1.
    view->setCurrentIndex(view->model()->index(1, 0));
    prompter.clear();
    w.BitBtn_FXClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("[提成分析]窗口尚未提供！")});
    QStringList received;
    WindowRegistry::Register("TFormCX_TCFX", [&](QWidget*, const QStringList& a) -> QWidget* {
        received = a;
        return nullptr;
    });
    w.BitBtn_FXClick();
    EXPECT_EQ(received, (QStringList{"E1", "2026-05-01 00:00:00", "2026-06-30 23:59:59", "01"}));
    // Cleared first, so an empty list afterwards proves that neither click reached the opener. Row
    // 3 is the sale without handler, ranked third under the medicine's rates.
    received.clear();
    view->setCurrentIndex(view->model()->index(0, 0));
    w.BitBtn_FXClick();
    view->setCurrentIndex(view->model()->index(3, 0));
    w.BitBtn_FXClick();
    EXPECT_TRUE(received.isEmpty()) << "neither the totals row nor the row without handler";
    // The registered function refers to a local list, so it has to be taken out of the registry
    // before this test ends.
    WindowRegistry::Unregister("TFormCX_TCFX");
    dm->IniDefault->WriteInteger("Public", "TC", 0);
}

// One supplier's medicines (the supplier on the medicine now): purchases less purchase returns,
// sales less returns, stock without period; the settlement method changes only the sales side;
// a medicine moved to another supplier goes with all its figures.
TEST_P(SalesReportsTest, SupplierSalesFollowTheMedicinesSupplier)
{
    // The suppliers are partners with DWLX 1. The customers seeded earlier were inserted without
    // it and must not show up in the window's supplier list.
    db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG) values ('G1', '供甲', 1, 'T'), ('G2', '供乙', 1, 'T')");
    db::exec(conn(), "update BM_YP set GHSBM='G1' where BM in ('Y1', 'Y3')");
    db::exec(conn(), "update BM_YP set GHSBM='G2' where BM='Y2'");
    // Empties the settlement methods first, so that the two added next are the only ones.
    db::exec(conn(), "delete from BM_JSFS");
    db::exec(conn(), "insert into BM_JSFS (BM, MC, QY_FLAG) values ('01', '现金', 'T'), ('02', '银行', 'T')");
    // Splits the sales side by method: S1, S5 and T1 are settled by 01, S2 and T3 by 02.
    db::exec(conn(), "update XSD_ZB set JSFSBM='01' where ID in ('S1', 'S5')");
    db::exec(conn(), "update XSD_ZB set JSFSBM='02' where ID='S2'");
    db::exec(conn(), "update XTD_ZB set JSFSBM='01' where ID='T1'");
    db::exec(conn(), "update XTD_ZB set JSFSBM='02' where ID='T3'");
    // R2 is unapproved and carries 99 pieces for 990, so a purchase counted by mistake is easy to
    // see.
    db::exec(conn(), "insert into RKD_ZB (ID, RQ, BMBM, DWBM, SH) values ('R1', :rq, '0101', 'G1', 'T'), ('R2', :rq, '0101', 'G1', 'F')",
             {{"rq", QDateTime(QDate(2026, 5, 2), QTime(9, 0))}});
    db::exec(conn(), "insert into RKD_MX (ID, NB, XH, YPBM, SL, JE) values ('R1', 1, 1, 'Y1', 20, 150), ('R2', 1, 1, 'Y1', 99, 990)");
    db::exec(conn(), "insert into THD_ZB (ID, RQ, BMBM, DWBM, SH) values ('H1', :rq, '0101', 'G1', 'T')",
             {{"rq", QDateTime(QDate(2026, 5, 4), QTime(9, 0))}});
    db::exec(conn(), "insert into THD_MX (ID, NB, XH, YPBM, SL, JE) values ('H1', 1, 1, 'Y3', 2, 10)");
    const QStringList fields{"YPBM", "RKSL", "RKJE", "XSSL", "XSJE", "XSCB", "XSML", "KCSL", "KCJE", "IsMC"};
    // Reads one supplier for May and returns the rows as text. Method "%" takes every settlement,
    // and an empty ranking leaves the rank column blank.
    const auto read = [&](const QString& supplier, const QString& method, const QString& ranking = {}) {
        ResultTable t(conn());
        t.AddColumns(SupplierSalesColumns());
        SupplierSalesRequest r;
        r.scope.from = QDate(2026, 5, 1);
        r.scope.to = QDate(2026, 5, 31);
        r.supplier = supplier;
        r.method = method;
        r.ranking = ranking;
        ReadSupplierSales(*dm, r, t);
        EXPECT_TRUE(t.isTotalsRow(0));
        return rows(t, fields);
    };
    // The purchase return gives Y3 -2 and -10, so purchases total 20 - 2 = 18 and 150 - 10 = 140.
    // The stock of Y1 is 7 + 4 pieces worth 70 + 40.
    EXPECT_EQ(read("G1", "%"), (QStringList{"|18|140|13|121.5|79|42.5|11|110|", "Y1|20|150|14|129.5|84|45.5|11|110|",
                                            "Y3|-2|-10|-1|-8|-5|-3|||"}));
    // Under method 01 Y1 keeps S1 and S5, 10 + 1 pieces for 109, and loses both S2 and the return
    // T3. Purchases and stock are the same as above.
    EXPECT_EQ(read("G1", "01"), (QStringList{"|18|140|10|101|61|40|11|110|", "Y1|20|150|11|109|66|43|11|110|",
                                             "Y3|-2|-10|-1|-8|-5|-3|||"}));
    EXPECT_EQ(read("G1", "%", "XSJE"), (QStringList{"|18|140|13|121.5|79|42.5|11|110|", "Y1|20|150|14|129.5|84|45.5|11|110|1",
                                                    "Y3|-2|-10|-1|-8|-5|-3|||2"}));
    // The purchase return of Y3 was made out to G1 and still says so, yet its -2 and -10 now
    // appear under G2. The supplier is taken from the medicine, not from the document.
    db::exec(conn(), "update BM_YP set GHSBM='G2' where BM='Y3'");
    EXPECT_EQ(read("G1", "%"), (QStringList{"|20|150|14|129.5|84|45.5|11|110|", "Y1|20|150|14|129.5|84|45.5|11|110|"}));
    EXPECT_EQ(read("G2", "%"), (QStringList{"|-2|-10|1|12|5|7|||", "Y2|||2|20|10|10|||", "Y3|-2|-10|-1|-8|-5|-3|||"}));

    // The window: 1 January to today, the first supplier of the list, the box hiding what did not
    // sell, and the refusal with an empty list.
    TFormXS104 w(nullptr, *dm);
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2026, 1, 1));
    EXPECT_EQ(w.DBLookupComboBox_JSFS->itemText(0), QStringLiteral("全部"));
    ASSERT_EQ(w.suppliers().count(), 2);
    // The second row of the supplier list is G2, which has Y3 by now, so the run gives the totals
    // row, Y2 and Y3.
    w.DBGridEh_Left->view()->setCurrentIndex(w.DBGridEh_Left->view()->model()->index(1, 0));
    w.tbHZ->click();
    EXPECT_EQ(w.supplierName(), QStringLiteral("供乙"));
    EXPECT_EQ(w.table().count(), 3);
    // The box hides Y3, whose net sale is -1, but the totals row keeps its 2 - 1 = 1: it covers
    // the hidden rows too. A second click brings the row back without a run.
    w.CheckBox1->click();
    EXPECT_EQ(rows(w.table(), {"YPBM", "XSSL"}), (QStringList{"|1", "Y2|2"}));
    w.CheckBox1->click();
    EXPECT_EQ(w.table().count(), 3);
    // A filter that matches no supplier leaves nothing to select, so the run must refuse with a
    // message and touch nothing.
    w.Edit_FilterContent->setText("zzzz");
    EXPECT_EQ(w.suppliers().count(), 0);
    prompter.clear();
    w.tbHZ->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请选择供货商！")});
    EXPECT_EQ(w.table().count(), 3) << "the previous result stays";
}

// One day by the clock hour: returns in the hour of the return (an hour of returns only is
// negative, without rate), the hours in clock order after the totals row (9 before 10), ranked by
// the net amount; a medicine marked "*" stays out for an operator without SEE_ALL_YP.
TEST_P(SalesReportsTest, TheDayByHourNetsReturnsInTheirHour)
{
    // Adds a return at 8:15, an hour without sales, and a sale at 10:30, so 3 May has three
    // different hours around the existing sale of 9:00.
    doc("XTD", "T5", QDateTime(QDate(2026, 5, 3), QTime(8, 15)), "0101", "W1", "E1", "T", {{"Y1", "K1", 1, 10, 1.3, 11.3, 6, 4}});
    doc("XSD", "S7", QDateTime(QDate(2026, 5, 3), QTime(10, 30)), "01", "W2", "E2", "T",
        {{"Y1", "K1", 2, 20, 2.6, 22.6, 12, 8}, {"Y2", "K2", 1, 10, 1.3, 11.3, 5, 5}});
    const QStringList fields{"YYSD", "XSSL", "XSJE", "THSL", "THJE", "SXSL", "SXJE", "XSCB", "XSML", "XSMLL", "IsMC"};
    // Reads a single day by giving the scope the same first and last day.
    const auto day = [&](const QString& ranking) {
        ResultTable t(conn());
        t.AddColumns(HourlySalesColumns());
        report::ReportScope scope;
        scope.from = scope.to = QDate(2026, 5, 3);
        ReadHourlySales(*dm, scope, "%", ranking, t);
        EXPECT_TRUE(t.isTotalsRow(0));
        return rows(t, fields);
    };
    // The return counts in hour 8, not in the hour of some earlier sale: net 120 + 30 - 10 = 140.
    // Hours below 10 are padded with a space, which sorts before "1", so even as text 8 and 9 come
    // before 10.
    EXPECT_EQ(day(QString()), (QStringList{QStringLiteral("合计|15|150|1|10|14|140|81|59|42.14|"),
                                           QStringLiteral("8 点|||1|10|-1|-10|-6|-4||"),
                                           QStringLiteral("9 点|12|120|||12|120|70|50|41.67|"),
                                           QStringLiteral("10点|3|30|||3|30|17|13|43.33|")}));
    // Ranked by net amount the hours leave clock order: 120, then 30, then -10. The figures
    // themselves do not change.
    EXPECT_EQ(day("SXJE"), (QStringList{QStringLiteral("合计|15|150|1|10|14|140|81|59|42.14|"),
                                        QStringLiteral("9 点|12|120|||12|120|70|50|41.67|1"),
                                        QStringLiteral("10点|3|30|||3|30|17|13|43.33|2"),
                                        QStringLiteral("8 点|||1|10|-1|-10|-6|-4||3")}));
    // Both departments of that day are allowed, so only the "*" medicine is missing: Y2 takes 20
    // out of hour 9 and 10 out of hour 10, and the sales fall from 150 to 120.
    dm->LoginName = "zs";
    dm->OtherRights = "";
    dm->DeptRights = "'01','0101'";
    EXPECT_EQ(day(QString()), (QStringList{QStringLiteral("合计|12|120|1|10|11|110|66|44|40|"),
                                           QStringLiteral("8 点|||1|10|-1|-10|-6|-4||"),
                                           QStringLiteral("9 点|10|100|||10|100|60|40|40|"),
                                           QStringLiteral("10点|2|20|||2|20|12|8|40|")}));
    // Back to the full view before the window is opened, so its rows and bars are again those of
    // all medicines.
    dm->LoginName = "admin";

    TFormXS108 w(nullptr, *dm);
    EXPECT_EQ(w.DateTimePicker1->date(), dm->SessionDate);
    // The report covers one day, so there is no second date box.
    EXPECT_EQ(w.DateTimePicker2, nullptr);
    w.DateTimePicker1->setDate(QDate(2026, 5, 3));
    w.tbHZ->click();
    EXPECT_EQ(w.table().count(), 4);
    // The day has to reach the printout in two ways: in the page header and as a variable asked
    // for by name, both with the same text.
    EXPECT_EQ(w.frame->printOptions.PageHeader, QStringLiteral("开单日期:2026-05-03 00:00:00"));
    report::VariableRequest v;
    v.name = QStringLiteral("开单日期");
    EXPECT_EQ(w.frame->printVariables(v).value_or(QVariant()).toString(), QStringLiteral("2026-05-03 00:00:00"));
    QList<double> bars;
    testkit::onNextModal([&](QWidget* m) {
        auto* chart = qobject_cast<TFormChart*>(m);
        ASSERT_NE(chart, nullptr);
        const QBarSet* set = chart->Series1->barSets().value(0);
        for (int i = 0; set && i < set->count(); ++i)
            bars << set->at(i);
        chart->reject();
    });
    w.tbChart->click();
    // The bars follow the clock, keep the negative hour and leave out the totals row.
    EXPECT_EQ(bars, (QList<double>{-10, 120, 30}));
    // Margin is the third button here, whereas in the summary window it is the second. The order
    // follows margins of 50, 13 and -4.
    w.RadioGroup1->findChildren<QRadioButton*>()[2]->click();  // by margin
    EXPECT_EQ(rows(w.table(), {"YYSD", "IsMC"}), (QStringList{QStringLiteral("合计|"), QStringLiteral("9 点|1"),
                                                              QStringLiteral("10点|2"), QStringLiteral("8 点|3")}));
}

// Replenishment requests per medicine with its last supplier, the totals row last; whole days (a
// request late on the last day counts); approved only; no "*" medicine without SEE_ALL_YP.
TEST_P(SalesReportsTest, ReplenishmentRequestsPerMedicineTotalsLast)
{
    // Only Y1 gets a supplier name, so Y2 shows that a medicine without one is listed with a
    // blank.
    db::exec(conn(), "update BM_YP set GHSMC='供甲' where BM='Y1'");
    // Writes one request with its lines; these tables differ from those of doc(), with no
    // customer, tax or cost.
    const auto request = [&](const char* id, const QDateTime& rq, const char* dept, const char* approved,
                             const QList<std::tuple<const char*, double, double>>& lines) {
        db::exec(conn(), "insert into BHD_ZB (ID, RQ, BMBM, SH) values (:id, :rq, :bm, :sh)",
                 {{"id", id}, {"rq", rq}, {"bm", dept}, {"sh", approved}});
        int nb = 0;
        for (const auto& [medicine, sl, je] : lines) {
            ++nb;
            db::exec(conn(), "insert into BHD_MX (ID, XH, NB, YPBM, SL, JE) values (:id, :nb, :nb, :yp, :sl, :je)",
                     {{"id", id}, {"nb", nb}, {"yp", medicine}, {"sl", sl}, {"je", je}});
        }
    };
    // B1 and B2 count: Y1 has 5 + 2 = 7 for 70 and Y2 has 1 for 10. B3 is unapproved and B4 starts
    // at the first moment of June, each with 100 pieces that must not appear.
    request("B1", QDateTime(QDate(2026, 5, 10), QTime(9, 0)), "0101", "T", {{"Y1", 5, 50}, {"Y2", 1, 10}});
    request("B2", QDateTime(QDate(2026, 5, 31), QTime(23, 0)), "01", "T", {{"Y1", 2, 20}});
    request("B3", QDateTime(QDate(2026, 5, 10), QTime(9, 0)), "0101", "F", {{"Y1", 100, 1000}});
    request("B4", QDateTime(QDate(2026, 6, 1), QTime(0, 0)), "0101", "T", {{"Y1", 100, 1000}});
    const QStringList fields{"YPBM", "YPMC", "BHSL", "BHJE", "GHSMC"};
    ResultTable t(conn());
    // Run directly instead of through run(), because that helper insists on a totals row at the
    // top and this report puts it at the bottom.
    const report::LineReportDeclaration& d = ReplenishmentDetailReport();
    t.AddColumns(d.columnsFor(nullptr));
    report::ReportScope scope;
    scope.from = QDate(2026, 5, 1);
    scope.to = QDate(2026, 5, 31);
    report::RunLineReport(*dm, d, nullptr, scope, report::LineReportFilters{}, t);
    EXPECT_EQ(rows(t, fields), (QStringList{QStringLiteral("Y1|阿莫西林|7|70|供甲"), QStringLiteral("Y2|特药|1|10|"),
                                            QStringLiteral("|合  计|8|80|")}));
    EXPECT_TRUE(t.isTotalsRow(2));
    // The rights are narrowed for a second run into a fresh table. Department 0101 loses B2 and
    // the missing right hides Y2, so 5 pieces for 50 remain and the totals shrink with them.
    dm->LoginName = "zs";
    dm->OtherRights = "";
    dm->DeptRights = "'0101'";
    ResultTable limited(conn());
    limited.AddColumns(d.columnsFor(nullptr));
    report::RunLineReport(*dm, d, nullptr, scope, report::LineReportFilters{}, limited);
    EXPECT_EQ(rows(limited, fields), (QStringList{QStringLiteral("Y1|阿莫西林|5|50|供甲"), QStringLiteral("|合  计|5|50|")}));
}

// Parameterised tests run only once they are instantiated; this makes each one above run on both
// kinds of database.
INSTANTIATE_BOTH_KINDS(SalesReportsTest);
