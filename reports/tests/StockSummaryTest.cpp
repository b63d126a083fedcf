/*
 * Checks the stock summary below the level of any window: which stock rows are summed, how the
 * amounts are derived and rounded, and what the footers say. Most tests insert medicines and stock
 * rows through the fixture, build a request and rights, and compare the result with short texts.
 * The summary can be had in several ways (read whole, read in pages, or only its sums), and two
 * tests require these to agree exactly. The last tests turn to the purge of empty stock rows,
 * alone and then in competition with a stock-in on other connections.
 */
#include "StockSummary.h"

#include "DataModuleTest.h"
#include "LockMeeting.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "lists/ListPaging.h"
#include "report/PagedResult.h"
#include "report/ResultTable.h"

using namespace reports;

namespace {

// Departments 01 with 0101 and 0102 below it, 02, and the clinic section 0103; medicines in
// categories 01 (0101 below it) and 02.
class StockSummaryTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->Settings.PriceDecimals = 2;
        dm->Settings.QtyDecimals = 2;
        // Three of these lie below 01, one of them a clinic section, while 02 stands apart. A
        // summary of 01 can therefore be told from one of 0101 alone and from one of every
        // department.
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '总店', '*', 0, '自营', 'T'), "
                         "('0101', '一店', '01', 1, '自营', 'T'), ('0102', '二店', '01', 1, '自营', 'T'), "
                         "('0103', '内科', '01', 1, '科室', 'T'), ('02', '分店', '*', 0, '自营', 'T')");
    }
    // Tests fill this by position, for example {"M3", "02", 0, 0, 0, "处方", "G1", "阴凉", "*"}, so
    // new fields belong at the end. Inserting one in the middle would silently shift values in the
    // existing tests.
    struct Medicine {
        const char* bm;
        const char* lb = "01";
        double pfj = 0, lsj = 0, hyj = 0;
        const char* yxfl = nullptr;
        const char* ghsbm = nullptr;
        const char* cctj = nullptr;
        const char* bj = nullptr;
    };
    void medicine(const Medicine& m)
    {
        // A null pointer becomes a database NULL, not an empty text. The medicine conditions need
        // this difference, since SQL comparisons with NULL are never true.
        auto opt = [](const char* s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(); };
        db::exec(conn(), "insert into BM_YP (BM, MC, LB, PFJ, LSJ, HYJ, YXFL, GHSBM, CCTJ, BJ, JP, QY_FLAG) values "
                         "(:bm, :mc, :lb, :pfj, :lsj, :hyj, :yxfl, :ghsbm, :cctj, :bj, :jp, 'T')",
                 {{"bm", m.bm}, {"mc", QString("药%1").arg(m.bm)}, {"lb", m.lb}, {"pfj", m.pfj}, {"lsj", m.lsj},
                  {"hyj", m.hyj}, {"yxfl", opt(m.yxfl)}, {"ghsbm", opt(m.ghsbm)}, {"cctj", opt(m.cctj)},
                  {"bj", opt(m.bj)}, {"jp", QString("Y%1").arg(m.bm)}});
    }
    void medicines(std::initializer_list<const char*> codes)
    {
        for (const char* c : codes)
            medicine({c});
    }
    // Also filled by position: {"01", "K1", "B", "1", 4, 0, 8, 3, 1} means KCSL 4, KYSL 0, KCJE 8,
    // YDSL 3 and JCSL 1. Keep the order when adding fields.
    struct Stock {
        const char* bmbm;
        const char* ckbm;
        const char* ypbm;
        const char* scph;
        double kcsl = 0, kysl = 0, kcje = 0, ydsl = 0, jcsl = 0, jrsl = 0;
        int zt = 0;
    };
    // The figures are stored exactly as given and nothing is derived, so the tests can create rows
    // whose available quantity, stock and value do not match each other.
    void stock(const Stock& s)
    {
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, YDSL, JCSL, JRSL, ZT) "
                         "values (:bm, :ck, :yp, :ph, '', :kcsl, :kysl, :kcje, :ydsl, :jcsl, :jrsl, :zt)",
                 {{"bm", s.bmbm}, {"ck", s.ckbm}, {"yp", s.ypbm}, {"ph", s.scph}, {"kcsl", s.kcsl}, {"kysl", s.kysl},
                  {"kcje", s.kcje}, {"ydsl", s.ydsl}, {"jcsl", s.jcsl}, {"jrsl", s.jrsl}, {"zt", s.zt}});
    }
    // An operator who is not the administrator, with these departments and other rights.
    void limitedOperator(const QString& depts, const QString& others = {})
    {
        dm->LoginName = "e1";
        dm->OperatorCode = "E1";
        dm->DeptRights = depts;
        dm->OtherRights = others;
    }
    // The result as "BM KCSL" per row, in its order.
    QString summary(const StockSummaryRequest& request, const StockSummaryRights& rights)
    {
        // The row order is part of the returned text, so comparing it also checks the sorting of
        // the summary.
        ResultTable rows(conn());
        rows.AddColumns(StockSummaryColumns());
        ReadStockSummary(conn(), rights, request, rows);
        QStringList out;
        for (int r = 0; r < rows.count(); ++r)
            out << rows.value(r, "BM").toString() + " " + QString::number(rows.value(r, "KCSL").toDouble());
        return out.join(", ");
    }
    // Passing false means the right to see every department's stock is not denied, so no
    // department limit applies. Tests of that limit build their rights themselves.
    QString summary(const StockSummaryRequest& request) { return summary(request, MakeStockSummaryRights(*dm, false)); }
    QString stockRows()
    {
        QStringList out;
        // The sort makes the text independent of the order in which the database happens to return
        // the rows.
        db::Query q(conn(), "select BMBM, YPBM, SCPH from KC_KCDTB order by BMBM, YPBM, SCPH");
        q.exec();
        while (q.next())
            out << q.value(0).toString() + "/" + q.value(1).toString() + "/" + q.value(2).toString();
        return out.join(" ");
    }
};

}  // namespace

