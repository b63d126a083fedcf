/*
 * Checks the stock detail report from the query to its footers, and the row colours by expiry. A
 * request and the operator's rights become a paged query, whose rows are read page by page into a
 * ResultTable and compared as short keys in their order. The same query then goes to
 * SumStockDetail, whose totals must equal the sums over the rows read. The operator's rights live
 * in dm, so a test that narrows them affects the queries that follow in it.
 */
#include "StockDetail.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "report/PagedResult.h"
#include "report/ResultTable.h"

using namespace reports;

namespace {

// Departments 01 (0101 below it) and 02; medicines Y1 (category 01), Y2 (0101), Y3 (02, marked
// hidden); stock rows of every display type, two of them with the department's own prices.
class StockDetailTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->Settings.PriceDecimals = 2;
        dm->Settings.QtyDecimals = 2;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '总店', '*', 0, '自营', 'T'), "
                         "('0101', '一店', '01', 1, '自营', 'T'), ('02', '分店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, LB, PFJ, LSJ, HYJ, YXFL, CCTJ, BJ, JP, QY_FLAG) values "
                         "('Y1', '甲', '01', 2, 3, 2.5, '甲类', '阴凉', null, 'J', 'T'), "
                         "('Y2', '乙', '0101', 1, 1.25, 1, null, '常温', null, 'Y', 'T'), "
                         "('Y3', '丙', '02', 4, 5, 4.5, null, null, '*', 'B', 'T')");
        // BMBM CKBM YPBM SCPH RKPH KCSL YDSL KYSL KCJE ZT DWBM
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, YDSL, JCSL, JRSL, KYSL, KCJE, "
                         "CBJJ, ZT, DWBM, DWMC, YXQX, YXQZ) values "
                         "('01', 'K1', '一号库', 'Y1', 'P1', 'R1', 10, 0, 0, 0, 10, 20, 2, 0, 'G1', '甲供', 24, '2025-01-01 00:00:00'), "
                         "('01', 'K1', '一号库', 'Y1', 'P1', 'R2', 1, 0, 0, 0, 1, 2, 2, 0, 'G2', '乙供', 24, null), "
                         "('01', 'K2', '二号库', 'Y1', 'P0', 'R1', 0, 0, 0, 0, 0, 5, 0, 0, null, null, 0, null), "
                         "('0101', 'K1', '一号库', 'Y2', 'P1', 'R1', 4, 4, 0, 0, 0, 8, 2, 0, null, null, 0, null), "
                         "('02', 'K1', '一号库', 'Y3', 'P1', 'R1', -2, 0, 0, 0, -2, 0, 0, 0, null, null, 0, null), "
                         "('02', 'K1', '一号库', 'Y1', 'P3', 'R1', 3, 0, 1, 0, 2, 6, 2, 1, 'G1', '甲供', 0, null), "
                         "('02', 'K1', '一号库', 'Y2', 'P4', 'R1', 0, 0, 0, 0, 0, 0, 0, 0, null, null, 0, null)");
        // Prices exist for Y1 in 01 and Y2 in 0101 alone; department 02 has none, although it
        // stocks both medicines.
        db::exec(conn(), "insert into YP_PRICE (BMBM, YPBM, PFJ, LSJ, HYJ) values ('01', 'Y1', 1.5, 4, 3.5), "
                         "('0101', 'Y2', 0.5, 1.15, 0.75)");
    }
    // Changes dm for the rest of the test, so the cases of the unrestricted operator have to run
    // before the first call. Codes and rights are passed in quotes and separated by commas.
    void limitedOperator(const QString& depts, const QString& others = {})
    {
        dm->LoginName = "e1";
        dm->OperatorCode = "E1";
        dm->DeptRights = depts;
        dm->OtherRights = others;
    }
    // Every row of the query, read two at a time, into a table of the detail's columns.
    static void readAll(db::Connection& c, PagedQuery q, ResultTable& t)
    {
        // Pages of two rows and no reading as a whole force several reads, so a row lost or
        // doubled at a page boundary would show. q is a copy, and the caller's query keeps its own
        // page size.
        q.pageSize = 2;
        q.readWholeUpTo = 0;
        PagedResult result(c, q);
        result.Open();
        result.ForEachPage([&t](const ResultPage& page) { t.AppendRows(page.fields, page.rows); });
        // The number the query reports must match the rows gathered over the pages.
        EXPECT_EQ(result.count(), t.count());
    }
    // The rows as "dept/warehouse/medicine/batch/receipt" in their order.
    QString rows(const StockDetailRequest& request, const QString& caption = {}, const QString& search = {})
    {
        // The rights are built from dm on each call, so a limitedOperator just before takes effect
        // here.
        ResultTable t(conn());
        t.AddColumns(StockDetailColumns());
        readAll(conn(), StockDetailQuery(conn(), MakeStockDetailRights(*dm), request, caption, search), t);
        QStringList out;
        for (int r = 0; r < t.count(); ++r) {
            QStringList key;
            for (const char* f : {"BMBM", "CKBM", "BM", "SCPH", "RKPH"})
                key << t.value(r, f).toString();
            out << key.join('/');
        }
        return out.join(' ');
    }
};

}  // namespace

