/*
 * Checks the stock drill-down reads against a database: batch detail, distribution per warehouse,
 * the medicine search box and the trace codes in stock. The fixture puts in departments and two
 * medicines, a test adds its own stock rows or code movements, then sets the operator on the
 * shared dm and calls the read. Results are flattened to short strings and compared as whole
 * lists, so a missing row, an extra row and a wrong order all fail. The operator set by one case
 * stays on dm until a later case changes it.
 */
#include "StockDrillDowns.h"

#include "session/DMForm.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "report/ResultTable.h"
#include "DataModuleTest.h"
#include "ReportTestData.h"

namespace {

// A list read for a department and warehouse by an operator: the administrator, or a clerk with the
// departments given (and SEE_ALL_KC, which must not widen anything here).
struct ScopeCase {
    const char* name;
    QString depts;  // empty: the administrator
    // "%" asks for all departments, here and for the warehouse. A code asks for that department
    // alone, so 01 does not bring in 0101.
    const char* dept;
    const char* warehouse;
    // In the order the read must return them: "BMBM/CKBM/SCPH" rows in the batch test, bare codes
    // in the trace code test.
    QStringList expected;
};

// Departments 01, 0101 (below 01) and 02; stock rows and trace codes of the medicine Y1.
class StockDrillDownsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        testdata::InsertDepartments(conn());
        // Both JP values start with A, so the typed search "a" must find both medicines, while TM
        // and the names tell them apart.
        db::exec(conn(), "INSERT INTO BM_YP (BM, MC, GG, TM, JP, LB) VALUES ('Y1', '阿莫西林', '0.25g', '690001', 'AMXL', '01'), "
                         "('Y2', '阿司匹林', '0.1g', '690002', 'ASPL', '01')");
    }
    // The one quantity goes into both KCSL and KYSL, and the amount is that quantity at 1.5: 2.5
    // gives a KCJE of 3.75. The warehouse name is derived from its code, "01" becoming "库01".
    void stock(const char* dept, const char* warehouse, const char* batch, double kysl, const char* drug = "Y1",
               const char* receipt = "R")
    {
        db::exec(conn(),
                 "INSERT INTO KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, CBJJ, KCJE, YXQZ) "
                 "VALUES (:bm, :ck, :ckmc, :yp, :ph, :rk, :sl, :sl, 1.5, :je, '2027-01-31 00:00:00')",
                 {{"bm", dept}, {"ck", warehouse}, {"ckmc", QString("库%1").arg(warehouse)}, {"yp", drug}, {"ph", batch},
                  {"rk", receipt}, {"sl", kysl}, {"je", kysl * 1.5}});
    }
    // zt 1 books the code in and 2 books it out. nb also forms the document id, so movements with
    // different nb belong to different documents. An invalid QVariant as warehouse stores null.
    void code(const char* code, int zt, const char* dept, const QVariant& warehouse, int nb)
    {
        db::exec(conn(),
                 "INSERT INTO JG_JGDTB (DJLX, DJID, UID, CODE, NB, BMBM, YPBM, ZT, CKBM) "
                 "VALUES ('RKD', :id, 'U', :code, :nb, :bm, 'Y1', :zt, :ck)",
                 {{"id", QString("D%1").arg(nb)}, {"code", code}, {"nb", nb}, {"bm", dept}, {"zt", zt}, {"ck", warehouse}});
    }
    // An operator who may see the departments given and holds the other rights given.
    void asClerk(const QString& depts, const QString& rights = {})
    {
        dm->LoginName = "clerk";
        dm->OperatorCode = "clerk";
        // A list of quoted codes, quotes included, such as '01','0101'.
        dm->DeptRights = depts;
        dm->OtherRights = rights;
    }
    // Going back to the administrator changes LoginName alone; the rights lists keep what an
    // earlier clerk case put there.
    void asOperatorOf(const ScopeCase& c)
    {
        if (c.depts.isEmpty())
            dm->LoginName = "admin";
        else
            asClerk(c.depts, "'SEE_ALL_KC'");
    }
    QStringList batchRows(const QString& dept, const QString& warehouse)
    {
        ResultTable t(conn());
        t.AddColumns(BatchDetailColumns());
        ReadBatchDetail(*dm, t, dept, warehouse, "Y1");
        QStringList out;
        for (int r = 0; r < t.count(); ++r)
            out << t.value(r, "BMBM").toString() + "/" + t.value(r, "CKBM").toString() + "/" + t.value(r, "SCPH").toString();
        return out;
    }
    QStringList distribution(const QString& dept, bool allStockDenied, const char* drug = "Y1")
    {
        ResultTable t(conn());
        t.AddColumns(StockDistributionColumns());
        // The caller states whether the right to all stock is denied; this helper does not derive
        // it from the operator's rights.
        ReadStockDistribution(*dm, t, dept, drug, allStockDenied);
        QStringList out;
        for (int r = 0; r < t.count(); ++r)
            out << QString("%1 %2 %3 %4")
                       .arg(t.value(r, "BMMC").toString(), t.value(r, "CKBM").toString(), t.value(r, "CKMC").toString())
                       .arg(t.value(r, "KCSL").toDouble());
        return out;
    }
};

