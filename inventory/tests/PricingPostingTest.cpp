#include "PricingDocuments.h"

#include "DataModuleTest.h"
#include "docs/Balances.h"
#include "docs/DocumentHelpers.h"
#include "db/Db.h"

#include <thread>

using namespace inventory;

namespace {

// A store D1 with the clinic section C1 under it and a second store D2; Y1 and Y2 in the
// catalogue at the prices 1 … 8 (JJ 3), Y9 on no catalogue row; D2 has its own price row of Y1.
class PricingPostingTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T'), "
            "('C1', '内科', 'D1', 1, '科室', 'T'), ('D2', '二店', '*', 0, '自营', 'T')");
        sql("insert into BM_YP (BM, MC, QY_FLAG, JJ, PFJ, LSJ, HYJ, P1, P2, P3, P4, P5) values "
            "('Y1', '阿莫西林', 'T', 3, 1, 2, 3, 4, 5, 6, 7, 8), ('Y2', '阿司匹林', 'T', 3, 1, 2, 3, 4, 5, 6, 7, 8)");
        sql("insert into YP_PRICE (BMBM, BMMC, YPBM, PFJ, LSJ, HYJ, P1, P2, P3, P4, P5) values "
            "('D2', '二店', 'Y1', 1, 2, 3, 4, 5, 6, 7, 8)");
    }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& params = {}) { db::exec(conn(), statement, params); }
    struct Line {
        const char* ypbm;
        double base;      // new prices base + 1 … base + 8; below 0: all cleared
        double oldBase = 0;  // old prices oldBase + 1 …
    };
    void store(const QString& id, const char* lx, const char* dept, const QList<Line>& lines)
    {
        sql("insert into TJD_ZB (ID, RQ, BMBM, JBRBM, LX, SH) values (:id, '2024-05-06 09:00:00', :bm, 'E0', :lx, 'F')",
            {{"id", id}, {"bm", dept}, {"lx", lx}});
        for (int i = 0; i < lines.size(); ++i) {
            QStringList names{"ID", "NB", "XH", "YPBM"}, values{":id", ":nb", ":nb", ":yp"};
            QList<QPair<QString, QVariant>> p{{"id", id}, {"nb", i + 1}, {"yp", lines[i].ypbm}};
            for (int k = 0; k < SalePriceKinds().size(); ++k) {
                const QString name = SalePriceKinds()[k].text();
                names << name << name + "_OLD";
                values << ":n" + QString::number(k) << ":o" + QString::number(k);
                p.append({"n" + QString::number(k), lines[i].base < 0 ? QVariant() : QVariant(lines[i].base + k + 1)});
                p.append({"o" + QString::number(k), lines[i].oldBase + k + 1});
            }
            sql("insert into TJD_MX (" + names.join(',') + ") values (" + values.join(',') + ")", p);
        }
    }
    // The eight prices of a catalogue row (table BM_YP) or a department's row, joined by "/".
    QString prices(const char* ypbm, const QString& dept = {})
    {
        const QString where = dept.isEmpty() ? "from BM_YP where BM=:yp" : "from YP_PRICE where YPBM=:yp and BMBM=:bm";
        db::Query q(conn(), "select PFJ, LSJ, HYJ, P1, P2, P3, P4, P5 " + where);
        q.bind("yp", ypbm);
        if (!dept.isEmpty())
            q.bind("bm", dept);
        q.exec();
        if (!q.next())
            return "none";
        QStringList f;
        for (int i = 0; i < 8; ++i)
            f << QString::number(q.value(i).toDouble());
        return f.join('/');
    }
    QString sh(const QString& id)
    {
        return db::scalar(conn(), "select SH from TJD_ZB where ID=:id", {{"id", id}}).toString().trimmed() + "/" +
               db::scalar(conn(), "select SHR from TJD_ZB where ID=:id", {{"id", id}}).toString().trimmed();
    }
};

const char* const kOld = "1/2/3/4/5/6/7/8";

}  // namespace