// The display types, the department and its sub-departments, the warehouse, the supplier of the
// stock row, the medicine's class, storage condition and category, and the medicines marked hidden.
TEST_P(StockDetailTest, DisplayTypesAndFilters)
{
    // Starts from a default request, so a case that sets no display type runs with type 1.
    const auto with = [](std::function<void(StockDetailRequest&)> set) {
        StockDetailRequest r;
        set(r);
        return r;
    };
    struct Case {
        const char* name;
        StockDetailRequest request;
        const char* rows;
    };
    // Type 1 looks at KYSL and type 2 at KCSL: the row of 0101 holds 4 but has 0 available, so it
    // is missing under 1 and listed under 2. The row with -2 counts as not zero in both. In
    // department 01 K2 comes before K1 because the batch, P0 before P1, decides the order and not
    // the warehouse.
    const Case cases[] = {
        {"0 every row, by department, category, medicine, batch", with([](auto& r) { r.displayType = 0; }),
         "01/K2/Y1/P0/R1 01/K1/Y1/P1/R1 01/K1/Y1/P1/R2 0101/K1/Y2/P1/R1 02/K1/Y1/P3/R1 02/K1/Y2/P4/R1 02/K1/Y3/P1/R1"},
        {"1 (the default) not those without available quantity", with([](auto&) {}),
         "01/K1/Y1/P1/R1 01/K1/Y1/P1/R2 02/K1/Y1/P3/R1 02/K1/Y3/P1/R1"},
        {"2 not those without stock", with([](auto& r) { r.displayType = 2; }),
         "01/K1/Y1/P1/R1 01/K1/Y1/P1/R2 0101/K1/Y2/P1/R1 02/K1/Y1/P3/R1 02/K1/Y3/P1/R1"},
        {"3 only those without stock", with([](auto& r) { r.displayType = 3; }), "01/K2/Y1/P0/R1 02/K1/Y2/P4/R1"},
        {"4 only negative stock", with([](auto& r) { r.displayType = 4; }), "02/K1/Y3/P1/R1"},
        {"5 no stock but a value", with([](auto& r) { r.displayType = 5; }), "01/K2/Y1/P0/R1"},
        {"6 stock without value", with([](auto& r) { r.displayType = 6; }), "02/K1/Y3/P1/R1"},
        {"7 stop-sale rows", with([](auto& r) { r.displayType = 7; }), "02/K1/Y1/P3/R1"},
        {"department 01 with 0101", with([](auto& r) { r.displayType = 2; r.deptCode = "01"; }),
         "01/K1/Y1/P1/R1 01/K1/Y1/P1/R2 0101/K1/Y2/P1/R1"},
        {"a warehouse of it", with([](auto& r) { r.displayType = 0; r.deptCode = "01"; r.warehouseCode = "K2"; }),
         "01/K2/Y1/P0/R1"},
        {"a warehouse without department is not read", with([](auto& r) { r.displayType = 4; r.warehouseCode = "K2"; }),
         "02/K1/Y3/P1/R1"},
        {"the stock row's supplier", with([](auto& r) { r.displayType = 0; r.supplierCode = "G1"; }),
         "01/K1/Y1/P1/R1 02/K1/Y1/P3/R1"},
        {"sales class", with([](auto& r) { r.displayType = 2; r.salesClass = "甲类"; }),
         "01/K1/Y1/P1/R1 01/K1/Y1/P1/R2 02/K1/Y1/P3/R1"},
        {"storage condition", with([](auto& r) { r.displayType = 0; r.storageCondition = "常温"; }),
         "0101/K1/Y2/P1/R1 02/K1/Y2/P4/R1"},
        {"category 01 with 0101", with([](auto& r) { r.displayType = 2; r.categoryCode = "01"; }),
         "01/K1/Y1/P1/R1 01/K1/Y1/P1/R2 0101/K1/Y2/P1/R1 02/K1/Y1/P3/R1"},
        {"category 0101", with([](auto& r) { r.displayType = 0; r.categoryCode = "0101"; }),
         "0101/K1/Y2/P1/R1 02/K1/Y2/P4/R1"},
        {"department prices: only rows of a department with a price row", with([](auto& r) {
             // Y1 and Y2 in department 02 are left out rather than listed at the medicine's own
             // prices.
             r.displayType = 0;
             r.departmentPrices = true;
         }),
         "01/K2/Y1/P0/R1 01/K1/Y1/P1/R1 01/K1/Y1/P1/R2 0101/K1/Y2/P1/R1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rows(c.request), c.rows) << c.name;

    // Still the unrestricted operator: the type 0 request gives the full list, and the search
    // alone cuts it to the two rows of Y2.
    StockDetailRequest all;
    all.displayType = 0;
    EXPECT_EQ(rows(all, "编码", "Y2"), "0101/K1/Y2/P1/R1 02/K1/Y2/P4/R1") << "the search keeps its medicines";

    // 0101 is not in the department list and its row is still expected, so SEE_ALL_KC outweighs
    // the list. The row that goes is Y3, the one with '*' in BJ.
    limitedOperator("'01','02'", "'SEE_ALL_KC'");
    EXPECT_EQ(rows(all), "01/K2/Y1/P0/R1 01/K1/Y1/P1/R1 01/K1/Y1/P1/R2 0101/K1/Y2/P1/R1 02/K1/Y1/P3/R1 02/K1/Y2/P4/R1")
        << "without SEE_ALL_YP the marked medicine goes; with SEE_ALL_KC every department stays";
    // The rights are swapped: Y3 is back and the row of 0101 is gone.
    limitedOperator("'01','02'", "'SEE_ALL_YP'");
    EXPECT_EQ(rows(all), "01/K2/Y1/P0/R1 01/K1/Y1/P1/R1 01/K1/Y1/P1/R2 02/K1/Y1/P3/R1 02/K1/Y2/P4/R1 02/K1/Y3/P1/R1")
        << "without SEE_ALL_KC only the permitted departments";
    StockDetailRequest chosen = all;
    // Choosing 01 brings 0101 along for an unrestricted operator, as in the cases above; here the
    // list of 01 and 02 cuts it off again.
    chosen.deptCode = "01";
    EXPECT_EQ(rows(chosen), "01/K2/Y1/P0/R1 01/K1/Y1/P1/R1 01/K1/Y1/P1/R2")
        << "a chosen department's sub-departments stay within the permitted ones";
}

// The amounts at the medicine's or the department's prices, rounded per row as shown, and the
// footers summed from the same rows on either kind of database.
TEST_P(StockDetailTest, PricesAmountsAndFooters)
{
    for (const bool departmentPrices : {false, true}) {
        SCOPED_TRACE(departmentPrices ? "department prices" : "medicine prices");
        StockDetailRequest r;
        // Type 2 leaves five rows at the medicine's prices and three at the department's, where
        // the two of 02 drop out.
        r.displayType = 2;
        r.departmentPrices = departmentPrices;
        const StockDetailRights rights = MakeStockDetailRights(*dm);
        const PagedQuery q = StockDetailQuery(conn(), rights, r);
        ResultTable t(conn());
        t.AddColumns(StockDetailColumns());
        readAll(conn(), q, t);
        QStringList amounts;
        for (int row = 0; row < t.count(); ++row) {
            QStringList cells;
            cells << t.value(row, "BM").toString();
            // LSJ is a unit price and the others are KCSL times a price. The first row holds 10 of
            // Y1: 10*2 = 20, 10*3 = 30 and 10*2.5 = 25, or 15, 40 and 35 at the prices of
            // department 01. Y3 with -2 gives negative amounts, which lower the totals.
            for (const char* f : {"LSJ", "PFJE", "LSJE", "HYJE"})
                cells << QString::number(t.value(row, f).toDouble());
            amounts << cells.join(' ');
        }
        if (departmentPrices)
            EXPECT_EQ(amounts.join(", "), "Y1 4 15 40 35, Y1 4 1.5 4 3.5, Y2 1.15 2 4.6 3");
        else
            EXPECT_EQ(amounts.join(", "), "Y1 3 20 30 25, Y1 3 2 3 2.5, Y2 1.25 4 5 4, Y1 3 6 9 7.5, Y3 5 -8 -10 -9");

        // Given the same query, so its conditions are those of the rows listed. At the medicine's
        // prices KCSL comes to 10+1+4+3-2 = 16 and LSJE to 30+3+5+9-10 = 37.
        const StockSummaryTotals totals = SumStockDetail(conn(), rights, q);
        EXPECT_EQ(totals.count, t.count());
        double pfje = 0, lsje = 0, hyje = 0, kcsl = 0, kcje = 0;
        for (int row = 0; row < t.count(); ++row) {
            pfje += t.value(row, "PFJE").toDouble();
            lsje += t.value(row, "LSJE").toDouble();
            hyje += t.value(row, "HYJE").toDouble();
            kcsl += t.value(row, "KCSL").toDouble();
            kcje += t.value(row, "KCJE").toDouble();
        }
        // The loop and the summing code may add in a different order, so the sums are compared as
        // doubles with a tolerance of a few last places.
        EXPECT_DOUBLE_EQ(totals.PFJE, pfje);
        EXPECT_DOUBLE_EQ(totals.LSJE, lsje);
        EXPECT_DOUBLE_EQ(totals.HYJE, hyje);
        EXPECT_DOUBLE_EQ(totals.KCSL, kcsl);
        EXPECT_DOUBLE_EQ(totals.KCJE, kcje);
        // The label takes the place of a total under BM, and a column without a total, such as MC,
        // has no entry at all. JRSL has an entry or not, but reads as blank, since it is 0 in each
        // stock row.
        const QVariantMap footers = StockDetailFooters(totals, 2);
        EXPECT_EQ(footers.value("BM").toString(), "合  计");
        EXPECT_FALSE(footers.contains("MC"));
        EXPECT_EQ(footers.value("JRSL").toString().trimmed(), "") << "a total of 0 is empty";
    }
}

TEST_P(StockDetailTest, TitleAndColumns)
{
    // Names alone leave the title bare: the department's appears once its code is set, and the
    // warehouse's once the warehouse code follows.
    StockDetailRequest r;
    r.deptName = "总店";
    r.warehouseName = "一号库";
    EXPECT_EQ(StockDetailTitle(r), "药品库存明细表");
    r.deptCode = "01";
    EXPECT_EQ(StockDetailTitle(r), "【总店】药品库存明细表");
    r.warehouseCode = "K1";
    EXPECT_EQ(StockDetailTitle(r), "【总店】药品库存明细表(一号库)");

    QStringList shown, cost;
    // The fields are gathered in list order, so the comparison fixes the order of the columns as
    // well as the choice.
    for (const ResultColumn& c : StockDetailColumns()) {
        if (c.shown)
            shown << c.field;
        if (c.cost)
            cost << c.field;
    }
    EXPECT_EQ(shown.join(','), "BM,TM,YBBM,MC,TYMC,GG,JXMC,CDMC,SCCJ,PZWH,SSXK,JLDW,SCPH,SCRQ,RKRQ,YXQZ,KCSL,YDSL,JCSL,"
                               "JRSL,KYSL,CBJJ,PFJ,LSJ,HYJ,KCJE,PFJE,LSJE,HYJE,DWMC,BMMC,CKMC,HWBH,BZ");
    EXPECT_EQ(cost.join(','), "CBJJ,KCJE");

    // The expiry date shows as the grid shows dates, on either kind.
    ResultTable t(conn());
    t.AddColumns(StockDetailColumns());
    StockDetailRequest first;
    // With the default display type, 01 and K1 leave receipts R1 and R2 of batch P1. R1 sorts
    // first and is the one with an expiry date, so row 0 can be checked for it.
    first.deptCode = "01";
    first.warehouseCode = "K1";
    readAll(conn(), StockDetailQuery(conn(), MakeStockDetailRights(*dm), first), t);
    ASSERT_GE(t.count(), 1);
    EXPECT_EQ(t.value(0, "YXQZ").toString(), "2025/01/01");
    EXPECT_EQ(t.value(0, "BMMC").toString(), "总店");
    EXPECT_EQ(t.value(0, "CKMC").toString(), "一号库");
}

TEST(StockRowColourTest, ByDaysToExpiry)
{
    const QDate today(2024, 5, 15);
    // Each band includes its lower bound: below 0 days red, 0 to 59 Qt::green, 60 to 89 the darker
    // green, 90 to 179 blue, and no colour from 180 on. A shelf life of 0 switches colouring off
    // even for a date already past. Today is passed in, so the result does not depend on the
    // clock.
    const struct {
        int days;
        int shelfLife;
        std::optional<QColor> colour;
    } cases[] = {
        {-1, 24, QColor(Qt::red)},        {-400, 24, QColor(Qt::red)}, {0, 24, QColor(Qt::green)},
        {59, 24, QColor(Qt::green)},      {60, 24, QColor(0, 128, 0)}, {89, 24, QColor(0, 128, 0)},
        {90, 24, QColor(Qt::blue)},       {179, 24, QColor(Qt::blue)}, {180, 24, std::nullopt},
        {-1, 0, std::nullopt},            {30, 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StockRowColour(today.addDays(c.days), c.shelfLife, today), c.colour)
            << c.days << " days, shelf life " << c.shelfLife;
    EXPECT_EQ(StockRowColour(QDate(), 24, today), std::nullopt) << "no expiry date";
}

// Supplies the parameter for the TEST_P cases above; the colour test is a plain TEST and runs
// without it.
INSTANTIATE_BOTH_KINDS(StockDetailTest);
