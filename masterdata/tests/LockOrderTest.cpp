// The master-data saves that write stock rows and medicines take them in the postings' lock
// order: a stock-in approval and such a save, brought to meet at a row a third workstation holds,
// both go through instead of one of them dying in a deadlock.
#include "CodeTable.h"
#include "MedicineCategories.h"
#include "MedicineForm.h"
#include "SideDialogs.h"

#include "LockMeeting.h"
#include "TestDatabase.h"

using namespace masterdata;
using documents::StockLine;

namespace {

class LockOrderTest : public testkit::BothKinds {
protected:
    LockOrderTest() : BothKinds(testkit::Contents::BaseData) {}

    void SetUp() override
    {
        BothKinds::SetUp();
        // Made from the last to the first, so a plain scan meets them in the reverse of their codes.
        for (const char* m : {"M3", "M2", "M1"}) {
            const QString code = QString::fromLatin1(m);
            db::exec(conn(), "insert into BM_YPLB (BM, MC, FL, CC, QY_FLAG) values (:c, :c, '*', 0, 'T')",
                     {{"c", "C" + code.mid(1)}});
            db::exec(conn(), "insert into BM_YP (BM, MC, LB, LSJ, QY_FLAG, CB_FLAG) values (:m, :m, :c, 1, 'T', 'A')",
                     {{"m", code}, {"c", "C" + code.mid(1)}});
            for (const char* k : {"K3", "K2", "K1"})
                db::exec(conn(),
                         "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ) "
                         "values ('01', :k, :k, :m, 'B1', '', 10, 10, 100, 10)",
                         {{"k", QString::fromLatin1(k)}, {"m", code}});
        }
    }
    static StockLine line(const QString& warehouse, const QString& medicine)
    {
        StockLine l;
        l.BMBM = "01";
        l.CKBM = warehouse;
        l.CKMC = warehouse;
        l.YPBM = medicine;
        l.SCPH = "B1";
        l.CB = "A";
        l.quantity = 1;
        l.value = 10;
        return l;
    }
    // Holds the rows of the statement (read for update; on SQLite the holder's write transaction).
    static std::function<void(db::Connection&)> holding(const QString& sql)
    {
        return [sql](db::Connection& c) { db::scalar(c, sql + c.dialect().forUpdate()); };
    }
    static QString failure(const CodeTable::SaveResult& r) { return r.saved ? QString() : r.message + r.reason; }
    double stockOf(const QString& warehouse, const QString& medicine)
    {
        return db::scalar(conn(), "select KCSL from KC_KCDTB where BMBM='01' and CKBM=:k and YPBM=:m and SCPH='B1'",
                          {{"k", warehouse}, {"m", medicine}})
            .toDouble();
    }
};

}  // namespace

// The locations of a medicine go into its stock rows warehouse by warehouse from the last: the
// approval holds the first warehouse's row and waits at the second, which the third workstation
// holds, while the save has taken the last.
TEST_P(LockOrderTest, ALocationSaveAndAStockInOverTheSameWarehouses)
{
    const auto save = [](db::Connection& c) {
        RowSet rows(c);
        rows.Open("select * from YP_HWBH where 1=0", {}, db::Name("YP_HWBH"));
        for (const char* k : {"K1", "K2", "K3"}) {
            const int r = rows.Append();
            rows.setValue(r, "BMBM", "01");
            rows.setValue(r, "CKBM", QString::fromLatin1(k));
            rows.setValue(r, "YPBM", "M1");
            rows.setValue(r, "HWBH", "A-1");
        }
        return failure(SaveLocations(c, rows, "01", true));
    };
    const auto out = testkit::MeetAtHeldRow(
        database(), holding("select KCSL from KC_KCDTB where BMBM='01' and CKBM='K2' and YPBM='M1'"),
        testkit::StockInPosting({line("K1", "M1"), line("K2", "M1"), line("K3", "M1")}), save);
    EXPECT_EQ(out.first, "") << "the approval";
    EXPECT_EQ(out.second, "") << "the location save";
    for (const char* k : {"K1", "K2", "K3"}) {
        EXPECT_EQ(stockOf(k, "M1"), 11) << k;
        EXPECT_EQ(db::scalar(conn(), "select HWBH from KC_KCDTB where CKBM=:k and YPBM='M1'", {{"k", QString(k)}}).toString(),
                  "A-1")
            << k;
    }
}

// The categories' values go into their medicines category by category from the last, over the
// medicines an approval locks in code order.
TEST_P(LockOrderTest, ACategoryPushAndAStockInOverTheSameMedicines)
{
    const auto push = [](db::Connection& c) {
        RowSet categories(c);
        categories.Open("select * from BM_YPLB order by BM", {}, db::Name("BM_YPLB"));
        for (int r = 0; r < categories.count(); ++r)
            categories.setValue(r, "FD_LSJ", 20);
        PushCategoryValues(c, categories);
        return QString();
    };
    const auto out = testkit::MeetAtHeldRow(database(), holding("select BM from BM_YP where BM='M2'"),
                                            testkit::StockInPosting({line("K1", "M1"), line("K1", "M2"), line("K1", "M3")}),
                                            push);
    EXPECT_EQ(out.first, "") << "the approval";
    EXPECT_EQ(out.second, "") << "the category push";
    for (const char* m : {"M1", "M2", "M3"}) {
        EXPECT_EQ(stockOf("K1", m), 11) << m;
        EXPECT_EQ(db::scalar(conn(), "select FD_LSJ from BM_YP where BM=:m", {{"m", QString(m)}}).toDouble(), 20) << m;
    }
}

// The medicine window's save of prices edited on several medicines.
TEST_P(LockOrderTest, AMedicineSaveAndAStockInOverTheSameMedicines)
{
    const auto save = [](db::Connection& c) {
        CodeTableHooks hooks;
        hooks.nodeCondition = [&c](const QString& node) { return MedicineNodeCondition(c.dialect(), node); };
        // Only these columns are compared at the save: the approval's own changes (GZJ) refuse nothing.
        CodeTableDescription d = MedicineDescription();
        d.columns = {"BM", "LB", "MC", "LSJ"};
        CodeTable table(c, d, hooks);
        table.setPageSize(0);
        table.selectNode("%");
        for (int r = 0; r < table.rows().count(); ++r)
            table.rows().setValue(r, "LSJ", 2);
        return failure(table.save());
    };
    const auto out = testkit::MeetAtHeldRow(database(), holding("select BM from BM_YP where BM='M2'"),
                                            testkit::StockInPosting({line("K1", "M1"), line("K1", "M2"), line("K1", "M3")}),
                                            save);
    EXPECT_EQ(out.first, "") << "the approval";
    EXPECT_EQ(out.second, "") << "the medicine save";
    for (const char* m : {"M1", "M2", "M3"}) {
        EXPECT_EQ(stockOf("K1", m), 11) << m;
        EXPECT_EQ(db::scalar(conn(), "select LSJ from BM_YP where BM=:m", {{"m", QString(m)}}).toDouble(), 2) << m;
    }
}

INSTANTIATE_BOTH_KINDS(LockOrderTest);
