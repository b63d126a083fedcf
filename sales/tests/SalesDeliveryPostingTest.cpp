#include "SalesDeliveryPosting.h"
#include "SalesKinds.h"

#include "DataModuleTest.h"
#include "KilledPosting.h"
#include "LockMeeting.h"
#include "session/SystemSettings.h"
#include "db/Db.h"

#include <atomic>
#include <latch>
#include <thread>

using namespace sales;
using namespace documents;

namespace {

// A stock department PD1 with warehouse K1; the member C1 owing 0 with 100 points; medicines by
// batch Y1 (10 of B1/R1 at 5), moving average Y2 (3 of B2/R2 at 10) and Y3 not stocked; the order
// D1 with 4 of y1 still open and nothing of Y2, its reservation rows; free vouchers V1 to V3 and
// the prescription P1.
class SalesDeliveryPostingTest : public testkit::DataModuleTest {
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
        db::exec(conn(), "insert into XDD_ZB (ID, SH) values ('D1', 'T')");
        db::exec(conn(), "insert into DJQ_ZB (PH, MC, MZ) values ('P', '十元券', 10)");
        seed();
        rules = MakeSalesDeliveryRules(dm->Settings);
        rules.sessionDate = dm->SessionDate;
    }

    // The rows the postings move, as at the start.
    void seed()
    {
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, YUFYE, YINFYE, YINSYE, YUSYE, WLYE, LJXF, LJJF, "
                         "DXJF, SYJF) values ('C1', '王会员', 3, 'T', 0, 0, 0, 0, 0, 0, 100, 0, 100)");
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE, CBJJ, ZT) values "
                         "('PD1', 'K1', '常温库', 'Y1', 'B1', 'R1', 10, 10, 0, 50, 5, 0), "
                         "('PD1', 'K1', '常温库', 'Y2', 'B2', 'R2', 3, 3, 0, 30, 10, 0), "
                         "('PD1', '', '', 'Y1', 'D1', '', 0, -4, 4, 0, 0, 0), "
                         "('PD1', '', '', 'Y2', 'D1', '', 0, 0, 0, 0, 0, 0)");
        db::exec(conn(), "insert into XDD_MX (ID, NB, XH, YPBM, SL, YFSL, WFSL) values ('D1', 1, 1, 'y1', 10, 6, 4), "
                         "('D1', 2, 2, 'Y2', 2, 2, 0)");
        db::exec(conn(), "insert into DJQ_MX (PH, HM, ZT) values ('P', 'V1', 0), ('P', 'V2', 0), ('P', 'V3', 0)");
        db::exec(conn(), "insert into CFD_ZB (ID, SH, YY) values ('P1', 'T', 'F')");
    }
    void resetDatabase()
    {
        db::exec(conn(), "delete from BM_WLDW where BM='C1'");
        for (const char* t : {"KC_KCDTB", "XDD_MX", "DJQ_MX", "CFD_ZB", "XSD_ZB", "XSD_MX", "XSD_JS", "JG_JGDTB"})
            db::exec(conn(), QString("delete from ") + t);
        seed();
    }

    DocKind kind()
    {
        DocKind k = DeliveryNoteKind();
        UseSalesDeliveryRules(k, rules);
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
        const char* yplx = "";
    };
    // A stored, unapproved note of the lines, owing wjs, paid partly by the vouchers.
    void store(const QString& id, const QList<Line>& lines, double wjs = 50, const char* order = "D1",
               const char* vouchers = "V1,V2", const char* prescription = "P1")
    {
        db::exec(conn(), "insert into XSD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, JSFSBM, ZDR, SH, YJS, ZJE, XJS, "
                         "EJS, WJS, BCJF, DXJF, CZJE, ID_DHD, ID_CFD, LX, PJLX, SKQX, SKQZ, ZY) values (:id, "
                         "'2024-05-06 09:30:00', 'C1', '王会员', 'PD1', '销售部', 'E0', '01', '张三', 'F', 80, 80, 30, 30, "
                         ":wjs, 8, 0, 0, :dhd, :cfd, '零售', '0', 0, '2024-05-06 00:00:00', '销售出库')",
                 {{"id", id}, {"wjs", wjs}, {"dhd", order}, {"cfd", prescription}});
        for (int i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            db::exec(conn(), "insert into XSD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, XS, DJ, JE, "
                             "XSCB, CBJJ, YPLX, YXQX, YXQZ, SCRQ) values (:id, :nb, :nb, :yp, :yp, :cb, 'K1', '常温库', :ph, "
                             ":rk, :sl, :sl, 10, :je, :cost, 5, :lx, 0, '2026-01-31 00:00:00', '2024-01-01 00:00:00')",
                     {{"id", id}, {"nb", i + 1}, {"yp", l.ypbm}, {"cb", l.cb}, {"ph", l.scph}, {"rk", l.rkph},
                      {"sl", l.sl}, {"je", l.sl * 10}, {"cost", l.xscb}, {"lx", l.yplx}});
        }
        db::exec(conn(), "insert into XSD_JS (ID, XH, BM, MC, LX, JSJE, PH) values (:id, 1, '04', '代金券', 4, 20, :ph)",
                 {{"id", id}, {"ph", vouchers}});
        db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, SH) values ('XSD', :id, 'U1', :code, 1, 'F')",
                 {{"id", id}, {"code", "C" + id}});
    }
    const QList<Line> kLines = {{"Y1", "A", "B1", "R1", 6, 30, "单轨制处方药"}, {"Y2", "M", "B2", "R2", 2, 20}, {"Y3", "N", "", "", 1, 0}};

    // Everything an approval moves.
    QString effects()
    {
        QStringList out;
        db::Query s(conn(), "select YPBM, CKBM, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE, CBJJ from KC_KCDTB "
                            "order by YPBM, CKBM, SCPH, RKPH");
        s.exec();
        while (s.next())
            out << QString("%1/%2/%3/%4:%5/%6/%7/%8/%9")
                       .arg(s.value(0).toString(), s.value(1).toString(), s.value(2).toString(), s.value(3).toString())
                       .arg(s.value(4).toDouble())
                       .arg(s.value(5).toDouble())
                       .arg(s.value(6).toDouble())
                       .arg(s.value(7).toDouble())
                       .arg(s.value(8).toDouble());
        db::Query o(conn(), "select NB, YFSL, WFSL from XDD_MX where ID='D1' order by NB");
        o.exec();
        while (o.next())
            out << QString("order%1:%2/%3").arg(o.value(0).toInt()).arg(o.value(1).toDouble()).arg(o.value(2).toDouble());
        db::Query t(conn(), "select DJID, SH from JG_JGDTB order by DJID");
        t.exec();
        while (t.next())
            out << "code " + t.value(0).toString() + ":" + t.value(1).toString();
        db::Query v(conn(), "select HM, ZT, ID from DJQ_MX order by HM");
        v.exec();
        while (v.next())
            out << QString("%1:%2/%3").arg(v.value(0).toString()).arg(v.value(1).toInt()).arg(v.value(2).toString());
        db::Query m(conn(), "select YINSYE, LJXF, LJJF, SYJF from BM_WLDW where BM='C1'");
        m.exec();
        m.next();
        out << QString("customer %1/%2/%3/%4")
                   .arg(m.value(0).toDouble())
                   .arg(m.value(1).toDouble())
                   .arg(m.value(2).toDouble())
                   .arg(m.value(3).toDouble());
        out << "prescription " + db::scalar(conn(), "select YY from CFD_ZB where ID='P1'").toString();
        return out.join(" | ");
    }
    QString sh(const QString& id) { return db::scalar(conn(), "select SH from XSD_ZB where ID=:id", {{"id", id}}).toString(); }

    SalesDeliveryRules rules;
};

