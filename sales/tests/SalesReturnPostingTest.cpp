#include "SalesDeliveryPosting.h"
#include "SalesKinds.h"
#include "SalesReturnPosting.h"

#include "DataModuleTest.h"
#include "db/Db.h"

#include <atomic>
#include <latch>
#include <thread>

using namespace sales;
using namespace documents;

namespace {

// A stock department PD1 with warehouse K1; the member C1 (owing 10, 100 spent, 50 points) and the
// ordinary customer K1; medicines by batch Y1 (5 of B1/R1 at 5, received 2024-01-02), moving
// average Y2 (3 of B2/R2 at 10) and Y3 not stocked.
class SalesReturnPostingTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->SessionDate = QDate(2024, 5, 6);
        dm->Settings.PriceDecimals = 2;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('PD1', '销售部', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, YXQX, CB_FLAG) values ('Y1', '阿莫西林', 'T', 360, 'A'), "
                         "('Y2', '阿司匹林', 'T', 0, 'M'), ('Y3', '棉签', 'T', 0, 'N')");
        seed();
        rules = MakeSalesReturnRules(dm->Settings);
        rules.sessionDate = dm->SessionDate;
    }

    void seed()
    {
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, YUFYE, YINFYE, YINSYE, YUSYE, WLYE, LJXF, LJJF, "
                         "DXJF, SYJF, CARD_XF, CARD_YE) values "
                         "('C1', '王会员', 3, 'T', 0, 0, 10, 0, 10, 100, 50, 0, 50, 0, 0), "
                         "('K1', '甲客户', 4, 'T', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE, CBJJ, ZT, "
                         "RKRQ) values ('PD1', 'K1', '常温库', 'Y1', 'B1', 'R1', 5, 5, 0, 25, 5, 0, '2024-01-02 00:00:00'), "
                         "('PD1', 'K1', '常温库', 'Y2', 'B2', 'R2', 3, 3, 0, 30, 10, 0, '2023-03-04 00:00:00')");
    }
    void resetDatabase()
    {
        for (const char* t : {"BM_WLDW", "KC_KCDTB", "XTD_ZB", "XTD_MX", "XSD_ZB", "XSD_MX", "JG_JGDTB"})
            db::exec(conn(), QString("delete from ") + t);
        seed();
    }

    DocKind kind()
    {
        DocKind k = SalesReturnKind();
        UseSalesReturnRules(k, rules);
        return k;
    }
    std::unique_ptr<GoodsDocument> document()
    {
        return std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), kind());
    }
    struct Line {
        const char* ypbm;
        const char* cb;
        const char* scph;
        const char* rkph;
        double sl;
        double xscb;
    };
    // A stored, unapproved return of the lines to the customer: 50 due, 20 paid now, 30 open, 5
    // points; its trace code, and a delivery note's code of the same number.
    void store(const QString& id, const QList<Line>& lines, const char* customer = "C1")
    {
        db::exec(conn(), "insert into XTD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, JSFSBM, ZDR, SH, YJS, ZJE, XJS, "
                         "EJS, WJS, BCJF, DXJF, CZJE, LX, PJLX, FKQX, FKQZ, ZY) values (:id, '2024-05-06 09:30:00', :dw, "
                         "'客户', 'PD1', '销售部', 'E0', '01', '张三', 'F', 50, 50, 20, 20, 30, 5, 0, 0, '零售', '0', 0, "
                         "'2024-05-06 00:00:00', '销售退货')",
                 {{"id", id}, {"dw", customer}});
        for (int i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            db::exec(conn(), "insert into XTD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, XS, DJ, JE, "
                             "XSCB, CBJJ, YXQX, YXQZ, SCRQ) values (:id, :nb, :nb, :yp, :yp, :cb, 'K1', '常温库', :ph, :rk, "
                             ":sl, :sl, 10, :je, :cost, 5, 360, '2026-01-31 00:00:00', '2024-01-01 00:00:00')",
                     {{"id", id}, {"nb", i + 1}, {"yp", l.ypbm}, {"cb", l.cb}, {"ph", l.scph}, {"rk", l.rkph},
                      {"sl", l.sl}, {"je", l.sl * 10}, {"cost", l.xscb}});
        }
        db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, SH) values ('XTD', :id, 'U1', :code, 1, 'F'), "
                         "('XSD', :id, 'U2', :other, 1, 'F')",
                 {{"id", id}, {"code", "C" + id}, {"other", "D" + id}});
    }
    const QList<Line> kLines = {{"Y1", "A", "B1", "R1", 2, 10}, {"Y2", "M", "B2", "R2", 1, 10}, {"Y3", "N", "", "", 1, 0}};

    // Everything a posting moves.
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
        db::Query t(conn(), "select DJLX, SH from JG_JGDTB order by DJLX");
        t.exec();
        while (t.next())
            out << "code " + t.value(0).toString() + ":" + t.value(1).toString();
        db::Query m(conn(), "select BM, YINFYE, YINSYE, WLYE, LJXF, LJJF, DXJF, SYJF, CARD_YE, YUSYE from BM_WLDW order by BM");
        m.exec();
        while (m.next()) {
            QStringList figures;
            for (int i = 1; i < 10; ++i)
                figures << QString::number(m.value(i).toDouble());
            out << m.value(0).toString() + " " + figures.join('/');
        }
        return out.join(" | ");
    }
    QString sh(const QString& id) { return db::scalar(conn(), "select SH from XTD_ZB where ID=:id", {{"id", id}}).toString(); }
    QString failure() { return prompter.texts().join('|'); }

    SalesReturnRules rules;
};

