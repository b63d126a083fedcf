// The four proposal generators without a window, on one small set: departments 01 with 0101
// below it and 02, medicines of each generator, and per test the stock and documents it reads.
// Every case runs on both kinds with the same expected rows.
#include "OrderProposals.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "db/RowSet.h"

#include <QDateTime>

namespace {

using namespace purchasing;

class OrderProposalsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2024, 5, 6);
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('01', '总店', '*', 0, '自营', 'T', ''), "
                         "('0101', '总店一部', '01', 1, '自营', 'T', ''), ('02', '二店', '*', 0, '自营', 'T', '')");
        // Stock limits.
        medicine("K1", 10, 30);
        medicine("K2", 0, 50);
        medicine("K3", 10, 30);
        medicine("K4", 0, 0);
        medicine("K5", 10, 30);
        medicine("K6", 10, 30);
        medicine("K7", 0, 30);
        medicine("K8", 10, 30, "F");
        medicine("K9", 10, 30, "T", "02", "");
        // Period sales, the sales model, replenishment.
        for (const char* code : {"S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S10", "M1", "M2", "M3", "M4", "M5",
                                 "B1", "B2", "B3", "B4", "B5"})
            medicine(code, 0, 0);
        medicine("S9", 0, 0, "F");
        medicine("M6", 0, 0, "F");
    }
    void medicine(const QString& code, double min, double max, const QString& enabled = "T", const QString& category = "0101",
                  const QString& supplier = "G1")
    {
        db::exec(conn(),
                 "insert into BM_YP (BM, MC, TM, GG, JXMC, CDMC, SCCJ, PZWH, GHSBM, GHSMC, YXQX, JLDW, MJSL, GZJ, JJ, PFJ, "
                 "LSJ, HYJ, RT, CB_FLAG, LB, QY_FLAG, MIN_KC, MAX_KC, SY_FLAG) values (:bm, :mc, :tm, '10mg', '片剂', '黑龙江', "
                 "'甲厂', 'H1', :ghs, :ghsmc, 730, '盒', 10, :gzj, 8, 12, 15, 14, 13, 'A', :lb, :qy, :min, :max, 'F')",
                 {{"bm", code}, {"mc", "药" + code}, {"tm", "69" + code}, {"ghs", supplier},
                  {"ghsmc", supplier.isEmpty() ? QString() : QStringLiteral("甲供货商")}, {"gzj", code == "K1" ? 9.5 : 0.0},
                  {"lb", category}, {"qy", enabled}, {"min", min}, {"max", max}});
    }
    void stock(const QString& dept, const QString& code, double quantity)
    {
        static int batch = 0;
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL) values (:d, 'K1', :y, 'B', :r, :q, :q)",
                 {{"d", dept}, {"y", code}, {"r", QString("R%1").arg(++batch)}, {"q", quantity}});
    }
    // A document of one line in a header table and its line table ("XSD", "XDD", "BHD").
    void document(const char* kind, const QString& id, const QString& dept, const QString& when, const QString& code,
                  double quantity, const QString& approved = "T", const QString& cb = "A")
    {
        const QString k = QString::fromLatin1(kind);
        db::exec(conn(), "insert into " + k + "_ZB (ID, RQ, BMBM, SH) values (:id, :rq, :bm, :sh)",
                 {{"id", id}, {"rq", QDateTime::fromString(when, "yyyy-MM-dd hh:mm:ss")}, {"bm", dept}, {"sh", approved}});
        if (k == "XSD")
            db::exec(conn(), "insert into XSD_MX (ID, NB, YPBM, SL, CB) values (:id, 1, :y, :q, :cb)",
                     {{"id", id}, {"y", code}, {"q", quantity}, {"cb", cb}});
        else
            db::exec(conn(), "insert into " + k + "_MX (ID, NB, YPBM, SL) values (:id, 1, :y, :q)",
                     {{"id", id}, {"y", code}, {"q", quantity}});
    }
    void order(const QString& id, const QString& code, double open, const QString& approved, const QString& ended)
    {
        db::exec(conn(), "insert into DHD_ZB (ID, RQ, BMBM, SH, ZZ) values (:id, :rq, '01', :sh, :zz)",
                 {{"id", id}, {"rq", QDateTime(QDate(2024, 5, 1), QTime(9, 0))}, {"sh", approved}, {"zz", ended}});
        db::exec(conn(), "insert into DHD_MX (ID, NB, YPBM, SL, WDSL) values (:id, 1, :y, :q, :q)",
                 {{"id", id}, {"y", code}, {"q", open}});
    }
    ProposalScope scope(const QString& dept = "%", const QString& category = "%")
    {
        ProposalScope s = ProposalScope::ForOperator(*dm, "G1");
        s.department = dept;
        s.category = category;
        return s;
    }
    // "code=DHSL …" of a run, in the order of the rows.
    QString run(const ProposalQuery& query)
    {
        RowSet rows(conn());
        query.Run(rows);
        QStringList out;
        for (int r = 0; r < rows.count(); ++r)
            out << rows.value(r, "YPBM").toString() + "=" + QString::number(rows.value(r, "DHSL").toDouble());
        return out.join(' ');
    }
    // An operator who is no administrator, with the departments given.
    void logInWithDepartments(const QString& rights)
    {
        dm->LoginName = "buyer";
        dm->OperatorCode = "E1";
        dm->DeptRights = rights;
    }
};

}  // namespace