TEST_P(StockDrillDownsTest, BatchDetailKeepsToTheDepartmentAndOrdersByWarehouseAndBatch)
{
    // Batch B goes in before A and warehouse 02 before 01, so the expected order has to come from
    // the read. The Y2 row must stay out of each result.
    stock("01", "02", "B", 1);
    stock("01", "01", "B", 2);
    stock("01", "01", "A", 3);
    stock("0101", "01", "A", 4);
    stock("02", "01", "A", 5);
    stock("01", "01", "A", 9, "Y2");

    // The operator's departments narrow "%" but not a department asked for by its code: with
    // rights to 01 alone, asking for 02 still returns 02/01/A.
    const QList<ScopeCase> cases = {
        {"01 is not 0101", {}, "01", "%", {"01/01/A", "01/01/B", "01/02/B"}},
        {"one warehouse", {}, "01", "02", {"01/02/B"}},
        {"all departments", {}, "%", "%", {"01/01/A", "01/01/B", "01/02/B", "0101/01/A", "02/01/A"}},
        {"all within the rights, SEE_ALL_KC or not", "'01','0101'", "%", "01", {"01/01/A", "01/01/B", "0101/01/A"}},
        {"a department outside the rights is still that one", "'01'", "02", "%", {"02/01/A"}},
    };
    for (const ScopeCase& c : cases) {
        SCOPED_TRACE(c.name);
        asOperatorOf(c);
        EXPECT_EQ(batchRows(c.dept, c.warehouse), c.expected);
    }
}

TEST_P(StockDrillDownsTest, BatchDetailShowsItsColumnsWithDatesAndTheCostFlag)
{
    stock("01", "01", "A", 2.5);
    ResultTable t(conn());
    t.AddColumns(BatchDetailColumns());
    ReadBatchDetail(*dm, t, "01", "%", "Y1");
    // Stops the test here when the row is missing, since the checks below read row 0.
    ASSERT_EQ(t.count(), 1);
    EXPECT_EQ(t.value(0, "BMMC").toString(), "一店");
    EXPECT_EQ(t.value(0, "CKMC").toString(), "库01");
    EXPECT_EQ(t.value(0, "YXQZ").toString(), "2027/01/31");
    EXPECT_DOUBLE_EQ(t.value(0, "KCJE").toDouble(), 3.75);
    EXPECT_TRUE(t.column("CBJJ")->cost);
    EXPECT_TRUE(t.column("KCJE")->cost);
    EXPECT_EQ(t.column("CBJJ")->decimals, 3);
    // Hidden columns are still filled: batchRows() reads both of these.
    EXPECT_FALSE(t.column("BMBM")->shown);
    EXPECT_FALSE(t.column("CKBM")->shown);
}

