/*
 * Tests follow a cost adjustment document from generation through save and approval to unapproval,
 * and compare the stock rows and the document's state in the database. Generation turns stock rows
 * with a value but no quantity into lines; approval subtracts the line amounts and unapproval adds
 * them back. The helpers build a new document object for each step, so one step passes its result
 * to the next through the tables. Approval is also run from two connections at once and in a
 * process killed midway, and the last test compares the kind's declaration with the bill opener
 * and the ledger.
 */
#include "CostAdjustment.h"

#include "DataModuleTest.h"
#include "KilledPosting.h"
#include "GoodsDocument.h"
#include "StockPosting.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/Numbering.h"
#include "report/MovementKind.h"
#include "session/SystemSettings.h"
#include "ui/WindowRegistry.h"

#include <atomic>
#include <latch>
#include <thread>

using namespace inventory;
using namespace documents;

namespace {

// A context for the worker threads that needs neither the data module nor the prompter: state
// changes are accepted and post messages are off. Its operator differs from the fixture's, so the
// stored approver shows which context posted.
DocumentContext quiet(db::Connection& c)
{
    DocumentContext ctx{c, "李四", "E1", "", "02", QDate(2024, 3, 1), {}, {}, {}, {}, {}};
    ctx.stateChanged = [](QWidget*, const QVariantMap&, const QString&) { return true; };
    ctx.showPostMessages = [] { return false; };
    return ctx;
}

// Adds the rules to a DocKind of its own, built from the shared declaration. The 2 decimals match
// the setting in prepare.
DocKind costAdjustment()
{
    DocKind k(CostAdjustmentKind());
    PostingSettings s;
    s.priceDecimals = 2;
    UseCostAdjustmentRules(k, s);
    return k;
}

// A store D1 with warehouses K1 and K2, a clinic section C1 under it; Y1 (category 02), Y2 and Y3
// (category 01).
class CostAdjustmentTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 3, 1);
        dm->Settings.PriceDecimals = 2;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T'), "
                         "('C1', '内科', 'D1', 1, '科室', 'T')");
        // Y1 has the lower code but the higher category, so a sort by category puts Y2 before it
        // and can be told from a sort by code.
        db::exec(conn(), "insert into BM_YP (BM, TM, MC, LB, QY_FLAG, CB_FLAG) values "
                         "('Y1', '6901', '阿莫西林', '02', 'T', 'A'), ('Y2', '6902', '阿司匹林', '01', 'T', 'A'), "
                         "('Y3', '6903', '头孢', '01', 'T', 'M')");
    }
    void stock(const char* ypbm, const char* scph, const char* rkph, double kcsl, double kcje, double cbjj,
               const char* ck = "K1")
    {
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ) "
                         "values ('D1', :ck, '常温库', :yp, :ph, :rk, :sl, :sl, :je, :cb)",
                 {{"ck", ck}, {"yp", ypbm}, {"ph", scph}, {"rk", rkph}, {"sl", kcsl}, {"je", kcje}, {"cb", cbjj}});
    }
    // Each stock row as "medicine/batch/receipt:KCSL/KCJE/CBJJ".
    QString rows()
    {
        QStringList out;
        db::Query s(conn(), "select YPBM, SCPH, RKPH, KCSL, KCJE, CBJJ, CKBM from KC_KCDTB order by CKBM, YPBM, SCPH, RKPH");
        s.exec();
        while (s.next())
            out << QString("%1/%2/%3:%4/%5/%6")
                       .arg(s.value(0).toString(), s.value(1).toString(), s.value(2).toString(),
                            QString::number(s.value(3).toDouble()), QString::number(s.value(4).toDouble()),
                            QString::number(s.value(5).toDouble()));
        return out.join(" | ");
    }
    std::unique_ptr<GoodsDocument> fresh(const QString& id, const char* dept = "D1")
    {
        auto d = std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), costAdjustment());
        d->Load(id);
        d->setHeaderValue("BMBM", dept);
        d->setHeaderValue("JBRBM", "E0");
        return d;
    }
    // A document of 'dept' generated from K1 and saved.
    void generated(const QString& id, const char* dept = "D1")
    {
        // Stock has to exist in K1 first, or the save fails for lack of lines. An ASSERT here ends
        // only this helper, not the calling test. D1 is passed to the generation even for a
        // document of C1, as the rows belong to the parent.
        auto d = fresh(id, dept);
        d->setHeaderValue("CKBM", "K1");
        ASSERT_TRUE(GenerateCostAdjustmentLines(*d, "D1", "K1"));
        ASSERT_TRUE(d->Save(GoodsDocument::SaveMode::Button, nullptr).ok) << prompter.texts().join('|').toStdString();
    }
    static QStringList lines(const RowSet& l)
    {
        QStringList out;
        for (int r = 0; r < l.count(); ++r)
            out << QString("%1 %2 %3/%4 %5")
                       .arg(l.value(r, "NB").toString(), l.value(r, "YPBM").toString(), l.value(r, "SCPH").toString(),
                            l.value(r, "RKPH").toString(), QString::number(l.value(r, "JE").toDouble()));
        return out;
    }
    DocResult approve(const QString& id)
    {
        GoodsDocument d(MakeDocumentContext(*dm, nullptr), costAdjustment());
        d.Load(id);
        return d.Approve(nullptr);
    }
    DocResult unapprove(const QString& id)
    {
        GoodsDocument d(MakeDocumentContext(*dm, nullptr), costAdjustment());
        d.Load(id);
        return d.Unapprove(nullptr);
    }
    // Gives approval flag and approver, as in T/张三; a document not found gives an empty string.
    // After unapproval the flag is F and the name remains.
    QString state(const QString& id)
    {
        db::Query q(conn(), "select SH, SHR from TZD_ZB where ID=:id");
        q.bind("id", id).exec();
        return q.next() ? q.value(0).toString() + "/" + q.value(1).toString() : QString();
    }
};

}  // namespace