const char* const kStored =
    "Y1//D1/:0/-4/4/0/0 | Y1/K1/B1/R1:10/10/0/50/5 | Y2//D1/:0/0/0/0/0 | Y2/K1/B2/R2:3/3/0/30/10 | order1:6/4 | "
    "order2:2/0 | code X1:F | V1:0/ | V2:0/ | V3:0/ | customer 0/0/100/100 | prescription F";

// Approve, reverse, approve again: the second approval moves exactly what the first did, and the
// reversal puts everything back — the reservation only by what the approval released.
TEST_P(SalesDeliveryPostingTest, ApproveReverseApproveEqualsOneApproval)
{
    store("X1", kLines);
    ASSERT_EQ(effects(), kStored);
    auto d = document();
    ASSERT_EQ(d->Load("X1"), GoodsDocument::LoadResult::Loaded);
    ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    const QString once = effects();
    // 4 released of the 6 sold (the order had 4 open); Y2's order line had nothing open: untouched.
    EXPECT_EQ(once, "Y1//D1/:0/0/0/0/0 | Y1/K1/B1/R1:4/4/0/20/5 | Y2//D1/:0/0/0/0/0 | Y2/K1/B2/R2:1/1/0/10/10 | "
                    "order1:12/-2 | order2:2/0 | code X1:T | V1:1/X1 | V2:1/X1 | V3:0/ | customer 50/80/108/108 | "
                    "prescription T");
    EXPECT_EQ(sh("X1"), "T");
    EXPECT_EQ(db::scalar(conn(), "select SHR from XSD_ZB where ID='X1'").toString(), "张三");
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});

    auto u = document();
    u->Load("X1");
    prompter.clear();
    ASSERT_TRUE(u->Unapprove(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(effects(), kStored);
    ASSERT_TRUE(u->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(effects(), once);
}

// What refuses an approval refuses all of it: the note stays saved and unapproved, nothing moved.
TEST_P(SalesDeliveryPostingTest, ARefusedApprovalMovesNothing)
{
    struct Case {
        const char* name;
        const char* before;  // what another workstation did
        QList<Line> lines;
        const char* refusal;
        const char* note = "";  // what the stored note pays with
    };
    const Case cases[] = {
        {"more than available", "", {{"Y2", "M", "B2", "R2", 5, 50}},
         "审核通过失败！原因：审核通过后，当前行药品的可用库存数量(3)将为负数！"},
        {"a batch never stocked", "", {{"Y2", "M", "B9", "R9", 1, 10}},
         "审核通过失败！原因：审核通过后，当前行药品的可用库存数量(0)将为负数！"},
        {"stopped from sale", "update KC_KCDTB set ZT=1 where YPBM='Y1' and CKBM='K1'", {{"Y1", "A", "B1", "R1", 1, 5}},
         "审核通过失败！原因：当前行的药品已经停售！"},
        {"a voucher used meanwhile", "update DJQ_MX set ZT=1, ID='X9' where HM='V2'", {{"Y1", "A", "B1", "R1", 1, 5}},
         "审核通过失败！原因：代金券编号(V2)不存在或已使用！"},
        {"a voucher unknown", "delete from DJQ_MX where HM='V1'", {{"Y1", "A", "B1", "R1", 1, 5}},
         "审核通过失败！原因：代金券编号(V1)不存在或已使用！"},
        {"more points redeemed than remain", "", {{"Y1", "A", "B1", "R1", 1, 5}},
         "审核通过失败！原因：王会员(C1)没有足够的[剩余积分]兑现！", "update XSD_ZB set DXJF=200, BCJF=0"},
        {"more paid by card than it holds", "update BM_WLDW set CARD_YE=10 where BM='C1'", {{"Y1", "A", "B1", "R1", 1, 5}},
         "审核通过失败！原因：王会员(C1)的卡中没有足够的金额支付！", "update XSD_ZB set CZJE=30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetDatabase();
        if (*c.before)
            db::exec(conn(), c.before);
        store("X1", c.lines);
        if (*c.note)
            db::exec(conn(), c.note);
        const QString before = effects();
        auto d = document();
        d->Load("X1");
        prompter.clear();
        const DocResult r = d->Approve(nullptr);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(prompter.texts(), QStringList{c.refusal});
        EXPECT_EQ(sh("X1"), "F");
        db::exec(conn(), "delete from KC_KCDTB where SCPH='B9'");
        EXPECT_EQ(effects(), before);
    }
}

// The buyer's daily cap again inside the approval, whoever the customer: the identity number's
// approved sales of today and the note together past 2 (a member's line: its own XGSL when it has
// one) refuse it with the limit's message and leave everything as it was; yesterday's sale or
// another number's does not count.
TEST_P(SalesDeliveryPostingTest, TheBuyersDailyCapHoldsInsideTheApproval)
{
    const QString A = "110105199001021238";
    const struct {
        const char* name;
        QDateTime soldAt;  // of the buyer's earlier approved sale of 1.5
        QString soldTo;
        double now;
        const char* refusal;  // null: posted
        double xgsl = 0;
        int dwlx = 3;  // the customer's type: 3 a member
    } cases[] = {
        {"1.5 today and 1 now", QDateTime::currentDateTime(), A, 1,
         "审核通过失败！原因：[新康泰克]属于含麻黄碱类复方制剂,每日\r限购2盒，实际购买2.5盒。\r其中：本日购买1.5盒，本次购买1盒。\r"
         "本次最多允许购买0.5盒。"},
        {"1.5 yesterday", QDateTime::currentDateTime().addDays(-1), A, 1, nullptr},
        {"1.5 to another number", QDateTime::currentDateTime(), "110108198507090032", 1, nullptr},
        {"3 now", QDateTime::currentDateTime().addDays(-1), A, 3,
         "审核通过失败！原因：[新康泰克]属于含麻黄碱类复方制剂,每日\r限购2盒，实际购买3盒。\r其中：本日购买0盒，本次购买3盒。\r"
         "本次最多允许购买2盒。"},
        {"3 now, a member's XGSL 5", QDateTime::currentDateTime().addDays(-1), A, 3, nullptr, 5, 3},
        {"3 now, a walk-in's XGSL 5", QDateTime::currentDateTime().addDays(-1), A, 3,
         "审核通过失败！原因：[新康泰克]属于含麻黄碱类复方制剂,每日\r限购2盒，实际购买3盒。\r其中：本日购买0盒，本次购买3盒。\r"
         "本次最多允许购买2盒。", 5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetDatabase();
        store("E0", {{"Y1", "A", "B1", "R1", 1.5, 7.5}}, 0, "", "", "");
        store("E1", {{"Y1", "A", "B1", "R1", c.now, 5 * c.now}}, 0, "", "", "");
        db::exec(conn(), "update XSD_MX set TSFL='含麻黄碱类复方制剂', YPMC='新康泰克', JLDW='盒', XGSL=:xgsl",
                 {{"xgsl", c.xgsl}});
        db::exec(conn(), "update BM_WLDW set DWLX=:lx where BM='C1'", {{"lx", c.dwlx}});
        db::exec(conn(), "update XSD_ZB set SFZH=:sfzh, RQ=:rq, SH='T' where ID='E0'", {{"sfzh", c.soldTo}, {"rq", c.soldAt}});
        db::exec(conn(), "update XSD_ZB set SFZH=:sfzh, RQ=:rq where ID='E1'", {{"sfzh", A}, {"rq", QDateTime::currentDateTime()}});
        const QString before = effects();
        auto d = document();
        d->Load("E1");
        prompter.clear();
        EXPECT_EQ(d->Approve(nullptr).ok, !c.refusal);
        if (c.refusal) {
            EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(c.refusal)});
            EXPECT_EQ(sh("E1"), "F");
            EXPECT_EQ(effects(), before);
        } else {
            EXPECT_EQ(sh("E1"), "T");
        }
    }
}

// Only the ephedrine-class lines count toward the buyer's daily cap inside the approval, wherever
// they stand among the others and whether or not they are costed; a note without one is approved
// whatever the identity number bought today.
TEST_P(SalesDeliveryPostingTest, TheDailyCapCountsTheEphedrineClassLinesOnly)
{
    const QString A = "110105199001021238";
    const char* refusal = "审核通过失败！原因：[新康泰克]属于含麻黄碱类复方制剂,每日\r限购2盒，实际购买2.5盒。\r"
                          "其中：本日购买1.5盒，本次购买1盒。\r本次最多允许购买0.5盒。";
    const struct {
        const char* name;
        QList<Line> lines;
        QList<int> restricted;  // the NB of the lines of the class
        const char* refusal;    // null: approved
    } cases[] = {
        {"ordinary lines before and after the class's",
         {{"Y2", "M", "B2", "R2", 1, 10}, {"Y1", "A", "B1", "R1", 1, 5}, {"Y1", "A", "B1", "R1", 2, 10}}, {2}, refusal},
        {"no line of the class, the number over the cap", {{"Y1", "A", "B1", "R1", 3, 15}, {"Y2", "M", "B2", "R2", 1, 10}}, {},
         nullptr},
        {"a line of the class not costed", {{"Y2", "M", "B2", "R2", 1, 10}, {"Y3", "N", "", "", 1, 0}}, {2}, refusal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetDatabase();
        // 1.5 bought today already.
        store("E0", {{"Y1", "A", "B1", "R1", 1.5, 7.5}}, 0, "", "", "");
        db::exec(conn(), "update XSD_MX set TSFL='含麻黄碱类复方制剂' where ID='E0'");
        store("E1", c.lines, 0, "", "", "");
        for (const int nb : c.restricted)
            db::exec(conn(), "update XSD_MX set TSFL='含麻黄碱类复方制剂', YPMC='新康泰克' where ID='E1' and NB=:nb", {{"nb", nb}});
        db::exec(conn(), "update XSD_MX set JLDW='盒'");
        db::exec(conn(), "update XSD_ZB set SFZH=:sfzh, RQ=:rq", {{"sfzh", A}, {"rq", QDateTime::currentDateTime()}});
        db::exec(conn(), "update XSD_ZB set SH='T' where ID='E0'");
        const QString before = effects();
        auto d = document();
        d->Load("E1");
        prompter.clear();
        EXPECT_EQ(d->Approve(nullptr).ok, !c.refusal);
        if (c.refusal) {
            EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(c.refusal)});
            EXPECT_EQ(sh("E1"), "F");
            EXPECT_EQ(effects(), before);
        } else {
            EXPECT_EQ(sh("E1"), "T");
        }
    }
}

// Two notes of one identity number, 1.5 each of two ephedrine-class medicines (no stock row in
// common), approved at the same moment: the number's lock lets one read the buyer's day at a time
// (on SQLite the write transaction does), one posts and the other is refused, nothing of it written.
TEST_P(SalesDeliveryPostingTest, TwoNotesOfOneBuyerApprovedAtOnce)
{
    const QString A = "110105199001021238";
    store("E1", {{"Y1", "A", "B1", "R1", 1.5, 7.5}}, 0, "", "", "");
    store("E2", {{"Y2", "M", "B2", "R2", 1.5, 15}}, 0, "", "", "");
    db::exec(conn(), "update XSD_MX set TSFL='含麻黄碱类复方制剂', JLDW='盒'");
    db::exec(conn(), "update XSD_ZB set SFZH=:sfzh, RQ=:rq", {{"sfzh", A}, {"rq", QDateTime::currentDateTime()}});
    const DocKind k = kind();
    auto approve = [k](const char* id) {
        return [k, id](db::Connection& c) -> QString {
            DocumentContext ctx{c, "张三", "E0", "", "01", QDate(2024, 5, 6), {}, {}, {}, {}, {}};
            ctx.showPostMessages = [] { return false; };
            GoodsDocument d(ctx, k);
            d.Load(id);
            return d.Approve(nullptr).ok ? QString() : QStringLiteral("refused");
        };
    };
    // Both held at their stock rows until they go on together to the cap (SQLite: at the write
    // transaction, where they go on one after the other).
    const auto hold = [](db::Connection& c) {
        if (c.dialect().kind() == db::Kind::PostgreSQL)
            db::exec(c, "lock table KC_KCDTB in exclusive mode");
    };
    const auto out = testkit::MeetAtHeldRow(database(), hold, approve("E1"), approve("E2"));
    EXPECT_EQ(QStringList({out.first, out.second}).join('|').count("refused"), 1) << out.first.toStdString() << "|"
                                                                                  << out.second.toStdString();
    const QString refused = out.first.isEmpty() ? "E2" : "E1";
    EXPECT_EQ(sh(refused), "F");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from XSD_ZB where SH='T'").toInt(), 1);
    const double left = db::scalar(conn(), "select KCSL from KC_KCDTB where CKBM='K1' and YPBM=:yp",
                                   {{"yp", refused == "E1" ? "Y1" : "Y2"}})
                            .toDouble();
    EXPECT_EQ(left, refused == "E1" ? 10 : 3) << "nothing of the refused note moved";
    // Approved again on its own, it is refused and says why.
    auto d = document();
    d->Load(refused);
    prompter.clear();
    EXPECT_FALSE(d->Approve(nullptr).ok);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.texts().front().contains("其中：本日购买1.5盒，本次购买1.5盒。")) << prompter.texts().front().toStdString();
}

