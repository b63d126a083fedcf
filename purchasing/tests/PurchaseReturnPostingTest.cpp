#include "PurchaseKinds.h"
#include "PurchaseReturnPosting.h"
#include "StockInPosting.h"
#include "StockPosting.h"

#include "DataModuleTest.h"
#include "FakeInsurance.h"
#include "KilledPosting.h"
#include "LogFolder.h"
#include "ThreadsBoxes.h"
#include "session/SystemSettings.h"
#include "db/Db.h"

#include <atomic>
#include <latch>
#include <thread>

using namespace purchasing;
using namespace documents;

namespace {

// The return's tables as its declaration gives them (settlement lines, then the trace codes), with
// the return's approval rules.
DocKind returnKind(PurchaseReturnRules rules)
{
    DocKind k;
    k.K = QStringLiteral("THD");
    k.caption = QStringLiteral("采购退货单");
    k.headerTable = db::Name("THD_ZB");
    k.linesTable = db::Name("THD_MX");
    k.sides = {DocSideTable{db::Name("THD_JS"), db::Name("XH"), {}, {}},
               DocSideTable{db::Name("JG_JGDTB"), db::Name("NB"), db::Name("DJLX"), db::Name("DJID")}};
    k.recheckState = true;
    k.quantityName = QStringLiteral("SL");
    k.buyerLabel = QStringLiteral("退货人");
    UsePurchaseReturnRules(k, std::move(rules));
    return k;
}

// A context of its own connection that neither re-reads the state before nor shows notices: only
// the transaction stands between two workstations.
DocumentContext bare(db::Connection& c)
{
    DocumentContext ctx{c, "李四", "E1", "", "02", QDate(2024, 5, 6), {}, {}, {}, {}, {}};
    ctx.showPostMessages = [] { return false; };
    return ctx;
}

const QString kBooked = QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！");
const QString kSettled = QStringLiteral("该单已有其它相关结算记录，不能取消审核！");

// A stock department PD1 with warehouse K1; a supplier G1 that we owe 100 and that owes us 50;
// medicines of the three cost methods: Y1 by batch ("A"), Y2 moving average ("M"), Y3 not stocked
// ("N"); in stock: Y1's batch B1 as received on R1 (10 for 100) and Y2's one row (3 for 36).
class PurchaseReturnPostingTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 5, 6);
        dm->Settings.PriceDecimals = 2;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('PD1', '采购部', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, YUFYE, YINFYE, YINSYE, WLYE) values "
                         "('G1', '甲供货商', 1, 'T', 0, 100, 50, -50)");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, YXQX, CB_FLAG) values ('Y1', '阿莫西林', 'T', 360, 'A'), "
                         "('Y2', '阿司匹林', 'T', 0, 'M'), ('Y3', '棉签', 'T', 0, 'N')");
        resetStock();
        rules = MakePurchaseReturnRules(dm->Settings);
    }
    void resetStock()
    {
        db::exec(conn(), "delete from KC_KCDTB");
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, SCRQ, YXQX, "
                         "YXQZ) values ('PD1', 'K1', '常温库', 'Y1', 'B1', 'R1', 10, 10, 100, 10, '2023-01-01 00:00:00', "
                         "700, '2025-01-01 00:00:00'), ('PD1', 'K1', '常温库', 'Y2', '', '', 3, 3, 36, 12, null, null, null)");
    }

    DocKind kind() { return returnKind(rules); }
    std::unique_ptr<GoodsDocument> document()
    {
        return std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), kind());
    }
    std::unique_ptr<GoodsDocument> loaded(const QString& id)
    {
        auto d = document();
        EXPECT_EQ(d->Load(id), GoodsDocument::LoadResult::Loaded);
        return d;
    }
    struct Line {
        const char* ypbm;
        const char* cb;
        const char* scph;
        const char* rkph;
        double sl;
        double je;
    };
    // A saved, unapproved return of the lines (NB 1..n) to G1 with its open amount, and one trace
    // code; a line's dates are its goods': made 2024-01-01, 720 days, expiring 2026-01-01.
    void store(const QString& id, const QList<Line>& lines, double wjs)
    {
        db::exec(conn(), "insert into THD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, JSFSBM, ZDR, SH, ZHJ, YJS, XJS, EJS, "
                         "WJS) values (:id, '2024-05-06 09:30:00', 'G1', '甲供货商', 'PD1', '采购部', 'E0', '01', '张三', "
                         "'F', :wjs, :wjs, 0, 0, :wjs)",
                 {{"id", id}, {"wjs", wjs}});
        for (int i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            db::exec(conn(), "insert into THD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, DJ, JE, SCRQ, "
                             "YXQX, YXQZ) values (:id, :nb, :nb, :yp, :yp, :cb, 'K1', '常温库', :ph, :rk, :sl, :dj, :je, "
                             "'2024-01-01 00:00:00', 720, '2026-01-01 00:00:00')",
                     {{"id", id}, {"nb", i + 1}, {"yp", l.ypbm}, {"cb", l.cb}, {"ph", l.scph}, {"rk", l.rkph},
                      {"sl", l.sl}, {"dj", l.sl ? l.je / l.sl : 0}, {"je", l.je}});
        }
        db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, SH) values ('THD', :id, 'U1', :code, 1, 'F')",
                 {{"id", id}, {"code", "C" + id}});
    }
    // Everything an approval moves: stock rows, trace codes, the supplier's receivable and net.
    QString effects()
    {
        QStringList out;
        db::Query s(conn(), "select YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ from KC_KCDTB order by YPBM, SCPH, RKPH");
        s.exec();
        while (s.next())
            out << QString("%1/%2/%3:%4/%5/%6/%7")
                       .arg(s.value(0).toString(), s.value(1).toString(), s.value(2).toString())
                       .arg(s.value(3).toDouble())
                       .arg(s.value(4).toDouble())
                       .arg(s.value(5).toDouble())
                       .arg(s.value(6).toDouble());
        db::Query t(conn(), "select DJLX, DJID, SH from JG_JGDTB order by DJLX, DJID");
        t.exec();
        while (t.next())
            out << "code " + t.value(0).toString() + " " + t.value(1).toString() + ":" + t.value(2).toString();
        db::Query p(conn(), "select YINSYE, YINFYE, WLYE from BM_WLDW where BM='G1'");
        p.exec();
        if (p.next())
            out << QString("G1 %1/%2/%3").arg(p.value(0).toDouble()).arg(p.value(1).toDouble()).arg(p.value(2).toDouble());
        return out.join(" | ");
    }
    QString sh(const QString& id) { return db::scalar(conn(), "select SH from THD_ZB where ID=:id", {{"id", id}}).toString(); }
    void clearReturns()
    {
        for (const char* table : {"THD_ZB", "THD_MX", "THD_JS", "JG_JGDTB"})
            db::exec(conn(), QString("delete from %1").arg(table));
    }

    PurchaseReturnRules rules;
};

}  // namespace