// Minimum and maximum: 9 against 10/30 orders 21; −5 against 0/50 orders 55; stock equal to the
// minimum, a medicine-wide maximum of 0 and a disabled medicine never; 全部 compares the
// medicine's own limits with the stock of every department; a chosen department sums the stock of
// those below it but takes the limits of its own code; a department minimum above the maximum
// proposes nothing.
TEST_P(OrderProposalsTest, StockLimits)
{
    stock("01", "K1", 9);
    stock("02", "K1", 100);
    stock("01", "K2", -5);
    stock("01", "K3", 10);
    db::exec(conn(), "insert into YP_KCYJ (BMBM, YPBM, MIN_KC, MAX_KC) values ('01', 'K4', 5, 40), ('01', 'K5', 20, 0), "
                     "('01', 'k7', 50, 0), ('0101', 'K6', 0, 60)");
    stock("01", "K5", 15);
    stock("01", "K6", 3);
    stock("0101", "K6", 4);
    stock("01", "K7", 40);
    struct Case {
        const char* name;
        QString dept;
        QString category;
        bool limit;
        QString supplier;
        QString expected;
    };
    const Case table[] = {
        {"全部: the medicine's limits, every department's stock", "%", "%", false, "G1", "K2=55 K6=23 K9=30"},
        {"01: its own limits, the stock of 0101 too", "01", "%", false, "G1", "K1=21 K2=55 K5=15 K6=23 K9=30"},
        {"0101: its own limits and stock", "0101", "%", false, "G1", "K1=30 K3=30 K5=30 K6=56 K9=30"},
        {"02", "02", "%", false, "G1", "K3=30 K5=30 K6=30 K9=30"},
        {"category 02", "01", "02", false, "G1", "K9=30"},
        {"category 0101 and below", "01", "01", false, "G1", "K1=21 K2=55 K5=15 K6=23"},
        {"supplier limit", "01", "%", true, "G1", "K1=21 K2=55 K5=15 K6=23"},
        {"supplier limit without a supplier", "01", "%", true, "", "K9=30"},
    };
    for (const Case& c : table) {
        ProposalScope s = scope(c.dept, c.category);
        s.limitSupplier = c.limit;
        s.supplier = c.supplier;
        EXPECT_EQ(run(StockLimitQuery(s)).toStdString(), c.expected.toStdString()) << c.name;
    }
    // A category code holding a pattern character matches only itself.
    EXPECT_EQ(run(StockLimitQuery(scope("01", "0_"))).toStdString(), "");
    EXPECT_EQ(run(StockLimitQuery(scope("01", "0%"))).toStdString(), "");
    // The row's own figures and the medicine's columns; the price is GZJ when above 0, else JJ.
    RowSet rows(conn());
    StockLimitQuery(scope("01")).Run(rows);
    ASSERT_GE(rows.count(), 2);
    EXPECT_EQ(rows.value(0, "MAXSL").toDouble(), 30);
    EXPECT_EQ(rows.value(0, "MINSL").toDouble(), 10);
    EXPECT_EQ(rows.value(0, "KCSL").toDouble(), 9);
    EXPECT_EQ(rows.value(0, "DHDJ").toDouble(), 9.5);
    EXPECT_EQ(rows.value(1, "DHDJ").toDouble(), 8);
    EXPECT_EQ(rows.value(0, "YPMC").toString(), "药K1");
    EXPECT_EQ(rows.value(0, "DWBM").toString(), "G1") << "the medicine's supplier";
    EXPECT_EQ(rows.value(0, "CB").toString(), "A");
    EXPECT_EQ(rows.value(0, "RT").toDouble(), 13);
    EXPECT_EQ(rows.value(0, "MJSL").toDouble(), 10);
    QStringList shown;
    for (const RowSet::Column& c : rows.columns())
        if (c.display.visible && !c.display.caption.isEmpty())
            shown << c.name + ":" + c.display.caption;
    EXPECT_EQ(shown.join(',').toStdString(),
              "YPBM:药品编码,YPTM:药品条码,YPMC:药品名称,YPGG:规格,JXMC:剂型,CDMC:产地,SCCJ:生产厂家,PZWH:批准文号,JLDW:单位,"
              "MAXSL:库存数量|最高,MINSL:库存数量|最低,KCSL:库存数量|当前,DHSL:建议订货|数量,DHDJ:建议订货|单价");
    // Without the cost right the price column is hidden, its value still there.
    ProposalScope hidden = scope("01");
    hidden.hideCost = true;
    StockLimitQuery(hidden).Run(rows);
    EXPECT_FALSE(rows.columns()[rows.columnIndex("DHDJ")].display.visible);
    EXPECT_EQ(rows.value(0, "DHDJ").toDouble(), 9.5);

    // An operator of 01 and 0101: 全部 is their stock, 02's left out.
    logInWithDepartments("'01','0101'");
    EXPECT_EQ(run(StockLimitQuery(scope("%"))).toStdString(), "K1=21 K2=55 K6=23 K9=30");
}