// Negative stock allowed: a missing row is made and goes below zero; a line taking goods back
// adds on approval; a batch stopped meanwhile does not refuse the reversal of either line.
TEST_P(SalesDeliveryPostingTest, NegativeStockReturnsAndStoppedBatches)
{
    rules.allowNegative = true;
    store("X1", {{"Y2", "M", "B9", "R9", 2, 20}, {"Y1", "A", "B1", "R1", -1, -5}}, 0, "", "", "");
    // The save would refuse the negative line: the posting is what is looked at.
    DocKind k = kind();
    k.positiveQuantity = false;
    auto d = std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), k);
    d->Load("X1");
    ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where SCPH='B9'").toDouble(), -2);
    EXPECT_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where SCPH='B1'").toDouble(), 11);
    // Stopped after the approval: the reversal brings the goods back into it. The returned
    // line's batch stopped too: taking that return back out is no sale either.
    db::exec(conn(), "update KC_KCDTB set ZT=1 where SCPH='B9'");
    db::exec(conn(), "update KC_KCDTB set ZT=1 where SCPH='B1'");
    auto u = std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), k);
    u->Load("X1");
    ASSERT_TRUE(u->Unapprove(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where SCPH='B9'").toDouble(), 0);
    EXPECT_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where SCPH='B1'").toDouble(), 10);
}

// A batch line without its receipt batch takes from the row of none, never from a row named after
// the note (which no stock-in ever filled), whatever the receipt-batch option says.
TEST_P(SalesDeliveryPostingTest, AnOutgoingLineKeepsItsOwnReceiptBatch)
{
    rules.automaticReceiptBatches = true;
    rules.allowNegative = true;
    db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, ZT) values "
                     "('PD1', 'K1', '常温库', 'Y1', 'B5', '', 4, 4, 20, 5, 0)");
    store("X1", {{"Y1", "A", "B5", "", 3, 15}}, 0, "", "", "");
    auto d = document();
    d->Load("X1");
    ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where SCPH='B5' and RKPH=''").toDouble(), 1);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from KC_KCDTB where SCPH='B5'").toInt(), 1);
    EXPECT_EQ(db::scalar(conn(), "select RKPH from XSD_MX where ID='X1'").toString(), "");
}

