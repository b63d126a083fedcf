#include "docs/Reminders.h"

#include "DataModuleTest.h"
#include "db/Db.h"

namespace {

// One set seen on 2024-05-07 (lunar 03-29; 2024-05-10 is lunar 04-03): departments 01, 0101, 02,
// "0_" and 03, their stock, certificates, members and sales.
class RemindersTest : public testkit::DataModuleTest {
protected:
    RemindersTest() : DataModuleTest(testkit::Contents::BaseData) {}
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2024, 5, 7);
        run("insert into BM_BM (BM, MC, QY_FLAG, XQ1, XQ2, XQ3) values "
            "('0101', 'A', 'T', '2024-05-07', null, null), ('0_', 'B', 'T', null, '2024-05-17', null), "
            "('02', 'C', 'T', '-', '', '长期'), ('03', 'D', 'T', '2024-05-06', null, null)");
        // Certificates running out today, on the 12th, two at once, and a purchaser's annual report.
        run("insert into GSP_FirstEnterprise (DWBM, XQ10) values ('S1', '2024-05-07')");
        run("insert into GSP_FirstEnterprise (DWBM, XQ0, XQ5) values ('S2', '长期', '2024-05-12')");
        run("insert into GSP_FirstEnterprise (DWBM, XQ1, XQ8) values ('S3', '2024-05-08', '2024-05-09')");
        run("insert into GSP_Customer (DWBM, XQ9) values ('C1', '2024-05-08')");
        run("insert into GSP_Customer (DWBM, XQ10) values ('C2', '2024-05-07')");
        run("insert into BM_WLDW (BM, DWLX, SR) values ('M1', 3, '1985-05-07'), ('M2', 3, '19800329'), "
            "('M3', 3, '1990-05-10'), ('M4', 3, '19750403'), ('M5', 3, '1990-05-08'), ('M6', 3, '19900401'), "
            "('P1', 1, '1985-05-07'), ('M7', 3, null), ('S1', 1, null), ('S2', 1, null), ('S3', 1, null), "
            "('C1', 2, null), ('C2', 2, null)");

        // Near expiry: Y1 has a shelf life, Y0 none; these rows hold available stock only, so that
        // they stay out of the slow movers.
        run("insert into BM_YP (BM, YXQX, QY_FLAG) values ('Y0', 0, 'T'), ('Y1', 365, 'T')");
        struct Stock {
            const char* dept;
            const char* drug;
            double available;
            const char* expires;
        };
        const Stock expiring[] = {
            {"0101", "Y1", 5, "2024-05-07 00:00:00"},  {"0101", "Y1", 5, "2024-06-06 23:59:59"},
            {"0101", "Y1", 5, "2024-06-07 00:00:00"},  {"0101", "Y1", 5, "2024-05-06 23:59:59"},
            {"0101", "Y0", 5, "2024-05-10 00:00:00"},  {"0101", "Y1", 0, "2024-05-10 00:00:00"},
            {"02", "Y1", 1, "2024-05-10 00:00:00"},    {"0_", "Y1", 1, "2024-05-10 00:00:00"},
        };
        int batch = 0;
        for (const Stock& s : expiring)
            stock(s.dept, s.drug, 0, s.available, s.expires, ++batch);

        // Slow movers since 2024-04-07: sold Y1 2 in 0101 and 10 in 02, Y2 3, Y4 5 before the
        // window and 5 unapproved; Y3, Y8 unsold; Y5 disabled; Y6 out of stock; Y7, Y8 in 02 only.
        run("insert into BM_YP (BM, YXQX, QY_FLAG) values ('S1', 0, 'T'), ('S2', 0, 'T'), ('S3', 0, 'T'), "
            "('S4', 0, 'T'), ('S5', 0, 'F'), ('S6', 0, 'T'), ('S7', 0, 'T'), ('S8', 0, 'T')");
        for (const char* drug : {"S1", "S2", "S3", "S4", "S5"})
            stock("0101", drug, 4, 0, nullptr, ++batch);
        stock("0101", "S6", 0, 0, nullptr, ++batch);
        stock("02", "S7", 4, 0, nullptr, ++batch);
        stock("02", "S8", 4, 0, nullptr, ++batch);
        sale("Z1", "2024-04-10 10:00:00", "0101", "T", 0, {{"S1", 2}, {"S2", 3}});
        sale("Z2", "2024-04-07 00:00:00", "02", "T", 0, {{"S1", 10}});
        sale("Z3", "2024-04-06 23:59:59", "0101", "T", 0, {{"S4", 5}});
        sale("Z4", "2024-04-20 10:00:00", "0101", "F", 0, {{"S4", 5}});

        // Unsettled: one of last year, two of this year, one unapproved, one settled.
        sale("X1", "2023-12-20 10:00:00", "0101", "T", 100, {});
        sale("X2", "2024-03-01 09:00:00", "0101", "T", 50.5, {});
        sale("X3", "2024-04-01 00:00:00", "0101", "F", 70, {});
        sale("X4", "2024-04-02 00:00:00", "02", "T", 0, {});
        sale("X5", "2024-02-01 00:00:00", "02", "T", 20, {});
    }
    void run(const QString& sql) { db::exec(conn(), sql); }
    void stock(const char* dept, const char* drug, double inStock, double available, const char* expires, int batch)
    {
        db::exec(conn(),
                 "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, YXQZ) "
                 "values (:bm, '01', :yp, 'P', :rk, :kc, :ky, :xq)",
                 {{"bm", dept}, {"yp", drug}, {"rk", QString::number(batch)}, {"kc", inStock}, {"ky", available},
                  {"xq", expires ? QVariant(QString(expires)) : QVariant(QMetaType(QMetaType::QString))}});
    }
    void sale(const char* id, const char* rq, const char* dept, const char* sh, double open,
              std::initializer_list<std::pair<const char*, double>> lines)
    {
        db::exec(conn(), "insert into XSD_ZB (ID, RQ, BMBM, SH, WJS) values (:id, :rq, :bm, :sh, :wjs)",
                 {{"id", id}, {"rq", rq}, {"bm", dept}, {"sh", sh}, {"wjs", open}});
        int nb = 0;
        for (const auto& [drug, quantity] : lines)
            db::exec(conn(), "insert into XSD_MX (ID, NB, YPBM, SL) values (:id, :nb, :yp, :sl)",
                     {{"id", id}, {"nb", ++nb}, {"yp", drug}, {"sl", quantity}});
    }
    void as(const char* login, const char* rights)
    {
        dm->LoginName = login;
        dm->DeptRights = rights;
    }
};

