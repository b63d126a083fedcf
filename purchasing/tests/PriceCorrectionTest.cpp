#include "PriceCorrectionLines.h"
#include "PriceCorrectionPosting.h"
#include "PurchaseKinds.h"
#include "StockPosting.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "docs/Balances.h"

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>

using namespace purchasing;
using namespace documents;

namespace {

// A context of its own connection that re-reads the state without a box (threads).
DocumentContext quiet(db::Connection& c)
{
    DocumentContext ctx{c, "李四", "E1", "", "02", QDate(2024, 5, 6), {}, {}, {}, {}, {}};
    db::Connection* conn = &c;
    ctx.stateChanged = [conn](QWidget*, const QVariantMap& header, const QString&) {
        return db::scalar(*conn, "select SH from CJD_ZB where ID=:id", {{"id", header.value("ID")}}).toString() !=
               header.value("SH").toString();
    };
    ctx.showPostMessages = [] { return false; };
    return ctx;
}

// A stock department PD1 with warehouse K1, a supplier G1 owed 100 and owing nothing, a batch B1
// of Y1 ("A", received as RKD001): 10 at 50.00, average cost 5.00; Y3 not costed ("N").
class PriceCorrectionTest : public testkit::DataModuleTest {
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
                         "('G1', '甲供货商', 1, 'T', 0, 100, 0, -100)");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, YXQX, CB_FLAG) values ('Y1', '阿莫西林', 'T', 731, 'A'), "
                         "('Y3', '棉签', 'T', 0, 'N')");
        seed("RKD001", 10, 50, 5);
        rules = MakePriceCorrectionRules(dm->Settings);
    }

    // The kind as its declaration gives it, with the approval's rules (without the document's own
    // look at the unapproval's refusals: the posting's alone).
    DocKind kind(bool withRules = true)
    {
        DocKind k = PriceCorrectionKind();
        UsePriceCorrectionRules(k, rules);
        if (!withRules)
            k.unapprovalRules.clear();
        return k;
    }
    std::unique_ptr<GoodsDocument> document(bool withRules = true)
    {
        return std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), kind(withRules));
    }

    void seed(const char* rkph, double kcsl, double kcje, double cbjj)
    {
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, SCRQ, YXQX, "
                         "YXQZ) values ('PD1', 'K1', '常温库', 'Y1', 'B1', :rk, :sl, :sl, :je, :cb, "
                         "'2023-01-01 00:00:00', 700, '2025-01-01 00:00:00')",
                 {{"rk", rkph}, {"sl", kcsl}, {"je", kcje}, {"cb", cbjj}});
    }
    struct Line {
        const char* ypbm;
        const char* cb;
        const char* rkph;
        double sl, yj, xj;
    };
    // A saved, unapproved correction of the lines (NB 1..n), their amounts by the line rule, with
    // 'paid' received now: the header's totals and amounts to settle as the window leaves them.
    void store(const QString& id, const QList<Line>& lines, double paid = 0)
    {
        double total = 0;
        for (const Line& l : lines)
            total += l.sl * (l.yj - l.xj);
        db::exec(conn(), "insert into CJD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, JBRMC, JSFSBM, ZDR, SH, ZSL, ZJE, YJS, "
                         "XJS, EJS, WJS) values (:id, '2024-05-06 00:00:00', 'G1', '甲供货商', 'PD1', '采购部', 'E0', "
                         "'张三', '01', '张三', 'F', 10, :zje, :zje, :xjs, :xjs, :wjs)",
                 {{"id", id}, {"zje", total}, {"xjs", paid}, {"wjs", total - paid}});
        for (int i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            db::exec(conn(), "insert into CJD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, YJ, XJ, DJ, JE, "
                             "SCRQ, YXQX, YXQZ) values (:id, :nb, :nb, :yp, :yp, :cb, 'K1', '常温库', 'B1', :rk, :sl, "
                             ":yj, :xj, :dj, :je, '2024-01-01 00:00:00', 731, '2026-01-01 00:00:00')",
                     {{"id", id}, {"nb", i + 1}, {"yp", l.ypbm}, {"cb", l.cb}, {"rk", l.rkph}, {"sl", l.sl},
                      {"yj", l.yj}, {"xj", l.xj}, {"dj", l.yj - l.xj}, {"je", l.sl * (l.yj - l.xj)}});
        }
        // Saved once as the window saves it, so what its checks derive (the due date, the
        // summary) is stored and a later save of it changes nothing.
        auto d = document();
        ASSERT_EQ(d->Load(id), GoodsDocument::LoadResult::Loaded);
        ASSERT_TRUE(d->Save(DocSaveMode::Print, nullptr).ok) << prompter.texts().join('|').toStdString();
    }
    // Every stock row (medicine/batch/receipt batch: KCSL/KYSL/KCJE/CBJJ) and the supplier
    // (YINSYE/WLYE).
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
        out << "receivable " + QString::number(db::scalar(conn(), "select YINSYE from BM_WLDW where BM='G1'").toDouble()) +
                   "/" + QString::number(db::scalar(conn(), "select WLYE from BM_WLDW where BM='G1'").toDouble());
        return out.join(" | ");
    }
    // The dates of the batch's row, as "SCRQ YXQX YXQZ".
    QString dates(const char* rkph = "RKD001")
    {
        db::Query q(conn(), "select SCRQ, YXQX, YXQZ from KC_KCDTB where YPBM='Y1' and RKPH=:rk");
        q.bind("rk", rkph).exec();
        if (!q.next())
            return "none";
        return db::toDateTime(q.value(0)).date().toString(Qt::ISODate) + " " + q.value(1).toString() + " " +
               db::toDateTime(q.value(2)).date().toString(Qt::ISODate);
    }
    QString sh(const QString& id) { return db::scalar(conn(), "select SH from CJD_ZB where ID=:id", {{"id", id}}).toString(); }

    PriceCorrectionRules rules;
};