const char* const kStored = "Y1/B1/R1:5/5/25/5 | Y2/B2/R2:3/3/30/10 | code XSD:F | code XTD:F | "
                            "C1 0/10/10/100/50/0/50/0/0 | K1 0/0/0/0/0/0/0/0/0";

// Approve, reverse, approve again for a member and an ordinary customer: the goods come back into
// their rows, what is owed to the customer rises by the open amount (the receivable stays), the
// member's consumption and points go back; the reversal restores all of it exactly and the second
// approval moves what the first did. Only the return's own trace codes follow.
TEST_P(SalesReturnPostingTest, ApproveReverseApproveEqualsOneApproval)
{
    const struct {
        const char* customer;
        const char* approved;
    } cases[] = {
        {"C1", "Y1/B1/R1:7/7/35/5 | Y2/B2/R2:4/4/40/10 | code XSD:F | code XTD:T | C1 30/10/-20/50/45/0/45/0/0 | "
               "K1 0/0/0/0/0/0/0/0/0"},
        {"K1", "Y1/B1/R1:7/7/35/5 | Y2/B2/R2:4/4/40/10 | code XSD:F | code XTD:T | C1 0/10/10/100/50/0/50/0/0 | "
               "K1 30/0/-30/0/0/0/0/0/0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.customer);
        resetDatabase();
        store("R1", kLines, c.customer);
        ASSERT_EQ(effects(), kStored);
        auto d = document();
        ASSERT_EQ(d->Load("R1"), GoodsDocument::LoadResult::Loaded);
        prompter.clear();
        ASSERT_TRUE(d->Approve(nullptr).ok) << failure().toStdString();
        EXPECT_EQ(effects(), c.approved);
        EXPECT_EQ(sh("R1"), "T");
        EXPECT_EQ(db::scalar(conn(), "select SHR from XTD_ZB where ID='R1'").toString(), "张三");
        EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});

        auto u = document();
        u->Load("R1");
        prompter.clear();
        ASSERT_TRUE(u->Unapprove(nullptr).ok) << failure().toStdString();
        EXPECT_EQ(effects(), kStored);
        EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
        ASSERT_TRUE(u->Approve(nullptr).ok) << failure().toStdString();
        EXPECT_EQ(effects(), c.approved);
    }
}