// Approval writes the lines' new prices into the target, unapproval their old ones; lines last to
// first (the lowest NB of a medicine stands), a cleared price as 0, a medicine gone from the
// catalogue skipped, a department's missing row made (and kept), a clinic section's into its
// parent's list; nothing else moves.
TEST_P(PricingPostingTest, ApprovalWritesNewPricesUnapprovalTheOld)
{
    const struct {
        const char* name;
        const char* lx;
        const char* dept;
        QList<Line> lines;
        const char* listDept;  // where the prices go; "": the catalogue
        const char* approved;  // Y1's prices after approval
        const char* unapproved;
        const char* y2;        // Y2's catalogue prices after approval
    } cases[] = {
        {"catalogue", "0", "D1", {{"Y1", 10}, {"Y2", 20}}, "", "11/12/13/14/15/16/17/18", kOld,
         "21/22/23/24/25/26/27/28"},
        {"lowest NB wins", "0", "D1", {{"Y1", 10}, {"Y1", 30, 40}}, "", "11/12/13/14/15/16/17/18",
         "1/2/3/4/5/6/7/8", kOld},
        {"cleared prices", "0", "D1", {{"Y1", -1}}, "", "0/0/0/0/0/0/0/0", kOld, kOld},
        {"removed medicine", "0", "D1", {{"Y9", 10}, {"Y1", 10}}, "", "11/12/13/14/15/16/17/18", kOld, kOld},
        {"department row made", "1", "D1", {{"Y1", 10}}, "D1", "11/12/13/14/15/16/17/18", kOld, kOld},
        {"department row kept", "1", "D2", {{"Y1", 10, 50}}, "D2", "11/12/13/14/15/16/17/18",
         "51/52/53/54/55/56/57/58", kOld},
        {"clinic section", "1", "C1", {{"Y1", 10}}, "D1", "11/12/13/14/15/16/17/18", kOld, kOld},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sql("delete from YP_PRICE where BMBM<>'D2'");
        sql("update YP_PRICE set PFJ=1, LSJ=2, HYJ=3, P1=4, P2=5, P3=6, P4=7, P5=8");
        sql("update BM_YP set PFJ=1, LSJ=2, HYJ=3, P1=4, P2=5, P3=6, P4=7, P5=8, JJ=3");
        const QString id = QString("T%1").arg(++n);
        store(id, c.lx, c.dept, c.lines);
        ASSERT_TRUE(PostPriceAdjustment(conn(), id, true, "张三"));
        EXPECT_EQ(sh(id), "T/张三");
        const QString list = c.listDept;
        EXPECT_EQ(prices("Y1", list), c.approved);
        EXPECT_EQ(prices("Y2"), c.y2);
        if (!list.isEmpty()) {
            EXPECT_EQ(prices("Y1"), kOld) << "the catalogue untouched";
            EXPECT_EQ(db::scalar(conn(), "select BMMC from YP_PRICE where BMBM=:bm and YPBM='Y1'", {{"bm", list}}).toString(),
                      list == "D1" ? "门店" : "二店");
        }
        if (list != "D2") {
            EXPECT_EQ(prices("Y1", "D2"), kOld) << "another department's list untouched";
        }
        EXPECT_EQ(db::scalar(conn(), "select count(*) from YP_PRICE where BMBM='C1'").toInt(), 0);
        EXPECT_DOUBLE_EQ(db::scalar(conn(), "select JJ from BM_YP where BM='Y1'").toDouble(), 3);
        EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_YP where BM='Y9'").toInt(), 0);

        // Approved once: a second approval writes nothing over a price changed since.
        sql("update BM_YP set LSJ=99 where BM='Y2'");
        EXPECT_FALSE(PostPriceAdjustment(conn(), id, true, "李四"));
        EXPECT_EQ(sh(id), "T/张三");
        EXPECT_DOUBLE_EQ(db::scalar(conn(), "select LSJ from BM_YP where BM='Y2'").toDouble(), 99);
        sql("update BM_YP set LSJ=:p where BM='Y2'", {{"p", QString(c.y2).split('/')[1].toDouble()}});

        ASSERT_TRUE(PostPriceAdjustment(conn(), id, false, "李四"));
        EXPECT_EQ(sh(id), "F/李四");
        EXPECT_EQ(prices("Y1", list), c.unapproved);
        EXPECT_EQ(prices("Y2"), kOld);
        EXPECT_FALSE(PostPriceAdjustment(conn(), id, false, "李四"));
    }
}

// A department list of a department no longer known refuses, and nothing stays written.
TEST_P(PricingPostingTest, UnknownDepartmentRefuses)
{
    store("T1", "1", "D9", {{"Y1", 10}});
    EXPECT_THROW(PostPriceAdjustment(conn(), "T1", true, "张三"), PostingError);
    EXPECT_EQ(sh("T1"), "F/");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from YP_PRICE").toInt(), 1);
}