TEST_P(StockDrillDownsTest, DistributionSumsPerDepartmentAndWarehouse)
{
    // Batches A and B add up to 3 - 1 = 2. The zero row in warehouse 02 must still be listed, with
    // 0.
    stock("01", "01", "A", 3);
    stock("01", "01", "B", -1);
    stock("01", "02", "A", 0);
    stock("0101", "01", "A", 4);
    stock("02", "01", "A", 5);

    struct Case {
        const char* name;
        QString depts;  // empty: the administrator
        const char* dept;
        // True limits "%" to the departments in depts; false shows all of them, even to a clerk
        // who has 02 alone.
        bool allStockDenied;
        QStringList rows;
    };
    const QList<Case> cases = {
        {"everything", {}, "%", false, {"一店 01 库01 2", "一店 02 库02 0", "一店分部 01 库01 4", "二店 01 库01 5"}},
        {"that department alone", {}, "01", false, {"一店 01 库01 2", "一店 02 库02 0"}},
        {"without SEE_ALL_KC only the permitted", "'02'", "%", true, {"二店 01 库01 5"}},
        {"with SEE_ALL_KC every department", "'02'", "%", false,
         {"一店 01 库01 2", "一店 02 库02 0", "一店分部 01 库01 4", "二店 01 库01 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.depts.isEmpty())
            dm->LoginName = "admin";
        else
            asClerk(c.depts);
        EXPECT_EQ(distribution(c.dept, c.allStockDenied), c.rows);
    }
    EXPECT_TRUE(distribution("%", false, "Y2").isEmpty()) << "a medicine without stock rows";
}

TEST_P(StockDrillDownsTest, TheDistributionsBoxFindsByCodeAloneUnlessTyped)
{
    // Shared by the cases, so a search must replace the earlier matches: untyped "690002" has to
    // come back empty right after "Y1" found a row.
    RowSet matches(conn());
    struct Case {
        const char* text;
        // False matches the code BM alone. True also finds by TM, by JP in either letter case, and
        // by a part of the name, as "莫西" inside "阿莫西林".
        bool typed;
        QStringList codes;
    };
    const QList<Case> cases = {
        {"Y1", false, {"Y1"}},  {"690002", false, {}}, {"690002", true, {"Y2"}},
        {"a", true, {"Y1", "Y2"}}, {"莫西", true, {"Y1"}}, {"AMXL", false, {}}, {"zz", true, {}},
    };
    for (const Case& c : cases) {
        FindDistributionDrugs(*dm, matches, c.text, c.typed);
        QStringList codes;
        for (int r = 0; r < matches.count(); ++r)
            codes << matches.value(r, "BM").toString();
        EXPECT_EQ(codes, c.codes) << c.text << (c.typed ? " typed" : "");
    }
}

TEST_P(StockDrillDownsTest, TraceCodesInStockAreTheBookedInLessTheBookedOut)
{
    code("C1", 1, "01", "01", 1);
    code("C1", 1, "01", "01", 2);
    code("C1", 2, "01", "01", 3);  // in twice, out once: gone
    code("C2", 1, "01", "01", 4);
    code("C2", 2, "02", "01", 5);  // out in another department
    code("C3", 1, "01", QVariant(), 6);  // the writer names no warehouse
    code("C4", 1, "02", "01", 7);
    code("C5", 1, "01", "02", 8);

    // The scope covers bookings in and out alike. For 01 the booking out of C2 in 02 is not
    // counted, so C2 is in stock; over "%" it is counted, 1 - 1 = 0, and C2 drops out.
    const QList<ScopeCase> cases = {
        {"one department", {}, "01", "%", {"C2", "C3", "C5"}},
        {"a code without warehouse counts under any", {}, "01", "01", {"C2", "C3"}},
        {"every department", {}, "%", "%", {"C3", "C4", "C5"}},
        {"every department, whatever the operator's departments", "'01'", "%", "%", {"C3", "C4", "C5"}},
        {"none", {}, "0101", "%", {}},
    };
    for (const ScopeCase& c : cases) {
        SCOPED_TRACE(c.name);
        asOperatorOf(c);
        EXPECT_EQ(ReadTraceCodesInStock(*dm, c.dept, c.warehouse, "Y1"), c.expected);
    }
    // A tab and a line break follow each code, then comes the count; an empty list leaves the
    // count line alone.
    EXPECT_EQ(TraceCodeListText({"C2", "C3"}), "C2\t\nC3\t\n共 2 个");
    EXPECT_EQ(TraceCodeListText({}), "共 0 个");
}

INSTANTIATE_BOTH_KINDS(StockDrillDownsTest);

}  // namespace