// The last N days through today, approved, kept-in-stock lines, summed; the threshold keeps only
// medicines whose stock rows in the departments sum below it; the enabled test only with a
// category or the supplier limit.
TEST_P(OrderProposalsTest, PeriodSales)
{
    document("XSD", "X1", "01", "2024-04-06 00:00:00", "S1", 4);
    document("XSD", "X2", "01", "2024-05-06 23:00:00", "S1", 6);
    document("XSD", "X3", "01", "2024-04-05 23:59:59", "S2", 9);
    document("XSD", "X4", "01", "2024-05-07 00:00:00", "S3", 9);
    document("XSD", "X5", "01", "2024-05-01 10:00:00", "S4", 9, "T", "N");
    document("XSD", "X6", "01", "2024-05-01 10:00:00", "S5", 9, "F");
    document("XSD", "X7", "0101", "2024-05-01 10:00:00", "S6", 1);
    document("XSD", "X8", "01", "2024-05-01 10:00:00", "S7", 1);
    document("XSD", "X9", "01", "2024-05-01 10:00:00", "S8", 1);
    document("XSD", "X10", "01", "2024-05-01 10:00:00", "S9", 2);
    document("XSD", "X11", "02", "2024-05-01 10:00:00", "S10", 3);
    stock("01", "S6", 4);
    stock("01", "S7", 5);
    stock("02", "S8", 1);
    struct Case {
        const char* name;
        QString dept;
        QString category;
        double days;
        std::optional<double> threshold;
        QString expected;
    } const table[] = {
        {"30 days, every department", "%", "%", 30, std::nullopt, "S1=10 S6=1 S7=1 S8=1 S10=3 S9=2"},
        {"department 01 and below", "01", "%", 30, std::nullopt, "S1=10 S6=1 S7=1 S8=1 S9=2"},
        {"threshold 5: 4 yes, 5 no, no rows no", "01", "%", 30, 5.0, "S6=1"},
        {"threshold 5 over every department", "%", "%", 30, 5.0, "S6=1 S8=1"},
        {"a category: the disabled one left out", "%", "01", 30, std::nullopt, "S1=10 S6=1 S7=1 S8=1 S10=3"},
        {"today only", "%", "%", 0, std::nullopt, "S1=6"},
        {"a negative count: nothing", "%", "%", -1, std::nullopt, ""},
    };
    for (const Case& c : table) {
        // The rows come in code order; S10 sorts before S2 as text.
        QStringList expected = c.expected.split(' ', Qt::SkipEmptyParts);
        std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
            return a.section('=', 0, 0) < b.section('=', 0, 0);
        });
        EXPECT_EQ(run(PeriodSalesQuery(scope(c.dept, c.category), dm->SessionDate, c.days, c.threshold)).toStdString(),
                  expected.join(' ').toStdString())
            << c.name;
    }
    ProposalScope limited = scope();
    limited.limitSupplier = true;
    EXPECT_EQ(run(PeriodSalesQuery(limited, dm->SessionDate, 30, std::nullopt)).toStdString(), "S1=10 S10=3 S6=1 S7=1 S8=1")
        << "the supplier limit tests enabled too";
}