// A batch gone from stock since the sale comes back in a new row received on the return's day,
// with the line's dates and shelf life and a receipt batch by the rule, kept on the line so the
// reversal reaches that row whatever the option says then; a row that was there keeps its receipt
// date, and so does the new row at a later approval of another day.
TEST_P(SalesReturnPostingTest, AVanishedBatchComesBackInANewRow)
{
    const struct {
        const char* name;
        QList<Line> lines;
    } cases[] = {
        {"alone", {{"Y1", "A", "B7", "", 2, 10}}},
        {"beside an existing row", {{"Y1", "A", "B7", "", 2, 10}, {"Y2", "M", "B2", "R2", 1, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetDatabase();
        rules.automaticReceiptBatches = true;
        store("R2", c.lines);
        auto d = document();
        d->Load("R2");
        ASSERT_TRUE(d->Approve(nullptr).ok) << failure().toStdString();
        const auto row = [this](const char* scph) {
            db::Query q(conn(), "select RKPH, KCSL, KYSL, KCJE, RKRQ, SCRQ, YXQX, YXQZ, CKMC from KC_KCDTB where SCPH=:s");
            q.bind("s", scph).exec();
            QStringList out;
            while (q.next())
                out << QString("%1:%2/%3/%4 in %5 made %6 %7 days to %8 %9")
                           .arg(q.value(0).toString())
                           .arg(q.value(1).toDouble())
                           .arg(q.value(2).toDouble())
                           .arg(q.value(3).toDouble())
                           .arg(db::toDateTime(q.value(4)).toString("yyyy-MM-dd hh:mm"),
                                db::toDateTime(q.value(5)).toString("yyyy-MM-dd"))
                           .arg(q.value(6).toInt())
                           .arg(db::toDateTime(q.value(7)).toString("yyyy-MM-dd"), q.value(8).toString());
            return out.join(" | ");
        };
        EXPECT_EQ(row("B7"), "XTDR2:2/2/10 in 2024-05-06 09:30 made 2024-01-01 360 days to 2026-01-31 常温库");
        EXPECT_EQ(db::scalar(conn(), "select RKPH from XTD_MX where ID='R2' and NB=1").toString(), "XTDR2");
        if (c.lines.size() > 1) {
            EXPECT_EQ(row("B2"), "R2:4/4/40 in 2023-03-04 00:00 made 2024-01-01 360 days to 2026-01-31 常温库");
        }

        rules.automaticReceiptBatches = false;
        auto u = document();
        u->Load("R2");
        ASSERT_TRUE(u->Unapprove(nullptr).ok) << failure().toStdString();
        EXPECT_EQ(row("B7"), "XTDR2:0/0/0 in 2024-05-06 09:30 made 2024-01-01 360 days to 2026-01-31 常温库");
        db::exec(conn(), "update XTD_ZB set RQ='2024-06-01 08:00:00' where ID='R2'");
        u->Load("R2");
        ASSERT_TRUE(u->Approve(nullptr).ok) << failure().toStdString();
        EXPECT_EQ(row("B7"), "XTDR2:2/2/10 in 2024-05-06 09:30 made 2024-01-01 360 days to 2026-01-31 常温库");
    }
}

// What refuses a posting refuses all of it and says why: the return keeps its state and nothing
// moved. Reversing goods sold again, approving into a row that stays below zero, a line taking
// more out than the row holds, points the sale earned spent meanwhile, a card refund spent.
TEST_P(SalesReturnPostingTest, ARefusedPostingMovesNothing)
{
    const struct {
        const char* name;
        QList<Line> lines;
        const char* header;     // the stored return changed so
        const char* meanwhile;  // what another workstation did before the refused step
        bool reverse;           // the reversal is refused (after an approval that stood)
        const char* refusal;
    } cases[] = {
        {"goods sold again", {{"Y1", "A", "B1", "R1", 2, 10}}, "",
         "update KC_KCDTB set KCSL=1, KYSL=1, KCJE=5 where SCPH='B1'", true,
         "取消审核失败！原因：取消审核后，当前行药品的可用库存数量(1)将为负数！"},
        {"a row still below zero", {{"Y1", "A", "B1", "R1", 2, 10}}, "",
         "update KC_KCDTB set KCSL=-5, KYSL=-5, KCJE=-25 where SCPH='B1'", false,
         "审核通过失败！原因：审核通过后，当前行药品的可用库存数量(-5)将为负数！"},
        {"a line taking out more than there is", {{"Y1", "A", "B1", "R1", 1, 5}, {"Y2", "M", "B2", "R2", -4, -40}}, "",
         "", false, "审核通过失败！原因：审核通过后，当前行药品的可用库存数量(3)将为负数！"},
        {"the sale's points spent", {{"Y1", "A", "B1", "R1", 2, 10}}, "update XTD_ZB set BCJF=30, DXJF=5",
         "update BM_WLDW set DXJF=40, SYJF=10 where BM='C1'", false,
         "审核通过失败！原因：王会员(C1)没有足够的[剩余积分]兑现！"},
        {"the card refund spent", {{"Y1", "A", "B1", "R1", 2, 10}}, "update XTD_ZB set CZJE=20",
         "update BM_WLDW set CARD_YE=5 where BM='C1'", true,
         "取消审核失败！原因：王会员(C1)的卡中没有足够的金额支付！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetDatabase();
        store("R3", c.lines);
        if (*c.header)
            db::exec(conn(), c.header);
        if (c.reverse) {
            auto d = document();
            d->Load("R3");
            ASSERT_TRUE(d->Approve(nullptr).ok) << failure().toStdString();
        }
        if (*c.meanwhile)
            db::exec(conn(), c.meanwhile);
        const QString before = effects();
        auto d = document();
        d->Load("R3");
        prompter.clear();
        const DocResult r = c.reverse ? d->Unapprove(nullptr) : d->Approve(nullptr);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(prompter.texts(), QStringList{c.refusal});
        EXPECT_EQ(sh("R3"), c.reverse ? "T" : "F");
        EXPECT_EQ(effects(), before);
    }

    // Negative stock allowed, the goods sold again are taken back below zero.
    resetDatabase();
    rules.allowNegative = true;
    store("R4", {{"Y1", "A", "B1", "R1", 2, 10}});
    auto d = document();
    d->Load("R4");
    ASSERT_TRUE(d->Approve(nullptr).ok) << failure().toStdString();
    db::exec(conn(), "update KC_KCDTB set KCSL=1, KYSL=1, KCJE=5 where SCPH='B1'");
    d->Load("R4");
    ASSERT_TRUE(d->Unapprove(nullptr).ok) << failure().toStdString();
    EXPECT_EQ(db::scalar(conn(), "select KYSL from KC_KCDTB where SCPH='B1'").toDouble(), -1);
}

// Booked, or settled by a payment, after this workstation loaded the return: the reversal is
// refused by the stored state and nothing moves.
TEST_P(SalesReturnPostingTest, ReversalRefusedWhenBookedOrSettledMeanwhile)
{
    const struct {
        const char* change;
        const char* refusal;
    } cases[] = {{"update XTD_ZB set PZH='V1' where ID='R5'", "该单已记帐，取消审核前，请先反记帐(编制)！"},
                 {"update XTD_ZB set EJS=45 where ID='R5'", "该单已有其它相关结算记录，不能取消审核！"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        resetDatabase();
        store("R5", kLines);
        {
            auto d = document();
            d->Load("R5");
            ASSERT_TRUE(d->Approve(nullptr).ok) << failure().toStdString();
        }
        const QString approved = effects();
        DocumentContext ctx = MakeDocumentContext(*dm, nullptr);
        ctx.stateChanged = nullptr;
        GoodsDocument d(ctx, kind());
        d.Load("R5");
        EXPECT_TRUE(d.UnapprovalRefusal().isEmpty()) << "as loaded, nothing refuses";
        auto other = database().connect();
        db::exec(*other, c.change);
        prompter.clear();
        EXPECT_FALSE(d.Unapprove(nullptr).ok);
        EXPECT_EQ(prompter.texts(), QStringList{c.refusal});
        EXPECT_EQ(sh("R5"), "T");
        EXPECT_EQ(effects(), approved);
    }
}

// A delivery note selling 6 of a batch and the reversal of a return that brought 2 of its 7 back,
// at once: the rows are held, so only one of them posts and the batch says which.
TEST_P(SalesReturnPostingTest, AReversalAndASaleOfTheSameBatchAtOnce)
{
    store("R6", {{"Y1", "A", "B1", "R1", 2, 10}}, "K1");
    {
        auto d = document();
        d->Load("R6");
        ASSERT_TRUE(d->Approve(nullptr).ok) << failure().toStdString();
    }
    db::exec(conn(), "insert into XSD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, ZDR, SH, YJS, ZJE, XJS, EJS, WJS, LX) "
                     "values ('X6', '2024-05-06 10:00:00', 'K1', '甲客户', 'PD1', '销售部', 'E0', '张三', 'F', 60, 60, "
                     "60, 60, 0, '批发')");
    db::exec(conn(), "insert into XSD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, XS, DJ, JE, XSCB, CBJJ) "
                     "values ('X6', 1, 1, 'Y1', 'Y1', 'A', 'K1', '常温库', 'B1', 'R1', 6, 6, 10, 60, 30, 5)");
    SalesDeliveryRules sale = MakeSalesDeliveryRules(dm->Settings);
    sale.sessionDate = dm->SessionDate;
    DocKind note = DeliveryNoteKind();
    UseSalesDeliveryRules(note, sale);

    std::atomic<int> posted{0};
    std::latch ready(2);
    auto work = [&](bool reversal) {
        auto c = database().connect();
        DocumentContext ctx{*c, "张三", "E0", "", "01", QDate(2024, 5, 6), {}, {}, {}, {}, {}};
        ctx.showPostMessages = [] { return false; };
        GoodsDocument d(ctx, reversal ? kind() : note);
        d.Load(reversal ? "R6" : "X6");
        ready.arrive_and_wait();
        posted += (reversal ? d.Unapprove(nullptr) : d.Approve(nullptr)).ok;
    };
    std::thread a(work, true), b(work, false);
    a.join();
    b.join();
    EXPECT_EQ(posted.load(), 1);
    const bool sold = db::scalar(conn(), "select SH from XSD_ZB where ID='X6'").toString() == "T";
    EXPECT_EQ(sh("R6"), sold ? "T" : "F");
    EXPECT_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where SCPH='B1'").toDouble(), sold ? 1 : 5);
    EXPECT_EQ(db::scalar(conn(), "select YINFYE from BM_WLDW where BM='K1'").toDouble(), sold ? 30 : 0);
}

INSTANTIATE_BOTH_KINDS(SalesReturnPostingTest);

}  // namespace