// Two workstations approving one adjustment: one writes; two adjustments of one medicine approved
// at once each write whole (the later one's prices all stand, no mix).
TEST_P(PricingPostingTest, TwoWorkstations)
{
    store("A1", "1", "D1", {{"Y1", 10}, {"Y2", 10}});
    store("A2", "1", "D1", {{"Y2", 30}, {"Y1", 30}});
    auto approveOn = [this](const QString& id, bool& result) {
        db::Connection other;
        other.open(database().params());
        result = PostPriceAdjustment(other, id, true, "张三");
        other.close();
    };
    bool first = false, second = false;
    {
        std::thread a([&] { approveOn("A1", first); });
        std::thread b([&] { approveOn("A1", second); });
        a.join();
        b.join();
    }
    EXPECT_NE(first, second) << "exactly one writes";
    EXPECT_EQ(prices("Y1", "D1"), "11/12/13/14/15/16/17/18");
    sql("update TJD_ZB set SH='F' where ID='A1'");
    {
        std::thread a([&] { approveOn("A1", first); });
        std::thread b([&] { approveOn("A2", second); });
        a.join();
        b.join();
    }
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(prices("Y1", "D1"), prices("Y2", "D1")) << "one document's prices on both medicines";
    EXPECT_EQ(db::scalar(conn(), "select count(*) from YP_PRICE where BMBM='D1'").toInt(), 2);
}

// The promotion's approval only sets SH and SHR by the claim; the sales' promotion price follows
// it: within the period (both ends), the departments (its own and those above it, "%", SYBM as a
// substring), the newest document first, an empty column 0.
TEST_P(PricingPostingTest, PromotionsInForce)
{
    sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('0101', '一分店', '01', 1, '自营', 'T')");
    auto promotion = [this](const QString& id, const char* rq, const char* dept, const char* sybm, double lsj, QVariant hyj) {
        sql("insert into CXD_ZB (ID, RQ, BMBM, SYBM, SSSJ1, SSSJ2, TS, SH) values (:id, :rq, :bm, :sy, "
            "'2024-05-01 00:00:00', '2024-05-31 00:00:00', '周六', 'F')",
            {{"id", id}, {"rq", rq}, {"bm", dept}, {"sy", sybm}});
        sql("insert into CXD_MX (ID, NB, XH, YPBM, LSJ, HYJ, LSJ_OLD) values (:id, 1, 1, 'Y1', :lsj, :hyj, 2)",
            {{"id", id}, {"lsj", lsj}, {"hyj", hyj}});
    };
    promotion("C1", "2024-04-20 09:00:00", "0101", "", 1.5, 1.2);
    promotion("C2", "2024-04-21 09:00:00", "D2", "0202,0303", 1.4, QVariant());
    promotion("C3", "2024-04-19 09:00:00", "%", "", 1.9, 1.9);
    auto price = [this](const char* dept, const char* column, QDate day) {
        return GetPromotionPrice(*dm, dept, "Y1", column, day);
    };
    const QDate first(2024, 5, 1), last(2024, 5, 31);
    EXPECT_DOUBLE_EQ(price("0101", "LSJ", first), 0) << "none approved";

    ASSERT_TRUE(PostPromotion(conn(), "C1", true, "张三"));
    EXPECT_FALSE(PostPromotion(conn(), "C1", true, "李四"));
    EXPECT_EQ(db::scalar(conn(), "select SHR from CXD_ZB where ID='C1'").toString(), "张三");
    const struct {
        const char* dept;
        const char* column;
        QDate day;
        double price;
    } alone[] = {
        {"0101", "LSJ", first, 1.5}, {"0101", "LSJ", last, 1.5}, {"0101", "LSJ", last.addDays(1), 0},
        {"0101", "LSJ", first.addDays(-1), 0}, {"01", "LSJ", first, 1.5}, {"010101", "LSJ", first, 0},
        {"0101", "HYJ", first, 1.2}, {"D1", "LSJ", first, 0},
    };
    for (const auto& c : alone)
        EXPECT_DOUBLE_EQ(price(c.dept, c.column, c.day), c.price) << c.dept << " " << c.day.toString().toStdString();

    ASSERT_TRUE(PostPromotion(conn(), "C2", true, "张三"));
    ASSERT_TRUE(PostPromotion(conn(), "C3", true, "张三"));
    const struct {
        const char* dept;
        const char* column;
        double price;
    } together[] = {
        {"02", "LSJ", 1.4},    // in SYBM as a part of 0202; C2 is the newest
        {"0303", "HYJ", 0},    // C2's empty column
        {"D1", "LSJ", 1.9},    // only "%"
        {"01", "LSJ", 1.5},    // C1 newer than C3
    };
    for (const auto& c : together)
        EXPECT_DOUBLE_EQ(price(c.dept, c.column, first), c.price) << c.dept;

    ASSERT_TRUE(PostPromotion(conn(), "C2", false, "李四"));
    EXPECT_EQ(db::scalar(conn(), "select SH from CXD_ZB where ID='C2'").toString(), "F");
    EXPECT_DOUBLE_EQ(price("02", "LSJ", first), 1.9) << "out of force at once";
}

INSTANTIATE_BOTH_KINDS(PricingPostingTest);
