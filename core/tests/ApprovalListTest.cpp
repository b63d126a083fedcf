#include "docs/ApprovalList.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "db/RowSet.h"

namespace {

// Delivery notes and purchase orders of departments 01, 0101, 0102, 02 and "0_" over the
// last day of a period and the first of the next, approved and not.
class ApprovalListTest : public testkit::DataModuleTest {
protected:
    ApprovalListTest() : DataModuleTest(testkit::Contents::BaseData, QStringLiteral("zhang"), QStringLiteral("E1")) {}
    void prepare() override
    {
        DataModuleTest::prepare();
        struct Doc {
            const char* id;
            const char* rq;
            const char* bm;
            const char* sh;
        };
        const Doc docs[] = {
            {"N1", "2024-05-31 23:59:59", "0101", "F"}, {"N2", "2024-06-01 00:00:00", "0101", "F"},
            {"N3", "2024-05-01 00:00:00", "0102", "F"}, {"N4", "2024-05-10 08:00:00", "02", "F"},
            {"N5", "2024-05-10 09:00:00", "01", "T"},   {"N6", "2024-04-30 23:59:59", "01", "F"},
            {"N7", "2024-05-02 10:00:00", "0_", "F"},   {"N8", "2024-05-02 09:00:00", "01", "F"},
        };
        for (const Doc& d : docs)
            for (const char* table : {"XSD_ZB", "DHD_ZB"})
                db::exec(conn(), QString("insert into %1 (ID, RQ, BMBM, SH) values (:id, :rq, :bm, :sh)").arg(table),
                         {{"id", d.id}, {"rq", d.rq}, {"bm", d.bm}, {"sh", d.sh}});
    }
    QString listed(const QString& kind, const QString& department)
    {
        RowSet rows(conn());
        LoadApprovalList(*dm, rows, *ApprovalListKindOf(kind), QDate(2024, 5, 1), QDate(2024, 5, 31), department);
        QStringList ids;
        for (int r = 0; r < rows.count(); ++r)
            ids << rows.value(r, "ID").toString();
        return ids.join(' ');
    }
};

// Whole days, unapproved only, by date and number; a code lists itself and the codes below it, its
// "_" matching only itself; "%" lists the operator's departments, every one for the administrator.
TEST_P(ApprovalListTest, UnapprovedDocumentsOfThePeriodAndDepartment)
{
    struct Case {
        const char* login;
        const char* rights;
        const char* department;
        const char* listed;
    };
    const Case cases[] = {
        {"zhang", "'0101','02'", "%", "N4 N1"},
        {"admin", "", "%", "N3 N8 N7 N4 N1"},
        {"zhang", "'0101','02'", "01", "N3 N8 N1"},
        {"zhang", "'0101','02'", "0101", "N1"},
        {"zhang", "'0101','02'", "0_", "N7"},
        {"zhang", "'0101','02'", "03", ""},
    };
    for (const Case& c : cases)
        for (const char* kind : {"XSD", "DHD"}) {
            SCOPED_TRACE(QString("%1 %2 %3").arg(c.login, c.department, kind).toStdString());
            dm->LoginName = c.login;
            dm->DeptRights = c.rights;
            EXPECT_EQ(listed(kind, c.department), c.listed);
        }
}

// Each kind's table and department column are the catalogue's, and the columns it shows are its
// header table's; only the purchase documents' amounts and the note's cost and margin are costs.
TEST_P(ApprovalListTest, EachKindShowsColumnsOfItsOwnTable)
{
    QStringList kinds;
    int checked = 0;
    for (const ApprovalListKind& k : ApprovalListKinds()) {
        kinds << k.kind;
        SCOPED_TRACE(k.kind.toStdString());
        const bool hasTable = db::scalar(conn(), "select count(*) from GG_TB_ZB where TableName=:t", {{"t", k.table.text()}}).toInt() > 0;
        if (!hasTable)
            continue;  // the transfer comes with its own work
        ++checked;
        RowSet rows(conn());
        rows.Open("select * from " + k.table.text() + " where 1=0", {}, k.table);
        EXPECT_GE(rows.columnIndex(k.departmentColumn.text()), 0);
        QStringList costs;
        for (const ApprovalListColumn& c : k.columns) {
            EXPECT_GE(rows.columnIndex(c.field), 0) << c.field;
            if (c.cost)
                costs << c.field;
        }
        if (k.kind == "XSD") {
            EXPECT_EQ(costs, QStringList({"ZCB", "ZML"}));
        } else if (k.kind == "XDD" || k.kind == "XTD") {
            EXPECT_TRUE(costs.isEmpty());
        }
    }
    EXPECT_GE(checked, 5);
    EXPECT_EQ(kinds, QStringList({"DHD", "THD", "XDD", "XSD", "DBD", "XTD"}));
    EXPECT_EQ(ApprovalListKindOf("RKD"), nullptr);
    EXPECT_EQ(ApprovalListKindOf("DBD")->departmentColumn.text(), "DCBMBM");
}

INSTANTIATE_BOTH_KINDS(ApprovalListTest);

}  // namespace