const QString kBefore = "Y1/B1/RKD001:10/10/50/5 | receivable 0/-100";

}  // namespace

// The worked example: 10 at 50.00, a line of 10 × (5.00 − 4.50) takes 5.00 off the batch's value
// and its average cost to 4.50, the open 5.00 becomes the supplier's receivable, the line's dates
// go onto the row; unapproval gives back exactly 50.00 and 5.00, and approving again equals once.
TEST_P(PriceCorrectionTest, TheWorkedExampleAndItsReverse)
{
    store("C1", {{"Y1", "A", "RKD001", 10, 5.00, 4.50}});
    auto d = document();
    ASSERT_EQ(d->Load("C1"), GoodsDocument::LoadResult::Loaded);
    ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    const QString once = effects();
    EXPECT_EQ(once, "Y1/B1/RKD001:10/10/45/4.5 | receivable 5/-95");
    EXPECT_EQ(dates(), "2024-01-01 731 2026-01-01");
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(sh("C1"), "T");
    EXPECT_EQ(db::scalar(conn(), "select SHR from CJD_ZB where ID='C1'").toString(), "张三");
    EXPECT_EQ(db::scalar(conn(), "select RKPH from CJD_MX where ID='C1'").toString(), "RKD001");

    // The row's dates changed meanwhile: the unapproval writes the line's again.
    db::exec(conn(), "update KC_KCDTB set YXQX=1, YXQZ='2030-01-01 00:00:00'");
    auto u = document();
    u->Load("C1");
    prompter.clear();
    ASSERT_TRUE(u->Unapprove(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(effects(), kBefore);
    EXPECT_EQ(dates(), "2024-01-01 731 2026-01-01");
    EXPECT_EQ(sh("C1"), "F");

    ASSERT_TRUE(u->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(effects(), once);
}

// What one line does to its batch, approved and then unapproved: only the value and the average
// cost move, on the row the line names.
TEST_P(PriceCorrectionTest, EachBatchMovesOnlyItsValue)
{
    struct Case {
        const char* name;
        const char* seed;  // a statement on the seeded row, before the approval
        Line line;
        bool automaticBatches;
        QString approved;
        QString unapproved;
    };
    const Case cases[] = {
        {"a price rise raises the value", "", {"Y1", "A", "RKD001", 10, 5.00, 5.50}, false,
         "Y1/B1/RKD001:10/10/55/5.5 | receivable -5/-105", kBefore},
        {"part sold meanwhile", "update KC_KCDTB set KCSL=4, KYSL=4, KCJE=20", {"Y1", "A", "RKD001", 10, 5.00, 4.50}, false,
         "Y1/B1/RKD001:4/4/15/3.75 | receivable 5/-95", "Y1/B1/RKD001:4/4/20/5 | receivable 0/-100"},
        {"sold out keeps its average cost", "update KC_KCDTB set KCSL=0, KYSL=0, KCJE=0", {"Y1", "A", "RKD001", 10, 5.00, 4.50},
         false, "Y1/B1/RKD001:0/0/-5/5 | receivable 5/-95", "Y1/B1/RKD001:0/0/0/5 | receivable 0/-100"},
        {"a vanished row is made with no quantity", "delete from KC_KCDTB", {"Y1", "A", "RKD001", 10, 5.00, 4.50}, false,
         "Y1/B1/RKD001:0/0/-5/0 | receivable 5/-95", "Y1/B1/RKD001:0/0/0/0 | receivable 0/-100"},
        {"a line not costed touches no row", "", {"Y3", "N", "", 10, 5.00, 4.50}, false,
         "Y1/B1/RKD001:10/10/50/5 | receivable 5/-95", kBefore},
        // Under RKPH_Auto a batch line without receipt batch still corrects the row it names, never
        // a "CJD"+number one.
        {"the line's own receipt batch", "update KC_KCDTB set RKPH=''", {"Y1", "A", "", 10, 5.00, 4.50}, true,
         "Y1/B1/:10/10/45/4.5 | receivable 5/-95", "Y1/B1/:10/10/50/5 | receivable 0/-100"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::exec(conn(), "delete from KC_KCDTB");
        db::exec(conn(), "update BM_WLDW set YINSYE=0, WLYE=-100");
        seed("RKD001", 10, 50, 5);
        if (*c.seed)
            db::exec(conn(), c.seed);
        rules.automaticReceiptBatches = c.automaticBatches;
        const QString id = QString("E%1").arg(++n);
        store(id, {c.line});
        auto d = document();
        ASSERT_EQ(d->Load(id), GoodsDocument::LoadResult::Loaded);
        ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(effects(), c.approved);
        ASSERT_TRUE(d->Unapprove(nullptr).ok) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(effects(), c.unapproved);
    }
    EXPECT_EQ(db::scalar(conn(), "select count(*) from KC_KCDTB where RKPH like 'CJD%'").toInt(), 0)
        << "no row of a derived receipt batch";
}

// A correction made in a clinic section corrects the batch of the store that holds its stock.
TEST_P(PriceCorrectionTest, ASectionCorrectsTheBatchOfItsStore)
{
    db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('KS1', '内科', 'PD1', 1, '科室', 'T')");
    store("K1", {{"Y1", "A", "RKD001", 10, 5.00, 4.50}});
    db::exec(conn(), "update CJD_ZB set BMBM='KS1' where ID='K1'");
    auto d = document();
    d->Load("K1");
    ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(effects(), "Y1/B1/RKD001:10/10/45/4.5 | receivable 5/-95");
}

// The receivable moves by the open amount as stored: nothing when it was all received on the spot,
// the whole amount when nothing was.
TEST_P(PriceCorrectionTest, TheReceivableMovesByTheOpenAmount)
{
    struct Case {
        double paid;
        QString receivable;
    };
    const Case cases[] = {{5, "receivable 0/-100"}, {0, "receivable 5/-95"}, {2, "receivable 3/-97"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paid);
        const QString id = QString("S%1").arg(++n);
        store(id, {{"Y1", "A", "RKD001", 10, 5.00, 4.50}}, c.paid);
        auto d = document();
        d->Load(id);
        ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
        EXPECT_TRUE(effects().endsWith(c.receivable)) << effects().toStdString();
        ASSERT_TRUE(d->Unapprove(nullptr).ok) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(effects(), kBefore);
    }
}

// Another workstation booked or settled the correction after this one loaded it: the refusal comes
// inside the transaction, from the document's rules and from the posting's own where those are
// not given, and nothing is reversed.
TEST_P(PriceCorrectionTest, UnapprovalRefusedWhenBookedOrSettled)
{
    struct Case {
        const char* change;
        const char* refusal;
    };
    const Case cases[] = {{"update CJD_ZB set PZH='V1' where ID='B1'", "该单已记帐，取消审核前，请先反记帐(编制)！"},
                          {"update CJD_ZB set EJS=3 where ID='B1'", "该单已有其它相关结算记录，不能取消审核！"}};
    for (const Case& c : cases) {
        for (const bool kindRules : {true, false}) {
            SCOPED_TRACE(std::string(c.change) + (kindRules ? " (the kind's rules)" : " (the posting's)"));
            db::exec(conn(), "delete from CJD_ZB");
            db::exec(conn(), "delete from CJD_MX");
            store("B1", {{"Y1", "A", "RKD001", 10, 5.00, 4.50}});
            {
                auto d = document();
                d->Load("B1");
                ASSERT_TRUE(d->Approve(nullptr).ok);
            }
            const QString approved = effects();
            // Loaded by a workstation that does not re-read before: only the transaction stands between.
            DocumentContext ctx = MakeDocumentContext(*dm, nullptr);
            ctx.stateChanged = nullptr;
            GoodsDocument d(ctx, kind(kindRules));
            d.Load("B1");
            auto other = database().connect();
            db::exec(*other, c.change);
            prompter.clear();
            const DocResult r = d.Unapprove(nullptr);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(prompter.texts(), QStringList{QString("取消审核失败！原因：") + c.refusal});
            EXPECT_EQ(sh("B1"), "T");
            EXPECT_EQ(effects(), approved);
            // Back to the state the next case starts from.
            db::exec(conn(), "update CJD_ZB set PZH=null, EJS=XJS where ID='B1'");
            auto back = document();
            back->Load("B1");
            ASSERT_TRUE(back->Unapprove(nullptr).ok) << prompter.texts().join('|').toStdString();
            EXPECT_EQ(effects(), kBefore);
        }
    }
}

// The posting called on its own, after its claim, refuses a booked correction inside the caller's
// transaction, which then rolls back.
TEST_P(PriceCorrectionTest, ThePostingRefusesABookedCorrection)
{
    store("P1", {{"Y1", "A", "RKD001", 10, 5.00, 4.50}});
    {
        db::Transaction t(conn());
        PostPriceCorrection(conn(), rules, "P1", true);
        t.commit();
    }
    db::exec(conn(), "update CJD_ZB set SH='T', PZH='V9' where ID='P1'");
    const QString approved = effects();
    try {
        db::Transaction t(conn());
        PostPriceCorrection(conn(), rules, "P1", false);
        t.commit();
        ADD_FAILURE() << "a booked correction was unapproved";
    } catch (const PostingError& e) {
        EXPECT_EQ(e.text(), "该单已记帐，取消审核前，请先反记帐(编制)！");
    }
    EXPECT_EQ(effects(), approved);
}

// Two workstations saved the correction before either approved it: the second's claim finds it
// approved, posts nothing and says so.
TEST_P(PriceCorrectionTest, ALostClaimPostsNothing)
{
    store("L1", {{"Y1", "A", "RKD001", 10, 5.00, 4.50}});
    DocumentContext ctx = MakeDocumentContext(*dm, nullptr);
    ctx.stateChanged = nullptr;
    GoodsDocument first(ctx, kind()), second(ctx, kind());
    first.Load("L1");
    second.Load("L1");
    ASSERT_TRUE(first.PrepareStateChange(true, nullptr).ok);
    ASSERT_TRUE(second.PrepareStateChange(true, nullptr).ok);
    ASSERT_TRUE(first.ChangeState(true, nullptr).ok);
    prompter.clear();
    const DocResult r = second.ChangeState(true, nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.stateChanged);
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过失败！原因：单据已被其他用户修改或删除。"});
    EXPECT_EQ(effects(), "Y1/B1/RKD001:10/10/45/4.5 | receivable 5/-95");
}

// One correction approved from two connections at once posts once.
TEST_P(PriceCorrectionTest, TwoConnectionsApproveOnce)
{
    store("T1", {{"Y1", "A", "RKD001", 10, 5.00, 4.50}});
    std::atomic<int> succeeded{0}, lost{0};
    std::latch ready(2);
    auto work = [&] {
        auto c = database().connect();
        GoodsDocument d(quiet(*c), kind());
        d.Load("T1");
        ready.arrive_and_wait();
        const DocResult r = d.Approve(nullptr);
        succeeded += r.ok;
        lost += r.stateChanged;
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(succeeded.load(), 1);
    EXPECT_EQ(lost.load(), 1);
    EXPECT_EQ(effects(), "Y1/B1/RKD001:10/10/45/4.5 | receivable 5/-95");
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
}

// A sale of the batch holds its row while a correction of the same batch is approved on another
// connection: the correction waits for the sale and works from what it left, so both changes
// stay (read without the lock, the correction would write the value over the sale's).
TEST_P(PriceCorrectionTest, ASaleAndACorrectionOfOneBatchAtOnceKeepBoth)
{
    if (GetParam() != db::Kind::PostgreSQL)
        GTEST_SKIP() << "a file set's write transactions take turns as a whole";
    store("A1", {{"Y1", "A", "RKD001", 10, 5.00, 4.50}});
    auto sale = database().connect();
    std::thread correction;
    {
        db::Transaction t(*sale);
        StockPostingContext ctx{*sale, 2, false, false};
        StockLine l;
        l.BMBM = "PD1";
        l.CKBM = "K1";
        l.YPBM = "Y1";
        l.SCPH = "B1";
        l.RKPH = "RKD001";
        l.CB = "A";
        l.quantity = 5;
        l.value = 25;
        PostStockLine(ctx, PolicyFor(StockKind::SalesDelivery), StockDocument{"XSD", "X1", true}, l);
        correction = std::thread([this] {
            auto c = database().connect();
            GoodsDocument d(quiet(*c), kind());
            d.Load("A1");
            d.Approve(nullptr);
        });
        // Until the correction waits for the sale's row.
        bool waiting = false;
        for (int i = 0; i < 3000 && !waiting; ++i) {
            waiting = db::scalar(conn(), "select count(*) from pg_stat_activity where datname=current_database() and "
                                         "wait_event_type='Lock'")
                          .toInt() > 0;
            if (!waiting)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(waiting) << "the correction never waited for the sale";
        t.commit();
    }
    correction.join();
    EXPECT_EQ(sh("A1"), "T");
    EXPECT_EQ(effects(), "Y1/B1/RKD001:5/5/20/4 | receivable 5/-95");
}

// The line rule and the totals, as the grid's handlers call them on a line of 10 of batch A at
// 5.00: each step on the line left by the one before.
TEST_P(PriceCorrectionTest, TheLineRuleAndTheTotals)
{
    auto d = document();
    ASSERT_EQ(d->Load("N1"), GoodsDocument::LoadResult::Created);
    RowSet& l = d->lines();
    const int row = l.count() == 0 ? d->AppendLine() : 0;
    d->calcEnabled = false;
    for (const auto& [field, value] : {std::pair<const char*, double>{"SL", 10}, {"YJ", 5.00}, {"XJ", 5.00}})
        l.setValue(row, field, value);
    l.setValue(row, "YPBM", "Y1");
    d->calcEnabled = true;
    struct Step {
        const char* name;
        const char* field;  // typed, or "" when a header field changes
        QVariant value;
        QString expected;  // DJ JE | ZSL ZJE | YJS XJS EJS WJS
    };
    const Step steps[] = {
        {"a new price", "XJ", 4.50, "0.5 5 | 10 5 | 5 0 0 5"},
        {"a price rise", "XJ", 5.50, "-0.5 -5 | 10 -5 | -5 0 0 -5"},
        {"the difference exact at the cents", "YJ", 6.30, "0.8 8 | 10 8 | 8 0 0 8"},
        {"a typed difference recomputes the amount only", "DJ", 1.00, "1 10 | 10 10 | 10 0 0 10"},
        {"a typed amount stands", "JE", 7.77, "1 7.77 | 10 7.77 | 7.77 0 0 7.77"},
        {"the quantity recomputes it", "SL", 3, "1 3 | 3 3 | 3 0 0 3"},
        {"received now", "", 1, "1 3 | 3 3 | 3 1 1 2"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (*s.field) {
            l.setValue(row, s.field, s.value);
            d->LineFieldChanged(row, s.field, nullptr);
        } else {
            d->setHeaderValue("XJS", s.value);
            d->Totals(nullptr);
        }
        const auto v = [](const QVariant& x) { return QString::number(x.toDouble()); };
        EXPECT_EQ(QString("%1 %2 | %3 %4 | %5 %6 %7 %8")
                      .arg(v(l.value(row, "DJ")), v(l.value(row, "JE")), v(d->headerValue("ZSL")), v(d->headerValue("ZJE")),
                           v(d->headerValue("YJS")), v(d->headerValue("XJS")), v(d->headerValue("EJS")),
                           v(d->headerValue("WJS"))),
                  s.expected);
    }
    // While a routine writes several fields, nothing follows them.
    d->calcEnabled = false;
    l.setValue(row, "XJ", 1.00);
    d->LineFieldChanged(row, "XJ", nullptr);
    d->Totals(nullptr);
    EXPECT_EQ(l.value(row, "DJ").toDouble(), 1);
    EXPECT_EQ(d->headerValue("ZJE").toDouble(), 3);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
}

INSTANTIATE_BOTH_KINDS(PriceCorrectionTest);