// The generation takes the warehouse's rows without quantity that hold a value, by category,
// medicine and batch, numbered from 1 with their key of the line number; another warehouse
// rebuilds from 1, a cleared one leaves no line; the total and the summary follow.
TEST_P(CostAdjustmentTest, TheGenerationTakesTheEmptyRowsThatHoldAValue)
{
    stock("Y1", "B1", "R1", 0, 5, 1);
    stock("Y2", "B2", "R1", 0, -1.5, 1);
    stock("Y2", "B1", "R2", 0, 2.25, 1);
    stock("Y3", "", "R1", 3, 9, 3);    // holds a quantity
    stock("Y3", "", "R2", 0, 0, 3);    // holds nothing
    stock("Y1", "B9", "R1", 0, 7, 1, "K2");
    auto d = fresh("T1");
    struct Case {
        const char* name;
        const char* warehouse;
        QStringList lines;
        double total;
    };
    // The cases run in order on one document. K1 gives 2.25 - 1.5 + 5 = 5.75, the negative value
    // included. Clearing the warehouse removes the lines but ZJE keeps the 7 of the case before,
    // so moving that case changes its expected total.
    const Case cases[] = {
        {"K1", "K1", {"1 Y2 B1/R2 2.25", "2 Y2 B2/R1 -1.5", "3 Y1 B1/R1 5"}, 5.75},
        {"another warehouse", "K2", {"1 Y1 B9/R1 7"}, 7},
        {"cleared", "", {}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(GenerateCostAdjustmentLines(*d, "D1", c.warehouse));
        EXPECT_EQ(lines(d->lines()), c.lines);
        EXPECT_EQ(d->headerValue("ZJE").toDouble(), c.total);
        // The last five digits of XH carry the line number, so the third line ends in 00003.
        for (int r = 0; r < d->lines().count(); ++r)
            EXPECT_EQ(d->lines().value(r, "XH").toInt() % 100000, r + 1);
    }
    ASSERT_TRUE(GenerateCostAdjustmentLines(*d, "D1", "K1"));
    EXPECT_EQ(d->lines().value(0, "YPMC").toString(), "阿司匹林");
    EXPECT_FALSE(d->headerValue("ZY").toString().isEmpty());
}

// The save asks for the warehouse and the keeper, and refuses a document without lines.
TEST_P(CostAdjustmentTest, TheSaveRefusesWhatIsMissing)
{
    stock("Y1", "B1", "R1", 0, 5, 1);
    struct Case {
        const char* name;
        const char* warehouse;
        const char* keeper;
        const char* message;
    };
    // K2 has no stock here, so generation yields nothing. The first case has no lines either, yet
    // only the warehouse is reported: it is checked first and the save stops there.
    const Case cases[] = {
        {"no warehouse", "", "E0", "请先填写[仓库]！"},
        {"no keeper", "K1", "", "请先填写[库管员]！"},
        {"no lines", "K2", "E0", "还没有填药品明细呢！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        auto d = fresh("T2");
        d->setHeaderValue("CKBM", c.warehouse);
        d->setHeaderValue("JBRBM", c.keeper);
        GenerateCostAdjustmentLines(*d, "D1", c.warehouse);
        EXPECT_FALSE(d->Save(GoodsDocument::SaveMode::Button, nullptr).ok);
        EXPECT_EQ(prompter.texts(), QStringList{c.message});
        EXPECT_EQ(db::scalar(conn(), "select count(*) from TZD_ZB").toInt(), 0);
    }
}

// Each line takes its stored amount out of its row as the row stands at approval (one that
// received goods meanwhile gets its average cost again, one gone is made with the negated
// amount), quantities untouched; unapproval puts every amount back exactly.
TEST_P(CostAdjustmentTest, ApprovalTakesTheStoredAmountsOutAndUnapprovalPutsThemBack)
{
    struct Case {
        const char* name;
        std::function<void(db::Connection&)> meanwhile;
        const char* approved;
        const char* unapproved;
    };
    // The line holds 5 from the generation. Untouched, the row goes to 5 - 5 = 0 and CBJJ stays 1
    // with the quantity at 0. With 10 received, 30 - 5 = 25 and 25 / 10 = 2.5, then 30 and 3
    // again. With the row gone, a new one starts at 0 - 5 = -5, and unapproval brings it to 0.
    const Case cases[] = {
        {"leftover cleared", [](db::Connection&) {}, "Y1/B1/R1:0/0/1", "Y1/B1/R1:0/5/1"},
        {"received 10 at 30 meanwhile",
         [](db::Connection& c) { db::exec(c, "update KC_KCDTB set KCSL=10, KYSL=10, KCJE=30, CBJJ=3"); },
         "Y1/B1/R1:10/25/2.5", "Y1/B1/R1:10/30/3"},
        {"deleted meanwhile", [](db::Connection& c) { db::exec(c, "delete from KC_KCDTB"); }, "Y1/B1/R1:0/-5/0",
         "Y1/B1/R1:0/0/0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::exec(conn(), "delete from KC_KCDTB");
        stock("Y1", "B1", "R1", 0, 5, 1);
        const QString id = QString("A%1").arg(++n);
        generated(id);
        // This must run between the save and the approval, so that the stored amount and the row
        // can differ.
        c.meanwhile(conn());
        ASSERT_TRUE(approve(id).ok) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(rows(), c.approved);
        EXPECT_EQ(state(id), "T/张三");
        ASSERT_TRUE(unapprove(id).ok) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(rows(), c.unapproved);
        EXPECT_EQ(state(id), "F/张三");
    }
}

// A clinic section's document takes its amounts out of its parent's rows.
TEST_P(CostAdjustmentTest, AClinicSectionPostsIntoItsParent)
{
    stock("Y1", "B1", "R1", 0, 5, 1);
    // The header names C1 while the stock row belongs to D1, so approval has to go to the parent
    // to find it.
    generated("A9", "C1");
    ASSERT_TRUE(approve("A9").ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(rows(), "Y1/B1/R1:0/0/1");
}

// A booked document cannot be unapproved; its rows stay.
TEST_P(CostAdjustmentTest, ABookedDocumentIsNotUnapproved)
{
    stock("Y1", "B1", "R1", 0, 5, 1);
    generated("B1");
    ASSERT_TRUE(approve("B1").ok);
    // PZH is set directly in the table in place of a booking; unapprove loads the document
    // afterwards and so sees it.
    db::exec(conn(), "update TZD_ZB set PZH='PZ1' where ID='B1'");
    prompter.clear();
    EXPECT_FALSE(unapprove("B1").ok);
    EXPECT_EQ(prompter.texts(), QStringList{"该单已记帐，取消审核前，请先反记帐(编制)！"});
    EXPECT_EQ(rows(), "Y1/B1/R1:0/0/1");
    EXPECT_EQ(state("B1"), "T/张三");
}

// Two workstations approving one document: one posts it, once.
TEST_P(CostAdjustmentTest, TwoConnectionsApproveOnce)
{
    stock("Y1", "B1", "R1", 0, 5, 1);
    stock("Y2", "B1", "R1", 0, 3, 1);
    generated("C1");
    std::atomic<int> succeeded{0};
    std::latch ready(2);
    auto work = [&] {
        auto c = database().connect();
        GoodsDocument d(quiet(*c), costAdjustment());
        d.Load("C1");
        // The latch lets neither thread approve until both have loaded the document as unapproved.
        // The loser then holds an outdated state, and Approve must notice that from the database.
        ready.arrive_and_wait();
        succeeded += d.Approve(nullptr).ok;
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(succeeded.load(), 1);
    EXPECT_EQ(state("C1"), "T/李四");
    // A second posting would have left -5 and -3.
    EXPECT_EQ(rows(), "Y1/B1/R1:0/0/1 | Y2/B1/R1:0/0/1");
}

// The child's half of the killed posting: approves the document the parent names and waits before
// its second line to be killed.
TEST(CostAdjustmentChild, ApprovesUntilKilled)
{
    const auto order = testkit::KilledPostingChildOrder();
    if (!order)
        GTEST_SKIP() << "only as the child of AKilledApprovalLeavesNothing";
    db::Connection c;
    c.open(order->params);
    DocumentContext ctx{c, "张三", "E0", "", "01", QDate(2024, 3, 1), {}, {}, {}, {}, {}};
    ctx.showPostMessages = [] { return false; };
    // The hook has to be in place before Approve starts. The lines after Approve are reached only
    // if the process was not killed; they clear the hook and fail the test.
    testkit::HaltAtStockLine(order->haltAt);
    GoodsDocument d(ctx, costAdjustment());
    d.Load(order->document);
    d.Approve(nullptr);
    SetStockLineHookForTests({});
    FAIL() << "the posting was not halted";
}

// An approval killed between its lines leaves the rows and the document as they were.
TEST_P(CostAdjustmentTest, AKilledApprovalLeavesNothing)
{
    // Two lines are needed so that the kill falls after the first amount was taken and before the
    // second.
    stock("Y1", "B1", "R1", 0, 5, 1);
    stock("Y2", "B1", "R1", 0, 3, 1);
    generated("K1");
    const QString before = rows();
    // The last argument is the child's suite and test name and must change with them, or the child
    // would not be found.
    ASSERT_TRUE(testkit::KillPostingMidway(database().params(), "K1", 2, "CostAdjustmentChild.ApprovesUntilKilled"));
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(state("K1"), "F/");
    // Approving again shows that the killed process left no lock or half-made state in the way.
    ASSERT_TRUE(approve("K1").ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(rows(), "Y1/B1/R1:0/0/1 | Y2/B1/R1:0/0/1");
}

INSTANTIATE_BOTH_KINDS(CostAdjustmentTest);

// The opener's table and the ledger (core) cannot see the declaration: compared here.
TEST(CostAdjustmentKindTest, TheDeclarationAgreesWithTheBillOpenerAndTheLedger)
{
    const DocumentKindDecl& k = CostAdjustmentKind();
    // This compares addresses: the registry must return this very object and not an equal copy.
    EXPECT_EQ(DocumentKinds::Find("TZD"), &k);
    // The opener has to find the kind under its short key and under the header table's name.
    for (const QString& key : QStringList{k.K, k.headerTable.text()}) {
        const WindowRegistry::BillKind found = WindowRegistry::FindBillKind(key);
        EXPECT_EQ(found.entry, k.billEntry) << key.toStdString();
        EXPECT_EQ(found.className, k.windowClass) << key.toStdString();
    }
    int rows = 0;
    for (const report::MovementKind& m : report::LedgerKinds())
        if (m.header.text() == k.headerTable.text()) {
            ++rows;
            EXPECT_TRUE(k.movementKinds.contains(m.name())) << m.name().toStdString();
            EXPECT_EQ(m.lines.text(), k.linesTable.text());
        }
    // Without this count, a ledger that lacks the table would pass, because the checks in the loop
    // would not run.
    EXPECT_EQ(rows, 1);
}