// Which departments and warehouses a summary sums, and its title and scope.
TEST_P(StockSummaryTest, ScopeByDepartmentWarehouseAndRights)
{
    medicines({"Y1"});
    // The quantities are powers of two, so each possible sum names exactly the rows in it. 15 is 1
    // + 2 + 4 + 8, everything under 01; 13 lacks the 2 of K2; and 19 is 1 + 2 + 16, the
    // departments 01 and 02 themselves.
    stock({"01", "K1", "Y1", "A", 1, 1, 1});
    stock({"01", "K2", "Y1", "B", 2, 2, 2});
    stock({"0101", "K1", "Y1", "A", 4, 4, 4});
    stock({"0103", "K1", "Y1", "A", 8, 8, 8});
    stock({"02", "K1", "Y1", "A", 16, 16, 16});

    struct Case {
        const char* name;
        const char* dept;
        const char* warehouse;
        const char* login;       // "admin" or a limited operator with departments 01 and 02
        const char* otherRights;
        const char* expected;    // Y1's summed KCSL
        const char* title;
    };
    // The limited cases differ in how far 01 reaches. As a chosen department it brings in 0101 and
    // 0103 and gives 15, but in a rights list it stands for itself only, which is why the rows of
    // 4 and 8 are absent from 19.
    const Case cases[] = {
        {"01 takes the departments below it", "01", "%", "admin", "", "Y1 15", "【总店】药品库存汇总表"},
        {"a warehouse of 01", "01", "K1", "admin", "", "Y1 13", "【总店】药品库存汇总表(一号库)"},
        {"0101 alone", "0101", "%", "admin", "", "Y1 4", "【一店】药品库存汇总表"},
        {"every department, clinic sections too", "%", "K2", "admin", "", "Y1 31", "药品库存汇总表"},
        {"%: a limited operator with SEE_ALL_KC sees all", "%", "%", "e1", "'SEE_ALL_KC'", "Y1 31", "药品库存汇总表"},
        {"%: without SEE_ALL_KC only the permitted ones", "%", "%", "e1", "", "Y1 19", "药品库存汇总表"},
        {"a chosen department is not limited further", "01", "%", "e1", "", "Y1 15", "【总店】药品库存汇总表"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (QString(c.login) == "admin") {
            // The data module is shared by all the cases, so the administrator cases must also
            // clear the rights that a limited operator may have left behind.
            dm->LoginName = "admin";
            dm->DeptRights.clear();
            dm->OtherRights.clear();
        } else {
            limitedOperator("'01','02'", c.otherRights);
        }
        // True when the operator lacks the right. MakeStockSummaryRights takes the answer in this
        // negative sense, so handing it the opposite would limit exactly the operators who may see
        // everything.
        const bool denied = CheckOtherRight(*dm, nullptr, "SEE_ALL_KC");
        StockSummaryRequest r;
        r.deptCode = c.dept;
        r.deptName = QString(c.dept) == "01" ? "总店" : QString(c.dept) == "0101" ? "一店" : "全部";
        r.warehouseCode = c.warehouse;
        r.warehouseName = "一号库";
        r.displayType = 0;
        EXPECT_EQ(summary(r, MakeStockSummaryRights(*dm, denied)), c.expected);
        const StockSummaryScope scope = StockSummaryScopeOf(r);
        EXPECT_EQ(scope.title, c.title);
        if (QString(c.dept) == "%") {
            EXPECT_EQ(scope.warehouseCode, "%") << "the warehouse box is not read for every department";
            EXPECT_EQ(scope.warehouseName, "全部");
        } else {
            EXPECT_EQ(scope.warehouseCode, c.warehouse);
        }
    }
}

// Each display type as a group filter over the summed rows (7: only stop-sale rows are summed).
TEST_P(StockSummaryTest, DisplayTypes)
{
    medicines({"A", "B", "C", "D", "E", "F", "G", "H"});
    stock({"01", "K1", "A", "1", 5, 5, 10});
    // Of the 4 in stock, 3 are reserved and 1 is lent out, so KYSL is 0. This medicine separates
    // type 1, which asks for an available quantity, from type 2, which asks for any stock.
    stock({"01", "K1", "B", "1", 4, 0, 8, 3, 1});  // reserved and lent out: nothing available
    stock({"01", "K1", "C", "1", 0, 0, 0});
    stock({"01", "K1", "D", "1", -2, -2, -4});
    stock({"01", "K1", "E", "1", 0, 0, 3});        // a value without quantity
    stock({"01", "K1", "F", "1", 3, 3, 0});        // a quantity without value
    // Two batches of one medicine, 2 with ZT 1 and 5 without. The other types filter after summing
    // and show 7, while type 7 picks the rows before summing and shows 2.
    stock({"01", "K1", "G", "1", 2, 2, 4, 0, 0, 0, 1});
    stock({"01", "K1", "G", "2", 5, 5, 10});
    // Quantities that cancel to nothing: a SQLite sum of binary fractions is not exactly 0.
    stock({"01", "K1", "H", "1", 0.1, 0.1, 0});
    stock({"01", "K1", "H", "2", 0.2, 0.2, 0});
    stock({"01", "K1", "H", "3", -0.3, -0.3, 0});

    // By index: everything; available not zero; stock not zero; stock zero; stock negative; value
    // without stock; stock without value; stop-sale rows. H may appear only under the first and
    // fourth, so the remainder of 0.1 + 0.2 - 0.3 has to count as zero in the filters and also
    // print as 0.
    const QStringList expected = {
        "A 5, B 4, C 0, D -2, E 0, F 3, G 7, H 0",
        "A 5, D -2, F 3, G 7",
        "A 5, B 4, D -2, F 3, G 7",
        "C 0, E 0, H 0",
        "D -2",
        "E 0",
        "F 3",
        "G 2",
    };
    // Must stop the test when the sizes differ, because the loop below uses the same index for
    // both lists.
    ASSERT_EQ(StockSummaryDisplayTypes().size(), expected.size());
    for (int type = 0; type < expected.size(); ++type) {
        StockSummaryRequest r;
        r.displayType = type;
        EXPECT_EQ(summary(r), expected[type]) << "type " << type << " " << StockSummaryDisplayTypes()[type].toStdString();
    }
}

// The medicine conditions, each alone, and the hidden mark for an operator without SEE_ALL_YP.
TEST_P(StockSummaryTest, MedicineConditions)
{
    medicine({"M1", "01", 0, 0, 0, "处方", "G1", "常温"});
    medicine({"M2", "0101", 0, 0, 0, "OTC", "G2", "阴凉"});
    medicine({"M3", "02", 0, 0, 0, "处方", "G1", "阴凉", "*"});
    medicine({"M4", "0201", 0, 0, 0, nullptr, nullptr, nullptr, ""});
    // Each medicine gets the same stock, so a missing entry in the result can only be due to the
    // condition being tested.
    for (const char* m : {"M1", "M2", "M3", "M4"})
        stock({"01", "K1", m, "1", 1, 1, 1});
    stock({"01", "K1", "M9", "1", 1, 1, 1});  // a stock row of no medicine is not listed

    struct Case {
        const char* name;
        StockSummaryRequest request;
        bool hideMarked;
        const char* expected;
    };
    // Always asks for display type 0, so no medicine is dropped for its quantity and only the four
    // conditions decide.
    auto req = [](const char* lb, const char* yxfl, const char* ghs, const char* cctj) {
        StockSummaryRequest r;
        r.displayType = 0;
        r.categoryCode = lb;
        r.salesClass = yxfl;
        r.supplierCode = ghs;
        r.storageCondition = cctj;
        return r;
    };
    // Categories match by prefix: 01 also takes 0101, and the 0 in the combined case takes all
    // four medicines, leaving the other conditions to narrow them to M3. In the last case M1 and
    // M2 must remain although their BJ is NULL, which a bare comparison with '*' in SQL would
    // drop.
    const Case cases[] = {
        {"nothing chosen, ordered by category then code", req("%", "", "", ""), false, "M1 1, M2 1, M3 1, M4 1"},
        {"category 01 with 0101", req("01", "", "", ""), false, "M1 1, M2 1"},
        {"category 0201", req("0201", "", "", ""), false, "M4 1"},
        {"sales class", req("%", "处方", "", ""), false, "M1 1, M3 1"},
        {"supplier", req("%", "", "G2", ""), false, "M2 1"},
        {"storage condition", req("%", "", "", "阴凉"), false, "M2 1, M3 1"},
        {"all together", req("0", "处方", "G1", "阴凉"), false, "M3 1"},
        {"the marked medicine hidden", req("%", "", "", ""), true, "M1 1, M2 1, M4 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StockSummaryRights rights;
        rights.hideMarked = c.hideMarked;
        EXPECT_EQ(summary(c.request, rights), c.expected);
    }

    // The mark follows the operator's right SEE_ALL_YP.
    EXPECT_FALSE(MakeStockSummaryRights(*dm, false).hideMarked) << "the administrator sees everything";
    limitedOperator("'01'");
    EXPECT_TRUE(MakeStockSummaryRights(*dm, false).hideMarked);
    limitedOperator("'01'", "'SEE_ALL_YP'");
    EXPECT_FALSE(MakeStockSummaryRights(*dm, false).hideMarked);
}

// The calculated values: halves away from zero (negatives too), and the empty ones ("-").
TEST(StockValuesTest, RoundingAndEmptyValues)
{
    struct Case {
        const char* name;
        double kcsl, kcje, pfj, lsj, hyj;
        int priceDecimals;
        const char* expected;  // PFJE LSJE HYJE CBJJ MLL
    };
    // In the plain case the cost is 6 / 4 = 1.5 and the margin (12 - 6) / 12 = 50 percent. The
    // second case shows that the margin starts from the rounded retail amount: (0.14 - 0.1) / 0.14
    // gives 28.57, whereas the unrounded 0.135 would give 25.93. Cost needs a stock above zero,
    // and margin needs both a cost and a retail price.
    const Case cases[] = {
        {"plain", 4, 6, 2, 3, 2.5, 2, "8 12 10 1.5 50"},
        {"halves up", 1, 0.1, 1.235, 0.135, 1.5, 2, "1.24 0.14 1.5 0.1 28.57"},
        {"negative stock: halves away from zero, no cost, no margin", -1, -1, 1.234, 1.235, 0.005, 2, "-1.23 -1.24 -0.01 - -"},
        {"a negative product that rounds to nothing is 0", -1, 0, 0.004, 0, 0, 2, "0 0 0 - -"},
        {"no retail price: no margin", 2, 3, 1, 0, 0, 2, "2 0 0 1.5 -"},
        {"no stock: no cost", 0, 5, 1, 1, 1, 2, "0 0 0 - -"},
        {"a loss", 2, 10, 0, 2, 0, 2, "0 4 0 5 -150"},
        {"cost to the price places", 3, 10, 0, 0, 0, 2, "0 0 0 3.33 -"},
        {"cost to four places", 3, 10, 0, 0, 0, 4, "0 0 0 3.3333 -"},
    };
    // Null prints as a dash and not as 0, so a value that cannot be computed is kept apart from
    // one that is really zero. Twelve significant digits hide binary noise without hiding a wrong
    // cent.
    auto text = [](const QVariant& v) { return v.isNull() ? QString("-") : QString::number(v.toDouble(), 'g', 12); };
    for (const Case& c : cases) {
        const StockValues v = ComputeStockValues(c.kcsl, c.kcje, c.pfj, c.lsj, c.hyj, c.priceDecimals);
        EXPECT_EQ(QStringList({text(v.PFJE), text(v.LSJE), text(v.HYJE), text(v.CBJJ), text(v.MLL)}).join(' '), c.expected)
            << c.name;
    }
}

// The values and footers of a read summary, and the footers of an empty one.
TEST_P(StockSummaryTest, ValuesAndFooters)
{
    medicine({"P1", "01", 2, 3, 2.5});
    medicine({"P2", "01", 1.234, 1.234, 0});
    medicine({"P3", "01", 0, 0, 0});
    stock({"01", "K1", "P1", "1", 4, 4, 6, 1});
    stock({"01", "K1", "P2", "1", -1, -1, -2});
    stock({"01", "K1", "P3", "1", 0, 0, 0});

    ResultTable table(conn());
    table.AddColumns(StockSummaryColumns());
    StockSummaryRequest all;
    all.displayType = 0;
    ReadStockSummary(conn(), MakeStockSummaryRights(*dm, false), all, table);
    // A reference into the table, so after the second read below it shows the new rows.
    RowSet& rows = table.rows();
    ASSERT_EQ(rows.count(), 3);
    auto cells = [&](int r) {
        QStringList out;
        for (const char* f : {"LSJE", "PFJE", "HYJE", "CBJJ", "MLL"})
            out << (rows.value(r, f).isNull() ? QString("-") : QString::number(rows.value(r, f).toDouble()));
        return out.join(' ');
    };
    // 4 pieces at 3, 2 and 2.5 give 12, 8 and 10. The stock value of 6 makes a cost of 1.5 each
    // and a margin of 50 percent.
    EXPECT_EQ(cells(0), "12 8 10 1.5 50");
    EXPECT_EQ(cells(1), "-1.23 -1.23 0 - -") << "negative stock";
    EXPECT_EQ(cells(2), "0 0 0 - -") << "no stock, no retail price";

    const QVariantMap footers = StockSummaryFooters(SumStockSummary(rows), 2);
    EXPECT_EQ(footers.value("BM"), "合  计");
    EXPECT_EQ(footers.value("MC"), "共[3]个品种");
    EXPECT_EQ(footers.value("KCSL"), "3.00");
    EXPECT_EQ(footers.value("YDSL"), "1.00");
    EXPECT_EQ(footers.value("JCSL"), "") << "a sum of 0 is empty";
    EXPECT_EQ(footers.value("KYSL"), "3.00");
    EXPECT_EQ(footers.value("KCJE"), "4.00");
    // The footer adds the amounts as the rows show them: 12 + (-1.23) + 0 = 10.77. Adding the
    // unrounded -1.234 would give 10.766 and could part from the visible column in other data.
    EXPECT_EQ(footers.value("LSJE"), "10.77");
    EXPECT_EQ(footers.value("PFJE"), "6.77");
    EXPECT_EQ(footers.value("HYJE"), "10.00");

    StockSummaryRequest none;
    none.deptCode = "02";
    rows.ClearFilter();
    // Reads into the table that already holds three rows. The expected count of 0 also shows that
    // a read replaces the earlier rows instead of adding to them.
    ReadStockSummary(conn(), MakeStockSummaryRights(*dm, false), none, table);
    const QVariantMap empty = StockSummaryFooters(SumStockSummary(rows), 2);
    EXPECT_EQ(empty.value("MC"), "共[0]个品种");
    for (const char* f : {"KCSL", "KYSL", "KCJE", "LSJE"})
        EXPECT_EQ(empty.value(f), "") << f;
}

// Read a page at a time, the summary gives the rows, values and footers of the whole read; a
// search in the statement finds the rows the search over the whole result finds.
TEST_P(StockSummaryTest, PagesEqualTheWholeReadAndTheSearchTheSearchInMemory)
{
    medicine({"P1", "01", 2, 3.335, 2.5});
    medicine({"P2", "0101", 1.234, 1.005, 0});
    medicine({"P3", "02", 0.1, 0.7, 0.3});
    medicine({"P4", "02", 1, 1, 1});
    medicine({"P5", "01", 9.99, 12.345, 11});
    medicine({"P6", "02", 0.015, 0.025, 0.035});
    medicine({"P7", "01", 3, 3, 3});
    // P4 and P6 lose their category and so sort first, which fills the first page of two. The
    // second page then has to continue after a row whose sort key is NULL, where an ordinary
    // comparison would match nothing.
    db::exec(conn(), "update BM_YP set LB=null where BM in ('P4', 'P6')");
    db::exec(conn(), "update BM_YP set GG='10mg*12', TM='6901' where BM='P5'");
    stock({"01", "K1", "P1", "1", 4, 4, 6, 1});
    stock({"0101", "K1", "P1", "2", 0.3, 0.3, 0.1});
    stock({"01", "K1", "P2", "1", -1, -1, -2});
    stock({"01", "K1", "P3", "1", 0.1, 0, 0.02});
    stock({"01", "K1", "P3", "2", 0.2, 0.3, 0.04});
    stock({"02", "K1", "P4", "1", 7, 6, 7, 0, 1, 2});
    stock({"01", "K1", "P5", "1", 0.5, 0.5, 5.55});
    stock({"01", "K1", "P6", "1", 333, 333, 1});
    stock({"01", "K1", "P7", "1", 0, 0, 0});

    const StockSummaryRights rights = MakeStockSummaryRights(*dm, false);
    // Writes out every column of every row, with null distinct from zero, so two results are equal
    // only if their order, values and empty cells all agree.
    auto text = [](const ResultTable& t) {
        QStringList out;
        for (int r = 0; r < t.count(); ++r) {
            QStringList cells;
            for (const ResultColumn& c : t.columns())
                cells << (t.value(r, c.field).isNull() ? QString("-") : t.value(r, c.field).toString());
            out << cells.join('|');
        }
        return out.join('\n');
    };
    auto paged = [&](const PagedQuery& query, int knownCount) {
        PagedQuery q = query;
        // Pages of two, together with a whole-read limit of 0, force real paging on this small
        // set. Seven medicines take four pages, the last holding one row. With the normal settings
        // such a short result might be read in one go and the test would prove nothing.
        q.pageSize = 2;
        q.readWholeUpTo = 0;
        ResultTable t(conn());
        t.AddColumns(StockSummaryColumns());
        // -1 stands for a count not known beforehand. The cases run both ways, because the rows
        // must not depend on whether the caller already had the count.
        q.knownCount = knownCount;
        PagedResult result(conn(), q);
        result.Open();
        result.ForEachPage([&t](const ResultPage& page) { t.AppendRows(page.fields, page.rows); });
        // The count reported by the paged result must match the rows actually delivered, which
        // would reveal a row lost or repeated at a page boundary.
        EXPECT_EQ(result.count(), t.count());
        return text(t);
    };

    struct Case {
        const char* name;
        int displayType;
        const char* category;
        const char* dept;
        int rows;
    };
    // Available quantity leaves out P7, which has no stock, and gives 6. Department 01 includes
    // 0101 but not 02, so P4 drops out along with P7 and 5 remain.
    const Case cases[] = {
        {"every medicine", 0, "%", "%", 7},
        {"available quantity", 1, "%", "%", 6},
        {"category 01 and below", 0, "01", "%", 4},
        {"one department", 2, "%", "01", 5},
        {"nothing", 0, "%", "0102", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StockSummaryRequest request;
        request.displayType = c.displayType;
        request.categoryCode = c.category;
        request.deptCode = c.dept;
        ResultTable whole(conn());
        whole.AddColumns(StockSummaryColumns());
        ReadStockSummary(conn(), rights, request, whole);
        ASSERT_EQ(whole.count(), c.rows);
        const PagedQuery query = StockSummaryQuery(conn(), rights, request);
        EXPECT_EQ(paged(query, -1), text(whole));
        EXPECT_EQ(paged(query, c.rows), text(whole)) << "with the count known";
        EXPECT_EQ(StockSummaryFooters(SumStockSummary(conn(), rights, request), 2),
                  StockSummaryFooters(SumStockSummary(whole.rows()), 2));
    }

    StockSummaryRequest all;
    all.displayType = 0;
    ResultTable whole(conn());
    whole.AddColumns(StockSummaryColumns());
    ReadStockSummary(conn(), rights, all, whole);
    EXPECT_EQ(whole.value(0, "LB").toString(), "") << "no category sorts first";
    // Creating an index under a name already in use fails, so the expected error is the evidence
    // that the index exists. Without it the statement would succeed and the test would fail.
    EXPECT_THROW(conn().execute("Create index INDEX_BM_YP_LBBM on BM_YP(BM)"), db::DbError)
        << "the set has the index that orders the pages";
    // The texts are chosen for the places where SQL and an in-memory search tend to part: lower
    // against upper case, letters after a Chinese character, a star, and the LIKE wildcards % and
    // _ typed as ordinary text.
    const QPair<const char*, const char*> searches[] = {
        {"全部", "p5"}, {"全部", "6901"}, {"简拼", "yp"}, {"名称", "药P"}, {"规格", "MG*"}, {"编码", "%"},
        {"编码", "P_"}, {"货位编号", "x"}, {"全部", ""},
    };
    for (const auto& [caption, typed] : searches) {
        SCOPED_TRACE(std::string(caption) + " " + typed);
        // Leaves a filter on the whole result, so the loop below copies only the rows found. This
        // search defines the expected outcome for the one in the statement.
        SearchDrugs(whole.rows(), caption, typed, 1, false);
        ResultTable found(conn());
        found.AddColumns(StockSummaryColumns());
        for (int r = 0; r < whole.count(); ++r) {
            QVariantMap row;
            for (const ResultColumn& c : whole.columns())
                row.insert(c.field, whole.value(r, c.field));
            found.AppendRow(row);
        }
        EXPECT_EQ(paged(StockSummaryQuery(conn(), rights, all, caption, typed), -1), text(found));
        // Without clearing the filter, the next search would be compared against the remains of
        // this one.
        whole.rows().ClearFilter();
    }
}

// The footers summed without reading the rows give exactly the whole read's sums: amounts whose
// exact product lies on a half cent (0.375 is one in binary too, 1.005 and 5.025 are not),
// negative stock, a product too large to show, every display type, with a medicine condition
// and without.
TEST_P(StockSummaryTest, FootersWithoutTheRowsEqualTheWholeRead)
{
    // Two batches add up to 1.5, and 0.25 * 1.5 is exactly 0.375, while 3.35 * 1.5 = 5.025 has no
    // exact binary form. The product is taken from the summed quantity, so rounding each batch by
    // itself would give different cents.
    medicine({"T1", "01", 0.25, 3.35, 0.1});
    medicine({"T2", "01", 0.25, 0.05, 1.01});
    medicine({"T3", "0101", 3.35, 0.3, 0.7, nullptr, "G1"});
    medicine({"T4", "02", 9999999.99, 12.35, 0});
    medicine({"T5", "02", 0.01, 0.01, 0.01, nullptr, "G1"});
    medicine({"T6", "02", 1.25, 1.25, 1.25});
    medicine({"T7", "0101", 0.15, 0.25, 0.35});
    stock({"01", "K1", "T1", "1", 1, 1, 0.25});
    stock({"0101", "K1", "T1", "2", 0.5, 0.5, 0.125});
    stock({"01", "K1", "T2", "1", -1.5, -1.5, -0.375});
    stock({"01", "K1", "T3", "1", 0.1, 0.1, 0.335, 0.05});
    stock({"01", "K1", "T3", "2", 0.2, 0.2, 0.67, 0, 0, 0, 1});
    // 20000 * 9999999.99 is nearly 200 thousand million, beyond what an amount can show, but 20000
    // * 12.35 = 247000 is still shown. The same row thus tests both sides of the limit.
    stock({"02", "K1", "T4", "1", 20000, 0, 1});
    stock({"02", "K1", "T5", "1", 0.5, 0.5, 0});
    stock({"02", "K1", "T6", "1", 0, 0, 1.5});
    stock({"01", "K1", "T7", "1", -2.5, -2.5, -0.01, 0, 0.5, 0.25});

    const StockSummaryRights rights = MakeStockSummaryRights(*dm, false);
    auto totals = [](const StockSummaryTotals& t) {
        // Seventeen significant digits identify a double uniquely. Sums that differ only in their
        // last bits fail here, although the footers with two places would look the same.
        return QString::asprintf("%d %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g", t.count, t.KCSL, t.YDSL,
                                 t.JCSL, t.JRSL, t.KYSL, t.KCJE, t.PFJE, t.LSJE, t.HYJE);
    };
    // Compares the sums made from the request alone with those made from the rows of a full read.
    // Both get the same rights and request, so a difference can only come from the way of summing.
    auto expectSumsOfTheWholeRead = [&](const StockSummaryRequest& request) {
        const StockSummaryTotals summed = SumStockSummary(conn(), rights, request);
        ResultTable whole(conn());
        whole.AddColumns(StockSummaryColumns());
        ReadStockSummary(conn(), rights, request, whole);
        const StockSummaryTotals read = SumStockSummary(whole.rows());
        EXPECT_EQ(totals(summed), totals(read));
        EXPECT_EQ(StockSummaryFooters(summed, 2), StockSummaryFooters(read, 2));
    };
    for (int type = 0; type < StockSummaryDisplayTypes().size(); ++type) {
        SCOPED_TRACE(StockSummaryDisplayTypes()[type].toStdString());
        StockSummaryRequest byType;
        byType.displayType = type;
        expectSumsOfTheWholeRead(byType);
    }
    StockSummaryRequest category01;
    category01.displayType = 0;
    category01.categoryCode = "01";
    expectSumsOfTheWholeRead(category01);
    // G1 supplies T3 and T5, which lie in different categories, so this condition selects across
    // the category order.
    StockSummaryRequest supplierG1;
    supplierG1.displayType = 0;
    supplierG1.supplierCode = "G1";
    expectSumsOfTheWholeRead(supplierG1);

    // The amounts as the rows show them: 0.375 rounds toward zero as the client rounds a binary
    // half, and T4's product is too large to show (0).
    StockSummaryRequest all;
    all.displayType = 0;
    const QVariantMap footers = StockSummaryFooters(SumStockSummary(conn(), rights, all), 2);
    EXPECT_EQ(footers.value("MC").toString(), "共[7]个品种");
    // 1.5 - 1.5 + 0.3 + 20000 + 0.5 + 0 - 2.5 = 19998.3. T4 counts fully in the quantity even
    // though its wholesale amount is shown as 0.
    EXPECT_EQ(footers.value("KCSL").toString(), "19998.30");
    EXPECT_EQ(footers.value("PFJE").toString(), "0.64");
    EXPECT_EQ(footers.value("LSJE").toString(), "247004.43");
    EXPECT_EQ(footers.value("HYJE").toString(), "-2.02");
}

// The purge deletes only rows without any quantity or value, in the operator's departments.
TEST_P(StockSummaryTest, PurgeKeepsEveryHeldQuantityAndOtherDepartments)
{
    medicines({"Y1"});
    stock({"01", "K1", "Y1", "empty"});
    stock({"01", "K1", "Y1", "lent"});
    // Two lent and two borrowed cancel out if they are added together. The row must survive, so
    // the purge has to test each quantity by itself and not their sum.
    db::exec(conn(), "update KC_KCDTB set JCSL=2, JRSL=2 where SCPH='lent'");
    stock({"01", "K1", "Y1", "reserved", 0, 0, 0, 1});
    stock({"01", "K1", "Y1", "borrowed", 0, 0, 0, 0, 0, 3});
    stock({"01", "K1", "Y1", "value", 0, 0, 0.5});
    stock({"01", "K1", "Y1", "owned", 1, 1, 1});
    // Nothing in stock but an available quantity of -1. Negative figures count as held too, so a
    // test for greater than zero would wrongly delete this row.
    stock({"01", "K1", "Y1", "owed", 0, -1, 0});
    stock({"0101", "K1", "Y1", "empty"});
    stock({"02", "K9", "Y1", "empty"});

    limitedOperator("'01','0101'");
    // The two deleted rows are the empty ones of 01 and 0101. The one in 02 is just as empty but
    // lies outside the permitted departments.
    EXPECT_EQ(PurgeEmptyStockRows(conn(), MakeStockSummaryRights(*dm, true).permittedDepts), 2);
    EXPECT_EQ(stockRows(), "01/Y1/borrowed 01/Y1/lent 01/Y1/owed 01/Y1/owned 01/Y1/reserved 01/Y1/value 02/Y1/empty")
        << "another department stays for a limited operator";

    // DeptRights still holds '01','0101' from the limited operator. That the purge now reaches 02
    // shows the list is no longer applied.
    dm->LoginName = "admin";
    EXPECT_EQ(PurgeEmptyStockRows(conn(), MakeStockSummaryRights(*dm, false).permittedDepts), 1);
    EXPECT_EQ(stockRows(), "01/Y1/borrowed 01/Y1/lent 01/Y1/owed 01/Y1/owned 01/Y1/reserved 01/Y1/value");
}

// The purge and a stock-in approval over the same empty rows, brought to meet at one of them that
// a third workstation holds: the purge takes its rows in the approval's key order, so both go
// through, and the rows the approval filled stay.
TEST_P(StockSummaryTest, APurgeAndAStockInOverTheSameRowsBothGoThrough)
{
    medicines({"Y1", "Y2", "Y3"});
    // Made from the last to the first, so a plain scan meets them in the reverse of their keys.
    for (const char* m : {"Y3", "Y2", "Y1"})
        stock({"01", "K1", m, "B1"});
    QList<documents::StockLine> lines;
    // The lines come in key order, the opposite of the order in which the rows were made. If the
    // purge took Y3 first and then waited at Y2, while the stock-in held Y1 and waited there as
    // well, the stock-in would next need Y3 and each would be waiting for the other.
    for (const char* m : {"Y1", "Y2", "Y3"}) {
        documents::StockLine l;
        l.BMBM = "01";
        l.CKBM = "K1";
        l.YPBM = m;
        l.SCPH = "B1";
        l.CB = "A";
        l.quantity = 1;
        l.value = 10;
        lines << l;
    }
    const auto out = testkit::MeetAtHeldRow(
        database(),
        [](db::Connection& c) {
            // Works on the connection it is given, not on conn(). A row lock belongs to the
            // transaction that took it, so each party needs a connection of its own.
            db::scalar(c, QStringLiteral("select KCSL from KC_KCDTB where YPBM='Y2'") + c.dialect().forUpdate());
        },
        testkit::StockInPosting(lines),
        [](db::Connection& c) {
            PurgeEmptyStockRows(c, {});
            return QString();
        });
    EXPECT_EQ(out.first, "") << "the approval";
    EXPECT_EQ(out.second, "") << "the purge";
    // Either order ends at 3. If the purge goes first, the stock-in makes the rows again with 1
    // each; if the stock-in goes first, the rows are no longer empty and the purge leaves them.
    EXPECT_EQ(db::scalar(conn(), "select sum(KCSL) from KC_KCDTB").toDouble(), 3);
}

// The same, where a purge has already deleted the first row, not yet committed: the approval,
// making that row again, waits at the insert for that purge's end, and another purge waits at the
// row as well. Both go through whichever goes on first, and every row is there once, filled.
TEST_P(StockSummaryTest, APurgeAndAStockInOverARowThePurgeDeletedBothGoThrough)
{
    medicines({"Y1", "Y2", "Y3"});
    for (const char* m : {"Y3", "Y2", "Y1"})
        stock({"01", "K1", m, "B1"});
    QList<documents::StockLine> lines;
    for (const char* m : {"Y1", "Y2", "Y3"}) {
        documents::StockLine l;
        l.BMBM = "01";
        l.CKBM = "K1";
        l.CKMC = "主库";
        l.YPBM = m;
        l.SCPH = "B1";
        l.CB = "A";
        l.quantity = 1;
        l.value = 10;
        lines << l;
    }
    // The holder deletes Y1 instead of merely locking it. The stock-in therefore may find no row
    // to update and has to insert one, so this meeting happens over a key and not over an existing
    // row.
    const auto out = testkit::MeetAtHeldRow(
        database(), [](db::Connection& c) { db::exec(c, "delete from KC_KCDTB where YPBM='Y1'"); },
        testkit::StockInPosting(lines),
        [](db::Connection& c) {
            PurgeEmptyStockRows(c, {});
            return QString();
        });
    EXPECT_EQ(out.first, "") << "the approval";
    EXPECT_EQ(out.second, "") << "the purge";
    // Three checks are needed together. A total of 3 could hide Y1 twice with another medicine
    // missing, and the right number of rows could still include one left unfilled.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from KC_KCDTB").toInt(), 3);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from KC_KCDTB where KCSL=1 and KYSL=1").toInt(), 3);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from KC_KCDTB where YPBM='Y1'").toInt(), 1);
}

// Runs the fixture's TEST_P cases. StockValuesTest above is a plain TEST, as its calculation takes
// only numbers and needs no database.
INSTANTIATE_BOTH_KINDS(StockSummaryTest);