// Today to today + N, both ends whole days, of medicines with a shelf life and available stock; a
// code counts the codes below it with its "_" as itself; "%" the operator's departments.
TEST_P(RemindersTest, StockNearExpiry)
{
    const struct {
        const char* login;
        const char* rights;
        const char* department;
        int days;
        int count;
    } cases[] = {
        {"admin", "", "%", 30, 4},          {"admin", "", "%", 29, 3},       {"admin", "", "%", 0, 1},
        {"admin", "", "%", -1, 0},          {"admin", "", "01", 30, 2},      {"admin", "", "0_", 30, 1},
        {"zhang", "'0101','02'", "%", 30, 3}, {"zhang", "'0101','02'", "0_", 30, 1}, {"admin", "", "03", 30, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.login, c.department).arg(c.days).toStdString());
        as(c.login, c.rights);
        EXPECT_EQ(CountStockNearExpiry(*dm, c.department, c.days), c.count);
    }
}

// From today up to, not including, today + N; "长期", "-" and empty never; the annual report counts
// for suppliers and purchasers alike; a record with two certificates due counts once.
TEST_P(RemindersTest, CertificatesRunningOut)
{
    const struct {
        int days;
        int partners;
        int departments;
    } cases[] = {{0, 0, 0}, {1, 2, 1}, {2, 4, 1}, {5, 4, 1}, {6, 5, 1}, {10, 5, 1}, {11, 5, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(CountPartnerCertificatesDue(*dm, c.days), c.partners);
        EXPECT_EQ(CountDepartmentCertificatesDue(*dm, c.days), c.departments);
    }
}

// The one day N days ahead, by its solar "mm-dd" or its lunar "mmdd"; members only.
TEST_P(RemindersTest, BirthdaysOnTheDayNDaysAhead)
{
    EXPECT_EQ(CountMemberBirthdays(*dm, 0), 2);  // M1 solar, M2 lunar
    EXPECT_EQ(CountMemberBirthdays(*dm, 3), 2);  // M3 solar, M4 lunar; not M5, M6 of the day between
    EXPECT_EQ(CountMemberBirthdays(*dm, 1), 2);  // M5 solar, M6 lunar
    EXPECT_EQ(CountMemberBirthdays(*dm, 2), 0);
}

// Every year without an approved opening stock of this year, else this year only; nothing
// unsettled gives zeros.
TEST_P(RemindersTest, UnsettledSales)
{
    const struct {
        const char* opening;  // an opening stock document's date and approval, or none
        const char* sh;
        const char* department;
        int count;
        double amount;
        int days;
    } cases[] = {
        {nullptr, nullptr, "%", 3, 170.5, 138},
        {"2024-01-01 08:00:00", "T", "%", 2, 70.5, 96},
        {"2024-01-01 08:00:00", "F", "%", 3, 170.5, 138},
        {"2023-01-01 08:00:00", "T", "%", 3, 170.5, 138},
        {nullptr, nullptr, "0101", 2, 150.5, 138},
        {"2024-01-01 08:00:00", "T", "0101", 1, 50.5, 66},
        {nullptr, nullptr, "03", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.opening, c.sh, c.department).toStdString());
        run("delete from QCKCD_ZB");
        if (c.opening)
            db::exec(conn(), "insert into QCKCD_ZB (ID, RQ, SH) values ('Q1', :rq, :sh)", {{"rq", c.opening}, {"sh", c.sh}});
        const UnsettledSales u = ReadUnsettledSales(*dm, c.department);
        EXPECT_EQ(u.count, c.count);
        EXPECT_DOUBLE_EQ(u.amount, c.amount);
        EXPECT_EQ(u.days, c.days);
    }
}

// Enabled medicines in stock whose approved sales since today − N are none or at most the
// threshold, in the chosen departments.
TEST_P(RemindersTest, SlowMoversAtMostTheThreshold)
{
    const struct {
        const char* department;
        int days;
        double threshold;
        int count;
    } cases[] = {
        {"0101", 30, 2, 3},  // S1 (2 sold), S3, S4
        {"0101", 30, 1, 2},  // S3, S4
        {"0101", 30, 3, 4},  // S2 too
        {"0101", 31, 2, 2},  // S4's five of 2024-04-06 count
        {"%", 30, 2, 4},     // S3, S4, S7, S8: S1 sold 12 over both
        {"02", 30, 2, 2},    // S7, S8
        {"0_", 30, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.department).arg(c.days).arg(c.threshold).toStdString());
        EXPECT_EQ(CountSlowMovers(*dm, c.department, c.days, c.threshold), c.count);
    }
}

INSTANTIATE_BOTH_KINDS(RemindersTest);

}  // namespace
