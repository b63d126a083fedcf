/*
 * Checks the SQL conditions that a ReportScope produces by running them on real tables and
 * comparing the IDs that come back. The fixture stores five stock-in lines, each with its own
 * header, on both kinds of database. For every case the test sets the login and department rights
 * on the data module and fills a scope; ids() turns it into a filter, appends it to a join, binds
 * its values and lists the matching IDs in order.
 */
#include "report/ReportScope.h"

#include "DataModuleTest.h"
#include "db/Db.h"

#include <QStringList>

namespace {

// Stock-in lines of several departments, warehouses, medicines and batches, filtered by scopes.
class ReportScopeTest : public testkit::DataModuleTest {
protected:
    ReportScopeTest() : DataModuleTest(testkit::Contents::SystemTables) {}
    // The base step comes first, since the inserts need its connection and tables; no table is
    // created here.
    void prepare() override
    {
        DataModuleTest::prepare();
        // The rows sit on the borders of the conditions. B is the last second of March and C the
        // first of April. C holds "R%" and "P_1", which as LIKE patterns would also match other
        // rows. D has null batches and E an empty one.
        const struct {
            const char* id;
            const char* rq;
            const char* bm;
            const char* ck;
            const char* yp;
            QVariant rkph, scph;
        } lines[] = {
            {"A", "2024-03-01 00:00:00", "01", "K1", "Y1", "R1", "P1"},
            {"B", "2024-03-31 23:59:59", "0101", "K1", "Y1", "R1", "P1"},
            {"C", "2024-04-01 00:00:00", "01", "K2", "Y1", "R%", "P_1"},
            {"D", "2024-03-15 12:00:00", "02", "K1", "Y2", QVariant(), QVariant()},
            {"E", "2024-03-15 12:00:00", "A1", "K1", "Y1", "", "PX1"},
        };
        for (const auto& l : lines) {
            db::exec(conn(), "insert into RKD_ZB (ID, RQ, BMBM, SH) values (:id, :rq, :bm, 'T')",
                     {{"id", l.id}, {"rq", l.rq}, {"bm", l.bm}});
            db::exec(conn(), "insert into RKD_MX (ID, NB, CKBM, YPBM, RKPH, SCPH) values (:id, 1, :ck, :yp, :rkph, :scph)",
                     {{"id", l.id}, {"ck", l.ck}, {"yp", l.yp}, {"rkph", l.rkph}, {"scph", l.scph}});
        }
    }
    QString ids(const report::ReportScope& scope)
    {
        // The prefixes Z and M are the table aliases of the query below and must change together
        // with it.
        const report::ScopeColumns columns{"Z.RQ", "Z.BMBM", "M.CKBM", "M.YPBM", "M.RKPH", "M.SCPH"};
        const SqlFilter f = scope.condition(*dm, conn().dialect(), columns, "s");
        // A scope without conditions gives an empty filter, and then the word "where" has to go as
        // well.
        db::Query q(conn(), "select Z.ID from RKD_ZB Z join RKD_MX M on M.ID = Z.ID" +
                                (f.isEmpty() ? QString() : " where " + f.sql) + " order by Z.ID");
        f.bindTo(q);
        q.exec();
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out.join(' ');
    }
};

TEST_P(ReportScopeTest, Conditions)
{
    using report::DepartmentMatch;
    struct Case {
        const char* name;
        const char* login;
        const char* rights;
        QDate from, to;
        const char* dept;
        DepartmentMatch match;
        const char* warehouse;
        const char* medicine;
        const char* rkph;
        const char* scph;
        SqlFilter extra;
        const char* ids;
    };
    // A null date leaves that end of the period open.
    const QDate none;
    const auto all = DepartmentMatch::Prefix;
    // "%" means no choice. By prefix "01" finds 01 and 0101, exactly just 01. A warehouse counts
    // only under a chosen department, so K2 with "%" returns all rows. Rights 01 and 02 apply to
    // "%" by whole code, which drops B (0101), yet they don't narrow a department chosen outright.
    // The extra condition names its parameters with and without the colon; both must bind.
    const QList<Case> cases = {
        {"nothing chosen", "admin", "", none, none, "%", all, "%", "", "%", "%", {}, "A B C D E"},
        {"whole days, both ends", "admin", "", {2024, 3, 1}, {2024, 3, 31}, "%", all, "%", "", "%", "%", {}, "A B D E"},
        {"prefix", "admin", "", none, none, "01", all, "%", "", "%", "%", {}, "A B C"},
        {"exact", "admin", "", none, none, "01", DepartmentMatch::Exact, "%", "", "%", "%", {}, "A C"},
        {"prefix in either case", "admin", "", none, none, "a", all, "%", "", "%", "%", {}, "E"},
        {"warehouse under a department", "admin", "", none, none, "01", all, "K2", "", "%", "%", {}, "C"},
        {"warehouse without one", "admin", "", none, none, "%", all, "K2", "", "%", "%", {}, "A B C D E"},
        {"medicine", "admin", "", none, none, "%", all, "%", "Y2", "%", "%", {}, "D"},
        {"batch by equality", "admin", "", none, none, "%", all, "%", "", "R%", "P_1", {}, "C"},
        {"empty batch matches a missing one", "admin", "", none, none, "%", all, "%", "", "", "%", {}, "D E"},
        {"rights on %", "clerk", "'01','02'", none, none, "%", all, "%", "", "%", "%", {}, "A C D"},
        {"no rights", "clerk", "", none, none, "%", all, "%", "", "%", "%", {}, ""},
        {"rights leave a chosen department", "clerk", "'02'", none, none, "0101", all, "%", "", "%", "%", {}, "B"},
        {"extra conditions", "admin", "", none, none, "01", all, "%", "", "%", "%",
         {"M.CKBM = :ck or M.CKBM = :ck2", {{":ck", "K2"}, {"ck2", "K9"}}}, "C"},
    };
    for (const Case& c : cases) {
        // The data module is shared by all the cases, so login and rights are set anew for each
        // one, while the scope starts from its defaults.
        dm->LoginName = c.login;
        dm->DeptRights = c.rights;
        report::ReportScope s;
        s.from = c.from;
        s.to = c.to;
        s.department = c.dept;
        s.departmentMatch = c.match;
        s.warehouse = c.warehouse;
        s.medicine = c.medicine;
        s.receiptBatch = c.rkph;
        s.batch = c.scph;
        s.extra = c.extra;
        EXPECT_EQ(ids(s), c.ids) << c.name;
    }
}

INSTANTIATE_BOTH_KINDS(ReportScopeTest);

}  // namespace