// (orders + deliveries of the period) × K, rounded half up at the quantity decimals, less stock
// and the open approved, not terminated purchase orders; the to-date counts to 23:59:59.
TEST_P(OrderProposalsTest, SalesModel)
{
    document("XDD", "D1", "01", "2024-05-02 10:00:00", "M1", 10);
    document("XDD", "D2", "01", "2024-05-02 10:00:00", "M1", 100, "F");
    document("XSD", "X1", "01", "2024-05-03 10:00:00", "M1", 30);
    stock("01", "M1", 12);
    order("P1", "M1", 5, "T", "F");
    order("P2", "M1", 7, "T", "T");
    order("P3", "M1", 50, "F", "F");
    document("XSD", "X2", "01", "2024-05-03 10:00:00", "M2", 25);
    document("XSD", "X3", "01", "2024-05-03 10:00:00", "M3", 24.98);
    document("XSD", "X4", "01", "2024-05-06 23:59:59", "M4", 8);
    document("XSD", "X5", "01", "2024-05-07 00:00:00", "M4", 100);
    stock("01", "M5", -5);
    document("XSD", "X6", "01", "2024-05-03 10:00:00", "M6", 50);
    document("XSD", "X7", "02", "2024-05-03 10:00:00", "M2", 1000);
    const QDate from(2024, 5, 1), to(2024, 5, 6);
    struct Case {
        const char* name;
        QString dept;
        double k;
        int decimals;
        QString expected;
    } const table[] = {
        {"K 0.75 in 01", "01", 0.75, 0, "M1=13 M2=19 M3=19 M4=6 M5=5"},
        {"K 0.5: 12.5 up, 12.49 down", "01", 0.5, 0, "M1=3 M2=13 M3=12 M4=4 M5=5"},
        {"K 0.5 at two decimals", "01", 0.5, 2, "M1=3 M2=12.5 M3=12.49 M4=4 M5=5"},
        {"K 0 (no number): only negative stock", "01", 0, 0, "M5=5"},
        {"every department", "%", 0.5, 0, "M1=3 M2=513 M3=12 M4=4 M5=5"},
    };
    for (const Case& c : table)
        EXPECT_EQ(run(SalesModelQuery(scope(c.dept), from, to, c.k, c.decimals)).toStdString(), c.expected.toStdString())
            << c.name;
    RowSet rows(conn());
    SalesModelQuery(scope("01"), from, to, 0.75, 0).Run(rows);
    ASSERT_GT(rows.count(), 0);
    EXPECT_EQ(rows.value(0, "XSDHSL").toDouble(), 10);
    EXPECT_EQ(rows.value(0, "XSCKSL").toDouble(), 30);
    EXPECT_EQ(rows.value(0, "SJKCSL").toDouble(), 12);
    EXPECT_EQ(rows.value(0, "CGDHSL").toDouble(), 5);
    EXPECT_TRUE(rows.value(rows.count() - 1, "XSDHSL").isNull()) << "no such rows: empty";
    EXPECT_EQ(SalesModelQuery::RoundDemand(12.5, 0), 13);
    EXPECT_EQ(SalesModelQuery::RoundDemand(12.49, 0), 12);
}