// A two-line return approved, unapproved and approved again: the goods leave their own rows at
// the line's amount, the receivable rises by WJS, and the unapproval puts every figure back.
TEST_P(PurchaseReturnPostingTest, ApprovalAndUnapprovalGoBackToTheStateBefore)
{
    store("T1", {{"Y1", "A", "B1", "R1", 4, 38}, {"Y2", "M", "", "", 2, 24}}, 62);
    const QString before = effects();
    EXPECT_EQ(before, "Y1/B1/R1:10/10/100/10 | Y2//:3/3/36/12 | code THD T1:F | G1 50/100/-50");
    auto d = loaded("T1");
    ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    const QString once = effects();
    // 9.5 a piece leaves a batch costed at 10: its average moves.
    EXPECT_EQ(once, "Y1/B1/R1:6/6/62/10.33 | Y2//:1/1/12/12 | code THD T1:T | G1 112/100/12");
    EXPECT_EQ(d->headerValue("SH").toString(), "T") << "the document shows the rows as stored";
    EXPECT_EQ(db::scalar(conn(), "select SHR from THD_ZB where ID='T1'").toString(), "张三");
    {
        db::Query row(conn(), "select SCRQ, YXQX, YXQZ, CKMC from KC_KCDTB where YPBM='Y1'");
        row.exec();
        ASSERT_TRUE(row.next());
        EXPECT_EQ(db::toDateTime(row.value(0)).date(), QDate(2024, 1, 1)) << "the line's dates";
        EXPECT_EQ(row.value(1).toInt(), 720);
        EXPECT_EQ(db::toDateTime(row.value(2)).date(), QDate(2026, 1, 1));
        EXPECT_EQ(row.value(3).toString(), "常温库");
    }

    dm->OperatorName = "王五";
    auto u = loaded("T1");
    prompter.clear();
    ASSERT_TRUE(u->Unapprove(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    EXPECT_EQ(effects(), before);
    EXPECT_EQ(db::scalar(conn(), "select SH from THD_ZB where ID='T1'").toString(), "F");
    EXPECT_EQ(db::scalar(conn(), "select SHR from THD_ZB where ID='T1'").toString(), "王五") << "the operator who unapproved";

    ASSERT_TRUE(u->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(effects(), once);
}

// A line that takes more than its row has available is refused with what was available, and none
// of the document posts (the later line, posted first, is rolled back too); ALLOW_FKC lets the
// row go below 0, and a batch with no row is made there.
TEST_P(PurchaseReturnPostingTest, NegativeStockIsRefusedWithNothingPosted)
{
    struct Case {
        const char* name;
        const char* prepare;
        Line line;
        bool allowNegative;
        QString outcome;  // the refusal's box, or the Y1 rows after the approval
    };
    const QString refused = "审核通过失败！原因：审核通过后，当前行药品的可用库存数量(%1)将为负数！";
    const Case cases[] = {
        {"5 from 3", "update KC_KCDTB set KCSL=3, KYSL=3, KCJE=30 where YPBM='Y1'", {"Y1", "A", "B1", "R1", 5, 50}, false,
         refused.arg("3")},
        {"reserved stock is not available", "update KC_KCDTB set KYSL=2.5 where YPBM='Y1'", {"Y1", "A", "B1", "R1", 3, 30},
         false, refused.arg("2.5")},
        {"no row of the batch", "", {"Y1", "A", "B9", "R9", 1, 10}, false, refused.arg("0")},
        {"5 from 3 with ALLOW_FKC", "update KC_KCDTB set KCSL=3, KYSL=3, KCJE=30 where YPBM='Y1'",
         {"Y1", "A", "B1", "R1", 5, 50}, true, "Y1/B1/R1:-2/-2/-20/10"},
        {"a missing row made with ALLOW_FKC", "", {"Y1", "A", "B9", "R9", 1, 10}, true,
         "Y1/B1/R1:10/10/100/10 | Y1/B9/R9:-1/-1/-10/0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetStock();
        if (*c.prepare)
            db::exec(conn(), c.prepare);
        rules.allowNegative = c.allowNegative;
        const QString id = QString("N%1").arg(++n);
        store(id, {c.line, {"Y2", "M", "", "", 1, 12}}, 20);
        const QString before = effects();
        auto d = loaded(id);
        prompter.clear();
        const DocResult r = d->Approve(nullptr);
        if (!c.allowNegative) {
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.failed);
            EXPECT_EQ(prompter.texts(), QStringList{c.outcome});
            EXPECT_EQ(effects(), before);
            EXPECT_EQ(sh(id), "F");
            continue;
        }
        ASSERT_TRUE(r.ok) << prompter.texts().join('|').toStdString();
        QStringList rows;
        db::Query q(conn(), "select SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ from KC_KCDTB where YPBM='Y1' order by SCPH");
        q.exec();
        while (q.next())
            rows << QString("Y1/%1/%2:%3/%4/%5/%6")
                        .arg(q.value(0).toString(), q.value(1).toString())
                        .arg(q.value(2).toDouble())
                        .arg(q.value(3).toDouble())
                        .arg(q.value(4).toDouble())
                        .arg(q.value(5).toDouble());
        EXPECT_EQ(rows.join(" | "), c.outcome);
        EXPECT_EQ(db::scalar(conn(), "select CKMC from KC_KCDTB where YPBM='Y1' and SCPH=:ph", {{"ph", c.line.scph}}).toString(),
                  "常温库");
        // Back for the next case.
        ASSERT_TRUE(loaded(id)->Unapprove(nullptr).ok);
        clearReturns();
    }
}

// Rows at their edges: a line not stocked touches no row; the whole batch returned leaves its
// average cost and what the line's amount did not take; an open amount of 0 moves no balance, even
// of a supplier without a row, while an amount to book on one refuses the posting.
TEST_P(PurchaseReturnPostingTest, RowsAndBalancesAtTheirEdges)
{
    struct Case {
        const char* name;
        Line line;
        double wjs;
        const char* supplier;
        QString outcome;  // the effects after approval, or the refusal's box
    };
    const Case cases[] = {
        {"not stocked", {"Y3", "N", "", "", 4, 4}, 4, "G1",
         "Y1/B1/R1:10/10/100/10 | Y2//:3/3/36/12 | code THD E1:T | G1 54/100/-46"},
        {"the whole batch", {"Y1", "A", "B1", "R1", 10, 95}, 95, "G1",
         "Y1/B1/R1:0/0/5/10 | Y2//:3/3/36/12 | code THD E2:T | G1 145/100/45"},
        {"settled on the spot", {"Y2", "M", "", "", 1, 12}, 0, "G1",
         "Y1/B1/R1:10/10/100/10 | Y2//:2/2/24/12 | code THD E3:T | G1 50/100/-50"},
        {"nothing open, no supplier row", {"Y2", "M", "", "", 1, 12}, 0, "G9",
         "Y1/B1/R1:10/10/100/10 | Y2//:2/2/24/12 | code THD E4:T | G1 50/100/-50"},
        {"open, no supplier row", {"Y2", "M", "", "", 1, 12}, 12, "G9", "审核通过失败！原因：供货商(G9)不存在！"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetStock();
        clearReturns();
        const QString id = QString("E%1").arg(++n);
        store(id, {c.line}, c.wjs);
        db::exec(conn(), "update THD_ZB set DWBM=:g where ID=:id", {{"g", c.supplier}, {"id", id}});
        const QString before = effects();
        prompter.clear();
        const DocResult r = loaded(id)->Approve(nullptr);
        if (c.outcome.startsWith("审核通过失败")) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(prompter.texts(), QStringList{c.outcome});
            EXPECT_EQ(effects(), before);
            EXPECT_EQ(sh(id), "F");
            continue;
        }
        ASSERT_TRUE(r.ok) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(effects(), c.outcome);
        ASSERT_TRUE(loaded(id)->Unapprove(nullptr).ok) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(effects(), before);
    }
}

// The rows reached are the stored department's store: a clinic section's return takes the goods out
// of its parent's rows, and a department gone from the list refuses the posting.
TEST_P(PurchaseReturnPostingTest, TheStoredDepartmentsStoreIsPosted)
{
    db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('KS1', '内科', 'PD1', 1, '科室', 'T')");
    struct Case {
        const char* department;
        QString outcome;  // the effects after approval, or the refusal's box
    };
    const Case cases[] = {
        {"KS1", "Y1/B1/R1:10/10/100/10 | Y2//:2/2/24/12 | code THD S1:T | G1 62/100/-38"},
        {"X9", "审核通过失败！原因：部门(X9)不存在！"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.department);
        clearReturns();
        const QString id = QString("S%1").arg(++n);
        store(id, {{"Y2", "M", "", "", 1, 12}}, 12);
        db::exec(conn(), "update THD_ZB set BMBM=:d where ID=:id", {{"d", c.department}, {"id", id}});
        const QString before = effects();
        prompter.clear();
        const DocResult r = loaded(id)->Approve(nullptr);
        if (c.outcome.startsWith("审核通过失败")) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(prompter.texts(), QStringList{c.outcome});
            EXPECT_EQ(effects(), before);
            continue;
        }
        ASSERT_TRUE(r.ok) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(effects(), c.outcome) << "no row of the section itself";
        ASSERT_TRUE(loaded(id)->Unapprove(nullptr).ok);
        EXPECT_EQ(effects(), before);
    }
}

// A stock row gone after the approval is made again by the unapproval, with what the line took.
TEST_P(PurchaseReturnPostingTest, UnapprovalMakesAVanishedRowAgain)
{
    store("V1", {{"Y1", "A", "B1", "R1", 4, 38}}, 38);
    ASSERT_TRUE(loaded("V1")->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    db::exec(conn(), "delete from KC_KCDTB where YPBM='Y1'");
    prompter.clear();
    ASSERT_TRUE(loaded("V1")->Unapprove(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(effects(), "Y1/B1/R1:4/4/38/9.5 | Y2//:3/3/36/12 | code THD V1:F | G1 50/100/-50");
    db::Query row(conn(), "select BMBM, CKBM, CKMC, SCRQ, YXQX from KC_KCDTB where YPBM='Y1'");
    row.exec();
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString() + "/" + row.value(1).toString() + "/" + row.value(2).toString(), "PD1/K1/常温库");
    EXPECT_EQ(db::toDateTime(row.value(3)).date(), QDate(2024, 1, 1));
    EXPECT_EQ(row.value(4).toInt(), 720);
}

// Booked or settled by others: the window's look before refuses; and when it happened after the
// window loaded the return, the refusal inside the transaction fails the unapproval with nothing
// reversed (no stale WJS taken off the receivable).
TEST_P(PurchaseReturnPostingTest, UnapprovalRefusedWhenBookedOrSettled)
{
    struct Case {
        const char* change;
        QString refusal;
    };
    const Case cases[] = {{"update THD_ZB set PZH='V1' where ID='B1'", kBooked},
                          {"update THD_ZB set EJS=25 where ID='B1'", kSettled},
                          {"update THD_ZB set EJS=25, XJS=25 where ID='B1'", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        resetStock();
        clearReturns();
        store("B1", {{"Y2", "M", "", "", 1, 12}}, 12);
        ASSERT_TRUE(loaded("B1")->Approve(nullptr).ok);
        const QString approved = effects();

        // Loaded by a workstation that does not re-read the state before.
        GoodsDocument d(bare(dm->MainConnection), kind());
        ASSERT_EQ(d.Load("B1"), GoodsDocument::LoadResult::Loaded);
        EXPECT_TRUE(d.UnapprovalRefusal().isEmpty());
        auto other = database().connect();
        db::exec(*other, c.change);
        // What the window's look before the unapproval finds now.
        EXPECT_EQ(loaded("B1")->UnapprovalRefusal().text, c.refusal);
        prompter.clear();
        const DocResult r = d.Unapprove(nullptr);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(r.ok) << "its own settlement on the spot refuses nothing";
            EXPECT_EQ(sh("B1"), "F");
            continue;
        }
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(prompter.texts(), QStringList{"取消审核失败！原因：" + c.refusal});
        EXPECT_EQ(sh("B1"), "T");
        EXPECT_EQ(effects(), approved);
    }
}

// Two workstations approve the same return at the same moment, both past their save: one posts,
// the other loses the claim, posts nothing and is told so.
TEST_P(PurchaseReturnPostingTest, TwoConnectionsApprovingAtOncePostOnce)
{
    store("T1", {{"Y1", "A", "B1", "R1", 4, 38}, {"Y2", "M", "", "", 2, 24}}, 62);
    testkit::ThreadsBoxes boxes;
    std::atomic<int> posted{0}, lost{0};
    std::latch saved(2);
    auto work = [&] {
        auto c = database().connect();
        GoodsDocument d(bare(*c), kind());
        d.Load("T1");
        const bool prepared = d.PrepareStateChange(true, nullptr).ok;
        saved.arrive_and_wait();
        if (!prepared)
            return;
        const DocResult r = d.ChangeState(true, nullptr);
        posted += r.ok;
        lost += r.stateChanged;
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(posted.load(), 1);
    EXPECT_EQ(lost.load(), 1);
    EXPECT_EQ(effects(), "Y1/B1/R1:6/6/62/10.33 | Y2//:1/1/12/12 | code THD T1:T | G1 112/100/12");
    EXPECT_EQ(boxes.texts, QStringList{"审核通过失败！原因：单据已被其他用户修改或删除。"});
}

// A return copied from a stock-in whose approval derived the receipt batch: the copied line
// carries that batch and reaches the very row the stock-in made; once part of it is sold, the
// full quantity copied is refused.
TEST_P(PurchaseReturnPostingTest, ACopyOfAStockInReachesItsDerivedBatch)
{
    StockInRules stockIn = MakeStockInRules(dm->Settings);
    stockIn.automaticReceiptBatches = true;
    DocKind stockInKind = StockInKind();
    UseStockInRules(stockInKind, stockIn);
    db::exec(conn(), "insert into RKD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, JSFSBM, ZDR, SH, XJS, EJS, WJS) values "
                     "('R7', '2024-05-06 09:00:00', 'G1', '甲供货商', 'PD1', '采购部', 'E0', '01', '张三', 'F', 0, 0, 0)");
    db::exec(conn(), "insert into RKD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, DJ, JE, SCRQ, YXQX, YXQZ) "
                     "values ('R7', 1, 1, 'Y1', '阿莫西林', 'A', 'K1', '常温库', 'B7', '', 10, 8, 80, '2024-01-01 00:00:00', "
                     "720, '2026-01-01 00:00:00')");
    {
        GoodsDocument in(MakeDocumentContext(*dm, nullptr), stockInKind);
        ASSERT_EQ(in.Load("R7"), GoodsDocument::LoadResult::Loaded);
        ASSERT_TRUE(in.Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    }
    const QString batch = db::scalar(conn(), "select RKPH from RKD_MX where ID='R7'").toString();
    ASSERT_EQ(batch, "RKDR7") << "the stock-in keeps the batch it derived";

    for (const bool partlySold : {true, false}) {
        SCOPED_TRACE(partlySold ? "partly sold" : "all there");
        clearReturns();
        store("C1", {}, 80);
        // The copy as the return takes it: the stock-in's lines with their batches and full quantities.
        db::exec(conn(), "insert into THD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, DJ, JE, SCRQ, YXQX, "
                         "YXQZ) select 'C1', NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, DJ, JE, SCRQ, YXQX, YXQZ "
                         "from RKD_MX where ID='R7'");
        if (partlySold)
            db::exec(conn(), "update KC_KCDTB set KCSL=7, KYSL=7, KCJE=56 where RKPH='RKDR7'");
        prompter.clear();
        const DocResult r = loaded("C1")->Approve(nullptr);
        const QString row = QString("%1/%2/%3").arg(
            db::scalar(conn(), "select KCSL from KC_KCDTB where YPBM='Y1' and SCPH='B7' and RKPH='RKDR7'").toDouble()).arg(
            db::scalar(conn(), "select KYSL from KC_KCDTB where YPBM='Y1' and SCPH='B7' and RKPH='RKDR7'").toDouble()).arg(
            db::scalar(conn(), "select KCJE from KC_KCDTB where YPBM='Y1' and SCPH='B7' and RKPH='RKDR7'").toDouble());
        if (partlySold) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(prompter.texts(), QStringList{"审核通过失败！原因：审核通过后，当前行药品的可用库存数量(7)将为负数！"});
            EXPECT_EQ(row, "7/7/56");
            db::exec(conn(), "update KC_KCDTB set KCSL=10, KYSL=10, KCJE=80 where RKPH='RKDR7'");
        } else {
            ASSERT_TRUE(r.ok) << prompter.texts().join('|').toStdString();
            EXPECT_EQ(row, "0/0/0");
            EXPECT_EQ(db::scalar(conn(), "select count(*) from KC_KCDTB where YPBM='Y1' and SCPH='B7'").toInt(), 1)
                << "no other row of the batch";
        }
    }
}

// After the commit the window's display comes first, then the national platform hears of the
// return's stock as kind "THD", data type "6", with no transaction open; its failure is logged and
// undoes nothing; another vendor in use calls nothing.
TEST_P(PurchaseReturnPostingTest, TheNationalPlatformHearsAfterTheCommit)
{
    testkit::LogFolder log;
    testkit::FakeInsurance national(kNationalVendor);
    national.script.watched = &dm->MainConnection;
    std::unique_ptr<InsuranceModule> module = national.Create();
    rules.insurance = [&module] { return module.get(); };
    rules.refresh = [&national](GoodsDocument& doc, bool approve) {
        national.script.calls << QString("refresh %1 %2").arg(approve ? "approved" : "unapproved", doc.headerValue("SH").toString());
    };
    rules.insuranceVendor = kNationalVendor;
    store("I1", {{"Y1", "A", "B1", "R1", 4, 38}, {"Y2", "M", "", "", 2, 24}}, 62);
    ASSERT_TRUE(loaded("I1")->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(national.script.calls, (QStringList{"refresh approved T", "SyncBillStock"}));
    EXPECT_EQ(national.script.arguments.value("SyncBillStock"), QStringList{"THD|I1|6|Y1 4x9.5,Y2 2x12"});
    EXPECT_EQ(national.script.callsInTransaction, 0);

    national.script.during = [](const QString& call) {
        if (call == "SyncBillStock")
            throw db::DbError(QStringLiteral("platform down"));
    };
    prompter.clear();
    ASSERT_TRUE(loaded("I1")->Unapprove(nullptr).ok) << "the platform's failure after the commit";
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    EXPECT_EQ(sh("I1"), "F");
    EXPECT_TRUE(log.today().contains("platform down")) << log.today().toStdString();

    rules.insuranceVendor = "无";
    national.script.calls.clear();
    ASSERT_TRUE(loaded("I1")->Approve(nullptr).ok);
    EXPECT_EQ(national.script.calls, QStringList{"refresh approved T"});
}

// Deletion by the shared frame, on the return's tables: refused once approved (also when approved
// by another workstation after loading); else its trace codes, settlement lines, lines and header
// go together, and another kind's codes of the same number stay.
TEST_P(PurchaseReturnPostingTest, DeletionTakesTheReturnsFourTables)
{
    store("D1", {{"Y2", "M", "", "", 1, 12}}, 12);
    db::exec(conn(), "insert into THD_JS (ID, XH, BM, JSJE) values ('D1', 1, '01', 0)");
    db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, SH) values ('RKD', 'D1', 'U9', 'other', 1, 'T')");
    const auto counts = [this] {
        QStringList out;
        for (const char* table : {"THD_ZB", "THD_MX", "THD_JS"})
            out << QString::number(db::scalar(conn(), QString("select count(*) from %1 where ID='D1'").arg(table)).toInt());
        out << db::scalar(conn(), "select count(*) from JG_JGDTB where DJLX='THD'").toString();
        out << db::scalar(conn(), "select count(*) from JG_JGDTB where DJLX='RKD'").toString();
        return out.join('/');
    };
    ASSERT_EQ(counts(), "1/1/1/1/1");

    auto stale = loaded("D1");
    auto approved = loaded("D1");
    ASSERT_TRUE(approved->Approve(nullptr).ok);
    prompter.clear();
    EXPECT_FALSE(approved->Delete(nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"该单已审核通过，不能删除！"});
    prompter.clear();
    const DocResult r = stale->Delete(nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.stateChanged) << "approved after this window loaded it";
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_EQ(counts(), "1/1/1/1/1");

    ASSERT_TRUE(loaded("D1")->Unapprove(nullptr).ok);
    prompter.clear();
    ASSERT_TRUE(loaded("D1")->Delete(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(counts(), "0/0/0/0/1");
    EXPECT_EQ(effects(), "Y1/B1/R1:10/10/100/10 | Y2//:3/3/36/12 | code RKD D1:T | G1 50/100/-50");
}

// The child's half of the killed posting: run only when the parent passes the database, the
// document and the line to halt before; it approves and waits there to be killed.
TEST(PurchaseReturnPostingChild, ApprovesUntilKilled)
{
    const auto order = testkit::KilledPostingChildOrder();
    if (!order)
        GTEST_SKIP() << "only as the child of AKilledPostingLeavesNothing";
    db::Connection c;
    c.open(order->params);
    testkit::HaltAtStockLine(order->haltAt);
    GoodsDocument d(bare(c), returnKind(MakePurchaseReturnRules(SystemSettings{})));
    d.Load(order->document);
    d.Approve(nullptr);
    SetStockLineHookForTests({});
    FAIL() << "the posting was not halted";
}

// A posting killed between two lines (the process gone with its transaction open) leaves nothing:
// the stock as it was, the return unapproved, and the next approval works.
TEST_P(PurchaseReturnPostingTest, AKilledPostingLeavesNothing)
{
    store("K1", {{"Y1", "A", "B1", "R1", 4, 38}, {"Y2", "M", "", "", 2, 24}, {"Y1", "A", "B1", "R1", 1, 10}}, 72);
    const QString before = effects();
    ASSERT_TRUE(testkit::KillPostingMidway(database().params(), "K1", 2, "PurchaseReturnPostingChild.ApprovesUntilKilled"));
    EXPECT_EQ(effects(), before) << "nothing of the halted posting stays";
    EXPECT_EQ(sh("K1"), "F");
    ASSERT_TRUE(loaded("K1")->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(effects(), "Y1/B1/R1:5/5/52/10.4 | Y2//:1/1/12/12 | code THD K1:T | G1 122/100/22");
}

INSTANTIATE_BOTH_KINDS(PurchaseReturnPostingTest);