// A note taking the last of a batch at an awkward average (2.33 for 84.55): the line that empties
// it costs what the batch still held, its margin and the note's totals follow (so the cost
// voucher equals what left the stock), and the row is left at no quantity and no value. The
// reversal gives the batch back exactly; approving again costs the same.
TEST_P(SalesDeliveryPostingTest, TheLineEmptyingABatchCostsWhatTheBatchHeld)
{
    db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, ZT) values "
                     "('PD1', 'K1', '常温库', 'Y1', 'B5', 'R5', 2.33, 2.33, 84.55, 36.2876, 0)");
    // Each line priced at the line's two-place average, 36.29: 36.29 and 48.27 (1.33 x 36.29 = 48.2657).
    store("X1", {{"Y1", "A", "B5", "R5", 1, 36.29}, {"Y1", "A", "B5", "R5", 1.33, 48.27}, {"Y2", "M", "B2", "R2", 1, 10}},
          0, "", "", "");
    db::exec(conn(), "update XSD_MX set XSML=JE-XSCB where ID='X1'");
    db::exec(conn(), "update XSD_ZB set ZCB=94.56, ZML=-61.26 where ID='X1'");
    const auto batch = [&] {
        db::Query q(conn(), "select KCSL, KCJE from KC_KCDTB where SCPH='B5'");
        q.exec();
        q.next();
        return QString("%1/%2").arg(q.value(0).toDouble()).arg(q.value(1).toDouble());
    };
    const auto costs = [&] {
        QStringList out;
        db::Query q(conn(), "select XSCB, XSML from XSD_MX where ID='X1' order by NB");
        q.exec();
        while (q.next())
            out << QString("%1/%2").arg(q.value(0).toDouble()).arg(q.value(1).toDouble());
        db::Query h(conn(), "select ZCB, ZML from XSD_ZB where ID='X1'");
        h.exec();
        h.next();
        out << QString("total %1/%2").arg(h.value(0).toDouble()).arg(h.value(1).toDouble());
        return out.join(" | ");
    };
    auto d = document();
    d->Load("X1");
    ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(batch(), "0/0") << "an emptied batch holds no value";
    // The lines post last to first: 1.33 at its own cost leaves 1 at 36.28, which the first takes.
    const char* const approved = "36.28/-26.28 | 48.27/-34.97 | 10/0 | total 94.55/-61.25";
    EXPECT_EQ(costs(), approved);
    EXPECT_EQ(db::scalar(conn(), "select KCJE from KC_KCDTB where SCPH='B2'").toDouble(), 20) << "a partial take keeps its cost";

    auto u = document();
    u->Load("X1");
    ASSERT_TRUE(u->Unapprove(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(batch(), "2.33/84.55");
    EXPECT_EQ(costs(), approved);
    ASSERT_TRUE(u->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(batch(), "0/0");
    EXPECT_EQ(costs(), approved);
}

// The reversal leaves the prescription used while another approved sale links it; the vouchers it
// frees are only its own.
TEST_P(SalesDeliveryPostingTest, ReversalFreesOnlyWhatTheNoteHeld)
{
    store("X1", {{"Y1", "A", "B1", "R1", 1, 5}}, 0, "", "V1", "P1");
    store("X2", {{"Y1", "A", "B1", "R1", 1, 5}}, 0, "", "V2", "P1");
    for (const char* id : {"X1", "X2"}) {
        auto d = document();
        d->Load(id);
        ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    }
    auto u = document();
    u->Load("X1");
    ASSERT_TRUE(u->Unapprove(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(db::scalar(conn(), "select YY from CFD_ZB where ID='P1'").toString(), "T");
    EXPECT_EQ(db::scalar(conn(), "select ZT from DJQ_MX where HM='V1'").toInt(), 0);
    EXPECT_EQ(db::scalar(conn(), "select ID from DJQ_MX where HM='V2'").toString(), "X2");
    u->Load("X2");
    ASSERT_TRUE(u->Unapprove(nullptr).ok);
    EXPECT_EQ(db::scalar(conn(), "select YY from CFD_ZB where ID='P1'").toString(), "F");
}

// The approval releases its own order's first reservation row of each of its medicines, and no
// other: not another order's row of the same medicine, not the order's row of a medicine the note
// does not carry, not a second row of the same medicine. Both for a short note (its medicines read
// by code) and for one of more medicines than are listed in one read (the order's rows read whole).
TEST_P(SalesDeliveryPostingTest, AnApprovalReleasesOnlyItsOrdersFirstReservationOfEachMedicine)
{
    for (const int medicines : {2, 501}) {
        SCOPED_TRACE(medicines);
        resetDatabase();
        db::Transaction t(conn());
        db::exec(conn(), "delete from BM_YP where BM like 'M%'");
        QList<Line> lines;
        std::vector<QByteArray> codes;  // the lines point at them
        for (int m = 0; m < medicines; ++m)
            codes.push_back(QStringLiteral("M%1").arg(m, 4, 10, QLatin1Char('0')).toUtf8());
        for (int m = 0; m < medicines; ++m) {
            const QString code = QString::fromUtf8(codes[size_t(m)]);
            db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, YXQX, CB_FLAG) values (:m, :m, 'T', 0, 'M')", {{"m", code}});
            db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE, CBJJ, ZT) values "
                             "('PD1', 'K1', '常温库', :m, 'B1', 'R1', 10, 10, 0, 50, 5, 0), "
                             "('PD1', '', '', :m, 'D1', '', 0, -4, 4, 0, 0, 0), ('PD1', '', '', :m, 'D1', 'Z', 0, -4, 4, 0, 0, 0), "
                             "('PD1', '', '', :m, 'D2', '', 0, -4, 4, 0, 0, 0)",
                     {{"m", code}});
            db::exec(conn(), "insert into XDD_MX (ID, NB, XH, YPBM, SL, YFSL, WFSL) values ('D1', :nb, :nb, :m, 4, 0, 4)",
                     {{"nb", 10 + m}, {"m", code}});
            lines.append({codes[size_t(m)].constData(), "M", "B1", "R1", 1, 5});
        }
        // The order's reservation of a medicine the note does not carry.
        db::exec(conn(), "update KC_KCDTB set YDSL=4, KYSL=-4 where BMBM='PD1' and CKBM='' and YPBM='Y2' and SCPH='D1'");
        store("X1", lines, 0, "D1", "", "");
        t.commit();
        auto d = document();
        ASSERT_EQ(d->Load("X1"), GoodsDocument::LoadResult::Loaded);
        ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
        const auto reserved = [&](const char* order, const char* rkph) {
            return db::scalar(conn(), "select count(*) from KC_KCDTB where CKBM='' and SCPH=:o and RKPH=:r and YDSL=:y and KYSL=:k "
                                      "and YPBM like 'M%'",
                              {{"o", order}, {"r", rkph}, {"y", 3}, {"k", -3}})
                .toInt();
        };
        EXPECT_EQ(reserved("D1", ""), medicines) << "each medicine's first row released by its line";
        EXPECT_EQ(db::scalar(conn(), "select count(*) from KC_KCDTB where CKBM='' and YDSL=4 and KYSL=-4 and YPBM like 'M%'").toInt(),
                  2 * medicines)
            << "the second row of a medicine and another order's rows untouched";
        EXPECT_EQ(db::scalar(conn(), "select YDSL from KC_KCDTB where CKBM='' and YPBM='Y2' and SCPH='D1'").toDouble(), 4);
        prompter.clear();
    }
}

// Booked, or settled by a receipt, after this workstation loaded the note: the reversal is refused.
TEST_P(SalesDeliveryPostingTest, ReversalRefusedWhenBookedOrSettled)
{
    struct Case {
        const char* change;
        const char* refusal;
    };
    const Case cases[] = {{"update XSD_ZB set PZH='V1' where ID='X1'", "该单已记帐，取消审核前，请先反记帐(编制)！"},
                          {"update XSD_ZB set EJS=45 where ID='X1'", "该单已有其它相关结算记录，不能取消审核！"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        resetDatabase();
        store("X1", kLines);
        {
            auto d = document();
            d->Load("X1");
            ASSERT_TRUE(d->Approve(nullptr).ok);
        }
        const QString approved = effects();
        DocumentContext ctx = MakeDocumentContext(*dm, nullptr);
        ctx.stateChanged = nullptr;
        GoodsDocument d(ctx, kind());
        d.Load("X1");
        auto other = database().connect();
        db::exec(*other, c.change);
        prompter.clear();
        EXPECT_FALSE(d.Unapprove(nullptr).ok);
        EXPECT_EQ(prompter.texts(), QStringList{c.refusal});
        EXPECT_EQ(sh("X1"), "T");
        EXPECT_EQ(effects(), approved);
    }
}

// Eight workstations approve eight notes on one batch at once: the stock is the batch less what
// the posted ones sold, never below zero, and the late ones are refused whole.
TEST_P(SalesDeliveryPostingTest, EightWorkstationsOnOneBatch)
{
    for (int i = 0; i < 8; ++i)
        store(QString("W%1").arg(i), {{"Y1", "A", "B1", "R1", 2, 10}}, 0, "", "", "");
    std::atomic<int> posted{0};
    std::latch ready(8);
    auto work = [&](int i) {
        auto c = database().connect();
        DocumentContext ctx{*c, "张三", "E0", "", "01", QDate(2024, 5, 6), {}, {}, {}, {}, {}};
        ctx.showPostMessages = [] { return false; };
        GoodsDocument d(ctx, kind());
        d.Load(QString("W%1").arg(i));
        ready.arrive_and_wait();
        posted += d.Approve(nullptr).ok;
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back(work, i);
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(posted.load(), 5);
    EXPECT_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where SCPH='B1'").toDouble(), 0);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from XSD_ZB where SH='T'").toInt(), 5);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from JG_JGDTB where SH='T'").toInt(), 5);
}

// The child's half of the killed posting: approves the note the parent names and waits, before
// the line it names, to be killed.
TEST(SalesDeliveryPostingChild, ApprovesUntilKilled)
{
    const auto order = testkit::KilledPostingChildOrder();
    if (!order)
        GTEST_SKIP() << "only as the child of AKilledApprovalLeavesNothing";
    db::Connection c;
    c.open(order->params);
    DocKind k = DeliveryNoteKind();
    SalesDeliveryRules r = MakeSalesDeliveryRules(SystemSettings{});
    r.sessionDate = QDate(2024, 5, 6);
    UseSalesDeliveryRules(k, r);
    DocumentContext ctx{c, "张三", "E0", "", "01", QDate(2024, 5, 6), {}, {}, {}, {}, {}};
    ctx.showPostMessages = [] { return false; };
    testkit::HaltAtStockLine(order->haltAt);
    GoodsDocument d(ctx, k);
    d.Load(order->document);
    d.Approve(nullptr);
    SetStockLineHookForTests({});
    FAIL() << "the posting was not halted";
}

// An approval killed between two lines (the process gone with its transaction open) leaves
// nothing: stock, reservation, order, receivable, member and vouchers as they were, the note
// unapproved, and the next approval posts it.
TEST_P(SalesDeliveryPostingTest, AKilledApprovalLeavesNothing)
{
    store("X1", kLines);
    const QString before = effects();
    ASSERT_TRUE(testkit::KillPostingMidway(database().params(), "X1", 2, "SalesDeliveryPostingChild.ApprovesUntilKilled"));
    EXPECT_EQ(effects(), before);
    EXPECT_EQ(sh("X1"), "F");
    auto d = document();
    d->Load("X1");
    ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(sh("X1"), "T");
}

INSTANTIATE_BOTH_KINDS(SalesDeliveryPostingTest);

}  // namespace