// Per requesting department against its own stock (the full request counts), or all the
// operator's requests against the purchasing departments' stock; approved requests of the period
// only, the to-date to its end.
TEST_P(OrderProposalsTest, Replenishment)
{
    document("BHD", "H1", "01", "2024-05-06 15:00:00", "B1", 10);
    document("BHD", "H2", "02", "2024-05-06 09:00:00", "B1", 5);
    stock("01", "B1", 3);
    stock("02", "B1", 5);
    document("BHD", "H3", "01", "2024-05-06 08:00:00", "B2", 4);
    document("BHD", "H4", "01", "2024-05-06 23:59:59", "B2", 6);
    document("BHD", "H5", "01", "2024-05-06 10:00:00", "B3", 10);
    document("BHD", "H6", "02", "2024-05-06 10:00:00", "B3", 5);
    stock("01", "B3", 4);
    document("BHD", "H7", "01", "2024-05-06 10:00:00", "B4", 8, "F");
    document("BHD", "H8", "01", "2024-05-05 23:59:59", "B5", 8);
    document("BHD", "H9", "01", "2024-05-07 00:00:00", "B5", 8);
    const QDate today(2024, 5, 6);
    using Mode = ReplenishmentQuery::Mode;
    struct Case {
        const char* name;
        QString dept;
        Mode mode;
        QString expected;
    } const table[] = {
        {"per department: A 10/3 counts 10, B 5/5 not; 4 + 6", "%", Mode::PerRequestingDepartment, "B1=10 B2=10 B3=15"},
        {"per department, 02 only", "02", Mode::PerRequestingDepartment, "B3=5"},
        {"all requests less 01's stock", "01", Mode::AgainstPurchasingDepartment, "B1=12 B2=10 B3=11"},
        {"all requests less every department's stock", "%", Mode::AgainstPurchasingDepartment, "B1=7 B2=10 B3=11"},
    };
    for (const Case& c : table)
        EXPECT_EQ(run(ReplenishmentQuery(scope(c.dept), today, today, c.mode)).toStdString(), c.expected.toStdString())
            << c.name;
    // An operator of 01 and 0101: the requests of 02 do not count against the purchasing stock.
    logInWithDepartments("'01','0101'");
    EXPECT_EQ(run(ReplenishmentQuery(scope("01"), today, today, Mode::AgainstPurchasingDepartment)).toStdString(),
              "B1=7 B2=10 B3=6");
    EXPECT_EQ(run(ReplenishmentQuery(scope("%"), today, today, Mode::PerRequestingDepartment)).toStdString(),
              "B1=10 B2=10 B3=10");
}

INSTANTIATE_BOTH_KINDS(OrderProposalsTest);
